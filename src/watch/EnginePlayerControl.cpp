/*
 * Holds what the concrete player controls share around one engine player: volume, the mute toggle,
 * the clean start of a playback, and status and seek calls. The derived control makes the player
 * and sets _player; prepareToPlay() has to run before that, as it stops the old one.
 */
#include "EnginePlayerControl.h"

#include "NtfPlayerStatus.h"
#include "Player.h"

#include <algorithm>

EnginePlayerControl::EnginePlayerControl()
    : _notifier(new NtfPlayerStatus)
{
    _statusTimer.setInterval(500);
    _statusTimer.setSingleShot(false);
}

// The concrete control has stopped and deleted its player by now.
EnginePlayerControl::~EnginePlayerControl()
{
    delete _notifier;
}

int EnginePlayerControl::getVolume()
{
    return _player ? _player->getVolume() : 0;
}

void EnginePlayerControl::mute(bool)
{
    // The argument is ignored: a call flips the state, with or without a player.
    _muted = !_muted;
    if (_player)
        _player->setMute(_muted);
    _notifier->outputMuteStatusChanged(_muted);
}

bool EnginePlayerControl::isMuted() { return _muted; }
bool EnginePlayerControl::isStarted() { return _started; }
NtfPlayerStatus* EnginePlayerControl::getPlayerNotifier() { return _notifier; }

bool EnginePlayerControl::prepareToPlay(AvContent* content)
{
    if (_player)
        stop();
    if (!content)
        return false;
    // The widget pointer turns null when its owner deletes the widget, so a new one may be needed
    // here.
    if (!_widget)
        getWidget();
    return true;
}

// Needs a player: _player is used unchecked, here and in moveTo().
EnginePlayerControl::PlayerStatus EnginePlayerControl::readStatus() const
{
    const auto seconds = [](int value) { return static_cast<unsigned int>(std::max(0, value)); };
    // Braces keep the order of the questions.
    return PlayerStatus{seconds(_player->getCurrentPos()), seconds(_player->getDuration()),
                        seconds(_player->getBufferBegin()), seconds(_player->getBufferEnd())};
}

void EnginePlayerControl::moveTo(unsigned int position, SeekType type)
{
    if (type == SEEK_DRAGGING)
        _player->drag(position);
    else
        _player->seek(position);
}
