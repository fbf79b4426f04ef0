// The manager task (task 1): turns the reports of providers and receivers
// into client events, routes statistics, polls active providers for them and
// hands awaited reports to their waiters.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ruda_debug.h"
#include "ruda_manager.h"
#include "ruda_manager_internal.h"
#include "ruda_mem.h"
#include "ruda_task.h"
#include "ruda_time.h"
#include "ruda_timeout.h"
#include "velk_interface.h"
#include "velk_msg.h"

namespace {

// Seconds between two statistics requests to an active provider.
constexpr int kStatisticsPeriod = 5;

// Everything below is touched on the manager task's thread only.
struct ManagerTask {
    ruda_task_t task;
    std::vector<int> activeTasks; // task ids of started providers
    int statisticsTimer = 0;
    time_t statisticsDue = 0; // when the armed (or last) request falls due
    // Service names of the scan in progress, reported with every progress event.
    std::vector<std::string> scanNames;
};

// Null while the manager is not running. The handlers use it unchecked, so it must be set before
// the task's thread starts and outlive its last handler.
ManagerTask* g_task = nullptr;

void dispatch(velk_event_data& event)
{
    ruda_manager_dispatch_client_event(&event, sizeof event);
}

// After a firing the next request is counted from the last due time, so
// that the period does not drift; otherwise from now.
void armStatisticsTimer(bool afterFiring)
{
    // Nothing is armed while a request is pending or no provider is active, so polling stops by
    // itself and onProviderStarted() has to start it again.
    if (g_task->statisticsTimer || g_task->activeTasks.empty())
        return;
    auto* message = static_cast<ruda_message*>(ruda_msg_alloc(VELK_MSG_MANAGER_STATISTICS_TIMER, sizeof(ruda_message)));
    time_t now = 0;
    ruda_time_get_system_time(&now);
    // With a last due time of 100, a firing handled at 101 gives 105. Handled at 108 it gives 108,
    // at once instead of in the past, and if the clock was set back to 50 the upper bound gives 55
    // rather than a long silence.
    if (afterFiring)
        g_task->statisticsDue = std::clamp(g_task->statisticsDue + kStatisticsPeriod, now, now + kStatisticsPeriod);
    else
        g_task->statisticsDue = now + kStatisticsPeriod;
    // The timeout owns the message once it is accepted; refused, the message is freed here and the
    // id cleared, so that the next provider start can try again.
    if (message && ruda_timeout_req(&g_task->task, g_task->statisticsDue, message, &g_task->statisticsTimer) != RUDA_OK) {
        ruda_mem_free(message);
        g_task->statisticsTimer = 0;
    }
}

void onReceiverPresent(ruda_message* message)
{
    auto* report = reinterpret_cast<velk_msg_receiver_present*>(message);
    bool present = report->present == 1;
    ruda_manager_internal::receiverReported(present);
    int left = 0;
    ruda_manager_get_frontend_count(&left);
    if (!present && left == 0) {
        // A provider task that loses its last receiver drops back to idle on
        // its own and tells nobody: it neither runs nor scans any longer.
        ruda_manager_internal::providerTaskIdle(message->sender);
        // Off the list, the sender gets no more statistics requests, and names gathered by a scan
        // cut short cannot show up in the next one.
        auto& active = g_task->activeTasks;
        active.erase(std::remove(active.begin(), active.end(), message->sender), active.end());
        g_task->scanNames.clear();
    }
    velk_event_data event{};
    event.id = present ? VELK_EVENT_FRONTEND_FOUND : VELK_EVENT_FRONTEND_LOST;
    dispatch(event);
}

// The driver's report goes to the provider task first (it stores the signal
// quality); only the copy the task hands back becomes the client event.
bool onStatistics(ruda_message* message)
{
    // A report normally comes through here twice. On the first pass it has no route flag, so it is
    // marked and forwarded; when the provider task posts it back, the flag selects the first
    // branch and stops it from going round again. True tells runAction() that the message now
    // belongs to another task, false that it must be freed.
    auto* report = reinterpret_cast<velk_msg_statistics_response*>(message);
    if (message->route & RUDA_MSG_ROUTED_BY_MANAGER) {
        velk_event_data event{};
        event.id = VELK_EVENT_STATISTICS;
        event.u.statistics.frequency = report->frequency;
        // From megahertz to hertz: 8 becomes 8000000.
        event.u.statistics.bandwidth = report->bandwidth_mhz * 1000000u;
        event.u.statistics.locked = report->demod_locked;
        event.u.statistics.quality = report->quality;
        dispatch(event);
        return false;
    }
    void** records = nullptr;
    int count = 0;
    ruda_manager_get_interfaces(VELK_INTERFACE_STATISTICS, &records, &count);
    int target = count > 0 ? static_cast<velk_statistics_interface*>(records[0])->task_id : 0;
    ruda_mem_free(records);
    if (!target) {
        ruda_debug_log_category(RUDA_DEBUG_INFO, "manager: statistics without a statistics interface dropped");
        return false;
    }
    // The flag has to be set before posting: afterwards the message belongs to the receiving task,
    // which may already be reading or freeing it.
    message->route |= RUDA_MSG_ROUTED_BY_MANAGER;
    if (ruda_msg_post_with_task_id(target, message, VELK_TASK_MANAGER) != RUDA_OK)
        return false;
    return true;
}

void fillDiscoverEvent(velk_event_data& event)
{
    size_t count = std::min<size_t>(g_task->scanNames.size(), VELK_EVENT_MAX_SERVICE_NAMES);
    event.u.discover.count = static_cast<uint32_t>(count);
    for (size_t i = 0; i < count; ++i)
        std::snprintf(event.u.discover.names[i], VELK_EVENT_SERVICE_NAME_SIZE, "%s", g_task->scanNames[i].c_str());
}

void onDiscoverProgress(ruda_message* message)
{
    auto* report = reinterpret_cast<velk_msg_discover_progress*>(message);
    int names = std::clamp(report->count, 0, VELK_DISCOVER_MAX_NAMES);
    for (int i = 0; i < names && g_task->scanNames.size() < VELK_EVENT_MAX_SERVICE_NAMES; ++i) {
        // The extra byte ends a name that fills its whole field without a terminator. Names pile
        // up over the reports of one scan, so each progress event carries those found so far, up
        // to the limit.
        char name[VELK_DISCOVER_NAME_SIZE + 1] = {};
        std::memcpy(name, report->names[i], VELK_DISCOVER_NAME_SIZE);
        g_task->scanNames.emplace_back(name);
    }
    velk_event_data event{};
    event.id = VELK_EVENT_DISCOVER_PROGRESS;
    event.u.discover.progress = report->percent;
    event.u.discover.frequency = report->frequency;
    fillDiscoverEvent(event);
    dispatch(event);
}

// The event takes the gathered names before they are cleared, so the last event of a scan still
// lists them and the next scan starts with none.
void onDiscoverFinished(ruda_message*)
{
    velk_event_data event{};
    event.id = VELK_EVENT_DISCOVER_FINISHED;
    event.u.discover.progress = 100;
    fillDiscoverEvent(event);
    dispatch(event);
    g_task->scanNames.clear();
    ruda_manager_internal::scanEnded();
}

void onProviderStarted(ruda_message* message)
{
    auto* report = reinterpret_cast<velk_msg_provider_event*>(message);
    ruda_manager_internal::providerActivity(report->provider_id, true);
    // A task that reports a second start must not be listed twice, or it would get two requests
    // per period.
    if (std::find(g_task->activeTasks.begin(), g_task->activeTasks.end(), message->sender) == g_task->activeTasks.end())
        g_task->activeTasks.push_back(message->sender);
    armStatisticsTimer(false);
}

// A pending timeout is left alone. If no task is left when it fires, onStatisticsTimer() sends
// nothing and arms nothing; if a provider starts before then, the same timeout serves it.
void onProviderStopped(ruda_message* message)
{
    auto* report = reinterpret_cast<velk_msg_provider_event*>(message);
    ruda_manager_internal::providerActivity(report->provider_id, false);
    auto& active = g_task->activeTasks;
    active.erase(std::remove(active.begin(), active.end(), message->sender), active.end());
}

void onPmtUpdated(ruda_message* message)
{
    auto* report = reinterpret_cast<velk_msg_pmt_updated*>(message);
    velk_event_data event{};
    event.id = VELK_EVENT_FEEDS_CHANGED;
    event.u.feeds_changed.owner = report->owner;
    event.u.feeds_changed.one = report->one;
    event.u.feeds_changed.service_id = report->program_id;
    dispatch(event);
}

void onEventsChanged(ruda_message* message)
{
    auto* report = reinterpret_cast<velk_msg_events_changed*>(message);
    velk_event_data event{};
    event.id = VELK_EVENT_PROGRAMS_CHANGED;
    event.u.programs_changed.provider_id = report->provider_id;
    int count = std::clamp(report->count, 0, VELK_EVENTS_CHANGED_MAX_IDS);
    event.u.programs_changed.count = count;
    std::copy(report->program_ids, report->program_ids + count, event.u.programs_changed.service_ids);
    dispatch(event);
}

void onStatisticsTimer(ruda_message*)
{
    // This timeout is spent. Unless the id is cleared first, armStatisticsTimer() below would take
    // it for a pending one and polling would end.
    g_task->statisticsTimer = 0;
    for (int taskId : g_task->activeTasks) {
        auto* request = static_cast<ruda_message*>(ruda_msg_alloc(VELK_MSG_STATISTICS_REQUEST, sizeof(ruda_message)));
        if (request && ruda_msg_post_with_task_id(taskId, request, VELK_TASK_MANAGER) != RUDA_OK)
            ruda_mem_free(request);
    }
    armStatisticsTimer(true);
}

void onProviderInitResponse(ruda_message* message)
{
    auto* report = reinterpret_cast<velk_msg_value*>(message);
    if (report->value != 0)
        ruda_debug_log("manager: provider task %d found no receiver", message->sender);
}

void onSignalLost(ruda_message* message)
{
    auto* report = reinterpret_cast<velk_msg_value*>(message);
    ruda_debug_log_category(RUDA_DEBUG_INFO, "manager: signal %s", report->value ? "lost" : "back");
}

// Handlers only read the message, because runAction() may still hand it to a waiter afterwards.
// The statistics response is not in the table: onStatistics() can give the message away, which no
// handler here may do.
struct Handler {
    int id;
    void (*handle)(ruda_message* message);
};

const Handler kHandlers[] = {
    {VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT, onReceiverPresent},
    {VELK_MSG_PROVIDER_DISCOVER_PROGRESS_EVENT, onDiscoverProgress},
    {VELK_MSG_PROVIDER_DISCOVER_FINISHED_EVENT, onDiscoverFinished},
    {VELK_MSG_PROVIDER_START_RESPONSE, onProviderStarted},
    {VELK_MSG_PROVIDER_STOP_RESPONSE, onProviderStopped},
    {VELK_MSG_PROVIDER_PMT_UPDATED_EVENT, onPmtUpdated},
    {VELK_MSG_PROVIDER_EVENTS_CHANGED_EVENT, onEventsChanged},
    {VELK_MSG_MANAGER_STATISTICS_TIMER, onStatisticsTimer},
    {VELK_MSG_PROVIDER_INIT_RESPONSE, onProviderInitResponse},
    {VELK_MSG_PROVIDER_SIGNAL_LOST_EVENT, onSignalLost},
};

// Payload sizes below which a report is too short to read; such a report is
// only offered to waiters.
size_t minimumSize(int id)
{
    switch (id) {
    case VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT: return sizeof(velk_msg_receiver_present);
    case VELK_MSG_STATISTICS_RESPONSE: return sizeof(velk_msg_statistics_response);
    case VELK_MSG_PROVIDER_DISCOVER_PROGRESS_EVENT: return sizeof(velk_msg_discover_progress);
    // The start and stop handlers read only the provider id, so a report that ends before the
    // progress field is accepted.
    case VELK_MSG_PROVIDER_START_RESPONSE:
    case VELK_MSG_PROVIDER_STOP_RESPONSE: return offsetof(velk_msg_provider_event, progress);
    case VELK_MSG_PROVIDER_PMT_UPDATED_EVENT: return sizeof(velk_msg_pmt_updated);
    case VELK_MSG_PROVIDER_EVENTS_CHANGED_EVENT: return sizeof(velk_msg_events_changed);
    case VELK_MSG_PROVIDER_INIT_RESPONSE:
    case VELK_MSG_PROVIDER_SIGNAL_LOST_EVENT: return sizeof(velk_msg_value);
    default: return sizeof(ruda_message);
    }
}

int runAction(ruda_task_t* task)
{
    ruda_message* message = task->message;
    bool readable = message->size == 0 || message->size >= minimumSize(message->id);
    if (!readable)
        ruda_debug_log("manager: report %d of %u bytes is too short", message->id, message->size);
    // Taken out of the normal path: a statistics response is not offered to waiters, as it may
    // already be on its way to another task.
    if (readable && message->id == VELK_MSG_STATISTICS_RESPONSE) {
        if (!onStatistics(message))
            ruda_mem_free(message);
        return 0;
    }
    if (readable) {
        // Handlers run before the message is offered, so the manager's state and client events are
        // ahead of any waiter that the report wakes.
        for (const Handler& handler : kHandlers) {
            if (handler.id == message->id)
                handler.handle(message);
        }
    }
    // True means a waiter took the message over; otherwise this is its last stop and it is freed.
    if (!ruda_manager_internal::offerToExpectations(message))
        ruda_mem_free(message);
    return 0;
}

}

namespace ruda_manager_internal {

int startTask()
{
    if (g_task)
        return RUDA_ERROR;
    // Reports left from an earlier run must not count in this one.
    ruda_msg_queue_purge(VELK_TASK_MANAGER);
    // g_task is filled in before the task is created, because runAction() may run on the new
    // thread at once. If a step fails, it goes back to null so that a later start is not refused.
    g_task = new ManagerTask{};
    std::snprintf(g_task->task.name, sizeof g_task->task.name, "MANAGER");
    g_task->task.task_id = VELK_TASK_MANAGER;
    int result = ruda_task_add_state(&g_task->task, 0, "RUN", nullptr, runAction, 0);
    if (result == RUDA_OK)
        result = ruda_task_req_create(&g_task->task);
    if (result != RUDA_OK) {
        delete g_task;
        g_task = nullptr;
    }
    return result;
}

void stopTask()
{
    if (!g_task)
        return;
    // The task is destroyed first, since its handlers use g_task and can arm a new timeout. The
    // timeout is cancelled while the task structure it was requested with still exists.
    ruda_task_req_destroy(&g_task->task);
    if (g_task->statisticsTimer)
        ruda_timeout_cancel(&g_task->task, g_task->statisticsTimer);
    delete g_task;
    g_task = nullptr;
}

}
