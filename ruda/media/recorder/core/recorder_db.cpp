/*
 * Builds SQL text for the tables recording, extra_info, event and feed and runs it through the
 * ruda_db calls. Reads go through query, which hands rows to a lambda that turns columns into
 * plain structs; writes of one statement go through change. Where several statements belong
 * together, the earlier ones are executed directly and one save follows at the end, so a failure
 * on the way returns before that save. The handle links the tables: it is the column handle in
 * recording and fk_handle in the other three.
 */
#include "recorder_db.h"

#include <algorithm>


namespace recorder_db {

namespace {

// Runs a change and saves it.
int change(ruda_db_t* db, const std::string& sql)
{
    int result = ruda_db_execute(db, sql.c_str(), nullptr);
    if (result != RUDA_OK)
        return result;
    return ruda_db_save(db);
}

// A column that cannot be read or yields a null pointer becomes an empty text, so callers cannot
// tell it from a stored empty one. The string is built before query frees the result.
std::string text(ruda_db_result_t* result, const char* column)
{
    const char* value = nullptr;
    return ruda_db_result_get_str(result, column, &value) == RUDA_OK && value ? value : "";
}

int number(ruda_db_result_t* result, const char* column)
{
    // The getter's status is not looked at: a column for which it writes nothing reads as 0.
    int value = 0;
    ruda_db_result_get_int(result, column, &value);
    return value;
}

unsigned unsignedNumber(ruda_db_result_t* result, const char* column)
{
    unsigned value = 0;
    ruda_db_result_get_uint(result, column, &value);
    return value;
}

RecordingRow recordingOf(ruda_db_result_t* result)
{
    RecordingRow row;
    row.handle = unsignedNumber(result, "handle");
    row.protocol = number(result, "protocol");
    row.charEncoding = text(result, "char_encoding");
    row.serviceName = text(result, "service_name");
    row.alarm = number(result, "activation_alarm_sec");
    row.start = number(result, "start_time");
    row.end = number(result, "end_time");
    row.name = text(result, "name");
    row.filename = text(result, "filename");
    row.isTimer = unsignedNumber(result, "is_timer");
    row.isRecording = unsignedNumber(result, "is_recording");
    return row;
}

// Runs a query and hands each row to read; the result is freed in every case.
template <typename Read>
int query(ruda_db_t* db, const std::string& sql, Read read)
{
    ruda_db_result_t* result = nullptr;
    int status = ruda_db_execute(db, sql.c_str(), &result);
    if (status == RUDA_OK) {
        // The first row needs a next_row call too. The status returned below is that of the
        // statement, so a query without rows is a success, and readers that need a row keep a
        // found flag.
        while (ruda_db_result_next_row(result) == RUDA_OK)
            read(result);
    }
    ruda_db_result_free(result);
    return status;
}

// insertRecording lists its values in exactly this order, so a column added or moved here must be
// added or moved there. recordingOf reads by name and does not depend on the order.
const char kRecordingColumns[] = "handle, protocol, char_encoding, service_name, activation_alarm_sec, start_time, "
                                 "end_time, name, filename, is_timer, is_recording";

}

std::string quoted(const std::string& text)
{
    // The escaping works in place, so the buffer gets the escaped size before the original is
    // copied to its front.
    std::string escaped(ruda_db_escaped_size(text.c_str()), '\0');
    std::copy(text.begin(), text.end(), escaped.begin());
    ruda_db_escape_string(escaped.data());
    // Cutting at the terminating zero keeps unused bytes of the buffer out of the statement this
    // text is joined into.
    escaped.resize(std::char_traits<char>::length(escaped.c_str()));
    return escaped;
}

// Takes the larger of the last autoincrement value and the highest stored handle, plus one: 7 and
// 9 give 10. The output is written only on success.
int newHandle(ruda_db_t* db, unsigned* handle)
{
    unsigned last = 0;
    if (ruda_db_get_autoincrement_value(db, "recording", &last) != RUDA_OK)
        return RUDA_ERROR;
    unsigned highest = 0;
    int status = query(db, "SELECT MAX(handle) AS highest FROM recording;",
                       [&](ruda_db_result_t* result) { highest = unsignedNumber(result, "highest"); });
    if (status != RUDA_OK)
        return status;
    *handle = std::max(last, highest) + 1;
    return RUDA_OK;
}

int insertRecording(ruda_db_t* db, const RecordingRow& row)
{
    return change(db, "INSERT INTO recording (" + std::string(kRecordingColumns) + ") VALUES ('" +
                          std::to_string(row.handle) + "', '" + std::to_string(row.protocol) + "', '" +
                          quoted(row.charEncoding) + "', '" + quoted(row.serviceName) + "', '" +
                          std::to_string(row.alarm) + "', '" + std::to_string(row.start) + "', '" +
                          std::to_string(row.end) + "', '" + quoted(row.name) + "', '" + quoted(row.filename) +
                          "', '" + std::to_string(row.isTimer) + "', '" + std::to_string(row.isRecording) + "');");
}

// Protocol, encoding, service name and both flags of row are ignored. A handle without a row
// matches nothing, which SQL counts as success, so RUDA_OK does not prove that the recording
// exists.
int updateRecording(ruda_db_t* db, const RecordingRow& row)
{
    return change(db, "UPDATE recording SET activation_alarm_sec = '" + std::to_string(row.alarm) +
                          "', start_time = '" + std::to_string(row.start) + "', end_time = '" +
                          std::to_string(row.end) + "', name = '" + quoted(row.name) + "', filename = '" +
                          quoted(row.filename) + "' WHERE handle = '" + std::to_string(row.handle) + "';");
}

// Both flags change in one statement, so a row going from 1 and 1 to 0 and 1 is not saved half
// changed.
int setRecordingFlags(ruda_db_t* db, unsigned handle, unsigned isTimer, unsigned isRecording)
{
    return change(db, "UPDATE recording SET is_timer = '" + std::to_string(isTimer) + "', is_recording = '" +
                          std::to_string(isRecording) + "' WHERE handle = '" + std::to_string(handle) + "';");
}

int readRecording(ruda_db_t* db, unsigned handle, RecordingRow* row)
{
    bool found = false;
    int status = query(db,
                       "SELECT " + std::string(kRecordingColumns) + " FROM recording WHERE handle = '" +
                           std::to_string(handle) + "' ORDER BY id;",
                       [&](ruda_db_result_t* result) {
                           // If several rows carry the handle, the one with the lowest id is
                           // taken; without any, *row stays as the caller left it.
                           if (!found)
                               *row = recordingOf(result);
                           found = true;
                       });
    if (status != RUDA_OK)
        return status;
    return found ? RUDA_OK : RUDA_ERROR_NOT_FOUND;
}

int readRecordingsOfProtocol(ruda_db_t* db, int protocol, std::vector<RecordingRow>* rows)
{
    // Cleared before the query, so a failed read does not leave the rows of an earlier call.
    rows->clear();
    return query(db,
                 "SELECT " + std::string(kRecordingColumns) + " FROM recording WHERE protocol = '" +
                     std::to_string(protocol) + "' ORDER BY id;",
                 [&](ruda_db_result_t* result) { rows->push_back(recordingOf(result)); });
}

int deleteRows(ruda_db_t* db, unsigned handle)
{
    const std::string id = std::to_string(handle);
    // Dependent rows go first: if one of these deletions fails, the recording row is still there
    // and the call can be repeated. The save in the last step covers all four statements.
    for (const char* table : {"extra_info", "event", "feed"}) {
        int status = ruda_db_execute(db, ("DELETE FROM " + std::string(table) + " WHERE fk_handle = '" + id + "';").c_str(),
                                     nullptr);
        if (status != RUDA_OK)
            return status;
    }
    return change(db, "DELETE FROM recording WHERE handle = '" + id + "';");
}

bool hasExtraInfo(ruda_db_t* db, unsigned handle)
{
    ExtraInfoRow row;
    // A failed read counts as no extra info, just like a missing row.
    return readExtraInfo(db, handle, &row) == RUDA_OK;
}

int readExtraInfo(ruda_db_t* db, unsigned handle, ExtraInfoRow* row)
{
    bool found = false;
    int status = query(db,
                       "SELECT start_time, end_time, is_free, is_protected, parental_rating, logical_channel_number "
                       "FROM extra_info WHERE fk_handle = '" +
                           std::to_string(handle) + "' ORDER BY id;",
                       [&](ruda_db_result_t* result) {
                           // Later rows are skipped, so the lowest id wins as in readRecording.
                           if (found)
                               return;
                           found = true;
                           row->start = number(result, "start_time");
                           row->end = number(result, "end_time");
                           row->isFree = unsignedNumber(result, "is_free");
                           row->isProtected = unsignedNumber(result, "is_protected");
                           row->parentalRating = text(result, "parental_rating");
                           row->channelNumber = unsignedNumber(result, "logical_channel_number");
                       });
    if (status != RUDA_OK)
        return status;
    return found ? RUDA_OK : RUDA_ERROR_NOT_FOUND;
}

int insertExtraInfo(ruda_db_t* db, unsigned handle, const ExtraInfoRow& row)
{
    return change(db, "INSERT INTO extra_info (fk_handle, start_time, end_time, is_free, is_protected, "
                      "parental_rating, logical_channel_number) VALUES ('" +
                          std::to_string(handle) + "', '" + std::to_string(row.start) + "', '" +
                          std::to_string(row.end) + "', '" + std::to_string(row.isFree) + "', '" +
                          std::to_string(row.isProtected) + "', '" + quoted(row.parentalRating) + "', '" +
                          std::to_string(row.channelNumber) + "');");
}

// The condition lets the end move only earlier: with 2000 stored, 1500 is written, while 2500
// matches no row and 2000 stays.
int setRecordingEndBefore(ruda_db_t* db, unsigned handle, int end)
{
    return change(db, "UPDATE recording SET end_time = '" + std::to_string(end) + "' WHERE handle = '" +
                          std::to_string(handle) + "' AND end_time > '" + std::to_string(end) + "';");
}

// Has no such condition as setRecordingEndBefore, so the end can move later as well as earlier.
int setExtraInfoEnd(ruda_db_t* db, unsigned handle, int end)
{
    return change(db, "UPDATE extra_info SET end_time = '" + std::to_string(end) + "' WHERE fk_handle = '" +
                          std::to_string(handle) + "';");
}

int readEvents(ruda_db_t* db, unsigned handle, std::vector<EventRow>* rows)
{
    rows->clear();
    return query(db,
                 "SELECT language_code, name, description FROM event WHERE fk_handle = '" + std::to_string(handle) +
                     "' ORDER BY id;",
                 [&](ruda_db_result_t* result) {
                     // The order must follow the members of EventRow; as all three are strings, a
                     // mix-up would compile.
                     rows->push_back({text(result, "language_code"), text(result, "name"), text(result, "description")});
                 });
}

int insertEvent(ruda_db_t* db, unsigned handle, const EventRow& row)
{
    return change(db, "INSERT INTO event (fk_handle, language_code, name, description) VALUES ('" +
                          std::to_string(handle) + "', '" + quoted(row.language) + "', '" + quoted(row.name) +
                          "', '" + quoted(row.description) + "');");
}

int replaceEvent(ruda_db_t* db, unsigned handle, const EventRow& row)
{
    // Not saved on its own: the save in insertEvent covers deletion and insert together.
    int status = ruda_db_execute(db, ("DELETE FROM event WHERE fk_handle = '" + std::to_string(handle) + "';").c_str(),
                                 nullptr);
    if (status != RUDA_OK)
        return status;
    return insertEvent(db, handle, row);
}

int readFeeds(ruda_db_t* db, unsigned handle, std::vector<FeedRow>* rows)
{
    rows->clear();
    return query(db,
                 "SELECT id, stream_type, stream_id, language_code FROM feed WHERE fk_handle = '" +
                     std::to_string(handle) + "' ORDER BY id;",
                 [&](ruda_db_result_t* result) {
                     // The order must follow the members of FeedRow. The id is the feed row's own,
                     // not the recording's handle.
                     rows->push_back({unsignedNumber(result, "id"), unsignedNumber(result, "stream_type"),
                                      unsignedNumber(result, "stream_id"), text(result, "language_code")});
                 });
}

int addFeeds(ruda_db_t* db, unsigned handle, const std::vector<FeedRow>& rows)
{
    std::vector<FeedRow> present;
    int status = readFeeds(db, handle, &present);
    if (status != RUDA_OK)
        return status;
    // Type and stream id together identify a feed. The language is not compared, so a known feed
    // keeps its stored language, and the id in the given rows is ignored.
    for (const FeedRow& row : rows) {
        bool known = std::any_of(present.begin(), present.end(), [&](const FeedRow& other) {
            return other.streamType == row.streamType && other.streamId == row.streamId;
        });
        if (known)
            continue;
        status = ruda_db_execute(db,
                                 ("INSERT INTO feed (fk_handle, stream_type, stream_id, language_code) VALUES ('" +
                                  std::to_string(handle) + "', '" + std::to_string(row.streamType) + "', '" +
                                  std::to_string(row.streamId) + "', '" + quoted(row.language) + "');")
                                     .c_str(),
                                 nullptr);
        if (status != RUDA_OK)
            return status;
        // Counts the new row as present, so a pair listed twice goes in once: with (1, 100)
        // stored, the list (1, 100), (2, 101), (2, 101) adds one row.
        present.push_back(row);
    }
    return ruda_db_save(db);
}

}
