/*
 * Builds a complete instruction page in its constructor: markup from the heading, text and picture
 * name, then a browser sized to show all of it. The order matters, since the style sheet has to be
 * in place before the markup is parsed and the text is measured before the picture is added. The
 * browser's height is the sum of both measurements. IntroFrame later puts the page into its scroll
 * area, which does the scrolling because the browser's own bars are off.
 */
#include "InstructionView.h"

#include "FFTextBrowser.h"
#include "ThemeValues.h"

#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QResizeEvent>
#include <QStringList>
#include <QTextDocument>
#include <QUrl>

InstructionView::InstructionView(QString heading, QString text, QString imageName) : ContentPage(nullptr)
{
    setObjectName(QStringLiteral("InstructionView"));
    // Has no parent yet; setLayout at the end hands it, and with it the browser, to the page.
    _layout = new QGridLayout();
    setType(TYPE_INSTRUCTION);
    // The title is the same for each instruction page, so IntroFrame shows consecutive ones under
    // a single navigation entry.
    setTitleText(tr("intro.title.instructions"));
    setNameOfLeftButton(tr("intro.button.about.instructions.back"));
    setNameOfRigthButton(tr("intro.button.about.instructions.continue"));

    // The texts are the program's own translations, not outside input.
    const QString page =
        QStringList{QStringLiteral("<meta http-equiv='Content-Type' content='text/html; charset=iso-8859-15'>"),
                    QStringLiteral("<HTML><HEAD><link rel='stylesheet' type='text/css' href='theme.css'></HEAD><BODY>"),
                    QStringLiteral("<P CLASS='heading_2'>%1</P>").arg(heading), QStringLiteral("<BR/>"),
                    QStringLiteral("<P CLASS='body_text'>%1</P>").arg(text), QStringLiteral("<BR/>"),
                    QStringLiteral("<IMG SRC=\"%1\">").arg(imageName), QStringLiteral("<BR/>"),
                    QStringLiteral("</BODY></HTML>")}
            .join(QLatin1Char('\n'));

    _textBrowser = new FFTextBrowser(nullptr);
    _textBrowser->setObjectName(QStringLiteral("InstructionView-TextBrowser"));
    _textBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _textBrowser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QString directory = themeDirectory();
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    QTextDocument* document = _textBrowser->document();
    // The markup's classes take the theme's style sheet of the intro, when
    // it has one; the link in the markup itself reaches nothing.
    QFile styleSheet(directory + QStringLiteral("intro/theme.css"));
    // A default style sheet affects only HTML that is set afterwards, so this must stay ahead of
    // setText. When the file cannot be opened the page simply goes without it.
    if (styleSheet.open(QIODevice::ReadOnly))
        document->setDefaultStyleSheet(QString::fromUtf8(styleSheet.readAll()));
    _textBrowser->setText(page);
    // Taken from the field and not from textWidth(), so the fallback of 600 applies when the
    // screen could not be read.
    const int width = getContentWidth();
    document->setTextWidth(width);
    document->setDocumentMargin(0);
    // Measured after width and margin are set, as both change where lines wrap and how tall the
    // text becomes.
    const int textHeight = int(document->size().height());

    int imageHeight = 0;
    if (!imageName.isEmpty()) {
        QImage picture(directory + QStringLiteral("intro/images/") + imageName);
        if (!picture.isNull()) {
            // The height follows in proportion: at a page width of 620, a picture of 300 by 150
            // becomes 600 by 300 and adds 300 to the browser's height.
            picture = picture.scaledToWidth(width - 20, Qt::FastTransformation);
            // The key must equal the SRC value in the markup, as the document looks the picture up
            // by that name.
            document->addResource(QTextDocument::ImageResource, QUrl(imageName), picture);
            imageHeight = picture.height();
            // The first layout ran without the picture.
            document->markContentsDirty(0, document->characterCount());
        }
    }
    // Without this minimum the lower part could be cut off with no way to reach it, as the browser
    // has no scroll bars.
    _textBrowser->setMinimumHeight(textHeight + imageHeight);
    _textBrowser->setFixedWidth(width);
    _textBrowser->setContentsMargins(0, 0, 0, 0);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->addWidget(_textBrowser, 0, 0, Qt::Alignment());
    // Room the page has beyond its text and picture stays below them.
    _layout->setRowStretch(1, 1);
    setLayout(_layout);
}

void InstructionView::resizeEvent(QResizeEvent* event)
{
    _textBrowser->setContentsMargins(0, 0, 0, 0);
    _layout->setContentsMargins(0, 0, 0, 0);
    ContentPage::resizeEvent(event);
}
