// Captures: choosing a service's feeds, the push path from the tuner into a
// ring buffer, the writer, and starting, ending and failing captures.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "file_sink.h"
#include "recorder_db.h"
#include "recorder_internal.h"
#include "recorder_pending.h"
#include "recorder_xml_parser.h"
#include "ruda_debug.h"
#include "ruda_file.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_timeout.h"
#include "velk_property.h"

namespace recorder {

namespace {

// 10000 packets, about 1.8 MB, may wait for the writer.
constexpr unsigned kRingEntries = 10000;
// How often rows that a full disk kept from being written are tried again.
constexpr int kPendingRetrySeconds = 10;

// Pairs the object needed to attach and open a feed with the row stored for it in the database.
// Both are held by value, so they outlive the array that chooseFeeds frees.
struct ChosenFeed {
    velk_esg_object feed;
    recorder_db::FeedRow row;
};

// "true", and any start of it ("t", "tr"), counts as true.
bool recordAllAudio()
{
    std::string value = managerProperty(VELK_PROPERTY_RECORD_ALL_AUDIO_CHANNELS);
    // The empty value has to be ruled out first, because a comparison of zero characters counts as
    // equal. The length limit turns away longer text: "tr" passes, "true1" has five characters and
    // does not.
    return !value.empty() && value.size() <= 4 && std::strncmp("true", value.c_str(), value.size()) == 0;
}

// Maps a feed type to the number kept in the database row; kinds without a number of their own are
// stored as 0.
unsigned streamTypeOf(int feedType)
{
    switch (feedType) {
    case VELK_FEED_AUDIO: return 2;
    case VELK_FEED_VIDEO: return 1;
    case VELK_FEED_SUBTITLE: return 3;
    default: return 0;
    }
}

// Builds the database row of a feed. An attribute that cannot be read is no error: the row keeps
// its default for that field.
recorder_db::FeedRow rowOf(const velk_esg_object& feed, int type)
{
    recorder_db::FeedRow row;
    row.streamType = streamTypeOf(type);
    int pid = 0;
    if (velk_attribute_get_int(&feed, VELK_ATTRIBUTE_STREAM_ID, &pid) == VELK_OK)
        row.streamId = static_cast<unsigned>(pid);
    std::string language;
    if (textAttribute(&feed, VELK_ATTRIBUTE_LANGUAGE, &language))
        row.language = language;
    return row;
}

// Video, subtitles and other kinds, and one audio stream (the preferred
// language, else the first) unless every audio stream is wanted.
std::vector<ChosenFeed> chooseFeeds(const velk_esg_object& service)
{
    std::vector<ChosenFeed> chosen;
    velk_esg_object* feeds = nullptr;
    int count = 0;
    // A failure gives an empty list, which startCapture treats like a service that has nothing to
    // record.
    if (velk_esg_object_feeds_get(const_cast<velk_esg_object*>(&service), &feeds, &count) != VELK_OK)
        return chosen;
    bool allAudio = recordAllAudio();
    std::string language = managerProperty(VELK_PROPERTY_AUDIO_LANGUAGE);
    int firstAudio = -1;
    int preferredAudio = -1;
    // The first pass only settles which audio stream to take. With audio languages "deu", "eng",
    // "eng" at 0, 1 and 2 and "eng" preferred, firstAudio is 0 and preferredAudio stays at 1, the
    // first match.
    for (int i = 0; i < count; ++i) {
        int type = 0;
        if (velk_attribute_get_int(&feeds[i], VELK_ATTRIBUTE_FEED_TYPE, &type) != VELK_OK || type != VELK_FEED_AUDIO)
            continue;
        if (firstAudio < 0)
            firstAudio = i;
        std::string feedLanguage;
        if (preferredAudio < 0 && !language.empty() &&
            textAttribute(&feeds[i], VELK_ATTRIBUTE_LANGUAGE, &feedLanguage) && feedLanguage == language)
            preferredAudio = i;
    }
    // Without any audio feed this stays -1, which equals no index in the second pass.
    int audio = preferredAudio >= 0 ? preferredAudio : firstAudio;
    for (int i = 0; i < count; ++i) {
        int type = 0;
        if (velk_attribute_get_int(&feeds[i], VELK_ATTRIBUTE_FEED_TYPE, &type) != VELK_OK)
            continue;
        if (type != VELK_FEED_AUDIO || allAudio || i == audio)
            chosen.push_back({feeds[i], rowOf(feeds[i], type)});
    }
    ruda_mem_free(feeds);
    return chosen;
}

// Copies the listed feeds into one contiguous array, the form that velk_feeds_close takes.
std::vector<velk_esg_object> feedObjects(timer_record* timer)
{
    std::vector<velk_esg_object> objects;
    for (auto* feed = static_cast<recorder_feed*>(ruda_list_first(&timer->feeds)); feed;
         feed = static_cast<recorder_feed*>(ruda_list_next(feed)))
        objects.push_back(feed->feed);
    return objects;
}

bool addFeed(timer_record* timer, const velk_esg_object& object)
{
    recorder_feed feed{};
    feed.feed = object;
    return ruda_list_add(&timer->feeds, &feed, sizeof feed, 0, 1) == RUDA_OK;
}

// Takes the ring buffer away from the push callback.
ruda_ring_buffer_t* takeRing(timer_record* timer)
{
    // The lock makes the handover exact: a pushPacket call already writing finishes first, and a
    // later one finds null and frees its own copy. The caller then owns the ring buffer; a second
    // call returns null.
    ruda_mutex_lock(&timer->lock);
    ruda_ring_buffer_t* ring = timer->ring;
    timer->ring = nullptr;
    ruda_mutex_unlock(&timer->lock);
    return ring;
}

// A capture that could not start ends its timer, reported like a writer error.
bool failStart(recorder_task_context* task, timer_record* timer, const char* why)
{
    // Kept in a local because the events below are sent after dropTimer, when the timer must no
    // longer be used.
    uint32_t handle = timer->handle;
    ruda_debug_log("recorder: the capture of timer %u (%s) cannot start: %s", handle, timer->service_name, why);
    // Covers every stage of a failed start: before the ring buffer was made there is nothing to
    // take, and after a failed create_output_sink it is still the timer's, not the writer's. The
    // callers detach the feeds before they come here.
    if (ruda_ring_buffer_t* ring = takeRing(timer))
        ruda_ring_buffer_dealloc(ring);
    cancelTimeouts(task, timer);
    endWaitingRows(task->database, handle);
    dropTimer(task, timer);
    sendTimerEvent(VELK_EVENT_RECORDER_TIMER_DEACTIVE, handle);
    sendErrorEvent(VELK_RECORDER_ERROR_CAPTURE_NOT_STARTED, handle);
    return false;
}

// The programme on at the capture's start, for the extra_info row.
void fillExtraInfo(recorder_task_context* task, const velk_esg_object& service, recorder_db::ExtraInfoRow* extra)
{
    velk_esg_object* events = nullptr;
    int count = 0;
    if (velk_program_events_get(const_cast<velk_esg_object*>(&service), &events, &count) == VELK_OK) {
        for (int i = 0; i < count; ++i) {
            int start = 0;
            int end = 0;
            // Picks the first programme with start <= extra->start < end. For a capture starting
            // at 1000, a programme from 900 to 1000 is passed over and one from 1000 to 1100 is
            // taken. Programmes lacking either time are skipped.
            if (velk_attribute_get_int(&events[i], VELK_ATTRIBUTE_START_TIME, &start) != VELK_OK ||
                velk_attribute_get_int(&events[i], VELK_ATTRIBUTE_END_TIME, &end) != VELK_OK || start > extra->start ||
                extra->start >= end)
                continue;
            int flag = 0;
            // Attributes that cannot be read fall back to free, not protected and rating "0".
            extra->isFree = velk_attribute_get_bool(&events[i], VELK_ATTRIBUTE_IS_FREE, &flag) == VELK_OK ? flag : 1;
            extra->isProtected =
                velk_attribute_get_bool(&events[i], VELK_ATTRIBUTE_IS_PROTECTED, &flag) == VELK_OK ? flag : 0;
            std::string rating;
            extra->parentalRating = textAttribute(&events[i], VELK_ATTRIBUTE_PARENTAL_RATING, &rating) ? rating : "0";
            break;
        }
    }
    ruda_mem_free(events);
    int channel = 0;
    if (velk_attribute_get_int(&service, VELK_ATTRIBUTE_CHANNEL_NUMBER, &channel) == VELK_OK)
        extra->channelNumber = static_cast<unsigned>(channel);
}

}

// Not under the timer's lock: the push source holds its delivery lock while
// our push callback waits for the timer's lock.
void detachFeeds(recorder_task_context* task, timer_record* timer)
{
    // The list may hold a feed whose callback was never attached, since startCapture lists a feed
    // before attaching it. The callback and timer given here must be the same pair that was used
    // for attaching.
    for (auto* feed = static_cast<recorder_feed*>(ruda_list_first(&timer->feeds)); feed && task->push_source;
         feed = static_cast<recorder_feed*>(ruda_list_next(feed)))
        task->push_source->detach_push_callback(&feed->feed.id, 1, pushPacket, timer);
}

// Attaches the push callback to every listed feed. An empty list or a missing push source counts
// as success, because the loop then has nothing to do.
bool attachFeeds(recorder_task_context* task, timer_record* timer)
{
    for (auto* feed = static_cast<recorder_feed*>(ruda_list_first(&timer->feeds)); feed && task->push_source;
         feed = static_cast<recorder_feed*>(ruda_list_next(feed))) {
        if (task->push_source->attach_push_callback(&feed->feed.id, 1, pushPacket, timer) != 0) {
            // All or none: the feeds attached so far are taken back.
            for (auto* done = static_cast<recorder_feed*>(ruda_list_first(&timer->feeds)); done != feed;
                 done = static_cast<recorder_feed*>(ruda_list_next(done)))
                task->push_source->detach_push_callback(&done->feed.id, 1, pushPacket, timer);
            return false;
        }
    }
    return true;
}

// The push source's callback, with the timer as its user data. It hands a private copy of the
// packet to the ring buffer, from which the writer's thread takes it.
void pushPacket(const uint8_t* packet, int length, void* user)
{
    auto* timer = static_cast<timer_record*>(user);
    if (!timer || !packet || length <= 0)
        return;
    // Allocating and copying come before the lock is taken, so that the lock is held only for the
    // handover.
    auto* copy = static_cast<uint8_t*>(ruda_mem_calloc(static_cast<size_t>(length)));
    if (!copy)
        return;
    std::memcpy(copy, packet, static_cast<size_t>(length));
    delivery_block block{length, 0, copy};
    ruda_mutex_lock(&timer->lock);
    // The check and the write share one lock. Otherwise takeRing could remove the ring buffer
    // between them, and the write would go to one that is being freed.
    if (timer->ring) {
        ruda_ring_buffer_write(timer->ring, &block, 0, nullptr);
        copy = nullptr; // the ring buffer's now, released by it when dropped
    }
    ruda_mutex_unlock(&timer->lock);
    // Frees the copy only if no ring buffer took it; after a handover the pointer is null.
    ruda_mem_free(copy);
}

// Sets up a capture in stages: ring buffer, feeds, writer, end timeout, database rows. A stage
// that fails undoes the earlier ones and ends in failStart, which drops the timer, so a caller
// must not use the timer after false.
bool startCapture(recorder_task_context* task, timer_record* timer)
{
    stopDueTimers(task, timer);
    if (!task->push_source)
        return failStart(task, timer, "no push source");
    // The longest name, with the handle 4294967295, has 22 characters and fits with its
    // terminator.
    char ringName[32];
    std::snprintf(ringName, sizeof ringName, "Recorder_if_%u", timer->handle);
    ruda_ring_buffer_t* ring = nullptr;
    if (ruda_ring_buffer_alloc(&ring, kRingEntries, sizeof(delivery_block), ringName, file_sink_free_delivery_block) !=
        RUDA_OK)
        return failStart(task, timer, "no ring buffer");
    // The ring buffer is in place before any callback is attached, so packets that arrive before
    // the writer runs are queued instead of discarded.
    ruda_mutex_lock(&timer->lock);
    timer->ring = ring;
    ruda_mutex_unlock(&timer->lock);

    velk_esg_object service{};
    if (!findServiceByName(task, timer->service_name, &service))
        return failStart(task, timer, "the service is gone");
    // Remembered so that handleFeedsChanged can match a changed service to this capture.
    timer->service_id = service.id;
    std::vector<ChosenFeed> chosen = chooseFeeds(service);
    if (chosen.empty())
        return failStart(task, timer, "the service has no feed to record");
    ruda_list_clear(&timer->feeds);
    // Holds every chosen feed, also those of a paused timer whose callbacks are not attached yet:
    // pausing holds back the callbacks, not the opening of the feeds.
    std::vector<velk_esg_object> attached;
    for (const ChosenFeed& feed : chosen) {
        // Listed first, so that the undoing detaches whatever was attached. A
        // timer paused while it waited starts paused.
        if (!addFeed(timer, feed.feed) ||
            (!timer->paused && task->push_source->attach_push_callback(&feed.feed.id, 1, pushPacket, timer) != 0)) {
            // Detaching walks the timer's list, so it must come before the list is cleared.
            detachFeeds(task, timer);
            ruda_list_clear(&timer->feeds);
            return failStart(task, timer, "a feed cannot be attached");
        }
        attached.push_back(feed.feed);
    }
    if (velk_feeds_open(attached.data(), static_cast<int>(attached.size()), 0) != VELK_OK) {
        detachFeeds(task, timer);
        ruda_list_clear(&timer->feeds);
        return failStart(task, timer, "the feeds cannot be opened");
    }

    time_t current = now();
    std::string path;
    // Numbered before the thread starts, because the writer puts this number into its reports and
    // may fail at once. A new number for each capture keeps a late report of an earlier writer
    // from being taken for this one.
    timer->writer = ++task->next_writer;
    if (!absolutePath(timer->filename, &path) ||
        create_output_sink(path.c_str(), ring, timer->writer, &timer->sink) != RUDA_OK) {
        // The feeds are open by now, so this failure also has to close them. The ring buffer was
        // not taken over and is freed by failStart.
        detachFeeds(task, timer);
        velk_feeds_close(attached.data(), static_cast<int>(attached.size()), 0);
        ruda_list_clear(&timer->feeds);
        return failStart(task, timer, "the writer cannot start");
    }
    // An end of 0 means that none is planned, and no timeout is set for it.
    if (timer->end != 0 && timer->end > current) {
        auto* end = static_cast<velk_msg_recorder_value*>(
            ruda_msg_alloc(VELK_MSG_RECORDER_TIMER_END_EVENT, sizeof(velk_msg_recorder_value)));
        int id = 0;
        if (end) {
            end->value = static_cast<int32_t>(timer->handle);
            // Once the request succeeds the message belongs to the timeout; otherwise it is freed
            // here.
            if (ruda_timeout_req(&task->header, timer->end, &end->header, &id) == RUDA_OK)
                timer->next_timeout = id;
            else
                ruda_mem_free(end);
        }
    }
    recorder_db::setRecordingFlags(task->database, timer->handle, 1, timer->timeshift ? 0 : 1);
    // Set only after the stages that can fail. From here on handleTimerActive refuses a second
    // start and handleTimerEnd accepts an end.
    timer->capturing = 1;
    sendTimerEvent(VELK_EVENT_RECORDER_TIMER_ACTIVE, timer->handle);

    // A capture started again under the same handle keeps the row from its first start.
    if (!recorder_db::hasExtraInfo(task->database, timer->handle)) {
        recorder_db::ExtraInfoRow extra;
        // With a planned start of 1000 and the present time 1005, the row starts at 1005. If the
        // planned end is 0 or not after that, the end equals the start, giving a length of zero.
        extra.start = static_cast<int>(std::max<time_t>(current, timer->start));
        extra.end = timer->end > extra.start ? timer->end : extra.start;
        fillExtraInfo(task, service, &extra);
        recorder_db::insertExtraInfo(task->database, timer->handle, extra);
    }
    // Also needed for a row that was already there, whose end may differ from the one planned now.
    if (timer->end != 0)
        recorder_db::setExtraInfoEnd(task->database, timer->handle, timer->end);
    std::vector<recorder_db::FeedRow> rows;
    for (const ChosenFeed& feed : chosen)
        rows.push_back(feed.row);
    recorder_db::addFeeds(task->database, timer->handle, rows);
    // Exported last, once the flags, the extra info and the feed rows have been handed to the
    // database.
    ruda_recorder_export_recording_to_xml(task->database, timer->handle);
    return true;
}

// Ends the writer and releases the feeds. False means only that the feeds did not close; the
// timer's capture state is reset either way, and its database rows are left to finishCapture.
bool stopCapture(recorder_task_context* task, timer_record* timer)
{
    // Must come first: destroy_output_sink requires that nobody writes into the ring buffer any
    // more, and the callbacks are still attached at this point.
    ruda_ring_buffer_t* ring = takeRing(timer);
    if (timer->sink) {
        // May block for up to 5 s. The result needs no check, because after a timeout the writer
        // frees the sink itself; in both cases the pointer is no longer ours.
        destroy_output_sink(timer->sink); // frees the ring buffer with the writer
        timer->sink = nullptr;
    } else if (ring) {
        ruda_ring_buffer_dealloc(ring);
    }
    // A paused capture has no callbacks attached.
    if (!timer->paused)
        detachFeeds(task, timer);
    // Copied before the list is cleared, as closing needs the objects.
    std::vector<velk_esg_object> objects = feedObjects(timer);
    bool closed = objects.empty() || velk_feeds_close(objects.data(), static_cast<int>(objects.size()), 0) == VELK_OK;
    if (!closed)
        ruda_debug_log("recorder: the feeds of timer %u did not close", timer->handle);
    ruda_list_clear(&timer->feeds);
    timer->capturing = 0;
    timer->paused = 0;
    return closed;
}

// Records the end of a stopped capture and drops its timer. Callers that still need the handle
// must have copied it before.
void finishCapture(recorder_task_context* task, timer_record* timer)
{
    timer->is_timer = 0;
    // The time it really ended: a full disk or a stop may come before the end
    // that was planned.
    FinishedRows finished;
    finished.handle = timer->handle;
    finished.isRecording = timer->timeshift ? 0 : 1;
    finished.end = static_cast<int>(now());
    // When the rows cannot be written now, this leads to the repeated attempts of
    // writePendingRows.
    if (!writeFinishedRows(task->database, finished))
        writePendingRows(task);
    dropTimer(task, timer);
}

void writePendingRows(recorder_task_context* task)
{
    // A nonzero id means that a retry is already requested, so at most one is outstanding. The id
    // has to be cleared once that retry fires, or no further one would be requested.
    if (writePendingEnds(task->database) || task->pending_retry_timeout)
        return;
    auto* retry = static_cast<ruda_message*>(ruda_msg_alloc(VELK_MSG_RECORDER_WRITE_PENDING_EVENT, sizeof(ruda_message)));
    int id = 0;
    // A failure at 500 is tried again at 510.
    if (retry && ruda_timeout_req(&task->header, now() + kPendingRetrySeconds, retry, &id) == RUDA_OK)
        task->pending_retry_timeout = id;
    else
        ruda_mem_free(retry);
}

void handleTimerActive(recorder_task_context* task, uint32_t handle)
{
    timer_record* timer = findTimer(task, handle);
    if (!timer || timer->capturing || (timer->start != 0 && timer->start > now()))
        return; // gone, running, or a start that a change of the timer moved
    // The start is due, so the id no longer stands for a timeout that is still to come.
    timer->next_timeout = 0;
    // The result can be ignored: a failed start has already sent its events and dropped the timer.
    startCapture(task, timer);
}

void handleTimerEnd(recorder_task_context* task, uint32_t handle)
{
    timer_record* timer = findTimer(task, handle);
    // The end is checked again because it may have been moved after the timeout was requested. If
    // it went from 1000 to 1600, the message arriving at 1000 is ignored; an end equal to the
    // present time is due.
    if (!timer || !timer->capturing || timer->end == 0 || timer->end > now())
        return;
    timer->next_timeout = 0;
    cancelTimeouts(task, timer);
    bool closed = stopCapture(task, timer);
    finishCapture(task, timer);
    sendTimerEvent(VELK_EVENT_RECORDER_TIMER_DEACTIVE, handle);
    if (!closed)
        sendErrorEvent(VELK_RECORDER_ERROR_FEEDS_NOT_CLOSED, handle);
}

void handleWriterReport(recorder_task_context* task, const velk_msg_recorder_writer_report* report, bool deviceFull)
{
    // Looked up by writer number, not by timer handle, so a report that arrives after its capture
    // has ended finds nothing and is dropped.
    timer_record* timer = findTimerByWriter(task, report->writer);
    if (!timer)
        return;
    uint32_t handle = timer->handle;
    if (deviceFull)
        ruda_debug_log("recorder: the disk is full; the capture of timer %u ends", handle);
    cancelTimeouts(task, timer);
    // The writer may still be running: after a failed write it goes on emptying the ring buffer
    // without writing until it is stopped here. One that ended by itself has latched its end, so
    // the stop does not wait for it.
    bool closed = stopCapture(task, timer);
    finishCapture(task, timer);
    // A full disk is told first, so that a client still knows the timer when
    // it hears why it ended.
    if (deviceFull)
        sendTimerEvent(VELK_EVENT_RECORDER_DEVICE_FULL, handle);
    sendTimerEvent(VELK_EVENT_RECORDER_TIMER_DEACTIVE, handle);
    // A full-disk report carries the code 0, so only the other reports have an error to pass on.
    if (!deviceFull)
        sendErrorEvent(report->code, handle);
    if (!closed)
        sendErrorEvent(VELK_RECORDER_ERROR_FEEDS_NOT_CLOSED, handle);
}

// Adds feeds that have newly appeared in a service to its running captures. Feeds that have left
// the service stay listed until the capture stops.
void handleFeedsChanged(recorder_task_context* task, int serviceId)
{
    for (auto* timer = static_cast<timer_record*>(ruda_list_first(&task->timers)); timer;
         timer = static_cast<timer_record*>(ruda_list_next(timer))) {
        if (!timer->capturing || timer->service_id != static_cast<uint32_t>(serviceId))
            continue;
        velk_esg_object service{};
        velk_esg_object* feeds = nullptr;
        int count = 0;
        if (!findServiceByName(task, timer->service_name, &service) ||
            velk_esg_object_feeds_get(&service, &feeds, &count) != VELK_OK)
            return;
        std::vector<recorder_db::FeedRow> added;
        bool failed = false;
        for (int i = 0; i < count && !failed; ++i) {
            int type = 0;
            int pid = 0;
            // Without both type and stream id a feed cannot be compared with the listed ones, so
            // it is left out.
            if (velk_attribute_get_int(&feeds[i], VELK_ATTRIBUTE_FEED_TYPE, &type) != VELK_OK ||
                velk_attribute_get_int(&feeds[i], VELK_ATTRIBUTE_STREAM_ID, &pid) != VELK_OK)
                continue;
            bool listed = false;
            for (auto* feed = static_cast<recorder_feed*>(ruda_list_first(&timer->feeds)); feed && !listed;
                 feed = static_cast<recorder_feed*>(ruda_list_next(feed))) {
                int listedType = 0;
                int listedPid = 0;
                // A feed is known only if both values agree; the same stream id with another type
                // counts as a new feed.
                listed = velk_attribute_get_int(&feed->feed, VELK_ATTRIBUTE_FEED_TYPE, &listedType) == VELK_OK &&
                         velk_attribute_get_int(&feed->feed, VELK_ATTRIBUTE_STREAM_ID, &listedPid) == VELK_OK &&
                         listedType == type && listedPid == pid;
            }
            // Listing comes before attaching and opening, so that stopCapture will detach and
            // close the feed.
            if (listed || !addFeed(timer, feeds[i]))
                continue;
            added.push_back(rowOf(feeds[i], type));
            // A paused capture gets the feed attached when it resumes.
            if (!timer->paused && task->push_source &&
                task->push_source->attach_push_callback(&feeds[i].id, 1, pushPacket, timer) != 0)
                continue;
            if (velk_feeds_open(&feeds[i], 1, 0) != VELK_OK)
                failed = true;
        }
        ruda_mem_free(feeds);
        // Only the new feeds are stored, and the export is repeated only when the database took
        // them.
        if (!added.empty() && recorder_db::addFeeds(task->database, timer->handle, added) == RUDA_OK)
            ruda_recorder_export_recording_to_xml(task->database, timer->handle);
        if (failed)
            return;
    }
}

}
