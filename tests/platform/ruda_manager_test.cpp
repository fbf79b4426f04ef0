/*
 * Runs the manager against temporary directories and checks what comes out of it. A test posts
 * records to the manager's queue as the provider task; the manager turns them into client events,
 * routes them to a task's queue or hands them to a waiter. Client events land in g_events through
 * one callback, and events() waits until the manager has caught up before it takes them out. The
 * fixture starts the manager before each test, and restart() keeps the same data directory, so
 * what was stored can be read back in a second run.
 */
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "ruda_db.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_msg.h"
#include "ruda_time.h"
#include "velk_init.h"
#include "velk_interface.h"
#include "velk_msg.h"
#include "velk_property.h"

namespace {

// Stands for a provider task in these tests: reports are posted as this id
// and requests to it wait in its queue.
constexpr int kProviderTask = 16;

// Guards g_events between the callback and the test body. SetUp clears the list without it, since
// the manager is not started until after that.
std::mutex g_eventsMutex;
std::vector<velk_event_data> g_events;

// Stores the record by value, so a test can look at it after the callback has returned.
void collect(velk_event_data* event, void*)
{
    std::lock_guard<std::mutex> lock(g_eventsMutex);
    g_events.push_back(*event);
}

// One callback serves every kind, so g_events keeps the order across kinds and a test tells them
// apart by id. An event kind with no entry here has no callback to put it in g_events.
const velk_callback_entry kEvents[] = {
    {VELK_EVENT_FRONTEND_FOUND, collect},    {VELK_EVENT_FRONTEND_LOST, collect},
    {VELK_EVENT_STATISTICS, collect},        {VELK_EVENT_DISCOVER_PROGRESS, collect},
    {VELK_EVENT_DISCOVER_FINISHED, collect}, {VELK_EVENT_FEEDS_CHANGED, collect},
    {VELK_EVENT_PROGRAMS_CHANGED, collect},
};

class RudaManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_events.clear();
        start();
    }
    // A test can stop early between velk_deinit and the next start, with m_handle already null;
    // the check keeps the handle from being closed twice. The clock offset is set back because it
    // would otherwise carry over into the next test in the same process.
    void TearDown() override
    {
        if (m_handle)
            velk_deinit(m_handle);
        ruda_time_set_offset(0);
    }
    // An ASSERT in a helper leaves only that helper. After a failed start within a test body the
    // test goes on, already marked as failed; a failure during SetUp keeps the body from running.
    void start()
    {
        ASSERT_EQ(velk_init(&m_handle, 0, m_data.path().c_str(), m_lib.path().c_str(), kEvents,
                            sizeof kEvents / sizeof kEvents[0], nullptr),
                  RUDA_OK);
        ASSERT_EQ(velk_allow_updates(m_handle), RUDA_OK);
    }
    // m_data stays the same across the two runs, so stored properties and providers are found
    // again, while whatever the manager held only for one run is gone.
    void restart()
    {
        ASSERT_EQ(velk_deinit(m_handle), RUDA_OK);
        m_handle = nullptr;
        start();
    }

    // Posts a report to the manager as the provider task would.
    template <typename Record>
    void report(Record* record)
    {
        // The record belongs to the message system from here on: no test frees or touches one
        // after posting it.
        ASSERT_EQ(ruda_msg_post_with_task_id(VELK_TASK_MANAGER, &record->header, kProviderTask), RUDA_OK);
    }

    std::vector<velk_event_data> events()
    {
        // The manager handles reports in order: once a marker posted after
        // them comes back, every event they make has been queued.
        constexpr int kMarker = 7777;
        ruda_manager_expectation* expectation = nullptr;
        // The expectation has to stand before the marker is posted. A report that nobody waits for
        // is not kept, so a marker handled too early would be lost and the wait would run its full
        // five seconds. With no match function, the id alone decides.
        ruda_manager_expect_report(kMarker, nullptr, nullptr, &expectation);
        ruda_msg_post(VELK_TASK_MANAGER, static_cast<ruda_message*>(ruda_msg_alloc(kMarker, sizeof(ruda_message))));
        ruda_message* marker = nullptr;
        EXPECT_EQ(ruda_manager_wait_report(expectation, 5000, &marker), RUDA_OK);
        ruda_mem_free(marker);
        // Queued is not yet delivered: this second wait lets the callbacks finish before g_events
        // is read.
        EXPECT_EQ(ruda_manager_wait_client_events(5000), RUDA_OK);
        std::lock_guard<std::mutex> lock(g_eventsMutex);
        // Copying and clearing under one lock means each call returns only what came since the
        // last one. The discovery test relies on it: seven events first, then one.
        std::vector<velk_event_data> out = g_events;
        g_events.clear();
        return out;
    }

    TempDir m_data, m_lib;
    // Null while no manager runs; TearDown goes by this.
    velk_handle m_handle = nullptr;
};

// Allocates a message of the record's size with its id filled in. Tests set only the fields they
// need and count on the rest being zero: the report named lost never sets present and must read as
// a receiver that is gone.
template <typename Record>
Record* make(int id)
{
    return static_cast<Record*>(ruda_msg_alloc(id, sizeof(Record)));
}

TEST_F(RudaManager, InterfaceRecordsComeBackInRegistrationOrder)
{
    void* records[3];
    // The loop variable is a reference to the pointer, so the assignment fills the array itself.
    // The blocks have no meaningful content, as only their addresses are compared.
    for (void*& record : records) {
        record = ruda_mem_calloc(8);
        ASSERT_EQ(ruda_manager_register_interface(VELK_INTERFACE_RECEIVER, record), RUDA_OK);
    }
    void** got = nullptr;
    int count = 0;
    ASSERT_EQ(ruda_manager_get_interfaces(VELK_INTERFACE_RECEIVER, &got, &count), RUDA_OK);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(got[i], records[i]);
    // Only the array is freed. Its entries are the very pointers that were registered, not copies
    // of the records.
    ruda_mem_free(got);
    // A kind with no records is a success with count 0 and a null array. The call has to overwrite
    // got, which still points to the array just freed.
    ASSERT_EQ(ruda_manager_get_interfaces(VELK_INTERFACE_PLAYER, &got, &count), RUDA_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(got, nullptr);
}

TEST_F(RudaManager, PropertyChangesReachListenersAndSurviveARestart)
{
    constexpr int kListener = 930;
    ASSERT_EQ(ruda_manager_property_listener_add(12, kListener), RUDA_OK);
    ruda_manager_property_listener_add(12, kListener); // once per task
    char* text = nullptr;
    EXPECT_EQ(ruda_manager_get_property(12, &text), RUDA_ERROR_NOT_FOUND);

    ruda_manager_set_property(12, "true");
    ruda_manager_set_property(12, "true"); // no change, no message
    // The apostrophe would end an SQL string literal if the value were pasted into a statement as
    // it is. Reading it back after the restart shows that it went into the database whole.
    ruda_manager_set_property(13, "it's"); // nobody listens
    ruda_message* message = nullptr;
    ASSERT_EQ(ruda_msg_recv_specific_with_task_id(&message, VELK_MSG_MANAGER_PROPERTY_CHANGED_EVENT, 1000, kListener),
              RUDA_OK);
    EXPECT_EQ(reinterpret_cast<velk_msg_property_changed*>(message)->property_id, 12);
    EXPECT_EQ(message->sender, VELK_TASK_MANAGER);
    ruda_mem_free(message);
    // One message was taken out, so an empty queue settles three things at once: the second
    // registration added no second message, setting the same value again sent none, and property
    // 13 sent none to this task.
    EXPECT_EQ(ruda_msg_queue_length(kListener), 0);

    restart();
    ASSERT_EQ(ruda_manager_get_property(13, &text), RUDA_OK);
    EXPECT_STREQ(text, "it's");
    ruda_mem_free(text);
    ruda_manager_set_property(13, nullptr);
    EXPECT_EQ(ruda_manager_get_property(13, &text), RUDA_ERROR_NOT_FOUND);
    // The stored value is "true", so this is a real change that a listener still registered would
    // hear about.
    ruda_manager_set_property(12, "false");
    EXPECT_EQ(ruda_msg_queue_length(kListener), 0) << "listeners belong to one run";
}

// The recordings folder inside the data directory is stored relative to it:
// a data directory copied elsewhere names its own folder; one outside stays
// as it is, and so does an absolute value stored before.
TEST_F(RudaManager, AFolderInsideTheDataDirectoryFollowsItsCopy)
{
    const std::string outside = m_lib.file("elsewhere");
    // Each pair is the value set and the value expected back, with "{data}" standing for the data
    // directory in use when it is read. The second and third differ only in a trailing slash,
    // which is dropped. The "-sibling" path begins with the same characters as the data directory
    // but lies outside it, so comparing prefixes without looking for a path separator would
    // wrongly make it relative.
    const std::pair<std::string, std::string> cases[] = {
        {m_data.path(), "{data}"},
        {m_data.file("recordings"), "{data}/recordings"},
        {m_data.file("recordings/"), "{data}/recordings"},
        {m_data.path() + "-sibling/recordings", m_data.path() + "-sibling/recordings"},
        {outside, outside},
    };
    TempDir copies;
    int n = 0;
    for (const auto& [value, expected] : cases) {
        ASSERT_EQ(ruda_manager_set_property(VELK_PROPERTY_RECORDINGS_PATH, value.c_str()), RUDA_OK);
        // The manager is stopped before its directory is copied, so no file changes during the
        // copy.
        ASSERT_EQ(velk_deinit(m_handle), RUDA_OK);
        m_handle = nullptr;
        std::string copy = copies.file(std::to_string(n++));
        std::filesystem::copy(m_data.path(), copy, std::filesystem::copy_options::recursive);
        // The copy runs without callbacks, as only the property is of interest here.
        ASSERT_EQ(velk_init(&m_handle, 0, copy.c_str(), m_lib.path().c_str(), nullptr, 0, nullptr), RUDA_OK);
        char* text = nullptr;
        ASSERT_EQ(ruda_manager_get_property(VELK_PROPERTY_RECORDINGS_PATH, &text), RUDA_OK);
        std::string want = expected;
        // rfind from position 0 tests for a prefix, and 6 is the length of "{data}". For the
        // second case "{data}/recordings" becomes the path of the copy followed by "/recordings".
        if (want.rfind("{data}", 0) == 0)
            want.replace(0, 6, copy);
        EXPECT_EQ(std::string(text), want) << value;
        ruda_mem_free(text);
        ASSERT_EQ(velk_deinit(m_handle), RUDA_OK);
        // Back to the original directory, so the next case sets its value there and not in the
        // copy.
        start();
    }

    // A value stored absolute by an earlier version reads as it is.
    ruda_db_t* db = nullptr;
    ASSERT_EQ(velk_deinit(m_handle), RUDA_OK);
    m_handle = nullptr;
    ASSERT_EQ(ruda_db_open(m_data.file("manager.dat").c_str(), &db, 0), RUDA_OK);
    // Writes the row directly, past ruda_manager_set_property and whatever it does to a path. The
    // row exists because the loop stored this property; an UPDATE that matches no row would change
    // nothing and still succeed.
    ASSERT_EQ(ruda_db_execute(db, "UPDATE property SET value = '/old/data' WHERE id = 11;", nullptr), RUDA_OK);
    ruda_db_close(db);
    start();
    char* text = nullptr;
    ASSERT_EQ(ruda_manager_get_property(VELK_PROPERTY_RECORDINGS_PATH, &text), RUDA_OK);
    EXPECT_STREQ(text, "/old/data");
    ruda_mem_free(text);
}

int g_tablesMade = 0;
// Runs again after the restart on a database that already has the table. Without IF NOT EXISTS
// that second run would fail. It also leaves the rows in place, which the test counts later.
int makeTables(ruda_db_t* db)
{
    g_tablesMade++;
    return ruda_db_execute(db, "CREATE TABLE IF NOT EXISTS program (id INTEGER, name TEXT);", nullptr);
}

TEST_F(RudaManager, ProvidersAndTheirDatabasesSurviveARestart)
{
    // Called once per run, as the manager needs the interface record, and with it create_db,
    // registered anew after a restart. Each call allocates its own record and leaves it with the
    // manager.
    auto registerGuide = [] {
        auto* esg = static_cast<velk_esg_interface*>(ruda_mem_calloc(sizeof(velk_esg_interface)));
        esg->name = "SBTVD";
        esg->provider_type = VELK_PROVIDER_TYPE_SBTVD;
        esg->create_db = makeTables;
        ruda_manager_register_interface(VELK_INTERFACE_ESG, esg);
    };
    // The counter is a global, so it starts from zero here even if the test is repeated in one
    // process.
    g_tablesMade = 0;
    registerGuide();
    int id = -1;
    ruda_db_t* db = nullptr;
    ASSERT_EQ(ruda_manager_add_provider(VELK_PROVIDER_TYPE_SBTVD, "SBTVD", &id, &db), RUDA_OK);
    ASSERT_NE(db, nullptr);
    // Adding the provider has already opened its database and called makeTables, so the INSERT
    // below finds its table.
    EXPECT_EQ(g_tablesMade, 1);
    ASSERT_EQ(ruda_db_execute(db, "INSERT INTO program (id, name) VALUES (1, 'Canal');", nullptr), RUDA_OK);
    ASSERT_EQ(ruda_manager_set_provider_attribute(id, "VELK_PROPERTY_CHAR_ENCODING", "UTF-8", 0), RUDA_OK);

    restart();
    registerGuide();
    ruda_manager_provider* providers = nullptr;
    int count = 0;
    ASSERT_EQ(ruda_manager_get_providers(&providers, &count), RUDA_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(providers[0].id, id);
    EXPECT_EQ(providers[0].type, VELK_PROVIDER_TYPE_SBTVD);
    EXPECT_STREQ(providers[0].name, "SBTVD");
    // One call frees the whole list, names included.
    ruda_mem_free(providers);
    ASSERT_EQ(ruda_manager_get_provider(id, nullptr, &db), RUDA_OK);
    // The second call of makeTables comes from this run's first open of the same database; the
    // count of 1 was from the run before.
    EXPECT_EQ(g_tablesMade, 2) << "each first open lets the provider make what is missing";
    ruda_db_result_t* rows = nullptr;
    ASSERT_EQ(ruda_db_execute(db, "SELECT name FROM program;", &rows), RUDA_OK);
    int found = 0;
    ruda_db_result_num_rows(rows, &found);
    EXPECT_EQ(found, 1);
    ruda_db_result_free(rows);
    char* value = nullptr;
    ASSERT_EQ(ruda_manager_get_provider_attribute(id, "VELK_PROPERTY_CHAR_ENCODING", &value), RUDA_OK);
    EXPECT_STREQ(value, "UTF-8");
    ruda_mem_free(value);
    // Only one provider exists, so the next id is sure to be unknown.
    EXPECT_EQ(ruda_manager_get_provider(id + 1, nullptr, &db), RUDA_ERROR_NOT_FOUND);
}

TEST_F(RudaManager, ReportsBecomeClientEvents)
{
    auto* found = make<velk_msg_receiver_present>(VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT);
    found->present = 1;
    report(found);
    auto* progress = make<velk_msg_discover_progress>(VELK_MSG_PROVIDER_DISCOVER_PROGRESS_EVENT);
    progress->percent = 50;
    progress->frequency = 473000000;
    progress->count = 2;
    std::strcpy(progress->names[0], "Canal 1");
    std::strcpy(progress->names[1], "Canal 2");
    report(progress);
    auto* second = make<velk_msg_discover_progress>(VELK_MSG_PROVIDER_DISCOVER_PROGRESS_EVENT);
    // This report adds to the names of the one before. The event holds 40: "Canal 1" and "Canal 2"
    // stay in places 0 and 1, "S0" follows in place 2, and 38 of the new names fit. The count of
    // 70 is larger than the names array of the record, so it must not be used as a loop limit
    // unchecked.
    second->percent = 100;
    second->frequency = 479000000;
    second->count = 70; // more services than names fit
    for (int i = 0; i < VELK_DISCOVER_MAX_NAMES; ++i)
        std::snprintf(second->names[i], VELK_DISCOVER_NAME_SIZE, "S%d", i);
    report(second);
    // Carries no names itself; the event made from it shows the 40 collected during the scan.
    report(make<velk_msg_value>(VELK_MSG_PROVIDER_DISCOVER_FINISHED_EVENT));
    auto* pmt = make<velk_msg_pmt_updated>(VELK_MSG_PROVIDER_PMT_UPDATED_EVENT);
    pmt->one = 1;
    pmt->program_id = 12;
    report(pmt);
    auto* changed = make<velk_msg_events_changed>(VELK_MSG_PROVIDER_EVENTS_CHANGED_EVENT);
    changed->provider_id = 3;
    changed->count = 2;
    changed->program_ids[0] = 5;
    changed->program_ids[1] = 9;
    report(changed);
    auto* lost = make<velk_msg_receiver_present>(VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT);
    report(lost);

    std::vector<velk_event_data> got = events();
    // Seven reports make seven events in the order of posting, so each index below belongs to the
    // report at the same place above.
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].id, VELK_EVENT_FRONTEND_FOUND);
    EXPECT_EQ(got[1].id, VELK_EVENT_DISCOVER_PROGRESS);
    EXPECT_EQ(got[1].u.discover.progress, 50u);
    EXPECT_EQ(got[1].u.discover.frequency, 473000000u);
    EXPECT_EQ(got[1].u.discover.count, 2u);
    EXPECT_STREQ(got[1].u.discover.names[1], "Canal 2");
    EXPECT_EQ(got[2].u.discover.count, 40u) << "the names so far, as many as the record holds";
    EXPECT_STREQ(got[2].u.discover.names[2], "S0");
    EXPECT_EQ(got[3].id, VELK_EVENT_DISCOVER_FINISHED);
    EXPECT_EQ(got[3].u.discover.count, 40u);
    EXPECT_STREQ(got[3].u.discover.names[0], "Canal 1");
    EXPECT_EQ(got[4].id, VELK_EVENT_FEEDS_CHANGED);
    EXPECT_EQ(got[4].u.feeds_changed.one, 1);
    EXPECT_EQ(got[4].u.feeds_changed.service_id, 12);
    EXPECT_EQ(got[5].id, VELK_EVENT_PROGRAMS_CHANGED);
    EXPECT_EQ(got[5].u.programs_changed.provider_id, 3);
    EXPECT_EQ(got[5].u.programs_changed.count, 2);
    EXPECT_EQ(got[5].u.programs_changed.service_ids[1], 9);
    EXPECT_EQ(got[6].id, VELK_EVENT_FRONTEND_LOST);
    // Starts at -1 so that a call that writes nothing would not pass for a count of 0.
    int frontends = -1;
    ruda_manager_get_frontend_count(&frontends);
    EXPECT_EQ(frontends, 0);

    // A new scan starts with no names.
    auto* next = make<velk_msg_discover_progress>(VELK_MSG_PROVIDER_DISCOVER_PROGRESS_EVENT);
    next->count = 1;
    std::strcpy(next->names[0], "Novo");
    report(next);
    got = events();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].u.discover.count, 1u);
    EXPECT_STREQ(got[0].u.discover.names[0], "Novo");
}

TEST_F(RudaManager, DriverStatisticsGoToTheProviderAndOnlyItsCopyBecomesAnEvent)
{
    auto* statistics = static_cast<velk_statistics_interface*>(ruda_mem_calloc(sizeof(velk_statistics_interface)));
    statistics->name = "SBTVD";
    // Names the task whose queue the manager routes the figures to.
    statistics->task_id = kProviderTask;
    ruda_manager_register_interface(VELK_INTERFACE_STATISTICS, statistics);

    auto* figures = make<velk_msg_statistics_response>(VELK_MSG_STATISTICS_RESPONSE);
    figures->frequency = 473142857;
    // The report counts in MHz and the event in Hz: 6 becomes 6000000. The two lock flags come out
    // as the single field locked.
    figures->bandwidth_mhz = 6;
    figures->rf_locked = 1;
    figures->demod_locked = 1;
    figures->quality = 80;
    report(figures);
    EXPECT_TRUE(events().empty()) << "the driver's own report makes no event";

    ruda_message* routed = nullptr;
    ASSERT_EQ(ruda_msg_recv_specific_with_task_id(&routed, VELK_MSG_STATISTICS_RESPONSE, 2000, kProviderTask), RUDA_OK);
    EXPECT_EQ(routed->sender, VELK_TASK_MANAGER);
    // Both posts carry kProviderTask as their sender, so the sender does not tell the driver's
    // report from the provider's copy. The received record itself has to go back, not a new one
    // made from the same figures. Posting hands it over again, so it is not freed here.
    ASSERT_EQ(ruda_msg_post_with_task_id(VELK_TASK_MANAGER, routed, kProviderTask), RUDA_OK); // forwarded unchanged
    std::vector<velk_event_data> got = events();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, VELK_EVENT_STATISTICS);
    EXPECT_EQ(got[0].u.statistics.frequency, 473142857u);
    EXPECT_EQ(got[0].u.statistics.bandwidth, 6000000u);
    EXPECT_EQ(got[0].u.statistics.locked, 1);
    EXPECT_EQ(got[0].u.statistics.quality, 80);
}

TEST_F(RudaManager, ActiveProvidersAreAskedForStatisticsEveryFiveSeconds)
{
    // From this response on the manager counts the provider as active and asks it for statistics.
    auto* started = make<velk_msg_provider_event>(VELK_MSG_PROVIDER_START_RESPONSE);
    report(started);
    events(); // handled: the five seconds count from now
    ruda_message* request = nullptr;
    // With the clock not moved, no request may come yet.
    EXPECT_EQ(ruda_msg_recv_specific_with_task_id(&request, VELK_MSG_STATISTICS_REQUEST, 300, kProviderTask),
              RUDA_ERROR_TIMEOUT);
    // Moves the clock on five seconds at a time until the request comes.
    int64_t offset = 0;
    // Returns how many steps of five seconds it took, from 1 to 3, or 0 if no request came. The
    // offset is a total and not an increment, so it keeps growing over the calls: 5 for the first
    // request, 10 for the second, and up to 25 once the provider has stopped.
    auto nextRequest = [&](unsigned waitMs) {
        for (int step = 0; step < 3; ++step) {
            ruda_time_set_offset(offset += 5);
            if (ruda_msg_recv_specific_with_task_id(&request, VELK_MSG_STATISTICS_REQUEST, waitMs, kProviderTask) ==
                RUDA_OK)
                return step + 1;
        }
        return 0;
    };
    for (int period = 1; period <= 2; ++period) {
        ASSERT_EQ(nextRequest(3000), 1) << "one period of five seconds, request " << period;
        EXPECT_EQ(request->sender, VELK_TASK_MANAGER);
        ruda_mem_free(request);
    }
    report(make<velk_msg_provider_event>(VELK_MSG_PROVIDER_STOP_RESPONSE));
    // Waits until the stop has been handled; otherwise a request could still go out when the clock
    // moves.
    events();
    EXPECT_EQ(nextRequest(300), 0) << "a stopped provider is not asked";
}

// The cast holds only because the expectation names the id of this record type. The user pointer
// is read whenever a report is compared, so the int behind it must outlive the expectation.
int sameRequestValue(const ruda_message* report, void* user)
{
    return reinterpret_cast<const velk_msg_feeds_response*>(report)->request_value == *static_cast<int*>(user);
}

TEST_F(RudaManager, AnAwaitedReportGoesToItsWaiter)
{
    int wanted = 2;
    ruda_manager_expectation* expectation = nullptr;
    ASSERT_EQ(ruda_manager_expect_report(VELK_MSG_PROVIDER_FEEDS_OPEN_RESPONSE, sameRequestValue, &wanted, &expectation),
              RUDA_OK);
    // The value that does not match comes first, so a waiter that took any report with the right
    // id would return 1.
    for (int value : {1, 2}) {
        auto* reply = make<velk_msg_feeds_response>(VELK_MSG_PROVIDER_FEEDS_OPEN_RESPONSE);
        reply->request_value = value;
        report(reply);
    }
    ruda_message* got = nullptr;
    ASSERT_EQ(ruda_manager_wait_report(expectation, 2000, &got), RUDA_OK);
    EXPECT_EQ(reinterpret_cast<velk_msg_feeds_response*>(got)->request_value, 2);
    ruda_mem_free(got);

    // Accepts any value, so it would pick up the report with value 1 if that had been stored for
    // later. On the timeout got is set to null and no longer points to the message freed above.
    ASSERT_EQ(ruda_manager_expect_report(VELK_MSG_PROVIDER_FEEDS_OPEN_RESPONSE, nullptr, nullptr, &expectation), RUDA_OK);
    EXPECT_EQ(ruda_manager_wait_report(expectation, 50, &got), RUDA_ERROR_TIMEOUT) << "the other one was not kept";
    EXPECT_EQ(got, nullptr);
}

}
