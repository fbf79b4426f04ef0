// The tuner driver as the provider task sees it: the test's thread attaches
// the stick and gets the driver's messages in its own queue.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "ruda_manager.h"
#include "ruda_mem.h"
#include "TempDir.h"
#include "ruda_msg.h"
#include "ruda_task.h"
#include "sms12lite_isdbt.h"
#include "velk_init.h"
#include "velk_interface.h"
#include "velk_msg.h"

// The PIDs of the packets handed to onPush, a push callback (it runs on the
// chip library's data thread).
inline std::mutex g_pushMutex;
inline std::vector<uint16_t> g_pushedPids;

inline void onPush(const uint8_t* packet, int length, void*)
{
    std::lock_guard<std::mutex> lock(g_pushMutex);
    if (length == 188)
        g_pushedPids.push_back(static_cast<uint16_t>((packet[1] & 0x1F) << 8 | packet[2]));
}

inline size_t pushedCount()
{
    std::lock_guard<std::mutex> lock(g_pushMutex);
    return g_pushedPids.size();
}

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reports of earlier tests wait in queues nobody else reads.
        ruda_msg_queue_purge(VELK_TASK_MANAGER);
        ruda_msg_queue_purge(ruda_task_current_info()->task_id);
        ASSERT_EQ(ruda_init(), 0);
        receiver = first<velk_receiver_interface>(VELK_INTERFACE_RECEIVER);
        source = first<velk_push_source_interface>(VELK_INTERFACE_PUSH_SOURCE);
        ASSERT_NE(receiver, nullptr);
        ASSERT_NE(source, nullptr);
    }
    void TearDown() override
    {
        if (attached)
            receiver->detach(receiver->context);
        attached = false;
        // The records ruda_init registered belong to the middleware, which
        // frees them when a session ends: a session opened and closed here
        // takes them, so that the next test's start registers the only ones.
        TempDir data, library;
        velk_handle handle = nullptr;
        ASSERT_EQ(velk_init(&handle, 0, data.path().c_str(), library.path().c_str(), nullptr, 0, nullptr), 0);
        EXPECT_EQ(velk_deinit(handle), 0);
    }
    ~DriverTest() override
    {
        for (ruda_message* message : m_received)
            ruda_mem_free(message);
    }

    template <typename Record>
    static Record* first(int id)
    {
        void** records = nullptr;
        int count = 0;
        ruda_manager_get_interfaces(id, &records, &count);
        Record* record = count > 0 ? static_cast<Record*>(records[count - 1]) : nullptr;
        ruda_mem_free(records);
        return record;
    }

    // The next message of that id in this thread's queue (or task's queue).
    template <typename Record>
    Record* next(int id, unsigned milliseconds = 3000, int taskId = 0)
    {
        ruda_message* message = nullptr;
        if (taskId)
            ruda_msg_recv_specific_with_task_id(&message, id, milliseconds, taskId);
        else
            ruda_msg_recv_specific(&message, id, milliseconds);
        m_received.push_back(message);
        return reinterpret_cast<Record*>(message);
    }

    void attach()
    {
        ASSERT_EQ(receiver->attach(receiver->context), 0);
        attached = true;
        auto* present = next<velk_msg_receiver_present>(VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT);
        ASSERT_NE(present, nullptr);
        EXPECT_EQ(present->present, 1);
    }

    velk_msg_tune_response* tune(uint32_t frequency, int expectedResult = 0)
    {
        velk_tune_params params{frequency, 6000000, {0, 0}, 1};
        EXPECT_EQ(receiver->tune_to_frequency(0, receiver->context, &params), expectedResult);
        return expectedResult == 0 ? next<velk_msg_tune_response>(VELK_MSG_MPEG2_DMX_TUNE_RESPONSE) : nullptr;
    }

    // A filter on every section of the PAT, as the provider sets it; freed
    // through the release message of its removal.
    velk_section_filter* addPatFilter()
    {
        auto* filter = static_cast<velk_section_filter*>(ruda_mem_calloc(sizeof(velk_section_filter)));
        filter->pid = 0;
        filter->mask[0] = 0xFF;
        filter->delivery_count = -1;
        EXPECT_EQ(receiver->add_section_filter(0, receiver->context, filter), 0);
        auto* added = next<velk_msg_section_filter_response>(VELK_MSG_MPEG2_DMX_ADD_SECTION_FILTER_RESPONSE);
        EXPECT_NE(added, nullptr);
        if (added) {
            EXPECT_EQ(added->filter, filter);
            EXPECT_EQ(added->failed, 0);
        }
        return filter;
    }

    void removeFilter(velk_section_filter* filter)
    {
        EXPECT_EQ(receiver->remove_section_filter(0, receiver->context, filter), 0);
        auto* release = next<velk_msg_filter_free>(VELK_MSG_MPEG2_DMX_FILTER_FREE);
        ASSERT_NE(release, nullptr);
        EXPECT_EQ(release->filter, filter);
        ruda_mem_free(release->filter);
        ruda_msg_queue_purge(VELK_TASK_SBTVD);
    }

    velk_receiver_interface* receiver = nullptr;
    velk_push_source_interface* source = nullptr;
    bool attached = false;

private:
    std::vector<ruda_message*> m_received;
};
