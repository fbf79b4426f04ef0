// Channel scans: requests 260 and 264 to the provider task.
#include "velk_discover.h"

#include <algorithm>

#include "ruda_debug.h"
#include "ruda_manager.h"
#include "ruda_manager_internal.h"
#include "ruda_mem.h"
#include "velk_msg.h"

namespace {

// The provider task answers a scan request at once; a tune in progress may
// keep it busy for some seconds first.
constexpr unsigned kStartReplyMs = 15000;
// Cancelling waits a third as long as starting: 5 s against 15 s.
constexpr unsigned kCancelReplyMs = 5000;

// The task of the first provider record; 0 when no provider plug-in is loaded.
int providerTask()
{
    void** records = nullptr;
    int count = 0;
    ruda_manager_get_interfaces(VELK_INTERFACE_PROVIDER, &records, &count);
    int task = count > 0 ? static_cast<velk_provider_interface*>(records[0])->task_id : 0;
    // Frees the array of record pointers, not the records it points to.
    ruda_mem_free(records);
    return task;
}

// Tells whether an active provider is assigned to the task. The whole list is checked, since more
// than one entry may name the same task; an empty list gives false.
bool providerRuns(int taskId)
{
    ruda_manager_provider* providers = nullptr;
    int count = 0;
    ruda_manager_get_providers(&providers, &count);
    bool runs = false;
    for (int i = 0; i < count; ++i)
        runs = runs || (providers[i].task_id == taskId && providers[i].active);
    ruda_mem_free(providers);
    return runs;
}

// Matches a report by its sender alone. The user pointer leads to the caller's task id, which must
// stay alive until the wait for the report is over.
int fromTask(const ruda_message* report, void* user)
{
    return report->sender == *static_cast<int*>(user);
}

}

extern "C" {

// Copies the configuration into a request, posts it to the provider task and waits for the answer
// on the caller's own queue. VELK_OK means that the provider accepted the scan, not that it has
// finished, so the running mark stays set on return.
int velk_discover_start(velk_handle, const velk_scan_configuration* configuration, int)
{
    // A count of 0 passes and is sent as a request without entries. The upper bound keeps the copy
    // loop below inside the request's entry array.
    if (!configuration || configuration->count < 0 || configuration->count > VELK_SCAN_CONFIGURATION_ENTRIES)
        return VELK_ERROR_INVALID_ARGUMENT;
    int task = providerTask();
    if (!task) {
        ruda_debug_log("velk_discover_start: no provider to scan with");
        return VELK_ERROR;
    }
    // The task takes a scan request only while idle; anything else would go
    // unanswered.
    if (ruda_manager_internal::scanRunning()) {
        ruda_debug_log("velk_discover_start: a scan runs already");
        return VELK_ERROR;
    }
    if (providerRuns(task)) {
        ruda_debug_log("velk_discover_start: the provider runs; it must be deactivated before a scan");
        return VELK_ERROR;
    }
    auto* request = static_cast<velk_msg_discover_start_request*>(
        ruda_msg_alloc(VELK_MSG_PROVIDER_DISCOVER_START_REQUEST, sizeof(velk_msg_discover_start_request)));
    if (!request)
        return VELK_ERROR;
    request->count = configuration->count;
    for (int i = 0; i < configuration->count; ++i) {
        const velk_scan_entry& entry = configuration->entries[i];
        request->entries[i] = velk_msg_scan_entry{static_cast<uint32_t>(entry.frequency),
                                                  static_cast<uint32_t>(entry.bandwidth),
                                                  {entry.reserved[0], entry.reserved[1]}};
    }
    // An answer to an earlier request that came too late must not answer this one.
    ruda_message* stale = nullptr;
    // Each pass takes and frees one leftover answer; the loop ends when a wait of 1 ms finds none.
    while (ruda_msg_recv_specific(&stale, VELK_MSG_PROVIDER_DISCOVER_START_RESPONSE, 1) == RUDA_OK && stale) {
        ruda_mem_free(stale);
        stale = nullptr;
    }
    // Marked before the request leaves: a scan may end before its answer is read.
    ruda_manager_internal::scanStarted();
    // After a successful post the request is no longer freed here. After a failed one it still
    // belongs to this function, and the running mark must be taken back, or the next start would
    // be turned away as a second scan.
    if (ruda_msg_post(task, &request->header) != RUDA_OK) {
        ruda_mem_free(request);
        ruda_manager_internal::scanEnded();
        return VELK_ERROR;
    }
    ruda_message* reply = nullptr;
    int received = ruda_msg_recv_specific(&reply, VELK_MSG_PROVIDER_DISCOVER_START_RESPONSE, kStartReplyMs);
    // The size is checked before the cast, so the failed field is not read past the end of a short
    // reply. A timeout, a short reply and a non-zero failed field all count as not started.
    bool started = received == RUDA_OK && reply && reply->size >= sizeof(velk_msg_discover_start_response) &&
                   reinterpret_cast<velk_msg_discover_start_response*>(reply)->failed == 0;
    ruda_mem_free(reply);
    if (!started) {
        ruda_manager_internal::scanEnded();
        ruda_debug_log("velk_discover_start: the provider %s the scan of %d frequencies",
                       received == RUDA_OK ? "refused" : "did not answer", configuration->count);
        return VELK_ERROR;
    }
    return VELK_OK;
}

// Asks the provider task to end the running scan and waits up to 5 s for its answer. Unlike the
// start, the answer is awaited through the manager and not on the caller's queue. The running mark
// is left as it is.
int velk_discover_cancel(velk_handle)
{
    int task = providerTask();
    if (!task || !ruda_manager_internal::scanRunning()) {
        ruda_debug_log_category(RUDA_DEBUG_INFO, "velk_discover_cancel: no scan runs");
        return VELK_ERROR;
    }
    ruda_manager_expectation* expectation = nullptr;
    // Registered before the request is posted, so that a quick answer already finds its
    // expectation.
    ruda_manager_expect_report(VELK_MSG_PROVIDER_DISCOVER_CANCEL_RESPONSE, fromTask, &task, &expectation);
    auto* request = static_cast<ruda_message*>(ruda_msg_alloc(VELK_MSG_PROVIDER_DISCOVER_CANCEL_REQUEST,
                                                              sizeof(ruda_message)));
    // The request names the manager's task as its sender, which is where the expectation above
    // waits for the answer.
    bool posted = request && ruda_msg_post_with_task_id(task, request, VELK_TASK_MANAGER) == RUDA_OK;
    if (request && !posted)
        ruda_mem_free(request);
    ruda_message* reply = nullptr;
    // The wait is made even when nothing was posted, with a timeout of 0, so that the expectation
    // is not left behind pointing at the local task id.
    int waited = ruda_manager_wait_report(expectation, posted ? kCancelReplyMs : 0, &reply);
    ruda_mem_free(reply);
    if (!posted || waited != RUDA_OK) {
        ruda_debug_log("velk_discover_cancel: the provider did not answer");
        return VELK_ERROR;
    }
    return VELK_OK;
}

}
