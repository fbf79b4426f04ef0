#pragma once

// Samples, on a thread of its own every 20 ms until stopped, the process's
// resident memory and the length of one task's message queue, and keeps the
// largest of each: for the tests that run the virtual stick at full speed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "ruda_msg.h"

class MemorySampler {
public:
    explicit MemorySampler(int task)
        : _task(task), _before(residentMb()), _largestMb(_before), _thread([this] { run(); })
    {
    }
    ~MemorySampler() { stop(); }
    MemorySampler(const MemorySampler&) = delete;
    MemorySampler& operator=(const MemorySampler&) = delete;

    void stop()
    {
        if (_sampling.exchange(false))
            _thread.join();
    }
    long beforeMb() const { return _before; }
    long largestMb() const { return _largestMb; }
    int longestQueue() const { return _longestQueue; }

    // Resident memory of this process in MB.
    static long residentMb()
    {
        long pages = 0, resident = 0;
        std::ifstream("/proc/self/statm") >> pages >> resident;
        return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
    }

private:
    void run()
    {
        while (_sampling) {
            _longestQueue = std::max(_longestQueue.load(), ruda_msg_queue_length(_task));
            _largestMb = std::max(_largestMb.load(), residentMb());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    const int _task;
    const long _before;
    std::atomic<bool> _sampling{true};
    std::atomic<int> _longestQueue{0};
    std::atomic<long> _largestMb;
    std::thread _thread;
};
