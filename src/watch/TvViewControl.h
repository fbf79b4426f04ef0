#pragma once

#include "PlaceholderViewControl.h"

class NtfUpdate;

// The live-TV view control. Stand-in until the TV view lands: it keeps the
// update notifier and knows whether its parental-control card is up.
class TvViewControl : public PlaceholderViewControl {
    Q_OBJECT

public:
    explicit TvViewControl(QObject* parent = nullptr);

    void setUpdateNotifier(NtfUpdate* notifier);
    NtfUpdate* getUpdateNotifier() const { return _updateNotifier; }
    // Puts the blocked-content card up.
    void showParentalControlCard();
    bool isParentalControlCardShown() const { return _parentalControlCardShown; }
    void stop() override;

public slots:
    void slot_updateStateChanged();

private:
    NtfUpdate* _updateNotifier = nullptr;
    bool _parentalControlCardShown = false;
};
