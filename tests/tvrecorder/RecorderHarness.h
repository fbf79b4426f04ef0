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
#include "NoteListener.h"
#include "Recording.h"
#include "Scheduling.h"
#include "ServiceImpl.h"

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

    // A minute of the service recorded from its start to its end; the
    // scheduling is gone by then (deleted when it ended): only its address,
    // id and name are kept. One packet of the picture reaches the file.
    struct RecordedMinute {
        Scheduling* scheduling = nullptr;
        unsigned id = 0;
        std::string name;
    };
    RecordedMinute recordAMinute(ServiceImpl* service)
    {
        RecordedMinute recorded;
        int now = currentTime();
        recorded.scheduling = m_recorder->record(service, now + 60, now + 120);
        EXPECT_NE(recorded.scheduling, nullptr);
        if (!recorded.scheduling)
            return recorded;
        recorded.id = recorded.scheduling->getContentId();
        recorded.name = recorded.scheduling->getName();
        advance(61);
        EXPECT_TRUE(m_listener.waitFor("active", recorded.id));
        m_source->push(kCincoVideo, fake::packet(0x511, 1).data());
        advance(60);
        EXPECT_TRUE(m_listener.waitFor("deactive", recorded.id));
        return recorded;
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
