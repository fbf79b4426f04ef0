// The recorder over a running middleware in a temporary data directory, with
// the fake provider and push source, the recorder's client events collected,
// and the middleware's clock under the test's control.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeProvider.h"
#include "TempDir.h"
#include "recorder_msg.h"
#include "recorder_task.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_msg.h"
#include "ruda_time.h"
#include "velk_callback.h"
#include "velk_init.h"
#include "velk_msg.h"
#include "velk_property.h"
#include "velk_recorder.h"

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, just like an empty file.
inline std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The recorder's client events as they arrived, arrays copied while valid.
class EventLog {
public:
    // One shape for all the events. Fields an event does not carry keep their defaults, so a
    // consistency event has timer 0. The handles are the blockers of an activating timer or the
    // handles of a consistency check.
    struct Entry {
        int id = 0;
        uint32_t timer = 0;
        int value = 0; // alarm (26), code (30), count (31)
        std::vector<uint32_t> handles;
        std::vector<std::string> names;
    };

    // From here on collect may be called with this pointer, so the log has to stay in place until
    // its destructor has removed the callbacks.
    EventLog()
    {
        for (int id = VELK_EVENT_RECORDER_TIMER_ACTIVATING; id <= VELK_EVENT_RECORDER_CONSISTENCY_CHECKED; ++id)
            velk_callback_add(nullptr, id, &EventLog::collect, this);
    }
    ~EventLog()
    {
        for (int id = VELK_EVENT_RECORDER_TIMER_ACTIVATING; id <= VELK_EVENT_RECORDER_CONSISTENCY_CHECKED; ++id)
            velk_callback_remove(nullptr, id, &EventLog::collect, this);
    }

    std::vector<Entry> entries() const
    {
        // Returns a copy, so the caller can walk through it while further events arrive.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    // The ids of the events about the timer, in order.
    std::vector<int> idsFor(uint32_t timer) const
    {
        std::vector<int> ids;
        for (const Entry& entry : entries()) {
            if (entry.timer == timer)
                ids.push_back(entry.id);
        }
        return ids;
    }
    // Waits (5 s at most) for an event of that id about the timer (any timer for 0).
    bool waitFor(int id, uint32_t timer = 0, Entry* found = nullptr) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is tested before any waiting, so an event already in the log satisfies it
        // at once. Call clear first when only a new event should count.
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] {
            for (const Entry& entry : m_entries) {
                if (entry.id == id && (timer == 0 || entry.timer == timer)) {
                    // The earliest match is copied out; after a timeout found is left untouched.
                    if (found)
                        *found = entry;
                    return true;
                }
            }
            return false;
        });
    }
    // Waits (5 s at most) until that many events of the id have come.
    bool waitForCount(int id, size_t count) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Counts everything since the last clear: with one such event logged, a count of 2 waits
        // for just one more.
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] {
            size_t seen = 0;
            for (const Entry& entry : m_entries)
                seen += entry.id == id ? 1 : 0;
            return seen >= count;
        });
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }

private:
    // Builds the entry before taking the lock and holds the lock only to append. The event's id
    // decides which payload struct its bytes are read as.
    static void collect(velk_event_data* event, void* user)
    {
        auto* self = static_cast<EventLog*>(user);
        Entry entry;
        entry.id = event->id;
        if (event->id == VELK_EVENT_RECORDER_TIMER_ACTIVATING) {
            velk_recorder_event_activating payload;
            // Copied into a local struct, because the byte array need not be aligned for it.
            std::memcpy(&payload, event->u.bytes, sizeof payload);
            entry.timer = payload.timer;
            entry.value = payload.alarm;
            // Without a blockers array the count is ignored.
            for (int i = 0; payload.blockers && i < payload.count; ++i)
                entry.handles.push_back(payload.blockers[i]);
        } else if (event->id == VELK_EVENT_RECORDER_ERROR) {
            velk_recorder_event_error payload;
            std::memcpy(&payload, event->u.bytes, sizeof payload);
            entry.timer = payload.timer;
            entry.value = payload.code;
        } else if (event->id == VELK_EVENT_RECORDER_CONSISTENCY_CHECKED) {
            velk_recorder_event_consistency payload;
            std::memcpy(&payload, event->u.bytes, sizeof payload);
            entry.value = payload.count;
            // Handles and names run in parallel: names[i] belongs to handles[i].
            for (int i = 0; i < payload.count; ++i) {
                entry.handles.push_back(payload.handles[i]);
                entry.names.emplace_back(payload.names[i]);
            }
        } else {
            // Every other id in the registered range is read as the plain timer payload, so an
            // event with a different payload needs a branch of its own above.
            velk_recorder_event_timer payload;
            std::memcpy(&payload, event->u.bytes, sizeof payload);
            entry.timer = payload.timer;
        }
        {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            self->m_entries.push_back(entry);
        }
        // Notifies after the lock is released, so a woken waiter can take it straight away.
        self->m_changed.notify_all();
    }

    // Mutable, so that the const waits and reads can lock it.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};

// Services of the fake provider: two on multiplex 100, one each on 200 and 300.
enum : uint32_t { kCanalUm = 1, kCanalDois = 2, kTvSul = 3, kRedeNorte = 4 };
// Feed ids of Canal Um; the other services use literal ids in SetUp. They do not overlap, since
// the fake looks a feed up by its id alone.
enum : uint32_t { kVideo = 11, kAudioPor = 12, kAudioEng = 13, kSubtitle = 14 };

// SetUp brings up the middleware and the fakes but no recorder: a test calls startRecorder when
// its preparations are done. It may also close the recorder and start another over the same data
// directory.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The offset lives outside the fixture, so it is put back before anything reads the clock.
        ruda_time_set_offset(0);
        ASSERT_EQ(velk_init(&m_velk, 0, m_data.path().c_str(), m_libraries.path().c_str(), nullptr, 0, nullptr),
                  RUDA_OK);
        m_recordings = m_data.file("recordings");
        ruda_manager_set_property(VELK_PROPERTY_RECORDINGS_PATH, m_recordings.c_str());
        // Made after velk_init, because its constructor registers an interface with the manager.
        m_source = std::make_unique<fake::PushSource>();
        m_events = std::make_unique<EventLog>();
        // Read once, so that the events meet exactly: 101 began 600 s ago and ends at now + 3000,
        // the second at which 102 starts.
        int now = currentTime();
        // One of the texts is written as two literals because the c of "cias" is a hex digit and
        // would otherwise be taken into the escape before it.
        m_provider.addService({kCanalUm,
                               "Canal Um",
                               100,
                               7,
                               {{kVideo, VELK_FEED_VIDEO, 0x111, ""},
                                {kAudioPor, VELK_FEED_AUDIO, 0x112, "por"},
                                {kAudioEng, VELK_FEED_AUDIO, 0x113, "eng"},
                                {kSubtitle, VELK_FEED_SUBTITLE, 0x114, "por"}},
                               {{101, now - 600, now + 3000, "Jornal da Manh\xC3\xA3", "Not\xC3\xAD" "cias", "por", 1, 0, "12"},
                                {102, now + 3000, now + 6600, "Esporte", "Futebol", "por", 1, 0, "L"}}});
        // Shares multiplex 100 with Canal Um, whereas the next two services each have their own.
        // None of these three has program events.
        m_provider.addService({kCanalDois, "Canal Dois", 100, 8, {{21, VELK_FEED_VIDEO, 0x121, ""}, {22, VELK_FEED_AUDIO, 0x122, "por"}}, {}});
        m_provider.addService({kTvSul, "TV Sul", 200, 5, {{31, VELK_FEED_VIDEO, 0x211, ""}, {32, VELK_FEED_AUDIO, 0x212, "por"}}, {}});
        m_provider.addService({kRedeNorte, "Rede Norte", 300, 9, {{41, VELK_FEED_VIDEO, 0x311, ""}, {42, VELK_FEED_AUDIO, 0x312, "por"}}, {}});
    }

    void TearDown() override
    {
        // The recorder closes while the provider and push source it uses still exist. The log then
        // removes its callbacks, and the middleware goes down after both.
        closeRecorder();
        m_events.reset();
        m_source.reset();
        velk_deinit(m_velk);
        ruda_time_set_offset(0);
    }

    static int currentTime()
    {
        time_t now = 0;
        ruda_time_get_system_time(&now);
        return static_cast<int>(now);
    }

    // Moves the middleware's clock on; timeouts then fall due within 100 ms.
    void advance(int seconds)
    {
        // Steps add up: advance(10) followed by advance(20) leaves the clock 30 s ahead.
        m_offset += seconds;
        ruda_time_set_offset(m_offset);
    }

    // With activate false the recorder exists but has no provider yet. A failing ASSERT leaves
    // only this helper, and the calling test goes on.
    void startRecorder(bool activate = true)
    {
        ASSERT_EQ(velk_recorder_create(&m_handle), VELK_OK);
        ASSERT_NE(m_handle, nullptr);
        if (activate) {
            ASSERT_EQ(velk_recorder_activate(m_handle, m_provider.record()), VELK_OK);
        }
    }

    void closeRecorder()
    {
        // Can be called repeatedly: a test may close the recorder itself and TearDown then finds
        // nothing to do.
        if (m_handle) {
            velk_recorder_close(m_handle);
            m_handle = nullptr;
        }
    }

    // 0 and the timer's handle, or the interface's answer.
    int addTimer(uint32_t service, int start, int end, const char* name, uint32_t* handle = nullptr, int alarm = 30,
                 int kind = VELK_TIMER_RECORDING)
    {
        velk_esg_object object = m_provider.service(service);
        velk_esg_object* timer = nullptr;
        int result = velk_recorder_add_timer(m_handle, m_provider.record()->type, &object, kind, start, end, alarm,
                                             name, &timer);
        // Only the id is kept from the returned object. If no timer came back, the caller's handle
        // keeps its old value.
        if (timer && handle)
            *handle = timer->id;
        ruda_mem_free(timer);
        return result;
    }

    // Reports more receivers to the manager, as the tuner driver does, and
    // waits until the recorder has heard of them.
    void reportReceivers(int more)
    {
        // Taken first, since the wait below compares against what the manager already counted.
        int before = 0;
        ruda_manager_get_frontend_count(&before);
        for (int i = 0; i < more; ++i) {
            auto* report = static_cast<velk_msg_receiver_present*>(
                ruda_msg_alloc(VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT, sizeof(velk_msg_receiver_present)));
            report->present = 1;
            ASSERT_EQ(ruda_msg_post(VELK_TASK_MANAGER, &report->header), RUDA_OK);
        }
        int present = before;
        // The posts return before the manager has handled them, so the count is polled, at most
        // 500 times.
        for (int i = 0; i < 500 && present < before + more; ++i) {
            ruda_time_sleep(2);
            ruda_manager_get_frontend_count(&present);
        }
        ASSERT_EQ(present, before + more);
        // The manager knows the receivers by now, but the events telling its clients may still be
        // on their way.
        ruda_manager_wait_client_events(2000);
    }

    // This and the two helpers below go through m_handle, so they work only between startRecorder
    // and closeRecorder. The objects point at the recorder and must not be used after it is
    // closed.
    ruda_db_t* database() { return m_handle->recorder->owner.database; }
    velk_esg_object timerObject(uint32_t handle) { return {VELK_OBJECT_TIMER, handle, m_handle->recorder}; }
    velk_esg_object recordingObject(uint32_t handle) { return {VELK_OBJECT_RECORDING, handle, m_handle->recorder}; }

    // A failed read and a missing text both give an empty string, without failing the test.
    std::string text(const velk_esg_object& object, int attribute)
    {
        char* value = nullptr;
        std::string out;
        if (velk_attribute_get_str(&object, attribute, &value) == VELK_OK && value)
            out = value;
        ruda_mem_free(value);
        return out;
    }
    // Unlike text, a failed read fails the test here; the value is then normally still -1.
    int number(const velk_esg_object& object, int attribute)
    {
        int value = -1;
        EXPECT_EQ(velk_attribute_get_int(&object, attribute, &value), VELK_OK) << "attribute " << attribute;
        return value;
    }

    TempDir m_data;
    TempDir m_libraries; // no middleware plug-in: the fakes stand in
    std::string m_recordings;
    velk_handle m_velk = nullptr;
    fake::Provider m_provider;
    // Held by pointer, as is the log, because both are made after velk_init and destroyed before
    // velk_deinit, which plain members could not do.
    std::unique_ptr<fake::PushSource> m_source;
    std::unique_ptr<EventLog> m_events;
    velk_recorder_handle* m_handle = nullptr;
    int64_t m_offset = 0;
};
