/*
 * Runs the recorder as a task with a single state. Creation opens the database, registers
 * callbacks, starts the task and waits for its sidecar import; closing has the task tear itself
 * down, joins it and frees the memory. In between, requests, timeouts and writer reports arrive as
 * messages, which runAction handles one at a time on the task's thread. Activation turns a
 * provider's stored rows into waiting timers, and deactivation empties that list again. The
 * frontend callbacks store an atomic count, and the feed callback posts a message.
 */
#include "recorder_task.h"

#include <cstdio>
#include <cstring>

#include "recorder_db.h"
#include "recorder_internal.h"
#include "recorder_metadata.h"
#include "recorder_pending.h"
#include "recorder_xml_parser.h"
#include "ruda_debug.h"
#include "ruda_file.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_timeout.h"
#include "velk_callback.h"
#include "velk_property.h"

extern "C" {

// One statement per table; the last three refer to a recording through fk_handle. IF NOT EXISTS
// leaves an existing table as it is, so a column added here does not reach a database that already
// has the table.
const char* const recorder_schema[] = {
    "CREATE TABLE IF NOT EXISTS recording (id UNSIGNED INTEGER AUTOINCREMENT, handle UNSIGNED INTEGER, "
    "protocol INTEGER, char_encoding TEXT, service_name TEXT, activation_alarm_sec INTEGER, start_time INTEGER, "
    "end_time INTEGER, name TEXT, filename TEXT, is_timer UNSIGNED INTEGER, is_recording UNSIGNED INTEGER);",
    "CREATE TABLE IF NOT EXISTS extra_info (id UNSIGNED INTEGER AUTOINCREMENT, fk_handle UNSIGNED INTEGER, "
    "start_time INTEGER, end_time INTEGER, is_free UNSIGNED INTEGER, is_protected UNSIGNED INTEGER, "
    "parental_rating TEXT, logical_channel_number UNSIGNED INTEGER);",
    "CREATE TABLE IF NOT EXISTS event (id UNSIGNED INTEGER AUTOINCREMENT, fk_handle UNSIGNED INTEGER, "
    "language_code TEXT, name TEXT, description TEXT);",
    "CREATE TABLE IF NOT EXISTS feed (id UNSIGNED INTEGER AUTOINCREMENT, fk_handle UNSIGNED INTEGER, "
    "stream_type UNSIGNED INTEGER, stream_id UNSIGNED INTEGER, language_code TEXT);",
};
// Has to equal the number of statements above, because openDatabase loops up to it: a fifth table
// with 4 left here would not be created.
const int recorder_schema_num_tables = 4;

}

namespace {

using namespace recorder;

constexpr int kRunState = 1;
// Has to cover the whole teardown: if draining events takes its full 2000 ms, 8000 ms remain for
// the rest before ruda_recorder_close stops the task by force.
constexpr unsigned kCloseWaitMs = 10000;
constexpr unsigned kReadyWaitMs = 20000;
// How long the task waits at close for events still on their way, so that
// their arrays are released by their own release event.
constexpr unsigned kEventDrainMs = 2000;

// Answers the queue the request came from, so the request must still be allocated. A record that
// could not be posted is freed here; if none could be allocated, nothing is sent and the
// requester's wait has to time out.
void reply(const ruda_message* request, int id, int32_t value)
{
    auto* answer = static_cast<velk_msg_recorder_value*>(ruda_msg_alloc(id, sizeof(velk_msg_recorder_value)));
    if (!answer)
        return;
    answer->value = value;
    if (ruda_msg_post(request->sender, &answer->header) != RUDA_OK)
        ruda_mem_free(answer);
}

// The frontend callbacks run on the middleware's callback thread. The count
// is the manager's own, so that receivers reported before the recorder
// registered are counted once.
void storeFrontends(recorder_task_context* task, int change)
{
    // The manager's total replaces the stored count, so a repeated report cannot count a receiver
    // twice.
    int count = 0;
    if (ruda_manager_get_frontend_count(&count) == RUDA_OK) {
        __atomic_store_n(&task->frontend_count, static_cast<uint32_t>(count), __ATOMIC_RELEASE);
        return;
    }
    // Without that total the count follows the change: a loss at 2 stores 1, and a loss at 0
    // stores nothing, which keeps the unsigned count from wrapping to 4294967295.
    uint32_t current = __atomic_load_n(&task->frontend_count, __ATOMIC_ACQUIRE);
    if (change > 0 || current > 0)
        __atomic_store_n(&task->frontend_count, current + change, __ATOMIC_RELEASE);
}

void onFrontendFound(velk_event_data*, void* user)
{
    storeFrontends(static_cast<recorder_task_context*>(user), 1);
}

void onFrontendLost(velk_event_data*, void* user)
{
    storeFrontends(static_cast<recorder_task_context*>(user), -1);
}

// On the middleware's callback thread: only hands the change to the task.
void onFeedsChanged(velk_event_data* event, void*)
{
    // The fields are copied into a message, so the task does not depend on the event after this
    // callback returns.
    auto* message = static_cast<velk_msg_recorder_feeds_changed*>(
        ruda_msg_alloc(VELK_MSG_RECORDER_FEEDS_CHANGED_EVENT, sizeof(velk_msg_recorder_feeds_changed)));
    if (!message)
        return;
    message->owner = event->u.feeds_changed.owner;
    message->one = event->u.feeds_changed.one;
    message->service_id = event->u.feeds_changed.service_id;
    if (ruda_msg_post(VELK_TASK_RECORDER, &message->header) != RUDA_OK)
        ruda_mem_free(message);
}

timer_record* newTimer(const recorder_db::RecordingRow& row)
{
    auto* timer = static_cast<timer_record*>(ruda_mem_calloc(sizeof(timer_record)));
    if (!timer)
        return nullptr;
    timer->handle = row.handle;
    timer->alarm = row.alarm;
    timer->start = row.start;
    timer->end = row.end;
    copyText(timer->name, sizeof timer->name, row.name.c_str());
    copyText(timer->filename, sizeof timer->filename, row.filename.c_str());
    copyText(timer->service_name, sizeof timer->service_name, row.serviceName.c_str());
    timer->is_timer = 1;
    return timer;
}

// A recording row that no timer will finish: its files and rows go.
void dropEnded(recorder_task_context* task, unsigned handle)
{
    // The rows go only after the files were found and removed; deleted earlier, they would take
    // the file name with them.
    bool found = false;
    if (removeRecordingFiles(task->database, handle, &found) == RUDA_OK && found)
        recorder_db::deleteRows(task->database, handle);
}

// The provider's timers still ahead become waiting timers; the rest end.
bool loadTimers(recorder_task_context* task, int protocol)
{
    std::vector<recorder_db::RecordingRow> rows;
    if (recorder_db::readRecordingsOfProtocol(task->database, protocol, &rows) != RUDA_OK)
        return false;
    time_t current = now();
    for (const recorder_db::RecordingRow& row : rows) {
        if (row.isTimer == 1) {
            // The end must lie strictly ahead: with the current time at 1000, a row ending at 1000
            // is over and one ending at 1001 becomes a timer, even if its start has passed. A
            // time-shift row is not resumed.
            if (row.name != kTimeshiftName && row.end > current) {
                timer_record* timer = newTimer(row);
                if (!timer || ruda_list_add(&task->timers, timer, sizeof(timer_record), 0, 0) != RUDA_OK) {
                    ruda_mem_free(timer);
                    return false;
                }
                ruda_mutex_init(&timer->lock);
                velk_esg_object service{};
                if (findServiceByName(task, timer->service_name, &service))
                    timer->service_id = service.id;
            } else if (row.isRecording == 1) {
                // A row already flagged as a recording loses its timer flag and stays as a
                // finished recording.
                recorder_db::setRecordingFlags(task->database, row.handle, 0, 1);
            } else {
                // The flags change before the drop, so a row that dropEnded leaves in place is not
                // taken for a timer at the next activation.
                recorder_db::setRecordingFlags(task->database, row.handle, 0, 1);
                dropEnded(task, row.handle);
            }
        } else if (row.isTimer == 0 && row.isRecording == 0) {
            // writeFinishedRows leaves both flags at 0 for a time-shift capture, so its files and
            // rows are cleared here.
            dropEnded(task, row.handle);
        }
    }
    return true;
}

// Binds the task to a provider. Without a usable push source it fails before any row is read; the
// timers are loaded before addWaitTimers so that it finds them in the list.
int activate(recorder_task_context* task, velk_provider* provider)
{
    if (!provider)
        return RUDA_ERROR;
    task->provider = provider;
    void** records = nullptr;
    int count = 0;
    // Cleared first, so a source from an earlier activation is not kept when the search finds
    // none.
    task->push_source = nullptr;
    if (ruda_manager_get_interfaces(VELK_INTERFACE_PUSH_SOURCE, &records, &count) == RUDA_OK) {
        for (int i = 0; i < count && !task->push_source; ++i) {
            auto* source = static_cast<velk_push_source_interface*>(records[i]);
            if (source && source->attach_push_callback)
                task->push_source = source;
        }
    }
    ruda_mem_free(records);
    if (!task->push_source) {
        ruda_debug_log("recorder: no push source to record from");
        return RUDA_ERROR;
    }
    if (!loadTimers(task, provider->type))
        return RUDA_ERROR;
    addWaitTimers(task);
    // Once: the registration outlives deactivation.
    if (!task->feeds_changed_registered &&
        velk_callback_add(nullptr, VELK_EVENT_FEEDS_CHANGED, onFeedsChanged, task) == RUDA_OK)
        task->feeds_changed_registered = 1;
    return RUDA_OK;
}

// Stops every timer without touching their rows: a capture that ran goes on
// at the next activation. Feeds that do not close are reported per timer and
// stop nothing else; *feedsClosed (may be null) tells whether all closed.
int deactivate(recorder_task_context* task, velk_provider* provider, bool* feedsClosed)
{
    if (provider != task->provider)
        return RUDA_ERROR;
    bool allClosed = true;
    // Takes the head until the list is empty, which relies on dropTimer removing the record.
    // Timeouts are cancelled first, since they would send the handle of a timer that is gone.
    while (auto* timer = static_cast<timer_record*>(ruda_list_first(&task->timers))) {
        cancelTimeouts(task, timer);
        if (timer->capturing && !stopCapture(task, timer)) {
            allClosed = false;
            // Sent before dropTimer, while the handle can still be read from the record.
            sendErrorEvent(VELK_RECORDER_ERROR_FEEDS_NOT_CLOSED, timer->handle);
        }
        dropTimer(task, timer);
    }
    ruda_db_save(task->database);
    if (feedsClosed)
        *feedsClosed = allClosed;
    return RUDA_OK;
}

// Reports the recordings whose file exists, after reading the sidecars again if rebuild is 1. The
// outcome is sent as an event: of three handles with one file missing, it names two.
void checkConsistency(recorder_task_context* task, int rebuild)
{
    if (rebuild == 1)
        buildDatabase(task->database, &task->closing);
    uint32_t* handles = nullptr;
    int count = 0;
    std::vector<uint32_t> present;
    std::vector<std::string> names;
    if (ruda_recorder_recordings_get(task->database, &handles, &count) == RUDA_OK) {
        for (int i = 0; i < count; ++i) {
            char* path = nullptr;
            char* name = nullptr;
            int id = static_cast<int>(handles[i]);
            // The order of the checks matters: path is usable only after its getter returned 0,
            // and the name is fetched only for a file that exists.
            if (ruda_recorder_recording_filename_get(task->database, id, &path) == RUDA_OK &&
                ruda_file_exists(path) == RUDA_OK &&
                ruda_recorder_recording_name_get(task->database, id, &name) == RUDA_OK) {
                // Handle and name are added together, so names[i] belongs to present[i].
                present.push_back(handles[i]);
                names.emplace_back(name);
            }
            ruda_mem_free(path);
            ruda_mem_free(name);
        }
    }
    ruda_mem_free(handles);
    sendConsistencyEvent(present, names);
}

// Everything the close request undoes; 0 unless a capture did not stop cleanly.
int teardown(recorder_task_context* task)
{
    // A null database marks a finished teardown, so a second call, made by ruda_recorder_close
    // after the task's own, does nothing.
    if (!task->database)
        return RUDA_OK;
    if (task->feeds_changed_registered)
        velk_callback_remove(nullptr, VELK_EVENT_FEEDS_CHANGED, onFeedsChanged, task);
    task->feeds_changed_registered = 0;
    velk_callback_remove(nullptr, VELK_EVENT_FRONTEND_FOUND, onFrontendFound, task);
    velk_callback_remove(nullptr, VELK_EVENT_FRONTEND_LOST, onFrontendLost, task);
    bool feedsClosed = true;
    if (task->provider)
        deactivate(task, task->provider, &feedsClosed);
    int result = feedsClosed ? RUDA_OK : RUDA_ERROR;
    // The release callback stays registered until this wait is over; removed earlier, events
    // delivered meanwhile would leave their arrays unreleased.
    if (ruda_manager_wait_client_events(kEventDrainMs) != RUDA_OK)
        ruda_debug_log("recorder: client events still pending at close");
    velk_callback_remove(nullptr, kReleaseEventId, releaseEventArrays, task);
    if (task->pending_retry_timeout)
        ruda_timeout_cancel(&task->header, task->pending_retry_timeout);
    task->pending_retry_timeout = 0;
    // The last attempt for the kept ends. They are forgotten next, because the map is keyed by the
    // database pointer, which is about to be closed.
    if (!writePendingEnds(task->database))
        ruda_debug_log("recorder: closing with recording ends still unwritten; those recordings keep their planned end");
    forgetPendingEnds(task->database);
    ruda_db_save(task->database);
    ruda_db_close(task->database);
    task->database = nullptr;
    // The owner holds its own copy of the pointer, which would otherwise still lead to the closed
    // database.
    if (task->recorder)
        task->recorder->owner.database = nullptr;
    return result;
}

void runEntry(ruda_task_t* header)
{
    // The cast needs the task header to be the first member of the context, here and in runAction.
    auto* task = reinterpret_cast<recorder_task_context*>(header);
    buildDatabase(task->database, &task->closing);
}

// Handles one message and returns the next state. The message is freed once after the switch, so a
// case must not free it and has to leave by break, not by return.
int runAction(ruda_task_t* header)
{
    auto* task = reinterpret_cast<recorder_task_context*>(header);
    ruda_message* message = header->message;
    int next = kRunState;
    auto value = [&] { return reinterpret_cast<velk_msg_recorder_value*>(message)->value; };
    switch (message->id) {
    case VELK_MSG_RECORDER_CLOSE_REQUEST:
        // The argument is evaluated before anything is sent, so the database is closed by the time
        // the closing thread gets its answer and goes on to free the task.
        reply(message, VELK_MSG_RECORDER_CLOSE_RESPONSE, teardown(task));
        next = 0; // no such state: the task ends
        break;
    case VELK_MSG_RECORDER_ACTIVATE_REQUEST:
        reply(message, VELK_MSG_RECORDER_ACTIVATE_RESPONSE,
              activate(task, reinterpret_cast<velk_msg_recorder_provider*>(message)->provider));
        break;
    case VELK_MSG_RECORDER_DEACTIVATE_REQUEST:
        reply(message, VELK_MSG_RECORDER_DEACTIVATE_RESPONSE,
              deactivate(task, reinterpret_cast<velk_msg_recorder_provider*>(message)->provider, nullptr));
        break;
    case VELK_MSG_RECORDER_ADD_TIMER_REQUEST:
        handleAddTimer(task, reinterpret_cast<velk_msg_recorder_add_timer*>(message));
        break;
    case VELK_MSG_RECORDER_REMOVE_TIMER_REQUEST:
        // Handles travel in a signed field and are cast back: 4294967295 arrives as -1 and becomes
        // 4294967295 again.
        reply(message, VELK_MSG_RECORDER_REMOVE_TIMER_RESPONSE, removeTimer(task, static_cast<uint32_t>(value())));
        break;
    case VELK_MSG_RECORDER_MODIFY_TIMER_REQUEST:
        handleModifyTimer(task, reinterpret_cast<velk_msg_recorder_modify_timer*>(message));
        break;
    case VELK_MSG_RECORDER_REMOVE_RECORDING_REQUEST:
        reply(message, VELK_MSG_RECORDER_REMOVE_RECORDING_RESPONSE,
              removeRecording(task, static_cast<uint32_t>(value())));
        break;
    case VELK_MSG_RECORDER_PAUSE_TIMER_REQUEST:
        reply(message, VELK_MSG_RECORDER_PAUSE_TIMER_RESPONSE, pauseTimer(task, static_cast<uint32_t>(value())));
        break;
    case VELK_MSG_RECORDER_RESUME_TIMER_REQUEST:
        reply(message, VELK_MSG_RECORDER_RESUME_TIMER_RESPONSE, resumeTimer(task, static_cast<uint32_t>(value())));
        break;
    case VELK_MSG_RECORDER_TIMER_ACTIVATING_EVENT: {
        auto* activating = reinterpret_cast<velk_msg_recorder_activating*>(message);
        handleActivatingTimeout(task, activating->timer, activating->alarm);
        break;
    }
    case VELK_MSG_RECORDER_TIMER_ACTIVE_EVENT:
        handleTimerActive(task, static_cast<uint32_t>(value()));
        break;
    case VELK_MSG_RECORDER_TIMER_END_EVENT:
        handleTimerEnd(task, static_cast<uint32_t>(value()));
        break;
    case VELK_MSG_RECORDER_DEVICE_FULL_EVENT:
        handleWriterReport(task, reinterpret_cast<velk_msg_recorder_writer_report*>(message), true);
        break;
    case VELK_MSG_RECORDER_SINK_ERROR_EVENT:
        handleWriterReport(task, reinterpret_cast<velk_msg_recorder_writer_report*>(message), false);
        break;
    case VELK_MSG_RECORDER_FEEDS_CHANGED_EVENT:
        handleFeedsChanged(task, reinterpret_cast<velk_msg_recorder_feeds_changed*>(message)->service_id);
        break;
    case VELK_MSG_RECORDER_CHECK_CONFLICTS_REQUEST: {
        auto* request = reinterpret_cast<velk_msg_recorder_check_conflicts*>(message);
        auto* answer = static_cast<velk_msg_recorder_conflicts_response*>(ruda_msg_alloc(
            VELK_MSG_RECORDER_CHECK_CONFLICTS_RESPONSE, sizeof(velk_msg_recorder_conflicts_response)));
        if (!answer)
            break;
        std::vector<uint32_t> conflicts;
        answer->code = conflictRule(task, request->service_id, request->start, request->end, &conflicts);
        if (!conflicts.empty()) {
            answer->count = static_cast<int32_t>(conflicts.size());
            // Three conflicts need 12 bytes. If the array cannot be allocated, count returns to 0
            // so that the receiver does not index a null pointer; code still carries the result.
            answer->handles = static_cast<uint32_t*>(ruda_mem_calloc(conflicts.size() * sizeof(uint32_t)));
            if (answer->handles)
                std::memcpy(answer->handles, conflicts.data(), conflicts.size() * sizeof(uint32_t));
            else
                answer->count = 0;
        }
        postReply(message->sender, answer);
        break;
    }
    case VELK_MSG_RECORDER_ADD_PROGRAM_TIMER_REQUEST: {
        auto* answer = static_cast<ruda_message*>(ruda_msg_alloc(
            VELK_MSG_RECORDER_ADD_PROGRAM_TIMER_RESPONSE, sizeof(velk_msg_recorder_program_timer_response)));
        if (answer && ruda_msg_post(message->sender, answer) != RUDA_OK)
            ruda_mem_free(answer);
        break;
    }
    case VELK_MSG_RECORDER_CHECK_CONSISTENCY_REQUEST:
        // Answered before the work, so the requester does not wait for a rebuild; the findings
        // follow as an event.
        reply(message, VELK_MSG_RECORDER_CHECK_CONSISTENCY_RESPONSE, 0);
        checkConsistency(task, value());
        break;
    case VELK_MSG_RECORDER_READY_REQUEST:
        reply(message, VELK_MSG_RECORDER_READY_RESPONSE, 0);
        break;
    case VELK_MSG_RECORDER_WRITE_PENDING_EVENT:
        // The timeout behind this message has fired, so its id is cleared. Clearing it after the
        // call would wipe the id of any retry set up there.
        task->pending_retry_timeout = 0;
        writePendingRows(task);
        break;
    default:
        break;
    }
    ruda_mem_free(message);
    header->message = nullptr;
    return next;
}

// Opens the database, making it when missing; a damaged file is kept aside
// and replaced, and the sidecars bring its recordings back.
ruda_db_t* openDatabase(const std::string& dataDir)
{
    char path[kPathSize];
    if (ruda_file_path_join(path, sizeof path, dataDir.c_str(), "recorder.dat", 0) != RUDA_OK)
        return nullptr;
    ruda_file_legalize_filename(path, sizeof path, 1);
    ruda_db_t* db = nullptr;
    if (ruda_db_open_recovering(path, &db, nullptr) != RUDA_OK)
        return nullptr;
    // The statements make only the tables that are missing.
    for (int i = 0; i < recorder_schema_num_tables; ++i)
        ruda_db_execute(db, recorder_schema[i], nullptr);
    ruda_db_save(db);
    return db;
}

void freeRecorder(ruda_recorder* recorder)
{
    // The parts go before the record that points to them. An open database is not closed here, so
    // that has to happen first.
    ruda_mem_free(const_cast<void*>(recorder->owner.table));
    ruda_mem_free(recorder->task);
    ruda_mem_free(recorder);
}

}

extern "C" {

// Builds the recorder step by step, and a failing step undoes the earlier ones. *out stays null
// until everything has succeeded.
int ruda_recorder_create(ruda_recorder** out)
{
    if (!out)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *out = nullptr;
    char* dataDirText = nullptr;
    if (ruda_manager_get_data_dir(&dataDirText) != RUDA_OK || !dataDirText) {
        ruda_debug_log("recorder: the middleware has no data directory");
        return RUDA_ERROR;
    }
    std::string dataDir = dataDirText;
    ruda_mem_free(dataDirText);
    // A recordings path that is already set is kept; an empty one falls back to the data
    // directory.
    if (managerProperty(VELK_PROPERTY_RECORDINGS_PATH).empty() &&
        ruda_manager_set_property(VELK_PROPERTY_RECORDINGS_PATH, dataDir.c_str()) != RUDA_OK)
        return RUDA_ERROR;

    auto* recorder = static_cast<ruda_recorder*>(ruda_mem_calloc(sizeof(ruda_recorder)));
    auto* table =
        static_cast<ruda_recorder_attribute_table*>(ruda_mem_calloc(sizeof(ruda_recorder_attribute_table)));
    auto* task = static_cast<recorder_task_context*>(ruda_mem_calloc(sizeof(recorder_task_context)));
    if (!recorder || !table || !task) {
        ruda_mem_free(recorder);
        ruda_mem_free(table);
        ruda_mem_free(task);
        return RUDA_ERROR;
    }
    // Linked at once, because freeRecorder reaches the table and the task through the recorder in
    // the failure paths below.
    recorder->owner.table = table;
    recorder->task = task;
    task->recorder = recorder;

    velk_callback_add(nullptr, VELK_EVENT_FRONTEND_FOUND, onFrontendFound, task);
    velk_callback_add(nullptr, VELK_EVENT_FRONTEND_LOST, onFrontendLost, task);
    // The receiver may have been reported before these registrations.
    storeFrontends(task, 0);
    auto undoCallbacks = [&] {
        velk_callback_remove(nullptr, VELK_EVENT_FRONTEND_FOUND, onFrontendFound, task);
        velk_callback_remove(nullptr, VELK_EVENT_FRONTEND_LOST, onFrontendLost, task);
    };

    task->database = openDatabase(dataDir);
    if (!task->database) {
        undoCallbacks();
        freeRecorder(recorder);
        return RUDA_ERROR;
    }
    recorder->owner.kind = VELK_OWNER_RECORDER;
    recorder->owner.database = task->database;
    ruda_recorder_attribute_table_fill(table);
    velk_callback_add(nullptr, kReleaseEventId, releaseEventArrays, task);

    std::snprintf(task->header.name, sizeof task->header.name, "RECORDER");
    task->header.task_id = VELK_TASK_RECORDER;
    if (ruda_task_add_state(&task->header, kRunState, "RUN", runEntry, runAction, 0) != RUDA_OK ||
        ruda_task_req_create(&task->header) != RUDA_OK) {
        ruda_debug_log("recorder: the task cannot start");
        velk_callback_remove(nullptr, kReleaseEventId, releaseEventArrays, task);
        undoCallbacks();
        ruda_db_close(task->database);
        freeRecorder(recorder);
        return RUDA_ERROR;
    }
    // The task imports the sidecars before it takes any message: once this
    // is answered, a database rebuilt from them lists their recordings.
    auto* ready = static_cast<ruda_message*>(ruda_msg_alloc(VELK_MSG_RECORDER_READY_REQUEST, sizeof(ruda_message)));
    ruda_message* answer = nullptr;
    if (!ready || ruda_msg_post(VELK_TASK_RECORDER, ready) != RUDA_OK) {
        ruda_mem_free(ready);
    } else if (ruda_msg_recv_specific(&answer, VELK_MSG_RECORDER_READY_RESPONSE, kReadyWaitMs) != RUDA_OK) {
        ruda_debug_log("recorder: the sidecars are still being read; recordings may be listed later");
    }
    ruda_mem_free(answer);
    *out = recorder;
    return RUDA_OK;
}

// Frees the recorder even when it returns RUDA_ERROR, so the pointer must not be used afterwards;
// only the invalid argument case leaves it untouched.
int ruda_recorder_close(ruda_recorder* recorder)
{
    if (!recorder || !recorder->task)
        return RUDA_ERROR_INVALID_ARGUMENT;
    recorder_task_context* task = recorder->task;
    // Set before the request is posted: the task may still be inside buildDatabase, which was
    // given this flag, and takes no message until that returns.
    __atomic_store_n(&task->closing, 1, __ATOMIC_RELEASE);
    int result = RUDA_ERROR;
    auto* request = static_cast<ruda_message*>(ruda_msg_alloc(VELK_MSG_RECORDER_CLOSE_REQUEST, sizeof(ruda_message)));
    ruda_message* answer = nullptr;
    if (request && ruda_msg_post(VELK_TASK_RECORDER, request) != RUDA_OK) {
        ruda_mem_free(request);
        request = nullptr;
    }
    if (request && ruda_msg_recv_specific(&answer, VELK_MSG_RECORDER_CLOSE_RESPONSE, kCloseWaitMs) == RUDA_OK) {
        result = reinterpret_cast<velk_msg_recorder_value*>(answer)->value;
        ruda_mem_free(answer);
        // The answer is sent from inside runAction, so the task may still be running; its memory
        // can be freed only after the join.
        ruda_task_join(&task->header);
    } else {
        // No answer: stop the task where it is and undo what it held here.
        ruda_debug_log("recorder: the task did not answer the close request");
        // The task has to stop first, because teardown now runs on this thread and uses the same
        // timers and database. The result is an error even if the task had finished its own
        // teardown late.
        ruda_task_req_destroy(&task->header);
        teardown(task);
        result = RUDA_ERROR;
    }
    freeRecorder(recorder);
    return result;
}

}
