#pragma once

#include "CtxAbstractCardAnimation.h"
#include "CtxContextCard.h"

#include <QColor>
#include <QObject>
#include <QPointer>

class Action;
class CtxAbstractCard;
class QGraphicsWidget;
class QTimer;

// Base of the card controllers: owns the card's container and its auto-hide
// timer, reads the card's size, colour and time-outs from
// "ctxbasecard.properties", places the card at its default spot and shows
// and hides it with the selected transition.
//
// Time-outs of showCard, in milliseconds: above 0 as given; 0 the theme's
// fade-out time; -2 the "infinite" value (no auto-hide unless the theme sets
// one); any other negative value the long time-out.
//
// The owner puts getCard() into its scene, calls initialize() once, and
// deletes the controller, which deletes the container. Subclasses delete
// their faces first. GUI thread only.
class CtxBaseCardControl : public QObject {
    Q_OBJECT

public:
    CtxBaseCardControl();
    ~CtxBaseCardControl() override;

    // Makes the faces; the card stays hidden.
    virtual void initialize() = 0;
    // Hides the card and leaves the controller inert for good.
    virtual void stop();
    virtual void setCards(CtxAbstractCard* incoming, CtxAbstractCard* outgoing);
    virtual void setAnimation(CtxContextCard::Animations animation, ANIMATION_DIRECTION direction);
    virtual void setCardPosition(double x, double y);
    // Resizes the container; the theme size stays the default.
    virtual void setCardSize(double width, double height);
    virtual void setDefaultSizeAndPosition();
    virtual QGraphicsWidget* getCardWidget();
    virtual void enableAnimations(bool enabled);
    virtual void showCard(int autohideMs);
    virtual void hideCard();
    // Hides a visible card on ACTION_1 to ACTION_4, ENTER and INFO and
    // consumes them; other actions pass.
    virtual void handleAction(Action* action);
    virtual void restartTimer();
    virtual void stopTimer();
    virtual void resetPosition();
    virtual void setVisibilityState(bool visible);
    virtual bool getVisibilityState();

protected slots:
    virtual void slot_timeout();
    virtual void slot_animationFinished();
    virtual void slot_visibilityChanged();

public:
    virtual CtxContextCard* getCard();

    QTimer* getAutoHideTimer() const { return _autoHideTimer; }
    QColor getBackgroundColor() const { return _backgroundColor; }
    // Only stored: faces made later take it.
    void setBackgroundColor(QColor colour) { _backgroundColor = colour; }

protected:
    // ACTION_1 to ACTION_4, ENTER and INFO: the keys that close a card.
    static bool isHidingAction(const Action* action);

signals:
    // Emitted by hideCard and whenever the container ends a transition or
    // hides at once.
    void signal_visibilityChanged();
    // The auto-hide timer hid the card.
    void signal_visibilityStateChanged();

private:
    void placeByDefault();

    int _fadeOutTime;
    int _longTimeout;
    int _currentTimeout = 0;
    int _infiniteHideTimeout;
    ANIMATION_DIRECTION _direction = DIRECTION_LEFT;
    CtxContextCard::Animations _animation = CtxContextCard::ANIMATION_CROSSFADE;
    QTimer* _autoHideTimer;
    // The owner's scene may delete the container before the controller.
    QPointer<CtxContextCard> _card;
    int _width = -1;
    int _height = -1;
    int _x = 0;
    int _y = 0;
    QColor _backgroundColor;
    bool _visibilityState = false;
    bool _stopped = false;
};
