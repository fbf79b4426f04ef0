#include "Player.h"

#include "AvContent.h"
#include "CeClock.h"
#include "Plugin.h"
#include "ruda_debug.h"
#include "sys_activity.h"

namespace {

const std::time_t keepAwakeInterval = 30;
// The cookie of the first tick, which takes the keep-awake hold; later ticks
// carry none.
char holdTick;

}

Player* Player::createPlayer(AvContent* content, void* window, PlayerListener* listener)
{
    if (!content || !content->getPlugin())
        return nullptr;
    return content->getPlugin()->createPlayer(content, window, listener);
}

int Player::getPlayerType(AvContent* content)
{
    if (!content || !content->getPlugin())
        return 0;
    return content->getPlugin()->getPlayerType(content);
}

Player::Player()
    : _content(nullptr)
    , _canvas(nullptr)
    , _keepAwakeTimer(new CeTimer())
    , _width(0)
    , _height(0)
    , _holding(false)
{
    _keepAwakeTimer->addTimerListener(this);
    // The hold is taken on the timer's thread a second later (a timer takes
    // only deadlines ahead): the desktop's service may be slow to answer,
    // and the caller is the GUI thread.
    _keepAwakeTimer->addTimeout(CeClock::now() + 1, &holdTick);
}

Player::~Player()
{
    delete _keepAwakeTimer;
    // The ticks have ended: the desktop may let the screen blank again.
    if (_holding)
        sys_activity_release();
}

void Player::timerExpired(CeTimer* timer, void* cookie)
{
    if (cookie == &holdTick) {
        _holding = true;
        if (!sys_activity_hold("Playing television"))
            ruda_debug_log_category(RUDA_DEBUG_INFO,
                                    "engine: no desktop service holds off idle sleep; the screen may blank");
    } else {
        preventPowerSaving();
    }
    timer->addTimeout(CeClock::now() + keepAwakeInterval, nullptr);
}

void Player::preventPowerSaving()
{
    UpdateSystemActivity(OverallAct);
}

int Player::getType() { return 0; }
void Player::setCanvas(Canvas* canvas) { _canvas = canvas; }
Canvas* Player::getCanvas() { return _canvas; }
bool Player::stop() { return true; }
bool Player::pause(bool) { return true; }
bool Player::play() { return true; }
std::vector<std::string> Player::getAudioLanguages() { return {}; }
void Player::seek(unsigned int) {}
void Player::drag(unsigned int) {}
int Player::getDuration() { return 0; }
int Player::getCurrentPos() { return 0; }
double Player::getProgressRatio() { return 0; }
int Player::bytesTotal() { return 0; }
int Player::bytesLoaded() { return 0; }
int Player::bytesStart() { return 0; }
int Player::getBufferBegin() { return 0; }
int Player::getBufferEnd() { return 0; }
