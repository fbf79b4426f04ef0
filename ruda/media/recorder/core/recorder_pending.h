// The ends of captures whose rows could not be written (a full disk holds the
// database too): kept in memory and laid over what the attribute getters read
// until the rows can be written, then written. Any thread.
#pragma once

#include <vector>

#include "ruda_db.h"

namespace recorder {

struct FinishedRows {
    unsigned handle = 0;
    unsigned isRecording = 1; // 0 for the time-shift recording
    int end = 0;              // when the capture really ended
    bool rowsWritten = false;
};

// Writes the rows of a finished capture (flags, real end) and its sidecar;
// what cannot be written is kept and tried again by writePendingEnds.
// False when something is kept.
bool writeFinishedRows(ruda_db_t* db, const FinishedRows& finished);
// Tries the kept ones again; false while something is still kept.
bool writePendingEnds(ruda_db_t* db);
// The kept end of the handle, if there is one.
bool pendingEnd(ruda_db_t* db, unsigned handle, FinishedRows* finished);
void forgetPendingEnd(ruda_db_t* db, unsigned handle);
void forgetPendingEnds(ruda_db_t* db);

}
