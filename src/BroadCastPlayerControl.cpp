/*
 * Leaves the playback commands empty, returns a null widget and reports never started, while
 * volume and mute are plain stored values that reach no output.
 */
#include "BroadCastPlayerControl.h"

#include "NtfPlayerStatus.h"

BroadCastPlayerControl::BroadCastPlayerControl() : _notifier(new NtfPlayerStatus) {}

BroadCastPlayerControl::~BroadCastPlayerControl()
{
    // The control owns the notifier, so pointers obtained from getPlayerNotifier() are dead after
    // this.
    delete _notifier;
}

PlaybackWidget* BroadCastPlayerControl::getWidget() { return nullptr; }
void BroadCastPlayerControl::play(MediaObject*) {}
void BroadCastPlayerControl::pause() {}
void BroadCastPlayerControl::resume() {}
void BroadCastPlayerControl::stop() {}
void BroadCastPlayerControl::seek(int, SeekType) {}
void BroadCastPlayerControl::setVolume(int volume) { _volume = volume; }
int BroadCastPlayerControl::getVolume() { return _volume; }
void BroadCastPlayerControl::mute(bool on) { _muted = on; }
bool BroadCastPlayerControl::isMuted() { return _muted; }
bool BroadCastPlayerControl::isStarted() { return false; }
NtfPlayerStatus* BroadCastPlayerControl::getPlayerNotifier() { return _notifier; }
