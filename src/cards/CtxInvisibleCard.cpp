/*
 * Builds an empty card of fixed size and returns false for all but two event types, which the base
 * class handles.
 */
#include "CtxInvisibleCard.h"

CtxInvisibleCard::CtxInvisibleCard(QGraphicsWidget* parent)
    : CtxAbstractCard(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (parent)
        resize(parent->size());
}

bool CtxInvisibleCard::event(QEvent* event)
{
    if (event->type() == QEvent::DeferredDelete || event->type() == QEvent::MetaCall)
        return CtxAbstractCard::event(event);
    return false;
}
