#pragma once

// The device's battery level; a desktop machine is always full.
class BatteryLevel {
public:
    BatteryLevel();
    virtual ~BatteryLevel();

    // Per cent.
    int getLevel();
};
