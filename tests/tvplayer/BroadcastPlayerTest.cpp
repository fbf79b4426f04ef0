// The broadcast player over the whole road: the engine loads the plug-in,
// the middleware loads the provider, the tuner driver and the session
// player, the virtual stick plays the sample multiplexes (a copy the test
// may change), and the decoder stand-in shows what reached it. Recordings
// play from a file through a recorder owner of the test's own.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BroadcastPluginImpl.h"
#include "CaptionProbe.h"
#include "CeClock.h"
#include "ContentEngine.h"
#include "Option.h"
#include "OptionGroup.h"
#include "Player.h"
#include "ParentalControl.h"
#include "ParentalRating.h"
#include "PlayerListener.h"
#include "ProgramImpl.h"
#include "RecordedFeeds.h"
#include "Recording.h"
#include "ServiceImpl.h"
#include "Eventually.h"
#include "LogCapture.h"
#include "TsBuilder.h"
#include "TempDir.h"
#include "ruda_mem.h"
#include "ruda_time.h"
#include "sms_virtual_stick.h"
#include "umc_probe.h"

namespace {

// What a player told its listener, in order.
class Heard : public PlayerListener {
public:
    enum Kind { Started, Stopped, Error, Blocked, Unblocked };
    void playerStarted() override { add(Started); }
    void playerStopped() override { add(Stopped); }
    void playerError() override { add(Error); }
    void playerBlocked() override { add(Blocked); }
    void playerUnblocked() override { add(Unblocked); }
    bool waitFor(Kind kind, int milliseconds = 20000, int times = 1)
    {
        return eventually([&] { return count(kind) >= times; }, milliseconds);
    }
    int count(Kind kind)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(std::count(m_heard.begin(), m_heard.end(), kind));
    }

private:
    void add(Kind kind)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_heard.push_back(kind);
    }
    std::mutex m_mutex;
    std::vector<Kind> m_heard;
};

class StateLog : public PluginListener {
public:
    void pluginStateChanged(Plugin*, Plugin::PluginState, Plugin::PluginState state) override { last = state; }
    std::atomic<int> last{-1};
};

// The programmes the plug-in announced as on air: at their start, or as the
// one on air when the service's guide changed (its programme watch's threads).
class ProgrammeLog : public PluginListener {
public:
    void notifyProgramStarted(Plugin*, Service*, Program* program) override { add(program); }
    void notifyCurrentProgram(Plugin*, Service*, Program* program) override { add(program); }
    bool heardOnAir(Program* program)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::find(m_onAir.begin(), m_onAir.end(), program) != m_onAir.end();
    }

private:
    void add(Program* program)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_onAir.push_back(program);
    }
    std::mutex m_mutex;
    std::vector<Program*> m_onAir;
};

int intAttribute(const velk_esg_object& object, int attribute)
{
    int value = -1;
    velk_attribute_get_int(&object, attribute, &value);
    return value;
}

std::string textAttribute(const velk_esg_object& object, int attribute)
{
    char* text = nullptr;
    std::string out = velk_attribute_get_str(&object, attribute, &text) == VELK_OK && text ? text : "";
    ruda_mem_free(text);
    return out;
}

// The stream PID of the service's first feed of the type (and language).
uint16_t pidOf(ServiceImpl* service, int type, const std::string& language = "")
{
    for (const velk_esg_object& feed : service->getFeeds()) {
        if (intAttribute(feed, VELK_ATTRIBUTE_FEED_TYPE) == type &&
            (language.empty() || textAttribute(feed, VELK_ATTRIBUTE_LANGUAGE) == language))
            return static_cast<uint16_t>(intAttribute(feed, VELK_ATTRIBUTE_STREAM_ID));
    }
    return 0;
}

umc_session* sessionShowing(uintptr_t window)
{
    for (size_t i = 0; i < umc_probe_session_count(); ++i) {
        umc_session* session = umc_probe_session(i);
        if (session && session->display_target == window)
            return session;
    }
    return nullptr;
}

std::set<uint16_t> pidsOf(const umc_session* session)
{
    std::vector<uint16_t> pids(umc_probe_pids(session, nullptr, 0));
    umc_probe_pids(session, pids.data(), pids.size());
    return std::set<uint16_t>(pids.begin(), pids.end());
}

// The broadcaster changes a service's streams: every PMT of the program in
// the multiplex file is written again, in place, from the one at the same
// place in the original, with a new version and only the streams kept; the
// stick reads the new bytes on its next pass.
struct PmtEntry {
    uint8_t type;
    uint16_t pid;
    std::string language;
};

std::string languageOf(const tsbuilder::Bytes& descriptors)
{
    for (size_t at = 0; at + 2 <= descriptors.size(); at += 2 + descriptors[at + 1]) {
        if (descriptors[at] == 0x0A && descriptors[at + 1] >= 3 && at + 5 <= descriptors.size())
            return std::string(descriptors.begin() + static_cast<long>(at) + 2,
                               descriptors.begin() + static_cast<long>(at) + 5);
    }
    return "";
}

// The number of PMT packets rewritten.
int rewritePmt(const std::string& original, const std::string& path, uint16_t program, uint8_t version,
               const std::function<bool(const PmtEntry&)>& keep)
{
    std::ifstream in(original, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    int rewritten = 0;
    for (size_t at = 0; at + 188 <= bytes.size(); at += 188) {
        const uint8_t* packet = bytes.data() + at;
        if (packet[0] != 0x47 || !(packet[1] & 0x40) || (packet[3] & 0x30) != 0x10)
            continue; // a section starts only in a payload without adaptation field here
        const size_t section = 5 + packet[4];
        if (section + 12 > 188 || packet[section] != 0x02)
            continue;
        const size_t length = ((packet[section + 1] & 0x0F) << 8) | packet[section + 2];
        if (section + 3 + length > 188 || ((packet[section + 3] << 8) | packet[section + 4]) != program)
            continue;
        const uint16_t pcr = static_cast<uint16_t>(((packet[section + 8] & 0x1F) << 8) | packet[section + 9]);
        const size_t infoLength = ((packet[section + 10] & 0x0F) << 8) | packet[section + 11];
        tsbuilder::Bytes info(packet + section + 12, packet + section + 12 + infoLength);
        std::vector<tsbuilder::PmtStream> streams;
        for (size_t k = section + 12 + infoLength; k + 5 <= section + 3 + length - 4;) {
            const uint16_t pid = static_cast<uint16_t>(((packet[k + 1] & 0x1F) << 8) | packet[k + 2]);
            const size_t descriptorsLength = ((packet[k + 3] & 0x0F) << 8) | packet[k + 4];
            tsbuilder::Bytes descriptors(packet + k + 5, packet + k + 5 + descriptorsLength);
            if (keep({packet[k], pid, languageOf(descriptors)}))
                streams.push_back({packet[k], pid, descriptors});
            k += 5 + descriptorsLength;
        }
        const tsbuilder::Bytes table = tsbuilder::pmt(program, pcr, streams, version, info);
        std::vector<uint8_t> out(packet, packet + 5);
        out[4] = 0; // pointer field
        out.insert(out.end(), table.begin(), table.end());
        out.resize(188, 0xFF);
        file.seekp(static_cast<std::streamoff>(at));
        file.write(reinterpret_cast<const char*>(out.data()), 188);
        ++rewritten;
    }
    return rewritten;
}

// Recorded feeds answered by the test: a video and an audio feed of one file.
struct RecordedFile {
    static std::string& path()
    {
        static std::string file;
        return file;
    }
    static int type(ruda_db_t*, int row, void* value)
    {
        *static_cast<int*>(value) = row == 1 ? VELK_FEED_RECORDED_VIDEO : VELK_FEED_RECORDED_AUDIO;
        return VELK_OK;
    }
    static int pid(ruda_db_t*, int row, void* value)
    {
        *static_cast<int*>(value) = row == 1 ? 0x111 : 0x112;
        return VELK_OK;
    }
    static int uri(ruda_db_t*, int, void* value)
    {
        char* text = static_cast<char*>(ruda_mem_calloc(path().size() + 1));
        std::memcpy(text, path().c_str(), path().size());
        *static_cast<char**>(value) = text;
        return VELK_OK;
    }
};

class TestRecording : public Recording, public RecordedFeeds {
public:
    explicit TestRecording(Plugin* plugin) : Recording(plugin, 1, AV_TYPE_RECORDING)
    {
        table.recording_feed[VELK_ATTRIBUTE_FEED_TYPE] = RecordedFile::type;
        table.recording_feed[VELK_ATTRIBUTE_STREAM_ID] = RecordedFile::pid;
        table.recording_feed[VELK_ATTRIBUTE_URI] = RecordedFile::uri;
        owner = {VELK_OWNER_RECORDER, &table, nullptr};
    }
    bool isScheduled() override { return false; }
    void setScheduled(bool) override {}
    void fillMetadata() override {}
    std::vector<velk_esg_object> getFeeds() override
    {
        return {{VELK_OBJECT_FEED, 1, &owner}, {VELK_OBJECT_FEED, 2, &owner}};
    }

private:
    ruda_recorder_attribute_table table{};
    velk_object_owner owner{};
};

class PlaybackRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"libtvplugin.so", "libsitables.so", "libtuner.so", "libumcsession.so"})
            std::filesystem::create_symlink(std::string(ORVIK_LIBRARY_DIR) + "/" + name, library.file(name));
        std::filesystem::create_directory(library.file("locations"));
        std::ofstream(library.file("scan_conf.txt")) << "lang:por\nlang:eng\n";
        std::ofstream(library.file("locations/sample.txt"))
            << "COUNTRY:Sample\nFLAG:br.png\n473000000 6000000\n521000000 6000000\n";
        for (const char* name : {"473142857.ts", "521142857.ts"})
            std::filesystem::copy_file(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/" + name, multiplexes.file(name));
        sms_virtual_stick_reset();
        sms_virtual_stick_set_folder(multiplexes.path().c_str());
        sms_virtual_stick_set_speed(4);
        umc_probe_set_file_speed(0);
        ContentEngine* engine = ContentEngine::getInstance(library.path().c_str(), data.path().c_str());
        for (Plugin* loaded : engine->getPluginsOfType(Plugin::BROADCAST_PLUGIN))
            plugin = dynamic_cast<BroadcastPluginImpl*>(loaded);
        ASSERT_NE(plugin, nullptr);
        plugin->addListener(&states);
        listen();
        engine->setProperty("system.player_volume", "");
        engine->setProperty("system.player_mute", "false");
        plugin->init(data.path().c_str(), library.path().c_str());
        ASSERT_TRUE(plugin->requestDiscover("Sample", true));
        ASSERT_TRUE(eventually([&] { return states.last == Plugin::PLUGIN_ACTIVE; }, 90000)) << "scanned";
        ASSERT_EQ(plugin->getServices().size(), 6u);
    }
    // Before the plug-in starts: the test's own listeners join.
    virtual void listen() {}
    void TearDown() override
    {
        if (plugin)
            plugin->removeListener(&states);
        ContentEngine::getInstance()->close();
        ContentEngine::freeInstance();
        sms_virtual_stick_reset();
        umc_probe_set_file_speed(-1);
    }
    // The elementary streams of any service of the samples that reached the session.
    std::set<uint16_t> streamsOf(const umc_session* session)
    {
        std::set<uint16_t> all;
        for (Service* each : plugin->getServices()) {
            for (const velk_esg_object& feed : dynamic_cast<ServiceImpl*>(each)->getFeeds())
                all.insert(static_cast<uint16_t>(intAttribute(feed, VELK_ATTRIBUTE_STREAM_ID)));
        }
        std::set<uint16_t> seen;
        for (uint16_t pid : pidsOf(session)) {
            if (all.count(pid))
                seen.insert(pid);
        }
        return seen;
    }
    ServiceImpl* service(const std::string& name)
    {
        return dynamic_cast<ServiceImpl*>(plugin->getService(name));
    }
    Option* option(const std::string& id) { return (*plugin->getOptions())[0]->getOption(id); }

    TempDir library;
    TempDir data;
    TempDir multiplexes;
    BroadcastPluginImpl* plugin = nullptr;
    StateLog states;
};

TEST_F(PlaybackRoad, AServicePlaysItsOwnStreamsWithTheChosenLanguageAndKeepsTheVolume)
{
    // The broadcast's own pace: pictures are shown in real time, and so
    // are the captions that wait for them.
    sms_virtual_stick_set_speed(1);
    option("settings.option.id.enable.subtitles")->setValue(false);
    option("settings.option.id.audio.language")->setValue(std::string("eng"));
    ServiceImpl* hd = service("Orvik HD");
    ASSERT_NE(hd, nullptr);
    const uint16_t video = pidOf(hd, VELK_FEED_VIDEO);
    const uint16_t english = pidOf(hd, VELK_FEED_AUDIO, "eng");
    const uint16_t subtitles = pidOf(hd, VELK_FEED_SUBTITLE);
    ASSERT_NE(video, 0);
    ASSERT_NE(english, 0);
    ASSERT_NE(english, pidOf(hd, VELK_FEED_AUDIO, "por"));

    // The time to the first picture is news at every channel start, no error.
    struct InfoLevel {
        InfoLevel() { ruda_debug_set_level(kept | RUDA_DEBUG_INFO); }
        ~InfoLevel() { ruda_debug_set_level(kept); }
        int kept = ruda_debug_get_level();
    } infoLines;
    LogCapture log;
    Heard heard;
    std::unique_ptr<Player> player(Player::createPlayer(hd, reinterpret_cast<void*>(0x77), &heard));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getAudioLanguages(), (std::vector<std::string>{"por", "eng"}));
    ASSERT_TRUE(player->start(false));
    EXPECT_TRUE(hd->isPlaying());
    ASSERT_TRUE(heard.waitFor(Heard::Started));
    umc_session* session = sessionShowing(0x77);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->mode, UMC_MODE_PUSH_TS);
    EXPECT_EQ(session->video_pid, video);
    EXPECT_EQ(session->audio_pid, english) << "the preferred language, though listed second";
    ASSERT_TRUE(eventually([&] { return umc_probe_pid_packets(session, video) > 100 &&
                                        umc_probe_pid_packets(session, english) > 10; }));
    EXPECT_EQ(streamsOf(session), (std::set<uint16_t>{video, english})) << "nothing but the service's picture and sound";
    EXPECT_TRUE(eventually([&] { return log.contains("umc session: first picture"); }));
    EXPECT_EQ(log.categoryOf("umc session: first picture"), RUDA_DEBUG_INFO);
    EXPECT_LE(pidsOf(session).size(), 4u) << "besides them only the PAT and the service's PMT";

    // Another audio language while playing: its stream takes the place of the first.
    const uint16_t portuguese = pidOf(hd, VELK_FEED_AUDIO, "por");
    option("settings.option.id.audio.language")->setValue(std::string("por"));
    EXPECT_EQ(session->audio_pid, portuguese);
    umc_probe_reset(session);
    ASSERT_TRUE(eventually([&] { return umc_probe_pid_packets(session, portuguese) > 10; }));
    EXPECT_EQ(streamsOf(session), (std::set<uint16_t>{video, portuguese}));

    // Subtitles switched on while playing: their stream joins.
    option("settings.option.id.enable.subtitles")->setValue(true);
    EXPECT_EQ(session->subtitle_pid, subtitles);
    ASSERT_TRUE(eventually([&] { return umc_probe_pid_packets(session, subtitles) > 0; }));
    EXPECT_EQ(streamsOf(session), (std::set<uint16_t>{video, portuguese, subtitles}));
    // Their captions come up over the pictures in the subtitle language,
    // follow its change, and go at once when subtitles are switched off.
    auto showing = [&](const std::string& start) {
        return eventually([&] { return captionText(session).rfind(start, 0) == 0; });
    };
    EXPECT_TRUE(showing("Legenda em português, ")) << captionText(session);
    option("settings.option.id.subtitle.language")->setValue(std::string("eng"));
    EXPECT_TRUE(showing("English subtitles, ")) << captionText(session);
    option("settings.option.id.enable.subtitles")->setValue(false);
    EXPECT_EQ(session->subtitle_pid, 0u);
    EXPECT_EQ(captionText(session), "");

    // Volume: above 100 counts as 100; 0..100 maps onto the decoder's 0..255.
    player->setVolume(150);
    EXPECT_EQ(ContentEngine::getInstance()->getProperty("system.player_volume"), "100");
    EXPECT_EQ(session->volume, 255);
    player->setVolume(40);
    EXPECT_EQ(session->volume, 102);
    player->setMute(true);
    EXPECT_EQ(session->volume, 0);
    EXPECT_TRUE(player->isMuted());
    EXPECT_EQ(ContentEngine::getInstance()->getProperty("system.player_mute"), "true");

    ASSERT_TRUE(player->stop());
    EXPECT_FALSE(hd->isPlaying());
    ASSERT_TRUE(heard.waitFor(Heard::Stopped));
    EXPECT_EQ(sessionShowing(0x77), nullptr) << "the decoder goes with the playback";
    player.reset();

    // The next player, on the other multiplex, keeps volume and mute.
    ServiceImpl* sul = service("TV Sul");
    ASSERT_NE(sul, nullptr);
    Heard next;
    player.reset(Player::createPlayer(sul, reinterpret_cast<void*>(0x78), &next));
    EXPECT_TRUE(player->isMuted());
    EXPECT_EQ(player->getVolume(), 40);
    ASSERT_TRUE(player->start(false));
    ASSERT_TRUE(next.waitFor(Heard::Started));
    session = sessionShowing(0x78);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->volume, 0) << "muted";
    player->setMute(false);
    EXPECT_EQ(session->volume, 102);
    EXPECT_EQ(session->video_pid, pidOf(sul, VELK_FEED_VIDEO));
    ASSERT_TRUE(eventually([&] { return umc_probe_pid_packets(session, pidOf(sul, VELK_FEED_VIDEO)) > 50; }));
    player.reset();
    EXPECT_EQ(next.count(Heard::Error), 0);
}

// The broadcaster changes the streams of the service that plays: its PMT
// comes with a new version, the provider stores it and tells the
// middleware's clients, and the player takes the streams the service has
// now, in the preferred languages. The decoder's window follows the size
// the GUI sets.
TEST_F(PlaybackRoad, TheStreamsOfThePlayingServiceFollowTheBroadcast)
{
    option("settings.option.id.enable.subtitles")->setValue(true);
    option("settings.option.id.audio.language")->setValue(std::string("eng"));
    ServiceImpl* hd = service("Orvik HD");
    ASSERT_NE(hd, nullptr);
    const uint16_t video = pidOf(hd, VELK_FEED_VIDEO);
    const uint16_t english = pidOf(hd, VELK_FEED_AUDIO, "eng");
    const uint16_t portuguese = pidOf(hd, VELK_FEED_AUDIO, "por");
    const uint16_t subtitles = pidOf(hd, VELK_FEED_SUBTITLE);
    ASSERT_NE(english, 0);
    ASSERT_NE(portuguese, 0);
    ASSERT_NE(subtitles, 0);

    Heard heard;
    std::unique_ptr<Player> player(Player::createPlayer(hd, reinterpret_cast<void*>(0x85), &heard));
    ASSERT_TRUE(player->start(false));
    ASSERT_TRUE(heard.waitFor(Heard::Started));
    umc_session* session = sessionShowing(0x85);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->audio_pid, english);
    EXPECT_EQ(session->subtitle_pid, subtitles);
    player->setSize(640, 360);
    EXPECT_EQ(session->width, 640);
    EXPECT_EQ(session->height, 360);

    const std::string multiplex = multiplexes.file("473142857.ts");
    const struct {
        const char* change;
        uint8_t version;
        bool english;
        uint16_t sound;
    } changes[] = {
        {"the English sound is dropped: the first one left plays", 1, false, portuguese},
        {"it comes back: the preferred language wins again", 2, true, english},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        ASSERT_GT(rewritePmt(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/473142857.ts", multiplex,
                             static_cast<uint16_t>(hd->getServiceId()), change.version,
                             [&](const PmtEntry& entry) { return change.english || entry.language != "eng"; }),
                  0);
        EXPECT_TRUE(eventually([&] { return (pidOf(hd, VELK_FEED_AUDIO, "eng") != 0) == change.english; }))
            << "the service's streams as the broadcast has them";
        // The player takes the streams anew: picture, sound, then subtitles.
        EXPECT_TRUE(eventually([&] {
            return session->audio_pid == change.sound && session->subtitle_pid == subtitles &&
                   session->video_pid == video;
        })) << session->audio_pid << " " << session->subtitle_pid << " " << session->video_pid;
        umc_probe_reset(session);
        EXPECT_TRUE(eventually([&] {
            return umc_probe_pid_packets(session, change.sound) > 10 && umc_probe_pid_packets(session, video) > 50 &&
                   umc_probe_pid_packets(session, subtitles) > 0;
        }));
        EXPECT_EQ(streamsOf(session), (std::set<uint16_t>{video, change.sound, subtitles}));
    }
    EXPECT_EQ(heard.count(Heard::Error), 0);
    EXPECT_EQ(heard.count(Heard::Stopped), 0);
    ASSERT_TRUE(player->stop());
    player.reset();
}

// The other multiplex gone from the stick: its tune finds no signal, no
// packet comes, and the player's listener hears an error.
TEST_F(PlaybackRoad, AServiceWithoutSignalEndsInAnError)
{
    umc_probe_set_input_timeout(300);
    Heard first;
    std::unique_ptr<Player> player(Player::createPlayer(service("Orvik HD"), reinterpret_cast<void*>(0x79), &first));
    ASSERT_TRUE(player->start(false));
    ASSERT_TRUE(first.waitFor(Heard::Started)) << "the multiplex with a signal plays";
    ASSERT_TRUE(player->stop());
    player.reset();

    std::filesystem::remove(multiplexes.file("521142857.ts"));
    Heard heard;
    player.reset(Player::createPlayer(service("TV Sul"), reinterpret_cast<void*>(0x7A), &heard));
    player->start(false);
    EXPECT_TRUE(heard.waitFor(Heard::Error));
    EXPECT_EQ(heard.count(Heard::Started), 0);
    player.reset();
    umc_probe_set_input_timeout(15000);
}

// A service whose PIDs carry nothing but the clock (the broadcaster sends
// its tables but no pictures or sound): the decoder's wait for data ends in
// an error, which the player's listener hears as it hears a lost signal.
TEST_F(PlaybackRoad, AServiceWhosePidsStayEmptyEndsInAnError)
{
    // The stick tunes away, so that it reads the other multiplex again.
    Heard first;
    std::unique_ptr<Player> hd(Player::createPlayer(service("Orvik HD"), reinterpret_cast<void*>(0x7C), &first));
    ASSERT_TRUE(hd->start(false));
    ASSERT_TRUE(first.waitFor(Heard::Started));
    ASSERT_TRUE(hd->stop());
    hd.reset();

    ServiceImpl* sul = service("TV Sul");
    ASSERT_NE(sul, nullptr);
    std::set<uint16_t> empty = {pidOf(sul, VELK_FEED_VIDEO), pidOf(sul, VELK_FEED_AUDIO)};
    ASSERT_EQ(empty.count(0), 0u);
    std::string path = multiplexes.file("521142857.ts");
    std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Their packets keep only the clock: adaptation fields with the PCR.
    std::vector<char> kept;
    for (size_t at = 0; at + 188 <= bytes.size(); at += 188) {
        char* packet = bytes.data() + at;
        uint16_t pid = static_cast<uint16_t>((packet[1] & 0x1F) << 8 | static_cast<uint8_t>(packet[2]));
        bool clock = (packet[3] & 0x20) && static_cast<uint8_t>(packet[4]) >= 7 && (packet[5] & 0x10);
        if (empty.count(pid) && !clock)
            continue;
        kept.insert(kept.end(), packet, packet + 188);
        if (empty.count(pid)) {
            char* copy = kept.data() + kept.size() - 188;
            copy[1] = static_cast<char>(copy[1] & ~0x40);
            copy[3] = static_cast<char>((copy[3] & 0x0F) | 0x20);
            copy[4] = static_cast<char>(183);
            std::fill(copy + 12, copy + 188, static_cast<char>(0xFF));
        }
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(kept.data(), static_cast<std::streamsize>(kept.size()));

    Heard heard;
    std::unique_ptr<Player> player(Player::createPlayer(sul, reinterpret_cast<void*>(0x7B), &heard));
    ASSERT_TRUE(player->start(false));
    umc_session* session = nullptr;
    ASSERT_TRUE(eventually([&] { return (session = sessionShowing(0x7B)) != nullptr; }));
    ASSERT_TRUE(eventually([&] { return umc_probe_stream_bytes(session) > 0; })) << "the clock's packets come";
    umc_probe_end_input_wait(session);
    EXPECT_TRUE(heard.waitFor(Heard::Error));
    umc_probe_playback counts{};
    umc_probe_get_playback(session, &counts);
    EXPECT_EQ(counts.pictures, 0u);
    player.reset();
}

TEST_F(PlaybackRoad, ARecordingPlaysFromItsFileAndEndsOrFailsCleanly)
{
    TempDir recordings;
    RecordedFile::path() = recordings.file("recording.ts");
    std::filesystem::copy_file(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/473142857.ts", RecordedFile::path());
    TestRecording recording(plugin);

    umc_probe_set_file_speed(1);
    Heard heard;
    std::unique_ptr<Player> player(Player::createPlayer(&recording, reinterpret_cast<void*>(0x80), &heard));
    ASSERT_TRUE(player->start(false));
    ASSERT_TRUE(heard.waitFor(Heard::Started));
    umc_session* session = sessionShowing(0x80);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->mode, UMC_MODE_FILE);
    EXPECT_EQ(std::string(session->file_path), RecordedFile::path());
    EXPECT_EQ(session->video_pid, 0x111u);
    int duration = player->getDuration();
    EXPECT_GT(duration, 0);
    // The picture's packets come from the file...
    EXPECT_TRUE(eventually([&] { return umc_probe_pid_packets(session, 0x111) > 0; }));
    // ...and a seek past the end stops at the end, and the file's end is
    // reported to this player's listener.
    player->seek(duration + 1000);
    EXPECT_EQ(player->getCurrentPos(), duration);
    ASSERT_TRUE(heard.waitFor(Heard::Stopped));
    EXPECT_TRUE(player->stop());
    // Stopped, the decoder tells no end: the last one known, less the margin.
    EXPECT_EQ(player->getBufferEnd(), duration - 4);
    player.reset();

    // Two recordings at once: each decoder's start and end reach its own player.
    std::filesystem::copy_file(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/473142857.ts", RecordedFile::path(),
                               std::filesystem::copy_options::overwrite_existing);
    umc_probe_set_file_speed(4);
    TestRecording other(plugin);
    Heard first;
    Heard second;
    std::unique_ptr<Player> one(Player::createPlayer(&recording, reinterpret_cast<void*>(0x82), &first));
    std::unique_ptr<Player> two(Player::createPlayer(&other, reinterpret_cast<void*>(0x83), &second));
    ASSERT_TRUE(one->start(false));
    ASSERT_TRUE(two->start(false));
    ASSERT_TRUE(first.waitFor(Heard::Stopped));
    ASSERT_TRUE(second.waitFor(Heard::Stopped));
    EXPECT_EQ(first.count(Heard::Started), 1);
    EXPECT_EQ(second.count(Heard::Started), 1);
    EXPECT_EQ(first.count(Heard::Stopped), 1);
    one.reset();
    two.reset();

    // Time-shifted, the file is still being written: the decoder follows it.
    // The user paused live television: it starts paused on its first
    // picture, and plays on from there when resumed.
    Heard shifted;
    player.reset(Player::createPlayer(&recording, reinterpret_cast<void*>(0x84), &shifted));
    ASSERT_TRUE(player->start(true));
    ASSERT_TRUE(shifted.waitFor(Heard::Started));
    umc_session* shift = sessionShowing(0x84);
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(shift->growing_file, 1);
    EXPECT_EQ(shift->pause, 1);
    umc_probe_playback shown{};
    EXPECT_TRUE(eventually([&] {
        umc_probe_get_playback(shift, &shown);
        return shown.pictures_shown >= 1;
    }));
    EXPECT_EQ(shown.pictures_shown, 1u) << "held on the first picture";
    EXPECT_EQ(shown.sound_frames_out, 0u);
    EXPECT_TRUE(player->pause(false));
    EXPECT_TRUE(eventually([&] {
        umc_probe_get_playback(shift, &shown);
        return shown.pictures_shown > 3 && shown.sound_frames_out > 0;
    }));
    EXPECT_TRUE(player->stop());
    player.reset();

    // The file deleted behind the player's back: the start fails and says so.
    std::filesystem::remove(RecordedFile::path());
    Heard gone;
    player.reset(Player::createPlayer(&recording, reinterpret_cast<void*>(0x81), &gone));
    EXPECT_FALSE(player->start(false));
    EXPECT_TRUE(gone.waitFor(Heard::Error));
    EXPECT_FALSE(recording.isPlaying());
    player.reset();
}

// The sample guide starts 17 December 2026 at 06:00 Brasília time; Orvik HD
// shows Bom Dia Brasil (free), Sessão da Tarde (10), Esporte Total (free),
// the Novela (12), Jornal da Noite (free), Cinema Orvik (16), ... The
// engine's clock runs at the real pace from the Esporte Total of the first
// day and is moved on to the programme changes; the middleware's stands
// there too.
class ParentalRoad : public PlaybackRoad {
protected:
    static constexpr std::time_t kEsporteTotal = 1797512400; // 2026-12-17 13:00 UTC, 10:00 in Brasília

    void SetUp() override
    {
        ruda_time_set_offset(int64_t(kEsporteTotal) - int64_t(std::time(nullptr)));
        CeClock::setTestClock(kEsporteTotal, 1000);
        PlaybackRoad::SetUp();
    }
    void listen() override { plugin->addListener(&programmes); }
    void TearDown() override
    {
        if (plugin)
            plugin->removeListener(&programmes);
        PlaybackRoad::TearDown();
        ruda_time_set_offset(0);
        CeClock::useSystemClock();
    }
    // The first programme of the service with this title that starts after now.
    static ProgramImpl* next(ServiceImpl* service, const std::string& title)
    {
        for (Program* program : service->getPrograms(true)) {
            if (program->getTitle().rfind(title, 0) == 0 && program->getStartTimeT() > CeClock::now())
                return static_cast<ProgramImpl*>(program);
        }
        return nullptr;
    }
    // The engine's clock jumps; its timers see the new time within a second.
    static void jumpTo(std::time_t at) { CeClock::setTestClock(at, 1000); }

    ProgrammeLog programmes;
};

TEST_F(ParentalRoad, AProgrammeAtTheLimitIsBlockedUntilALowerRatingOrTheSwitchLetsItPlay)
{
    ContentEngine* engine = ContentEngine::getInstance();
    setParentalControl(engine, true, 12);
    ServiceImpl* hd = service("Orvik HD");
    ASSERT_NE(hd, nullptr);
    // Another service of the multiplex brings in the guide of all of them.
    {
        Heard heard;
        std::unique_ptr<Player> news(Player::createPlayer(service("Orvik Not\xC3\xAD" "cias"),
                                                          reinterpret_cast<void*>(0x90), &heard));
        ASSERT_TRUE(news->start(false));
        ASSERT_TRUE(eventually([&] { return next(hd, "Cinema Orvik") != nullptr; }, 60000)) << "the guide";
    }
    ProgramImpl* novela = next(hd, "Novela das Sete");
    ASSERT_NE(novela, nullptr);
    ProgramImpl* jornal = novela->getNextProgram();
    ASSERT_NE(jornal, nullptr);
    ProgramImpl* cinema = jornal->getNextProgram();
    ASSERT_NE(cinema, nullptr);
    ASSERT_EQ(cinema->getTitle(), "Cinema Orvik: Cidade Sombria");
    const struct {
        ProgramImpl* programme;
        int rating;
        bool blocked;
    } ratings[] = {{novela, 12, true}, {jornal, 0, false}, {cinema, 16, true}};
    for (const auto& row : ratings) {
        SCOPED_TRACE(row.programme->getTitle());
        EXPECT_EQ(row.programme->getParentalRating()->getValue(), row.rating);
        EXPECT_EQ(row.programme->isBlockedByParentalControl(), row.blocked);
    }

    // The Novela on air: the player refuses at once and says why; nothing
    // reaches the decoder.
    jumpTo(novela->getStartTimeT() + 60);
    ASSERT_TRUE(eventually([&] { return programmes.heardOnAir(novela); }));
    Heard first;
    std::unique_ptr<Player> player(Player::createPlayer(hd, reinterpret_cast<void*>(0x91), &first));
    EXPECT_TRUE(player->start(false));
    EXPECT_EQ(first.count(Heard::Blocked), 1);
    EXPECT_FALSE(hd->isPlaying());
    EXPECT_EQ(sessionShowing(0x91), nullptr);
    // Nobody to tell why: the start fails.
    std::unique_ptr<Player> unheard(Player::createPlayer(hd, reinterpret_cast<void*>(0x94), nullptr));
    EXPECT_FALSE(unheard->start(false));
    EXPECT_EQ(sessionShowing(0x94), nullptr);
    unheard.reset();

    // Jornal da Noite, free, follows: the player says it may play, and a
    // new one does.
    jumpTo(novela->getEndTimeT() + 1);
    ASSERT_TRUE(first.waitFor(Heard::Unblocked)) << "the programme after the Novela is free";
    EXPECT_EQ(first.count(Heard::Started), 0);
    player.reset();
    Heard second;
    player.reset(Player::createPlayer(hd, reinterpret_cast<void*>(0x92), &second));
    ASSERT_TRUE(player->start(false));
    ASSERT_TRUE(second.waitFor(Heard::Started));
    ASSERT_NE(sessionShowing(0x92), nullptr);
    const uint16_t video = pidOf(hd, VELK_FEED_VIDEO);
    EXPECT_TRUE(eventually([&] { return umc_probe_pid_packets(sessionShowing(0x92), video) > 0; }));

    // The Cinema (16) starts while the picture plays: the player stops
    // itself and says why.
    jumpTo(cinema->getStartTimeT());
    ASSERT_TRUE(second.waitFor(Heard::Blocked));
    EXPECT_FALSE(hd->isPlaying());
    EXPECT_TRUE(eventually([] { return sessionShowing(0x92) == nullptr; })) << "the decoder goes with the playback";

    // The age limit raised above the Cinema's rating lets it through; lowered
    // again, it blocks it again.
    setParentalControl(engine, true, 18);
    EXPECT_EQ(second.count(Heard::Unblocked), 1);
    setParentalControl(engine, true, 12);
    EXPECT_EQ(second.count(Heard::Blocked), 2);
    EXPECT_FALSE(hd->isPlaying());

    // Parental control switched off (the settings page allows it once the
    // PIN is typed): the player says it may play, and a new one does.
    setParentalControl(engine, false, 12);
    EXPECT_EQ(second.count(Heard::Unblocked), 2);
    player.reset();
    Heard third;
    player.reset(Player::createPlayer(hd, reinterpret_cast<void*>(0x93), &third));
    ASSERT_TRUE(player->start(false));
    ASSERT_TRUE(third.waitFor(Heard::Started));
    EXPECT_NE(sessionShowing(0x93), nullptr);
    EXPECT_EQ(third.count(Heard::Blocked), 0);
    player.reset();
}

}

