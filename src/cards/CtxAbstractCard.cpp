/*
 * Gives cards their themed colours, rounded shape and painting. The constructor loads the theme
 * values, and paint() then either draws with the View's own routines or goes through
 * paintLayoutDefaults(). The paintDefault overrides draw in the card's local coordinates with the
 * themed corner radius. Actions and mouse events do nothing here, so a card that should react has
 * to override those handlers.
 */
#include "CtxAbstractCard.h"

#include "CardTheme.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

CtxAbstractCard::CtxAbstractCard(QGraphicsObject* parent)
    : View(QStringLiteral("CtxAbstractCard"), parent)
{
    // Any value but 1 selects plain painting, and so does the default of 0.
    _plainPainting = cardTheme(CTX_GENERAL_PROPERTIES)->getInt("composite_rendering", 0) != 1;
    initLayoutDefaults();
    Properties* theme = cardTheme(CTX_BASE_CARD_PROPERTIES);
    _cornerRadius = theme->getInt("rounded_corner_radius", 12);
    // Set after initLayoutDefaults(), so the card's theme values have the last word.
    setBackgroundColor(cardColor(theme, "background-color", "00FF00"));
    setOutlineColor(cardColor(theme, "outline-color", "00FF00"));
    setPaintOutline(theme->getInt("paint-outline", 0) != 0);
    setFocusPolicy(Qt::NoFocus);
}

void CtxAbstractCard::handleAction(Action*) {}

void CtxAbstractCard::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!painter || !painter->isActive())
        return;
    if (_plainPainting) {
        // The View:: prefix bypasses the virtual call, so the rounded versions below are not used
        // in this branch. The outline comes last so that the fills do not cover it.
        View::paintDefaultBackground(painter);
        View::paintDefaultBackgroundGradient(painter);
        View::paintDefaultTopGradient(painter);
        View::paintDefaultOutline(painter);
        return;
    }
    paintLayoutDefaults(painter);
}

QRect CtxAbstractCard::faceRect() const
{
    // geometry() is positioned in the parent's coordinates, while the painter uses the item's own,
    // so only the size is taken. Fractions are cut off: a width of 200.7 gives 200.
    const QRectF g = geometry();
    return QRect(0, 0, int(g.width()), int(g.height()));
}

void CtxAbstractCard::paintDefaultBackground(QPainter* painter)
{
    if (!painter || !painter->isActive())
        return;
    painter->setBrush(QBrush(getBackgroundColor()));
    painter->setPen(Qt::NoPen);
    painter->drawRoundedRect(faceRect(), _cornerRadius, _cornerRadius, Qt::AbsoluteSize);
}

void CtxAbstractCard::paintDefaultBackgroundGradient(QPainter* painter)
{
    if (!painter || !painter->isActive() || !isPaintBackgroundGradient())
        return;
    const QSizeF size = geometry().size();
    if (getBackgroundGradientType() == 1) {
        // Works on a local copy, so fitting the gradient to the current size leaves the stored one
        // unchanged.
        QLinearGradient gradient = getBackgroundLinearGradient();
        ScreenGeometryUtils::getLinearGradientDimensions(getBackgroundGradientDimensionData(), &gradient, size);
        painter->setBrush(QBrush(gradient));
    } else if (getBackgroundGradientType() == 2) {
        QRadialGradient gradient = getBackgroundRadialGradient();
        ScreenGeometryUtils::getRadialGradientDimensions(getBackgroundGradientDimensionData(), &gradient, size);
        painter->setBrush(QBrush(gradient));
    }
    painter->setPen(Qt::NoPen);
    painter->drawRoundedRect(faceRect(), _cornerRadius, _cornerRadius, Qt::AbsoluteSize);
}

void CtxAbstractCard::paintDefaultTopGradient(QPainter* painter)
{
    if (!painter || !painter->isActive() || !isPaintTopGradient())
        return;
    painter->setBrush(QBrush(isFocused() ? getTopFocusedGradient() : getTopGradient()));
    painter->setPen(Qt::NoPen);
    // The band covers the full width but only the gradient's height, with the same corner radius
    // so that its top corners follow the card's.
    const QRect band(0, 0, int(geometry().width()), int(getTopGradientHeight()));
    painter->drawRoundedRect(band, _cornerRadius, _cornerRadius, Qt::AbsoluteSize);
}

void CtxAbstractCard::paintDefaultOutline(QPainter* painter)
{
    if (!painter || !painter->isActive() || !isPaintOutline())
        return;
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(getOutlineColor()), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QRectF g = geometry();
    // A one-pixel outline reaches one pixel past the rectangle's size, so a 200 x 100 card uses
    // 199 x 99 to keep the right and bottom lines inside.
    painter->drawRoundedRect(QRect(0, 0, int(g.width() - 1), int(g.height() - 1)), _cornerRadius, _cornerRadius,
                             Qt::AbsoluteSize);
}

// Qt delivers the event already accepted, so this empty handler stops a press from passing to
// items beneath the card.
void CtxAbstractCard::mousePressEvent(QGraphicsSceneMouseEvent*) {}

void CtxAbstractCard::mouseMoveEvent(QGraphicsSceneMouseEvent*) {}

void CtxAbstractCard::mouseReleaseEvent(QGraphicsSceneMouseEvent*) {}
