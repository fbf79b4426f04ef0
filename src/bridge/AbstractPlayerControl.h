#pragma once

#include <QObject>

class MediaObject;
class NtfPlayerStatus;
class PlaybackWidget;

// The player interface that the plug-in handlers hand out (each owns the
// control it made). The player controls of the playback views implement it;
// they play one engine player at a time into their playback widget and report
// its state through their player-status notifier.
class AbstractPlayerControl : public QObject {
    Q_OBJECT

public:
    // Relative: seconds from the current position; absolute and dragging: a
    // fraction of the playable length in 0..100000.
    enum SeekType {
        SEEK_RELATIVE = 0,
        SEEK_ABSOLUTE = 1,
        SEEK_DRAGGING = 2
    };
    // What getPlayerType() answers.
    enum PlayerType {
        PLAYER_TYPE_BROADCAST = 1,
        PLAYER_TYPE_STREAMING = 2
    };

    AbstractPlayerControl() : QObject(nullptr) {}

    // A new video widget for the next playback.
    virtual PlaybackWidget* getWidget() = 0;
    virtual void play(MediaObject* object) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void seek(int value, SeekType type) = 0;
    virtual void setVolume(int volume) = 0;
    virtual int getVolume() = 0;
    // Toggles the mute state whatever the argument, and reports the new one.
    virtual void mute(bool on) = 0;
    virtual bool isMuted() = 0;
    // The player has reported its start.
    virtual bool isStarted() = 0;
    virtual int getPlayerType() const = 0;
    // Made by the control without parent and deleted with it.
    virtual NtfPlayerStatus* getPlayerNotifier() = 0;
};
