// The broadcast recorder over the recording engine, a running middleware in a
// temporary data directory and the fake provider and push source: services
// and programmes of the plug-in made over the fake's objects, the listener's
// notifications written down as they come.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "BroadcastPluginImpl.h"
#include "BroadcastRecorder.h"
#include "BroadcastRecorderPlaylist.h"
#include "BroadcastRecording.h"
#include "BroadcastScheduling.h"
#include "CeClock.h"
#include "ContentEngine.h"
#include "ProgramImpl.h"
#include "RecorderFixture.h"
#include "RecorderListener.h"
#include "Recording.h"
#include "Scheduling.h"
#include "ServiceImpl.h"

// What the recorder told its listener, copied while the objects lived.
class NoteListener : public RecorderListener {
public:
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
        Note made = note("error", r ? r->getContentId() : 0u);
        made.error = error;
        add(made);
    }

    std::vector<Note> notes(const std::string& what = "") const
    {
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
            if (note.id == id && note.what != "updated")
                out.push_back(note.what);
        }
        return out;
    }
    bool waitFor(const std::string& what, unsigned id) const
    {
        for (int i = 0; i < 500; ++i) {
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

class BroadcastRecorderTest : public RecorderTest {
protected:
    // A service of its own on multiplex 100 with programmes at fixed offsets.
    static constexpr uint32_t kCinco = 5;
    static constexpr uint32_t kCincoVideo = 51;
    static constexpr uint32_t kCincoAudio = 52;

    void SetUp() override
    {
        RecorderTest::SetUp();
        m_engine = ContentEngine::getInstance(m_libraries.path().c_str(), m_data.path().c_str());
        m_plugin = BroadcastPluginImpl::getInstance();
        int now = currentTime();
        m_provider.addService({kCinco,
                               "Canal Cinco",
                               100,
                               15,
                               {{kCincoVideo, VELK_FEED_VIDEO, 0x511, ""}, {kCincoAudio, VELK_FEED_AUDIO, 0x512, "por"}},
                               {{501, now + 120, now + 720, "Filme", "Um filme"},
                                {502, now + 720, now + 1320, "Depois", "Mais tarde"},
                                {503, now - 1200, now - 60, "Antes", "Acabou"}}});
    }

    void TearDown() override
    {
        if (m_recorder) {
            m_recorder->removeRecorderListener(&m_listener);
            m_recorder->deactivate();
            delete m_recorder;
            m_recorder = nullptr;
        }
        for (ServiceImpl* service : m_services)
            delete service;
        m_services.clear();
        m_plugin->close();
        RecorderTest::TearDown();
        ContentEngine::freeInstance();
    }

    // A recorder made, initialised and activated as the plug-in does.
    void startBroadcastRecorder(int receivers = 1)
    {
        if (receivers > 0)
            reportReceivers(receivers);
        m_recorder = new BroadcastRecorder(m_plugin);
        m_recorder->addRecorderListener(&m_listener);
        m_recorder->init();
        ASSERT_TRUE(m_recorder->isAvailable());
        ASSERT_TRUE(m_recorder->activate(m_velk, m_provider.record()));
    }

    // The plug-in's service over the fake's, with its programmes.
    ServiceImpl* service(uint32_t id)
    {
        auto* made = new ServiceImpl(m_provider.service(id), m_plugin);
        velk_esg_object object = m_provider.service(id);
        velk_esg_object* events = nullptr;
        int count = 0;
        if (velk_program_events_get(&object, &events, &count) == VELK_OK) {
            for (int i = 0; i < count; ++i)
                made->addProgram(new ProgramImpl(events[i], made, m_plugin));
        }
        ruda_mem_free(events);
        m_services.push_back(made);
        return made;
    }

    static Program* programNamed(Service* service, const std::string& name)
    {
        for (Program* program : service->getPrograms(true)) {
            if (program->getTitle() == name)
                return program;
        }
        return nullptr;
    }

    static std::vector<std::string> names(const std::vector<Playlist*>& playlists)
    {
        std::vector<std::string> out;
        for (Playlist* playlist : playlists)
            out.push_back(playlist->getName());
        return out;
    }

    // The playlists that list the item.
    static std::vector<std::string> holding(const std::vector<Playlist*>& playlists, Clip* item)
    {
        std::vector<std::string> out;
        for (Playlist* playlist : playlists) {
            if (playlist->indexOf(item) >= 0)
                out.push_back(playlist->getName());
        }
        return out;
    }

    std::vector<std::filesystem::path> streamFiles()
    {
        std::vector<std::filesystem::path> out;
        if (!std::filesystem::exists(m_recordings))
            return out;
        for (auto& entry : std::filesystem::recursive_directory_iterator(m_recordings)) {
            if (entry.path().extension() == ".ts")
                out.push_back(entry.path());
        }
        return out;
    }

    ContentEngine* m_engine = nullptr;
    BroadcastPluginImpl* m_plugin = nullptr;
    BroadcastRecorder* m_recorder = nullptr;
    NoteListener m_listener;
    std::vector<ServiceImpl*> m_services;
};
