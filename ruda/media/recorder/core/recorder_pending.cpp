/*
 * Keeps the ends of finished captures that the database or the sidecar did not take, grouped by
 * database, and retries them on request. writeFinishedRows tries at once and stores a failed
 * entry; writePendingEnds copies the entries, writes them and merges the outcome back; pendingEnd
 * shows readers an end that the rows lack. One mutex guards the map and is held for map access
 * only, not during a database write.
 */
#include "recorder_pending.h"

#include <map>
#include <mutex>

#include "recorder_db.h"
#include "recorder_xml_parser.h"
#include "ruda_debug.h"

namespace recorder {

namespace {

std::mutex g_mutex;
// By database: one recorder's database handle at a time, several in tests.
std::map<ruda_db_t*, std::map<unsigned, FinishedRows>> g_pending;

bool writeRows(ruda_db_t* db, const FinishedRows& finished)
{
    // The earlier result stands on the right of && below, so each call runs even after a failure,
    // while success needs all three.
    bool written = recorder_db::setRecordingFlags(db, finished.handle, 0, finished.isRecording) == RUDA_OK;
    written = recorder_db::setExtraInfoEnd(db, finished.handle, finished.end) == RUDA_OK && written;
    return recorder_db::setRecordingEndBefore(db, finished.handle, finished.end) == RUDA_OK && written;
}

// The sidecar repeats the rows, so it follows them.
bool writeAll(ruda_db_t* db, FinishedRows* finished)
{
    // Once the rows are in, a retry skips them and repeats just the export.
    if (!finished->rowsWritten)
        finished->rowsWritten = writeRows(db, *finished);
    return finished->rowsWritten && ruda_recorder_export_recording_to_xml(db, finished->handle) == RUDA_OK;
}

}

bool writeFinishedRows(ruda_db_t* db, const FinishedRows& finished)
{
    FinishedRows kept = finished;
    if (writeAll(db, &kept))
        return true;
    ruda_debug_log("recorder: the end of recording %u cannot be written yet; it is kept until it can", kept.handle);
    std::lock_guard<std::mutex> lock(g_mutex);
    // A later end for the same handle replaces the kept one.
    g_pending[db][kept.handle] = kept;
    return false;
}

bool writePendingEnds(ruda_db_t* db)
{
    std::map<unsigned, FinishedRows> waiting;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto found = g_pending.find(db);
        if (found == g_pending.end())
            return true;
        waiting = found->second;
    }
    // Written without the lock: the getters read the kept ends meanwhile.
    std::map<unsigned, bool> done;
    for (auto& entry : waiting) {
        done[entry.first] = writeAll(db, &entry.second);
        if (done[entry.first])
            ruda_debug_log("recorder: the end of recording %u is written", entry.first);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    // Looked up again, since entries may have been forgotten during the writes. Of three copied
    // entries with one failure, two are erased and the third only takes over its rowsWritten.
    auto found = g_pending.find(db);
    if (found == g_pending.end())
        return true;
    for (const auto& entry : waiting) {
        auto kept = found->second.find(entry.first);
        if (kept == found->second.end())
            continue; // forgotten meanwhile
        if (done[entry.first])
            found->second.erase(kept);
        else
            kept->second.rowsWritten = entry.second.rowsWritten;
    }
    if (found->second.empty()) {
        g_pending.erase(found);
        return true;
    }
    return false;
}

bool pendingEnd(ruda_db_t* db, unsigned handle, FinishedRows* finished)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto found = g_pending.find(db);
    if (found == g_pending.end())
        return false;
    auto kept = found->second.find(handle);
    if (kept == found->second.end())
        return false;
    *finished = kept->second;
    return true;
}

void forgetPendingEnd(ruda_db_t* db, unsigned handle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto found = g_pending.find(db);
    if (found != g_pending.end())
        found->second.erase(handle);
}

void forgetPendingEnds(ruda_db_t* db)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pending.erase(db);
}

}
