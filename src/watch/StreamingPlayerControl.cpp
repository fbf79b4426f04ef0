/*
 * Runs one player at a time and hosts its window in a playback widget. play() creates and starts
 * the player on the current widget, and stop() takes it down again; the other controls do nothing
 * while there is no player. The player reports its start and stop through the listener on its own
 * thread, and work on widgets is queued from there to the control's thread. While playing, a timer
 * passes position and buffer status to the notifier.
 */
#include "StreamingPlayerControl.h"

#include "Canvas.h"
#include "MediaObject.h"
#include "NtfPlayerStatus.h"
#include "Player.h"
#include "SeekTarget.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QWidget>

StreamingPlayerControl::StreamingPlayerControl()
    : _firstWidget(new PlaybackWidget())
    , _listener(new StreamingPlayerListener(this))
{
    _widget = _firstWidget;
    _firstWidget->hide();
    connect(&_statusTimer, &QTimer::timeout, this, &StreamingPlayerControl::slot_playbackStatusUpdate);
}

StreamingPlayerControl::~StreamingPlayerControl()
{
    if (_active)
        stop();
    // stop() leaves _player null, so this meets only a player that never became active.
    if (_player) {
        _player->stop();
        delete _player;
        _player = nullptr;
    }
    if (_widget && _widget != _firstWidget) {
        _widget->hide();
        delete _widget.data();
    }
    delete _firstWidget;
    delete _listener;
}

// Each call makes a new widget and schedules the one before for deletion, so keep the returned
// pointer instead of asking twice. play() draws into the latest one.
PlaybackWidget* StreamingPlayerControl::getWidget()
{
    // The widget of the playback before left the main window with it; the
    // first one stays for the destructor.
    if (_widget && _widget != _firstWidget)
        _widget->deleteLater();
    _widget = new PlaybackWidget();
    return _widget;
}

void StreamingPlayerControl::play(MediaObject* object)
{
    AvContent* content = object ? object->getAvContent() : nullptr;
    QCoreApplication::processEvents();
    if (!prepareToPlay(content))
        return;

    QMutexLocker guard(&_guard);
    _player = Player::createPlayer(content, reinterpret_cast<void*>(_widget->winId()), _listener);
    QCoreApplication::processEvents();
    // Tested after processEvents() because an event handled there may have called stop(), which
    // clears the pointer.
    if (!_player)
        return;
    if (_player->start(false)) {
        _volume = _player->getVolume();
        _muted = _player->isMuted();
        _notifier->outputMuteStatusChanged(_muted);
        _statusTimer.start();
        _active = true;
    } else {
        // Runs with _guard held; stop() does not lock it itself.
        stop();
    }
}

void StreamingPlayerControl::stop()
{
    if (!_player)
        return;
    // Stopped first, so that processEvents() below delivers no further status ticks for a player
    // that is going away.
    _statusTimer.stop();
    removeFlashWidgetEventFilter();
    // The player owns its window: hand it back before the player goes.
    QWidget* flash = getFlashWidget();
    if (flash && _widget && flash->parentWidget() == _widget) {
        flash->hide();
        flash->setParent(nullptr);
    }
    _active = false;
    _player->stop();
    QCoreApplication::processEvents();
    delete _player;
    _player = nullptr;
}

void StreamingPlayerControl::pause()
{
    if (_player)
        _player->pause(true);
}

void StreamingPlayerControl::resume()
{
    if (_player)
        _player->play();
}

void StreamingPlayerControl::seek(int value, SeekType type)
{
    if (!_player)
        return;
    const double duration = _player->getDuration();
    unsigned int position = 0;
    // The duration is also the limit. With 3600 seconds, an absolute 50000 goes to 1800; a
    // relative -30 at position 10 gives -20 and is clamped to 0.
    if (!seekTarget(value, type, duration, _player->getCurrentPos(), duration, &position))
        return;
    moveTo(position, type);
}

void StreamingPlayerControl::setVolume(int volume)
{
    // Values out of range are ignored, not clamped; without the test the cast would wrap 300 to
    // 44.
    if (_player && volume >= 0 && volume <= 100)
        _player->setVolume(static_cast<unsigned char>(volume));
}

int StreamingPlayerControl::getPlayerType() const { return PLAYER_TYPE_STREAMING; }

QWidget* StreamingPlayerControl::getFlashWidget() const
{
    if (!_player || !_player->getCanvas())
        return nullptr;
    return static_cast<QWidget*>(_player->getCanvas()->getWindowId());
}

void StreamingPlayerControl::installFlashWidgetEventFilter()
{
    QWidget* flash = getFlashWidget();
    // This call arrives queued, so the player may be gone by now; getFlashWidget() then returns
    // null.
    if (!flash || !_widget)
        return;
    // A widget that already hosts the window keeps its layout.
    if (!_widget->layout()) {
        auto* layout = new QGridLayout();
        layout->setContentsMargins(0, 0, 0, 0);
        _widget->setLayout(layout);
    }
    // The cast is unchecked: a layout the widget already has must be a QGridLayout. Adding the
    // window also makes _widget its parent, which is what stop() looks for.
    static_cast<QGridLayout*>(_widget->layout())->addWidget(flash, 0, 0);
    flash->setVisible(true);
    flash->installEventFilter(_widget);
}

void StreamingPlayerControl::removeFlashWidgetEventFilter()
{
    QWidget* flash = getFlashWidget();
    if (flash && _widget)
        flash->removeEventFilter(_widget);
}

void StreamingPlayerControl::slot_playbackStatusUpdate()
{
    if (!_player)
        return;
    const PlayerStatus status = readStatus();
    _notifier->outputPlaybackStatus(status.position, status.duration, status.bufferBegin, status.bufferEnd);
}

// The player's thread.
void StreamingPlayerControl::StreamingPlayerListener::playerStarted()
{
    // The flag and the notification are handled on the calling thread; only the widget work below
    // is queued.
    _control->_started = true;
    _control->_notifier->outputPlaybackStarted(true);
    // Laying the player's window into the widget touches widgets.
    QMetaObject::invokeMethod(_control, [control = _control] { control->installFlashWidgetEventFilter(); },
                              Qt::QueuedConnection);
}

// The player's thread.
void StreamingPlayerControl::StreamingPlayerListener::playerStopped()
{
    // The window is not handed back here, as that touches widgets; stop() does it.
    _control->_started = false;
    _control->_notifier->outputPlaybackStarted(false);
}
