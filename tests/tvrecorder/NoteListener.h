// What the recorder told its listener, for tests of the broadcast recorder.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "RecorderListener.h"
#include "Recording.h"
#include "Scheduling.h"
#include "ruda_time.h"

// What the recorder told its listener, copied while the objects lived.
class NoteListener : public RecorderListener {
public:
    // Of the fields past the id, seconds and blocking are filled only for "activating" and error
    // only for "error"; other kinds keep the defaults, so a 0 there means "not told".
    struct Note {
        std::string what;
        unsigned id = 0; // of the scheduling or recording; 0 for none
        unsigned seconds = 0;
        std::vector<unsigned> blocking;
        std::string error;
    };

    void notifyScheduledRecordingUpdated(Scheduling* s) override { add(note("updated", idOf(s))); }
    void notifyRecordingActive(Scheduling* s) override { add(note("active", idOf(s))); }
    void notifyRecordingActivating(Scheduling* s, unsigned seconds, std::vector<Scheduling*> blocking) override
    {
        Note made = note("activating", idOf(s));
        made.seconds = seconds;
        for (Scheduling* b : blocking)
            made.blocking.push_back(idOf(b));
        add(made);
    }
    void notifyRecordingDeactive(Scheduling* s) override { add(note("deactive", idOf(s))); }
    void notifyDeviceFull(Scheduling* s) override { add(note("devicefull", idOf(s))); }
    void notifyRecordingError(Recording* r, std::string error) override
    {
        // The id here is the recording's, or 0 when the recorder passes no recording, so a test
        // waiting for an error must allow for both.
        Note made = note("error", r ? r->getContentId() : 0u);
        made.error = error;
        add(made);
    }

    std::vector<Note> notes(const std::string& what = "") const
    {
        // The matching notes are copied out under the lock, so callers can walk the result while
        // further notifications arrive. An empty kind selects every note.
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Note> out;
        for (const Note& note : m_notes) {
            if (what.empty() || note.what == what)
                out.push_back(note);
        }
        return out;
    }
    // The kinds in order, for one id.
    std::vector<std::string> kindsFor(unsigned id) const
    {
        std::vector<std::string> out;
        for (const Note& note : notes()) {
            // Programme updates may come between the steps of a recording, so they are left out of
            // the sequence a test compares.
            if (note.id == id && note.what != "updated")
                out.push_back(note.what);
        }
        return out;
    }
    bool waitFor(const std::string& what, unsigned id, int milliseconds = 5000) const
    {
        // Polls in steps of 10 ms, 500 rounds for the default 5000. Each round searches from the
        // first note, so one that came before the call counts too, and a repeat of the same kind
        // and id cannot be awaited. Below 10 ms there is no round and the answer is false.
        for (int i = 0; i < milliseconds / 10; ++i) {
            for (const Note& note : notes(what)) {
                if (note.id == id)
                    return true;
            }
            ruda_time_sleep(10);
        }
        return false;
    }

private:
    static Note note(const std::string& what, unsigned id)
    {
        Note made;
        made.what = what;
        made.id = id;
        return made;
    }
    static unsigned idOf(Scheduling* s) { return s ? s->getContentId() : 0u; }
    void add(const Note& note)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_notes.push_back(note);
    }
    mutable std::mutex m_mutex;
    std::vector<Note> m_notes;
};
