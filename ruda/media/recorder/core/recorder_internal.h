// What the recorder task's modules share: the task record, the timer record
// and the handlers each module gives the task. Everything here runs on the
// recorder task's thread unless a comment says otherwise.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "recorder_db.h"
#include "recorder_msg.h"
#include "recorder_task.h"
#include "ruda_mem.h"
#include "ruda_list.h"
#include "ruda_ring_buffer.h"
#include "ruda_task.h"
#include "ruda_thread.h"
#include "velk_interface.h"
#include "velk_recorder.h"

struct output_sink;

// One feed recorded by a timer.
struct recorder_feed {
    ruda_list_link link;
    velk_esg_object feed;
};

// One waiting or running timer; the task's list owns it.
struct timer_record {
    ruda_list_link link;
    uint32_t handle;
    int32_t alarm;
    int32_t start; // 0 for the time-shift timer
    int32_t end;
    char name[VELK_RECORDER_NAME_SIZE];
    char filename[VELK_RECORDER_NAME_SIZE]; // relative to the recordings path
    char service_name[128];
    uint32_t service_id;
    ruda_list_t feeds; // recorder_feed
    // The push callback's way into the capture; read and cleared under lock.
    ruda_ring_buffer_t* ring;
    int32_t activating_timeout; // 0: none
    int32_t next_timeout;       // start, then end once capturing; 0: none
    int32_t is_timer;
    int32_t capturing;
    output_sink* sink;
    uint32_t writer; // names the capture in the writer's reports
    int32_t paused;
    int32_t timeshift;
    ruda_mutex_t lock;
};

struct recorder_task_context {
    ruda_task_t header;
    ruda_db_t* database;
    ruda_list_t timers; // timer_record
    velk_provider* provider;
    velk_push_source_interface* push_source;
    // Written by the middleware's callback thread; read with __atomic loads.
    uint32_t frontend_count;
    ruda_recorder* recorder;
    int32_t feeds_changed_registered;
    uint32_t next_writer;
    int32_t pending_retry_timeout; // the retry of kept recording ends; 0: none
    // Set by the closing thread before it asks the task to close, so that a
    // sidecar search still running ends at once; read with __atomic loads.
    int32_t closing;
};

namespace recorder {

constexpr const char* kTimeshiftName = "timeshift";
// Absolute paths: the recordings path may be long, the relative names stay
// within their 256-byte column.
constexpr size_t kPathSize = 4096;

time_t now();
uint32_t frontends(recorder_task_context* task);
// The middleware property's text, empty when it is not set.
std::string managerProperty(int id);
// The absolute path of a name relative to the recordings path, legalised as
// a path; the name itself when that path is not set. False when too long.
bool absolutePath(const std::string& relative, std::string* path);
// The event row of the guide language (the first three characters decide),
// else the first; among rows with a name when named is set. Null for none.
const recorder_db::EventRow* chosenEvent(const std::vector<recorder_db::EventRow>& rows, bool named);
// Copies text into a buffer of size bytes, cut at a UTF-8 character boundary.
void copyText(char* buffer, size_t size, const char* text);

// Client events. The arrays an event carries are freed by a private event
// that the dispatcher delivers after every callback of the first has run.
void sendTimerEvent(int eventId, uint32_t timer);
void sendErrorEvent(int code, uint32_t timer);
// Event 26 for the timer, with the running captures that block it.
void sendActivatingEvent(recorder_task_context* task, uint32_t handle, int alarm);
void sendConsistencyEvent(const std::vector<uint32_t>& handles, const std::vector<std::string>& names);
constexpr int kReleaseEventId = 0x52454C31; // the recorder's own, never sent by the middleware
void releaseEventArrays(velk_event_data* event, void* user);

// The provider's services.
bool findService(recorder_task_context* task, uint32_t serviceId, velk_esg_object* service);
bool findServiceByName(recorder_task_context* task, const char* name, velk_esg_object* service);
// A text attribute as a string; false when it cannot be read.
bool textAttribute(const velk_esg_object* object, int attribute, std::string* value);

timer_record* findTimer(recorder_task_context* task, uint32_t handle);
timer_record* findTimerByWriter(recorder_task_context* task, uint32_t writer);
// Takes the record out of the list, destroys its lock and frees it.
void dropTimer(recorder_task_context* task, timer_record* timer);
void cancelTimeouts(recorder_task_context* task, timer_record* timer);
// The rows of a timer that ends before capturing go, unless it captured
// before a restart: then it stays a finished recording.
int endWaitingRows(ruda_db_t* db, uint32_t handle);

// Posts a reply that may carry a conflict array; freed when nobody waits.
template <typename Reply>
void postReply(int sender, Reply* reply)
{
    if (ruda_msg_post(sender, &reply->header) != RUDA_OK) {
        ruda_mem_free(reply->handles);
        ruda_mem_free(reply);
    }
}

// recorder_utils: timers.
int conflictRule(recorder_task_context* task, uint32_t serviceId, int start, int end, std::vector<uint32_t>* conflicts);
void handleAddTimer(recorder_task_context* task, const velk_msg_recorder_add_timer* request);
void handleModifyTimer(recorder_task_context* task, const velk_msg_recorder_modify_timer* request);
int removeTimer(recorder_task_context* task, uint32_t handle);
int removeRecording(recorder_task_context* task, uint32_t handle);
int pauseTimer(recorder_task_context* task, uint32_t handle);
int resumeTimer(recorder_task_context* task, uint32_t handle);
void handleActivatingTimeout(recorder_task_context* task, uint32_t handle, int alarm);
void stopDueTimers(recorder_task_context* task, timer_record* starting);
// Arms the timers loaded at activation; those due start at once.
void addWaitTimers(recorder_task_context* task);
// The relative file name of a recording of that title on that service.
std::string recordingFileName(time_t start, const char* service, const char* title);
// True for a name that recordingFileName makes (its directory or its file
// without extension): only such directories are searched for sidecars.
bool isRecordingName(const char* name);
// recorder_xml_parser: imports the sidecars of the recordings path; a search
// still running ends once *closing (may be null) is set.
int buildDatabase(ruda_db_t* database, const int32_t* closing);

// Removes a recording's files, only inside the recordings path.
int removeRecordingFiles(ruda_db_t* db, uint32_t handle, bool* found);

// recorder_capture: captures.
// Starts the capture; on failure the timer is ended with an error event and
// is gone from the list.
bool startCapture(recorder_task_context* task, timer_record* timer);
void handleTimerActive(recorder_task_context* task, uint32_t handle);
void handleTimerEnd(recorder_task_context* task, uint32_t handle);
// Stops writer and push path and closes the feeds; false when the feeds did
// not close (the capture is stopped all the same).
bool stopCapture(recorder_task_context* task, timer_record* timer);
// Ends a capturing timer as a finished recording (rows, sidecar) and drops it.
// Rows that cannot be written (a full disk) are kept and written later.
void finishCapture(recorder_task_context* task, timer_record* timer);
// Writes the kept rows of finished captures; while some stay kept, tries
// again every few seconds.
void writePendingRows(recorder_task_context* task);
void handleWriterReport(recorder_task_context* task, const velk_msg_recorder_writer_report* report, bool deviceFull);
void handleFeedsChanged(recorder_task_context* task, int serviceId);
// The push callback for every listed feed of the timer, or none.
// False when the push source refused a feed; then none stays attached.
bool attachFeeds(recorder_task_context* task, timer_record* timer);
void detachFeeds(recorder_task_context* task, timer_record* timer);
// On the tuner's data thread.
void pushPacket(const uint8_t* packet, int length, void* user);

}
