// Opening and closing feeds: a request to the provider's task and a wait for
// its answer, which reaches the manager and is handed over by it.
#include <atomic>

#include "ruda_debug.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "velk_esg.h"
#include "velk_msg.h"

namespace {

// The answer may need a retune of the receiver (up to about 9 s) first.
constexpr unsigned kAnswerWaitMs = 20000;

// Shared by all threads that open or close feeds, so that concurrent calls get different numbers.
std::atomic<uint32_t> g_calls{0};

// Identifies one request. The request value comes from the client and may repeat, so the call
// number is needed to tell apart two requests with the same value.
struct Call {
    int32_t requestValue;
    uint32_t call;
};

// Matches an answer by both numbers. An answer to an earlier call that timed out carries an older
// call number and is passed over. Reports too short to hold the two fields are refused before they
// are read.
int isAnswerTo(const ruda_message* report, void* user)
{
    const auto* call = static_cast<const Call*>(user);
    if (report->size < sizeof(velk_msg_feeds_response))
        return 0;
    const auto* answer = reinterpret_cast<const velk_msg_feeds_response*>(report);
    return answer->request_value == call->requestValue && answer->call == call->call;
}

// Common path of opening and closing; only the message ids differ. The feeds are checked first,
// then the expectation is registered, the request posted and the answer awaited.
int request(int requestId, int answerId, const velk_esg_object* feeds, int count, int requestValue)
{
    // The upper bound keeps the id copy below inside the message's fixed array.
    if (!feeds || count <= 0 || count > VELK_FEEDS_MAX)
        return VELK_ERROR_INVALID_ARGUMENT;
    const velk_esg_interface* esg = nullptr;
    for (int i = 0; i < count; ++i) {
        const auto* owner = static_cast<const velk_object_owner*>(feeds[i].owner);
        if (feeds[i].type != VELK_OBJECT_FEED || !owner || owner->kind != VELK_OWNER_PROVIDER || !owner->table)
            return VELK_ERROR_INVALID_ARGUMENT;
        const auto* table = static_cast<const velk_esg_interface*>(owner->table);
        if (esg && table != esg)
            return VELK_ERROR_INVALID_ARGUMENT; // feeds of one provider per request
        esg = table;
    }

    // With the counter at 0, the first request gets call number 1 and the next one 2. The struct
    // lives on this stack, so the function must not return before the wait is over.
    Call call{requestValue, g_calls.fetch_add(1) + 1};
    ruda_manager_expectation* expectation = nullptr;
    if (ruda_manager_expect_report(answerId, isAnswerTo, &call, &expectation) != RUDA_OK)
        return VELK_ERROR;
    auto* message = static_cast<velk_msg_feeds_request*>(ruda_msg_alloc(requestId, sizeof(velk_msg_feeds_request)));
    if (message) {
        for (int i = 0; i < count; ++i)
            message->feed_ids[i] = feeds[i].id;
        message->count = count;
        message->request_value = requestValue;
        message->call = call.call;
        // Only a failed post leaves the message to be freed here. After a successful one the
        // pointer serves just as a sign that the request is on its way.
        if (ruda_msg_post(esg->task_id, &message->header) != RUDA_OK) {
            ruda_mem_free(message);
            message = nullptr;
        }
    }
    ruda_message* report = nullptr;
    // The expectation is waited on even when nothing was posted, but then for 1 ms instead of 20
    // s.
    int waited = ruda_manager_wait_report(expectation, message ? kAnswerWaitMs : 1, &report);
    if (waited != RUDA_OK || !report) {
        ruda_debug_log("velk_feeds: provider task %d did not answer request %d", esg->task_id, requestId);
        ruda_mem_free(report);
        return VELK_ERROR;
    }
    // The cast needs no size check here, since isAnswerTo refuses shorter reports.
    int failed = reinterpret_cast<velk_msg_feeds_response*>(report)->failed;
    ruda_mem_free(report);
    return failed ? VELK_ERROR : VELK_OK;
}

}

extern "C" {

int velk_feeds_open(const velk_esg_object* feeds, int count, int request_value)
{
    return request(VELK_MSG_PROVIDER_FEEDS_OPEN_REQUEST, VELK_MSG_PROVIDER_FEEDS_OPEN_RESPONSE, feeds, count,
                   request_value);
}

int velk_feeds_close(const velk_esg_object* feeds, int count, int request_value)
{
    return request(VELK_MSG_PROVIDER_FEEDS_CLOSE_REQUEST, VELK_MSG_PROVIDER_FEEDS_CLOSE_RESPONSE, feeds, count,
                   request_value);
}

}
