#pragma once

#include <QMutex>

#include <atomic>

#include "EnginePlayerControl.h"

class MediaObject;
class QResizeEvent;

// The player control of broadcast content: live services, finished
// recordings and the time-shift buffer. It makes an engine player for the
// content drawing into its playback widget, passes the player's reports on
// through its status notifier, polls position and buffer every 500 ms while a
// recording or the time-shift buffer plays, and keeps the player's picture
// size equal to the widget's. Made and owned by the broadcast plug-in handler.
//
// Lock order: the widget mutex (play, resize) before the control mutex (stop,
// pause, resume, seek, the status poll); never the other way round.
class BroadCastPlayerControl : public EnginePlayerControl {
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
    int getPlayerType() const override;

    // The time-shift buffer is shown on a scale of 120, 600, 3600 or 7200 s,
    // the smallest that holds the buffer end, or the buffer end beyond that.
    static unsigned int timeShiftLength(unsigned int bufferEnd);

public slots:
    void slot_resizeEvent(QResizeEvent* event);
    void slot_playbackStatusUpdate();

private:
    // Called by the engine player on its own threads.
    class BroadCastPlayerListener : public ControlListener<BroadCastPlayerControl> {
    public:
        using ControlListener::ControlListener;
        void playerStarted() override;
        void playerError() override;
        void playerStopped() override;
        void playerBlocked() override;
        void playerUnblocked() override;
    };

    // GUI thread: sizes the player's picture to the widget.
    void fitPlayerToWidget();
    // GUI thread: the recording of that playback reached its end.
    void recordingEnded(int playback);

    BroadCastPlayerListener* _listener;
    // Counts the playbacks: a late report of an earlier one is told apart.
    std::atomic<int> _playback{0};
    bool _timeShift = false;
    bool _recording = false;
    unsigned int _length = 0;
    unsigned int _position = 0;
    QMutex _widgetMutex;
    QMutex _controlMutex;
};
