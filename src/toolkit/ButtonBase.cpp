#include "ButtonBase.h"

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
