/*
 * Passes the parent on to QGraphicsWidget; mouse forwarding needs no setup here.
 */
#include "FFGraphicsWidget.h"

FFGraphicsWidget::FFGraphicsWidget(QGraphicsObject* parent)
    : QGraphicsWidget(parent)
{
}
