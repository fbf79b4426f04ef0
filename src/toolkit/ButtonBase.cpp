#include "ButtonBase.h"

#include <QEvent>
#include <QGraphicsObject>
#include <QWidget>

ButtonBase::ButtonBase(QGraphicsObject* parent)
    : QGraphicsProxyWidget(parent)
    , buttonType(ButtonBase::ButtonType(0))
{
}

bool ButtonBase::hasButtonFocus() const
{
    return widget() && widget()->hasFocus();
}

void ButtonBase::clearButtonFocus()
{
    if (widget())
        widget()->clearFocus();
}

bool ButtonBase::eventFilter(QObject* object, QEvent* event)
{
    if (object == widget() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QGraphicsProxyWidget::eventFilter(object, event);
}
