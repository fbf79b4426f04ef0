/*
 * Puts a notification on screen as a card that fades in, hides after a time and passes the user's
 * answer on. initialize() has to run first; it makes the notification face and an empty one as the
 * other side of the cross-fade. notify() and notifyUpdate() then fill the face, fit the card to it
 * and show it; without a card they drop the request.
 */
#include "CtxNotificationCardControl.h"

#include "Action.h"
#include "CtxInvisibleCard.h"
#include "CtxNotificationCard.h"
#include "Logging.h"

#include <QTimer>

#include <algorithm>

namespace {

const char* const kSource = "src/cards/CtxNotificationCardControl";

} // namespace

CtxNotificationCardControl::CtxNotificationCardControl() = default;

// The QPointers turn null if the container has already deleted the faces, and delete then does
// nothing.
CtxNotificationCardControl::~CtxNotificationCardControl()
{
    getAutoHideTimer()->stop();
    delete _card;
    delete _emptyCard;
}

void CtxNotificationCardControl::initialize()
{
    if (_card)
        return;
    // Comes before the faces are made, because the notification face takes its parent's size on
    // construction.
    setDefaultSizeAndPosition();
    enableAnimations(true);
    _card = new CtxNotificationCard(getCard());
    _emptyCard = new CtxInvisibleCard(getCard());
    _card->initializeLayout();
    _emptyCard->initializeLayout();
    _card->View::setBackgroundColor(getBackgroundColor());
    setAnimation(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
    connect(_card, &CtxNotificationCard::signal_notificationResponse, this,
            &CtxNotificationCardControl::slot_notificationResponse);
    // A click on a face without buttons is handled like the time-out.
    connect(_card, &CtxNotificationCard::signal_clicked, this, &CtxNotificationCardControl::slot_timeout);
    setAnimation(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
    _card->hide();
    _emptyCard->hide();
    _emptyCard->setOpacity(0);
    getCard()->hide();
    setCards(_card, _emptyCard);
    _card->hide();
    _emptyCard->hide();
    getCard()->hide();
}

void CtxNotificationCardControl::setCards(CtxAbstractCard* incoming, CtxAbstractCard* outgoing)
{
    CtxBaseCardControl::setCards(incoming, outgoing);
}

void CtxNotificationCardControl::setAnimation(CtxContextCard::Animations animation, ANIMATION_DIRECTION direction)
{
    CtxBaseCardControl::setAnimation(animation, direction);
}

void CtxNotificationCardControl::handleAction(Action* action)
{
    // Unlike the base, without regard to the stopped state.
    if (!isHidingAction(action) || !getCard() || !getCard()->isVisible())
        return;
    hideCard();
    action->setAction(Action::NO_ACTION);
}

// A colour set before initialize() is kept by the base and reaches the face there.
void CtxNotificationCardControl::setBackgroundColor(QColor colour)
{
    CtxBaseCardControl::setBackgroundColor(colour);
    if (_card) {
        _card->View::setBackgroundColor(getBackgroundColor());
        _card->update();
    }
}

void CtxNotificationCardControl::notify(QString header, QString subheader, QString text, int autohideMs,
                                        bool showCancel, bool showOk, bool showIcon, QString cancelText,
                                        QString okText)
{
    if (!isInitialized(header))
        return;
    _card->setContent(header, subheader, text, showCancel, showOk, showIcon, cancelText, okText);
    fitToContent();
    getCard()->setWidgets(_card, _emptyCard);
    _card->show();
    showCard(autohideMs);
    restartTimer();
    // The next notifyUpdate() has to fade in anew, as it did not show this card.
    _updateShown = false;
}

void CtxNotificationCardControl::notifyUpdate(QString header, QString subheader, QString text, int autohideMs,
                                              bool showCancel, bool showOk, bool showIcon, QString cancelText,
                                              QString okText)
{
    if (!isInitialized(header))
        return;
    _card->setContent(header, subheader, text, showCancel, showOk, showIcon, cancelText, okText);
    fitToContent();
    // The first of a run of updates fades the card in. The second finds the flag set and the card
    // up, and renews the time-out without using its own autohideMs. Once the card has hidden, the
    // next update fades in again.
    if (_updateShown && getCard()->isVisible()) {
        restartTimer();
        return;
    }
    getCard()->setWidgets(_card, _emptyCard);
    showCard(autohideMs);
    _updateShown = true;
}

// Starts from the default geometry, or a long notice could not grow again after a short one. With
// a default top of 100 and height of 300, content of 262 moves the top to 138 and keeps the bottom
// at 400.
void CtxNotificationCardControl::fitToContent()
{
    setDefaultSizeAndPosition();
    const QRectF full = getCardWidget()->geometry();
    const qreal height = std::min<qreal>(full.height(), _card->neededHeight());
    if (height <= 0)
        return;
    setCardSize(full.width(), height);
    setCardPosition(full.x(), full.bottom() - height);
    // The faces are resized before they are laid out, since the notification face arranges its
    // rows for the size it has at that moment.
    for (CtxAbstractCard* face : std::initializer_list<CtxAbstractCard*>{_card, _emptyCard}) {
        face->resize(full.width(), height);
        face->initializeLayout();
    }
}

bool CtxNotificationCardControl::isInitialized(const QString& header)
{
    if (_card && getCard())
        return true;
    errPrintfStyle(msSinceStart(), kSource, __LINE__, "notification \"%s\" dropped: card not initialised",
                   qUtf8Printable(header));
    return false;
}

void CtxNotificationCardControl::slot_notificationResponse(bool response)
{
    emit signal_notificationResponse(response);
}
