#pragma once

#include <QMutex>
#include <QPointer>
#include <QTimer>

#include <atomic>

#include "AbstractPlayerControl.h"
#include "PlaybackWidget.h"
#include "PlayerListener.h"

class MediaObject;
class Player;
class QWidget;

// The player control of a streaming plug-in's clips. It wraps one engine
// player at a time, reports mute, start and stop and, every 500 ms while a
// clip plays, its position, duration and buffer through its status notifier,
// and lays the streaming player's own window (its canvas) into the playback
// widget, which filters that window's events into its own signals. Made and
// owned by the streaming plug-in handler.
class StreamingPlayerControl : public AbstractPlayerControl {
    Q_OBJECT

public:
    StreamingPlayerControl();
    ~StreamingPlayerControl() override;

    PlaybackWidget* getWidget() override;
    void play(MediaObject* object) override;
    void pause() override;
    void resume() override;
    // Only while a clip plays; sends nothing.
    void stop() override;
    void seek(int value, SeekType type) override;
    void setVolume(int volume) override;
    int getVolume() override;
    void mute(bool on) override;
    bool isMuted() override;
    bool isStarted() override;
    int getPlayerType() const override;
    NtfPlayerStatus* getPlayerNotifier() override;

    // The player's canvas window as a widget; null without one.
    QWidget* getFlashWidget() const;
    void installFlashWidgetEventFilter();
    void removeFlashWidgetEventFilter();

private slots:
    void slot_playbackStatusUpdate();

private:
    // Called by the streaming plug-in's player, on its threads.
    class StreamingPlayerListener : public PlayerListener {
    public:
        explicit StreamingPlayerListener(StreamingPlayerControl* control) : _control(control) {}
        void pictureReceived(FFPic*) override {}
        void playerStarted() override;
        void playerError() override {}
        void playerStopped() override;

    private:
        StreamingPlayerControl* _control;
    };

    Player* _player = nullptr;
    bool _active = false;
    bool _muted = false;
    // Written by the listener on the player's threads.
    std::atomic<bool> _started{false};
    int _volume = 100;
    // The widget the control made last; the main window owns it once placed.
    QPointer<PlaybackWidget> _widget;
    // Made by the constructor and never placed: the control deletes it.
    PlaybackWidget* _firstWidget;
    QMutex _guard;
    NtfPlayerStatus* _notifier;
    StreamingPlayerListener* _listener;
    QTimer _statusTimer;
};
