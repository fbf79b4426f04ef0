// Replies and indications of the chip library, delivered in time order on a
// thread of their own, as the chip's library does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "sms_lite.h"

class ControlQueue {
public:
    using Clock = std::chrono::steady_clock;
    // Runs on the control thread, with no lock of the queue held, just before
    // the callback: may fill the data and change the code and status, or set
    // the code to kNoIndication so that nothing is delivered.
    using Prepare = std::function<void(std::vector<uint8_t>& data, uint32_t& code, uint32_t& status)>;
    static constexpr uint32_t kNoIndication = 0xFFFFFFFF;

    ~ControlQueue() { stop(); }

    void start(SmsLiteCtrlCallback callback);
    // Drops what is still queued; no callback runs after it returns. Not to
    // be called from the control thread.
    void stop();
    void post(Clock::time_point due, uint32_t code, uint32_t status, Prepare prepare = {});

private:
    struct Entry {
        Clock::time_point due;
        uint32_t code;
        uint32_t status;
        Prepare prepare;
    };

    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Entry> m_entries;
    SmsLiteCtrlCallback m_callback = nullptr;
    bool m_stopping = false;
    std::thread m_thread;
};
