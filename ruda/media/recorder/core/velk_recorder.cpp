/*
 * Gives clients blocking functions over the recorder task. Activation, timer changes, conflict and
 * consistency checks and the removal of a recording check their arguments, post one message and
 * wait for its reply, while listing reads the recorder's database directly. The handle's state
 * gates the calls: create sets CREATED, a confirmed activate sets ACTIVE and a confirmed
 * deactivate goes back to CREATED. Timer requests need ACTIVE; listing and removing recordings
 * work from CREATED on. Objects given to the caller hold only a type, an id and the owning
 * recorder, so the id is what ties them to stored data.
 */
#include "velk_recorder.h"

#include <cstring>

#include "recorder_metadata.h"
#include "recorder_msg.h"
#include "recorder_task.h"
#include "ruda_mem.h"

namespace {

// In milliseconds, counted for the reply alone. When it runs out the caller gets VELK_ERROR, but
// the request has already been posted and is not withdrawn, so the recorder may still carry it
// out.
constexpr unsigned kReplyWaitMs = 20000;

// Allocates the whole record, header included, under the given message id. The result is null when
// the allocation fails, so callers test it before they fill in fields.
template <typename Record>
Record* newRequest(int id)
{
    return static_cast<Record*>(ruda_msg_alloc(id, sizeof(Record)));
}

// Posts the request from the client queue and waits for its reply; null
// when none came in time.
template <typename Reply>
Reply* ask(ruda_message* request, int replyId)
{
    // Null is accepted here so that askValue and askProvider can pass on a failed allocation
    // without a branch of their own.
    if (!request)
        return nullptr;
    if (ruda_msg_post_with_task_id(VELK_TASK_RECORDER, request, VELK_TASK_RECORDER_CLIENT) != RUDA_OK) {
        // A message that could not be posted is still owned here and has to be freed. After a
        // successful post it is left to the receiver, so it must not be touched or freed below,
        // not even when the wait times out.
        ruda_mem_free(request);
        return nullptr;
    }
    ruda_message* reply = nullptr;
    if (ruda_msg_recv_specific_with_task_id(&reply, replyId, kReplyWaitMs, VELK_TASK_RECORDER_CLIENT) != RUDA_OK)
        return nullptr;
    // The cast needs the message header to be the first member of Reply, and Reply to be the
    // record that belongs to replyId; nothing checks either. The caller frees the reply with
    // ruda_mem_free.
    return reinterpret_cast<Reply*>(reply);
}

// A request of one word answered by one word; 0 when the answer is 0.
int askValue(int requestId, int replyId, int32_t value)
{
    auto* request = newRequest<velk_msg_recorder_value>(requestId);
    if (request)
        request->value = value;
    auto* reply = ask<velk_msg_recorder_value>(request ? &request->header : nullptr, replyId);
    if (!reply)
        return VELK_ERROR;
    // Any answer other than 0 becomes VELK_ERROR, the same result as a failed post or a timeout,
    // so the caller cannot tell a refusal from a missing reply.
    int result = reply->value == 0 ? VELK_OK : VELK_ERROR;
    ruda_mem_free(reply);
    return result;
}

// Makes one client object that names a timer or recording by id; no title or time is copied into
// it. Null when memory runs out. Whoever receives it frees it.
velk_esg_object* newObject(int type, uint32_t id, ruda_recorder* owner)
{
    auto* object = static_cast<velk_esg_object*>(ruda_mem_calloc(sizeof(velk_esg_object)));
    if (object)
        *object = velk_esg_object{type, id, owner};
    return object;
}

// Puts all objects into one block, in the order of the ids, so a single ruda_mem_free releases the
// whole array. Both callers make sure that count is above 0; the loop tests objects first, so a
// failed allocation skips it and null is returned.
velk_esg_object* newObjects(int type, const uint32_t* ids, int count, ruda_recorder* owner)
{
    auto* objects = static_cast<velk_esg_object*>(ruda_mem_calloc(static_cast<size_t>(count) * sizeof(velk_esg_object)));
    for (int i = 0; objects && i < count; ++i)
        objects[i] = velk_esg_object{type, ids[i], owner};
    return objects;
}

// A handle counts only with its recorder set, because later steps read handle->recorder without
// testing it again.
bool usable(const velk_recorder_handle* handle)
{
    return handle && handle->recorder;
}

// The checks activate and deactivate share after the handle's state.
int mountedDataCheck(const velk_provider* provider)
{
    // The guide table is tested first, so a provider with neither table nor database reports the
    // missing guide. The caller must have checked provider->data before.
    if (!provider->data->owner.table)
        return VELK_ERROR_PROVIDER_GUIDE_MISSING;
    if (!provider->data->owner.database)
        return VELK_ERROR_PROVIDER_DATA_MISSING;
    return VELK_OK;
}

// The checks of a request about a service, before anything is sent.
int serviceRequestCheck(const velk_recorder_handle* handle, const velk_esg_object* service)
{
    // The order decides the result: on a recorder that is not active a null service gives
    // VELK_ERROR, since the state is tested before the service. timerRequest tests its timer first
    // and gives VELK_ERROR_INVALID_ARGUMENT in the same situation.
    if (!usable(handle))
        return VELK_ERROR_INVALID_ARGUMENT;
    if (handle->state != VELK_RECORDER_STATE_ACTIVE)
        return VELK_ERROR;
    if (!service || !service->owner)
        return VELK_ERROR_INVALID_ARGUMENT;
    return VELK_OK;
}

// A request about one timer of an active recorder.
int timerRequest(velk_recorder_handle* handle, const velk_esg_object* timer, int requestId, int replyId)
{
    if (!usable(handle) || !timer)
        return VELK_ERROR_INVALID_ARGUMENT;
    if (handle->state != VELK_RECORDER_STATE_ACTIVE)
        return VELK_ERROR;
    return askValue(requestId, replyId, static_cast<int32_t>(timer->id));
}

// Sends the provider's address, not its contents, so the provider must stay alive at least until
// the recorder has answered. Activate and deactivate differ only in the two message ids they pass
// in.
int askProvider(int requestId, int replyId, velk_provider* provider)
{
    auto* request = newRequest<velk_msg_recorder_provider>(requestId);
    if (request)
        request->provider = provider;
    auto* reply = ask<velk_msg_recorder_value>(request ? &request->header : nullptr, replyId);
    if (!reply)
        return VELK_ERROR;
    int result = reply->value == 0 ? VELK_OK : VELK_ERROR;
    ruda_mem_free(reply);
    return result;
}

// Shared body of the two listing calls: get fills an array of ids from the recorder's database,
// and each id is wrapped in an object of the given type. No message is sent, so listing needs no
// active provider. Once the arguments have passed, the outputs are null and 0 unless VELK_OK is
// returned.
int listObjects(velk_recorder_handle* handle, int type, int (*get)(ruda_db_t*, uint32_t**, int*),
                velk_esg_object** objects, int* count)
{
    if (!usable(handle) || !objects || !count)
        return VELK_ERROR_INVALID_ARGUMENT;
    *objects = nullptr;
    *count = 0;
    if (handle->state == VELK_RECORDER_STATE_NONE)
        return VELK_ERROR;
    uint32_t* handles = nullptr;
    int found = 0;
    if (get(handle->recorder->owner.database, &handles, &found) != RUDA_OK) {
        // The id array is freed on each way out, including this one, in case get allocated it
        // before failing; handles starts as null for the case where it did not.
        ruda_mem_free(handles);
        return VELK_ERROR;
    }
    // An empty list has a result of its own, so the caller can tell it from a failed query, and
    // newObjects is never asked for zero bytes.
    if (found == 0) {
        ruda_mem_free(handles);
        return VELK_ERROR_NO_ITEMS;
    }
    *objects = newObjects(type, handles, found, handle->recorder);
    ruda_mem_free(handles);
    if (!*objects)
        return VELK_ERROR;
    *count = found;
    return VELK_OK;
}

}

extern "C" {

int velk_recorder_create(velk_recorder_handle** handle)
{
    if (!handle)
        return VELK_ERROR_INVALID_ARGUMENT;
    // The pointer behind handle is read before it is written, so the caller must set it to null
    // before the first call. A handle that is already created or active is kept, which makes a
    // repeated create harmless.
    if (*handle && (*handle)->state != VELK_RECORDER_STATE_NONE)
        return VELK_OK;
    auto* made = static_cast<velk_recorder_handle*>(ruda_mem_calloc(sizeof(velk_recorder_handle)));
    if (!made || ruda_recorder_create(&made->recorder) != RUDA_OK) {
        // This branch is also reached when the handle itself could not be allocated, so made may
        // be null here.
        ruda_mem_free(made);
        *handle = nullptr;
        return VELK_ERROR;
    }
    made->state = VELK_RECORDER_STATE_CREATED;
    *handle = made;
    return VELK_OK;
}

int velk_recorder_close(velk_recorder_handle* handle)
{
    // After a close that freed the handle the caller's own pointer still holds the old address. It
    // must be set to null before it is used with velk_recorder_create again, because that call
    // looks at the state behind it.
    if (!usable(handle))
        return VELK_ERROR_INVALID_ARGUMENT;
    if (handle->state == VELK_RECORDER_STATE_NONE)
        return VELK_OK;
    // The recorder record is gone whatever the answer, so the handle goes too.
    int result = ruda_recorder_close(handle->recorder) == RUDA_OK ? VELK_OK : VELK_ERROR;
    ruda_mem_free(handle);
    return result;
}

int velk_recorder_activate(velk_recorder_handle* handle, velk_provider* provider)
{
    if (!usable(handle) || !provider || !provider->data)
        return VELK_ERROR_INVALID_ARGUMENT;
    if (handle->state == VELK_RECORDER_STATE_NONE)
        return VELK_ERROR;
    // Activating twice succeeds without a message. The provider passed the second time is not
    // compared with the first, so changing providers takes a deactivate in between.
    if (handle->state == VELK_RECORDER_STATE_ACTIVE)
        return VELK_OK;
    int check = mountedDataCheck(provider);
    if (check != VELK_OK)
        return check;
    int result = askProvider(VELK_MSG_RECORDER_ACTIVATE_REQUEST, VELK_MSG_RECORDER_ACTIVATE_RESPONSE, provider);
    // The state follows the recorder's answer: after a refusal or a timeout the handle stays
    // CREATED and timer calls go on being turned away.
    if (result == VELK_OK)
        handle->state = VELK_RECORDER_STATE_ACTIVE;
    return result;
}

int velk_recorder_deactivate(velk_recorder_handle* handle, velk_provider* provider)
{
    if (!usable(handle) || !provider || !provider->data)
        return VELK_ERROR_INVALID_ARGUMENT;
    // Unlike a repeated activate, deactivating a recorder that is not active is an error.
    if (handle->state != VELK_RECORDER_STATE_ACTIVE)
        return VELK_ERROR;
    int check = mountedDataCheck(provider);
    if (check != VELK_OK)
        return check;
    int result = askProvider(VELK_MSG_RECORDER_DEACTIVATE_REQUEST, VELK_MSG_RECORDER_DEACTIVATE_RESPONSE, provider);
    // Goes back to CREATED, not NONE, so recordings can still be listed and removed and the handle
    // can be activated again. Without a confirmed answer it stays ACTIVE.
    if (result == VELK_OK)
        handle->state = VELK_RECORDER_STATE_CREATED;
    return result;
}

int velk_recorder_add_timer(velk_recorder_handle* handle, int protocol, velk_esg_object* service, int kind, int start,
                            int end, int alarm, const char* name, velk_esg_object** timer)
{
    // Cleared before any check, so the caller sees null after each kind of failure.
    if (timer)
        *timer = nullptr;
    int check = serviceRequestCheck(handle, service);
    if (check != VELK_OK)
        return check;
    auto* request = newRequest<velk_msg_recorder_add_timer>(VELK_MSG_RECORDER_ADD_TIMER_REQUEST);
    if (!request)
        return VELK_ERROR;
    request->protocol = protocol;
    request->service_id = service->id;
    request->end = end;
    // For a time shift only protocol, service, end and the fixed name are filled in; the start,
    // alarm and name arguments are ignored.
    if (kind == VELK_TIMER_TIMESHIFT) {
        // A time-shift recording starts at once and always has this name.
        std::strncpy(request->name, "timeshift", sizeof request->name - 1);
    } else {
        request->start = start;
        request->alarm = alarm;
        if (name)
            std::strncpy(request->name, name, sizeof request->name - 1);
    }
    auto* reply = ask<velk_msg_recorder_add_timer_response>(&request->header, VELK_MSG_RECORDER_ADD_TIMER_RESPONSE);
    if (!reply)
        return VELK_ERROR;
    int result = VELK_ERROR;
    if (reply->code == VELK_RECORDER_TIMER_DONE) {
        // A time shift is handed out as a recording, since it is already running, and anything
        // else as a timer. Both take the id from the reply.
        velk_esg_object* made = newObject(kind == VELK_TIMER_TIMESHIFT ? VELK_OBJECT_RECORDING : VELK_OBJECT_TIMER,
                                          reply->timer, handle->recorder);
        // The timer pointer is optional: without it the new object has no owner and is freed at
        // once.
        if (made && timer)
            *timer = made;
        else
            ruda_mem_free(made);
        result = made ? VELK_OK : VELK_ERROR;
    } else if (reply->code == VELK_RECORDER_TIMER_CONFLICT) {
        result = VELK_ERROR_CONFLICTING_TIMER;
    }
    // The reply carries a separately allocated handle array, which has to be freed before the
    // reply that points to it.
    ruda_mem_free(reply->handles);
    ruda_mem_free(reply);
    return result;
}

int velk_recorder_modify_timer(velk_recorder_handle* handle, velk_esg_object* timer, int start, int end, int alarm,
                               const char* name)
{
    if (!usable(handle) || !timer)
        return VELK_ERROR_INVALID_ARGUMENT;
    if (handle->state != VELK_RECORDER_STATE_ACTIVE)
        return VELK_ERROR;
    auto* request = newRequest<velk_msg_recorder_modify_timer>(VELK_MSG_RECORDER_MODIFY_TIMER_REQUEST);
    if (!request)
        return VELK_ERROR;
    request->timer = timer->id;
    request->start = start;
    request->end = end;
    request->alarm = alarm;
    // Without a name the field is left as it was allocated; start, end and alarm are sent in each
    // case, so the caller must pass all three even to change one.
    if (name)
        std::strncpy(request->name, name, sizeof request->name - 1);
    auto* reply = ask<velk_msg_recorder_conflicts_response>(&request->header, VELK_MSG_RECORDER_MODIFY_TIMER_RESPONSE);
    if (!reply)
        return VELK_ERROR;
    // A conflict is not told apart here: each code other than VELK_RECORDER_TIMER_DONE gives
    // VELK_ERROR, while velk_recorder_add_timer has a result of its own for it.
    int result = reply->code == VELK_RECORDER_TIMER_DONE ? VELK_OK : VELK_ERROR;
    ruda_mem_free(reply->handles);
    ruda_mem_free(reply);
    return result;
}

int velk_recorder_remove_timer(velk_recorder_handle* handle, velk_esg_object* timer)
{
    return timerRequest(handle, timer, VELK_MSG_RECORDER_REMOVE_TIMER_REQUEST, VELK_MSG_RECORDER_REMOVE_TIMER_RESPONSE);
}

int velk_recorder_pause_timer(velk_recorder_handle* handle, velk_esg_object* timer)
{
    return timerRequest(handle, timer, VELK_MSG_RECORDER_PAUSE_TIMER_REQUEST, VELK_MSG_RECORDER_PAUSE_TIMER_RESPONSE);
}

int velk_recorder_resume_timer(velk_recorder_handle* handle, velk_esg_object* timer)
{
    return timerRequest(handle, timer, VELK_MSG_RECORDER_RESUME_TIMER_REQUEST, VELK_MSG_RECORDER_RESUME_TIMER_RESPONSE);
}

int velk_recorder_remove_recording(velk_recorder_handle* handle, velk_esg_object* recording)
{
    if (!usable(handle) || !recording)
        return VELK_ERROR_INVALID_ARGUMENT;
    // Removing a recording does not need the provider.
    if (handle->state == VELK_RECORDER_STATE_NONE)
        return VELK_ERROR;
    return askValue(VELK_MSG_RECORDER_REMOVE_RECORDING_REQUEST, VELK_MSG_RECORDER_REMOVE_RECORDING_RESPONSE,
                    static_cast<int32_t>(recording->id));
}

int velk_recorder_check_conflicts(velk_recorder_handle* handle, int protocol, velk_esg_object* service, int start,
                                  int end, velk_esg_object** timers, int* count)
{
    if (timers)
        *timers = nullptr;
    if (count)
        *count = 0;
    int check = serviceRequestCheck(handle, service);
    if (check != VELK_OK)
        return check;
    auto* request = newRequest<velk_msg_recorder_check_conflicts>(VELK_MSG_RECORDER_CHECK_CONFLICTS_REQUEST);
    if (!request)
        return VELK_ERROR;
    request->protocol = protocol;
    request->service_id = service->id;
    request->start = start;
    request->end = end;
    auto* reply =
        ask<velk_msg_recorder_conflicts_response>(&request->header, VELK_MSG_RECORDER_CHECK_CONFLICTS_RESPONSE);
    if (!reply)
        return VELK_ERROR;
    // Stands when the recorder made the check and reported no conflicting timers.
    int result = VELK_ERROR_NO_ITEMS;
    if (reply->code != RUDA_OK) {
        result = VELK_ERROR; // the check could not be made: that is no "no conflict"
    } else if (reply->count > 0 && reply->handles) {
        velk_esg_object* objects = newObjects(VELK_OBJECT_TIMER, reply->handles, reply->count, handle->recorder);
        // Both outputs are needed to hand over the array, since its length travels apart from it.
        // If conflicts exist but either pointer is null, the array is freed and the call fails.
        if (objects && timers && count) {
            *timers = objects;
            *count = reply->count;
            result = VELK_OK;
        } else {
            ruda_mem_free(objects);
            result = VELK_ERROR;
        }
    }
    ruda_mem_free(reply->handles);
    ruda_mem_free(reply);
    return result;
}

int velk_recorder_check_recordings_consistency(velk_recorder_handle* handle)
{
    if (!usable(handle))
        return VELK_ERROR_INVALID_ARGUMENT;
    if (handle->state != VELK_RECORDER_STATE_ACTIVE)
        return VELK_ERROR;
    // The 0 only fills the value field of the shared request type. VELK_OK means that the recorder
    // accepted the check, not that the recordings are consistent.
    return askValue(VELK_MSG_RECORDER_CHECK_CONSISTENCY_REQUEST, VELK_MSG_RECORDER_CHECK_CONSISTENCY_RESPONSE, 0);
}

int velk_recorder_get_recording(velk_recorder_handle*, velk_esg_object* timer, velk_esg_object** recording)
{
    if (!recording)
        return VELK_ERROR_INVALID_ARGUMENT;
    *recording = nullptr;
    int start = 0;
    // A start time that cannot be read, or is 0, means there is no recording to hand out.
    if (!timer || velk_attribute_get_int(timer, VELK_ATTRIBUTE_START_TIME, &start) != VELK_OK || start == 0)
        return VELK_ERROR;
    *recording = newObject(VELK_OBJECT_RECORDING, timer->id, static_cast<ruda_recorder*>(timer->owner));
    return *recording ? VELK_OK : VELK_ERROR;
}

int velk_recorder_list_recordings(velk_recorder_handle* handle, velk_esg_object** recordings, int* count)
{
    return listObjects(handle, VELK_OBJECT_RECORDING, ruda_recorder_recordings_get, recordings, count);
}

int velk_recorder_list_timers(velk_recorder_handle* handle, velk_esg_object** timers, int* count)
{
    return listObjects(handle, VELK_OBJECT_TIMER, ruda_recorder_timers_get, timers, count);
}

int velk_recorder_add_program_timer(void)
{
    return VELK_OK;
}

}
