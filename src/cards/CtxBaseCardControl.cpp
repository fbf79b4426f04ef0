/*
 * Turns requests to show or hide the card into a transition on its container and a single-shot
 * timer. showCard() picks the time-out, starts the transition and then the timer; when the timer
 * fires, slot_timeout() goes through hideCard(), as a closing key does, and then emits a second
 * signal. The container is held by a guarded pointer, so later calls test it for null first. Once
 * stop() has run, showing, hiding and key handling return at once.
 */
#include "CtxBaseCardControl.h"

#include "Action.h"
#include "CardTheme.h"
#include "CtxAbstractCard.h"

#include <QTimer>

#include <cmath>

namespace {

// The nearest integer, halves going up.
int nearest(double value)
{
    // Using floor sends halves up for negative values too: 2.5 gives 3 and -2.5 gives -2, where
    // std::round would give -3.
    return int(std::floor(value + 0.5));
}

} // namespace

CtxBaseCardControl::CtxBaseCardControl()
    : QObject(nullptr)
    , _autoHideTimer(new QTimer())
{
    Properties* theme = cardTheme(CTX_BASE_CARD_PROPERTIES);
    _card = new CtxContextCard(nullptr);
    _backgroundColor = cardColor(theme, "background-color", "00FF00");
    _visibilityState = false;

    const int width = theme->getInt("width", -1);
    const int height = theme->getInt("height", -1);
    _fadeOutTime = cardSecondsToMs(theme->getInt("fadeout-time", 7));
    _currentTimeout = _fadeOutTime;
    _longTimeout = cardSecondsToMs(theme->getInt("long-timeout", 120));
    const int infinite = theme->getInt("infinite_hide_timeout", -2);
    // -2 and anything below it stays the unscaled marker -2, which restartTimer() takes as "start
    // no timer"; other theme values are converted from seconds.
    _infiniteHideTimeout = infinite <= -2 ? -2 : cardSecondsToMs(infinite);
    // A negative theme size means none was set and is kept as -1 instead of being scaled to the
    // screen.
    _width = width >= 0 ? int(ScreenGeometryUtils::getWidthFor(width)) : -1;
    _height = height >= 0 ? int(ScreenGeometryUtils::getHeightFor(height)) : -1;

    _card->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(_card, &CtxContextCard::signal_animationFinished, this, &CtxBaseCardControl::slot_animationFinished);
    connect(_card, &CtxContextCard::signal_visibilityChanged, this, &CtxBaseCardControl::slot_visibilityChanged);
    connect(_autoHideTimer, &QTimer::timeout, this, &CtxBaseCardControl::slot_timeout);

    _direction = DIRECTION_LEFT;
    _animation = CtxContextCard::ANIMATION_CROSSFADE;

    _card->resize(_width, _height);
    placeByDefault();
    _card->hide();
}

CtxBaseCardControl::~CtxBaseCardControl()
{
    _autoHideTimer->stop();
    // The pointer is null if the scene has deleted the container already, and deleting null does
    // nothing.
    delete _card;
    delete _autoHideTimer;
}

void CtxBaseCardControl::stop()
{
    // The hide has to come first: hideCard() returns at once when _stopped is set.
    hideCard();
    _stopped = true;
    _autoHideTimer->stop();
}

void CtxBaseCardControl::setCards(CtxAbstractCard* incoming, CtxAbstractCard* outgoing)
{
    if (_card)
        _card->setWidgets(incoming, outgoing);
}

void CtxBaseCardControl::setAnimation(CtxContextCard::Animations animation, ANIMATION_DIRECTION direction)
{
    _animation = animation;
    if (_card)
        _card->setCurrentAnimation(animation);
    _direction = direction;
}

void CtxBaseCardControl::setCardPosition(double x, double y)
{
    // Kept as whole numbers for resetPosition(): x = 10.7 places the card at 10.7, and a later
    // reset puts it at 10.
    _x = int(x);
    _y = int(y);
    if (_card)
        _card->setPos(x, y);
}

void CtxBaseCardControl::setCardSize(double width, double height)
{
    if (_card)
        _card->resize(width, height);
}

void CtxBaseCardControl::setDefaultSizeAndPosition()
{
    placeByDefault();
}

// Bottom right on tall screens, right and vertically centred on short ones.
void CtxBaseCardControl::placeByDefault()
{
    const QSize screen = ScreenGeometryUtils::getScreenSize();
    const double screenWidth = screen.width();
    const double screenHeight = screen.height();
    double x = 0;
    double y = 0;
    if (screenHeight > 600) {
        // On a 1920 x 1080 screen a 400 x 300 card gets x = 1920 - 77 - 400 = 1443 and y = 1080 -
        // 162 - 300 = 618.
        x = screenWidth - nearest(0.04 * screenWidth) - _width;
        y = screenHeight - nearest(0.15 * screenHeight) - _height;
    } else {
        x = screenWidth - nearest(0.02 * screenWidth) - _width;
        y = (screenHeight - _height) * 0.5;
    }
    if (_card)
        _card->resize(_width, _height);
    setCardPosition(x, y);
}

QGraphicsWidget* CtxBaseCardControl::getCardWidget()
{
    return _card;
}

CtxContextCard* CtxBaseCardControl::getCard()
{
    return _card;
}

void CtxBaseCardControl::enableAnimations(bool enabled)
{
    if (_card)
        _card->enableAnimations(enabled);
}

void CtxBaseCardControl::showCard(int autohideMs)
{
    if (_stopped)
        return;
    setVisibilityState(true);
    if (_card) {
        _card->show();
        _card->animate(_animation, _direction);
    }
    _autoHideTimer->stop();
    if (autohideMs > 0)
        _currentTimeout = autohideMs;
    else if (autohideMs == 0)
        _currentTimeout = _fadeOutTime;
    else if (autohideMs == -2)
        _currentTimeout = _infiniteHideTimeout;
    else
        _currentTimeout = _longTimeout;
    restartTimer();
}

void CtxBaseCardControl::restartTimer()
{
    // _currentTimeout keeps the choice of the last showCard(), so a caller can restart the same
    // period. A value still at or below 0 after the fallback starts no timer.
    if (_currentTimeout == 0)
        _currentTimeout = _fadeOutTime;
    if (_currentTimeout <= 0)
        return;
    _autoHideTimer->stop();
    _autoHideTimer->setSingleShot(true);
    _autoHideTimer->start(_currentTimeout);
}

void CtxBaseCardControl::stopTimer()
{
    _autoHideTimer->stop();
}

void CtxBaseCardControl::hideCard()
{
    if (_stopped)
        return;
    // The state changes before the transition starts, so getVisibilityState() tells where the card
    // is heading, not whether it can still be seen fading.
    setVisibilityState(false);
    if (_card)
        _card->animatedHide(_animation, _direction);
    _autoHideTimer->stop();
    emit signal_visibilityChanged();
}

void CtxBaseCardControl::handleAction(Action* action)
{
    if (_stopped || !isHidingAction(action) || !_card || !_card->isVisible())
        return;
    hideCard();
    // Cleared so that whoever handles this action next finds nothing left to act on.
    action->setAction(Action::NO_ACTION);
}

bool CtxBaseCardControl::isHidingAction(const Action* action)
{
    if (!action)
        return false;
    switch (action->getAction()) {
    case Action::ACTION_1:
    case Action::ACTION_2:
    case Action::ACTION_3:
    case Action::ACTION_4:
    case Action::ENTER:
    case Action::INFO:
        return true;
    default:
        return false;
    }
}

void CtxBaseCardControl::resetPosition()
{
    if (_card)
        _card->setPos(_x, _y);
}

void CtxBaseCardControl::setVisibilityState(bool visible)
{
    _visibilityState = visible;
}

bool CtxBaseCardControl::getVisibilityState()
{
    return _visibilityState;
}

void CtxBaseCardControl::slot_timeout()
{
    if (_stopped)
        return;
    hideCard();
    _autoHideTimer->stop();
    emit signal_visibilityStateChanged();
}

void CtxBaseCardControl::slot_animationFinished()
{
    emit signal_visibilityChanged();
}

void CtxBaseCardControl::slot_visibilityChanged()
{
    emit signal_visibilityChanged();
}
