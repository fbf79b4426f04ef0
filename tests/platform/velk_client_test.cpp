// The client side of the Velk API: events held until the client is ready,
// providers listed, mounted, started and stopped, scans started and
// cancelled, properties. A thread of the test stands in for the provider task.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FakeProviderTask.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_msg.h"
#include "velk_discover.h"
#include "velk_esg.h"
#include "velk_init.h"
#include "velk_msg.h"
#include "velk_property.h"

namespace {

constexpr int kProviderTask = 960;
constexpr int kProviderType = 7;

// hear runs on the dispatcher thread while the test thread reads, so both take this lock.
std::mutex g_heardMutex;
std::vector<int> g_heard; // event id * 1000 + first payload word

// The sum packs id and payload into one number: event 32 with payload 2 becomes 32002. Payloads
// have to stay below 1000 to be told from the id.
void hear(velk_event_data* event, void*)
{
    std::lock_guard<std::mutex> lock(g_heardMutex);
    g_heard.push_back(event->id * 1000 + event->u.result);
}

// Returns what has arrived since the last call and empties the list. The wait comes before the
// lock, because hear needs the lock to finish the events that are waited for.
std::vector<int> heard()
{
    EXPECT_EQ(ruda_manager_wait_client_events(5000), RUDA_OK);
    std::lock_guard<std::mutex> lock(g_heardMutex);
    std::vector<int> out = g_heard;
    g_heard.clear();
    return out;
}

void send(int id, int word)
{
    velk_event_data event{};
    event.id = id;
    event.u.result = word;
    ruda_manager_dispatch_client_event(&event, sizeof event);
}

// Reports success without making a table, as these tests read no guide data.
int createNothing(ruda_db_t*)
{
    return 0;
}

const velk_callback_entry kTable[] = {
    {VELK_EVENT_FRONTEND_FOUND, hear},
    {VELK_EVENT_DISCOVER_FINISHED, hear},
    {VELK_EVENT_PROGRAMS_CHANGED, hear},
};

// Gives each test an initialized client, one provider plug-in and its guide record, with a fake
// task to answer their messages. The task is created before velk_init and destroyed after
// velk_deinit, so there is someone to reply for as long as the client can ask.
class VelkClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is global and could still hold events of the test before.
        g_heard.clear();
        m_task = std::make_unique<FakeProviderTask>(kProviderTask, kProviderType);
        ASSERT_EQ(velk_init(&m_handle, 0, m_data.path().c_str(), m_lib.path().c_str(), kTable,
                            sizeof kTable / sizeof kTable[0], nullptr),
                  RUDA_OK);
        // What a provider plug-in registers in its ruda_init.
        auto* provider = static_cast<velk_provider_interface*>(ruda_mem_calloc(sizeof(velk_provider_interface)));
        *provider = velk_provider_interface{"TEST", kProviderTask, kProviderType};
        ruda_manager_register_interface(VELK_INTERFACE_PROVIDER, provider);
        m_guide = static_cast<velk_esg_interface*>(ruda_mem_calloc(sizeof(velk_esg_interface)));
        m_guide->name = "TEST";
        m_guide->task_id = kProviderTask;
        m_guide->provider_type = kProviderType;
        m_guide->create_db = createNothing;
        ruda_manager_register_interface(VELK_INTERFACE_ESG, m_guide);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, and then the handle may be
        // null.
        if (m_handle)
            velk_deinit(m_handle); // the stand-in answers the stop
        m_task.reset();
    }

    // Uses EXPECT because ASSERT cannot return from a function that has a result; after a failure
    // the id may still be -1.
    int addProvider(const char* name)
    {
        int id = -1;
        ruda_db_t* database = nullptr;
        EXPECT_EQ(ruda_manager_add_provider(kProviderType, name, &id, &database), RUDA_OK);
        return id;
    }

    // The manager's own handling of a report is done once a later one has
    // come back to a waiter.
    void settleManager()
    {
        constexpr int kMarker = 7777;
        ruda_manager_expectation* expectation = nullptr;
        // The expectation is set up before the marker is posted, otherwise the report could pass
        // before anyone waits for it.
        ruda_manager_expect_report(kMarker, nullptr, nullptr, &expectation);
        ruda_msg_post(VELK_TASK_MANAGER, static_cast<ruda_message*>(ruda_msg_alloc(kMarker, sizeof(ruda_message))));
        ruda_message* marker = nullptr;
        EXPECT_EQ(ruda_manager_wait_report(expectation, 5000, &marker), RUDA_OK);
        // The report that was waited for belongs to the waiter.
        ruda_mem_free(marker);
    }

    TempDir m_data, m_lib;
    velk_handle m_handle = nullptr;
    velk_esg_interface* m_guide = nullptr;
    std::unique_ptr<FakeProviderTask> m_task;
};

TEST_F(VelkClient, TheTablesEventsWaitUntilTheClientAllowsUpdatesAndKeepTheirOrder)
{
    send(VELK_EVENT_FRONTEND_FOUND, 1);
    send(VELK_EVENT_PROGRAMS_CHANGED, 2);
    // heard waits for the queue first, so an empty list means the events are held back and not
    // merely late.
    EXPECT_TRUE(heard().empty()) << "nothing before the client is ready";

    ASSERT_EQ(velk_allow_updates(m_handle), RUDA_OK);
    send(VELK_EVENT_DISCOVER_FINISHED, 3);
    // The held events 1 and 32 keep their order, and event 7, sent after the permission, comes
    // behind them.
    EXPECT_EQ(heard(), (std::vector<int>{1001, 32002, 7003})) << "the held ones first, then the rest";

    send(VELK_EVENT_FRONTEND_FOUND, 4);
    EXPECT_EQ(heard(), (std::vector<int>{1004}));
    EXPECT_EQ(velk_allow_updates(nullptr), RUDA_ERROR_INVALID_ARGUMENT);
}

TEST_F(VelkClient, ARemovedCallbackGetsNothingOfWhatWasHeldForIt)
{
    send(VELK_EVENT_FRONTEND_FOUND, 1);
    send(VELK_EVENT_PROGRAMS_CHANGED, 2);
    // The removal also drops the event already held for this callback, so only 32002 is left. The
    // table gave no user pointer, hence the null.
    ASSERT_EQ(velk_callback_remove(m_handle, VELK_EVENT_FRONTEND_FOUND, hear, nullptr), RUDA_OK);
    ASSERT_EQ(velk_allow_updates(m_handle), RUDA_OK);
    EXPECT_EQ(heard(), (std::vector<int>{32002}));
}

TEST_F(VelkClient, ProvidersAreListedMountedStartedAndStopped)
{
    FakeProviderTask& task = *m_task;
    int id = addProvider("TEST");
    // Has the same type as the first provider and differs only in its name, so the count of 1
    // below shows that the name decides.
    addProvider("ORPHAN"); // no plug-in serves it
    velk_provider* providers = nullptr;
    int count = 0;
    ASSERT_EQ(velk_providers_get(m_handle, &providers, &count), VELK_OK);
    ASSERT_EQ(count, 1);
    // The entry is copied out because the array is freed next. Its data stays null until a mount.
    velk_provider provider = providers[0];
    ruda_mem_free(providers);
    EXPECT_EQ(provider.type, kProviderType);
    EXPECT_EQ(provider.id, id);
    EXPECT_EQ(provider.task_id, kProviderTask);
    EXPECT_EQ(provider.data, nullptr);

    // Activation needs the data that a mount fills in, such as the database sent along with the
    // start request.
    EXPECT_EQ(velk_provider_activate(&provider), VELK_ERROR_INVALID_ARGUMENT) << "not mounted";
    ASSERT_EQ(velk_provider_mount(&provider), VELK_OK);
    ASSERT_NE(provider.data, nullptr);
    EXPECT_EQ(provider.data->owner.kind, VELK_OWNER_PROVIDER);
    EXPECT_EQ(provider.data->owner.table, m_guide);
    EXPECT_NE(provider.data->owner.database, nullptr);
    EXPECT_EQ(provider.data->provider_id, id);
    EXPECT_EQ(provider.data->task_id, kProviderTask);
    // A second copy of the entry, without its mount data, stands for a client that lists the
    // providers again.
    velk_provider again = provider;
    again.data = nullptr;
    ASSERT_EQ(velk_provider_mount(&again), VELK_OK);
    EXPECT_EQ(again.data, provider.data) << "one mount per provider, so objects read through either stay valid";

    ASSERT_EQ(velk_provider_activate(&provider), VELK_OK);
    EXPECT_EQ(task.startedWith(), provider.data->owner.database);
    ASSERT_EQ(velk_provider_activate(&provider), VELK_OK) << "running already";
    ASSERT_EQ(velk_provider_deactivate(&provider), VELK_OK);
    ASSERT_EQ(velk_provider_deactivate(&provider), VELK_OK) << "stopped already";
    // Four calls make two messages: repeating an activation or a deactivation succeeds without
    // asking the task again.
    EXPECT_EQ(task.requests(),
              (std::vector<int>{VELK_MSG_PROVIDER_START_REQUEST, VELK_MSG_PROVIDER_STOP_REQUEST}));

    ASSERT_EQ(velk_provider_unmount(&provider), VELK_OK);
    EXPECT_EQ(provider.data, nullptr);
    EXPECT_EQ(velk_provider_unmount(&provider), VELK_ERROR_INVALID_ARGUMENT);
}

TEST_F(VelkClient, NoProvidersAndNoGuideAreReported)
{
    velk_provider* providers = nullptr;
    // Starts at 5 so that the check for 0 proves the call wrote to it.
    int count = 5;
    EXPECT_EQ(velk_providers_get(m_handle, &providers, &count), VELK_ERROR_NO_ITEMS);
    EXPECT_EQ(providers, nullptr);
    EXPECT_EQ(count, 0);

    LogCapture log;
    int id = addProvider("TEST");
    // Type 7 + 1 = 8 has no guide record, which is the number the log line must show.
    velk_provider other{kProviderType + 1, id, kProviderTask, 0, nullptr};
    EXPECT_EQ(velk_provider_mount(&other), VELK_ERROR);
    EXPECT_TRUE(log.contains("no service-guide record serves provider type 8"));
    // Here the type is served, but no provider with this id was added.
    velk_provider unknown{kProviderType, id + 10, kProviderTask, 0, nullptr};
    EXPECT_EQ(velk_provider_mount(&unknown), VELK_ERROR);
}

// A provider task that loses its last receiver is idle again: a later
// activation must ask it to start instead of taking it for running.
TEST_F(VelkClient, AProviderThatLostItsReceiverIsStartedAgain)
{
    FakeProviderTask& task = *m_task;
    addProvider("TEST");
    velk_provider* providers = nullptr;
    int count = 0;
    ASSERT_EQ(velk_providers_get(m_handle, &providers, &count), VELK_OK);
    velk_provider provider = providers[0];
    ruda_mem_free(providers);
    ASSERT_EQ(velk_provider_mount(&provider), VELK_OK);
    // Posts the report under the provider's task id, as if the task had sent it. The message is
    // not freed here after posting.
    auto presence = [](int present) {
        auto* report = static_cast<velk_msg_receiver_present*>(
            ruda_msg_alloc(VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT, sizeof(velk_msg_receiver_present)));
        report->present = present;
        ruda_msg_post_with_task_id(VELK_TASK_MANAGER, &report->header, kProviderTask);
    };
    presence(1);
    ASSERT_EQ(velk_provider_activate(&provider), VELK_OK);
    presence(0);
    // Reports are handled on another thread. Without this wait the activation below could still
    // find the provider marked as running and send no start request.
    settleManager();
    presence(1);
    ASSERT_EQ(velk_provider_activate(&provider), VELK_OK);
    // Two starts with no stop between them: the lost receiver alone made the provider idle.
    EXPECT_EQ(task.requests(),
              (std::vector<int>{VELK_MSG_PROVIDER_START_REQUEST, VELK_MSG_PROVIDER_START_REQUEST}));
}

TEST_F(VelkClient, ScansStartOnceAndCanBeCancelled)
{
    FakeProviderTask& task = *m_task;
    LogCapture log;
    velk_scan_configuration configuration{};
    configuration.count = 2;
    // The last two values are arbitrary marks; they show below that the reserved fields reach the
    // task unchanged.
    configuration.entries[0] = velk_scan_entry{473000000, 6000000, {9, 7}};
    configuration.entries[1] = velk_scan_entry{521000000, 6000000, {0, 0}};

    EXPECT_EQ(velk_discover_cancel(m_handle), VELK_ERROR) << "no scan runs";
    ASSERT_EQ(velk_discover_start(m_handle, &configuration, 1), VELK_OK);
    velk_msg_discover_start_request sent = task.lastScan();
    EXPECT_EQ(sent.count, 2);
    EXPECT_EQ(sent.entries[0].frequency, 473000000u);
    EXPECT_EQ(sent.entries[0].bandwidth, 6000000u);
    EXPECT_EQ(sent.entries[0].reserved[0], 9);
    EXPECT_EQ(sent.entries[0].reserved[1], 7);
    EXPECT_EQ(sent.entries[1].frequency, 521000000u);

    // The refused second start must leave the first scan alone, as the cancel below still finds it
    // running.
    EXPECT_EQ(velk_discover_start(m_handle, &configuration, 1), VELK_ERROR) << "one scan at a time";
    EXPECT_TRUE(log.contains("a scan runs already"));
    ASSERT_EQ(velk_discover_cancel(m_handle), VELK_OK);
    // Updates are allowed only now, so the end of the scan was held until this call; 7100 is event
    // 7 with payload 100.
    ASSERT_EQ(velk_allow_updates(m_handle), RUDA_OK);
    EXPECT_EQ(heard(), (std::vector<int>{7000 + 100})) << "the end of the cancelled scan";

    task.refuseScans = 1;
    EXPECT_EQ(velk_discover_start(m_handle, &configuration, 0), VELK_ERROR);
    EXPECT_TRUE(log.contains("the provider refused the scan of 2 frequencies"));
    // A refusal has to clear the running state, or every later scan would be turned away as a
    // second one.
    EXPECT_EQ(velk_discover_cancel(m_handle), VELK_ERROR) << "a refused scan does not run";

    // One more than the limit is rejected as a bad argument, a different code from the refusals
    // above.
    configuration.count = VELK_SCAN_CONFIGURATION_ENTRIES + 1;
    EXPECT_EQ(velk_discover_start(m_handle, &configuration, 0), VELK_ERROR_INVALID_ARGUMENT);
}

TEST_F(VelkClient, NoScanWhileTheProviderRuns)
{
    addProvider("TEST");
    velk_provider* providers = nullptr;
    int count = 0;
    ASSERT_EQ(velk_providers_get(m_handle, &providers, &count), VELK_OK);
    velk_provider provider = providers[0];
    ruda_mem_free(providers);
    ASSERT_EQ(velk_provider_mount(&provider), VELK_OK);
    ASSERT_EQ(velk_provider_activate(&provider), VELK_OK);
    // A zeroed configuration names no frequency and is still a valid request, as the start at the
    // end shows.
    velk_scan_configuration everything{};
    LogCapture log;
    EXPECT_EQ(velk_discover_start(m_handle, &everything, 1), VELK_ERROR);
    EXPECT_TRUE(log.contains("must be deactivated before a scan"));
    ASSERT_EQ(velk_provider_deactivate(&provider), VELK_OK);
    // The same call succeeds once the provider has stopped, so its running state was the only
    // obstacle.
    EXPECT_EQ(velk_discover_start(m_handle, &everything, 1), VELK_OK);
}

TEST_F(VelkClient, PropertiesAreSetAndRead)
{
    char* value = nullptr;
    EXPECT_EQ(velk_property_get(m_handle, VELK_PROPERTY_HIDE_RADIO, &value), VELK_ERROR_NOT_FOUND);
    ASSERT_EQ(velk_property_set(m_handle, VELK_PROPERTY_HIDE_RADIO, "true"), VELK_OK);
    ASSERT_EQ(velk_property_get(m_handle, VELK_PROPERTY_HIDE_RADIO, &value), VELK_OK);
    EXPECT_STREQ(value, "true");
    // The value read is an allocation that the caller frees.
    ruda_mem_free(value);
    // A null value is accepted, and the property then reads as not found. Both calls also work
    // without a handle.
    ASSERT_EQ(velk_property_set(nullptr, VELK_PROPERTY_HIDE_RADIO, nullptr), VELK_OK);
    EXPECT_EQ(velk_property_get(nullptr, VELK_PROPERTY_HIDE_RADIO, &value), VELK_ERROR_NOT_FOUND);
}

}
