#pragma once

#include <QPointer>
#include <QTimer>

#include <atomic>

#include "AbstractPlayerControl.h"
#include "PlaybackWidget.h"
#include "PlayerListener.h"

class AvContent;
class NtfPlayerStatus;
class Player;

// What the broadcast and streaming player controls share: the one engine
// player they wrap at a time, the status notifier all reports go through,
// the mute toggle, the started flag the player's listener writes and the
// 500 ms status timer (repeating; each control connects it to its own poll).
class EnginePlayerControl : public AbstractPlayerControl {
    Q_OBJECT

public:
    ~EnginePlayerControl() override;

    int getVolume() override;
    void mute(bool on) override;
    bool isMuted() override;
    bool isStarted() override;
    NtfPlayerStatus* getPlayerNotifier() override;

protected:
    // The player's listener, called on the player's threads; it holds a
    // pointer back to its control.
    template <class Control>
    class ControlListener : public PlayerListener {
    public:
        explicit ControlListener(Control* control) : _control(control) {}
        void pictureReceived(FFPic*) override {}

    protected:
        Control* _control;
    };

    EnginePlayerControl();

    // Stops the player of the playback before; false without content to
    // play, otherwise true with a widget to play into.
    bool prepareToPlay(AvContent* content);

    // The player's answers in seconds; a negative answer means none, 0.
    struct PlayerStatus {
        unsigned int position;
        unsigned int duration;
        unsigned int bufferBegin;
        unsigned int bufferEnd;
    };
    // Asks position, duration, buffer begin and buffer end, in that order.
    PlayerStatus readStatus() const;
    // Drags while the slider moves; seeks otherwise.
    void moveTo(unsigned int position, SeekType type);

    Player* _player = nullptr;
    NtfPlayerStatus* _notifier;
    // The widget the player draws into, the one getWidget() made last; the
    // main window owns it once placed, and may delete it first.
    QPointer<PlaybackWidget> _widget;
    // A player was started successfully and not stopped since.
    bool _active = false;
    bool _muted = false;
    // Written by the listener on the player's threads.
    std::atomic<bool> _started{false};
    QTimer _statusTimer;
};
