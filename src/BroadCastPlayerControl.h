#pragma once

#include "AbstractPlayerControl.h"

// The player control of live broadcast services.
// Smallest body until the playback views land: it keeps its status notifier
// and volume and plays nothing.
class BroadCastPlayerControl : public AbstractPlayerControl {
    Q_OBJECT

public:
    BroadCastPlayerControl();
    ~BroadCastPlayerControl() override;

    PlaybackWidget* getWidget() override;
    void play(MediaObject* object) override;
    void pause() override;
    void resume() override;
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
    int _volume = 0;
    bool _muted = false;
};
