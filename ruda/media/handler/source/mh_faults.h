// Counting bad input without flooding the log.
#pragma once

#include <atomic>
#include <cstdint>

namespace mh {

// Counts one kind of fault and writes a warning at its 1st, 10th, 100th...
// occurrence, with the count so far.
class FaultLog {
public:
    void note(const char* format, ...) __attribute__((format(printf, 2, 3)));
    uint64_t count() const { return m_count.load(); }

private:
    std::atomic<uint64_t> m_count{0};
};

}
