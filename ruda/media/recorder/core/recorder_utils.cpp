// Recording timers: the timer list, the conflict rule, adding, changing,
// pausing, resuming and removing timers, their timeouts, file names, and the
// client events of the recorder task.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "recorder_db.h"
#include "recorder_internal.h"
#include "recorder_pending.h"
#include "recorder_metadata.h"
#include "recorder_xml_parser.h"
#include "ruda_debug.h"
#include "ruda_file.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_time.h"
#include "ruda_timeout.h"
#include "velk_property.h"

namespace recorder {

namespace {

// The arrays of one event, handed to the release event.
struct VELK_RECORDER_PACKED ReleasePayload {
    // Null or a block from ruda_mem_calloc. Once a payload is filled, the release event owns this
    // array and the names, so the sender must not free them itself.
    void* array;
    char** names;
    int32_t count; // of names
};

// A refused event is logged and dropped. The caller gets no result, because the arrays the event
// points to are released by a separate event whether or not this one went out.
void dispatch(const velk_event_data& event)
{
    if (ruda_manager_dispatch_client_event(&event, sizeof event) != RUDA_OK)
        ruda_debug_log("recorder: event %d could not be sent", event.id);
}

// Queued behind the event that carries them, so freed once its callbacks ran.
void releaseAfterDispatch(void* array, char** names, int count)
{
    // An event without arrays needs no release event, so nothing is queued for it.
    if (!array && !names)
        return;
    velk_event_data event{};
    event.id = kReleaseEventId;
    ReleasePayload payload{array, names, count};
    // The payload travels as raw bytes inside the event, and releaseEventArrays copies it back out
    // the same way. Both sides must keep using ReleasePayload for the layout to agree.
    std::memcpy(event.u.bytes, &payload, sizeof payload);
    if (ruda_manager_dispatch_client_event(&event, sizeof event) != RUDA_OK) {
        // Nothing queued the event either, so nobody reads the arrays.
        releaseEventArrays(&event, nullptr);
    }
}

// Copies the handles into a block that can outlive the vector, since events and replies are read
// later. Null stands for an empty list as well as for a failed allocation.
uint32_t* newHandleArray(const std::vector<uint32_t>& handles)
{
    if (handles.empty())
        return nullptr;
    auto* array = static_cast<uint32_t*>(ruda_mem_calloc(handles.size() * sizeof(uint32_t)));
    if (array)
        std::memcpy(array, handles.data(), handles.size() * sizeof(uint32_t));
    return array;
}

// The reply starts out as a failure, so a handler can answer from any early exit without setting a
// code; success or a conflict has to be written explicitly. Null when the message cannot be
// allocated, and the handlers then return without answering.
template <typename Reply>
Reply* newReply(int id)
{
    auto* reply = static_cast<Reply*>(ruda_msg_alloc(id, sizeof(Reply)));
    if (reply)
        reply->code = VELK_RECORDER_TIMER_FAILED;
    return reply;
}

// The timer name of a request; true for the time-shift timer.
bool nameOf(const char (&requested)[VELK_RECORDER_NAME_SIZE], char (&name)[VELK_RECORDER_NAME_SIZE])
{
    // strnlen bounds the read, since the name in a request may fill its whole field and carry no
    // terminator.
    copyText(name, sizeof name, std::string(requested, strnlen(requested, sizeof requested)).c_str());
    return std::strcmp(name, kTimeshiftName) == 0;
}

// The conflict rule for a request; false, with the reply's code (and the
// conflicts) set, when the timer does not fit.
template <typename Reply>
bool fitsTheFrontends(recorder_task_context* task, uint32_t serviceId, int start, int end, Reply* reply)
{
    // When the rule itself cannot be worked out, the code is left untouched and the client sees
    // VELK_RECORDER_TIMER_FAILED. Only a real shortage of frontends becomes
    // VELK_RECORDER_TIMER_CONFLICT with the blocking handles.
    std::vector<uint32_t> conflicts;
    if (conflictRule(task, serviceId, start, end, &conflicts) != RUDA_OK)
        return false;
    if (conflicts.empty())
        return true;
    reply->code = VELK_RECORDER_TIMER_CONFLICT;
    reply->count = static_cast<int32_t>(conflicts.size());
    reply->handles = newHandleArray(conflicts);
    return false;
}

// Any failure to read the attribute becomes RUDA_ERROR_NOT_FOUND, which conflictRule passes on to
// its caller.
int sourceIdOf(const velk_esg_object& service, int* source)
{
    return velk_attribute_get_int(&service, VELK_ATTRIBUTE_SOURCE_ID, source) == VELK_OK ? RUDA_OK
                                                                                        : RUDA_ERROR_NOT_FOUND;
}

// The source (multiplex) of a timer's service; 0 when found.
int timerSource(recorder_task_context* task, const timer_record* timer, int* source)
{
    // The service is looked up by the name stored in the timer, not by service_id, so a service
    // that has left the provider's list gives RUDA_ERROR here.
    velk_esg_object service{};
    if (!findServiceByName(task, timer->service_name, &service))
        return RUDA_ERROR;
    return sourceIdOf(service, source);
}

// Takes over the message: it is freed here when the timeout cannot be armed, and the caller must
// not touch it afterwards. The id is written only on success, so a timer whose timeout failed
// keeps 0, which means "not armed". A null message, from a failed allocation in the caller, arms
// nothing.
void postTimeout(recorder_task_context* task, time_t when, ruda_message* message, int32_t* id)
{
    int made = 0;
    if (!message)
        return;
    if (ruda_timeout_req(&task->header, when, message, &made) != RUDA_OK) {
        ruda_debug_log("recorder: cannot arm a timeout for message %d", message->id);
        ruda_mem_free(message);
        return;
    }
    *id = made;
}

// The timeouts at the alarm and at the start of a waiting timer.
void armStart(recorder_task_context* task, timer_record* timer)
{
    auto* activating = static_cast<velk_msg_recorder_activating*>(
        ruda_msg_alloc(VELK_MSG_RECORDER_TIMER_ACTIVATING_EVENT, sizeof(velk_msg_recorder_activating)));
    if (activating) {
        activating->timer = timer->handle;
        activating->alarm = timer->alarm;
    }
    // The alarm is a lead time in seconds: a start at 10000 with an alarm of 60 announces the
    // timer at 9940, and the second timeout below fires at 10000 itself. The ids go to separate
    // fields so that cancelTimeouts can withdraw both.
    postTimeout(task, static_cast<time_t>(timer->start) - timer->alarm, activating ? &activating->header : nullptr,
                &timer->activating_timeout);
    auto* active = static_cast<velk_msg_recorder_value*>(
        ruda_msg_alloc(VELK_MSG_RECORDER_TIMER_ACTIVE_EVENT, sizeof(velk_msg_recorder_value)));
    if (active)
        active->value = static_cast<int32_t>(timer->handle);
    postTimeout(task, timer->start, active ? &active->header : nullptr, &timer->next_timeout);
}

// The programme on at the timer's start, as the event row of the timer.
recorder_db::EventRow eventRowFor(recorder_task_context* task, const timer_record* timer)
{
    // The row falls back to the timer's own name, so a missing service, an empty guide or a gap
    // between programmes still yields a usable row, just without description and language.
    recorder_db::EventRow row;
    row.name = timer->name;
    velk_esg_object service{};
    if (!findService(task, timer->service_id, &service))
        return row;
    // A start of 0 means "at once", so the programme running now is looked up.
    time_t at = timer->start != 0 ? timer->start : now();
    velk_esg_object* events = nullptr;
    int count = 0;
    if (velk_program_events_get(&service, &events, &count) != VELK_OK)
        return row;
    for (int i = 0; i < count; ++i) {
        int start = 0;
        int end = 0;
        // The end is exclusive: with programmes 1000-2000 and 2000-3000, a timer starting at 2000
        // gets the second one. An event lacking either time is passed over.
        if (velk_attribute_get_int(&events[i], VELK_ATTRIBUTE_START_TIME, &start) != VELK_OK ||
            velk_attribute_get_int(&events[i], VELK_ATTRIBUTE_END_TIME, &end) != VELK_OK || start > at || at >= end)
            continue;
        std::string text;
        if (textAttribute(&events[i], VELK_ATTRIBUTE_NAME, &text))
            row.name = text;
        if (textAttribute(&events[i], VELK_ATTRIBUTE_DESCRIPTION, &text))
            row.description = text;
        if (textAttribute(&events[i], VELK_ATTRIBUTE_LANGUAGE, &text))
            row.language = text;
        break;
    }
    // The loop leaves through break instead of return so that the event list is freed on every
    // path after it was fetched.
    ruda_mem_free(events);
    return row;
}

// Answers "N/A" when there is no provider or it gives no encoding, so the database column is never
// filled with an empty text.
std::string charEncoding(recorder_task_context* task)
{
    char* text = nullptr;
    std::string encoding = "N/A";
    if (task->provider &&
        velk_provider_property_get(task->provider, VELK_PROVIDER_PROPERTY_CHAR_ENCODING, &text) == VELK_OK && text &&
        *text)
        encoding = text;
    ruda_mem_free(text);
    return encoding;
}

// Compares whole path steps, not substrings: "a/../b" is caught, while "a..b/c" passes because its
// first step merely contains two dots.
bool hasParentStep(const std::string& relative)
{
    size_t begin = 0;
    // The bound includes size() so that a path ending in a slash has its last, empty step looked
    // at too. After the last step begin becomes size() + 1, which ends the loop.
    while (begin <= relative.size()) {
        size_t end = relative.find('/', begin);
        if (end == std::string::npos)
            end = relative.size();
        if (relative.compare(begin, end - begin, "..") == 0)
            return true;
        begin = end + 1;
    }
    return false;
}

// The directory's canonical path, empty when it does not exist.
std::string canonical(const std::string& path)
{
    char resolved[PATH_MAX];
    // realpath also resolves symbolic links, which lets removeRecordingFiles compare where two
    // paths really lead instead of how they are spelled.
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// A file that is not there counts as removed, so a removal that stopped halfway can be repeated
// and still succeed.
bool removeIfThere(const std::string& path)
{
    return ruda_file_exists(path.c_str()) != RUDA_OK || ruda_file_remove(path.c_str()) == RUDA_OK;
}

// A recording's directory goes with its files, unless something else lies in it.
void removeDirectoryIfEmpty(const std::string& directory)
{
    ruda_file_directory_entry_t entry{};
    // The directory is empty only if the very first read reports the end. Any other result, a read
    // error included, leaves the directory in place.
    bool empty = ruda_file_directory_read(directory.c_str(), &entry) == RUDA_ERROR_END;
    ruda_file_directory_close(&entry);
    if (empty)
        ruda_file_remove(directory.c_str());
}

}

// A row that already has a recording behind it is kept and only gets new flags, so the recording
// stays listed. A row that was just a waiting timer is deleted.
int endWaitingRows(ruda_db_t* db, uint32_t handle)
{
    recorder_db::RecordingRow row;
    if (recorder_db::readRecording(db, handle, &row) != RUDA_OK)
        return RUDA_ERROR;
    if (row.isRecording == 1)
        return recorder_db::setRecordingFlags(db, handle, 0, 1);
    return recorder_db::deleteRows(db, handle);
}

time_t now()
{
    time_t seconds = 0;
    ruda_time_get_system_time(&seconds);
    return seconds;
}

// Failure, a null text and an empty property all come back as an empty string, which callers treat
// as "not set".
std::string managerProperty(int id)
{
    char* text = nullptr;
    std::string value;
    if (ruda_manager_get_property(id, &text) == RUDA_OK && text)
        value = text;
    ruda_mem_free(text);
    return value;
}

bool absolutePath(const std::string& relative, std::string* path)
{
    std::string root = managerProperty(VELK_PROPERTY_RECORDINGS_PATH);
    // Without a recordings path the name is handed back unchanged and the call still succeeds.
    if (root.empty()) {
        *path = relative;
        return true;
    }
    char joined[kPathSize];
    if (ruda_file_path_join(joined, sizeof joined, root.c_str(), relative.c_str(), 0) != RUDA_OK)
        return false;
    // The last argument is 1 here, where a whole path is made legal, and 0 in recordingFileName,
    // where the text has to become one single name.
    ruda_file_legalize_filename(joined, sizeof joined, 1);
    *path = joined;
    return true;
}

// Prefers the row in the configured guide language and otherwise takes the first eligible one;
// null when there is none. With named set, rows without a name are not eligible. The pointer leads
// into rows, so it is valid only as long as that vector is unchanged.
const recorder_db::EventRow* chosenEvent(const std::vector<recorder_db::EventRow>& rows, bool named)
{
    std::string language = managerProperty(VELK_PROPERTY_ESG_LANGUAGE);
    const recorder_db::EventRow* first = nullptr;
    for (const recorder_db::EventRow& row : rows) {
        if (named && row.name.empty())
            continue;
        if (!first)
            first = &row;
        // Only the first three characters count, so "eng" matches "eng-GB". A two-letter "en" does
        // not match "eng", because the lengths compared differ.
        if (!language.empty() && row.language.compare(0, 3, language, 0, 3) == 0)
            return &row;
    }
    return first;
}

uint32_t frontends(recorder_task_context* task)
{
    // An atomic load, so the count may be changed from another thread while this task is deciding
    // on a timer. Callers read it once per decision and work on their own copy.
    return __atomic_load_n(&task->frontend_count, __ATOMIC_ACQUIRE);
}

void copyText(char* buffer, size_t size, const char* text)
{
    // A null text is copied as an empty string, and the output is terminated even when the text is
    // longer than the buffer.
    std::snprintf(buffer, size, "%s", text ? text : "");
    size_t length = std::strlen(buffer);
    if (text && std::strlen(text) > length) {
        while (length > 0 && (static_cast<unsigned char>(buffer[length]) & 0xC0) == 0x80)
            length--;
        buffer[length] = '\0';
    }
}

void sendTimerEvent(int eventId, uint32_t timer)
{
    velk_event_data event{};
    event.id = eventId;
    velk_recorder_event_timer payload{timer};
    std::memcpy(event.u.bytes, &payload, sizeof payload);
    dispatch(event);
}

void sendErrorEvent(int code, uint32_t timer)
{
    velk_event_data event{};
    event.id = VELK_EVENT_RECORDER_ERROR;
    velk_recorder_event_error payload{code, timer};
    std::memcpy(event.u.bytes, &payload, sizeof payload);
    dispatch(event);
}

// Tells the clients that a timer is about to start and which captures stand in its way. The
// blocker list is empty when a frontend will be free. If the timer or a source cannot be found,
// the list holds just the timer's own handle.
void sendActivatingEvent(recorder_task_context* task, uint32_t handle, int alarm)
{
    std::vector<uint32_t> blockers{handle}; // what the event says when the check cannot be made
    timer_record* timer = findTimer(task, handle);
    int source = 0;
    if (timer && timerSource(task, timer, &source) == RUDA_OK) {
        // The moment to check is the start if it is still ahead, else now plus the timer's alarm.
        // With now at 1000, a start of 1060 gives 1060, and a start of 0 with an alarm of 30 gives
        // 1030.
        time_t at = timer->start != 0 && timer->start >= now() ? timer->start : now() + timer->alarm;
        int64_t free = frontends(task);
        std::vector<int> sources;
        std::vector<uint32_t> found;
        bool failed = false;
        for (auto* other = static_cast<timer_record*>(ruda_list_first(&task->timers)); other && !failed;
             other = static_cast<timer_record*>(ruda_list_next(other))) {
            // Only running captures occupy a frontend. One that ends at or before the checked
            // moment will have made room by then, while an end of 0 means no known end and
            // therefore counts.
            if (other == timer || !other->capturing || (other->end != 0 && other->end <= at))
                continue;
            int otherSource = 0;
            if (timerSource(task, other, &otherSource) != RUDA_OK) {
                failed = true;
                break;
            }
            if (otherSource == source)
                continue;
            found.push_back(other->handle);
            // Captures from the same multiplex share a frontend, so each source lowers the free
            // count once, although every one of its captures is listed as a blocker.
            if (std::find(sources.begin(), sources.end(), otherSource) == sources.end()) {
                sources.push_back(otherSource);
                free--;
            }
        }
        // With two frontends and captures on two other sources, free drops to 0 and both are
        // reported. With one such capture, free stays 1 and nobody blocks.
        if (!failed)
            blockers = free > 0 ? std::vector<uint32_t>() : found;
    }
    velk_event_data event{};
    event.id = VELK_EVENT_RECORDER_TIMER_ACTIVATING;
    velk_recorder_event_activating payload{handle, alarm, static_cast<int32_t>(blockers.size()),
                                           newHandleArray(blockers)};
    std::memcpy(event.u.bytes, &payload, sizeof payload);
    dispatch(event);
    // Must come after the dispatch above: the order of the queue is what keeps the array alive
    // while the clients read it.
    releaseAfterDispatch(payload.blockers, nullptr, 0);
}

// Packs both lists into one event. The event's own count is that of the handles; the count of
// names travels only in the release event, which needs it to free each string.
void sendConsistencyEvent(const std::vector<uint32_t>& handles, const std::vector<std::string>& names)
{
    velk_event_data event{};
    event.id = VELK_EVENT_RECORDER_CONSISTENCY_CHECKED;
    velk_recorder_event_consistency payload{static_cast<int32_t>(handles.size()), newHandleArray(handles), nullptr};
    if (!names.empty()) {
        payload.names = static_cast<char**>(ruda_mem_calloc(names.size() * sizeof(char*)));
        for (size_t i = 0; payload.names && i < names.size(); ++i) {
            // The extra byte is the terminator. It is not written here, so the code relies on the
            // block being zeroed. A string that cannot be allocated leaves a null entry in the
            // array.
            payload.names[i] = static_cast<char*>(ruda_mem_calloc(names[i].size() + 1));
            if (payload.names[i])
                std::memcpy(payload.names[i], names[i].c_str(), names[i].size());
        }
    }
    std::memcpy(event.u.bytes, &payload, sizeof payload);
    dispatch(event);
    releaseAfterDispatch(payload.handles, payload.names, static_cast<int>(names.size()));
}

// On the middleware's dispatcher thread, after the event's own callbacks.
void releaseEventArrays(velk_event_data* event, void*)
{
    // Also called directly by releaseAfterDispatch when the release event cannot be queued. The
    // strings go first, because the array that leads to them is freed right after.
    ReleasePayload payload{};
    std::memcpy(&payload, event->u.bytes, sizeof payload);
    for (int i = 0; payload.names && i < payload.count; ++i)
        ruda_mem_free(payload.names[i]);
    ruda_mem_free(payload.names);
    ruda_mem_free(payload.array);
}

bool textAttribute(const velk_esg_object* object, int attribute, std::string* value)
{
    char* text = nullptr;
    // An empty text counts as missing. The output is written only on success, so a caller keeps
    // whatever default it had.
    if (velk_attribute_get_str(object, attribute, &text) != VELK_OK || !text || !*text) {
        ruda_mem_free(text);
        return false;
    }
    *value = text;
    ruda_mem_free(text);
    return true;
}

// Fetches the provider's whole list on each call and copies the match out, since the list is freed
// before returning. False without a provider.
bool findService(recorder_task_context* task, uint32_t serviceId, velk_esg_object* service)
{
    velk_esg_object* services = nullptr;
    int count = 0;
    if (!task->provider || velk_services_get(task->provider, &services, &count) != VELK_OK)
        return false;
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        if (services[i].id == serviceId) {
            *service = services[i];
            found = true;
        }
    }
    ruda_mem_free(services);
    return found;
}

// Finds the service a stored timer refers to. If several services have the same stored name, the
// first in the provider's list wins.
bool findServiceByName(recorder_task_context* task, const char* name, velk_esg_object* service)
{
    velk_esg_object* services = nullptr;
    int count = 0;
    if (!task->provider || velk_services_get(task->provider, &services, &count) != VELK_OK)
        return false;
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        std::string text;
        if (!textAttribute(&services[i], VELK_ATTRIBUTE_NAME, &text))
            continue;
        // Compared as stored: cut to the service-name column.
        char stored[sizeof(timer_record::service_name)];
        // The timer's name went through the same copyText into a field of the same size. Comparing
        // the full broadcast name instead would miss every service whose name was cut.
        copyText(stored, sizeof stored, text.c_str());
        if (std::strcmp(stored, name) == 0) {
            *service = services[i];
            found = true;
        }
    }
    ruda_mem_free(services);
    return found;
}

// The pointer is good only until the timer is dropped. Code that starts or removes timers should
// keep the handle and look it up again.
timer_record* findTimer(recorder_task_context* task, uint32_t handle)
{
    for (auto* timer = static_cast<timer_record*>(ruda_list_first(&task->timers)); timer;
         timer = static_cast<timer_record*>(ruda_list_next(timer))) {
        if (timer->handle == handle)
            return timer;
    }
    return nullptr;
}

timer_record* findTimerByWriter(recorder_task_context* task, uint32_t writer)
{
    for (auto* timer = static_cast<timer_record*>(ruda_list_first(&task->timers)); timer;
         timer = static_cast<timer_record*>(ruda_list_next(timer))) {
        // A writer number is meaningful only while the timer captures and has a sink, so stale
        // numbers in waiting timers are not matched.
        if (timer->capturing && timer->sink && timer->writer == writer)
            return timer;
    }
    return nullptr;
}

// Removes the timer from memory only; its database rows are left to the caller. Timeouts are not
// touched either, so callers cancel them first. The feeds and the lock live inside the record and
// must go before it leaves the list.
void dropTimer(recorder_task_context* task, timer_record* timer)
{
    ruda_list_clear(&timer->feeds);
    ruda_mutex_destroy(&timer->lock);
    ruda_list_remove(&task->timers, timer);
}

void cancelTimeouts(recorder_task_context* task, timer_record* timer)
{
    if (timer->activating_timeout)
        ruda_timeout_cancel(&task->header, timer->activating_timeout);
    if (timer->next_timeout)
        ruda_timeout_cancel(&task->header, timer->next_timeout);
    // Zeroed ids make a second cancel harmless and let addWaitTimers recognise the timer as not
    // armed.
    timer->activating_timeout = 0;
    timer->next_timeout = 0;
}

std::string recordingFileName(time_t start, const char* service, const char* title)
{
    char date[22] = {};
    // Without a readable date the name starts with "_", and isRecordingName will then not accept
    // it.
    if (ruda_time_to_date_time_str(start, date, sizeof date) != RUDA_OK)
        date[0] = '\0';
    // Each part is one legal name, so broadcast text cannot add a directory
    // level or climb out of the recordings path; the directory and the file
    // share the name and both fit the 256-byte column.
    char part[126];
    std::string whole = std::string(date) + "_" + (service ? service : "") + "_" + (title ? title : "");
    // At most 125 characters survive. Directory, slash, file and ".ts" then take 125 + 1 + 125 + 3
    // = 254 characters, or 255 with the terminator.
    copyText(part, sizeof part, whole.c_str());
    // Made legal after joining, so a slash in the service name or title is treated as well.
    // Service "One" and title "News" give
    // "2030-01-02T20_15_00_One_News/2030-01-02T20_15_00_One_News.ts".
    ruda_file_legalize_filename(part, sizeof part, 0);
    return std::string(part) + "/" + part + ".ts";
}

// Checks only the 20-character date prefix; whatever follows it is accepted.
bool isRecordingName(const char* name)
{
    // "YYYY-MM-DDTHH_MM_SS_": the start date as recordingFileName writes it,
    // its colons legalised.
    static const char shape[] = "dddd-dd-ddTdd_dd_dd_";
    if (!name)
        return false;
    // The bound leaves out the terminator of shape. A name that is too short fails at its own
    // terminator, which is neither a digit nor a separator, so nothing beyond it is read.
    for (size_t i = 0; i + 1 < sizeof shape; ++i) {
        bool digit = name[i] >= '0' && name[i] <= '9';
        if (shape[i] == 'd' ? !digit : name[i] != shape[i])
            return false;
    }
    return true;
}

// Deletes the media file, its sidecar and, if then empty, their directory. RUDA_OK means that no
// file of the recording remains to be dealt with, which includes an unknown handle (found stays
// false), a row without a file name and files that are already gone. The database rows are left to
// the caller.
int removeRecordingFiles(ruda_db_t* db, uint32_t handle, bool* found)
{
    *found = false;
    recorder_db::RecordingRow row;
    if (recorder_db::readRecording(db, handle, &row) != RUDA_OK)
        return RUDA_OK;
    *found = true;
    if (row.filename.empty())
        return RUDA_OK;
    std::string root = managerProperty(VELK_PROPERTY_RECORDINGS_PATH);
    // A textual check before the disk is touched: the stored name has to be relative and free of
    // ".." steps, and without a recordings path there is nothing to measure it against.
    if (root.empty() || row.filename[0] == '/' || hasParentStep(row.filename)) {
        ruda_debug_log("recorder: the files of recording %u (%s) are not inside the recordings path; left alone",
                       handle, row.filename.c_str());
        return RUDA_ERROR;
    }
    std::string canonicalRoot = canonical(root);
    if (canonicalRoot.empty())
        return RUDA_OK; // nothing was ever recorded there
    char* text = nullptr;
    if (ruda_recorder_recording_filename_get(db, static_cast<int>(handle), &text) != RUDA_OK || !text)
        return RUDA_ERROR;
    std::string path = text;
    ruda_mem_free(text);
    size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    // The second check works on resolved paths, because a symbolic link inside the recordings path
    // could still lead elsewhere.
    std::string canonicalDirectory = canonical(directory);
    if (canonicalDirectory.empty())
        return RUDA_OK; // nothing of it is left on disk
    bool inRoot = canonicalDirectory == canonicalRoot;
    // The slash is part of the comparison so that a sibling with the same beginning does not pass:
    // for the root "/srv/rec", "/srv/rec/a" is inside and "/srv/rec2/a" is not.
    if (!inRoot && canonicalDirectory.compare(0, canonicalRoot.size() + 1, canonicalRoot + "/") != 0) {
        ruda_debug_log("recorder: the directory of recording %u leads out of the recordings path; left alone",
                       handle);
        return RUDA_ERROR;
    }
    std::string sidecar = path;
    size_t dot = path.rfind('.');
    // The dot must belong to the file name: "x/a.ts" gives "x/a.xml", but in "x.y/a" the dot is
    // part of the directory. Without an extension the sidecar equals the file itself, and the
    // second removal finds nothing to do.
    if (dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash))
        sidecar = path.substr(0, dot) + ".xml";
    bool removed = removeIfThere(path);
    // The call stands before && so that the sidecar is removed even when the media file could not
    // be.
    removed = removeIfThere(sidecar) && removed;
    // A recording lying directly in the recordings path must not take that directory with it.
    if (removed && !inRoot)
        removeDirectoryIfEmpty(canonicalDirectory);
    return removed ? RUDA_OK : RUDA_ERROR;
}

// Decides whether a recording of the service fits beside the known timers. RUDA_OK with an empty
// list means it fits, RUDA_OK with handles names the timers in the way, and any other result means
// the question could not be answered.
int conflictRule(recorder_task_context* task, uint32_t serviceId, int start, int end, std::vector<uint32_t>* conflicts)
{
    conflicts->clear();
    velk_esg_object service{};
    if (!findService(task, serviceId, &service))
        return RUDA_ERROR;
    int source = 0;
    if (sourceIdOf(service, &source) != RUDA_OK)
        return RUDA_ERROR_NOT_FOUND;
    time_t current = now();
    // A start of 0 or in the past is treated as a start now.
    int64_t from = start != 0 && start >= current ? start : current;
    // Signed and wider than the count, so it can drop below zero when more sources overlap than
    // there are frontends.
    int64_t free = frontends(task);
    std::vector<int> sources;
    for (auto* timer = static_cast<timer_record*>(ruda_list_first(&task->timers)); timer;
         timer = static_cast<timer_record*>(ruda_list_next(timer))) {
        // Time-shift recordings do not stand in the way of a new timer.
        if (timer->timeshift)
            continue;
        int64_t f = timer->start;
        int64_t e = timer->end;
        // Three cases: the request starts inside the timer, ends inside it, or encloses it. A
        // request 100-200 meets a timer 150-250 through the second case. Back-to-back times do not
        // overlap: 100-200 and 200-300 satisfy none of the three.
        bool overlaps = (from >= f && from < e) || (end > f && end <= e) ||
                        (f >= from && f <= end && e >= from && e <= end);
        if (!overlaps)
            continue;
        int otherSource = 0;
        int result = timerSource(task, timer, &otherSource);
        // One timer with an unknown source spoils the whole answer, since the free count could no
        // longer be relied on.
        if (result != RUDA_OK)
            return result;
        if (otherSource == source)
            continue; // one frontend receives one multiplex
        conflicts->push_back(timer->handle);
        if (std::find(sources.begin(), sources.end(), otherSource) == sources.end()) {
            sources.push_back(otherSource);
            free--;
        }
    }
    // The request needs one frontend for itself. With two frontends and overlapping timers on
    // sources 7, 7 and 9, free reaches 0 and all three handles are reported. Without the timer on
    // 9, free is 1 and the list is emptied.
    if (free > 0)
        conflicts->clear();
    return RUDA_OK;
}

// Checks the request, builds the timer, stores its row and only then puts it on the task's list. A
// failure before the list is reached undoes what was made so far. Finally the timer is either
// armed for later or captured at once.
void handleAddTimer(recorder_task_context* task, const velk_msg_recorder_add_timer* request)
{
    auto* reply = newReply<velk_msg_recorder_add_timer_response>(VELK_MSG_RECORDER_ADD_TIMER_RESPONSE);
    if (!reply)
        return;
    auto answer = [&] { postReply(request->header.sender, reply); };
    char name[VELK_RECORDER_NAME_SIZE];
    bool timeshift = nameOf(request->name, name);
    // Read once, so that the decision to wait and the date in the file name rest on the same
    // moment.
    time_t current = now();
    if (!fitsTheFrontends(task, request->service_id, request->start, timeshift ? 0 : request->end, reply))
        return answer();
    velk_esg_object service{};
    std::string serviceName;
    // The name is required, not just decorative: later source lookups find the service through it.
    if (!findService(task, request->service_id, &service) ||
        !textAttribute(&service, VELK_ATTRIBUTE_NAME, &serviceName))
        return answer();

    auto* timer = static_cast<timer_record*>(ruda_mem_calloc(sizeof(timer_record)));
    if (!timer)
        return answer();
    timer->alarm = request->alarm;
    timer->start = request->start;
    timer->end = request->end;
    copyText(timer->name, sizeof timer->name, name);
    copyText(timer->service_name, sizeof timer->service_name, serviceName.c_str());
    timer->service_id = request->service_id;
    timer->is_timer = 1;
    timer->timeshift = timeshift;
    // A start of 0 or one already past begins at once, and the file is then named after the
    // present moment instead of the requested one.
    bool startsLater = request->start != 0 && request->start >= current;
    std::string filename =
        recordingFileName(startsLater ? request->start : current, timer->service_name, timer->name);
    copyText(timer->filename, sizeof timer->filename, filename.c_str());

    recorder_db::RecordingRow row;
    if (recorder_db::newHandle(task->database, &row.handle) != RUDA_OK) {
        ruda_mem_free(timer);
        return answer();
    }
    timer->handle = row.handle;
    row.protocol = request->protocol;
    row.charEncoding = charEncoding(task);
    row.serviceName = timer->service_name;
    row.alarm = timer->alarm;
    row.start = timer->start;
    row.end = timer->end;
    row.name = timer->name;
    row.filename = timer->filename;
    row.isTimer = 1;
    if (recorder_db::insertRecording(task->database, row) != RUDA_OK) {
        ruda_mem_free(timer);
        return answer();
    }
    if (ruda_list_add(&task->timers, timer, sizeof(timer_record), 0, 0) != RUDA_OK) {
        // The row was already written, so it is taken back; otherwise the database would list a
        // timer the task does not know.
        recorder_db::deleteRows(task->database, row.handle);
        return answer();
    }
    ruda_mutex_init(&timer->lock);
    recorder_db::insertEvent(task->database, timer->handle, eventRowFor(task, timer));

    if (startsLater) {
        armStart(task, timer);
    } else {
        // No timeout announces an immediate start, so the activating event is sent here, with no
        // lead time.
        sendActivatingEvent(task, timer->handle, 0);
        // Saved beforehand because a failed startCapture drops the timer, and its record must not
        // be read afterwards.
        uint32_t handle = timer->handle;
        if (!startCapture(task, timer))
            return answer(); // the timer is gone, reported with events 28 and 30
        reply->timer = handle;
        reply->code = VELK_RECORDER_TIMER_DONE;
        return answer();
    }
    reply->timer = timer->handle;
    reply->code = VELK_RECORDER_TIMER_DONE;
    answer();
}

// Applies new times and a new name to an existing timer; its service cannot change. The conflict
// rule runs before anything is altered, so a refused request leaves the timer and its armed
// timeouts as they were.
void handleModifyTimer(recorder_task_context* task, const velk_msg_recorder_modify_timer* request)
{
    auto* reply = newReply<velk_msg_recorder_conflicts_response>(VELK_MSG_RECORDER_MODIFY_TIMER_RESPONSE);
    if (!reply)
        return;
    auto answer = [&] { postReply(request->header.sender, reply); };
    timer_record* timer = findTimer(task, request->timer);
    char name[VELK_RECORDER_NAME_SIZE];
    bool timeshift = nameOf(request->name, name);
    if (!timer || !fitsTheFrontends(task, timer->service_id, request->start, timeshift ? 0 : request->end, reply))
        return answer();
    // The old timeouts carry the old times, so they have to go before new ones overwrite their
    // ids.
    cancelTimeouts(task, timer);
    time_t current = now();
    bool startAtOnce = false;
    timer->timeshift = timeshift;
    copyText(timer->name, sizeof timer->name, name);
    timer->end = request->end;
    if (timer->capturing) {
        // A running capture keeps its start and its file.
        if (timer->end != 0 && timer->end > current) {
            auto* end = static_cast<velk_msg_recorder_value*>(
                ruda_msg_alloc(VELK_MSG_RECORDER_TIMER_END_EVENT, sizeof(velk_msg_recorder_value)));
            if (end)
                end->value = static_cast<int32_t>(timer->handle);
            // The end timeout uses the field that held the start timeout. A capturing timer no
            // longer waits for its start, and cancelTimeouts covers either use.
            postTimeout(task, timer->end, end ? &end->header : nullptr, &timer->next_timeout);
        }
    } else {
        timer->alarm = request->alarm;
        timer->start = request->start;
        bool startsLater = timer->start != 0 && timer->start >= current;
        std::string filename =
            recordingFileName(startsLater ? timer->start : current, timer->service_name, timer->name);
        copyText(timer->filename, sizeof timer->filename, filename.c_str());
        if (startsLater)
            armStart(task, timer);
        else
            startAtOnce = true;
    }

    // Only what a change can alter is filled in; protocol, encoding and service name keep the
    // defaults of the row object.
    recorder_db::RecordingRow row;
    row.handle = timer->handle;
    row.alarm = timer->alarm;
    row.start = timer->start;
    row.end = timer->end;
    row.name = timer->name;
    row.filename = timer->filename;
    if (recorder_db::updateRecording(task->database, row) != RUDA_OK ||
        recorder_db::replaceEvent(task->database, timer->handle, eventRowFor(task, timer)) != RUDA_OK)
        return answer();
    // A running recording already has its description on disk, so the sidecar is exported again to
    // match the new rows.
    if (timer->capturing)
        ruda_recorder_export_recording_to_xml(task->database, timer->handle);
    // Delayed until the rows are stored, so the capture starts with the new name and file already
    // in the database.
    if (startAtOnce) {
        sendActivatingEvent(task, timer->handle, 0);
        if (!startCapture(task, timer))
            return answer();
    }
    reply->code = VELK_RECORDER_TIMER_DONE;
    answer();
}

// Ends a timer but keeps what it has recorded. A running capture is stopped and handed to
// finishCapture; a waiting timer has its rows settled by endWaitingRows and is then dropped.
int removeTimer(recorder_task_context* task, uint32_t handle)
{
    timer_record* timer = findTimer(task, handle);
    if (!timer)
        return RUDA_ERROR;
    cancelTimeouts(task, timer);
    if (timer->capturing) {
        // Feeds that do not close are reported to the clients, but the capture is finished
        // regardless.
        if (!stopCapture(task, timer))
            sendErrorEvent(VELK_RECORDER_ERROR_FEEDS_NOT_CLOSED, handle);
        finishCapture(task, timer);
        return RUDA_OK;
    }
    if (endWaitingRows(task->database, handle) != RUDA_OK)
        return RUDA_ERROR;
    dropTimer(task, timer);
    return RUDA_OK;
}

// Removes a recording with its files and rows, ending its timer first if there is one.
// finishCapture is not used here, because nothing of the recording is to be kept.
int removeRecording(recorder_task_context* task, uint32_t handle)
{
    if (timer_record* timer = findTimer(task, handle)) {
        cancelTimeouts(task, timer);
        if (timer->capturing && !stopCapture(task, timer))
            sendErrorEvent(VELK_RECORDER_ERROR_FEEDS_NOT_CLOSED, handle);
        // Dropped before the files are deleted, so the task no longer holds a timer for a file
        // that is going away.
        dropTimer(task, timer);
    }
    bool found = false;
    int result = removeRecordingFiles(task->database, handle, &found);
    // If the files could not be removed, the rows stay, so the recording is still listed and the
    // removal can be tried again. An unknown handle returns RUDA_OK.
    if (result != RUDA_OK || !found)
        return result;
    forgetPendingEnd(task->database, handle);
    return recorder_db::deleteRows(task->database, handle);
}

// Only the feeds are detached; the timeouts stay armed, so a paused timer still reaches its end.
// Pausing twice is an error.
int pauseTimer(recorder_task_context* task, uint32_t handle)
{
    timer_record* timer = findTimer(task, handle);
    if (!timer || timer->paused)
        return RUDA_ERROR;
    detachFeeds(task, timer);
    timer->paused = 1;
    return RUDA_OK;
}

int resumeTimer(recorder_task_context* task, uint32_t handle)
{
    timer_record* timer = findTimer(task, handle);
    if (!timer || !timer->paused)
        return RUDA_ERROR;
    // The paused mark is cleared only after the feeds are back, so a failed resume can be
    // repeated.
    if (!attachFeeds(task, timer)) {
        ruda_debug_log("recorder: timer %u cannot resume: the push source refused a feed", handle);
        return RUDA_ERROR;
    }
    timer->paused = 0;
    return RUDA_OK;
}

void handleActivatingTimeout(recorder_task_context* task, uint32_t handle, int alarm)
{
    if (timer_record* timer = findTimer(task, handle)) {
        // Cancelling cannot be relied on to recall a message that is already on its way, so the
        // time is checked again. If the start moved from 1000 to 5000 with an alarm of 60, a
        // message arriving at 940 is ignored, since 4940 is still ahead.
        if (timer->start != 0 && static_cast<time_t>(timer->start) - timer->alarm > now())
            return; // fired before a change of the timer moved it
        // This timeout has fired, so its id must not be cancelled later.
        timer->activating_timeout = 0;
    }
    sendActivatingEvent(task, handle, alarm);
}

// Makes room for a timer about to start by ending others whose time is up by then, even if their
// own end message has not been handled yet. A timer ending at 2000 gives way to one starting at
// 2000.
void stopDueTimers(recorder_task_context* task, timer_record* starting)
{
    time_t current = now();
    time_t at = starting->start != 0 && starting->start > current ? starting->start : current;
    int source = 0;
    if (timerSource(task, starting, &source) != RUDA_OK)
        return;
    // Handles are gathered first and removed afterwards, because removeTimer takes records off the
    // list being walked. It also means that an unknown source ends the call before any timer was
    // touched.
    std::vector<uint32_t> due;
    for (auto* timer = static_cast<timer_record*>(ruda_list_first(&task->timers)); timer;
         timer = static_cast<timer_record*>(ruda_list_next(timer))) {
        if (timer == starting || timer->timeshift || timer->end <= 0 || timer->end > at)
            continue;
        int otherSource = 0;
        if (timerSource(task, timer, &otherSource) != RUDA_OK)
            return;
        // A timer on the same source shares the frontend with the starting one, so ending it would
        // gain nothing.
        if (otherSource != source)
            due.push_back(timer->handle);
    }
    for (uint32_t handle : due) {
        if (removeTimer(task, handle) == RUDA_OK)
            sendTimerEvent(VELK_EVENT_RECORDER_TIMER_DEACTIVE, handle);
    }
}

// Brings to life the timers that are neither capturing nor armed: those with a start ahead get
// their timeouts, the others begin capturing at once.
void addWaitTimers(recorder_task_context* task)
{
    time_t current = now();
    std::vector<uint32_t> due;
    for (auto* timer = static_cast<timer_record*>(ruda_list_first(&task->timers)); timer;
         timer = static_cast<timer_record*>(ruda_list_next(timer))) {
        if (timer->capturing || timer->activating_timeout || timer->next_timeout)
            continue;
        if (timer->start > current)
            armStart(task, timer);
        else
            due.push_back(timer->handle);
    }
    // Started in a second pass, since startCapture can drop a timer and would upset the walk
    // above. The record is looked up again for the same reason.
    for (uint32_t handle : due) {
        sendActivatingEvent(task, handle, 0);
        if (timer_record* timer = findTimer(task, handle))
            startCapture(task, timer);
    }
}

}
