#pragma once

#include <QObject>

class MediaObject;
class NtfPlayerStatus;
class PlaybackWidget;

// The player interface that the plug-in handlers hand out. The player
// controls of the playback views implement it.
class AbstractPlayerControl : public QObject {
    Q_OBJECT

public:
    enum SeekType {
        SEEK_RELATIVE = 0,
        SEEK_ABSOLUTE = 1,
        SEEK_DRAGGING = 2
    };

    AbstractPlayerControl() : QObject(nullptr) {}

    virtual PlaybackWidget* getWidget() = 0;
    virtual void play(MediaObject* object) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void seek(int value, SeekType type) = 0;
    virtual void setVolume(int volume) = 0;
    virtual int getVolume() = 0;
    virtual void mute(bool on) = 0;
    virtual bool isMuted() = 0;
    virtual bool isStarted() = 0;
    // Made by the control without parent and deleted with it.
    virtual NtfPlayerStatus* getPlayerNotifier() = 0;
};
