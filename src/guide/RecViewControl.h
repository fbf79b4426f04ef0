#pragma once

#include "PlaceholderViewControl.h"

// The recordings and schedulings view control. Stand-in until its screen
// lands: it keeps its mode.
class RecViewControl : public PlaceholderViewControl {
    Q_OBJECT

public:
    explicit RecViewControl(QObject* parent = nullptr);

    // False shows the recordings, true the scheduled recordings.
    void setRecordingViewMode(bool schedulings) { _schedulings = schedulings; }
    bool getRecordingViewMode() const { return _schedulings; }

private:
    bool _schedulings = false;
};
