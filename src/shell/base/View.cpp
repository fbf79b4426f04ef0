/*
 * Paints a view's themed layers and keeps its focus flag. initLayoutDefaults loads colours, sizes
 * and gradient strings into fields, which the setters can replace later. The paint methods read
 * those fields and the current size, so a change shows at the next repaint; setFocused requests
 * one itself, the setters do not. The gradient type must be set before the gradient data, because
 * it decides which gradient object the data fills.
 */
#include "View.h"

#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ThemeFiles.h"
#include "ThemeHandler.h"

#include <QPainter>

namespace {

QString stringOf(Properties* file, const char* key, const char* defaultValue)
{
    // Latin-1 maps each byte to one character, and c_str() ends the text at the first null byte.
    return QString::fromLatin1(file->getString(key, defaultValue).c_str());
}

} // namespace

View::View(QString windowName, QGraphicsObject* parent)
    : BaseView(windowName, parent)
    , _windowName(windowName)
{
    // Closing the view also deletes it, so pointers to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt gives the view no keyboard focus of its own; the _focused flag is separate and changes
    // through setFocused.
    setFocusPolicy(Qt::NoFocus);
    setCacheMode(ScreenGeometryUtils::getItemsCacheMode());
}

View::~View()
{
    // Not through the virtual table: the subclass part is already gone.
    View::setFocused(false);
    setVisible(false);
}

void View::initLayoutDefaults()
{
    Properties* file = ThemeHandler::getInstance()->getPropertiesFile(VIEW_PROPERTIES_FILENAME);
    // Read before the gradient strings, since setBackgroundGradientData picks the linear or radial
    // gradient by this type.
    _backgroundGradientType = file->getInt("background-gradient-type", 0);
    setTopGradientData(stringOf(file, "top-gradient-data", ""));
    setTopGradientFocusedData(stringOf(file, "top-focused-gradient-data", ""));
    setBackgroundGradientData(stringOf(file, "background-gradient-data", ""));
    _backgroundGradientDimensionData = stringOf(file, "background-gradient-dimension-data", "");
    _topGradientHeight = ScreenGeometryUtils::getHeightFor(file->getInt("top-gradient-height", 26));
    _paintTopGradient = file->getInt("paint-top-gradient", 0) != 0;
    _paintBackgroundGradient = file->getInt("paint-background-gradient", 0) != 0;
    // The setters above ran before the height was read and used the old one, 26 in a new view.
    // Both stops are therefore set again, which also covers empty gradient strings.
    _topGradient.setFinalStop(0, _topGradientHeight);
    _topFocusedGradient.setFinalStop(0, _topGradientHeight);
    _backgroundColor = ScreenGeometryUtils::createColorFromRGBAHex(stringOf(file, "background-color", "00FF00"));
    _outlineColor = ScreenGeometryUtils::createColorFromRGBAHex(stringOf(file, "outline-color", "888888FF"));
    _outlineWidth = file->getInt("outline-width", 1);
    _paintOutline = file->getInt("paint-outline", 1) != 0;
    _borderLineColor = ScreenGeometryUtils::createColorFromRGBAHex(stringOf(file, "border-line-color", "00FF00FF"));
    _borderLineWidth = file->getInt("border-line-width", 2);
    _paintTopBorderLine = file->getInt("paint-top-border-line", 0) != 0;
    _paintBottomBorderLine = file->getInt("paint-bottom-border-line", 0) != 0;
}

void View::paintLayoutDefaults(QPainter* painter)
{
    if (!painter || !painter->isActive())
        return;
    // Later layers cover earlier ones, so the outline comes last. The border line is not part of
    // this sequence and needs its own call to paintDefaultBorderLine.
    paintDefaultBackground(painter);
    paintDefaultBackgroundGradient(painter);
    paintDefaultTopGradient(painter);
    paintDefaultOutline(painter);
}

QRectF View::viewRect() const
{
    // The rectangle lies in the parent's coordinates, while painting uses the view's own; the
    // fills and the outline therefore start at 0,0 and take only its size.
    return geometry();
}

void View::paintDefaultBackground(QPainter* painter)
{
    if (!painter || !painter->isActive())
        return;
    const QRectF g = viewRect();
    painter->setBrush(QBrush(_backgroundColor));
    painter->setPen(Qt::NoPen);
    painter->drawRect(QRect(0, 0, int(g.width()), int(g.height())));
}

void View::paintDefaultBackgroundGradient(QPainter* painter)
{
    if (!painter || !painter->isActive() || !_paintBackgroundGradient)
        return;
    const QRectF g = viewRect();
    if (_backgroundGradientType == 2) {
        // Worked out again at each paint, because the dimensions depend on the view's current
        // size.
        ScreenGeometryUtils::getRadialGradientDimensions(_backgroundGradientDimensionData, &_backgroundRadialGradient,
                                                         g.size());
        painter->setBrush(QBrush(_backgroundRadialGradient));
    } else if (_backgroundGradientType == 1) {
        ScreenGeometryUtils::getLinearGradientDimensions(_backgroundGradientDimensionData, &_backgroundLinearGradient,
                                                         g.size());
        painter->setBrush(QBrush(_backgroundLinearGradient));
    }
    painter->setPen(Qt::NoPen);
    painter->drawRect(QRect(0, 0, int(g.width()), int(g.height())));
}

void View::paintDefaultTopGradient(QPainter* painter)
{
    if (!painter || !painter->isActive() || !_paintTopGradient)
        return;
    const QRectF g = viewRect();
    // The focus flag selects the gradient, which is why setFocused has to request a repaint.
    painter->setBrush(QBrush(_focused ? _topFocusedGradient : _topGradient));
    painter->setPen(Qt::NoPen);
    painter->drawRect(QRect(0, 0, int(g.width()), int(_topGradientHeight)));
}

void View::paintDefaultOutline(QPainter* painter)
{
    if (!painter || !painter->isActive() || !_paintOutline)
        return;
    const QRectF g = viewRect();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(_outlineColor), _outlineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // A one-pixel pen draws a rectangle one pixel larger than its size. For a 200 x 100 view the
    // size passed is 199 x 99, so the right and bottom lines stay inside.
    painter->drawRect(QRect(0, 0, int(g.width() - 1), int(g.height() - 1)));
}

void View::paintDefaultBorderLine(QPainter* painter)
{
    if (!painter || !painter->isActive() || !(_paintTopBorderLine || _paintBottomBorderLine))
        return;
    const QRectF g = viewRect();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(_borderLineColor), _borderLineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    if (_paintTopBorderLine)
        painter->drawLine(QPointF(g.x(), g.y()), QPointF(g.x() + g.width(), g.y()));
    if (_paintBottomBorderLine)
        painter->drawLine(QPointF(g.x(), g.y() + g.height()), QPointF(g.x() + g.width(), g.y() + g.height()));
}

void View::setFocused(bool focused)
{
    _focused = focused;
    update();
}

void View::hideView()
{
    // setFocused is virtual, so a subclass's override also learns that the view loses its focus
    // when it is hidden.
    setFocused(false);
    setVisible(false);
}

void View::setTopGradientData(QString data)
{
    // An empty string keeps the gradient set before, so a missing theme key does not erase it.
    if (data.isEmpty())
        return;
    _topGradientData = data;
    _topGradient = ScreenGeometryUtils::getLinearGradient(data);
    // The parsed gradient replaces the whole object, so its end has to be set to the top
    // gradient's height again.
    _topGradient.setFinalStop(0, _topGradientHeight);
}

void View::setTopGradientFocusedData(QString data)
{
    if (data.isEmpty())
        return;
    _topFocusedGradientData = data;
    _topFocusedGradient = ScreenGeometryUtils::getLinearGradient(data);
    _topFocusedGradient.setFinalStop(0, _topGradientHeight);
}

void View::setBackgroundGradientData(QString data)
{
    if (data.isEmpty())
        return;
    _backgroundGradientData = data;
    // With a type other than 1 or 2 the string is only stored. Changing the type later does not
    // parse it again; this method has to be called once more.
    if (_backgroundGradientType == 2)
        _backgroundRadialGradient = ScreenGeometryUtils::getRadialGradient(data);
    else if (_backgroundGradientType == 1)
        _backgroundLinearGradient = ScreenGeometryUtils::getLinearGradient(data);
}
