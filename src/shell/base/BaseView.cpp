/*
 * Passes the parent and frameless flag to QGraphicsWidget and keeps the name.
 */
#include "BaseView.h"

#include <QGraphicsObject>

BaseView::BaseView(QString name, QGraphicsObject* parent)
    : QGraphicsWidget(parent, Qt::FramelessWindowHint)
    , _name(name)
{
}
