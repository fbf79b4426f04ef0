#include "StreamingPlayerControl.h"

#include "NtfPlayerStatus.h"
#include "PlaybackWidget.h"

StreamingPlayerControl::StreamingPlayerControl() : _notifier(new NtfPlayerStatus) {}

StreamingPlayerControl::~StreamingPlayerControl()
{
    delete _widget.data();
    delete _notifier;
}

PlaybackWidget* StreamingPlayerControl::getWidget()
{
    if (!_widget)
        _widget = new PlaybackWidget();
    return _widget;
}

void StreamingPlayerControl::play(MediaObject* object)
{
    _playing = object;
    _notifier->outputPlaybackStarted(object != nullptr);
}

void StreamingPlayerControl::pause() {}
void StreamingPlayerControl::resume() {}

void StreamingPlayerControl::stop()
{
    _playing = nullptr;
}

void StreamingPlayerControl::seek(int, SeekType) {}
void StreamingPlayerControl::setVolume(int volume) { _volume = qBound(0, volume, 100); }
int StreamingPlayerControl::getVolume() { return _volume; }
void StreamingPlayerControl::mute(bool on) { _muted = on; }
bool StreamingPlayerControl::isMuted() { return _muted; }
bool StreamingPlayerControl::isStarted() { return _playing != nullptr; }
NtfPlayerStatus* StreamingPlayerControl::getPlayerNotifier() { return _notifier; }
