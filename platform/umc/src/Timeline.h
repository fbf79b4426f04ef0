#pragma once

#include <cstdint>

// Turns the time stamps of a stream (90 kHz) into one continuous time from
// 0: wraps of the 33-bit clock are followed, and a jump of more than 5 s
// either way (a looped or spliced stream) continues where the time stood.
class Timeline {
public:
    static const int64_t kClock = 90000;

    // wrapBits: 33 for transport-stream time stamps, 0 for plain ones.
    explicit Timeline(int wrapBits = 33) : _wrapBits(wrapBits) {}

    int64_t map(int64_t raw)
    {
        if (!_started) {
            _started = true;
            _lastRaw = raw;
            _lastMapped = 0;
            return 0;
        }
        int64_t step = raw - _lastRaw;
        if (_wrapBits > 0) {
            const int64_t wrap = int64_t{1} << _wrapBits;
            step = ((step % wrap) + wrap) % wrap;
            if (step >= wrap / 2)
                step -= wrap;
        }
        if (step > kMaxJump || step < -kMaxJump)
            step = 0;
        _lastRaw = raw;
        _lastMapped += step;
        return _lastMapped;
    }
    void restart() { _started = false; }

private:
    static const int64_t kMaxJump = 5 * kClock;
    int _wrapBits;
    bool _started = false;
    int64_t _lastRaw = 0;
    int64_t _lastMapped = 0;
};
