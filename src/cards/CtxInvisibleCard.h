#pragma once

#include "CtxAbstractCard.h"

// The empty face: the partner of a single face, so that showing a card is a
// transition from nothing to the face and hiding one from the face to
// nothing. It draws nothing and takes no event.
class CtxInvisibleCard : public CtxAbstractCard {
    Q_OBJECT

public:
    // Takes the parent's size.
    explicit CtxInvisibleCard(QGraphicsWidget* parent);

    void createLayout() override {}
    void initializeLayout() override {}
    void updateContents() override {}
    int getCardTypeId() override { return CARD_TYPE_INVISIBLE; }

    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
    // Leaves every event unhandled, but for the object's own deferred
    // deletion and queued calls, which would otherwise never happen.
    bool event(QEvent* event) override;
};
