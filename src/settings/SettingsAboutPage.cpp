/*
 * Builds a page with a version label above a text box filled from two HTML files of the theme, and
 * keeps both as wide as the content area. The constructor creates and fills the widgets, then
 * calls initializeLayout(), which sizes them through applyWidths() before placing them. Each
 * resize runs applyWidths() again: the box shows no scroll bars, so its minimum height has to
 * follow the newly wrapped text.
 */
#include "SettingsAboutPage.h"

#include "FFTextBrowser.h"
#include "Logging.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ThemeHandler.h"
#include "ThemeValues.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTextStream>

namespace {

const char* const kSource = "src/settings/SettingsAboutPage";

} // namespace

SettingsAboutPage::SettingsAboutPage(QString versionText) : ContentPage(nullptr)
{
    setObjectName(QStringLiteral("SettingsAboutPage"));
    Properties* theme = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("intro.properties"));
    const QFont font = ScreenGeometryUtils::getFont(themeString(theme, "text-font", "Arial, 15, 0, 0;"), true);
    // The layout and both widgets have no initialiser in the class and are used unchecked by
    // applyWidths(), so they are created before anything that sizes the page.
    _layout = new QGridLayout();
    _versionLabel = new QLabel(this);
    _aboutBox = new FFTextBrowser(this);
    setType(TYPE_ABOUT);
    setTitleText(tr("intro.title.about"));
    setNameOfLeftButton(tr("intro.button.about.instructions.back"));
    setNameOfRigthButton(tr("intro.button.about.instructions.continue"));

    _versionLabel->setObjectName(QStringLiteral("SettingsAboutPage-VersionLabel"));
    _versionLabel->setFont(font);
    // The heading is one of the page's numbered headings, as large as those
    // of the texts below; the release line is text, not markup.
    _versionLabel->setTextFormat(Qt::RichText);
    _versionLabel->setWordWrap(true);
    // The label reads markup, so both texts are escaped: a version such as "1.0 <test>" appears as
    // written.
    _versionLabel->setText(QStringLiteral("<h3>") + tr("intro.about.releasenotes").toHtmlEscaped() +
                           QStringLiteral("</h3><p>") + versionText.toHtmlEscaped() + QStringLiteral("</p>"));

    // One piece: a text appended after a list would become one of its items.
    _aboutBox->append(readIntroFile(QStringLiteral("about.html")) + readIntroFile(QStringLiteral("legalNotice.html")));
    _aboutBox->setObjectName(QStringLiteral("SettingsAboutPage-AboutBox"));
    // Its text starts where the release line does.
    _aboutBox->document()->setDocumentMargin(0);
    _aboutBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _aboutBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _aboutBox->setAcceptRichText(true);
    _aboutBox->setFont(font);
    _aboutBox->setLineWrapMode(QTextEdit::WidgetWidth);
    _aboutBox->setReadOnly(true);
    // Links neither open a browser nor replace the text, and the disabled box takes no mouse or
    // key input.
    _aboutBox->setOpenExternalLinks(false);
    _aboutBox->setOpenLinks(false);
    _aboutBox->setEnabled(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    initializeLayout();
}

QString SettingsAboutPage::readIntroFile(const QString& fileName)
{
    const QString path = introFilePath(themeDirectory(), fileName);
    QFile file(path);
    // A file that cannot be opened is logged and adds nothing; the page still shows its other
    // texts.
    if (!file.open(QIODevice::ReadOnly)) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "couldn't open %s: \"%s\" path: \"%s\"",
                       qUtf8Printable(fileName), qUtf8Printable(file.errorString()), qUtf8Printable(path));
        return QString();
    }
    QTextStream stream(&file);
    return stream.readAll();
}

void SettingsAboutPage::applyWidths()
{
    const int width = getContentWidth();
    QTextDocument* document = _aboutBox->document();
    // The width comes first because the height depends on where lines wrap. A text 300 pixels high
    // then gives the box a minimum of 342.
    document->setTextWidth(width);
    _aboutBox->setMinimumHeight(int(document->size().height()) + 42);
    _aboutBox->setFixedWidth(width);
    _aboutBox->setContentsMargins(0, 0, 0, 0);
    _versionLabel->setFixedWidth(width);
    _versionLabel->setMaximumHeight(_versionLabel->sizeHint().height());
    _versionLabel->setContentsMargins(0, 0, 0, 0);
}

void SettingsAboutPage::initializeLayout()
{
    applyWidths();
    _layout->setContentsMargins(0, 0, 0, 0);
    // Makes repeated calls harmless: the widgets are added only once, and the layout is set only
    // if the page does not have it yet.
    if (_layout->indexOf(_versionLabel) < 0) {
        _layout->addWidget(_versionLabel, 0, 0, Qt::AlignLeft | Qt::AlignTop);
        _layout->addWidget(_aboutBox, 1, 0, Qt::AlignLeft | Qt::AlignTop);
        // Room the page has beyond its text stays below the text.
        _layout->setRowStretch(2, 1);
    }
    if (layout() != _layout)
        setLayout(_layout);
    // Drops cached sizes and lays out at once, so new widths take effect before the call returns.
    _layout->invalidate();
    _layout->activate();
}

void SettingsAboutPage::resizeEvent(QResizeEvent* event)
{
    // The page already has this size when the event arrives, so the call starts no second resize.
    resize(event->size());
    applyWidths();
    _layout->setContentsMargins(0, 0, 0, 0);
    // Tells the surrounding layout that the size needs may have changed with the text's height.
    updateGeometry();
}
