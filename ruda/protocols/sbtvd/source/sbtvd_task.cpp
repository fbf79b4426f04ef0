/*
 * Runs the broadcast provider as a task with the states IDLE, DISCOVER and RUN, which handles one
 * message at a time. ruda_init builds the shared context and creates the task; a state's action
 * offers its message to handleCommon first, then handles its own ids and returns the next state.
 * While running, received sections are stored in the database, the ids of changed rows gather in
 * two lists of the context, and a periodic timer reports and empties them. A message has one
 * owner: whoever handles it frees it, unless it was posted on to another task.
 */
#include "sbtvd_task.h"

#include <atomic>
#include <cstring>
#include <ctime>

#include "mpeg2_si_events_state.h"
#include "mpeg2_si_maintenance.h"
#include "mpeg2_si_metadata.h"
#include "mpeg2_si_schema.h"
#include "mpeg2_si_sql.h"
#include "ruda_debug.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_time.h"
#include "ruda_timeout.h"
#include "sbtvd_metadata.h"
#include "sbtvd_section.h"
#include "velk_property.h"

using namespace mpeg2_si;

namespace {

// PID that carries the network information table; _all_sections_received uses it to tell service
// changes from guide changes.
constexpr uint16_t kNitPid = 0x0010;

// The properties the task listens to: the guide's language and the four
// switches that hide kinds of services.
const int kServiceFilterProperties[] = {VELK_PROPERTY_HIDE_MPEG2_VIDEO, VELK_PROPERTY_HIDE_H264_VIDEO,
                                        VELK_PROPERTY_HIDE_PROTECTED, VELK_PROPERTY_HIDE_RADIO};

// The context of the latest start. It outlives its task, since a deinit only stops the task; the
// next ruda_init takes it out here and frees it.
std::atomic<sbtvd_task_context*> g_context{nullptr};

// The task hands its callbacks a pointer to the embedded ruda_task_t. The cast back is valid only
// while that task is the first member of sbtvd_task_context.
sbtvd_task_context* contextOf(ruda_task_t* task)
{
    return reinterpret_cast<sbtvd_task_context*>(task);
}

// The message as its record, or null when it is too short to hold one.
template <typename Record>
Record* as(ruda_message* message)
{
    // The size in the header counts the whole message, header included, so it is compared with the
    // full record. Callers treat null as a message to ignore.
    return message && message->size >= sizeof(Record) ? reinterpret_cast<Record*>(message) : nullptr;
}

// Gives the message away: after this call the caller must not touch it. A null message is accepted
// and does nothing, which lets callers pass on a failed allocation unchecked.
void post(int taskId, ruda_message* message)
{
    if (message && ruda_msg_post(taskId, message) != RUDA_OK) {
        ruda_debug_log("sitables: message %d could not be posted to task %d", message->id, taskId);
        // A message that was not posted still belongs to this side and would leak.
        ruda_mem_free(message);
    }
}

// Allocates a message large enough for the record, whose first part is the common header. Null
// when there is no memory.
template <typename Record>
Record* newMessage(int id)
{
    return static_cast<Record*>(ruda_msg_alloc(id, sizeof(Record)));
}

// Answers the sender of the request with one number. The request stays with the caller, which
// still has to free it.
void replyValue(const ruda_message* request, int id, int value)
{
    auto* reply = newMessage<velk_msg_value>(id);
    if (reply)
        reply->value = value;
    post(request->sender, reply ? &reply->header : nullptr);
}

// Answers with a bare header, for replies whose id says everything.
void replyEmpty(const ruda_message* request, int id)
{
    post(request->sender, static_cast<ruda_message*>(ruda_msg_alloc(id, sizeof(ruda_message))));
}

void postProviderEvent(int id, int providerId, int progress)
{
    auto* event = newMessage<velk_msg_provider_event>(id);
    if (!event)
        return;
    // The progress is narrowed to one byte; the callers here pass 0 or 100.
    event->provider_id = providerId;
    event->progress = static_cast<uint8_t>(progress);
    post(VELK_TASK_MANAGER, &event->header);
}

// The property reads "true": those services are hidden.
int propertyHides(int property)
{
    char* text = nullptr;
    // Only the exact text "true" hides: an unset property, a failed read, "TRUE" or "1" all give
    // 0, so the services are shown.
    int hide = ruda_manager_get_property(property, &text) == RUDA_OK && text && std::strcmp(text, "true") == 0;
    ruda_mem_free(text);
    return hide;
}

// The record of a task that has ended; its driver record went with the
// middleware, so nothing is asked of it.
void freeContext(sbtvd_task_context* context)
{
    while (auto* receiver = static_cast<sbtvd_receiver*>(ruda_list_first(&context->receivers))) {
        // The record is unlinked before it is freed, so that the next ruda_list_first does not
        // return freed memory. The loop ends when the list is empty.
        ruda_list_unlink(&context->receivers, receiver);
        ruda_list_clear(&receiver->pending_filters);
        ruda_list_clear(&receiver->active_filters);
        ruda_list_clear(&receiver->pes_filters);
        ruda_list_clear(&receiver->frequencies);
        ruda_mem_free(receiver);
    }
    ruda_list_clear(&context->services_changed);
    ruda_list_clear(&context->events_changed);
    ruda_list_clear(&context->kept_feeds);
    ruda_mem_free(context);
}

// Keeps the receiver list in step with the hardware: a report of 1 adds a record, another value
// removes the records with that handle. The message is passed on to the manager in both cases,
// even when it is too short to read.
void onReceiverPresent(sbtvd_task_context* context, ruda_message* message)
{
    auto* report = as<velk_msg_receiver_present>(message);
    if (report && report->present == 1) {
        velk_receiver_interface** records = nullptr;
        int count = 0;
        if (_get_receiver_interfaces(&records, &count) == 0 && count > 0) {
            auto* receiver = static_cast<sbtvd_receiver*>(ruda_mem_calloc(sizeof(sbtvd_receiver)));
            if (receiver) {
                // The first registered interface serves the new record; the handle and word of the
                // report tell which receiver is meant when the driver is called or a message
                // arrives.
                receiver->receiver = records[0];
                receiver->handle = report->receiver_handle;
                receiver->word = report->receiver_word;
                receiver->multiplex.task_id = VELK_TASK_SBTVD;
                // Sets the unknown values to -1 before the record joins the list, as the zeros
                // from the allocation would read as real ids.
                sbtvd_reset_multiplex(context, receiver);
                ruda_list_add(&context->receivers, receiver, sizeof *receiver, 0, 0);
            }
        }
        // Frees the array of pointers only; the interfaces it pointed to stay with their driver
        // and are still used through receiver->receiver.
        ruda_mem_free(records);
    } else if (report) {
        auto* receiver = static_cast<sbtvd_receiver*>(ruda_list_first(&context->receivers));
        while (receiver) {
            // Read before the body, which may free the current record and its link with it.
            auto* next = static_cast<sbtvd_receiver*>(ruda_list_next(receiver));
            if (receiver->handle == report->receiver_handle) {
                ruda_list_unlink(&context->receivers, receiver);
                // Must come before the record is freed, because freeing clears the list of PES
                // filters from which the open feeds are known.
                sbtvd_keep_open_feeds(context, receiver);
                sbtvd_free_receiver_record(context, receiver);
            }
            receiver = next;
        }
    }
    post(VELK_TASK_MANAGER, message);
}

// Attaches to the first receiver interface and remembers it for the later detach. The reply is 0
// when an interface was found and 1 when there is none.
void onProviderInit(sbtvd_task_context* context, ruda_message* message)
{
    velk_receiver_interface** records = nullptr;
    int count = 0;
    _get_receiver_interfaces(&records, &count);
    if (count > 0) {
        context->receiver_interface = records[0];
        if (records[0]->attach)
            records[0]->attach(records[0]->context);
    }
    ruda_mem_free(records);
    replyValue(message, VELK_MSG_PROVIDER_INIT_RESPONSE, count > 0 ? 0 : 1);
}

// Ends the provider in a fixed order: store and save the guide, detach the driver, free the
// receivers, collect the filters handed back, answer, and last mark the task as stopped.
// handleCommon still frees the request afterwards.
void onProviderDeinit(sbtvd_task_context* context, ruda_message* message)
{
    sbtvd_forget_kept_feeds(context);
    if (context->database) {
        ruda_mpeg2_remove_old_events(context->database);
        ruda_mpeg2_cleanup_database(context->database);
        ruda_db_save(context->database);
    }
    if (context->receiver_interface && context->receiver_interface->detach)
        context->receiver_interface->detach(context->receiver_interface->context);
    context->receiver_interface = nullptr; // the driver's
    while (auto* receiver = static_cast<sbtvd_receiver*>(ruda_list_first(&context->receivers))) {
        ruda_list_unlink(&context->receivers, receiver);
        sbtvd_free_receiver_record(context, receiver);
    }
    // The driver hands removed section filters back in messages that would
    // otherwise be dropped with the ended task's queue.
    ruda_message* release = nullptr;
    // Done after the receivers are freed, because removing their section filters is what makes the
    // driver send these messages. Both the filter and the message that carried it are freed.
    while (ruda_msg_recv_specific(&release, VELK_MSG_MPEG2_DMX_FILTER_FREE, 1) == RUDA_OK && release) {
        if (auto* filter = as<velk_msg_filter_free>(release))
            ruda_mem_free(filter->filter);
        ruda_mem_free(release);
        release = nullptr;
    }
    replyEmpty(message, VELK_MSG_PROVIDER_DEINIT_RESPONSE);
    // Comes last: the release order makes the writes above visible to a thread that reads the flag
    // with acquire and finds it 0.
    __atomic_store_n(&context->task.running, 0, __ATOMIC_RELEASE);
}

// A new guide language drops the cached event state. For a hiding switch the message only names
// the property, so its present value is read again from the manager.
void onPropertyChanged(ruda_message* message)
{
    auto* change = as<velk_msg_property_changed>(message);
    if (!change)
        return;
    if (change->property_id == VELK_PROPERTY_ESG_LANGUAGE) {
        ruda_mpeg2_reset_event_cache();
        return;
    }
    for (int property : kServiceFilterProperties) {
        if (property == change->property_id)
            ruda_mpeg2_metadata_update_service_filter(property, propertyHides(property));
    }
}

// Passes a driver's own event back into the driver on this task. The message stays with
// handleCommon, which frees it after the call.
void onReceiverEvent(sbtvd_task_context* context, ruda_message* message)
{
    velk_receiver_interface* record = context->receiver_interface;
    if (record && record->receiver_event)
        record->receiver_event(record->context, message);
}

// Asks only the first receiver of the list. Its answer comes back later as a statistics response,
// which onStatistics handles.
void onStatisticsRequest(sbtvd_task_context* context)
{
    auto* receiver = static_cast<sbtvd_receiver*>(ruda_list_first(&context->receivers));
    if (receiver && receiver->receiver && receiver->receiver->get_statistics)
        receiver->receiver->get_statistics(receiver->receiver->context);
}

// Stores the reported quality in the row of the multiplex with that frequency, then hands the
// message itself to the manager, so _run_action must not free it.
void onStatistics(sbtvd_task_context* context, ruda_message* message)
{
    auto* report = as<velk_msg_statistics_response>(message);
    if (report && context->database)
        execute(context->database, format("UPDATE multiplex SET quality = '%d' WHERE multiplex.frequency = '%d';",
                                          report->quality, static_cast<int>(report->frequency)));
    post(VELK_TASK_MANAGER, message);
}

// RUN: the receiver's locked flag follows its tune reports.
void onTuneResponseRunning(sbtvd_task_context* context, ruda_message* message)
{
    auto* response = as<velk_msg_tune_response>(message);
    if (!response)
        return;
    // The flag decides two things while running: onSectionRunning drops sections without a lock,
    // and the signal watch tunes again a receiver that feeds something without one.
    if (sbtvd_receiver* receiver = sbtvd_receiver_by_handle(context, response->receiver_handle))
        receiver->multiplex.locked = response->locked;
}

void onSectionRunning(sbtvd_task_context* context, ruda_message* message)
{
    auto* event = as<velk_msg_section_event>(message);
    // Eight bytes are the header of a section with the long syntax, and also the whole of a time
    // and date table: 3 bytes up to its length field plus 5 of time.
    if (!event || !event->filter || event->length < 8)
        return;
    // An event may still be queued when its filter has been removed. Looking for the owner among
    // the active filters drops such an event before the filter is used.
    sbtvd_receiver* receiver = sbtvd_active_filter_owner(context, event->filter);
    if (!receiver || !receiver->multiplex.locked || !context->database)
        return;
    _all_sections_received(context, receiver, event);
}

// Handles what every state handles; true when the message was taken
// (handled, passed on or freed) and *next says where to go.
bool handleCommon(sbtvd_task_context* context, ruda_message* message, int state, int* next)
{
    *next = state;
    switch (message->id) {
    case VELK_MSG_PROVIDER_RESET_REQUEST:
        // Filters, timers and lists are cleared before the reply, so the sender hears of the reset
        // once it is done.
        _reset_state(context);
        replyEmpty(message, VELK_MSG_PROVIDER_RESET_RESPONSE);
        *next = SBTVD_STATE_IDLE;
        break;
    case VELK_MSG_PROVIDER_DEINIT_REQUEST:
        // A stop that finds the provider running or scanning still stops it,
        // so that the middleware's shut-down never waits for nothing.
        if (state != SBTVD_STATE_IDLE)
            _reset_state(context);
        onProviderDeinit(context, message);
        *next = SBTVD_STATE_IDLE;
        break;
    case VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT:
        // The message has been posted on after this call and must not be read again, which is why
        // this case returns without reaching the free below.
        onReceiverPresent(context, message);
        // The last receiver is gone: scanning or running cannot go on, so the task falls back to
        // IDLE. In RUN, a report that leaves at least one receiver is a chance to reopen the feeds
        // that were kept.
        if (state != SBTVD_STATE_IDLE && ruda_list_len(&context->receivers) == 0) {
            _reset_state(context);
            *next = SBTVD_STATE_IDLE;
        } else if (state == SBTVD_STATE_RUN) {
            sbtvd_reopen_kept_feeds(context);
        }
        return true; // passed on
    case VELK_MSG_MANAGER_PROPERTY_CHANGED_EVENT:
        onPropertyChanged(message);
        break;
    case VELK_MSG_MPEG2_DMX_RECEIVER_EVENT:
        onReceiverEvent(context, message);
        break;
    case VELK_MSG_PROVIDER_FEEDS_CLOSE_REQUEST:
        // Closing is answered in every state: a caller always learns the end.
        if (auto* request = as<velk_msg_feeds_request>(message))
            sbtvd_feeds_close(context, request);
        break;
    case VELK_MSG_PROVIDER_FEEDS_OPEN_REQUEST:
        // Outside RUN the request is refused at once with result 1, so the caller does not wait.
        // In RUN it is left to _run_action by returning false.
        if (state != SBTVD_STATE_RUN) {
            if (auto* request = as<velk_msg_feeds_request>(message)) {
                ruda_debug_log("sitables: feeds cannot be opened while the provider is not running");
                sbtvd_answer_feeds(VELK_MSG_PROVIDER_FEEDS_OPEN_RESPONSE, 1, request);
            }
            break;
        }
        return false;
    case VELK_MSG_MPEG2_DMX_FILTER_FREE:
        if (auto* release = as<velk_msg_filter_free>(message))
            sbtvd_handle_filter_free(context, release);
        break;
    case VELK_MSG_MPEG2_DMX_ADD_SECTION_FILTER_RESPONSE:
        // In IDLE the filters have been given up already, so a late answer is just freed.
        if (state == SBTVD_STATE_IDLE)
            break;
        if (auto* response = as<velk_msg_section_filter_response>(message))
            sbtvd_handle_section_filter_response(context, response);
        break;
    default:
        // Not taken: the message still belongs to the calling action, which handles and frees it.
        return false;
    }
    ruda_mem_free(message);
    return true;
}

}

extern "C" {

// Registers the provider with the manager. Returns 0, 1 for a null argument or a refused
// registration, and 5 when there is no memory; on failure *record is null if there was a place to
// write it.
int _init_provider_interface(velk_provider_interface** record)
{
    if (!record)
        return 1;
    auto* provider = static_cast<velk_provider_interface*>(ruda_mem_calloc(sizeof(velk_provider_interface)));
    *record = provider;
    if (!provider)
        return 5;
    provider->name = SBTVD_PROVIDER_NAME;
    provider->task_id = VELK_TASK_SBTVD;
    provider->provider_type = VELK_PROVIDER_TYPE_SBTVD;
    if (ruda_manager_register_interface(VELK_INTERFACE_PROVIDER, provider) != RUDA_OK) {
        ruda_mem_free(provider);
        *record = nullptr;
        return 1;
    }
    return 0;
}

// Works like _init_provider_interface, with the same results, for the statistics interface.
// Requests to it reach the same task, as both records name VELK_TASK_SBTVD.
int _init_statistics_interface(velk_statistics_interface** record)
{
    if (!record)
        return 1;
    auto* statistics = static_cast<velk_statistics_interface*>(ruda_mem_calloc(sizeof(velk_statistics_interface)));
    *record = statistics;
    if (!statistics)
        return 5;
    statistics->name = SBTVD_PROVIDER_NAME;
    statistics->task_id = VELK_TASK_SBTVD;
    if (ruda_manager_register_interface(VELK_INTERFACE_STATISTICS, statistics) != RUDA_OK) {
        ruda_mem_free(statistics);
        *record = nullptr;
        return 1;
    }
    return 0;
}

// Registers the three interfaces, clears away an earlier start and creates the task in a fresh
// context. Returns 0, 5 when an interface could not be set up, and 1 when the context or the task
// failed.
int ruda_init(void)
{
    velk_esg_interface* esg = nullptr;
    velk_provider_interface* provider = nullptr;
    velk_statistics_interface* statistics = nullptr;
    int result = _init_esg_interface(&esg);
    if (result == 0)
        result = _init_provider_interface(&provider);
    if (result == 0)
        result = _init_statistics_interface(&statistics);
    if (result != 0)
        return 5;

    // A record of an earlier start of the middleware: its task has ended.
    if (sbtvd_task_context* old = g_context.exchange(nullptr)) {
        // The task is destroyed first, because its record lies inside the context that is freed
        // next.
        ruda_task_req_destroy(&old->task);
        freeContext(old);
    }
    auto* context = static_cast<sbtvd_task_context*>(ruda_mem_calloc(sizeof(sbtvd_task_context)));
    if (!context)
        return 1;
    if (ruda_task_add_state(&context->task, SBTVD_STATE_IDLE, "IDLE", _idle_entry, _idle_action, 0) != RUDA_OK ||
        ruda_task_add_state(&context->task, SBTVD_STATE_DISCOVER, "DISCOVER", _discover_entry, _discover_action, 0) !=
            RUDA_OK ||
        ruda_task_add_state(&context->task, SBTVD_STATE_RUN, "RUN", _run_entry, _run_action, 0) != RUDA_OK) {
        ruda_mem_free(context);
        return 1;
    }
    context->task.task_id = VELK_TASK_SBTVD;
    context->task.running = 1;
    context->provider_id = -1;
    // At most one character less than the buffer is copied; the zeroed allocation provides the
    // terminator even for a name that fills it.
    std::strncpy(context->task.name, SBTVD_PROVIDER_NAME, sizeof context->task.name - 1);
    // No database is known yet. _run_entry sets up the event state again with the one the start
    // request brought.
    ruda_mpeg2_events_init_state(nullptr);
    ruda_mpeg2_metadata_init_state();
    ruda_sbtvd_section_faults_reset();
    sbtvd_restore_tunables(context);
    context->monitor_timer = 0;
    // Published before the task is created and taken back if that fails, so the next start does
    // not find a freed context.
    g_context.store(context);
    if (ruda_task_req_create(&context->task) != RUDA_OK) {
        g_context.store(nullptr);
        ruda_mem_free(context);
        return 1;
    }
    // The listeners are added before the values are read below: a switch changed in between is
    // either read there or reported by a message.
    ruda_manager_property_listener_add(VELK_PROPERTY_ESG_LANGUAGE, VELK_TASK_SBTVD);
    for (int property : kServiceFilterProperties)
        ruda_manager_property_listener_add(property, VELK_TASK_SBTVD);
    // Every start begins from the stored switches (unset: shown).
    for (int property : kServiceFilterProperties)
        ruda_mpeg2_metadata_update_service_filter(property, propertyHides(property));
    ruda_mpeg2_debug_init();
    return 0;
}

// Puts the working values back to their built-in defaults. sbtvd_reset_multiplex and the timers
// read them from the context, so this has to run before the first use, as ruda_init does.
void sbtvd_restore_tunables(sbtvd_task_context* context)
{
    context->monitor_period = SBTVD_MONITOR_PERIOD;
    context->provider_type = VELK_PROVIDER_TYPE_SBTVD;
    context->tune_offset = SBTVD_TUNE_OFFSET;
    context->tune_timeout = SBTVD_TUNE_TIMEOUT;
    context->section_timeout = SBTVD_SECTION_TIMEOUT;
    context->reserved = 0;
}

// Has a message delivered to this task after the delay, and returns 0, or 1 when that could not be
// arranged. On failure the message is freed here and *timer keeps its value. The serial travels
// with the message so that the handler can recognise one that is out of date.
int _start_timer(sbtvd_task_context* context, int message_id, int value, int serial, int delay, int32_t* timer)
{
    auto* message = newMessage<sbtvd_timer_message>(message_id);
    if (!message)
        return 1;
    message->value = value;
    message->serial = serial;
    time_t now = 0;
    ruda_time_get_system_time(&now);
    int id = 0;
    // The time-out takes a point in time, not a span: with now at 1000 and a delay of 5 it is due
    // at 1005.
    if (ruda_timeout_req(&context->task, now + delay, &message->header, &id) != RUDA_OK) {
        ruda_mem_free(message);
        return 1;
    }
    if (timer)
        *timer = id;
    return 0;
}

// Zero stands for no timer, so cancelling twice is harmless. A handler therefore has to zero the
// field itself when its timer has fired, or an old id would be cancelled later.
void sbtvd_cancel_timer(sbtvd_task_context* context, int32_t* timer)
{
    if (*timer)
        ruda_timeout_cancel(&context->task, *timer);
    *timer = 0;
}

// Cancelling cannot recall a time-out message that is already queued, so the serials are raised
// too. A message sent with serial 4 finds 5 in the context and is ignored.
void sbtvd_stop_monitor(sbtvd_task_context* context)
{
    sbtvd_cancel_timer(context, &context->monitor_timer);
    context->monitor_serial++;
    sbtvd_cancel_timer(context, &context->signal_timer);
    context->signal_serial++;
}

// Stops the reception of tables and forgets what was pending, without choosing a state: the
// callers set the next one themselves. The database must still be set here, so a stop clears it
// only afterwards.
void _reset_state(sbtvd_task_context* context)
{
    for (auto* receiver = static_cast<sbtvd_receiver*>(ruda_list_first(&context->receivers)); receiver;
         receiver = static_cast<sbtvd_receiver*>(ruda_list_next(receiver)))
        _remove_section_filters(context, receiver);
    if (context->database)
        execute(context->database, format("UPDATE program SET pmt_version = '%d';", -1));
    sbtvd_restore_tunables(context);
    sbtvd_stop_monitor(context);
    ruda_list_clear(&context->services_changed);
    ruda_list_clear(&context->events_changed);
}

// Repeats the part of _reset_state that needs neither receivers nor a database, so IDLE begins
// with default values, no timers and empty lists whichever way it was reached.
void _idle_entry(ruda_task_t* task)
{
    sbtvd_task_context* context = contextOf(task);
    sbtvd_restore_tunables(context);
    sbtvd_stop_monitor(context);
    ruda_list_clear(&context->services_changed);
    ruda_list_clear(&context->events_changed);
}

// Nothing is left to prepare: _idle_action has already called sbtvd_discover_start, whose result
// led here.
void _discover_entry(ruda_task_t*)
{
}

void _run_entry(ruda_task_t* task)
{
    sbtvd_task_context* context = contextOf(task);
    // Raises the serials first, so the two timers below start with new ones and leftovers of an
    // earlier run are ignored.
    sbtvd_stop_monitor(context);
    _start_timer(context, VELK_MSG_SBTVD_MONITOR_TIMER, -1, context->monitor_serial, context->monitor_period,
                 &context->monitor_timer);
    _start_timer(context, VELK_MSG_SBTVD_SIGNAL_TIMER, -1, context->signal_serial, SBTVD_SIGNAL_WATCH_PERIOD,
                 &context->signal_timer);
    ruda_mpeg2_events_init_state(context->database);
    // Running again after the receiver came back: what played and recorded goes on.
    sbtvd_reopen_kept_feeds(context);
}

// Waits for a start or a scan. Other ids that handleCommon does not take are freed without an
// answer.
int _idle_action(ruda_task_t* task)
{
    sbtvd_task_context* context = contextOf(task);
    ruda_message* message = task->message;
    int next = SBTVD_STATE_IDLE;
    if (handleCommon(context, message, SBTVD_STATE_IDLE, &next))
        return next;
    switch (message->id) {
    case VELK_MSG_PROVIDER_INIT_REQUEST:
        onProviderInit(context, message);
        break;
    case VELK_MSG_PROVIDER_DISCOVER_START_REQUEST:
        next = sbtvd_discover_start(context, message);
        break;
    case VELK_MSG_PROVIDER_QUERY_REQUEST:
        replyValue(message, VELK_MSG_PROVIDER_QUERY_RESPONSE, 0);
        break;
    case VELK_MSG_PROVIDER_START_REQUEST:
        if (auto* request = as<velk_msg_provider_start_request>(message)) {
            // The id and database are stored before the state changes, because _run_entry uses the
            // database at once. A request too short to hold them leaves the task in IDLE.
            context->provider_id = request->provider_id;
            context->database = request->database;
            mpeg2_si_add_tables(context->database);
            postProviderEvent(VELK_MSG_PROVIDER_START_RESPONSE, context->provider_id, 0);
            // Starting has no longer phases to report, so full progress follows the response
            // directly.
            postProviderEvent(VELK_MSG_PROVIDER_PROGRESS_EVENT, context->provider_id, 100);
            next = SBTVD_STATE_RUN;
        }
        break;
    default:
        break;
    }
    ruda_mem_free(message);
    return next;
}

// Drives a scan: tune reports, sections and time-outs go to the scan's functions, and each of
// these answers the state to go to, so the scan itself decides when it is over.
int _discover_action(ruda_task_t* task)
{
    sbtvd_task_context* context = contextOf(task);
    ruda_message* message = task->message;
    int next = SBTVD_STATE_DISCOVER;
    if (handleCommon(context, message, SBTVD_STATE_DISCOVER, &next))
        return next;
    switch (message->id) {
    case VELK_MSG_PROVIDER_DISCOVER_CANCEL_REQUEST:
        next = sbtvd_discover_cancel(context);
        break;
    case VELK_MSG_STATISTICS_REQUEST:
        onStatisticsRequest(context);
        break;
    case VELK_MSG_MPEG2_DMX_TUNE_RESPONSE:
        if (auto* response = as<velk_msg_tune_response>(message))
            next = sbtvd_discover_tune_response(context, response);
        break;
    case VELK_MSG_MPEG2_DMX_SECTION_EVENT:
        if (auto* section = as<velk_msg_section_event>(message))
            next = sbtvd_discover_section(context, section);
        break;
    case VELK_MSG_SBTVD_TUNE_TIMEOUT:
    case VELK_MSG_SBTVD_SECTION_TIMEOUT:
        // Both time-outs share one handler, which receives the whole message and can tell them
        // apart by its id.
        if (auto* timer = as<sbtvd_timer_message>(message))
            next = sbtvd_discover_timeout(context, timer);
        break;
    default:
        break;
    }
    ruda_mem_free(message);
    return next;
}

// Serves the running provider. Most cases end at the common free below; the two that post the
// message on to the manager return before it.
int _run_action(ruda_task_t* task)
{
    sbtvd_task_context* context = contextOf(task);
    ruda_message* message = task->message;
    int next = SBTVD_STATE_RUN;
    if (handleCommon(context, message, SBTVD_STATE_RUN, &next))
        return next;
    switch (message->id) {
    case VELK_MSG_PROVIDER_DISCOVER_CANCEL_REQUEST:
        next = sbtvd_discover_cancel(context);
        break;
    case VELK_MSG_PROVIDER_STOP_REQUEST:
        // The order matters: _reset_state still needs the database, and the response still needs
        // the provider id, so both are cleared only after these calls.
        sbtvd_forget_kept_feeds(context);
        _reset_state(context);
        postProviderEvent(VELK_MSG_PROVIDER_STOP_RESPONSE, context->provider_id, 0);
        context->provider_id = -1;
        context->database = nullptr;
        next = SBTVD_STATE_IDLE;
        break;
    case VELK_MSG_PROVIDER_FEEDS_OPEN_REQUEST:
        if (auto* request = as<velk_msg_feeds_request>(message))
            sbtvd_feeds_open(context, request);
        break;
    case VELK_MSG_PROVIDER_PMT_UPDATED_EVENT:
        post(VELK_TASK_MANAGER, message);
        // The manager's queue has the message now, so the free at the end is skipped.
        return next;
    case VELK_MSG_STATISTICS_REQUEST:
        onStatisticsRequest(context);
        break;
    case VELK_MSG_STATISTICS_RESPONSE:
        onStatistics(context, message);
        return next;
    case VELK_MSG_MPEG2_DMX_TUNE_RESPONSE:
        onTuneResponseRunning(context, message);
        break;
    case VELK_MSG_MPEG2_DMX_SECTION_EVENT:
        onSectionRunning(context, message);
        break;
    case VELK_MSG_SBTVD_MONITOR_TIMER:
        if (auto* timer = as<sbtvd_timer_message>(message))
            sbtvd_monitor_fired(context, timer);
        break;
    case VELK_MSG_SBTVD_SIGNAL_TIMER:
        if (auto* timer = as<sbtvd_timer_message>(message))
            sbtvd_signal_watch_fired(context, timer);
        break;
    default:
        break;
    }
    ruda_mem_free(message);
    return next;
}

// Stores one section and notes the row it changed. The demultiplexer has checked the CRC, so the
// storing function that does not repeat it is used. Sections above the maximum length are dropped.
void _all_sections_received(sbtvd_task_context* context, sbtvd_receiver* receiver, velk_msg_section_event* message)
{
    velk_section_filter* filter = message->filter;
    int length = message->length;
    if (length > VELK_SECTION_MAX_LENGTH)
        return;
    // The filter takes in all PIDs, but the PMT handler needs the one this section came from and
    // gets it through the filter. It is put back right after the call.
    filter->pid = message->pid;
    int changed = ruda_sbtvd_store_demuxed_section(context->database, &receiver->multiplex, message->section,
                                                   length, receiver->word, filter);
    filter->pid = VELK_SECTION_FILTER_ALL_PIDS;
    if (changed == -1)
        return;
    // Only the NIT and EIT handlers answer a row id. A NIT on PID 0x0010 that changes row 7 puts 7
    // among the services; an EIT on PID 0x0012 that changes row 42 puts 42 among the events.
    if (message->pid == kNitPid)
        sbtvd_changed(&context->services_changed, changed);
    else
        sbtvd_changed(&context->events_changed, changed);
}

// Adds an id once: returns 1 when it was new, 0 for -1 or one already listed. The ids 5, 9, 5
// leave two entries, so the length of the list is the number of different rows.
int sbtvd_changed(ruda_list_t* list, int id)
{
    if (id == -1)
        return 0;
    for (auto* entry = static_cast<sbtvd_changed_id*>(ruda_list_first(list)); entry;
         entry = static_cast<sbtvd_changed_id*>(ruda_list_next(entry))) {
        if (entry->id == id)
            return 0;
    }
    sbtvd_changed_id entry{};
    entry.id = id;
    ruda_list_add(list, &entry, sizeof entry, 0, 1);
    return 1;
}

// Reports what has changed since the last period, empties both lists and starts the timer again.
// Collecting first turns many changed sections into at most one message for events and one for
// services.
void sbtvd_monitor_fired(sbtvd_task_context* context, sbtvd_timer_message* timer)
{
    if (timer->serial != context->monitor_serial)
        return; // a monitor stopped after its time-out had already fired
    // This timer has fired, so its id is dropped before anything could try to cancel it.
    context->monitor_timer = 0;
    int changed = ruda_list_len(&context->events_changed);
    if (changed > 0) {
        auto* report = newMessage<velk_msg_events_changed>(VELK_MSG_PROVIDER_EVENTS_CHANGED_EVENT);
        if (report) {
            report->provider_id = context->provider_id;
            // The message has room for a fixed number of ids. When more have changed, none is
            // written and the report only says that events of this provider changed.
            if (changed <= VELK_EVENTS_CHANGED_MAX_IDS) {
                for (auto* entry = static_cast<sbtvd_changed_id*>(ruda_list_first(&context->events_changed)); entry;
                     entry = static_cast<sbtvd_changed_id*>(ruda_list_next(entry)))
                    report->program_ids[report->count++] = entry->id;
            }
            post(VELK_TASK_MANAGER, &report->header);
        }
        ruda_list_clear(&context->events_changed);
    }
    if (ruda_list_len(&context->services_changed) > 0) {
        // Clients are told that services changed, but not which: the event carries the provider id
        // alone.
        velk_event_data event{};
        event.id = VELK_EVENT_SERVICES_CHANGED;
        event.u.services_changed.provider_id = context->provider_id;
        ruda_manager_dispatch_client_event(&event, sizeof event);
        ruda_list_clear(&context->services_changed);
    }
    // The same serial is used again, since the monitor goes on; only stopping it raises the
    // number.
    _start_timer(context, VELK_MSG_SBTVD_MONITOR_TIMER, -1, context->monitor_serial, context->monitor_period,
                 &context->monitor_timer);
}

// Looks at the receivers once per period and tunes again those that feed something without a lock.
// As it starts itself again, a lost signal is retried until a tune report brings the lock back.
void sbtvd_signal_watch_fired(sbtvd_task_context* context, sbtvd_timer_message* timer)
{
    if (timer->serial != context->signal_serial)
        return; // a watch stopped after its time-out had already fired
    context->signal_timer = 0;
    for (auto* receiver = static_cast<sbtvd_receiver*>(ruda_list_first(&context->receivers)); receiver;
         receiver = static_cast<sbtvd_receiver*>(ruda_list_next(receiver))) {
        // A receiver that feeds a player or a recording and has no lock
        // (its tune found no signal, or the driver reported it lost).
        bool feeds = false;
        for (auto* filter = static_cast<velk_pes_filter*>(ruda_list_first(&receiver->pes_filters)); filter && !feeds;
             filter = static_cast<velk_pes_filter*>(ruda_list_next(filter)))
            feeds = filter->own != 0;
        if (feeds && !receiver->multiplex.locked) {
            ruda_debug_log_category(RUDA_DEBUG_INFO, "sitables: no signal on %d Hz; tuning it again",
                                    sbtvd_tuned_frequency(receiver));
            sbtvd_retune_open_feeds(context, receiver);
        }
    }
    _start_timer(context, VELK_MSG_SBTVD_SIGNAL_TIMER, -1, context->signal_serial, SBTVD_SIGNAL_WATCH_PERIOD,
                 &context->signal_timer);
}

// Fetches the registered receiver interfaces. The caller frees the array with ruda_mem_free, but
// not the records in it.
int _get_receiver_interfaces(velk_receiver_interface*** records, int* count)
{
    void** found = nullptr;
    int result = ruda_manager_get_interfaces(VELK_INTERFACE_RECEIVER, &found, count);
    *records = reinterpret_cast<velk_receiver_interface**>(found);
    return result;
}

sbtvd_receiver* sbtvd_receiver_by_handle(sbtvd_task_context* context, int handle)
{
    for (auto* receiver = static_cast<sbtvd_receiver*>(ruda_list_first(&context->receivers)); receiver;
         receiver = static_cast<sbtvd_receiver*>(ruda_list_next(receiver))) {
        if (receiver->handle == handle)
            return receiver;
    }
    return nullptr;
}

// A receiver is busy while one of its PES filters carries its own handle; a filter with another
// handle does not count.
int sbtvd_receiver_busy(const sbtvd_receiver* receiver)
{
    for (auto* filter = static_cast<const velk_pes_filter*>(ruda_list_first(&receiver->pes_filters)); filter;
         filter = static_cast<const velk_pes_filter*>(ruda_list_next(filter))) {
        if (filter->receiver_handle == receiver->handle)
            return 1;
    }
    return 0;
}

// Takes the first receiver in list order that is not busy, or null when none is left.
sbtvd_receiver* sbtvd_free_receiver(sbtvd_task_context* context)
{
    for (auto* receiver = static_cast<sbtvd_receiver*>(ruda_list_first(&context->receivers)); receiver;
         receiver = static_cast<sbtvd_receiver*>(ruda_list_next(receiver))) {
        if (!sbtvd_receiver_busy(receiver))
            return receiver;
    }
    return nullptr;
}

// Handle -1 means that any free receiver will do. A real handle gives that receiver even when it
// is busy, so sharing it is up to the caller.
sbtvd_receiver* sbtvd_receiver_for(sbtvd_task_context* context, int handle)
{
    return handle == -1 ? sbtvd_free_receiver(context) : sbtvd_receiver_by_handle(context, handle);
}

// Marks the ids as unknown with -1 and the lock as absent, so sections are not stored while
// running until a tune report sets it. The task id in the same record is left alone.
void sbtvd_reset_multiplex(sbtvd_task_context* context, sbtvd_receiver* receiver)
{
    mpeg2_multiplex_info& info = receiver->multiplex;
    info.frequency = -1;
    info.multiplex_id = -1;
    info.network_id = -1;
    info.cell_id = -1;
    info.ts_id = -1;
    info.on_id = -1;
    info.tune_offset = context->tune_offset;
    info.locked = 0;
}

int sbtvd_tuned_frequency(const sbtvd_receiver* receiver)
{
    return mpeg2_multiplex_info_tuned_frequency(&receiver->multiplex);
}

// Ends a receiver record for good. The caller must have unlinked it from the context's list, and
// its timers are cancelled while the fields that hold their ids still exist.
void sbtvd_free_receiver_record(sbtvd_task_context* context, sbtvd_receiver* receiver)
{
    _remove_section_filters(context, receiver);
    sbtvd_cancel_timer(context, &receiver->tune_timer);
    sbtvd_cancel_timer(context, &receiver->section_timer);
    velk_receiver_interface* driver = receiver->receiver;
    for (auto* filter = static_cast<velk_pes_filter*>(ruda_list_first(&receiver->pes_filters)); filter;
         filter = static_cast<velk_pes_filter*>(ruda_list_next(filter))) {
        // The driver was given these filter records by address, so each is withdrawn before the
        // list that holds them is cleared.
        if (driver && driver->remove_pes_filter)
            driver->remove_pes_filter(receiver->handle, driver->context, filter);
    }
    ruda_list_clear(&receiver->pes_filters);
    ruda_list_clear(&receiver->frequencies);
    ruda_mem_free(receiver);
}

}
