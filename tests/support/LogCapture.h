#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "ruda_debug.h"

// Collects the middleware's log lines while it exists.
class LogCapture {
public:
    LogCapture() { ruda_debug_set_sink(&LogCapture::collect, this); }
    ~LogCapture() { ruda_debug_set_sink(nullptr, nullptr); }

    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    bool contains(const std::string& text) const
    {
        for (const std::string& line : lines()) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    size_t count(const std::string& text) const
    {
        size_t found = 0;
        for (const std::string& line : lines())
            found += line.find(text) != std::string::npos ? 1 : 0;
        return found;
    }

private:
    static void collect(int, const char* line, void* user)
    {
        auto* self = static_cast<LogCapture*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_lines.emplace_back(line);
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};
