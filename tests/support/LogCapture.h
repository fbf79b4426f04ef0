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

    // The category (RUDA_DEBUG_ERROR ...) of the first line holding the
    // text; 0 when none does.
    int categoryOf(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].find(text) != std::string::npos)
                return m_categories[i];
        }
        return 0;
    }

    size_t count(const std::string& text) const
    {
        size_t found = 0;
        for (const std::string& line : lines())
            found += line.find(text) != std::string::npos ? 1 : 0;
        return found;
    }

private:
    static void collect(int category, const char* line, void* user)
    {
        auto* self = static_cast<LogCapture*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_lines.emplace_back(line);
        self->m_categories.push_back(category);
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::vector<int> m_categories;
};
