/*
 * Drives an ISDB-T stick through the chip library and offers it to the middleware as a receiver
 * and a push source. ruda_init registers both over one process-wide context, and _attach starts a
 * thread that brings up the library. The control callback turns replies and indications into
 * messages and wakes the waiting request; tune and statistics share one awaited code and one reply
 * event, so they must not overlap. Stream data passes from the data callback through the
 * demultiplexer, sections going to the provider's task and PES packets to the stream delivery.
 */
#include "sms12lite_isdbt.h"

#include <cstring>
#include <new>
#include <vector>

#include "mpeg2_stream_delivery.h"
#include "mpeg2_tsdemux.h"
#include "ruda_debug.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_msg_hold.h"
#include "ruda_string.h"
#include "ruda_task.h"
#include "ruda_time.h"
#include "sms12lite_generic.h"
#include "velk_interface.h"
#include "velk_msg.h"

// The library's callbacks get no user pointer and reach the context through this one; they do
// nothing while it is null.
isdbt_context* g_isdbt = nullptr;
// The task of the latest _attach, which gets the receiver and presence reports; atomic because the
// library's control thread reads it.
std::atomic<int32_t> _master_task_id{-1};

namespace {

constexpr uint32_t kReplyWaitMs = 5001;
constexpr uint32_t kLockWaitMs = 4000;
constexpr unsigned kRetryMs = 1000;
constexpr unsigned kRetrySliceMs = 50;
constexpr uint32_t kIsdbtBandwidthCode = 8;
constexpr uint32_t kCrystalHz = 12000000;
// About 8 MB of sections.
constexpr int kSectionQueueLimit = 2048;

// Data thread only.
uint64_t _sections_unallocated = 0;
uint64_t _sections_dropped_logged = 0;

// Record has to begin with its message header, since the header's address is later used to post
// and free the whole block. Null when memory is short; callers then skip the message.
template <typename Record>
Record* newMessage(int id)
{
    auto* record = static_cast<Record*>(ruda_msg_alloc(id, sizeof(Record)));
    if (!record)
        ruda_debug_log("tuner: no memory for message %d, it is not sent", id);
    return record;
}

// A refused message still belongs to the sender and is freed here. Either way the caller must not
// touch it after this call.
void postToMaster(ruda_message* message)
{
    if (ruda_msg_post(_master_task_id.load(), message) != RUDA_OK)
        ruda_mem_free(message);
}

void postTo(int taskId, ruda_message* message)
{
    if (ruda_msg_post(taskId, message) != RUDA_OK)
        ruda_mem_free(message);
}

void postReceiverEvent(uint32_t code, const SmsLiteStatistics* figures)
{
    auto* event = newMessage<velk_msg_receiver_event>(VELK_MSG_MPEG2_DMX_RECEIVER_EVENT);
    if (!event)
        return;
    event->code = static_cast<int32_t>(code);
    if (figures) {
        event->demod_locked = figures->demod_locked;
        event->rf_locked = figures->rf_locked;
        event->snr = figures->snr;
        event->reception = figures->in_band_power;
        event->frequency = figures->frequency;
        // The figures hold megahertz, the event takes hertz: 6 becomes 6000000.
        event->bandwidth = figures->bandwidth_mhz * 1000000u;
    }
    postToMaster(&event->header);
}

void postPresence(int present)
{
    auto* event = newMessage<velk_msg_receiver_present>(VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT);
    if (!event)
        return;
    event->present = present;
    postToMaster(&event->header);
}

// Has to run before each new request: the control callback stores a new copy without freeing the
// old one.
void freeReplyCopy(isdbt_context* context)
{
    OSW_MemFree(context->reply_copy);
    context->reply_copy = nullptr;
    context->reply_length = 0;
}

// Chip library, control thread: replies and indications.
void _sms_ctrl_callback(uint32_t code, uint32_t status, const uint8_t* data, uint32_t length)
{
    isdbt_context* context = g_isdbt;
    if (!context)
        return;
    const SmsLiteStatistics* figures = nullptr;
    // The first half records and reports the event whether or not anyone waits; the second half
    // completes a waiting request.
    switch (code) {
    case SMS_LITE_INDICATION_0:
    case SMS_LITE_INDICATION_1:
    case SMS_LITE_TUNE_REPLY:
        postReceiverEvent(code, nullptr);
        break;
    case SMS_LITE_STATISTICS_REPLY:
        // A missing or short block leaves figures null: the event then carries only its code, and
        // last_statistics keeps its earlier values.
        if (data && length >= sizeof(SmsLiteStatistics)) {
            std::memcpy(&context->last_statistics, data, sizeof(SmsLiteStatistics));
            figures = &context->last_statistics;
        }
        postReceiverEvent(code, figures);
        break;
    // The flag first, so that whoever the report wakes finds it set.
    case SMS_LITE_DEVICE_REMOVED:
        context->device_present = 0;
        postPresence(0);
        break;
    case SMS_LITE_DEVICE_ARRIVED:
        context->device_present = 1;
        postPresence(1);
        break;
    case SMS_LITE_NO_LOCK:
    case SMS_LITE_LOCK:
        // Stored before the event is set, because the tune reads the flag as soon as it wakes. A
        // report of no lock sets the event too, so that the tune need not wait out its time.
        context->locked = code == SMS_LITE_LOCK ? 1 : 0;
        OSW_EventSet(&context->lock_event);
        postReceiverEvent(code, nullptr);
        break;
    default:
        break;
    }
    // Completes the request that waits for this code; a late reply finds
    // nothing waiting and completes nothing.
    int32_t awaited = static_cast<int32_t>(code);
    // Comparing and resetting in one atomic step lets a request be completed only once. A failed
    // exchange overwrites its first argument, hence the local copy. If a lock report comes while
    // the tune reply is awaited, the exchange fails and reply_event stays untouched.
    if (!context->awaited_code.compare_exchange_strong(awaited, -1))
        return;
    context->reply_status = static_cast<int32_t>(status);
    if (length > 0 && data) {
        context->reply_copy = static_cast<uint8_t*>(OSW_MemAlloc(length));
        // Without memory the request is still completed, with its status but no copy.
        if (context->reply_copy) {
            std::memcpy(context->reply_copy, data, length);
            context->reply_length = static_cast<int32_t>(length);
        }
    }
    // Comes last, because the woken request reads reply_status at once.
    OSW_EventSet(&context->reply_event);
}

// Chip library, data thread: the transport stream.
void _sms_data_callback(uint32_t, const uint8_t* bytes, uint32_t length)
{
    isdbt_context* context = g_isdbt;
    // Blocks pass only after a tune or a statistics reply found a lock, and not while
    // _get_statistics holds the signal for lost.
    if (context && context->data_on == 1 && context->no_signal == 0) {
        // The block's sections wake the provider's task once.
        ruda_msg_hold_wakeups();
        ruda_mpeg2_ts_handle_buffer(0, bytes, static_cast<int>(length));
        ruda_msg_release_wakeups();
    }
}

// Data thread, under the demultiplexer's section lock.
// The provider's task may fall behind a fast stream: at most
// kSectionQueueLimit sections wait for it, the oldest giving way.
void _tsdemux_section_callback(int, uint16_t pid, const uint8_t* section, int length, void* client)
{
    auto* event = static_cast<velk_msg_section_event*>(
        ruda_msg_alloc(VELK_MSG_MPEG2_DMX_SECTION_EVENT, sizeof(velk_msg_section_event)));
    if (!event) {
        // Logs only the first failure, not one line for each section of a running stream.
        if (_sections_unallocated++ == 0)
            ruda_debug_log("tuner: no memory for a section, sections are dropped");
        return;
    }
    // A longer section is cut to the message's buffer, and length tells the copied size.
    int copied = length < VELK_SECTION_MAX_LENGTH ? length : VELK_SECTION_MAX_LENGTH;
    event->length = copied;
    std::memcpy(event->section, section, static_cast<size_t>(copied));
    // The record that _add_section_filter gave as the client; it travels as a pointer, so it must
    // outlive the messages that name it.
    event->filter = static_cast<velk_section_filter*>(client);
    event->pid = pid;
    if (ruda_msg_post_bounded(VELK_TASK_SBTVD, &event->header, kSectionQueueLimit) != RUDA_OK) {
        ruda_mem_free(event);
        return;
    }
    uint64_t dropped = ruda_msg_dropped(VELK_TASK_SBTVD);
    // Logs the first drop and then only after 10000 more: if the last report said 5, the next
    // comes at 10005 or above.
    if (dropped > _sections_dropped_logged && (_sections_dropped_logged == 0 || dropped >= _sections_dropped_logged + 10000)) {
        ruda_debug_log("tuner: the provider falls behind, %llu sections dropped so far",
                       static_cast<unsigned long long>(dropped));
        _sections_dropped_logged = dropped;
    }
}

// Data thread, under the demultiplexer's section and PES locks.
void _tsdemux_pes_callback(int, uint16_t pid, const uint8_t* packet, int length, void*)
{
    ruda_mpeg2_stream_dispatch_packet(0, pid, packet, length);
}

void deleteEvents(isdbt_context* context)
{
    OSW_EventDelete(&context->lock_event);
    OSW_EventDelete(&context->reply_event);
}

// Waits out the retry pause in slices, so that a detach is not held up.
bool pauseBeforeRetry(isdbt_context* context)
{
    // Twenty slices of 50 ms make up the pause of 1000 ms, with a look at the stop request before
    // each.
    for (unsigned waited = 0; waited < kRetryMs; waited += kRetrySliceMs) {
        if (context->stop_request)
            return false;
        ruda_time_sleep(kRetrySliceMs);
    }
    return true;
}

// The attach thread: starts the chip library, retrying until a stick answers.
void* _attach_thread(void* argument)
{
    auto* context = static_cast<isdbt_context*>(argument);
    // Ends with a started library or a stop request. A failed round deletes the events it created,
    // so the next one can create them anew.
    for (;;) {
        if (context->stop_request)
            break;
        // Lets the chip library ask this program's own table which sticks are supported and where
        // their firmware lies.
        context->personalities = SmsAdrPersonalitiesApi{sms_adr_is_device_supported, sms_adr_get_firmware_path,
                                                        sms_adr_get_num_personalities, sms_adr_enumerate_personalities};
        SmsAdr_RegisterUSBPersonalitiesAPI(&context->personalities);
        // Both events must exist before the library starts, because its control callback may set
        // them from then on. A result of 0 means success.
        if (OSW_EventCreate(&context->reply_event) == 0) {
            if (OSW_EventCreate(&context->lock_event) == 0) {
                context->init_params = SmsLiteInitParams{sizeof(SmsLiteInitParams), _sms_ctrl_callback,
                                                         _sms_data_callback, SMS_LITE_MODE_ISDBT, kCrystalHz};
                int started = SmsLiteMsLibInit(&context->init_params);
                if (started != 0) {
                    // One more try follows at once after a terminate; only when that fails too
                    // does the round end in the pause.
                    SmsLiteMsLibTerminate();
                    started = SmsLiteMsLibInit(&context->init_params);
                }
                if (started == 0) {
                    context->library_started = 1;
                    context->no_signal = 0;
                    break;
                }
                deleteEvents(context);
                SmsLiteMsLibTerminate();
            } else {
                OSW_EventDelete(&context->reply_event);
            }
        }
        if (!pauseBeforeRetry(context))
            break;
    }
    // Cleared only after library_started is set, so that _attach sees at least one of the two
    // flags and does not start a second thread beside a running library.
    context->thread_running = 0;
    return nullptr;
}

// Does not wait for a stick: the thread may find one much later, and the presence reports tell of
// its arrival.
int _attach(void* raw)
{
    auto* context = static_cast<isdbt_context*>(raw);
    context->attaching_task = ruda_task_current_info()->task_id;
    _master_task_id = context->attaching_task;
    if (context->thread_running || context->library_started)
        return 0; // attached already: only the reports go to the new task
    // The context outlives a detach: nothing of an earlier session's tune counts.
    context->data_on = 0;
    context->tune_done = 0;
    context->locked = 0;
    // Done before the thread starts, because stream data may arrive as soon as the library runs.
    ruda_mpeg2_ts_init(_tsdemux_section_callback, _tsdemux_pes_callback);
    context->stop_request = 0;
    // Set before the thread is created: the thread clears it at its end, and a later store here
    // could undo that.
    context->thread_running = 1;
    if (ruda_thread_create(&context->attach_thread, _attach_thread, context) != RUDA_OK) {
        context->thread_running = 0;
        ruda_debug_log("tuner: cannot start the attach thread");
    }
    return 0;
}

int _detach(void* raw)
{
    auto* context = static_cast<isdbt_context*>(raw);
    if (context->attach_thread) {
        context->stop_request = 1;
        // Joined before the library is terminated, so that the thread cannot be starting it at the
        // same time.
        ruda_thread_join(&context->attach_thread, nullptr);
    }
    // The library stops first: none of its callbacks may find a deleted event.
    int stopped = SmsLiteMsLibTerminate();
    deleteEvents(context);
    context->library_started = 0;
    if (stopped != 0)
        return 1;
    context->device_present = 0;
    return 0;
}

int _tune_to_frequency(int, void* raw, const velk_tune_params* params)
{
    auto* context = static_cast<isdbt_context*>(raw);
    if (!params)
        return 1;
    // Turned off first, so that further blocks of the old frequency do not reach the
    // demultiplexer.
    context->data_on = 0;
    ruda_mpeg2_ts_remove_all();
    // An event left set by an earlier reply or lock report would end the waits below at once.
    OSW_EventClear(&context->lock_event);
    OSW_EventClear(&context->reply_event);
    freeReplyCopy(context);
    // A lock of the previous frequency must not stand for this one.
    context->locked = 0;
    // Must be set before the request is sent: a quick reply would otherwise find nothing waiting,
    // and the tune would run into its time-out.
    context->awaited_code = SMS_LITE_TUNE_REPLY;
    SmsLiteIsdbtTune_Req(params->frequency, kIsdbtBandwidthCode, 0);
    if (OSW_EventWait(&context->reply_event, kReplyWaitMs) == 1) {
        // Withdraws the request, so that a late reply completes nothing.
        context->awaited_code = -1;
        ruda_debug_log("tuner: no answer to the tune to %u Hz", params->frequency);
        return 1;
    }
    // A refused tune leaves the data off and sends no tune response; the status itself is the
    // answer.
    if (context->reply_status != 0)
        return context->reply_status;
    // No lock within 4000 ms is not a failure of the call: the response then reports the flag as
    // it stands.
    if (OSW_EventWait(&context->lock_event, kLockWaitMs) == 1)
        context->awaited_code = -1;
    int32_t locked = context->locked;
    // Without a lock the data stays off until _get_statistics finds the demodulator locked and
    // turns it on.
    context->data_on = locked;
    // From here on _get_statistics compares the lock with data_on and reports changes.
    context->tune_done = 1;
    auto* response = newMessage<velk_msg_tune_response>(VELK_MSG_MPEG2_DMX_TUNE_RESPONSE);
    if (!response)
        return 1;
    response->locked = locked;
    response->locked_again = locked;
    response->receiver_handle = 0;
    response->frequency = params->frequency;
    postTo(context->attaching_task, &response->header);
    return 0;
}

int _add_section_filter(int, void* raw, velk_section_filter* filter)
{
    auto* context = static_cast<isdbt_context*>(raw);
    if (!filter)
        return 1;
    // The filter itself is passed last as the client pointer and comes back with each section, so
    // the record must stay alive until the release message of _remove_section_filter.
    int answer = ruda_mpeg2_ts_add_section_filter(0, filter->pid, filter->match, filter->mask, filter->mode,
                                                  filter->delivery_count, filter);
    // Only -1 is a refusal. The outcome is both returned and posted, and the return value stands
    // even when there is no memory for the message.
    int failed = answer == -1 ? 1 : 0;
    auto* response = newMessage<velk_msg_section_filter_response>(VELK_MSG_MPEG2_DMX_ADD_SECTION_FILTER_RESPONSE);
    if (!response)
        return failed;
    response->filter = filter;
    response->failed = failed;
    postTo(context->attaching_task, &response->header);
    return failed;
}

int _remove_section_filter(int, void* raw, velk_section_filter* filter)
{
    auto* context = static_cast<isdbt_context*>(raw);
    if (!filter)
        return 1;
    int answer = ruda_mpeg2_ts_remove_section_filter(0, filter->pid, filter->match, filter->mask, filter->mode);
    // The demultiplexer no longer refers to the record: its owner may free it.
    auto* release = newMessage<velk_msg_filter_free>(VELK_MSG_MPEG2_DMX_FILTER_FREE);
    if (!release)
        return answer == -1 ? 1 : 0;
    // Sent whatever the demultiplexer answered; only the return value tells a failed removal.
    release->filter = filter;
    postTo(context->attaching_task, &release->header);
    return answer == -1 ? 1 : 0;
}

// Sets a whole linked list of filters or none of it, yet posts one response per record. With three
// records and the second refused, the PID filters of the first and third are removed again, the
// feeds of all three are removed, and the call returns 1.
int _add_pes_filter(int, void* raw, velk_pes_filter* list, int request_value)
{
    auto* context = static_cast<isdbt_context*>(raw);
    std::vector<velk_pes_filter*> set;
    int failures = 0;
    // The cast needs link to be the record's first member, so that a node's address is also that
    // of its filter.
    for (velk_pes_filter* filter = list; filter; filter = reinterpret_cast<velk_pes_filter*>(filter->link.next)) {
        int failed = ruda_mpeg2_ts_add_pes_filter(0, filter->pid, context) == -1 ? 1 : 0;
        failures += failed;
        // Only accepted filters are noted for the undo, as a refused one has set nothing that
        // could be removed.
        if (!failed)
            set.push_back(filter);
        if (auto* response = newMessage<velk_msg_pes_filter_response>(VELK_MSG_MPEG2_DMX_ADD_PES_FILTER_RESPONSE)) {
            response->filter = filter;
            response->failed = failed;
            response->request_value = request_value;
            postTo(context->attaching_task, &response->header);
        }
        // Registered even when the PID filter was refused, which is why the undo goes through the
        // whole list for the feeds.
        ruda_mpeg2_stream_feed_add(0, filter->feed_id, static_cast<uint16_t>(filter->pid));
    }
    if (failures == 0)
        return 0;
    // The caller frees the records of a refused list, so nothing set for
    // them may stay behind.
    ruda_debug_log("tuner: %d PES filter(s) refused (no free entry), the request is undone", failures);
    for (velk_pes_filter* filter : set) {
        int remaining = 0;
        ruda_mpeg2_ts_remove_pes_filter(0, filter->pid, &remaining);
    }
    for (velk_pes_filter* filter = list; filter; filter = reinterpret_cast<velk_pes_filter*>(filter->link.next))
        ruda_mpeg2_stream_feed_remove(0, filter->feed_id, static_cast<uint16_t>(filter->pid));
    return 1;
}

int _remove_pes_filter(int, void* raw, velk_pes_filter* filter)
{
    auto* context = static_cast<isdbt_context*>(raw);
    auto* response = newMessage<velk_msg_pes_filter_response>(VELK_MSG_MPEG2_DMX_REMOVE_PES_FILTER_RESPONSE);
    if (!filter) {
        if (response) {
            // A null filter is answered with a message too, so a task waiting for the response is
            // not left without one.
            response->failed = 1;
            postTo(context->attaching_task, &response->header);
        }
        return 1;
    }
    int remaining = 0;
    int answer = ruda_mpeg2_ts_remove_pes_filter(0, filter->pid, &remaining);
    ruda_mpeg2_stream_feed_remove(0, filter->feed_id, static_cast<uint16_t>(filter->pid));
    if (!response)
        return 0;
    // The outcome of the removal travels in the message, with a null filter for a failure; the
    // call returns 0 in both cases.
    response->filter = answer == 0 ? filter : nullptr;
    response->failed = answer == 0 ? 0 : 1;
    postTo(context->attaching_task, &response->header);
    return 0;
}

// Asks the chip for its figures and waits for them, then reports a changed lock, a lost or
// returned signal, and last the figures themselves. A time-out or a bad status returns before any
// of this, so the lock and signal states stay as they were.
int _get_statistics(void* raw)
{
    auto* context = static_cast<isdbt_context*>(raw);
    freeReplyCopy(context);
    // A reply that came just after an earlier time-out must not answer this request.
    OSW_EventClear(&context->reply_event);
    context->awaited_code = SMS_LITE_STATISTICS_REPLY;
    SmsLiteMsGetStatistics_Req();
    if (OSW_EventWait(&context->reply_event, kReplyWaitMs) == 1) {
        context->awaited_code = -1;
        return 1;
    }
    if (context->reply_status != 0)
        return context->reply_status;

    const SmsLiteStatistics& figures = context->last_statistics;
    int quality = sms12lite_quality_from_snr(figures.snr);
    // Before the first tune this is 0, since _attach clears data_on, so no signal event is sent
    // then.
    int32_t lockState = context->data_on;
    if (context->tune_done) {
        // A lock lost or found since the tune is told as a tune report would
        // tell it, so that the provider tunes a channel whose signal went (a
        // stick pulled out is told by its presence report).
        if (context->data_on != static_cast<int32_t>(figures.demod_locked) && context->device_present) {
            if (auto* changed = newMessage<velk_msg_tune_response>(VELK_MSG_MPEG2_DMX_TUNE_RESPONSE)) {
                changed->locked = figures.demod_locked ? 1 : 0;
                changed->locked_again = changed->locked;
                changed->receiver_handle = 0;
                changed->frequency = figures.frequency;
                postTo(context->attaching_task, &changed->header);
            }
        }
        context->data_on = figures.demod_locked;
        lockState = figures.demod_locked;
    }
    if (lockState != 0) {
        // no_signal holds the state last reached, so only changes are sent. With a lock, an SNR of
        // 5 gives quality 0 and one event with value 1; a later SNR of 9 gives quality 20 and one
        // event with value 0.
        if (context->no_signal == 1 && quality != 0) {
            if (auto* back = newMessage<velk_msg_signal_lost>(VELK_MSG_PROVIDER_SIGNAL_LOST_EVENT)) {
                back->value = 0;
                postTo(VELK_TASK_MANAGER, &back->header);
            }
            context->no_signal = 0;
        } else if (context->no_signal == 0 && quality == 0) {
            if (auto* lost = newMessage<velk_msg_signal_lost>(VELK_MSG_PROVIDER_SIGNAL_LOST_EVENT)) {
                lost->value = 1;
                postTo(VELK_TASK_MANAGER, &lost->header);
            }
            // Also keeps the data callback from feeding the demultiplexer until the quality is
            // above 0 again.
            context->no_signal = 1;
        }
    }
    auto* report = newMessage<velk_msg_statistics_response>(VELK_MSG_STATISTICS_RESPONSE);
    if (!report)
        return 1;
    report->frequency = figures.frequency;
    report->bandwidth_mhz = figures.bandwidth_mhz;
    report->rf_locked = figures.rf_locked;
    report->demod_locked = figures.demod_locked;
    // The quality lies between 0 and 100, so the byte holds it.
    report->quality = static_cast<uint8_t>(quality);
    postTo(VELK_TASK_MANAGER, &report->header);
    return 0;
}

int _get_data_feed_uri(int, void*, char** uri)
{
    if (!uri)
        return 1;
    return ruda_string_duplicate(uri, "NOT_IMPLEMENTED") == RUDA_OK ? 0 : 1;
}

// There is no handle to read from, so the call succeeds with -1; the stream reaches its users
// through the push callbacks.
int _get_data_feed_handle(int, void*, int* handle)
{
    if (!handle)
        return 1;
    *handle = -1;
    return 0;
}

// All or nothing: a listener the delivery table refuses (it is full) fails
// the call, and the listeners this call added are taken back.
int _attach_push_callback(const uint32_t* feed_ids, int count, velk_push_callback callback, void* user)
{
    // A null list skips the loop and counts as success.
    for (int i = 0; feed_ids && i < count; ++i) {
        if (ruda_mpeg2_stream_listener_add(feed_ids[i], callback, user) != 0) {
            // i is the refused index and was not added: a refusal at index 2 removes 1 and then 0.
            while (i-- > 0)
                ruda_mpeg2_stream_listener_remove(feed_ids[i], callback, user);
            return 1;
        }
    }
    return 0;
}

// Needs the same callback and user as the attach, as these are handed on with each feed id to name
// the listener.
int _detach_push_callback(const uint32_t* feed_ids, int count, velk_push_callback callback, void* user)
{
    for (int i = 0; feed_ids && i < count; ++i)
        ruda_mpeg2_stream_listener_remove(feed_ids[i], callback, user);
    return 0;
}

}

extern "C" {

// Maps the SNR to six steps with inclusive upper limits: 6 gives 0, 7 gives 20, 12 gives 40, 13
// gives 60 and 17 gives 100. Raising the first limit also changes when _get_statistics reports a
// lost signal, because it takes quality 0 for that.
int sms12lite_quality_from_snr(int32_t snr)
{
    if (snr <= 6)
        return 0;
    if (snr <= 10)
        return 20;
    if (snr <= 12)
        return 40;
    if (snr <= 14)
        return 60;
    if (snr <= 16)
        return 80;
    return 100;
}

// Builds the two interface tables and registers them; returns 0 on success and 1 when memory is
// short. No stick is touched until the middleware calls attach.
int ruda_init(void)
{
    auto* receiver = static_cast<velk_receiver_interface*>(ruda_mem_calloc(sizeof(velk_receiver_interface)));
    auto* source = static_cast<velk_push_source_interface*>(ruda_mem_calloc(sizeof(velk_push_source_interface)));
    // One context for the process: a later start of the middleware reuses it.
    if (!g_isdbt)
        g_isdbt = new (std::nothrow) isdbt_context{};
    // A partial failure frees both tables but keeps the context for a later call.
    if (!receiver || !source || !g_isdbt) {
        ruda_mem_free(receiver);
        ruda_mem_free(source);
        return 1;
    }
    // -1 means that no request is waiting; set here also for a context that is being reused.
    g_isdbt->awaited_code = -1;

    receiver->name = "SMS LITE ISDB-T";
    // Comes back as the void pointer argument of the operations below.
    receiver->context = g_isdbt;
    receiver->attach = _attach;
    receiver->detach = _detach;
    receiver->tune_to_frequency = _tune_to_frequency;
    receiver->add_section_filter = _add_section_filter;
    receiver->remove_section_filter = _remove_section_filter;
    receiver->add_pes_filter = _add_pes_filter;
    receiver->remove_pes_filter = _remove_pes_filter;
    receiver->get_statistics = _get_statistics;
    receiver->get_data_feed_uri = _get_data_feed_uri;
    receiver->get_data_feed_handle = _get_data_feed_handle;

    source->name = "SMS LITE SBTVD-T";
    source->kind = 2;
    source->attach_push_callback = _attach_push_callback;
    source->detach_push_callback = _detach_push_callback;

    // A failure is only logged, and both interfaces are registered all the same.
    if (ruda_mpeg2_stream_init() != 0)
        ruda_debug_log("tuner: the stream delivery cannot start");
    // Registered only when completely filled in, because the middleware may call through the
    // tables from here on; they are not freed here afterwards.
    ruda_manager_register_interface(VELK_INTERFACE_RECEIVER, receiver);
    ruda_manager_register_interface(VELK_INTERFACE_PUSH_SOURCE, source);
    return 0;
}

}
