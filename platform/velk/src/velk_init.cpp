/*
 * Starts and stops the middleware for a single client at a time. Starting opens the session, runs
 * the manager task, loads the plug-ins, registers the client's callbacks and only then tells the
 * provider tasks to initialise; stopping undoes this with the providers first. The one context is
 * the client's handle, and a mutex guards it through both sequences. A new start is possible once
 * velk_deinit has cleared it.
 */
#include "velk_init.h"

#include <mutex>
#include <string>
#include <vector>

#include "ruda_debug.h"
#include "ruda_manager.h"
#include "ruda_manager_internal.h"
#include "ruda_mem.h"
#include "ruda_task_internal.h"
#include "velk_interface.h"
#include "velk_internal.h"
#include "velk_msg.h"

// The handle given to the client. Its address is also the key under which the client's callbacks
// are registered.
struct velk_context {
    std::string client;
    // Holds only the entries that were really registered, so that velk_deinit removes just those.
    std::vector<velk_callback_entry> events;
};

namespace {

// How long velk_deinit waits for each provider to stop.
constexpr unsigned kProviderStopMs = 5000;

std::mutex g_mutex;
velk_context* g_context = nullptr;

std::vector<int> providerTasks()
{
    std::vector<int> tasks;
    void** records = nullptr;
    int count = 0;
    ruda_manager_get_interfaces(VELK_INTERFACE_PROVIDER, &records, &count);
    for (int i = 0; i < count; ++i)
        tasks.push_back(static_cast<velk_provider_interface*>(records[i])->task_id);
    ruda_mem_free(records);
    return tasks;
}

int fromSender(const ruda_message* report, void* user)
{
    return report->sender == *static_cast<int*>(user);
}

// Asks one provider task to end, waits up to 5 s for its answer and then gives the thread up to 5
// s more to finish. A silent provider is logged and does not keep the others from being stopped.
void stopProvider(int taskId)
{
    ruda_manager_expectation* expectation = nullptr;
    // Registered before the request goes out, so that a quick answer is not missed.
    ruda_manager_expect_report(VELK_MSG_PROVIDER_DEINIT_RESPONSE, fromSender, &taskId, &expectation);
    auto* request = static_cast<ruda_message*>(ruda_msg_alloc(VELK_MSG_PROVIDER_DEINIT_REQUEST, sizeof(ruda_message)));
    if (request && ruda_msg_post_with_task_id(taskId, request, VELK_TASK_MANAGER) != RUDA_OK)
        ruda_mem_free(request);
    ruda_message* reply = nullptr;
    if (ruda_manager_wait_report(expectation, kProviderStopMs, &reply) != RUDA_OK)
        ruda_debug_log("velk_deinit: provider task %d did not stop", taskId);
    ruda_mem_free(reply);
    ruda_internal::joinTask(taskId, kProviderStopMs);
}

}

extern "C" {

int velk_init(velk_handle* handle, int flags, const char* data_dir, const char* lib_dir,
              const velk_callback_entry* events, int event_count, const velk_client_info* client)
{
    if (!handle)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *handle = nullptr;
    // With an event count of 0 the table may be null.
    if (flags != 0 || !data_dir || !lib_dir || event_count < 0 || (event_count > 0 && !events))
        return RUDA_ERROR_INVALID_ARGUMENT;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_context) {
        ruda_debug_log("velk_init: the middleware runs already");
        return RUDA_ERROR;
    }
    if (!ruda_manager_internal::openSession(data_dir, lib_dir))
        return RUDA_ERROR;
    // From here on the session is open, so a failure must close it again before returning.
    if (ruda_manager_internal::startTask() != RUDA_OK) {
        ruda_manager_internal::closeSession();
        return RUDA_ERROR;
    }
    ruda_manager_internal::loadPlugins(lib_dir);

    auto* context = new velk_context;
    context->client = client && client->name ? client->name : "";
    // The client's callbacks are in place before any provider starts, so no
    // report is lost; they hear them once the client allows updates.
    for (int i = 0; i < event_count; ++i) {
        // Entries without a callback, or whose registration fails, are skipped and do not fail the
        // start.
        if (events[i].callback &&
            velk_internal::addClientCallback(context, events[i].event_id, events[i].callback) == RUDA_OK)
            context->events.push_back(events[i]);
    }
    for (int taskId : providerTasks()) {
        auto* request = static_cast<ruda_message*>(ruda_msg_alloc(VELK_MSG_PROVIDER_INIT_REQUEST, sizeof(ruda_message)));
        if (request && ruda_msg_post_with_task_id(taskId, request, VELK_TASK_MANAGER) != RUDA_OK)
            ruda_mem_free(request);
    }
    g_context = context;
    *handle = context;
    return RUDA_OK;
}

int velk_deinit(velk_handle handle)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!handle || handle != g_context)
            return RUDA_ERROR_INVALID_ARGUMENT;
        // The providers stop while the manager task still runs, because their answers are awaited
        // through it. Two providers that use up both time limits hold the lock for about 20 s.
        for (int taskId : providerTasks())
            stopProvider(taskId);
        for (const velk_callback_entry& entry : handle->events)
            velk_callback_remove(handle, entry.event_id, entry.callback, nullptr);
        // Must follow the removal of the callbacks above.
        velk_internal::forgetClient(handle);
        ruda_manager_internal::stopTask();
        ruda_manager_internal::closeSession();
        // The mounted data goes only after the providers and the manager have stopped.
        velk_internal::releaseMountedProviders();
        delete handle;
        g_context = nullptr;
    }
    // Outside the lock: a callback still delivered may call in.
    velk_internal::stopCallbackThread();
    ruda_internal::stopTimeoutThread();
    return RUDA_OK;
}

// Until this call, events for the callbacks passed to velk_init are held back.
int velk_allow_updates(velk_handle handle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!handle || handle != g_context)
        return RUDA_ERROR_INVALID_ARGUMENT;
    velk_internal::allowClient(handle);
    return RUDA_OK;
}

}
