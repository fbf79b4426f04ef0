/*
 * Checks how objects are read through their owner and how answers to feed requests find their
 * callers. The first test fills the function tables of a provider and a recorder by hand, without
 * calling velk_init, and goes from services to their events and feeds. The second starts the
 * middleware and puts a task in the provider's place, so that two concurrent velk_feeds_open calls
 * travel as messages and are answered in reverse order. It ends with requests that must be
 * rejected for their arguments.
 */
#include <future>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "ruda_mem.h"
#include "ruda_task.h"
#include "velk_esg.h"
#include "velk_init.h"
#include "velk_msg.h"

namespace {

// Getters of a provider whose services are rows 3 and 4, service 3 having
// events 30 and 31 and feeds 300 and 301, service 4 nothing.
int listOf(const std::vector<int>& ids, int** out, int* count)
{
    *count = static_cast<int>(ids.size());
    *out = ids.empty() ? nullptr : static_cast<int*>(ruda_mem_calloc(ids.size() * sizeof(int)));
    for (size_t i = 0; i < ids.size(); ++i)
        (*out)[i] = ids[i];
    // An empty list is a success too, with a null array and count 0; the tests expect the caller
    // to turn that into VELK_ERROR_NO_ITEMS.
    return 0;
}
int servicesOf(ruda_db_t*, int** ids, int* count)
{
    return listOf({3, 4}, ids, count);
}
int eventsOf(ruda_db_t*, int service, int** ids, int* count)
{
    return listOf(service == 3 ? std::vector<int>{30, 31} : std::vector<int>{}, ids, count);
}
int feedsOf(ruda_db_t*, int, int service, int** ids, int* count)
{
    return listOf(service == 3 ? std::vector<int>{300, 301} : std::vector<int>{}, ids, count);
}
// Two services conflict when their ids differ. The id 99 plays a failing query, which leaves
// conflict unwritten.
int conflicting(ruda_db_t*, int service, int other, int* conflict)
{
    if (other == 99)
        return 1;
    *conflict = service != other;
    return 0;
}
int recordingFeeds(ruda_db_t*, int, uint32_t recording, uint32_t** ids, int* count)
{
    *count = 1;
    *ids = static_cast<uint32_t*>(ruda_mem_calloc(sizeof(uint32_t)));
    **ids = recording * 10;
    return 0;
}

TEST(VelkEsg, ObjectsReadThroughTheirOwner)
{
    velk_esg_interface esg{};
    esg.services_get = servicesOf;
    esg.program_events_get = eventsOf;
    esg.feeds_get = feedsOf;
    esg.check_services_for_conflicts = conflicting;
    // The owner's database is null, which works because the getters above ignore that argument.
    velk_provider_data data{{VELK_OWNER_PROVIDER, &esg, nullptr}, 1, 16};
    velk_provider provider{7, 1, 16, 0, &data};

    velk_esg_object* services = nullptr;
    int count = 0;
    ASSERT_EQ(velk_services_get(&provider, &services, &count), VELK_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(services[0].type, VELK_OBJECT_SERVICE);
    EXPECT_EQ(services[1].id, 4u);
    // Objects point at the owner instead of copying it, so data has to outlive them.
    EXPECT_EQ(services[0].owner, &data.owner);

    velk_esg_object* events = nullptr;
    ASSERT_EQ(velk_program_events_get(&services[0], &events, &count), VELK_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(events[1].type, VELK_OBJECT_PROGRAM_EVENT);
    EXPECT_EQ(events[1].id, 31u);
    ruda_mem_free(events);
    // Here events still holds the pointer freed above, so the null check shows that the outputs
    // are reset when there is nothing to return.
    EXPECT_EQ(velk_program_events_get(&services[1], &events, &count), VELK_ERROR_NO_ITEMS);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(events, nullptr);

    velk_esg_object* feeds = nullptr;
    ASSERT_EQ(velk_esg_object_feeds_get(&services[0], &feeds, &count), VELK_OK);
    EXPECT_EQ(feeds[0].type, VELK_OBJECT_FEED);
    EXPECT_EQ(feeds[1].id, 301u);
    ruda_mem_free(feeds);
    EXPECT_EQ(velk_esg_object_feeds_get(&services[1], &feeds, &count), VELK_ERROR_NO_ITEMS);

    int conflict = -1;
    EXPECT_EQ(velk_services_check_for_conflicts(&services[0], &services[1], &conflict), VELK_OK);
    EXPECT_EQ(conflict, 1);
    // The id 99 makes the getter return 1, which must surface as VELK_ERROR.
    velk_esg_object unknown{VELK_OBJECT_SERVICE, 99, &data.owner};
    EXPECT_EQ(velk_services_check_for_conflicts(&services[0], &unknown, &conflict), VELK_ERROR);
    ruda_mem_free(services);

    // A recording's feeds come from the recorder's table.
    ruda_recorder_attribute_table table{};
    table.feeds_get = recordingFeeds;
    velk_object_owner recorder{VELK_OWNER_RECORDER, &table, nullptr};
    velk_esg_object recording{VELK_OBJECT_RECORDING, 5, &recorder};
    ASSERT_EQ(velk_esg_object_feeds_get(&recording, &feeds, &count), VELK_OK);
    ASSERT_EQ(count, 1);
    // The recorder's getter multiplies the recording's id by ten: 5 gives 50.
    EXPECT_EQ(feeds[0].id, 50u);
    EXPECT_EQ(feeds[0].owner, &recorder);
    ruda_mem_free(feeds);

    velk_provider unmounted{7, 1, 16, 0, nullptr};
    EXPECT_EQ(velk_services_get(&unmounted, &services, &count), VELK_ERROR_INVALID_ARGUMENT);
    // The object's type is checked as well: a recording is not accepted where a service is needed.
    EXPECT_EQ(velk_program_events_get(&recording, &events, &count), VELK_ERROR_INVALID_ARGUMENT);
}

// A provider task that holds the first feed request until a second one has
// come, then answers the second first: each caller must still get its own
// answer although both pass the same request value. Feed 1 is refused.
struct HoldingTask {
    // Must stay the first member, because action casts the task pointer back to HoldingTask.
    ruda_task_t task{};
    // Requests kept here belong to this task until answer frees them.
    std::vector<velk_msg_feeds_request*> held;

    static void answer(velk_msg_feeds_request* request)
    {
        // The response's id is the request's id plus one.
        auto* answer = static_cast<velk_msg_feeds_response*>(
            ruda_msg_alloc(request->header.id + 1, sizeof(velk_msg_feeds_response)));
        answer->failed = request->feed_ids[0] == 1;
        answer->request_value = request->request_value;
        // Hands back the mark of the waiting call. Both requests carry the same request_value, so
        // that alone could not tell the callers apart.
        answer->call = request->call;
        ruda_msg_post(VELK_TASK_MANAGER, &answer->header);
        // Freed last, since the response is filled from the request's fields.
        ruda_mem_free(request);
    }
    static int action(ruda_task_t* raw)
    {
        auto* self = reinterpret_cast<HoldingTask*>(raw);
        self->held.push_back(reinterpret_cast<velk_msg_feeds_request*>(raw->message));
        if (self->held.size() == 2) {
            answer(self->held[1]);
            answer(self->held[0]);
            self->held.clear();
        }
        return 0;
    }
};

TEST(VelkEsg, FeedRequestsAreAnsweredToTheirOwnCaller)
{
    TempDir data, libraries;
    velk_handle handle = nullptr;
    ASSERT_EQ(velk_init(&handle, 0, data.path().c_str(), libraries.path().c_str(), nullptr, 0, nullptr), RUDA_OK);
    HoldingTask provider;
    provider.task.task_id = 40;
    ruda_task_add_state(&provider.task, 0, "RUN", nullptr, HoldingTask::action, 0);
    ASSERT_EQ(ruda_task_req_create(&provider.task), RUDA_OK);

    velk_esg_interface esg{};
    // Equals the task_id given to the provider task, so requests for this owner's feeds arrive
    // there.
    esg.task_id = 40;
    velk_object_owner owner{VELK_OWNER_PROVIDER, &esg, nullptr};
    velk_esg_object refused{VELK_OBJECT_FEED, 1, &owner}, accepted{VELK_OBJECT_FEED, 2, &owner};
    // Both calls need a thread of their own: the task answers neither until it holds two requests,
    // so running them one after the other would leave the first waiting.
    auto first = std::async(std::launch::async, [&] { return velk_feeds_open(&refused, 1, 0); });
    auto second = std::async(std::launch::async, [&] { return velk_feeds_open(&accepted, 1, 0); });
    // Which request arrives first is left open; the feed id alone decides the expected result.
    EXPECT_EQ(first.get(), VELK_ERROR);
    EXPECT_EQ(second.get(), VELK_OK);

    velk_esg_object service{VELK_OBJECT_SERVICE, 1, &owner};
    velk_esg_object many[VELK_FEEDS_MAX + 1];
    for (velk_esg_object& feed : many)
        feed = accepted;
    // None of the rejected requests below may reach the task, which would hold a lone request with
    // no second one to release it.
    EXPECT_EQ(velk_feeds_open(&service, 1, 0), VELK_ERROR_INVALID_ARGUMENT) << "not a feed";
    EXPECT_EQ(velk_feeds_open(many, 0, 0), VELK_ERROR_INVALID_ARGUMENT);
    // All the entries are valid feeds of one owner, so only the count, one above the limit, can be
    // the reason.
    EXPECT_EQ(velk_feeds_open(many, VELK_FEEDS_MAX + 1, 0), VELK_ERROR_INVALID_ARGUMENT);
    velk_esg_interface other{};
    velk_object_owner otherOwner{VELK_OWNER_PROVIDER, &other, nullptr};
    velk_esg_object mixed[2] = {accepted, {VELK_OBJECT_FEED, 3, &otherOwner}};
    EXPECT_EQ(velk_feeds_close(mixed, 2, 0), VELK_ERROR_INVALID_ARGUMENT) << "one provider per request";

    // The task goes before the middleware shuts down and before its memory, a local of this test,
    // disappears.
    ruda_task_req_destroy(&provider.task);
    EXPECT_EQ(velk_deinit(handle), RUDA_OK);
}

}
