/*
 * Creates the inner widget without a parent, because a proxy embeds only top-level widgets; the
 * proxy then owns it and both setters forward to it.
 */
#include "IndicatorArea.h"

#include "IndicatorAreaLogic.h"

#include <QGraphicsObject>

IndicatorArea::IndicatorArea(QString iconId, QString svgFile, QGraphicsObject* parent)
    : QGraphicsProxyWidget(parent)
    , _logic(new IndicatorAreaLogic(iconId, svgFile, nullptr))
{
    setFocusPolicy(Qt::NoFocus);
    _logic->resize(size().toSize());
    setWidget(_logic);
}

void IndicatorArea::setErrorText(QString text) { _logic->setErrorText(text); }
void IndicatorArea::setValue(int value) { _logic->setValue(value); }
