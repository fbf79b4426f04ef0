#pragma once

#include <QPointer>

#include "AbstractPlayerControl.h"
#include "PlaybackWidget.h"

class MediaObject;

// The player control of streamed clips. Stand-in until the playback views
// land: it keeps its status notifier, its video widget, volume and mute, and
// reports a start for every clip it is asked to play, but plays nothing.
class StreamingPlayerControl : public AbstractPlayerControl {
    Q_OBJECT

public:
    StreamingPlayerControl();
    ~StreamingPlayerControl() override;

    PlaybackWidget* getWidget() override;
    void play(MediaObject* object) override;
    void pause() override;
    void resume() override;
    // Only while a clip plays.
    void stop() override;
    void seek(int value, SeekType type) override;
    void setVolume(int volume) override;
    int getVolume() override;
    void mute(bool on) override;
    bool isMuted() override;
    bool isStarted() override;
    NtfPlayerStatus* getPlayerNotifier() override;

private:
    NtfPlayerStatus* _notifier;
    // The main window holds it while it plays, and may delete it first.
    QPointer<PlaybackWidget> _widget;
    MediaObject* _playing = nullptr;
    int _volume = 50;
    bool _muted = false;
};
