#include "TvViewControl.h"

#include "NtfUpdate.h"

TvViewControl::TvViewControl(QObject* parent)
    : PlaceholderViewControl(QStringLiteral("orvik-broadcast-playback-view-control"), parent)
{
}

void TvViewControl::setUpdateNotifier(NtfUpdate* notifier)
{
    if (_updateNotifier)
        disconnect(_updateNotifier, nullptr, this, nullptr);
    _updateNotifier = notifier;
    if (_updateNotifier)
        connect(_updateNotifier, &NtfUpdate::signal_stateChanged, this, &TvViewControl::slot_updateStateChanged);
}

void TvViewControl::showParentalControlCard()
{
    _parentalControlCardShown = true;
}

void TvViewControl::stop()
{
    _parentalControlCardShown = false;
}

void TvViewControl::slot_updateStateChanged() {}
