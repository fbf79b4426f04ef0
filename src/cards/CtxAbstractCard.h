#pragma once

#include "View.h"

class Action;
class QGraphicsSceneMouseEvent;
class QPainter;
class QStyleOptionGraphicsItem;
class QWidget;
class SwipeGesture;

// Base of every card face: a view with the look all cards share
// ("ctxbasecard.properties"), painted with rounded corners when the program
// runs with composite rendering. Faces ignore actions and swallow mouse
// presses unless they say otherwise. Subclasses call their own createLayout()
// and initializeLayout() from their constructors; the base never does.
class CtxAbstractCard : public View {
    Q_OBJECT

public:
    // The value of getCardTypeId(). Faces that show a media object carry
    // CARD_TYPE_MEDIA_BIT.
    enum CardTypeId {
        CARD_TYPE_INVISIBLE = 0,
        CARD_TYPE_NOTIFICATION = 2,
        CARD_TYPE_WIFI_RECEIVER = 3,
        CARD_TYPE_RELATED_CONTENT = 19,
        CARD_TYPE_RECOMMENDATION = 20,
        CARD_TYPE_MEDIA = 21
    };
    static const int CARD_TYPE_MEDIA_BIT = 0x10;

    explicit CtxAbstractCard(QGraphicsObject* parent);

    // Builds the face's child widgets and layouts.
    virtual void createLayout() = 0;
    // Applies the theme's sizes, fonts and colours and activates the layout.
    virtual void initializeLayout() = 0;
    // Shows the face's current content again.
    virtual void updateContents() = 0;
    virtual int getCardTypeId() = 0;
    // Called by the face's controller while the card is visible.
    virtual void handleAction(Action* action);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void paintDefaultBackground(QPainter* painter) override;
    void paintDefaultBackgroundGradient(QPainter* painter) override;
    void paintDefaultTopGradient(QPainter* painter) override;
    void paintDefaultOutline(QPainter* painter) override;

    int getCornerRadius() const { return _cornerRadius; }

signals:
    // The face asks its controller to turn the card over.
    void signal_requestFlip();
    void signal_triggerSwipe(SwipeGesture* gesture);

protected:
    // A press on a face stays there: it neither selects nor drags, and the
    // items below never see it.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QRect faceRect() const;

    int _cornerRadius = 12;
    // Square corners unless composite rendering is on: without it the
    // overlay is masked and rounded corners would show the mask's edge.
    bool _plainPainting = true;
};
