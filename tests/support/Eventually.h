#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Polls in real time until the condition holds or the time is up; answers
// whether it held.
inline bool eventually(const std::function<bool()>& condition, int milliseconds = 20000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
