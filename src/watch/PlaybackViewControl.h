#pragma once

#include "PlaceholderViewControl.h"

class NtfUpdate;

// The clip-playback view control. Stand-in until the playback view lands:
// it keeps the update notifier.
class PlaybackViewControl : public PlaceholderViewControl {
    Q_OBJECT

public:
    explicit PlaybackViewControl(QObject* parent = nullptr);

    void setUpdateNotifier(NtfUpdate* notifier);
    NtfUpdate* getUpdateNotifier() const { return _updateNotifier; }

public slots:
    void slot_updateStateChanged();

private:
    NtfUpdate* _updateNotifier = nullptr;
};
