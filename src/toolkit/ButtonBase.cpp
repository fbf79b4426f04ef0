#include "ButtonBase.h"

#include <QEvent>
#include <QGraphicsObject>
#include <QKeyEvent>
#include <QWidget>

namespace {

// The keys with which Qt's own buttons click themselves.
bool isSelectKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Select;
}

} // namespace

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

void ButtonBase::keyPressEvent(QKeyEvent* event)
{
    if (isSelectKey(event)) {
        event->ignore();
        return;
    }
    QGraphicsProxyWidget::keyPressEvent(event);
}

void ButtonBase::keyReleaseEvent(QKeyEvent* event)
{
    if (isSelectKey(event)) {
        event->ignore();
        return;
    }
    QGraphicsProxyWidget::keyReleaseEvent(event);
}
