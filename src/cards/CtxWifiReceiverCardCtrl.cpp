/*
 * Builds the receiver face and an invisible partner once, pairs them as a cross-fading card and
 * relays the face's two signals. initialize() has to come first; until then setting names,
 * handling actions and showing the card do nothing. A cancel hides the card here, while a chosen
 * name is only passed on and leaves it up.
 */
#include "CtxWifiReceiverCardCtrl.h"

#include "CtxInvisibleCard.h"
#include "CtxWifiReceiverCard.h"

#include <QTimer>

CtxWifiReceiverCardCtrl::CtxWifiReceiverCardCtrl() = default;

CtxWifiReceiverCardCtrl::~CtxWifiReceiverCardCtrl()
{
    // A face that its parent has already deleted reads as null through its QPointer, so deleting
    // it again does nothing.
    getAutoHideTimer()->stop();
    delete _face;
    delete _emptyFace;
}

void CtxWifiReceiverCardCtrl::initialize()
{
    // A second run would build another pair of faces and connect their signals again.
    if (_face)
        return;
    enableAnimations(true);
    _face = new CtxWifiReceiverCard(getCard());
    _emptyFace = new CtxInvisibleCard(getCard());
    _face->initializeLayout();
    _emptyFace->initializeLayout();
    _face->View::setBackgroundColor(getBackgroundColor());
    setAnimation(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
    connect(_face, &CtxWifiReceiverCard::signal_receiverSelected, this,
            &CtxWifiReceiverCardCtrl::slot_wifiReceiverSelected);
    connect(_face, &CtxWifiReceiverCard::signal_cancelButtonClicked, this,
            &CtxWifiReceiverCardCtrl::slot_closeRecommendationCard);
    _face->hide();
    _emptyFace->hide();
    _emptyFace->setOpacity(0);
    getCard()->hide();
    setCards(_face, _emptyFace);
    // Hidden again after setCards(), so that the card starts out hidden whatever that call did to
    // the faces.
    _face->hide();
    _emptyFace->hide();
    getCard()->hide();
}

CtxWifiReceiverCard* CtxWifiReceiverCardCtrl::getFace() const
{
    return _face;
}

void CtxWifiReceiverCardCtrl::setCards(CtxAbstractCard* incoming, CtxAbstractCard* outgoing)
{
    CtxBaseCardControl::setCards(incoming, outgoing);
}

void CtxWifiReceiverCardCtrl::setAnimation(CtxContextCard::Animations animation, ANIMATION_DIRECTION direction)
{
    CtxBaseCardControl::setAnimation(animation, direction);
}

void CtxWifiReceiverCardCtrl::handleAction(Action* action)
{
    if (_face && _face->isVisible())
        _face->handleAction(action);
}

void CtxWifiReceiverCardCtrl::setReceiverNames(QStringList names)
{
    if (_face)
        _face->setReceiverNames(names);
}

void CtxWifiReceiverCardCtrl::showReceiverCard()
{
    if (!_face || !getCard())
        return;
    restartTimer();
    getCard()->setWidgets(_face, _emptyFace);
    // The qualified call runs View's own show() without virtual dispatch.
    _face->View::show();
    showCard(-1);
}

void CtxWifiReceiverCardCtrl::slot_wifiReceiverSelected(QString name)
{
    emit signal_wifiReceiverSelected(name);
}

void CtxWifiReceiverCardCtrl::slot_closeRecommendationCard()
{
    hideCard();
}
