// Providers as clients see them: listing, mounting (the data their objects
// are read through) and starting and stopping their tasks.
#include <map>
#include <mutex>

#include "ruda_debug.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "velk_internal.h"
#include "velk_msg.h"
#include "velk_provider.h"

namespace {

// How long a start or stop waits for the provider task's report.
constexpr unsigned kProviderReplyMs = 5000;

// Mounted data by provider id. Objects handed out through a mount name the
// data as their owner and may outlive the client's record, so the data stays
// until the session ends.
std::mutex g_mountMutex;
// Guarded by g_mountMutex. A provider has at most one entry, which all its mounts share.
std::map<int, velk_provider_data*> g_mounted;

// Finds the first service-guide record for the provider type, or null. Only the array of pointers
// is freed; the record itself is returned and stays in use as the owner's table.
const velk_esg_interface* guideFor(int providerType)
{
    void** records = nullptr;
    int count = 0;
    ruda_manager_get_interfaces(VELK_INTERFACE_ESG, &records, &count);
    const velk_esg_interface* found = nullptr;
    for (int i = 0; i < count && !found; ++i) {
        auto* guide = static_cast<const velk_esg_interface*>(records[i]);
        if (guide->provider_type == providerType)
            found = guide;
    }
    ruda_mem_free(records);
    return found;
}

// What a report must match. It lives on the stack of startOrStop, which waits for the report
// before it returns.
struct ReportKey {
    int taskId;
    int providerId;
};

// The sender alone does not settle which provider a report is about, so the provider id is
// compared as well.
int fromProvider(const ruda_message* report, void* user)
{
    const auto* key = static_cast<const ReportKey*>(user);
    const auto* event = reinterpret_cast<const velk_msg_provider_event*>(report);
    return report->sender == key->taskId && event->provider_id == key->providerId;
}

// Posts the request as the manager does and waits for the task's report to it.
int startOrStop(const velk_provider* provider, ruda_manager_provider& known, bool start)
{
    ReportKey key{known.task_id, provider->id};
    ruda_manager_expectation* expectation = nullptr;
    // Registered before the request is posted; a fast task could otherwise report before anyone
    // waits.
    ruda_manager_expect_report(start ? VELK_MSG_PROVIDER_START_RESPONSE : VELK_MSG_PROVIDER_STOP_RESPONSE,
                               fromProvider, &key, &expectation);
    ruda_message* request = nullptr;
    if (start) {
        auto* startRequest = static_cast<velk_msg_provider_start_request*>(
            ruda_msg_alloc(VELK_MSG_PROVIDER_START_REQUEST, sizeof(velk_msg_provider_start_request)));
        if (startRequest) {
            startRequest->provider_id = provider->id;
            // Reads the mounted data, so a provider must be mounted before it is started. The stop
            // request below is a bare header and needs no mount.
            startRequest->database = provider->data->owner.database;
            request = &startRequest->header;
        }
    } else {
        request = static_cast<ruda_message*>(ruda_msg_alloc(VELK_MSG_PROVIDER_STOP_REQUEST, sizeof(ruda_message)));
    }
    // A failed post leaves the request with this function. Setting the pointer to null afterwards
    // makes the code below treat it like a failed allocation.
    if (request && ruda_msg_post_with_task_id(known.task_id, request, VELK_TASK_MANAGER) != RUDA_OK) {
        ruda_mem_free(request);
        request = nullptr;
    }
    ruda_message* report = nullptr;
    // Without a posted request the wait gets a timeout of 0 instead of 5 s. The arrival of a
    // matching report counts as success; nothing else in it is read.
    int waited = ruda_manager_wait_report(expectation, request ? kProviderReplyMs : 0, &report);
    ruda_mem_free(report);
    if (!request || waited != RUDA_OK) {
        ruda_debug_log("velk_provider_%s: provider %d (task %d) did not %s", start ? "activate" : "deactivate",
                       provider->id, known.task_id, start ? "start" : "stop");
        return VELK_ERROR;
    }
    return VELK_OK;
}

}

namespace velk_internal {

// Call it once no object handed out through a mount is in use any more, since those objects point
// into the data freed here.
void releaseMountedProviders()
{
    std::lock_guard<std::mutex> lock(g_mountMutex);
    for (auto& entry : g_mounted)
        ruda_mem_free(entry.second);
    g_mounted.clear();
}

}

extern "C" {

int velk_providers_get(velk_handle, velk_provider** providers, int* count)
{
    if (!providers || !count)
        return VELK_ERROR_INVALID_ARGUMENT;
    *providers = nullptr;
    *count = 0;
    ruda_manager_provider* known = nullptr;
    int knownCount = 0;
    if (ruda_manager_get_providers(&known, &knownCount) != RUDA_OK)
        return VELK_ERROR;
    // Counted first, so that the array is allocated at its exact size. The copy loop below must
    // use the same test, or it would write past the end. With task ids 7, 0 and 9 the count is 2
    // and the middle provider is left out.
    int loaded = 0;
    for (int i = 0; i < knownCount; ++i)
        loaded += known[i].task_id != 0 ? 1 : 0;
    if (loaded == 0) {
        ruda_mem_free(known);
        return VELK_ERROR_NO_ITEMS;
    }
    auto* out = static_cast<velk_provider*>(ruda_mem_calloc(sizeof(velk_provider) * static_cast<size_t>(loaded)));
    if (!out) {
        ruda_mem_free(known);
        return VELK_ERROR;
    }
    // A provider whose plug-in is not loaded has no task to run it.
    int at = 0;
    for (int i = 0; i < knownCount; ++i) {
        // The last member is the mount data: it starts as null, so each provider in a fresh list
        // has to be mounted before it can be activated.
        if (known[i].task_id != 0)
            out[at++] = velk_provider{known[i].type, known[i].id, known[i].task_id, 0, nullptr};
    }
    ruda_mem_free(known);
    *providers = out;
    *count = loaded;
    return VELK_OK;
}

// Ties the client's record to data shared by all mounts of the same provider. The database and the
// guide record are both looked up before the map is touched, so a failure there leaves no entry
// behind.
int velk_provider_mount(velk_provider* provider)
{
    if (!provider)
        return VELK_ERROR_INVALID_ARGUMENT;
    ruda_manager_provider known{};
    ruda_db_t* database = nullptr;
    if (ruda_manager_get_provider(provider->id, &known, &database) != RUDA_OK || !database) {
        ruda_debug_log("velk_provider_mount: the database of provider %d cannot be opened", provider->id);
        return VELK_ERROR;
    }
    const velk_esg_interface* guide = guideFor(provider->type);
    if (!guide) {
        ruda_debug_log("velk_provider_mount: no service-guide record serves provider type %d", provider->type);
        return VELK_ERROR;
    }
    std::lock_guard<std::mutex> lock(g_mountMutex);
    // A reference into the map: a new id gets a null entry, which is filled just below. On a
    // repeated mount it refers to the existing block.
    velk_provider_data*& data = g_mounted[provider->id];
    if (!data)
        data = static_cast<velk_provider_data*>(ruda_mem_calloc(sizeof(velk_provider_data)));
    if (!data) {
        // Removes the null entry again, so that the map holds only real data.
        g_mounted.erase(provider->id);
        return VELK_ERROR;
    }
    // Written again on each mount but in the same block, so objects from earlier mounts keep a
    // valid owner and see the new values.
    data->owner = velk_object_owner{VELK_OWNER_PROVIDER, guide, database};
    data->provider_id = provider->id;
    // The manager's current task id is preferred; the one in the client's record is used only when
    // the manager has none.
    data->task_id = known.task_id ? known.task_id : provider->task_id;
    provider->data = data;
    return VELK_OK;
}

int velk_provider_unmount(velk_provider* provider)
{
    if (!provider || !provider->data)
        return VELK_ERROR_INVALID_ARGUMENT;
    // Only the client's record lets go of the data. The block stays in the map for objects already
    // handed out and for the next mount.
    provider->data = nullptr;
    return VELK_OK;
}

// Succeeds at once when the provider is already active. Otherwise it needs a mounted provider with
// a task and waits for the task's report.
int velk_provider_activate(velk_provider* provider)
{
    if (!provider || !provider->data)
        return VELK_ERROR_INVALID_ARGUMENT;
    ruda_manager_provider known{};
    if (ruda_manager_get_provider(provider->id, &known, nullptr) != RUDA_OK || known.task_id == 0) {
        ruda_debug_log("velk_provider_activate: provider %d has no task", provider->id);
        return VELK_ERROR;
    }
    // The task takes a start only while idle: a running provider is left alone.
    if (known.active)
        return VELK_OK;
    return startOrStop(provider, known, true);
}

// Needs no mount, so it also works on a record fresh from velk_providers_get.
int velk_provider_deactivate(velk_provider* provider)
{
    if (!provider)
        return VELK_ERROR_INVALID_ARGUMENT;
    ruda_manager_provider known{};
    if (ruda_manager_get_provider(provider->id, &known, nullptr) != RUDA_OK)
        return VELK_ERROR;
    // Nothing to stop counts as success, so deactivating twice does no harm.
    if (!known.active || known.task_id == 0)
        return VELK_OK;
    return startOrStop(provider, known, false);
}

}
