#include "Player.h"

#include "AvContent.h"
#include "CeClock.h"
#include "Plugin.h"
#include "sys_activity.h"

namespace {

const std::time_t keepAwakeInterval = 30;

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
{
    _keepAwakeTimer->addTimerListener(this);
    _keepAwakeTimer->addTimeout(CeClock::now() + keepAwakeInterval, nullptr);
}

Player::~Player()
{
    delete _keepAwakeTimer;
}

void Player::timerExpired(CeTimer* timer, void*)
{
    preventPowerSaving();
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
