#pragma once

#include "AbstractNotifier.h"

// Status of one player control; raised from its player listener (engine
// threads) and from the GUI thread.
class NtfPlayerStatus : public AbstractNotifier {
    Q_OBJECT

public:
    QString getName() override;
    NotifierType getType() override;

    virtual void outputMuteStatusChanged(bool status);
    virtual void outputPlaybackStarted(bool status);
    virtual void outputPlaybackStatus(uint playbackPos, uint playbackLen, uint bufferBegin, uint bufferEnd);
    virtual void output_pauseStateChanged(bool paused);
    virtual void output_playbackBlocked();
    virtual void output_playbackUnblocked();
    // A recording was played, or sought, to its end.
    virtual void outputPlaybackEnded();

signals:
    void signal_muteStatusChanged(bool status);
    void signal_playbackStarted(bool status);
    void signal_playbackStatus(uint playbackPos, uint playbackLen, uint bufferBegin, uint bufferEnd);
    void signal_pauseStateChanged(bool paused);
    void signal_playbackBlocked();
    void signal_playbackUnblocked();
    void signal_playbackEnded();
};
