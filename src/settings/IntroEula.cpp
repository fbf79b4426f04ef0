/*
 * Shows a licence text at full height in a browser that takes no input, and turns the frame's two
 * buttons into one yes-or-no signal. The constructor loads the text and gives the browser a
 * generous provisional height, which each resize replaces by a measured one. Scrolling is left to
 * the area that IntroFrame puts around the page.
 */
#include "IntroEula.h"

#include "FFTextBrowser.h"
#include "ThemeValues.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <QTextDocument>

IntroEula::IntroEula(QString fileName) : ContentPage(nullptr)
{
    setObjectName(QStringLiteral("IntroEula"));
    _layout = new QGridLayout(this);
    _layout->blockSignals(true);
    _textBrowser = new FFTextBrowser(this);
    _textBrowser->setObjectName(QStringLiteral("IntroEula-TextBrowser"));
    setType(TYPE_EULA);
    setTitleText(tr("intro.title.eula"));
    setNameOfLeftButton(tr("intro.button.eula.reject"));
    setNameOfRigthButton(tr("intro.button.eula.accept"));

    const QString path = introFilePath(themeDirectory(), fileName);
    // When the file cannot be read, this shows the error message that loadHtmlFile returns.
    _textBrowser->append(loadHtmlFile(path));
    _textBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _textBrowser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _textBrowser->setAcceptRichText(true);
    _textBrowser->setLineWrapMode(QTextEdit::WidgetWidth);
    _textBrowser->setReadOnly(true);
    _textBrowser->setOpenExternalLinks(false);
    _textBrowser->setOpenLinks(false);
    // A disabled browser gets no mouse or key input, so it cannot take the focus from the frame's
    // buttons.
    _textBrowser->setEnabled(false);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    initializeLayout();
}

void IntroEula::initializeLayout()
{
    const int width = textWidth();
    QTextDocument* document = _textBrowser->document();
    // The width has to be set before the height is read, since the height depends on the line
    // wrapping.
    document->setTextWidth(width);
    // Room to spare until the first resize measures the text at its width.
    _textBrowser->setMinimumHeight(int(document->size().height()) + 1000);
    _textBrowser->setFixedWidth(width);
    _textBrowser->setContentsMargins(0, 0, 0, 0);
    document->setDocumentMargin(0);
    _layout->addWidget(_textBrowser, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    setLayout(_layout);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->invalidate();
    _layout->activate();
}

void IntroEula::resizeEvent(QResizeEvent* event)
{
    // The widget already has this size when the event arrives, so the call does not start another
    // resize.
    resize(event->size());
    const int width = textWidth();
    QTextDocument* document = _textBrowser->document();
    document->setTextWidth(width);
    // The 42 pixels are slack below the text: a document 2000 high gives a minimum of 2042.
    _textBrowser->setMinimumHeight(int(document->size().height()) + 42);
    _textBrowser->setFixedWidth(width);
    _textBrowser->setContentsMargins(0, 0, 0, 0);
    _layout->setContentsMargins(0, 0, 0, 0);
    // Tells the surrounding layout that the size hint may have changed with the new minimum
    // height.
    updateGeometry();
}

void IntroEula::leftButtonAction()
{
    // IntroFrame calls this before it emits its own button signal, so listeners learn of the
    // choice before the frame reports the click. Acceptance takes the same path.
    emit signal_eula_accepted(false);
}

void IntroEula::rigthButtonAction()
{
    emit signal_eula_accepted(true);
}
