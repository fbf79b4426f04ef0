#include "StreamingPlayerControl.h"

#include "Canvas.h"
#include "MediaObject.h"
#include "NtfPlayerStatus.h"
#include "Player.h"
#include "SeekTarget.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QWidget>

#include <algorithm>

StreamingPlayerControl::StreamingPlayerControl()
    : _firstWidget(new PlaybackWidget())
    , _notifier(new NtfPlayerStatus)
    , _listener(new StreamingPlayerListener(this))
{
    _widget = _firstWidget;
    _firstWidget->hide();
    _statusTimer.setInterval(500);
    _statusTimer.setSingleShot(false);
    connect(&_statusTimer, &QTimer::timeout, this, &StreamingPlayerControl::slot_playbackStatusUpdate);
}

StreamingPlayerControl::~StreamingPlayerControl()
{
    if (_active)
        stop();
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
    delete _notifier;
}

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
    if (_player)
        stop();
    if (!content)
        return;
    if (!_widget)
        getWidget();

    QMutexLocker guard(&_guard);
    _player = Player::createPlayer(content, reinterpret_cast<void*>(_widget->winId()), _listener);
    QCoreApplication::processEvents();
    if (!_player)
        return;
    if (_player->start(false)) {
        _volume = _player->getVolume();
        _muted = _player->isMuted();
        _notifier->outputMuteStatusChanged(_muted);
        _statusTimer.start();
        _active = true;
    } else {
        stop();
    }
}

void StreamingPlayerControl::stop()
{
    if (!_player)
        return;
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
    if (!seekTarget(value, type, duration, _player->getCurrentPos(), duration, &position))
        return;
    if (type == SEEK_DRAGGING)
        _player->drag(position);
    else
        _player->seek(position);
}

void StreamingPlayerControl::setVolume(int volume)
{
    if (_player && volume >= 0 && volume <= 100)
        _player->setVolume(static_cast<unsigned char>(volume));
}

int StreamingPlayerControl::getVolume()
{
    return _player ? _player->getVolume() : 0;
}

void StreamingPlayerControl::mute(bool)
{
    _muted = !_muted;
    if (_player)
        _player->setMute(_muted);
    _notifier->outputMuteStatusChanged(_muted);
}

bool StreamingPlayerControl::isMuted() { return _muted; }
bool StreamingPlayerControl::isStarted() { return _started; }
int StreamingPlayerControl::getPlayerType() const { return PLAYER_TYPE_STREAMING; }
NtfPlayerStatus* StreamingPlayerControl::getPlayerNotifier() { return _notifier; }

QWidget* StreamingPlayerControl::getFlashWidget() const
{
    if (!_player || !_player->getCanvas())
        return nullptr;
    return static_cast<QWidget*>(_player->getCanvas()->getWindowId());
}

void StreamingPlayerControl::installFlashWidgetEventFilter()
{
    QWidget* flash = getFlashWidget();
    if (!flash || !_widget)
        return;
    // A widget that already hosts the window keeps its layout.
    if (!_widget->layout()) {
        auto* layout = new QGridLayout();
        layout->setContentsMargins(0, 0, 0, 0);
        _widget->setLayout(layout);
    }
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
    const auto seconds = [](int value) { return static_cast<uint>(std::max(0, value)); };
    const uint position = seconds(_player->getCurrentPos());
    const uint duration = seconds(_player->getDuration());
    const uint bufferBegin = seconds(_player->getBufferBegin());
    const uint bufferEnd = seconds(_player->getBufferEnd());
    _notifier->outputPlaybackStatus(position, duration, bufferBegin, bufferEnd);
}

// The player's thread.
void StreamingPlayerControl::StreamingPlayerListener::playerStarted()
{
    _control->_started = true;
    _control->_notifier->outputPlaybackStarted(true);
    // Laying the player's window into the widget touches widgets.
    QMetaObject::invokeMethod(_control, [control = _control] { control->installFlashWidgetEventFilter(); },
                              Qt::QueuedConnection);
}

// The player's thread.
void StreamingPlayerControl::StreamingPlayerListener::playerStopped()
{
    _control->_started = false;
    _control->_notifier->outputPlaybackStarted(false);
}
