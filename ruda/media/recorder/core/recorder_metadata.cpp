/*
 * Answers attribute queries about timers, recordings and their feeds from the recorder database.
 * ruda_recorder_attribute_table_fill puts the getters into tables indexed by attribute; a getter
 * loads a row through recordingOf, extraInfoOf, eventOf or feedOf and passes one member to a
 * deliver function, which writes an int or an allocated text through an untyped pointer. Timer
 * getters read mainly the recording row with its planned times, while recording getters take times
 * and details from extra_info and name and description from the event rows. Ends that still wait
 * to be written are laid over the stored values while reading.
 */
#include "recorder_metadata.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "recorder_db.h"
#include "recorder_internal.h"
#include "recorder_pending.h"
#include "recorder_provider.h"
#include "ruda_file.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_time.h"
#include "velk_property.h"

namespace {

constexpr size_t kTimeTextSize = 22;

using recorder_db::RecordingRow;

// value is really a char**. An empty text is answered with RUDA_ERROR and leaves value alone. A
// delivered text is a fresh allocation that nothing here keeps, so the caller has to free it.
int deliverText(void* value, const std::string& text)
{
    if (text.empty())
        return RUDA_ERROR;
    // The extra byte is for the terminator: the copy below moves only the characters, so the
    // zeroed allocation has to supply it.
    auto* copy = static_cast<char*>(ruda_mem_calloc(text.size() + 1));
    if (!copy)
        return RUDA_ERROR_NO_MEMORY;
    std::memcpy(copy, text.data(), text.size());
    *static_cast<char**>(value) = copy;
    return RUDA_OK;
}

// value must point to an int; the void pointer gives no way to check that here.
int deliverInt(void* value, int number)
{
    *static_cast<int*>(value) = number;
    return RUDA_OK;
}

// Allocates the text for the caller as deliverText does, in a block whose fixed size is also the
// limit given to the conversion.
int deliverTime(void* value, int seconds)
{
    auto* text = static_cast<char*>(ruda_mem_calloc(kTimeTextSize));
    if (!text)
        return RUDA_ERROR_NO_MEMORY;
    ruda_time_to_date_time_str(static_cast<time_t>(seconds), text, kTimeTextSize);
    *static_cast<char**>(value) = text;
    return RUDA_OK;
}

// The row of the object, or false (the getter then answers 1). A capture
// whose end a full disk kept from its rows reads as it ended.
bool recordingOf(ruda_db_t* db, int id, RecordingRow* row)
{
    if (!db || recorder_db::readRecording(db, static_cast<unsigned>(id), row) != RUDA_OK)
        return false;
    recorder::FinishedRows finished;
    if (recorder::pendingEnd(db, static_cast<unsigned>(id), &finished)) {
        // The earlier end counts, as in setRecordingEndBefore: a capture planned to 2000 that
        // ended at 1500 reads 1500, one that ended at 2003 still reads 2000. Clearing isTimer
        // makes isActive false for it.
        row->isTimer = 0;
        row->isRecording = finished.isRecording;
        row->end = std::min(row->end, finished.end);
    }
    return true;
}

bool extraInfoOf(ruda_db_t* db, int id, recorder_db::ExtraInfoRow* row)
{
    if (!db || recorder_db::readExtraInfo(db, static_cast<unsigned>(id), row) != RUDA_OK)
        return false;
    recorder::FinishedRows finished;
    // No minimum here: the finished end replaces the stored one even when it is later, as
    // setExtraInfoEnd would write it.
    if (recorder::pendingEnd(db, static_cast<unsigned>(id), &finished))
        row->end = finished.end;
    return true;
}

bool eventOf(ruda_db_t* db, int id, recorder_db::EventRow* event)
{
    std::vector<recorder_db::EventRow> rows;
    if (!db || recorder_db::readEvents(db, static_cast<unsigned>(id), &rows) != RUDA_OK)
        return false;
    // chosen points into the local vector, so the event is copied out before returning. With
    // false, rows without a name take part in the choice too.
    const recorder_db::EventRow* chosen = recorder::chosenEvent(rows, false);
    if (chosen)
        *event = *chosen;
    return chosen != nullptr;
}
// Timer and recording flags of 1 and 0 mean a timer that still waits, 1 and 1 a running capture, 0
// and 1 a finished recording. The time-shift timer needs only its timer flag.
bool isActive(const RecordingRow& row)
{
    return row.isTimer == 1 && (row.name == recorder::kTimeshiftName || row.isRecording == 1);
}

// The feed row with that id and the handle of its recording.
bool feedOf(ruda_db_t* db, int id, recorder_db::FeedRow* feed, unsigned* handle)
{
    if (!db)
        return false;
    bool found = false;
    ruda_db_result_t* result = nullptr;
    // Without a matching row neither feed nor handle is written; ruda_recorder_feed_location_get
    // relies on its preset handle surviving that.
    if (ruda_db_executef(db, "SELECT fk_handle, stream_type, stream_id, language_code FROM feed WHERE id = '%d';",
                         &result, id) == RUDA_OK &&
        ruda_db_result_next_row(result) == RUDA_OK) {
        const char* language = nullptr;
        found = ruda_db_result_get_uint(result, "fk_handle", handle) == RUDA_OK &&
                ruda_db_result_get_uint(result, "stream_type", &feed->streamType) == RUDA_OK &&
                ruda_db_result_get_uint(result, "stream_id", &feed->streamId) == RUDA_OK &&
                ruda_db_result_get_str(result, "language_code", &language) == RUDA_OK;
        // Copied before the result is freed below. A null language becomes empty, which
        // deliverText later answers with an error.
        feed->language = language ? language : "";
        feed->id = static_cast<unsigned>(id);
    }
    ruda_db_result_free(result);
    return found;
}

// The handles of the rows; with timersOnly, the captures that ended while
// their rows could not be written are no timers.
int handles(ruda_db_t* db, const char* where, uint32_t** out, int* count, bool timersOnly = false)
{
    std::vector<uint32_t> found;
    ruda_db_result_t* result = nullptr;
    // where goes into the statement as it stands, so it must be a fixed condition and not text
    // from elsewhere.
    int status = ruda_db_executef(db, "SELECT handle FROM recording WHERE %s ORDER BY id;", &result, where);
    if (status == RUDA_OK) {
        recorder::FinishedRows finished;
        while (ruda_db_result_next_row(result) == RUDA_OK) {
            unsigned handle = 0;
            // With timersOnly, a handle with a pending end is dropped although its row still has
            // is_timer = 1. This agrees with recordingOf, which reports it as no timer.
            if (ruda_db_result_get_uint(result, "handle", &handle) == RUDA_OK &&
                !(timersOnly && recorder::pendingEnd(db, handle, &finished)))
                found.push_back(handle);
        }
    }
    ruda_db_result_free(result);
    // On a failed query out and count are untouched, which is why the callers set them to null and
    // 0 first.
    if (status != RUDA_OK)
        return status;
    // Without matches nothing is allocated: out keeps the caller's null and count becomes 0.
    if (!found.empty()) {
        *out = static_cast<uint32_t*>(ruda_mem_calloc(found.size() * sizeof(uint32_t)));
        if (!*out)
            return RUDA_ERROR_NO_MEMORY;
        std::memcpy(*out, found.data(), found.size() * sizeof(uint32_t));
    }
    *count = static_cast<int>(found.size());
    return RUDA_OK;
}

}

extern "C" {

// Only the slots named here are written; others keep what the table held before the call.
void ruda_recorder_attribute_table_fill(ruda_recorder_attribute_table* table)
{
    table->feeds_get = ruda_recorder_recording_feeds_get;

    // Timers and recordings are both identified by the recording handle, so one getter can serve
    // both tables, as for description, service name, URI, encoding and active state. Start, end
    // and name have separate getters because they come from different rows.
    velk_attribute_getter* timer = table->timer;
    timer[VELK_ATTRIBUTE_END_TIME] = ruda_recorder_timer_end_time_get;
    timer[VELK_ATTRIBUTE_START_TIME] = ruda_recorder_timer_start_time_get;
    timer[VELK_ATTRIBUTE_END_TIME_STRING] = ruda_recorder_timer_end_time_string_get;
    timer[VELK_ATTRIBUTE_START_TIME_STRING] = ruda_recorder_timer_start_time_string_get;
    timer[VELK_ATTRIBUTE_DESCRIPTION] = ruda_recorder_recording_description_get;
    timer[VELK_ATTRIBUTE_SERVICE_NAME] = ruda_recorder_timer_id_get;
    timer[VELK_ATTRIBUTE_NAME] = ruda_recorder_timer_name_get;
    timer[VELK_ATTRIBUTE_URI] = ruda_recorder_recording_filename_get;
    timer[VELK_ATTRIBUTE_PROTOCOL] = ruda_recorder_timer_protocol_get;
    timer[VELK_ATTRIBUTE_ALARM_TIME] = ruda_recorder_timer_alarm_time_get;
    timer[VELK_ATTRIBUTE_CHAR_ENCODING] = ruda_recorder_recording_char_encoding_get;
    timer[VELK_ATTRIBUTE_IS_ACTIVE] = ruda_recorder_timer_is_active;

    velk_attribute_getter* recording = table->recording;
    recording[VELK_ATTRIBUTE_END_TIME] = ruda_recorder_recording_end_time_get;
    recording[VELK_ATTRIBUTE_START_TIME] = ruda_recorder_recording_start_time_get;
    recording[VELK_ATTRIBUTE_END_TIME_STRING] = ruda_recorder_recording_end_time_string_get;
    recording[VELK_ATTRIBUTE_START_TIME_STRING] = ruda_recorder_recording_start_time_string_get;
    recording[VELK_ATTRIBUTE_DESCRIPTION] = ruda_recorder_recording_description_get;
    recording[VELK_ATTRIBUTE_SERVICE_NAME] = ruda_recorder_timer_id_get;
    recording[VELK_ATTRIBUTE_IS_FREE] = ruda_recorder_recording_is_free;
    recording[VELK_ATTRIBUTE_IS_PROTECTED] = ruda_recorder_recording_is_protected;
    recording[VELK_ATTRIBUTE_NAME] = ruda_recorder_recording_name_get;
    recording[VELK_ATTRIBUTE_PARENTAL_RATING] = ruda_recorder_recording_parental_rating_get;
    recording[28] = ruda_recorder_recording_description_get; // the same text as the description
    recording[VELK_ATTRIBUTE_URI] = ruda_recorder_recording_filename_get;
    recording[VELK_ATTRIBUTE_CHANNEL_NUMBER] = ruda_recorder_recording_logical_channel_number_get;
    recording[VELK_ATTRIBUTE_CHAR_ENCODING] = ruda_recorder_recording_char_encoding_get;
    recording[VELK_ATTRIBUTE_IS_ACTIVE] = ruda_recorder_timer_is_active;

    // An id here is that of a feed row, or a recording's handle where
    // ruda_recorder_recording_feeds_get found no feed rows. Without a feed row only the type and
    // location getters can answer.
    velk_attribute_getter* feed = table->recording_feed;
    feed[VELK_ATTRIBUTE_END_TIME] = ruda_recorder_feed_end_time_get;
    feed[VELK_ATTRIBUTE_START_TIME] = ruda_recorder_feed_start_time_get;
    feed[VELK_ATTRIBUTE_LANGUAGE] = ruda_recorder_feed_language_get;
    feed[VELK_ATTRIBUTE_FEED_TYPE] = ruda_recorder_feed_type_get;
    feed[VELK_ATTRIBUTE_URI] = ruda_recorder_feed_location_get;
    feed[VELK_ATTRIBUTE_STREAM_ID] = ruda_recorder_feed_pid_get;
}

// The planned end, or the earlier finished end of a capture whose rows are still pending. Without
// a row the answer is RUDA_ERROR and value is not written, as in the timer getters that follow.
int ruda_recorder_timer_end_time_get(ruda_db_t* database, int id, void* value)
{
    RecordingRow row;
    return recordingOf(database, id, &row) ? deliverInt(value, row.end) : RUDA_ERROR;
}

int ruda_recorder_timer_start_time_get(ruda_db_t* database, int id, void* value)
{
    RecordingRow row;
    return recordingOf(database, id, &row) ? deliverInt(value, row.start) : RUDA_ERROR;
}

int ruda_recorder_timer_end_time_string_get(ruda_db_t* database, int id, void* value)
{
    RecordingRow row;
    return recordingOf(database, id, &row) ? deliverTime(value, row.end) : RUDA_ERROR;
}

int ruda_recorder_timer_start_time_string_get(ruda_db_t* database, int id, void* value)
{
    RecordingRow row;
    return recordingOf(database, id, &row) ? deliverTime(value, row.start) : RUDA_ERROR;
}

// Delivers the service name, the attribute it is registered for in both tables, and not a number.
int ruda_recorder_timer_id_get(ruda_db_t* database, int id, void* value)
{
    RecordingRow row;
    return recordingOf(database, id, &row) ? deliverText(value, row.serviceName) : RUDA_ERROR;
}

// The name in the recording row; ruda_recorder_recording_name_get takes the event's name, which
// can differ.
int ruda_recorder_timer_name_get(ruda_db_t* database, int id, void* value)
{
    RecordingRow row;
    return recordingOf(database, id, &row) ? deliverText(value, row.name) : RUDA_ERROR;
}

int ruda_recorder_timer_protocol_get(ruda_db_t* database, int id, void* value)
{
    RecordingRow row;
    return recordingOf(database, id, &row) ? deliverInt(value, row.protocol) : RUDA_ERROR;
}

int ruda_recorder_timer_alarm_time_get(ruda_db_t* database, int id, void* value)
{
    RecordingRow row;
    return recordingOf(database, id, &row) ? deliverInt(value, row.alarm) : RUDA_ERROR;
}

// A missing row is an error, not an inactive timer.
int ruda_recorder_timer_is_active(ruda_db_t* database, int id, void* value)
{
    RecordingRow row;
    return recordingOf(database, id, &row) ? deliverInt(value, isActive(row) ? 1 : 0) : RUDA_ERROR;
}

int ruda_recorder_recording_end_time_get(ruda_db_t* database, int id, void* value)
{
    RecordingRow row;
    // The recording row serves only to recognise a time shift by its name; when it cannot be read,
    // the extra info is still tried.
    if (recordingOf(database, id, &row) && row.name == recorder::kTimeshiftName) {
        // A time-shift recording grows until it is removed.
        time_t now = 0;
        ruda_time_get_system_time(&now);
        return deliverInt(value, static_cast<int>(now));
    }
    recorder_db::ExtraInfoRow extra;
    return extraInfoOf(database, id, &extra) ? deliverInt(value, extra.end) : RUDA_ERROR;
}

// Reads extra_info alone, so without such a row this fails even where the recording row holds a
// planned start.
int ruda_recorder_recording_start_time_get(ruda_db_t* database, int id, void* value)
{
    recorder_db::ExtraInfoRow extra;
    return extraInfoOf(database, id, &extra) ? deliverInt(value, extra.start) : RUDA_ERROR;
}

int ruda_recorder_recording_end_time_string_get(ruda_db_t* database, int id, void* value)
{
    recorder_db::ExtraInfoRow extra;
    return extraInfoOf(database, id, &extra) ? deliverTime(value, extra.end) : RUDA_ERROR;
}

int ruda_recorder_recording_start_time_string_get(ruda_db_t* database, int id, void* value)
{
    recorder_db::ExtraInfoRow extra;
    return extraInfoOf(database, id, &extra) ? deliverTime(value, extra.start) : RUDA_ERROR;
}

// Fails without event rows, and also when the chosen row's description is empty, since deliverText
// refuses empty texts.
int ruda_recorder_recording_description_get(ruda_db_t* database, int id, void* value)
{
    recorder_db::EventRow event;
    return eventOf(database, id, &event) ? deliverText(value, event.description) : RUDA_ERROR;
}

int ruda_recorder_recording_name_get(ruda_db_t* database, int id, void* value)
{
    recorder_db::EventRow event;
    return eventOf(database, id, &event) ? deliverText(value, event.name) : RUDA_ERROR;
}

int ruda_recorder_recording_is_free(ruda_db_t* database, int id, void* value)
{
    recorder_db::ExtraInfoRow extra;
    // Any stored number other than 0 is delivered as 1.
    return extraInfoOf(database, id, &extra) ? deliverInt(value, extra.isFree != 0) : RUDA_ERROR;
}

int ruda_recorder_recording_is_protected(ruda_db_t* database, int id, void* value)
{
    recorder_db::ExtraInfoRow extra;
    return extraInfoOf(database, id, &extra) ? deliverInt(value, extra.isProtected != 0) : RUDA_ERROR;
}

int ruda_recorder_recording_parental_rating_get(ruda_db_t* database, int id, void* value)
{
    recorder_db::ExtraInfoRow extra;
    return extraInfoOf(database, id, &extra) ? deliverText(value, extra.parentalRating) : RUDA_ERROR;
}

int ruda_recorder_recording_filename_get(ruda_db_t* database, int id, void* value)
{
    RecordingRow row;
    // The row holds a name relative to the recordings path; an empty one is refused first, as
    // joined to that path it would name no file.
    if (!recordingOf(database, id, &row) || row.filename.empty())
        return RUDA_ERROR;
    std::string path;
    if (!recorder::absolutePath(row.filename, &path))
        return RUDA_ERROR;
    return deliverText(value, path);
}

int ruda_recorder_recording_logical_channel_number_get(ruda_db_t* database, int id, void* value)
{
    recorder_db::ExtraInfoRow extra;
    return extraInfoOf(database, id, &extra) ? deliverInt(value, static_cast<int>(extra.channelNumber)) : RUDA_ERROR;
}

int ruda_recorder_recording_char_encoding_get(ruda_db_t* database, int id, void* value)
{
    RecordingRow row;
    return recordingOf(database, id, &row) ? deliverText(value, row.charEncoding) : RUDA_ERROR;
}

// A feed has no times of its own: its row leads to the recording, whose getter answers, with the
// current time for a time shift.
int ruda_recorder_feed_end_time_get(ruda_db_t* database, int id, void* value)
{
    recorder_db::FeedRow feed;
    unsigned handle = 0;
    if (!feedOf(database, id, &feed, &handle))
        return RUDA_ERROR;
    return ruda_recorder_recording_end_time_get(database, static_cast<int>(handle), value);
}

int ruda_recorder_feed_start_time_get(ruda_db_t* database, int id, void* value)
{
    recorder_db::FeedRow feed;
    unsigned handle = 0;
    if (!feedOf(database, id, &feed, &handle))
        return RUDA_ERROR;
    return ruda_recorder_recording_start_time_get(database, static_cast<int>(handle), value);
}

int ruda_recorder_feed_language_get(ruda_db_t* database, int id, void* value)
{
    recorder_db::FeedRow feed;
    unsigned handle = 0;
    return feedOf(database, id, &feed, &handle) ? deliverText(value, feed.language) : RUDA_ERROR;
}

int ruda_recorder_feed_type_get(ruda_db_t* database, int id, void* value)
{
    recorder_db::FeedRow feed;
    unsigned handle = 0;
    // Stays in force when feedOf fails, so an id without a row is no error here. A row with a type
    // outside 1 to 3 gives 0 instead.
    int type = VELK_FEED_RECORDED_VIDEO; // the pseudo feed of a recording without feed rows
    if (feedOf(database, id, &feed, &handle)) {
        switch (feed.streamType) {
        case 1: type = VELK_FEED_RECORDED_VIDEO; break;
        case 2: type = VELK_FEED_RECORDED_AUDIO; break;
        case 3: type = VELK_FEED_RECORDED_SUBTITLE; break;
        default: type = 0; break;
        }
    }
    return deliverInt(value, type);
}

int ruda_recorder_feed_location_get(ruda_db_t* database, int id, void* value)
{
    recorder_db::FeedRow feed;
    unsigned handle = static_cast<unsigned>(id); // no feed row: the pseudo feed, named by the handle
    // The result is ignored because both outcomes leave a handle to use: id 12 with a feed row of
    // recording 5 gives the file of 5, and without a row that of recording 12.
    feedOf(database, id, &feed, &handle);
    return ruda_recorder_recording_filename_get(database, static_cast<int>(handle), value);
}

int ruda_recorder_feed_pid_get(ruda_db_t* database, int id, void* value)
{
    recorder_db::FeedRow feed;
    unsigned handle = 0;
    return feedOf(database, id, &feed, &handle) ? deliverInt(value, static_cast<int>(feed.streamId)) : RUDA_ERROR;
}

int ruda_recorder_recording_feeds_get(ruda_db_t* database, int, uint32_t handle, uint32_t** ids, int* count)
{
    if (!ids || !count)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *ids = nullptr;
    *count = 0;
    std::vector<recorder_db::FeedRow> rows;
    std::vector<uint32_t> found;
    if (database && recorder_db::readFeeds(database, handle, &rows) == RUDA_OK) {
        for (const recorder_db::FeedRow& row : rows)
            found.push_back(row.id);
    }
    // A null database and a failed read end here too, so a successful call delivers at least one
    // id. The array is the caller's to free.
    if (found.empty())
        found.push_back(handle); // the recording's file as one feed
    *ids = static_cast<uint32_t*>(ruda_mem_calloc(found.size() * sizeof(uint32_t)));
    if (!*ids)
        return RUDA_ERROR_NO_MEMORY;
    std::memcpy(*ids, found.data(), found.size() * sizeof(uint32_t));
    *count = static_cast<int>(found.size());
    return RUDA_OK;
}

int ruda_recorder_timers_get(ruda_db_t* database, uint32_t** out, int* count)
{
    if (!database || !out || !count)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *out = nullptr;
    *count = 0;
    // The last argument leaves out captures that have ended but whose rows are not yet written.
    return handles(database, "is_timer = 1", out, count, true);
}

int ruda_recorder_recordings_get(ruda_db_t* database, uint32_t** out, int* count)
{
    if (!database || !out || !count)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *out = nullptr;
    *count = 0;
    int status = handles(database, "is_recording = 1", out, count);
    // An empty answer has allocated nothing, so the second query can use out again without losing
    // an array.
    if (status == RUDA_OK && *count > 0)
        return RUDA_OK;
    // Reached when no row has the recording flag or the first query failed: then the rows that are
    // not timers are listed. This condition alone would miss a running capture, which has both
    // flags set.
    return handles(database, "is_timer = 0", out, count);
}

// Delivers no id: the answer is only whether the handle has an extra_info row. A null database
// counts as none.
int ruda_recorder_recording_program_event_id_get(ruda_db_t* database, uint32_t handle)
{
    return database && recorder_db::hasExtraInfo(database, handle) ? RUDA_OK : RUDA_ERROR;
}

}
