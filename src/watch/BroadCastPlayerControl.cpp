#include "BroadCastPlayerControl.h"

#include "NtfPlayerStatus.h"
#include "PlaybackWidget.h"

BroadCastPlayerControl::BroadCastPlayerControl() : _notifier(new NtfPlayerStatus) {}

BroadCastPlayerControl::~BroadCastPlayerControl()
{
    delete _widget.data();
    delete _notifier;
}

PlaybackWidget* BroadCastPlayerControl::getWidget()
{
    if (!_widget)
        _widget = new PlaybackWidget();
    return _widget;
}

void BroadCastPlayerControl::play(MediaObject* object)
{
    _playing = object;
    _notifier->outputPlaybackStarted(object != nullptr);
}

void BroadCastPlayerControl::pause() {}
void BroadCastPlayerControl::resume() {}

void BroadCastPlayerControl::stop()
{
    _playing = nullptr;
}

void BroadCastPlayerControl::seek(int, SeekType) {}
void BroadCastPlayerControl::setVolume(int volume) { _volume = qBound(0, volume, 100); }
int BroadCastPlayerControl::getVolume() { return _volume; }
void BroadCastPlayerControl::mute(bool on) { _muted = on; }
bool BroadCastPlayerControl::isMuted() { return _muted; }
bool BroadCastPlayerControl::isStarted() { return _playing != nullptr; }
NtfPlayerStatus* BroadCastPlayerControl::getPlayerNotifier() { return _notifier; }
