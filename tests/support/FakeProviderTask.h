// A thread of the test that stands in for a provider's task: it answers the
// start, stop, scan, cancel and shut-down requests the way a provider does,
// and lets the test report scan progress and end as the provider would.
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ruda_mem.h"
#include "ruda_msg.h"
#include "velk_msg.h"

class FakeProviderTask {
public:
    FakeProviderTask(int taskId, int providerType) : m_taskId(taskId), m_providerType(providerType)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~FakeProviderTask()
    {
        m_stop = true;
        m_thread.join();
        ruda_msg_queue_purge(m_taskId);
    }
    FakeProviderTask(const FakeProviderTask&) = delete;
    FakeProviderTask& operator=(const FakeProviderTask&) = delete;

    // 1 refuses every scan request.
    std::atomic<int> refuseScans{0};

    std::vector<int> requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    int countOf(int id)
    {
        int count = 0;
        for (int request : requests())
            count += request == id ? 1 : 0;
        return count;
    }
    velk_msg_discover_start_request lastScan()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastScan;
    }
    ruda_db_t* startedWith()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_startDatabase;
    }

    // What the provider reports to the manager after each scanned frequency.
    void reportProgress(int percent, uint32_t frequency, const std::vector<std::string>& names)
    {
        auto* report = static_cast<velk_msg_discover_progress*>(
            ruda_msg_alloc(VELK_MSG_PROVIDER_DISCOVER_PROGRESS_EVENT, sizeof(velk_msg_discover_progress)));
        report->percent = static_cast<uint8_t>(percent);
        report->frequency = frequency;
        report->one = 1;
        report->count = static_cast<int32_t>(names.size());
        for (size_t i = 0; i < names.size() && i < VELK_DISCOVER_MAX_NAMES; ++i)
            std::snprintf(report->names[i], VELK_DISCOVER_NAME_SIZE, "%s", names[i].c_str());
        ruda_msg_post_with_task_id(VELK_TASK_MANAGER, &report->header, m_taskId);
    }
    void reportFinished() { post(VELK_MSG_PROVIDER_DISCOVER_FINISHED_EVENT); }

private:
    void post(int id)
    {
        ruda_msg_post_with_task_id(VELK_TASK_MANAGER, static_cast<ruda_message*>(ruda_msg_alloc(id, sizeof(ruda_message))),
                                   m_taskId);
    }
    void report(int id, int providerId)
    {
        auto* event = static_cast<velk_msg_provider_event*>(ruda_msg_alloc(id, sizeof(velk_msg_provider_event)));
        event->provider_id = providerId;
        ruda_msg_post_with_task_id(VELK_TASK_MANAGER, &event->header, m_taskId);
    }

    void run()
    {
        int providerId = -1;
        while (!m_stop) {
            ruda_message* message = nullptr;
            if (ruda_msg_recv_with_task_id(&message, 20, m_taskId) != RUDA_OK || !message)
                continue;
            if (message->id != VELK_MSG_STATISTICS_REQUEST) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(message->id);
            }
            switch (message->id) {
            case VELK_MSG_PROVIDER_START_REQUEST: {
                auto* start = reinterpret_cast<velk_msg_provider_start_request*>(message);
                providerId = start->provider_id;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_startDatabase = start->database;
                }
                report(VELK_MSG_PROVIDER_START_RESPONSE, providerId);
                break;
            }
            case VELK_MSG_PROVIDER_STOP_REQUEST:
                report(VELK_MSG_PROVIDER_STOP_RESPONSE, providerId);
                break;
            case VELK_MSG_PROVIDER_DISCOVER_START_REQUEST: {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_lastScan = *reinterpret_cast<velk_msg_discover_start_request*>(message);
                }
                auto* reply = static_cast<velk_msg_discover_start_response*>(ruda_msg_alloc(
                    VELK_MSG_PROVIDER_DISCOVER_START_RESPONSE, sizeof(velk_msg_discover_start_response)));
                reply->provider_type = m_providerType;
                reply->failed = refuseScans;
                ruda_msg_post_with_task_id(message->sender, &reply->header, m_taskId);
                break;
            }
            case VELK_MSG_PROVIDER_DISCOVER_CANCEL_REQUEST:
                post(VELK_MSG_PROVIDER_DISCOVER_FINISHED_EVENT);
                post(VELK_MSG_PROVIDER_DISCOVER_CANCEL_RESPONSE);
                break;
            case VELK_MSG_PROVIDER_DEINIT_REQUEST:
                post(VELK_MSG_PROVIDER_DEINIT_RESPONSE);
                break;
            default:
                break;
            }
            ruda_mem_free(message);
        }
    }

    int m_taskId;
    int m_providerType;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<int> m_requests;
    velk_msg_discover_start_request m_lastScan{};
    ruda_db_t* m_startDatabase = nullptr;
    std::thread m_thread;
};
