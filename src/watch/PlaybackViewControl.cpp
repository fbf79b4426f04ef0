#include "PlaybackViewControl.h"

#include "NtfUpdate.h"

PlaybackViewControl::PlaybackViewControl(QObject* parent)
    : PlaceholderViewControl(QStringLiteral("orvik-video-playback-view-control"), parent)
{
}

void PlaybackViewControl::setUpdateNotifier(NtfUpdate* notifier)
{
    if (_updateNotifier)
        disconnect(_updateNotifier, nullptr, this, nullptr);
    _updateNotifier = notifier;
    if (_updateNotifier)
        connect(_updateNotifier, &NtfUpdate::signal_stateChanged, this,
                &PlaybackViewControl::slot_updateStateChanged);
}

void PlaybackViewControl::slot_updateStateChanged() {}
