#pragma once

// The SBTVD provider running under the middleware, with the pieces its tests
// drive it through: a receiver driver whose answers a test chooses (or the
// real tuner driver and the virtual stick), the client events it raises, and
// the requests a client sends.
#include <algorithm>
#include <atomic>
#include <memory>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "TsBuilder.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_msg.h"
#include "ruda_task.h"
#include "ruda_time.h"
#include "velk_callback.h"
#include "velk_esg.h"
#include "velk_init.h"
#include "velk_msg.h"

// Waits up to milliseconds for the condition, looking every few ms (a bound
// for a loaded machine, not a wait).
inline bool eventually(const std::function<bool()>& condition, unsigned milliseconds = 30000)
{
    uint64_t until = ruda_time_get_tick() + milliseconds;
    while (!condition()) {
        if (ruda_time_get_tick() > until)
            return false;
        ruda_time_sleep(2);
    }
    return true;
}

// A receiver driver (interface 13) whose answers the test sets. Its
// operations run on the provider task's thread.
class FakeReceiver {
public:
    struct Pes {
        int pid;
        uint32_t feed;
        int own;
        bool operator==(const Pes& other) const { return pid == other.pid && feed == other.feed && own == other.own; }
    };

    static FakeReceiver& instance()
    {
        static FakeReceiver fake;
        return fake;
    }

    // A new record for the manager, which frees it at velk_deinit.
    velk_receiver_interface* makeRecord()
    {
        auto* record = static_cast<velk_receiver_interface*>(ruda_mem_calloc(sizeof(velk_receiver_interface)));
        record->name = "FAKE";
        record->context = this;
        record->attach = attach;
        record->detach = detach;
        record->tune_to_frequency = tune;
        record->add_section_filter = addSectionFilter;
        record->remove_section_filter = removeSectionFilter;
        record->add_pes_filter = addPesFilter;
        record->remove_pes_filter = removePesFilter;
        return record;
    }

    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        locking.clear();
        refusing.clear();
        tunes.clear();
        filters.clear();
        pesAdded.clear();
        pesRemoved.clear();
        refusePes = false;
        detached = 0;
    }

    // Hands a section to the task as the driver's demultiplexer would.
    void deliver(const tsbuilder::Bytes& section, uint16_t pid)
    {
        velk_section_filter* filter = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            filter = filters.empty() ? nullptr : filters.back();
        }
        ASSERT_NE(filter, nullptr) << "no section filter set";
        auto* event = static_cast<velk_msg_section_event*>(
            ruda_msg_alloc(VELK_MSG_MPEG2_DMX_SECTION_EVENT, sizeof(velk_msg_section_event)));
        std::memcpy(event->section, section.data(), section.size());
        event->length = static_cast<int32_t>(section.size());
        event->filter = filter;
        event->pid = pid;
        ruda_msg_post(VELK_TASK_SBTVD, &event->header);
    }

    size_t filterCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return filters.size();
    }
    std::vector<uint32_t> tuned()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return tunes;
    }

    std::mutex mutex;
    std::set<uint32_t> locking;  // tuned frequencies (Hz) that lock
    std::set<uint32_t> refusing; // tuned frequencies whose tune is refused
    std::vector<uint32_t> tunes;
    std::vector<velk_section_filter*> filters;
    std::vector<Pes> pesAdded, pesRemoved;
    bool refusePes = false;
    int detached = 0;

private:
    static FakeReceiver& of(void* context) { return *static_cast<FakeReceiver*>(context); }

    template <typename Record>
    static Record* message(int id)
    {
        return static_cast<Record*>(ruda_msg_alloc(id, sizeof(Record)));
    }

    static int attach(void*)
    {
        auto* present = message<velk_msg_receiver_present>(VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT);
        present->present = 1;
        ruda_msg_post(ruda_task_current_info()->task_id, &present->header);
        return 0;
    }
    static int detach(void* context)
    {
        std::lock_guard<std::mutex> lock(of(context).mutex);
        of(context).detached++;
        return 0;
    }
    static int tune(int handle, void* context, const velk_tune_params* params)
    {
        FakeReceiver& self = of(context);
        std::lock_guard<std::mutex> lock(self.mutex);
        self.tunes.push_back(params->frequency);
        if (self.refusing.count(params->frequency))
            return 1;
        auto* response = message<velk_msg_tune_response>(VELK_MSG_MPEG2_DMX_TUNE_RESPONSE);
        response->locked = self.locking.count(params->frequency) ? 1 : 0;
        response->locked_again = response->locked;
        response->receiver_handle = handle;
        response->frequency = params->frequency;
        ruda_msg_post(VELK_TASK_SBTVD, &response->header);
        return 0;
    }
    static int addSectionFilter(int, void* context, velk_section_filter* filter)
    {
        FakeReceiver& self = of(context);
        std::lock_guard<std::mutex> lock(self.mutex);
        self.filters.push_back(filter);
        auto* response = message<velk_msg_section_filter_response>(VELK_MSG_MPEG2_DMX_ADD_SECTION_FILTER_RESPONSE);
        response->filter = filter;
        ruda_msg_post(VELK_TASK_SBTVD, &response->header);
        return 0;
    }
    static int removeSectionFilter(int, void* context, velk_section_filter* filter)
    {
        FakeReceiver& self = of(context);
        std::lock_guard<std::mutex> lock(self.mutex);
        self.filters.erase(std::remove(self.filters.begin(), self.filters.end(), filter), self.filters.end());
        auto* release = message<velk_msg_filter_free>(VELK_MSG_MPEG2_DMX_FILTER_FREE);
        release->filter = filter;
        ruda_msg_post(VELK_TASK_SBTVD, &release->header);
        return 0;
    }
    static int addPesFilter(int, void* context, velk_pes_filter* list, int)
    {
        FakeReceiver& self = of(context);
        std::lock_guard<std::mutex> lock(self.mutex);
        if (self.refusePes)
            return 1;
        for (velk_pes_filter* filter = list; filter; filter = reinterpret_cast<velk_pes_filter*>(filter->link.next))
            self.pesAdded.push_back({filter->pid, filter->feed_id, filter->own});
        return 0;
    }
    static int removePesFilter(int, void* context, velk_pes_filter* filter)
    {
        FakeReceiver& self = of(context);
        std::lock_guard<std::mutex> lock(self.mutex);
        self.pesRemoved.push_back({filter->pid, filter->feed_id, filter->own});
        return 0;
    }
};

// The client events of the middleware, as they arrive.
class EventLog {
public:
    void attach(velk_handle handle)
    {
        for (int id : {VELK_EVENT_FRONTEND_FOUND, VELK_EVENT_FRONTEND_LOST, VELK_EVENT_DISCOVER_PROGRESS,
                       VELK_EVENT_DISCOVER_FINISHED, VELK_EVENT_SERVICES_CHANGED, VELK_EVENT_FEEDS_CHANGED,
                       VELK_EVENT_PROGRAMS_CHANGED})
            velk_callback_add(handle, id, collect, this);
    }
    void detach(velk_handle handle)
    {
        for (int id : {VELK_EVENT_FRONTEND_FOUND, VELK_EVENT_FRONTEND_LOST, VELK_EVENT_DISCOVER_PROGRESS,
                       VELK_EVENT_DISCOVER_FINISHED, VELK_EVENT_SERVICES_CHANGED, VELK_EVENT_FEEDS_CHANGED,
                       VELK_EVENT_PROGRAMS_CHANGED})
            velk_callback_remove(handle, id, collect, this);
    }
    std::vector<velk_event_data> of(int id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<velk_event_data> found;
        for (const velk_event_data& event : m_events) {
            if (event.id == id)
                found.push_back(event);
        }
        return found;
    }
    bool waitFor(int id, size_t count = 1, unsigned milliseconds = 10000)
    {
        return eventually([&] { return of(id).size() >= count; }, milliseconds);
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

private:
    static void collect(velk_event_data* event, void* user)
    {
        auto* self = static_cast<EventLog*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_events.push_back(*event);
    }
    std::mutex m_mutex;
    std::vector<velk_event_data> m_events;
};

// A running middleware over a temporary data directory and a library
// directory of the caller's choice.
class Middleware {
public:
    // dataDir: a folder of the caller's that outlives the run (default: a
    // temporary one of its own).
    explicit Middleware(const std::string& libraryDir, const std::string& dataDir = std::string())
    {
        const std::string folder = dataDir.empty() ? data.path() : dataDir;
        EXPECT_EQ(velk_init(&handle, 0, folder.c_str(), libraryDir.c_str(), nullptr, 0, nullptr), RUDA_OK);
        events.attach(handle);
    }
    ~Middleware() { stop(); }

    void stop()
    {
        if (!handle)
            return;
        events.detach(handle);
        EXPECT_EQ(velk_deinit(handle), RUDA_OK);
        handle = nullptr;
        ruda_time_set_offset(0);
    }

    // Posts a request to the provider task and waits for its reply.
    template <typename Reply>
    Reply* ask(ruda_message* request, int replyId, unsigned milliseconds = 5000)
    {
        EXPECT_EQ(ruda_msg_post(VELK_TASK_SBTVD, request), RUDA_OK);
        ruda_message* reply = nullptr;
        ruda_msg_recv_specific(&reply, replyId, milliseconds);
        m_replies.emplace_back(reply);
        return reinterpret_cast<Reply*>(reply);
    }

    velk_msg_discover_start_response* scan(const std::vector<std::pair<uint32_t, uint32_t>>& entries)
    {
        auto* request = static_cast<velk_msg_discover_start_request*>(
            ruda_msg_alloc(VELK_MSG_PROVIDER_DISCOVER_START_REQUEST, sizeof(velk_msg_discover_start_request)));
        request->count = static_cast<int32_t>(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            request->entries[i] = {entries[i].first, entries[i].second, {0, 0}};
        return ask<velk_msg_discover_start_response>(&request->header, VELK_MSG_PROVIDER_DISCOVER_START_RESPONSE);
    }

    // Starts the provider on the database its scan made; true once it runs.
    bool startProvider()
    {
        ruda_manager_provider* providers = nullptr;
        int count = 0;
        ruda_manager_get_providers(&providers, &count);
        bool found = count > 0;
        if (found) {
            provider.id = providers[0].id;
            provider.type = providers[0].type;
            provider.task_id = VELK_TASK_SBTVD;
        }
        ruda_mem_free(providers);
        if (!found || ruda_manager_get_provider(provider.id, nullptr, &data_.owner.database) != RUDA_OK)
            return false;
        void** records = nullptr;
        int records_count = 0;
        ruda_manager_get_interfaces(VELK_INTERFACE_ESG, &records, &records_count);
        data_.owner.kind = VELK_OWNER_PROVIDER;
        data_.owner.table = records_count > 0 ? records[0] : nullptr;
        data_.provider_id = provider.id;
        data_.task_id = VELK_TASK_SBTVD;
        provider.data = &data_;
        ruda_mem_free(records);

        ruda_manager_expectation* started = nullptr;
        ruda_manager_expect_report(VELK_MSG_PROVIDER_START_RESPONSE, nullptr, nullptr, &started);
        auto* request = static_cast<velk_msg_provider_start_request*>(
            ruda_msg_alloc(VELK_MSG_PROVIDER_START_REQUEST, sizeof(velk_msg_provider_start_request)));
        request->provider_id = provider.id;
        request->database = data_.owner.database;
        ruda_msg_post(VELK_TASK_SBTVD, &request->header);
        ruda_message* report = nullptr;
        bool ok = ruda_manager_wait_report(started, 5000, &report) == RUDA_OK;
        ruda_mem_free(report);
        return ok;
    }

    ruda_db_t* database() const { return data_.owner.database; }

    Middleware(const Middleware&) = delete;
    Middleware& operator=(const Middleware&) = delete;

    TempDir data;
    velk_handle handle = nullptr;
    EventLog events;
    velk_provider provider{};

private:
    struct Free {
        void operator()(ruda_message* message) const { ruda_mem_free(message); }
    };
    velk_provider_data data_{};
    std::vector<std::unique_ptr<ruda_message, Free>> m_replies;
};

// A library directory holding only the provider, so that no real receiver
// driver is loaded beside the fake one.
class ProviderOnlyLibraryDir {
public:
    ProviderOnlyLibraryDir()
    {
        std::filesystem::create_symlink(std::string(ORVIK_LIBRARY_DIR) + "/libsitables.so",
                                        m_dir.file("libsitables.so"));
    }
    const std::string& path() const { return m_dir.path(); }

private:
    TempDir m_dir;
};
