// Section filters that bring the tuned multiplex's sections to the task, and
// PES filters that deliver the elementary streams of open feeds.
#include <cstring>

#include "mpeg2_si_metadata.h"
#include "ruda_debug.h"
#include "ruda_mem.h"
#include "sbtvd_task.h"

namespace {

// The PAT travels on PID 0 in any MPEG-2 transport stream. It belongs to no single feed, so
// closing a feed has to treat this PID apart.
constexpr int kPatPid = 0;

// The cast is unchecked: the caller must name the type the list really holds. Loops here take a
// null result as an empty list.
template <typename Record>
Record* first(const ruda_list_t* list)
{
    return static_cast<Record*>(ruda_list_first(list));
}

// Takes only the record, so the record must still be in its list. Loops that take records out
// therefore read the next one beforehand, start again from the first, or stop.
template <typename Record>
Record* next(const Record* record)
{
    return static_cast<Record*>(ruda_list_next(record));
}

// Compares addresses and never reads through the record pointer, so it can be asked about a record
// that may already be freed.
bool holds(const ruda_list_t* list, const void* record)
{
    for (void* item = ruda_list_first(list); item; item = ruda_list_next(item)) {
        if (item == record)
            return true;
    }
    return false;
}

// Stream types 0x02 (MPEG-2 video) and 0x1B (H.264) count as pictures; for these openFeeds adds
// the PAT and PMT streams.
bool isVideo(int streamType)
{
    return streamType == 0x02 || streamType == 0x1B;
}

// An own value of 1 marks a stream a client asked for, 0 a PAT or PMT that accompanies it. Both
// carry the feed's id, by which closing finds them. The receiver handle stays zero until the
// caller sets it; null means no memory.
velk_pes_filter* newPesFilter(uint32_t feedId, int pid, int own)
{
    auto* filter = static_cast<velk_pes_filter*>(ruda_mem_calloc(sizeof(velk_pes_filter)));
    if (filter) {
        filter->feed_id = feedId;
        filter->pid = pid;
        filter->own = own;
        filter->state = VELK_FILTER_ACTIVE;
    }
    return filter;
}

bool holdsPid(const ruda_list_t* list, int pid)
{
    for (auto* filter = first<velk_pes_filter>(list); filter; filter = next(filter)) {
        if (filter->pid == pid)
            return true;
    }
    return false;
}

// The count must already be limited by feedCount, since it bounds the reads from the request's
// array.
bool listed(const velk_msg_feeds_request* request, int count, uint32_t feedId)
{
    for (int i = 0; i < count; ++i) {
        if (request->feed_ids[i] == feedId)
            return true;
    }
    return false;
}

// Limits the count a client sent to what the array holds: -3 gives 0, and VELK_FEEDS_MAX + 5 gives
// VELK_FEEDS_MAX. With 0, an open fails and a close only sends its answer.
int feedCount(const velk_msg_feeds_request* request)
{
    return request->count < 0 ? 0 : request->count > VELK_FEEDS_MAX ? VELK_FEEDS_MAX : request->count;
}

// The receiver that reaches the multiplex: one tuned to it, else a free one,
// else the first.
sbtvd_receiver* receiverFor(sbtvd_task_context* context, int frequency)
{
    // A receiver already on the frequency comes first, so feeds of one multiplex share it and
    // openFeeds needs no retune.
    for (auto* receiver = first<sbtvd_receiver>(&context->receivers); receiver; receiver = next(receiver)) {
        if (sbtvd_tuned_frequency(receiver) == frequency)
            return receiver;
    }
    if (sbtvd_receiver* receiver = sbtvd_free_receiver(context))
        return receiver;
    // Null when the context has no receivers at all, which openFeeds checks for.
    return first<sbtvd_receiver>(&context->receivers);
}

// Retunes the receiver to the feed's multiplex; false when the driver refuses.
bool retune(sbtvd_task_context* context, sbtvd_receiver* receiver, const mpeg2_multiplex_info& multiplex)
{
    sbtvd_reset_multiplex(context, receiver);
    // The assignment below replaces the whole multiplex record with the one read from the
    // database. The task id belongs to the receiver, so it is saved here and put back, while the
    // owner, tune offset and lock start again from zero.
    int taskId = receiver->multiplex.task_id;
    receiver->multiplex = multiplex;
    receiver->multiplex.owner = 0;
    receiver->multiplex.tune_offset = 0;
    receiver->multiplex.locked = 0;
    receiver->multiplex.task_id = taskId;
    _remove_section_filters(context, receiver);
    velk_receiver_interface* driver = receiver->receiver;
    velk_tune_params params{static_cast<uint32_t>(multiplex.frequency), static_cast<uint32_t>(multiplex.bandwidth),
                            {0, 0}, 1};
    if (!driver || !driver->tune_to_frequency ||
        driver->tune_to_frequency(receiver->handle, driver->context, &params) != 0) {
        ruda_debug_log("sitables: the receiver refused the tune to %d Hz for a feed", multiplex.frequency);
        return false;
    }
    // The old section filters were removed above, so a new one is queued for the new multiplex,
    // and only once the driver has taken the tune.
    _start_si_monitor(context, receiver);
    return true;
}

// Takes the record out of the receiver's list when the driver lets it go.
bool removePes(sbtvd_receiver* receiver, velk_pes_filter* filter)
{
    // A missing driver or hook counts as consent. On a refusal the record stays listed and the
    // caller's search goes on to the next one. After ruda_list_remove the record is not touched
    // again, whereas ruda_list_unlink serves for records that move to another list or are freed
    // separately.
    velk_receiver_interface* driver = receiver->receiver;
    if (driver && driver->remove_pes_filter && driver->remove_pes_filter(receiver->handle, driver->context, filter) != 0)
        return false;
    ruda_list_remove(&receiver->pes_filters, filter);
    return true;
}

}

extern "C" {

// The record starts as pending and becomes active once the driver accepts it. Zeroed memory leaves
// the match and mask bytes after the first at 0. The caller owns the result until it is put in a
// list; null means no memory.
velk_section_filter* sbtvd_new_all_sections_filter(const sbtvd_receiver* receiver)
{
    auto* filter = static_cast<velk_section_filter*>(ruda_mem_calloc(sizeof(velk_section_filter)));
    if (!filter)
        return nullptr;
    filter->receiver_handle = receiver->handle;
    filter->pid = VELK_SECTION_FILTER_ALL_PIDS;
    filter->state = VELK_FILTER_PENDING;
    filter->delivery_count = -1;
    filter->match[0] = 0xFF;
    filter->mask[0] = 0xFF;
    return filter;
}

// Offers each pending filter to the driver and moves the accepted ones to the active list. A
// refused filter stays pending, so calling this again is the way to retry; without a driver
// everything simply waits.
void _refresh_filters(sbtvd_receiver* receiver)
{
    velk_receiver_interface* driver = receiver->receiver;
    if (!driver || !driver->add_section_filter)
        return;
    auto* filter = first<velk_section_filter>(&receiver->pending_filters);
    while (filter) {
        // Read before the filter moves: once it is in the active list, its link no longer leads to
        // the rest of the pending ones.
        auto* following = next(filter);
        if (filter->state == VELK_FILTER_PENDING &&
            driver->add_section_filter(receiver->handle, driver->context, filter) == 0) {
            filter->state = VELK_FILTER_ACTIVE;
            ruda_list_unlink(&receiver->pending_filters, filter);
            ruda_list_add(&receiver->active_filters, filter, sizeof *filter, 0, 0);
        }
        filter = following;
    }
}

void _remove_section_filters(sbtvd_task_context* context, sbtvd_receiver* receiver)
{
    // With both lists empty nothing changes: the timer keeps running and the serial keeps its
    // value.
    if (ruda_list_len(&receiver->active_filters) == 0 && ruda_list_len(&receiver->pending_filters) == 0)
        return;
    sbtvd_cancel_timer(context, &receiver->section_timer);
    receiver->section_serial++;
    velk_receiver_interface* driver = receiver->receiver;
    while (auto* filter = first<velk_section_filter>(&receiver->active_filters)) {
        // The driver hands the record back (5895) once it no longer uses it.
        ruda_list_unlink(&receiver->active_filters, filter);
        if (driver && driver->remove_section_filter)
            driver->remove_section_filter(receiver->handle, driver->context, filter);
        else
            ruda_mem_free(filter);
    }
    ruda_list_clear(&receiver->pending_filters);
}

// Returns 1 as soon as one receiver has a filter, including one the driver has not accepted yet.
int _mandatory_section_filter_exists(sbtvd_task_context* context)
{
    for (auto* receiver = first<sbtvd_receiver>(&context->receivers); receiver; receiver = next(receiver)) {
        if (ruda_list_len(&receiver->pending_filters) > 0 || ruda_list_len(&receiver->active_filters) > 0)
            return 1;
    }
    return 0;
}

// The filter is listed first because _refresh_filters offers only what the pending list holds. A
// result of 0 means it was queued, not that the driver took it; a refused one waits for a later
// refresh. 1 means no memory.
int _start_si_monitor(sbtvd_task_context*, sbtvd_receiver* receiver)
{
    velk_section_filter* filter = sbtvd_new_all_sections_filter(receiver);
    if (!filter)
        return 1;
    ruda_list_add(&receiver->pending_filters, filter, sizeof *filter, 0, 0);
    _refresh_filters(receiver);
    return 0;
}

// Only a pid of -1 creates another all-sections filter; other values just retry what is pending.
int _discover_update_filters(sbtvd_task_context* context, sbtvd_receiver* receiver, int pid)
{
    if (pid == -1)
        return _start_si_monitor(context, receiver);
    _refresh_filters(receiver);
    return 0;
}

int _run_update_filters(sbtvd_task_context*, sbtvd_receiver* receiver)
{
    _refresh_filters(receiver);
    return 0;
}

// Also cancels the section timer when there were filters to remove.
int _stop_si_monitor(sbtvd_task_context* context, sbtvd_receiver* receiver)
{
    _remove_section_filters(context, receiver);
    return 0;
}

// Looks in the active lists only, so a pending filter has no owner here. The filter is compared by
// address and may be stale.
sbtvd_receiver* sbtvd_active_filter_owner(sbtvd_task_context* context, const velk_section_filter* filter)
{
    for (auto* receiver = first<sbtvd_receiver>(&context->receivers); receiver; receiver = next(receiver)) {
        if (holds(&receiver->active_filters, filter))
            return receiver;
    }
    return nullptr;
}

// Only records found in a list are looked at: one that is in none may have
// been freed already.
void sbtvd_handle_section_filter_response(sbtvd_task_context* context, velk_msg_section_filter_response* response)
{
    for (auto* receiver = first<sbtvd_receiver>(&context->receivers); receiver; receiver = next(receiver)) {
        // A filter that _refresh_filters has already made active is no longer pending, so a late
        // answer for it changes nothing.
        if (!holds(&receiver->pending_filters, response->filter))
            continue;
        velk_section_filter* filter = response->filter;
        // A failed filter stays in the pending list with its state set back, so the next
        // _refresh_filters offers it again.
        if (response->failed) {
            filter->state = VELK_FILTER_PENDING;
        } else {
            filter->state = VELK_FILTER_ACTIVE;
            ruda_list_unlink(&receiver->pending_filters, filter);
            ruda_list_add(&receiver->active_filters, filter, sizeof *filter, 0, 0);
        }
        return;
    }
}

void sbtvd_handle_filter_free(sbtvd_task_context* context, velk_msg_filter_free* release)
{
    if (!release->filter)
        return;
    // After _remove_section_filters the record is in no list. The loop covers one handed back
    // while still listed, which would otherwise leave a freed record in that list.
    for (auto* receiver = first<sbtvd_receiver>(&context->receivers); receiver; receiver = next(receiver)) {
        ruda_list_unlink(&receiver->active_filters, release->filter);
        ruda_list_unlink(&receiver->pending_filters, release->filter);
    }
    ruda_mem_free(release->filter);
}

void sbtvd_answer_feeds(int message_id, int failed, const velk_msg_feeds_request* request)
{
    auto* answer = static_cast<velk_msg_feeds_response*>(ruda_msg_alloc(message_id, sizeof(velk_msg_feeds_response)));
    if (!answer)
        return;
    // The client's value and call go back unchanged so that the answer can be matched to its
    // request.
    answer->failed = failed;
    answer->request_value = request->request_value;
    answer->call = request->call;
    // A posted message belongs to the queue; one that could not be posted is still ours to free.
    if (ruda_msg_post(VELK_TASK_MANAGER, &answer->header) != RUDA_OK)
        ruda_mem_free(answer);
}

// Opens the feeds of the request on one receiver; false when they cannot be.
static bool openFeeds(sbtvd_task_context* context, const velk_msg_feeds_request* request)
{
    int count = feedCount(request);
    // New streams gather here and reach the receiver's own list only after the driver has accepted
    // them all, so a failure midway leaves that list as it was. For one video feed on a receiver
    // without a PAT stream they are three: the feed, the PAT and the PMT. A later video feed there
    // adds two.
    ruda_list_t added{};
    sbtvd_receiver* receiver = nullptr;
    mpeg2_multiplex_info multiplex{};
    bool failed = count == 0 || !context->database;
    for (int i = 0; i < count && !failed; ++i) {
        uint32_t feedId = request->feed_ids[i];
        int pid = -1, streamType = -1, pmtPid = -1, audioOnly = 0;
        if (ruda_mpeg2_get_feed_info(context->database, static_cast<int>(feedId), &pid, &streamType, &multiplex,
                                     &pmtPid, &audioOnly) != 0) {
            ruda_debug_log("sitables: feed %u has no stream, service or multiplex", feedId);
            failed = true;
            break;
        }
        // Chosen once, by the first feed's frequency, and then used for the whole request.
        if (!receiver)
            receiver = receiverFor(context, multiplex.frequency);
        if (!receiver) {
            ruda_debug_log("sitables: no receiver to open feed %u", feedId);
            failed = true;
            break;
        }
        velk_pes_filter* own = newPesFilter(feedId, pid, 1);
        if (!own) {
            failed = true;
            break;
        }
        own->receiver_handle = receiver->handle;
        ruda_list_add(&added, own, sizeof *own, 0, 0);
        if (isVideo(streamType) || audioOnly) {
            // A decoder of a picture (or of a radio service) needs the PAT and PMT too.
            if (!holdsPid(&receiver->pes_filters, kPatPid)) {
                velk_pes_filter* pat = newPesFilter(feedId, kPatPid, 0);
                if (pat) {
                    pat->receiver_handle = receiver->handle;
                    ruda_list_add(&added, pat, sizeof *pat, 0, 0);
                }
            }
            // Bears the feed's id with own at 0, which is how sbtvd_feeds_close finds it once the
            // feed itself is gone.
            velk_pes_filter* pmt = newPesFilter(feedId, pmtPid, 0);
            if (pmt) {
                pmt->receiver_handle = receiver->handle;
                ruda_list_add(&added, pmt, sizeof *pmt, 0, 0);
            }
        }
    }
    // The receiver cannot be null here: a count of 0 has already failed, and so has a feed that
    // found no receiver. The tune comes before the streams are added because their PIDs have
    // meaning only within this multiplex.
    if (!failed && sbtvd_tuned_frequency(receiver) != multiplex.frequency && !retune(context, receiver, multiplex))
        failed = true;
    if (!failed) {
        velk_receiver_interface* driver = receiver->receiver;
        // The driver gets the head of the linked records in one call, so the request is accepted
        // or refused as a whole. This has to happen before the records are moved, which changes
        // their links.
        auto* list = first<velk_pes_filter>(&added);
        if (!driver || !driver->add_pes_filter ||
            driver->add_pes_filter(receiver->handle, driver->context, list, request->request_value) != 0) {
            ruda_debug_log("sitables: the receiver refused the streams of %d feed(s)", count);
            failed = true;
        }
    }
    if (failed) {
        ruda_list_clear(&added);
    } else {
        while (auto* filter = first<velk_pes_filter>(&added)) {
            ruda_list_unlink(&added, filter);
            ruda_list_add(&receiver->pes_filters, filter, sizeof *filter, 0, 0);
        }
    }
    return !failed;
}

// A kept feed that its client closes meanwhile is not opened again.
static bool forgetKept(sbtvd_task_context* context, uint32_t feedId)
{
    // The ids are kept as signed numbers and are cast back, so that feed ids above the signed
    // range still match.
    for (auto* kept = first<sbtvd_changed_id>(&context->kept_feeds); kept; kept = next(kept)) {
        if (static_cast<uint32_t>(kept->id) == feedId) {
            ruda_list_remove(&context->kept_feeds, kept);
            return true;
        }
    }
    return false;
}

void sbtvd_feeds_open(sbtvd_task_context* context, const velk_msg_feeds_request* request)
{
    bool opened = openFeeds(context, request);
    sbtvd_answer_feeds(VELK_MSG_PROVIDER_FEEDS_OPEN_RESPONSE, opened ? 0 : 1, request);
}

void sbtvd_keep_open_feeds(sbtvd_task_context* context, const sbtvd_receiver* receiver)
{
    for (auto* filter = first<velk_pes_filter>(&receiver->pes_filters); filter; filter = next(filter)) {
        // PAT and PMT streams are left out, since openFeeds adds them anew for each feed that
        // needs them.
        if (!filter->own)
            continue;
        sbtvd_changed_id kept{};
        kept.id = static_cast<int32_t>(filter->feed_id);
        // The record is a local variable, so the list must take a copy: the last argument is 1
        // here, but 0 for the allocated filters.
        ruda_list_add(&context->kept_feeds, &kept, sizeof kept, 0, 1);
    }
}

void sbtvd_reopen_kept_feeds(sbtvd_task_context* context)
{
    int count = ruda_list_len(&context->kept_feeds);
    // If a receiver or the database is missing, the kept feeds stay listed for a later call.
    if (count == 0 || ruda_list_len(&context->receivers) == 0 || !context->database)
        return;
    // One by one, as their clients opened them: each video feed brings its
    // PMT, the first the PAT.
    int opened = 0;
    while (auto* kept = first<sbtvd_changed_id>(&context->kept_feeds)) {
        velk_msg_feeds_request request{};
        request.feed_ids[0] = static_cast<uint32_t>(kept->id);
        request.count = 1;
        opened += openFeeds(context, &request) ? 1 : 0;
        // Removed whether or not it opened, so each feed is tried once and the loop ends. No
        // answer is posted, as no client is waiting for one.
        ruda_list_remove(&context->kept_feeds, kept);
    }
    ruda_debug_log_category(RUDA_DEBUG_INFO, "sitables: %d of %d feed(s) open again", opened, count);
}

void sbtvd_retune_open_feeds(sbtvd_task_context* context, sbtvd_receiver* receiver)
{
    // The push callbacks of the feeds' clients stay attached: a picture and
    // a recording go on once the bytes come again.
    sbtvd_keep_open_feeds(context, receiver);
    velk_receiver_interface* driver = receiver->receiver;
    // The driver's result is ignored, unlike in removePes: each record must leave the list or this
    // loop would not end. The feed ids were saved above, before their records go.
    while (auto* filter = first<velk_pes_filter>(&receiver->pes_filters)) {
        if (driver && driver->remove_pes_filter)
            driver->remove_pes_filter(receiver->handle, driver->context, filter);
        ruda_list_remove(&receiver->pes_filters, filter);
    }
    _remove_section_filters(context, receiver);
    sbtvd_reset_multiplex(context, receiver);
    // Comes last because openFeeds chooses and tunes a receiver by its current frequency, and so
    // has to see this one after the reset.
    sbtvd_reopen_kept_feeds(context);
}

void sbtvd_forget_kept_feeds(sbtvd_task_context* context)
{
    ruda_list_clear(&context->kept_feeds);
}

void sbtvd_feeds_close(sbtvd_task_context* context, const velk_msg_feeds_request* request)
{
    int count = feedCount(request);
    sbtvd_receiver* last = nullptr;
    for (int i = 0; i < count; ++i) {
        uint32_t feedId = request->feed_ids[i];
        bool found = false;
        for (auto* receiver = first<sbtvd_receiver>(&context->receivers); receiver && !found;
             receiver = next(receiver)) {
            for (auto* filter = first<velk_pes_filter>(&receiver->pes_filters); filter; filter = next(filter)) {
                // The PAT record bears the id of the feed it was opened with but serves the others
                // on the receiver too, so a matching id is not enough to close it.
                if (filter->feed_id == feedId && filter->pid != kPatPid) {
                    velk_receiver_interface* driver = receiver->receiver;
                    if (driver && driver->remove_pes_filter)
                        driver->remove_pes_filter(receiver->handle, driver->context, filter);
                    ruda_list_remove(&receiver->pes_filters, filter);
                    last = receiver;
                    found = true;
                    break;
                }
            }
        }
        // Closing a feed that is not open leaves it closed: the caller still
        // gets its answer, and the other feeds of the request are closed.
        if (!found && !forgetKept(context, feedId))
            ruda_debug_log("sitables: feed %u is not open", feedId);
    }
    if (last) {
        // The feeds' own streams are closed by now; what still bears a requested id, has own at 0
        // and is not the PAT is a PMT stream.
        for (auto* filter = first<velk_pes_filter>(&last->pes_filters); filter; filter = next(filter)) {
            if (filter->pid != kPatPid && !filter->own && listed(request, count, filter->feed_id) &&
                removePes(last, filter))
                break; // the PMT stream
        }
        // A lone remaining record with own at 0 is a PAT that no feed uses. One video feed shows
        // the steps: three records, two after its own stream goes, one after the PMT, none after
        // the PAT. If the last record is a client's stream, it stays.
        if (ruda_list_len(&last->pes_filters) == 1) {
            for (auto* filter = first<velk_pes_filter>(&last->pes_filters); filter; filter = next(filter)) {
                if (!filter->own && removePes(last, filter))
                    break; // the PAT stream
            }
        }
    }
    sbtvd_answer_feeds(VELK_MSG_PROVIDER_FEEDS_CLOSE_RESPONSE, 0, request);
}

}
