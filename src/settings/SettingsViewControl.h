#pragma once

#include "PlaceholderViewControl.h"

// The settings view control. Stand-in until its screen lands.
class SettingsViewControl : public PlaceholderViewControl {
    Q_OBJECT

public:
    explicit SettingsViewControl(QObject* parent = nullptr);
};
