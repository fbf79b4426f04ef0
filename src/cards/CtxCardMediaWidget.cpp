/*
 * Gives the card areas their mouse behaviour: a clickable area keeps the events and reports a
 * click, another hands them to the base class.
 */
#include "CtxCardMediaWidget.h"

#include <QGraphicsSceneMouseEvent>

CtxCardMediaWidget::CtxCardMediaWidget(QGraphicsObject* parent)
    : QGraphicsWidget(parent)
{
}

void CtxCardMediaWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Without an accepted press the scene would send the area no release.
    if (_clickable)
        event->accept();
    else
        QGraphicsWidget::mousePressEvent(event);
}

void CtxCardMediaWidget::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (_clickable)
        event->accept();
    else
        QGraphicsWidget::mouseMoveEvent(event);
}

void CtxCardMediaWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (_clickable)
        emit signal_clicked();
    else
        QGraphicsWidget::mouseReleaseEvent(event);
}
