/*
 * Reports a fixed level of 100 without asking any hardware.
 */
#include "BatteryLevel.h"

BatteryLevel::BatteryLevel() = default;
BatteryLevel::~BatteryLevel() = default;

int BatteryLevel::getLevel()
{
    return 100;
}
