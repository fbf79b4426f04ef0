/*
 * Plays live television, recordings and time shifts through one Player at a time, drawn into the
 * window of the widget from getWidget(). play() creates the player and stop() deletes it; in
 * between, pause, resume and seek act only on recordings and time shifts. The player reports on
 * the engine thread through the listener, which passes notices on and queues whatever touches
 * widgets or ends a recording to the GUI thread. _widgetMutex guards sizing and _controlMutex the
 * player commands, while _playback numbers the playbacks so that late messages can be recognised.
 */
#include "BroadCastPlayerControl.h"

#include "MediaObject.h"
#include "NtfPlayerStatus.h"
#include "Player.h"
#include "SeekTarget.h"

#include <QResizeEvent>

BroadCastPlayerControl::BroadCastPlayerControl()
    : _listener(new BroadCastPlayerListener(this))
{
    connect(&_statusTimer, &QTimer::timeout, this, &BroadCastPlayerControl::slot_playbackStatusUpdate);
}

BroadCastPlayerControl::~BroadCastPlayerControl()
{
    // A player whose start failed was stopped at once; any other goes here.
    stop();
    if (_widget) {
        _widget->hide();
        delete _widget.data();
    }
    // Comes last, because the player reports to the listener until stop() has deleted it.
    delete _listener;
}

PlaybackWidget* BroadCastPlayerControl::getWidget()
{
    // Each call makes a new widget. The old one is disconnected first, so that a late resize of it
    // cannot set the player's size before it is deleted.
    if (_widget) {
        disconnect(_widget, &PlaybackWidget::signal_resizeEvent, this, &BroadCastPlayerControl::slot_resizeEvent);
        _widget->deleteLater();
    }
    _widget = new PlaybackWidget();
    connect(_widget, &PlaybackWidget::signal_resizeEvent, this, &BroadCastPlayerControl::slot_resizeEvent);
    return _widget;
}

void BroadCastPlayerControl::play(MediaObject* object)
{
    AvContent* content = object ? object->getAvContent() : nullptr;
    if (!prepareToPlay(content))
        return;

    QMutexLocker widgetLock(&_widgetMutex);
    _statusTimer.stop();
    _player = Player::createPlayer(content, reinterpret_cast<void*>(_widget->winId()), _listener);
    if (!_player)
        return;
    // A new number for each player created, which lets recordingEnded() tell a queued message of
    // an earlier playback from one of this playback.
    ++_playback;
    _timeShift = object->isTimeShift();
    _recording = object->isRecording();
    _length = 0;
    _position = 0;
    // Cleared before start(), since playerStarted() may set it from the engine thread while
    // start() is still running.
    _started = false;
    _muted = _player->isMuted();
    _player->setSize(static_cast<unsigned int>(_widget->width()), static_cast<unsigned int>(_widget->height()));
    // stop() takes only the control mutex, so it can be called with the widget mutex held. _active
    // is not set on this path.
    if (!_player->start(_timeShift)) {
        stop();
        return;
    }
    _notifier->outputMuteStatusChanged(_muted);
    // Live television has no position to report, so its timer stays off.
    if (_recording || _timeShift)
        _statusTimer.start();
    // A time shift begins paused, and the listeners are told so.
    if (_timeShift)
        _notifier->output_pauseStateChanged(true);
    _active = true;
}

void BroadCastPlayerControl::stop()
{
    // With no player there is nothing to undo or announce, so a second stop() has no effect.
    if (!_player)
        return;
    QMutexLocker controlLock(&_controlMutex);
    _started = false;
    _notifier->outputPlaybackStarted(false);
    _statusTimer.stop();
    _timeShift = false;
    _active = false;
    _player->stop();
    delete _player;
    _player = nullptr;
    _notifier->outputPlaybackStatus(0, 0, 0, 0);
    _notifier->output_pauseStateChanged(false);
}

void BroadCastPlayerControl::pause()
{
    if (!_player || !(_recording || _timeShift))
        return;
    QMutexLocker controlLock(&_controlMutex);
    // _active is set as the last step of play(), so a command that comes before that is ignored.
    if (!_active)
        return;
    _player->pause(true);
    _notifier->output_pauseStateChanged(true);
}

void BroadCastPlayerControl::resume()
{
    if (!_player || !(_recording || _timeShift))
        return;
    QMutexLocker controlLock(&_controlMutex);
    if (!_active)
        return;
    // Near the time-shift buffer's start the player would resume behind it.
    if (_timeShift && _position <= 3)
        _player->seek(0);
    _player->pause(false);
    _notifier->output_pauseStateChanged(false);
}

void BroadCastPlayerControl::seek(int value, SeekType type)
{
    if (!_player || !(_recording || _timeShift))
        return;
    QMutexLocker controlLock(&_controlMutex);
    if (!_active)
        return;
    unsigned int position = 0;
    // Relative seeks start from the player's own position; all end at the buffer end.
    const int end = _player->getBufferEnd();
    if (!seekTarget(value, type, _length, _player->getCurrentPos(), end, &position))
        return;
    // The time shift's buffer is a recording too, but its end is live
    // television: forward goes there.
    if (_recording && !_timeShift && type != SEEK_DRAGGING && end > 0 && position >= static_cast<unsigned int>(end)) {
        // A seek to a recording's end is its end, paused or not.
        QMetaObject::invokeMethod(
            this, [this, playback = int(_playback)] { recordingEnded(playback); }, Qt::QueuedConnection);
        // Example: in a recording with its end at 1800, a jump to 1800 reports the end instead of
        // seeking, while dragging to 1800 goes on to moveTo(). The queued report runs after the
        // control lock is released.
        return;
    }
    moveTo(position, type);
}

void BroadCastPlayerControl::setVolume(int volume)
{
    // A volume outside 0 to 100 is ignored, not clamped.
    if (!_player || volume < 0 || volume > 100)
        return;
    _player->setVolume(static_cast<unsigned char>(volume));
    // The stored mute state is passed again, so that a change of volume does not end a mute.
    _player->setMute(_muted);
}

int BroadCastPlayerControl::getPlayerType() const { return PLAYER_TYPE_BROADCAST; }

// Rounds up to a fixed scale, so that the length shown does not grow with every update: 90 gives
// 120, 121 gives 600, and 8000, beyond the last scale, stays 8000.
unsigned int BroadCastPlayerControl::timeShiftLength(unsigned int bufferEnd)
{
    for (unsigned int scale : {120u, 600u, 3600u, 7200u}) {
        if (bufferEnd <= scale)
            return scale;
    }
    return bufferEnd;
}

void BroadCastPlayerControl::slot_resizeEvent(QResizeEvent* event)
{
    QMutexLocker widgetLock(&_widgetMutex);
    if (_player)
        _player->setSize(static_cast<unsigned int>(event->size().width()),
                         static_cast<unsigned int>(event->size().height()));
}

void BroadCastPlayerControl::slot_playbackStatusUpdate()
{
    if (!_player || !_started)
        return;
    QMutexLocker controlLock(&_controlMutex);
    const PlayerStatus status = readStatus();
    // Kept for later commands: seek() works with _length, and resume() checks _position against
    // the buffer's start.
    _length = _timeShift ? timeShiftLength(status.bufferEnd) : status.duration;
    _position = status.position;
    _notifier->outputPlaybackStatus(_position, _length, status.bufferBegin, status.bufferEnd);
}

void BroadCastPlayerControl::recordingEnded(int playback)
{
    // This arrives queued, so the playback may be over by now: a message numbered 3 is dropped
    // once play() has made number 4, and also when no player is left.
    if (playback == _playback && _player && _recording && !_timeShift)
        _notifier->outputPlaybackEnded();
}

void BroadCastPlayerControl::fitPlayerToWidget()
{
    // The widget may have changed size before the player was ready, so its present size is passed
    // again. The player may also be gone by the time this queued call runs.
    QMutexLocker widgetLock(&_widgetMutex);
    if (_player && _widget)
        _player->setSize(static_cast<unsigned int>(_widget->width()), static_cast<unsigned int>(_widget->height()));
}

// Engine thread.
void BroadCastPlayerControl::BroadCastPlayerListener::playerStarted()
{
    _control->_started = true;
    _control->_notifier->outputPlaybackStarted(true);
    // Widgets belong to the GUI thread.
    QMetaObject::invokeMethod(_control, [control = _control] { control->fitPlayerToWidget(); }, Qt::QueuedConnection);
}

// Engine thread.
void BroadCastPlayerControl::BroadCastPlayerListener::playerError()
{
    // Cleared so that a stop following the error is not taken for the end of a recording.
    _control->_started = false;
    _control->_notifier->outputPlaybackStarted(false);
}

// Engine thread. A player that reported its start and stops on its own
// has played its file to the end; our stop clears the started state first,
// and the player's reports come in order.
void BroadCastPlayerControl::BroadCastPlayerListener::playerStopped()
{
    _control->_notifier->outputPlaybackStarted(false);
    // The playback number is read now, not when the queued call runs, or a playback begun in
    // between would seem to have ended.
    if (_control->_started)
        QMetaObject::invokeMethod(
            _control, [control = _control, playback = int(_control->_playback)] { control->recordingEnded(playback); },
            Qt::QueuedConnection);
}

// Engine thread.
void BroadCastPlayerControl::BroadCastPlayerListener::playerBlocked()
{
    _control->_notifier->output_playbackBlocked();
}

// Engine thread.
void BroadCastPlayerControl::BroadCastPlayerListener::playerUnblocked()
{
    _control->_notifier->output_playbackUnblocked();
}
