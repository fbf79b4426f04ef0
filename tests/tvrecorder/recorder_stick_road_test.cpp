// The whole road over the virtual stick: the plug-in starts the middleware,
// scans the sample multiplexes, and its recorder records a service through
// the tuner driver into a file that plays back; pulling the stick during a recording is
// reported to the listener.
#include <atomic>
#include <functional>
#include <fstream>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "BroadcastPluginImpl.h"
#include "BroadcastRecorder.h"
#include "BroadcastScheduling.h"
#include "ContentEngine.h"
#include "Player.h"
#include "PlayerListener.h"
#include "PluginListener.h"
#include "NoteListener.h"
#include "ruda_manager.h"
#include "velk_property.h"
#include "ServiceImpl.h"
#include "Eventually.h"
#include "TempDir.h"
#include "ruda_time.h"
#include "sms_virtual_stick.h"
#include "umc_probe.h"
#include "umc_session.h"

namespace {

// Captures start over the tuner driver and the provider's task: generous on a
// loaded machine.
const int kWait = 30000;

class StateListener : public PluginListener {
public:
    void pluginStateChanged(Plugin*, Plugin::PluginState, Plugin::PluginState state) override { last = state; }
    std::atomic<int> last{-1};
};

class PlaybackHeard : public PlayerListener {
public:
    void playerStarted() override { ++started; }
    void playerStopped() override { ++stopped; }
    void playerError() override { ++errors; }
    std::atomic<int> started{0};
    std::atomic<int> stopped{0};
    std::atomic<int> errors{0};
};

class RecorderStickRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ruda_time_set_offset(0);
        sms_virtual_stick_reset();
        sms_virtual_stick_set_folder(ORVIK_SAMPLE_MULTIPLEX_DIR);
        sms_virtual_stick_set_speed(4);
        ContentEngine::getInstance(m_engineLibraries.path().c_str(), m_data.path().c_str());
        m_plugin = BroadcastPluginImpl::getInstance();
        m_plugin->addListener(&m_state);
        m_plugin->init(m_data.path().c_str(), ORVIK_LIBRARY_DIR);
        ruda_manager_set_property(VELK_PROPERTY_RECORDINGS_PATH, m_data.file("recordings").c_str());
    }
    void TearDown() override
    {
        if (Recorder* recorder = m_plugin->getRecorder())
            recorder->removeRecorderListener(&m_listener);
        m_plugin->removeListener(&m_state);
        m_plugin->close();
        ContentEngine::freeInstance();
        sms_virtual_stick_reset();
        ruda_time_set_offset(0);
    }
    static int now()
    {
        time_t at = 0;
        ruda_time_get_system_time(&at);
        return static_cast<int>(at);
    }
    void advance(int seconds)
    {
        m_offset += seconds;
        ruda_time_set_offset(m_offset);
    }

    TempDir m_data;
    TempDir m_engineLibraries; // no content plug-in: the test made its own
    BroadcastPluginImpl* m_plugin = nullptr;
    StateListener m_state;
    NoteListener m_listener;
    int64_t m_offset = 0;
};

TEST_F(RecorderStickRoad, RecordsAServiceOfTheStickAndSurvivesItsPulling)
{
    ASSERT_TRUE(eventually([&] { return m_state.last == Plugin::PLUGIN_ACTIVE_NO_DB; }, 20000));
    ASSERT_TRUE(m_plugin->requestDiscover("Sample multiplexes", false));
    ASSERT_TRUE(eventually([&] { return m_state.last == Plugin::PLUGIN_ACTIVE; }, 60000));
    auto* recorder = static_cast<BroadcastRecorder*>(m_plugin->getRecorder());
    ASSERT_NE(recorder, nullptr);
    recorder->addRecorderListener(&m_listener);
    recorder->init();
    ASSERT_TRUE(recorder->isAvailable());

    auto* hd = static_cast<ServiceImpl*>(m_plugin->getService("Orvik HD"));
    ASSERT_NE(hd, nullptr);
    std::set<int> pids;
    for (const velk_esg_object& feed : hd->getFeeds()) {
        int pid = -1;
        velk_attribute_get_int(&feed, VELK_ATTRIBUTE_STREAM_ID, &pid);
        pids.insert(pid);
    }
    ASSERT_TRUE(pids.count(0x111)) << "the picture";

    int start = now() + 60;
    Scheduling* scheduling = recorder->record(hd, start, start + 60);
    ASSERT_NE(scheduling, nullptr) << recorder->getLastError();
    unsigned id = scheduling->getContentId();
    std::string stream =
        BroadcastPluginImpl::getStringAttribute(static_cast<BroadcastScheduling*>(scheduling)->getHandle(), VELK_ATTRIBUTE_URI);
    advance(61);
    ASSERT_TRUE(m_listener.waitFor("active", id, kWait));
    ASSERT_TRUE(eventually([&] {
        std::ifstream in(stream, std::ios::binary | std::ios::ate);
        return in && in.tellg() > 188 * 200;
    }, 20000)) << stream;
    advance(60);
    ASSERT_TRUE(m_listener.waitFor("deactive", id, kWait));
    EXPECT_EQ(m_listener.kindsFor(id), (std::vector<std::string>{"activating", "active", "deactive"}));
    ASSERT_EQ(recorder->getRecorded().size(), 1u);

    std::ifstream in(stream, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size() % 188, 0u);
    std::set<int> seen;
    for (size_t at = 0; at < bytes.size(); at += 188) {
        ASSERT_EQ(bytes[at], 0x47) << at;
        seen.insert((bytes[at + 1] & 0x1F) << 8 | bytes[at + 2]);
    }
    EXPECT_TRUE(seen.count(0x111));
    // Beside the feeds, the file holds the tables that make it playable: a
    // PAT and the service's PMT.
    std::set<int> others;
    for (int pid : seen) {
        if (!pids.count(pid))
            others.insert(pid);
    }
    EXPECT_TRUE(others.count(0)) << "a PAT";
    EXPECT_LE(others.size(), 2u) << "the PAT and one PMT, no other service's streams";

    // The recording plays back from its file through a decoder session.
    {
        PlaybackHeard heard;
        std::unique_ptr<Player> player(
            Player::createPlayer(recorder->getRecorded().front(), reinterpret_cast<void*>(0x90), &heard));
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->start(false));
        ASSERT_TRUE(eventually([&] { return heard.started > 0; }, kWait));
        umc_session* session = nullptr;
        for (size_t i = 0; i < umc_probe_session_count(); ++i) {
            if (umc_probe_session(i) && umc_probe_session(i)->display_target == 0x90)
                session = umc_probe_session(i);
        }
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->mode, UMC_MODE_FILE);
        EXPECT_EQ(std::string(session->file_path), stream);
        EXPECT_TRUE(eventually([&] { return umc_probe_pid_packets(session, 0x111) > 0; }, kWait));
        EXPECT_TRUE(player->stop());
        EXPECT_EQ(heard.errors, 0);
    }

    // Pulled while recording: the listener hears of it, nothing breaks.
    start = now() + 60;
    Scheduling* second = recorder->record(hd, start, start + 60);
    ASSERT_NE(second, nullptr) << recorder->getLastError();
    unsigned secondId = second->getContentId();
    advance(61);
    ASSERT_TRUE(m_listener.waitFor("active", secondId, kWait));
    sms_virtual_stick_set_present(0);
    ASSERT_TRUE(m_listener.waitFor("error", recorder->getRecorded().back()->getContentId(), kWait));
    EXPECT_EQ(m_listener.notes("error").back().error, "recorder.error.recording");
    advance(60);
    EXPECT_TRUE(m_listener.waitFor("deactive", secondId, kWait));
}

}
