/*
 * Paints keyboard focus in one place. Qt can ask a style for focus either as a frame primitive or
 * as a focus-frame control, so both overrides catch their own case and hand it to the same
 * routine; everything else goes on to the Fusion base.
 */
#include "OrvikStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

OrvikStyle::OrvikStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

OrvikStyle::~OrvikStyle() = default;

void OrvikStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    if (element == QStyle::PE_FrameFocusRect) {
        drawFocus(option, painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void OrvikStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    if (element == QStyle::CE_FocusFrame) {
        drawFocus(option, painter);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void OrvikStyle::drawFocus(const QStyleOption* option, QPainter* painter)
{
    if (!option || !painter)
        return;
    painter->save();
    // Alpha 0 suppresses the outline; the brush's 39 of 255 is about 15 percent white, so what
    // lies beneath stays readable.
    painter->setPen(QColor(0, 0, 0, 0));
    painter->setBrush(QColor(255, 255, 255, 39));
    painter->drawRects(&option->rect, 1);
    painter->restore();
}
