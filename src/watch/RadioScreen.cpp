/*
 * Builds and draws the panel for a radio service: a logo above three stacked, centred texts on a
 * filled rectangle. The constructor takes sizes, colours and fonts from the theme file and leaves
 * the view hidden; showService() fills in the texts and the logo, lays them out and shows the
 * view. Changes of content end in layOut(), which sizes and centres the panel, and paint() draws
 * the logo into the space that layOut() keeps free at the top.
 */
#include "RadioScreen.h"

#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "TextArea.h"
#include "ThemeHandler.h"

#include <QGraphicsTextItem>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>

namespace {

QString stringOf(Properties* file, const char* key, const char* defaultValue)
{
    return QString::fromLatin1(file->getString(key, defaultValue).c_str());
}

void centre(TextArea* text, int width)
{
    // Centring needs a width to centre within; the same width makes a long name wrap and grow in
    // height, which layOut() then measures.
    text->setTextWidth(width);
    QTextOption option = text->document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    text->document()->setDefaultTextOption(option);
}

} // namespace

RadioScreen::RadioScreen(QGraphicsObject* parent)
    : View(QStringLiteral("RadioScreen"), parent)
    , _label(new TextArea(this))
    , _name(new TextArea(this))
    , _programme(new TextArea(this))
{
    Properties* theme = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("radioscreen.properties"));
    _width = theme->getInt("width", 640);
    _padding = theme->getInt("padding", 24);
    _logoSize = theme->getInt("logo-size", 96);
    _background = ScreenGeometryUtils::createColorFromRGBHex(stringOf(theme, "background-color", "1B2230"), Qt::black);
    const auto font = [&](const char* key, const char* fallback) {
        return ScreenGeometryUtils::getFont(stringOf(theme, key, fallback), true);
    };
    const auto colour = [&](const char* key, const char* fallback) {
        return ScreenGeometryUtils::createColorFromRGBHex(stringOf(theme, key, fallback), Qt::white);
    };
    _label->setFont(font("label-font", "Open Sans, 18, 1, 0;"), colour("label-font-color", "8FA3C0"));
    _name->setFont(font("name-font", "Open Sans, 34, 1, 0;"), colour("name-font-color", "FFFFFF"));
    _programme->setFont(font("programme-font", "DejaVu Sans, 20, 0, 0;"), colour("programme-font-color", "C8CEDA"));
    for (TextArea* text : {_label, _name, _programme})
        centre(text, _width - 2 * _padding);
    setFlag(QGraphicsItem::ItemIsFocusable, false);
    setVisible(false);
    // This runs layOut() while _screen is still unset, so the position is provisional until
    // showService() passes the real size.
    retranslate();
}

void RadioScreen::retranslate()
{
    _label->setText(tr("radio.service"));
    layOut();
}

QString RadioScreen::getLabel() const { return _label->getText(); }
QString RadioScreen::getServiceName() const { return _name->getText(); }
QString RadioScreen::getProgramme() const { return _programme->getText(); }

void RadioScreen::showService(const QString& service, const QPixmap& logo, const QString& programme, QSizeF screen)
{
    // Broadcast texts: shown as they are, never read as markup.
    _name->setText(service.toHtmlEscaped());
    _programme->setText(programme.toHtmlEscaped());
    // A null logo clears that of the service before. Others are fitted into a square with their
    // shape kept: at the default size, 200 by 100 becomes 96 by 48.
    _logo = logo.isNull() ? QPixmap()
                          : logo.scaled(_logoSize, _logoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    _screen = screen;
    layOut();
    setVisible(true);
}

void RadioScreen::layOut()
{
    const int inner = _width - 2 * _padding;
    double y = _padding;
    // With the default padding and a logo 96 high, the first text starts at 24 + 96 + 12 = 132;
    // without a logo it starts at 24.
    if (!_logo.isNull())
        y += _logo.height() + _padding / 2.0;
    for (TextArea* text : {_label, _name, _programme}) {
        const bool empty = text->getText().isEmpty();
        text->setVisible(!empty);
        // An empty text takes no height, so the texts after it move up.
        if (empty)
            continue;
        const double height = text->document()->size().height();
        text->resize(inner, height);
        text->setPos(_padding, y);
        y += height;
    }
    resize(_width, y + _padding);
    // Uses the height just set by resize(), so it has to come after it.
    setPos((_screen.width() - _width) / 2, (_screen.height() - size().height()) / 2);
    update();
}

void RadioScreen::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->fillRect(rect(), _background);
    if (!_logo.isNull())
        painter->drawPixmap(QPointF((size().width() - _logo.width()) / 2, _padding), _logo);
}
