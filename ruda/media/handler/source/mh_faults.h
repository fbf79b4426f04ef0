// Counting bad input without flooding the log.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

namespace mh {

// Counts faults by kind (their message format) and writes a warning at the
// 1st, 10th, 100th... occurrence of each kind, with the count so far.
class FaultLog {
public:
    void note(const char* format, ...) __attribute__((format(printf, 2, 3)));
    uint64_t count() const;

private:
    mutable std::mutex m_mutex;
    std::map<const char*, uint64_t> m_counts;
};

}
