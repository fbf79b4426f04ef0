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
    // The proxy may have lost the scene's focus first: then the button
    // hears of no focus change and its cached focus look would stay.
    update();
}

bool ButtonBase::eventFilter(QObject* object, QEvent* event)
{
    if (object == widget() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QGraphicsProxyWidget::eventFilter(object, event);
}
