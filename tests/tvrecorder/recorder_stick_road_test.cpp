// The whole road over the virtual stick: the plug-in starts the middleware,
// scans the sample multiplexes, and its recorder records a service through
// the tuner driver into a file that plays back; pulling the stick during a recording is
// reported to the listener.
#include <atomic>
#include <chrono>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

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
#include "velk_interface.h"
#include "velk_property.h"
#include "ServiceImpl.h"
#include "Eventually.h"
#include "MemorySampler.h"
#include "ExternalTool.h"
#include "TempDir.h"
#include "TestChild.h"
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

// The decoder session a player opened for that display target, if any.
umc_session* sessionShowing(uintptr_t target)
{
    umc_session* session = nullptr;
    for (size_t i = 0; i < umc_probe_session_count(); ++i) {
        if (umc_probe_session(i) && umc_probe_session(i)->display_target == target)
            session = umc_probe_session(i);
    }
    return session;
}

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
    // Scans the sample multiplexes and makes the recorder ready.
    BroadcastRecorder* scannedRecorder()
    {
        if (!eventually([&] { return m_state.last == Plugin::PLUGIN_ACTIVE_NO_DB; }, 20000) ||
            !m_plugin->requestDiscover("Sample multiplexes", false) ||
            !eventually([&] { return m_state.last == Plugin::PLUGIN_ACTIVE; }, 60000))
            return nullptr;
        auto* recorder = static_cast<BroadcastRecorder*>(m_plugin->getRecorder());
        if (!recorder)
            return nullptr;
        recorder->addRecorderListener(&m_listener);
        recorder->init();
        return recorder->isAvailable() ? recorder : nullptr;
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
    BroadcastRecorder* recorder = scannedRecorder();
    ASSERT_NE(recorder, nullptr) << "scanned, the recorder available";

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
        umc_session* session = sessionShowing(0x90);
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

// The stick pulled out while a channel plays and a timer records, then
// plugged in again: the channel plays again and the timer goes on recording
// into the same file, which ends in whole packets.
TEST_F(RecorderStickRoad, WhenTheStickIsBackPlaybackAndARunningTimerGoOn)
{
    BroadcastRecorder* recorder = scannedRecorder();
    ASSERT_NE(recorder, nullptr) << "scanned, the recorder available";
    Service* hd = m_plugin->getService("Orvik HD");
    ASSERT_NE(hd, nullptr);

    PlaybackHeard heard;
    std::unique_ptr<Player> player(Player::createPlayer(hd, reinterpret_cast<void*>(0x91), &heard));
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->start(false));
    ASSERT_TRUE(eventually([&] { return heard.started > 0; }, kWait));
    umc_session* session = sessionShowing(0x91);
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(eventually([&] { return umc_probe_pid_packets(session, 0x111) > 0; }, kWait));

    int start = now() + 60;
    Scheduling* scheduling = recorder->record(hd, start, start + 600);
    ASSERT_NE(scheduling, nullptr) << recorder->getLastError();
    unsigned id = scheduling->getContentId();
    std::string stream =
        BroadcastPluginImpl::getStringAttribute(static_cast<BroadcastScheduling*>(scheduling)->getHandle(), VELK_ATTRIBUTE_URI);
    advance(61);
    ASSERT_TRUE(m_listener.waitFor("active", id, kWait));
    auto fileSize = [&] {
        std::ifstream in(stream, std::ios::binary | std::ios::ate);
        return in ? static_cast<size_t>(in.tellg()) : size_t{0};
    };
    ASSERT_TRUE(eventually([&] { return fileSize() > 188 * 200; }, kWait)) << stream;

    sms_virtual_stick_set_present(0);
    ASSERT_TRUE(eventually([&] { return m_state.last == Plugin::PLUGIN_OFFLINE; }, kWait));
    // Nothing comes while the stick is out; the writer empties its buffer.
    size_t whileOut = 0;
    ASSERT_TRUE(eventually([&] {
        size_t size = fileSize();
        bool still = size == whileOut;
        whileOut = size;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return still;
    }, kWait));
    const uint64_t pictureWhileOut = umc_probe_pid_packets(session, 0x111);

    sms_virtual_stick_set_present(1);
    ASSERT_TRUE(eventually([&] { return m_state.last == Plugin::PLUGIN_ACTIVE; }, 60000));
    EXPECT_TRUE(eventually([&] { return umc_probe_pid_packets(session, 0x111) > pictureWhileOut + 100; }, kWait))
        << "the channel plays again";
    EXPECT_TRUE(eventually([&] { return fileSize() > whileOut + 188 * 200; }, kWait)) << "the timer records again";
    EXPECT_EQ(BroadcastPluginImpl::getStringAttribute(static_cast<BroadcastScheduling*>(scheduling)->getHandle(),
                                                      VELK_ATTRIBUTE_URI),
              stream)
        << "into the same file";
    EXPECT_TRUE(player->stop());
    EXPECT_EQ(heard.errors, 0);

    advance(600);
    ASSERT_TRUE(m_listener.waitFor("deactive", id, kWait));
    std::ifstream in(stream, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size() % 188, 0u);
    for (size_t at = 0; at < bytes.size(); at += 188)
        ASSERT_EQ(bytes[at], 0x47) << at;
}

// With the stick as fast as it can go, through a scan and a recording: the
// sections queued for the provider and the packets queued for the file stay
// bounded (the oldest give way), memory stays under a fixed bound, and the
// file holds whole packets.
TEST_F(RecorderStickRoad, AtFullSpeedARecordingKeepsMemoryBounded)
{
    sms_virtual_stick_set_speed(0);
    MemorySampler memory(VELK_TASK_SBTVD);
    BroadcastRecorder* recorder = scannedRecorder();
    auto* hd = recorder ? m_plugin->getService("Orvik HD") : nullptr;
    int start = now() + 60;
    Scheduling* scheduling = hd ? recorder->record(hd, start, start + 600) : nullptr;
    ASSERT_NE(scheduling, nullptr) << "scanned, the recorder available, the timer set: "
                                   << (recorder ? recorder->getLastError() : "");
    unsigned id = scheduling->getContentId();
    std::string stream =
        BroadcastPluginImpl::getStringAttribute(static_cast<BroadcastScheduling*>(scheduling)->getHandle(), VELK_ATTRIBUTE_URI);
    advance(61);
    ASSERT_TRUE(m_listener.waitFor("active", id, kWait));
    // A few seconds of the whole multiplex at full speed into the file.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    ASSERT_TRUE(recorder->cancelScheduling(scheduling));
    memory.stop();
    const uint64_t dropped = ruda_msg_dropped(VELK_TASK_SBTVD);
    std::ifstream in(stream, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    std::cout << "recorded " << size / 188 << " packets; longest section queue " << memory.longestQueue()
              << ", dropped " << dropped << ", resident " << memory.beforeMb() << " -> " << memory.largestMb()
              << " MB\n";
    EXPECT_GT(size, 188 * 1000);
    EXPECT_EQ(size % 188, 0);
    EXPECT_LE(memory.longestQueue(), 2048 + 64) << "sections waiting for the provider";
    // Generous: the sanitizer's quarantine alone keeps a few hundred MB.
    EXPECT_LT(memory.largestMb() - memory.beforeMb(), 1024) << "MB grown, " << memory.beforeMb() << " MB before";
}

// The PIDs of a transport stream's packets and the clocks (PCR, 27 MHz) each
// PID carries, in file order.
std::map<int, std::vector<int64_t>> clocksByPid(const std::vector<uint8_t>& bytes, std::set<int>* pids)
{
    std::map<int, std::vector<int64_t>> clocks;
    for (size_t at = 0; at + 188 <= bytes.size(); at += 188) {
        const uint8_t* packet = bytes.data() + at;
        int pid = (packet[1] & 0x1F) << 8 | packet[2];
        pids->insert(pid);
        if ((packet[3] & 0x20) && packet[4] >= 7 && (packet[5] & 0x10)) {
            const uint8_t* pcr = packet + 6;
            int64_t base = static_cast<int64_t>(pcr[0]) << 25 | pcr[1] << 17 | pcr[2] << 9 | pcr[3] << 1 | pcr[4] >> 7;
            clocks[pid].push_back(base * 300 + ((pcr[4] & 1) << 8 | pcr[5]));
        }
    }
    return clocks;
}

// Orvik Notícias sends its clock on a PID of its own (0x1FF), which none of
// its streams uses: the recording takes that PID with the streams, so that
// the program ffprobe finds in the file has its PCR.
TEST_F(RecorderStickRoad, RecordsTheClockOfAServiceWhosePcrHasAPidOfItsOwn)
{
    BroadcastRecorder* recorder = scannedRecorder();
    ASSERT_NE(recorder, nullptr) << "scanned, the recorder available";
    auto* news = static_cast<ServiceImpl*>(m_plugin->getService("Orvik Not\xC3\xAD" "cias"));
    ASSERT_NE(news, nullptr);
    std::map<int, int> feedTypes; // PID -> feed type
    for (const velk_esg_object& feed : news->getFeeds()) {
        int pid = -1, type = -1;
        velk_attribute_get_int(&feed, VELK_ATTRIBUTE_STREAM_ID, &pid);
        velk_attribute_get_int(&feed, VELK_ATTRIBUTE_FEED_TYPE, &type);
        feedTypes[pid] = type;
    }
    ASSERT_EQ(feedTypes[0x1FF], VELK_FEED_CLOCK) << "the provider offers the clock as a feed";

    int start = now() + 60;
    Scheduling* scheduling = recorder->record(news, start, start + 60);
    ASSERT_NE(scheduling, nullptr) << recorder->getLastError();
    unsigned id = scheduling->getContentId();
    std::string stream = BroadcastPluginImpl::getStringAttribute(
        static_cast<BroadcastScheduling*>(scheduling)->getHandle(), VELK_ATTRIBUTE_URI);
    advance(61);
    ASSERT_TRUE(m_listener.waitFor("active", id, kWait));
    // A second of the stick's stream holds 25 clocks; a few are enough.
    auto readFile = [&] {
        std::ifstream in(stream, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
    };
    ASSERT_TRUE(eventually([&] {
        std::set<int> ignored;
        return clocksByPid(readFile(), &ignored)[0x1FF].size() >= 5;
    }, 20000)) << "the clock's packets reach the file";
    advance(60);
    ASSERT_TRUE(m_listener.waitFor("deactive", id, kWait));

    std::vector<uint8_t> bytes = readFile();
    ASSERT_EQ(bytes.size() % 188, 0u);
    std::set<int> pids;
    std::map<int, std::vector<int64_t>> clocks = clocksByPid(bytes, &pids);
    EXPECT_TRUE(pids.count(0x121) && pids.count(0x122)) << "pictures and sound";
    EXPECT_EQ(clocks.size(), 1u) << "the clock travels only on its own PID";
    // The stick loops its ten seconds, so the clock may jump back once.
    const std::vector<int64_t>& pcr = clocks[0x1FF];
    EXPECT_GE(std::set<int64_t>(pcr.begin(), pcr.end()).size(), 5u) << "a running clock";

    std::string ffprobe = externaltool::find("ffprobe");
    if (ffprobe.empty()) {
        if (externaltool::requiredHere())
            FAIL() << "ffprobe is missing (tools/install-deps installs ffmpeg)";
        GTEST_SKIP() << "ffprobe is not installed: the file was checked by the test only";
    }
    externaltool::Result probe = externaltool::run(
        ffprobe, {"-v", "error", "-show_programs", "-of", "flat", stream});
    ASSERT_EQ(probe.status, 0) << probe.out;
    // "programs.program.N.key=value": the program of service 0x0402.
    std::map<std::string, std::string> program;
    std::istringstream lines(probe.out);
    std::string line, prefix;
    while (std::getline(lines, line)) {
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key.size() > 11 && key.compare(key.size() - 11, 11, ".program_id") == 0 && value == "1026")
            prefix = key.substr(0, key.size() - 10);
        if (!prefix.empty() && key.compare(0, prefix.size(), prefix) == 0)
            program[key.substr(prefix.size())] = value;
    }
    ASSERT_FALSE(program.empty()) << probe.out;
    EXPECT_EQ(program["pcr_pid"], "511") << probe.out;
    EXPECT_EQ(program["streams.stream.0.codec_name"], "\"h264\"") << probe.out;
    EXPECT_EQ(program["streams.stream.1.codec_name"], "\"aac_latm\"") << probe.out;
}

// The plug-in over the stick in a data directory of the caller's, for the
// runs of one test in two processes.
class KilledRoad {
public:
    explicit KilledRoad(const std::string& data, int64_t offset) : m_data(data)
    {
        ruda_time_set_offset(offset);
        sms_virtual_stick_reset();
        sms_virtual_stick_set_folder(ORVIK_SAMPLE_MULTIPLEX_DIR);
        sms_virtual_stick_set_speed(4);
        ContentEngine::getInstance(m_engineLibraries.path().c_str(), m_data.c_str());
        plugin = BroadcastPluginImpl::getInstance();
        plugin->addListener(&state);
        plugin->init(m_data.c_str(), ORVIK_LIBRARY_DIR);
        ruda_manager_set_property(VELK_PROPERTY_RECORDINGS_PATH, (m_data + "/recordings").c_str());
    }
    ~KilledRoad()
    {
        if (Recorder* recorder = plugin->getRecorder())
            recorder->removeRecorderListener(&listener);
        plugin->removeListener(&state);
        plugin->close();
        ContentEngine::freeInstance();
        sms_virtual_stick_reset();
        ruda_time_set_offset(0);
    }
    BroadcastRecorder* readyRecorder()
    {
        if (!eventually([&] { return state.last == Plugin::PLUGIN_ACTIVE; }, 60000))
            return nullptr;
        auto* recorder = static_cast<BroadcastRecorder*>(plugin->getRecorder());
        if (recorder) {
            recorder->addRecorderListener(&listener);
            recorder->init();
        }
        return recorder;
    }

    std::string m_data;
    TempDir m_engineLibraries;
    BroadcastPluginImpl* plugin = nullptr;
    StateListener state;
    NoteListener listener;
};

std::vector<uint8_t> bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// Killed (kill -9) in the middle of a recording, the program starts again
// while the recording's time still runs: the capture goes on in its file
// after its last whole packet, and the finished file holds whole packets
// only, which ffprobe reads.
TEST(RecorderStickRoadKilled, ARecordingGoesOnInWholePacketsAfterAKill)
{
    const int64_t offset = 61;
    // The child's part: the recording, in the test's data directory.
    if (const char* dataPath = TestChild::argument()) {
        KilledRoad road(dataPath, 0);
        if (eventually([&] { return road.state.last == Plugin::PLUGIN_ACTIVE_NO_DB; }, 20000) &&
            road.plugin->requestDiscover("Sample multiplexes", false)) {
            BroadcastRecorder* recorder = road.readyRecorder();
            Service* hd = road.plugin->getService("Orvik HD");
            time_t at = 0;
            ruda_time_get_system_time(&at);
            Scheduling* scheduling =
                recorder && hd ? recorder->record(hd, static_cast<int>(at) + 60, static_cast<int>(at) + 3600) : nullptr;
            if (scheduling) {
                std::string stream = BroadcastPluginImpl::getStringAttribute(
                    static_cast<BroadcastScheduling*>(scheduling)->getHandle(), VELK_ATTRIBUTE_URI);
                ruda_time_set_offset(offset);
                if (eventually([&] { return bytesOf(stream).size() > 188 * 400; }, 30000))
                    TestChild::report(stream);
            }
        }
        TestChild::waitForTheEnd();
    }
    TempDir data;
    std::string stream;
    {
        TestChild child;
        ASSERT_TRUE(child.start(data.path()));
        stream = child.readLine(180000);
        ASSERT_TRUE(child.kill());
    }
    ASSERT_FALSE(stream.empty()) << "the child's recording reached its file";
    const size_t killedAt = bytesOf(stream).size();
    std::cout << "killed with " << killedAt / 188 << " packets and " << killedAt % 188 << " bytes in the file\n";

    {
        KilledRoad road(data.path(), offset);
        BroadcastRecorder* recorder = road.readyRecorder();
        ASSERT_NE(recorder, nullptr) << "the channels of the first run, the recorder available";
        ASSERT_TRUE(eventually([&] { return bytesOf(stream).size() > killedAt + 188 * 400; }, kWait))
            << "the capture goes on in the same file";
        ruda_time_set_offset(offset + 3600);
        ASSERT_TRUE(eventually([&] { return !road.listener.notes("deactive").empty(); }, kWait));
    }
    std::vector<uint8_t> bytes = bytesOf(stream);
    ASSERT_EQ(bytes.size() % 188, 0u) << killedAt % 188 << " bytes of a packet were left by the kill";
    for (size_t at = 0; at < bytes.size(); at += 188)
        ASSERT_EQ(bytes[at], 0x47) << "packet " << at / 188 << " of " << bytes.size() / 188;

    std::string ffprobe = externaltool::find("ffprobe");
    if (ffprobe.empty()) {
        if (externaltool::requiredHere())
            FAIL() << "ffprobe is missing (tools/install-deps installs ffmpeg)";
        GTEST_SKIP() << "ffprobe is not installed: the file was checked by the test only";
    }
    externaltool::Result probe =
        externaltool::run(ffprobe, {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", stream});
    ASSERT_EQ(probe.status, 0) << probe.out;
    EXPECT_NE(probe.out.find("h264"), std::string::npos) << probe.out;
}

}
