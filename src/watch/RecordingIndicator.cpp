/*
 * Draws a small badge, a dot followed by a word, and keeps it in the top right corner of the
 * scene. The constructor reads the look from the theme and leaves the view hidden. A new word from
 * retranslate() or a new scene size from place() both lead to fit(), which recomputes size and
 * position together, since a wider word moves the left edge.
 */
#include "RecordingIndicator.h"

#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "TextArea.h"
#include "ThemeHandler.h"

#include <QGraphicsTextItem>
#include <QPainter>

namespace {

QString stringOf(Properties* file, const char* key, const char* defaultValue)
{
    return QString::fromLatin1(file->getString(key, defaultValue).c_str());
}

} // namespace

RecordingIndicator::RecordingIndicator(QGraphicsObject* parent)
    : View(QStringLiteral("RecordingIndicator"), parent)
    , _text(new TextArea(this))
{
    Properties* theme = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("recordingindicator.properties"));
    _margin = theme->getInt("margin", 16);
    _padding = theme->getInt("padding", 10);
    _dot = theme->getInt("dot-size", 14);
    _background = ScreenGeometryUtils::createColorFromRGBHex(stringOf(theme, "background-color", "1B2230"), Qt::black);
    _dotColour = ScreenGeometryUtils::createColorFromRGBHex(stringOf(theme, "dot-color", "E53935"), Qt::red);
    _text->setFont(ScreenGeometryUtils::getFont(stringOf(theme, "font", "Open Sans, 18, 1, 0;"), true),
                   ScreenGeometryUtils::createColorFromRGBHex(stringOf(theme, "font-color", "FFFFFF"), Qt::white));
    setFlag(QGraphicsItem::ItemIsFocusable, false);
    setVisible(false);
    retranslate();
}

void RecordingIndicator::retranslate()
{
    _text->setText(tr("recording.indicator"));
    fit();
}

QString RecordingIndicator::getText() const
{
    return _text->getText();
}

void RecordingIndicator::place(QSizeF screen)
{
    // Kept so that a later retranslate() can place the badge again without being told the size.
    _screen = screen;
    fit();
}

void RecordingIndicator::fit()
{
    // Measured unwrapped, then given the room it measured.
    _text->getTextItem()->setTextWidth(-1);
    _text->adjustSize(true);
    const QSizeF text = _text->size();
    _text->setPos(_padding + _dot + _padding, _padding);
    // With the defaults and a text of 60 by 24 this gives 10 + 14 + 10 + 60 + 10 = 104 by 44; on a
    // scene 1280 wide the badge then sits at x = 1280 - 104 - 16 = 1160, y = 16.
    const QSizeF whole(_padding + _dot + _padding + text.width() + _padding, text.height() + 2 * _padding);
    resize(whole);
    setPos(_screen.width() - whole.width() - _margin, _margin);
    update();
}

void RecordingIndicator::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->fillRect(rect(), _background);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(_dotColour);
    // Centred on the height that fit() set, and within the room it leaves to the left of the text.
    painter->drawEllipse(QRectF(_padding, (size().height() - _dot) / 2, _dot, _dot));
}
