#pragma once

#include "CtxMainCardControl.h"
#include "ProgramTimers.h"

#include <QCoreApplication>
#include <QGraphicsWidget>

// Runs the transitions of the item and the items in it to their end.
inline void finishItemTransitions(QGraphicsItem* item)
{
    if (QGraphicsObject* object = item->toGraphicsObject())
        finishTransitions(object);
    for (QGraphicsItem* child : item->childItems())
        finishItemTransitions(child);
}

// Runs the card hub's running transitions (a card fading out, a face
// turning) to their end, as their time lines would.
// A hide asked for while a card still turns in waits for that transition:
// it starts when that one ends, and is run to its end in turn.
inline void finishCardFades(CtxMainCardControl* hub)
{
    for (int pass = 0; pass < 3; ++pass) {
        for (int card = CtxMainCardControl::CARD_NOTIFICATION; card <= CtxMainCardControl::CARD_MENU_INFO; ++card) {
            if (QGraphicsWidget* view = hub->getCardView(card))
                finishItemTransitions(view);
        }
        QCoreApplication::processEvents();
    }
}
