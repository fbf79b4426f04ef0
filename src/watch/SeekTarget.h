#pragma once

#include "AbstractPlayerControl.h"

#include <algorithm>

// Where a seek request goes, in whole seconds: a fraction of the length
// (absolute and dragging, value in 0..100000) or seconds from the current
// position (relative), clamped to 0..limit. False for an unknown type.
inline bool seekTarget(int value, AbstractPlayerControl::SeekType type, double length, double current, double limit,
                       unsigned int* seconds)
{
    double target = 0;
    switch (type) {
    case AbstractPlayerControl::SEEK_ABSOLUTE:
    case AbstractPlayerControl::SEEK_DRAGGING:
        target = length * std::clamp(value, 0, 100000) / 100000.0;
        break;
    case AbstractPlayerControl::SEEK_RELATIVE:
        target = static_cast<double>(value) + current;
        break;
    default:
        return false;
    }
    *seconds = static_cast<unsigned int>(std::clamp(target, 0.0, std::max(0.0, limit)));
    return true;
}
