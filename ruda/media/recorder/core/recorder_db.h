// Rows of "recorder.dat": one recording row per timer or recording, and its
// extra_info, event and feed rows, joined by the handle. Texts go into SQL
// escaped; every change is saved before the call returns.
#pragma once

#include <string>
#include <vector>

#include "ruda_db.h"

namespace recorder_db {

struct RecordingRow {
    unsigned handle = 0;
    int protocol = 0;
    std::string charEncoding;
    std::string serviceName;
    int alarm = 0;
    int start = 0;
    int end = 0;
    std::string name;
    std::string filename;
    unsigned isTimer = 0;
    unsigned isRecording = 0;
};

struct ExtraInfoRow {
    int start = 0;
    int end = 0;
    unsigned isFree = 1;
    unsigned isProtected = 0;
    std::string parentalRating = "0";
    unsigned channelNumber = 1;
};

// Languages are the broadcast's own (the programme's and the stream's
// language descriptors); "und" (undetermined, ISO 639-2) where it gives none.
struct EventRow {
    std::string language = "und";
    std::string name;
    std::string description = "N/A";
};

struct FeedRow {
    unsigned id = 0;
    unsigned streamType = 0; // 1 video, 2 audio, 3 subtitle, 0 other
    unsigned streamId = 0;   // PID
    std::string language = "und";
};

// A text ready to stand between single quotes in a statement.
std::string quoted(const std::string& text);

// A handle no row of table recording has, and none handed out before through
// this database handle.
int newHandle(ruda_db_t* db, unsigned* handle);

int insertRecording(ruda_db_t* db, const RecordingRow& row);
// Rewrites alarm, times, name and file name.
int updateRecording(ruda_db_t* db, const RecordingRow& row);
int setRecordingFlags(ruda_db_t* db, unsigned handle, unsigned isTimer, unsigned isRecording);
// 0 and the row; RUDA_ERROR_NOT_FOUND when there is none.
int readRecording(ruda_db_t* db, unsigned handle, RecordingRow* row);
// The rows of one provider, in row order.
int readRecordingsOfProtocol(ruda_db_t* db, int protocol, std::vector<RecordingRow>* rows);
int deleteRows(ruda_db_t* db, unsigned handle);

bool hasExtraInfo(ruda_db_t* db, unsigned handle);
int readExtraInfo(ruda_db_t* db, unsigned handle, ExtraInfoRow* row);
int insertExtraInfo(ruda_db_t* db, unsigned handle, const ExtraInfoRow& row);
int setExtraInfoEnd(ruda_db_t* db, unsigned handle, int end);
// Moves the recording's end to end when it was planned later.
int setRecordingEndBefore(ruda_db_t* db, unsigned handle, int end);

// The event rows of the handle in row order.
int readEvents(ruda_db_t* db, unsigned handle, std::vector<EventRow>* rows);
// Replaces the handle's event rows by this one.
int replaceEvent(ruda_db_t* db, unsigned handle, const EventRow& row);
int insertEvent(ruda_db_t* db, unsigned handle, const EventRow& row);

int readFeeds(ruda_db_t* db, unsigned handle, std::vector<FeedRow>* rows);
// Adds the feed rows the handle does not have yet (same type and PID).
int addFeeds(ruda_db_t* db, unsigned handle, const std::vector<FeedRow>& rows);

}
