/*
 * Keeps pending entries sorted by due time and hands them one at a time to the callback on a
 * worker thread. post inserts an entry and wakes that thread, run sleeps until the front entry is
 * due, and stop ends and joins it. The mutex is released around prepare and the callback, so both
 * may post.
 */
#include "control_queue.h"

#include <algorithm>

void ControlQueue::start(SmsLiteCtrlCallback callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = callback;
    m_stopping = false;
    m_entries.clear();
    m_thread = std::thread([this] { run(); });
}

void ControlQueue::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            return;
        m_stopping = true;
        m_changed.notify_all();
    }
    // Joined without the mutex, because run must take it again before it can see m_stopping.
    m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

void ControlQueue::post(Clock::time_point due, uint32_t code, uint32_t status, Prepare prepare)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Inserting before the first later entry keeps equal due times in posting order.
    auto at = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.due > due; });
    m_entries.insert(at, Entry{due, code, status, std::move(prepare)});
    m_changed.notify_all();
}

void ControlQueue::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (m_entries.empty()) {
            m_changed.wait(lock);
            continue;
        }
        if (m_entries.front().due > Clock::now()) {
            m_changed.wait_until(lock, m_entries.front().due);
            continue;
        }
        Entry due = std::move(m_entries.front());
        m_entries.pop_front();
        SmsLiteCtrlCallback callback = m_callback;
        lock.unlock();
        std::vector<uint8_t> data;
        uint32_t code = due.code;
        uint32_t status = due.status;
        if (due.prepare)
            due.prepare(data, code, status);
        if (code != kNoIndication)
            callback(code, status, data.empty() ? nullptr : data.data(), static_cast<uint32_t>(data.size()));
        lock.lock();
    }
}
