// Captures over the fake push source: which feeds are recorded, what reaches
// the file, pausing, changed streams, and how failures end a capture.
#include "RecorderFixture.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LogCapture.h"

#include "recorder_db.h"

namespace {

// One 188-byte packet of the recorded file, reduced to its PID and number. Whole lists of these
// are compared, so a lost, doubled or reordered packet fails a test as surely as a wrong one.
struct Written {
    int pid;
    uint32_t number;
    bool operator==(const Written& other) const { return pid == other.pid && number == other.number; }
};

// It stands in the same namespace as Written because the test framework finds it by
// argument-dependent lookup when it prints a failed comparison.
std::ostream& operator<<(std::ostream& out, const Written& packet)
{
    return out << "{pid " << packet.pid << ", #" << packet.number << "}";
}

// The usual path through these helpers is captureNow, then push, which runs the recorder's
// callbacks on the test's thread, then endCapture, and at last written to read the file back. The
// recorder's schedule moves with advance, not by real waiting.
class RecorderCapture : public RecorderTest {
protected:
    // Starts a capture of the service at once, ending in ten minutes.
    uint32_t captureNow(uint32_t service, const char* name = "Ao vivo")
    {
        // The start lies one second in the past, so the timer is due as soon as it is added. A
        // function that returns a value cannot use the ASSERT macros, so after a failure the
        // caller still goes on, perhaps with timer 0.
        uint32_t timer = 0;
        EXPECT_EQ(addTimer(service, currentTime() - 1, currentTime() + 600, name, &timer), VELK_OK);
        // The tests push right after this and count callbacks exactly, so they rely on the
        // listeners being attached by the time this event arrives.
        EXPECT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, timer));
        return timer;
    }

    // Pushes packets numbered from..to-1 on each feed in turn, as the tuner
    // interleaves its streams; the number of callbacks made.
    int push(const std::vector<std::pair<uint32_t, int>>& feeds, uint32_t from, uint32_t to)
    {
        // Counts callbacks, not packets: a feed without a listener adds nothing. With five feeds
        // pushed, three of them attached, and 500 numbers, the result is 1500 and not 2500.
        int called = 0;
        for (uint32_t number = from; number < to; ++number) {
            for (const auto& [feed, pid] : feeds) {
                std::vector<uint8_t> bytes = fake::packet(pid, number);
                called += m_source->push(feed, bytes.data());
            }
        }
        return called;
    }

    void endCapture(uint32_t timer)
    {
        // One second past the end of a captureNow timer, which is 600 seconds after it was added.
        // The ASSERT below leaves this helper alone; the calling test carries on after a failure.
        advance(601);
        ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_DEACTIVE, timer));
    }

    // The path can be read before the capture starts, and some tests use that to put their own
    // file or link there first. It can also still be read once the timer has ended.
    std::string streamPath(uint32_t timer) { return text(timerObject(timer), VELK_ATTRIBUTE_URI); }

    // Reads the file as it stands at the moment, so call it when the capture has ended. A partial
    // packet at the end fails the size check and is left out of the result, since the loop takes
    // whole packets.
    std::vector<Written> written(uint32_t timer)
    {
        std::string bytes = fileText(streamPath(timer));
        EXPECT_EQ(bytes.size() % 188, 0u);
        std::vector<Written> packets;
        for (size_t at = 0; at + 188 <= bytes.size(); at += 188) {
            const auto* packet = reinterpret_cast<const uint8_t*>(bytes.data() + at);
            uint32_t number = 0;
            // The number follows the four-byte packet header. It is copied out because an address
            // inside the string need not be aligned for a 32-bit read.
            std::memcpy(&number, packet + 4, sizeof number);
            // The PID has 13 bits: the low five of byte 1 and all of byte 2. Low bits 0x01 and a
            // second byte 0x13 give 0x113; the mask drops the flags that share byte 1.
            packets.push_back({(packet[1] & 0x1F) << 8 | packet[2], number});
        }
        return packets;
    }

    // The result of the read is not passed on; a failed read shows up as a wrong number of rows in
    // the tests that check the size.
    std::vector<recorder_db::FeedRow> feedRows(uint32_t timer)
    {
        std::vector<recorder_db::FeedRow> rows;
        recorder_db::readFeeds(database(), timer, &rows);
        return rows;
    }
};

TEST_F(RecorderCapture, PacketsOfTheChosenFeedsReachTheFileAndTheSidecar)
{
    ruda_manager_set_property(VELK_PROPERTY_RECORD_ALL_AUDIO_CHANNELS, "false");
    ruda_manager_set_property(VELK_PROPERTY_AUDIO_LANGUAGE, "eng");
    startRecorder();
    uint32_t timer = captureNow(kCanalUm, "Jornal");
    // Five feeds are pushed but three should be heard: the Portuguese audio is ruled out by the
    // language setting, and feed 21 belongs to Canal Dois, which is not being captured.
    const std::vector<std::pair<uint32_t, int>> feeds = {
        {kVideo, 0x111}, {kAudioPor, 0x112}, {kAudioEng, 0x113}, {kSubtitle, 0x114}, {21, 0x121}};
    EXPECT_EQ(push(feeds, 0, 500), 3 * 500) << "video, English audio and subtitles only";
    endCapture(timer);

    std::vector<Written> expected;
    // The expected list follows the order of the pushes, so the comparison also proves that
    // packets of different feeds keep their interleaving in the file.
    for (uint32_t number = 0; number < 500; ++number)
        expected.insert(expected.end(), {{0x111, number}, {0x113, number}, {0x114, number}});
    EXPECT_EQ(written(timer), expected);
    std::vector<recorder_db::FeedRow> rows = feedRows(timer);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].streamType, 1u);
    EXPECT_EQ(rows[1].streamType, 2u);
    EXPECT_EQ(rows[1].streamId, 0x113u);
    EXPECT_EQ(rows[1].language, "eng");
    EXPECT_EQ(rows[2].streamType, 3u);
    EXPECT_EQ(m_events->idsFor(timer), (std::vector<int>{VELK_EVENT_RECORDER_TIMER_ACTIVATING,
                                                        VELK_EVENT_RECORDER_TIMER_ACTIVE,
                                                        VELK_EVENT_RECORDER_TIMER_DEACTIVE}));
    EXPECT_TRUE(m_provider.openFeeds().empty()) << "the feeds are closed again";

    // Each recording has its own directory under the recordings path, with
    // the sidecar beside the stream.
    std::filesystem::path stream = streamPath(timer);
    // These two checks come before the sidecar is read because replace_extension below changes the
    // path itself. For a stream at recordings/X/X.ts, the directory and the file share the name X.
    EXPECT_EQ(stream.parent_path().parent_path(), std::filesystem::path(m_recordings));
    EXPECT_EQ(stream.parent_path().filename().string() + ".ts", stream.filename().string());
    std::string sidecar = fileText(stream.replace_extension(".xml").string());
    EXPECT_NE(sidecar.find("\t<name>Jornal</name>\n"), std::string::npos) << sidecar;
    // 275 is 0x113 in decimal, the PID of the English audio.
    EXPECT_NE(sidecar.find("\t\t\t<stream_id>275</stream_id>\n"), std::string::npos) << sidecar;
    // The bytes C3 A3 are the UTF-8 form of "ã", so the programme's name must be stored as UTF-8.
    // The extra tab sets this name apart from the recording's own name checked above.
    EXPECT_NE(sidecar.find("\t\t<name>Jornal da Manh\xC3\xA3</name>\n"), std::string::npos) << sidecar;
}

TEST_F(RecorderCapture, AudioStreamsFollowTheLanguageAndRecordAllSettings)
{
    struct Case {
        const char* recordAll;
        const char* language;
        std::vector<uint32_t> feeds;
    };
    // A language that matches a stream selects that stream alone; an empty or unmatched one falls
    // back to the Portuguese audio. For the record-all setting "tr" counts as true and "trueish"
    // does not, so a leading part of the word is accepted but a longer word is refused.
    const Case cases[] = {
        {"false", "eng", {kVideo, kAudioEng, kSubtitle}},
        {"false", "", {kVideo, kAudioPor, kSubtitle}},
        {"false", "deu", {kVideo, kAudioPor, kSubtitle}},
        {"true", "", {kVideo, kAudioPor, kAudioEng, kSubtitle}},
        {"tr", "eng", {kVideo, kAudioPor, kAudioEng, kSubtitle}},
        {"trueish", "", {kVideo, kAudioPor, kSubtitle}},
    };
    startRecorder();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.recordAll) + " / " + c.language);
        // The recorder is already running when the settings change, so each capture has to read
        // them when it starts rather than keep the values from startRecorder.
        ruda_manager_set_property(VELK_PROPERTY_RECORD_ALL_AUDIO_CHANNELS, c.recordAll);
        ruda_manager_set_property(VELK_PROPERTY_AUDIO_LANGUAGE, c.language);
        uint32_t timer = captureNow(kCanalUm);
        EXPECT_EQ(m_provider.openFeeds(), c.feeds);
        velk_esg_object object = timerObject(timer);
        // Removing the timer must have closed the feeds by the time it returns, as nothing is
        // waited for before the next check. It also leaves no open feeds behind to upset the next
        // case.
        EXPECT_EQ(velk_recorder_remove_timer(m_handle, &object), VELK_OK);
        EXPECT_TRUE(m_provider.openFeeds().empty());
    }
}

TEST_F(RecorderCapture, PausedCaptureSkipsPacketsAndResumesInTheSameFile)
{
    startRecorder();
    uint32_t timer = captureNow(kCanalDois);
    velk_esg_object object = timerObject(timer);
    const std::vector<std::pair<uint32_t, int>> feeds = {{21, 0x121}};
    EXPECT_EQ(push(feeds, 0, 10), 10);
    ASSERT_EQ(velk_recorder_pause_timer(m_handle, &object), VELK_OK);
    EXPECT_EQ(velk_recorder_pause_timer(m_handle, &object), VELK_ERROR) << "paused already";
    // Zero callbacks means that a pause detaches the listeners; the packets are not received and
    // then thrown away.
    EXPECT_EQ(push(feeds, 10, 20), 0);
    ASSERT_EQ(velk_recorder_resume_timer(m_handle, &object), VELK_OK);
    EXPECT_EQ(velk_recorder_resume_timer(m_handle, &object), VELK_ERROR);
    EXPECT_EQ(push(feeds, 20, 30), 10);
    endCapture(timer);
    std::vector<Written> packets = written(timer);
    ASSERT_EQ(packets.size(), 20u);
    // The seam lies between index 9 and index 10: packets 0 to 9 came before the pause, 10 to 19
    // were pushed during it and are missing, and 20 follows directly.
    EXPECT_EQ(packets[9].number, 9u);
    EXPECT_EQ(packets[10].number, 20u);
}

TEST_F(RecorderCapture, TimerPausedWhileWaitingStartsPaused)
{
    startRecorder();
    uint32_t timer = 0;
    ASSERT_EQ(addTimer(kCanalDois, currentTime() + 60, currentTime() + 600, "Pausado", &timer), VELK_OK);
    velk_esg_object object = timerObject(timer);
    // The pause is set while the timer is still waiting, so it has to be remembered until the
    // start. The timer still becomes active and reports it, but no listener is attached until the
    // resume.
    ASSERT_EQ(velk_recorder_pause_timer(m_handle, &object), VELK_OK);
    advance(61);
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, timer));
    EXPECT_EQ(push({{21, 0x121}}, 0, 5), 0);
    ASSERT_EQ(velk_recorder_resume_timer(m_handle, &object), VELK_OK);
    EXPECT_EQ(push({{21, 0x121}}, 5, 8), 3);
    endCapture(timer);
    EXPECT_EQ(written(timer).size(), 3u);
    EXPECT_EQ(m_source->attachedCallbacks(21), 0);
}

TEST_F(RecorderCapture, CaptureGoesOnInTheSameFileAfterARestart)
{
    startRecorder();
    uint32_t timer = captureNow(kCanalDois);
    const std::vector<std::pair<uint32_t, int>> feeds = {{21, 0x121}};
    push(feeds, 0, 5);
    closeRecorder(); // the rows say it still captures
    // Without this the wait below would be satisfied by the event of the first run, and the
    // packets could be pushed before the capture had been taken up again.
    m_events->clear();
    startRecorder();
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, timer));
    push(feeds, 5, 10);
    endCapture(timer);
    std::vector<Written> packets = written(timer);
    ASSERT_EQ(packets.size(), 10u);
    EXPECT_EQ(packets.back().number, 9u);
    EXPECT_EQ(feedRows(timer).size(), 2u) << "the feed rows are not doubled";
}

TEST_F(RecorderCapture, NewStreamOfTheServiceJoinsTheRecordingAndItsSidecar)
{
    startRecorder();
    // Activated again: the feeds-changed registration stays single.
    ASSERT_EQ(velk_recorder_deactivate(m_handle, m_provider.record()), VELK_OK);
    ASSERT_EQ(velk_recorder_activate(m_handle, m_provider.record()), VELK_OK);
    uint32_t timer = captureNow(kCanalDois);
    // This changes only what the fake answers. The recorder learns of the new stream from the
    // event dispatched below.
    m_provider.setFeeds(kCanalDois, {{21, VELK_FEED_VIDEO, 0x121, ""},
                                     {22, VELK_FEED_AUDIO, 0x122, "por"},
                                     {23, VELK_FEED_AUDIO, 0x123, "spa"}});
    // Taken after the capture has started, so that requests made on the way there are not counted
    // as handling the change.
    int asked = m_provider.feedsCalls();
    velk_event_data event{};
    event.id = VELK_EVENT_FEEDS_CHANGED;
    event.u.feeds_changed = {0, 1, static_cast<int32_t>(kCanalDois)};
    ASSERT_EQ(ruda_manager_dispatch_client_event(&event, sizeof event), RUDA_OK);
    ruda_manager_wait_client_events(2000);
    // No timer has this id, and the answer to the pause does not matter. The call serves to wait
    // until the recorder has dealt with the event before it.
    velk_esg_object nobody = timerObject(0xFFFFFF);
    velk_recorder_pause_timer(m_handle, &nobody); // the change is handled before this answer
    // A second registration left over from the repeated activation would handle the same event
    // twice and make this asked + 2.
    EXPECT_EQ(m_provider.feedsCalls(), asked + 1) << "one registration, one handling";
    // Feeds 21 and 22 appear once each, so the streams already being recorded are not opened again
    // when 23 joins them.
    EXPECT_EQ(m_provider.openFeeds(), (std::vector<uint32_t>{21, 22, 23}));
    EXPECT_EQ(push({{23, 0x123}}, 0, 3), 3);
    std::vector<recorder_db::FeedRow> rows = feedRows(timer);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].language, "spa");
    std::string sidecar = fileText(std::filesystem::path(streamPath(timer)).replace_extension(".xml").string());
    EXPECT_NE(sidecar.find("<language_code>spa</language_code>"), std::string::npos) << sidecar;
}

// A capture that cannot start ends its timer with events 28 and 30, where it
// used to stay waiting, reported to nobody.
TEST_F(RecorderCapture, CaptureThatCannotStartEndsTheTimerWithAnError)
{
    startRecorder();
    m_provider.failOpen(true);
    uint32_t timer = 0;
    ASSERT_EQ(addTimer(kCanalUm, currentTime() + 60, currentTime() + 600, "Jornal", &timer), VELK_OK);
    advance(61);
    EventLog::Entry error;
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_ERROR, timer, &error));
    EXPECT_EQ(error.value, VELK_RECORDER_ERROR_CAPTURE_NOT_STARTED);
    // There is no active event in between, because the feeds could not be opened, and the timer is
    // reported as ended before the error that explains it.
    EXPECT_EQ(m_events->idsFor(timer), (std::vector<int>{VELK_EVENT_RECORDER_TIMER_ACTIVATING,
                                                        VELK_EVENT_RECORDER_TIMER_DEACTIVE,
                                                        VELK_EVENT_RECORDER_ERROR}));
    EXPECT_EQ(m_source->attachedCallbacks(kVideo), 0);
    velk_esg_object* timers = nullptr;
    int count = 0;
    EXPECT_EQ(velk_recorder_list_timers(m_handle, &timers, &count), VELK_ERROR_NO_ITEMS);

    // Started at once, the failure is the answer as well.
    uint32_t atOnce = 0;
    EXPECT_EQ(addTimer(kCanalUm, currentTime() - 1, currentTime() + 600, "Agora", &atOnce), VELK_ERROR);
    // Waits for a count of two because the first failure's event is still in the log and would
    // satisfy a wait for one.
    EXPECT_TRUE(m_events->waitForCount(VELK_EVENT_RECORDER_ERROR, 2));
    EXPECT_EQ(velk_recorder_list_timers(m_handle, &timers, &count), VELK_ERROR_NO_ITEMS);
}

// Feeds that do not close no longer leave the timer capturing.
TEST_F(RecorderCapture, FeedsThatDoNotCloseStillEndTheCapture)
{
    startRecorder();
    uint32_t timer = captureNow(kCanalDois);
    // Set after the capture has started, so that only the closing at its end fails.
    m_provider.failClose(true);
    endCapture(timer);
    EventLog::Entry error;
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_ERROR, timer, &error));
    EXPECT_EQ(error.value, VELK_RECORDER_ERROR_FEEDS_NOT_CLOSED);
    EXPECT_EQ(m_source->attachedCallbacks(21), 0);
    recorder_db::RecordingRow row;
    ASSERT_EQ(recorder_db::readRecording(database(), timer, &row), RUDA_OK);
    // The timer is gone but the recording stays: what was captured is kept even though the feeds
    // did not close.
    EXPECT_EQ(row.isTimer, 0u);
    EXPECT_EQ(row.isRecording, 1u);
}

TEST_F(RecorderCapture, FullDiskEndsTheCaptureAndIsReported)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    startRecorder();
    uint32_t timer = 0;
    // The start lies a minute ahead to leave time to put the link in place before the writer opens
    // the stream.
    ASSERT_EQ(addTimer(kCanalDois, currentTime() + 60, currentTime() + 600, "Cheio", &timer), VELK_OK);
    // The file is a device that answers every write with "no space left".
    std::filesystem::path stream = streamPath(timer);
    std::filesystem::create_directories(stream.parent_path());
    std::filesystem::create_symlink("/dev/full", stream);
    advance(61);
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, timer));
    // The number of callbacks is not checked, since the capture may end and detach its listener
    // while these packets are still being pushed.
    push({{21, 0x121}}, 0, 200);
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_DEACTIVE, timer));
    EXPECT_EQ(m_events->idsFor(timer), (std::vector<int>{VELK_EVENT_RECORDER_TIMER_ACTIVATING,
                                                        VELK_EVENT_RECORDER_TIMER_ACTIVE,
                                                        VELK_EVENT_RECORDER_DEVICE_FULL,
                                                        VELK_EVENT_RECORDER_TIMER_DEACTIVE}));
    EXPECT_EQ(m_source->attachedCallbacks(21), 0);
    // The row keeps the time the capture really ended, not the planned end.
    recorder_db::RecordingRow row;
    ASSERT_EQ(recorder_db::readRecording(database(), timer, &row), RUDA_OK);
    // The planned end is still hundreds of seconds ahead here, as the clock has moved 61 of the
    // 600. An end within the last minute can therefore only be the time at which the capture
    // stopped.
    EXPECT_LE(row.end, currentTime());
    EXPECT_GE(row.end, currentTime() - 60);
    EXPECT_EQ(number(recordingObject(timer), VELK_ATTRIBUTE_END_TIME), row.end);
    std::string sidecar = fileText(std::filesystem::path(stream).replace_extension(".xml").string());
    EXPECT_NE(sidecar.find("<end_time>" + std::to_string(row.end) + "</end_time>"), std::string::npos) << sidecar;
}

// The recordings and "recorder.dat" on a small filesystem of the test's own
// (tmpfs, mounted over the data directory; skipped where mounting is not
// permitted), filled up while a capture runs.
class RecorderOnAFullDisk : public RecorderCapture {
protected:
    void SetUp() override
    {
        // Mounted before the base SetUp, so that whatever the fixture creates in the data
        // directory lands on the small filesystem instead of being hidden beneath it.
        if (mount("tmpfs", m_data.path().c_str(), "tmpfs", 0, "size=2m") != 0)
            GTEST_SKIP() << "cannot mount a small filesystem here: " << std::strerror(errno);
        m_mounted = true;
        RecorderCapture::SetUp();
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp has skipped the test. In that case the base was never set
        // up and nothing is mounted.
        if (!m_mounted)
            return;
        // The base is taken down first so that its files are closed before the filesystem goes.
        // MNT_DETACH lets the unmount succeed even if something in it is still open.
        RecorderCapture::TearDown();
        umount2(m_data.path().c_str(), MNT_DETACH);
    }
    // Records Canal Dois until the disk is full; the capture has ended then.
    uint32_t recordUntilTheDiskIsFull()
    {
        uint32_t timer = captureNow(kCanalDois, "Disco cheio");
        std::string stream = streamPath(timer);
        // The writer may open its file some time after the active event. Were the disk filled
        // before that, creating the file could fail, and the test would meet a different error
        // from the one it is about.
        for (int i = 0; i < 500 && !std::filesystem::exists(stream); ++i)
            ruda_time_sleep(10);
        EXPECT_TRUE(std::filesystem::exists(stream)) << "the writer opened its file";
        // Room for some packets and part of one more.
        fillLeaving(2 * 4096);
        // 400 packets are 75200 bytes against 8192 bytes of room. At most 43 whole packets fit
        // (8084 bytes), and the 108 bytes left over take only a part of the next one.
        push({{21, 0x121}}, 0, 400);
        EXPECT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_DEACTIVE, timer));
        return timer;
    }
    // Fills the filesystem, then frees room for the bytes given (whole pages).
    void fillLeaving(size_t room)
    {
        int fd = open(m_data.file("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::vector<char> block(4096, 'f');
        // A short write still returns a positive count, so the loop goes on until a write fails
        // outright and the last free space is used.
        while (write(fd, block.data(), block.size()) > 0) {
        }
        struct stat status {};
        ASSERT_EQ(fstat(fd, &status), 0);
        // The size is read back with fstat because the last write may have been short. Cutting the
        // file frees whole pages, so the room asked for should be a multiple of 4096.
        ASSERT_EQ(ftruncate(fd, status.st_size - static_cast<off_t>(room)), 0);
        close(fd);
    }
    bool m_mounted = false;
};

// The capture stops when the disk is full: the file ends on a whole packet,
// the recording reads with the time it really ended while its rows cannot be
// written (the database lies on the full disk too) and gets it in its rows
// and sidecar once there is room again; the failures are logged once each.
TEST_F(RecorderOnAFullDisk, TheRecordingStopsWithItsRealEndAndWholePackets)
{
    startRecorder();
    // captureNow works out its end with the same sum, so the exact comparison with the row further
    // down needs the clock to show the same second in both places.
    int planned = currentTime() + 600;
    LogCapture log;
    int before = currentTime();
    uint32_t timer = recordUntilTheDiskIsFull();
    std::string stream = streamPath(timer);
    EXPECT_EQ(m_events->idsFor(timer), (std::vector<int>{VELK_EVENT_RECORDER_TIMER_ACTIVATING,
                                                        VELK_EVENT_RECORDER_TIMER_ACTIVE,
                                                        VELK_EVENT_RECORDER_DEVICE_FULL,
                                                        VELK_EVENT_RECORDER_TIMER_DEACTIVE}));
    std::vector<Written> packets = written(timer);
    // Well below the 43 packets that could fit, because the database shares the room that was
    // left.
    ASSERT_GT(packets.size(), 10u) << "the room left was used";
    EXPECT_TRUE(log.contains("ended in a part of a packet")) << "the full disk took part of one";
    for (uint32_t i = 0; i < packets.size(); ++i)
        EXPECT_EQ(packets[i], (Written{0x121, i})) << i;

    // Read as it ended, though the rows still say otherwise.
    int ended = number(recordingObject(timer), VELK_ATTRIBUTE_END_TIME);
    EXPECT_GE(ended, before);
    EXPECT_LE(ended, currentTime());
    EXPECT_EQ(number(timerObject(timer), VELK_ATTRIBUTE_END_TIME), ended);
    EXPECT_EQ(number(timerObject(timer), VELK_ATTRIBUTE_IS_ACTIVE), 0);
    recorder_db::RecordingRow row;
    ASSERT_EQ(recorder_db::readRecording(database(), timer, &row), RUDA_OK);
    EXPECT_EQ(row.end, planned) << "not written yet";
    EXPECT_TRUE(log.contains("cannot be written yet"));

    // Room again: the next try writes rows and sidecar.
    std::filesystem::remove(m_data.file("filler"));
    advance(11);
    const std::string endWritten = "end of recording " + std::to_string(timer) + " is written";
    // The retry does not run on this thread, so the log is polled for its message. Reading the
    // rows before that could still find the planned end.
    for (int i = 0; i < 500 && !log.contains(endWritten); ++i)
        ruda_time_sleep(10);
    ASSERT_TRUE(log.contains(endWritten));
    ASSERT_EQ(recorder_db::readRecording(database(), timer, &row), RUDA_OK);
    EXPECT_EQ(row.end, ended);
    EXPECT_EQ(row.isTimer, 0u);
    recorder_db::ExtraInfoRow extra;
    ASSERT_EQ(recorder_db::readExtraInfo(database(), timer, &extra), RUDA_OK);
    EXPECT_EQ(extra.end, ended);
    std::string sidecar = fileText(std::filesystem::path(stream).replace_extension(".xml").string());
    EXPECT_NE(sidecar.find("\t<end_time>" + std::to_string(ended) + "</end_time>"), std::string::npos) << sidecar;
    // The recorder goes on trying while the disk is full, so these limits fail if each attempt
    // logs its failure anew.
    EXPECT_LE(log.count("ruda_db_execute"), 2u) << "each kind of failure once";
    EXPECT_LE(log.count("ruda_file_write"), 1u);
}

// Closed while the disk is still full: said so, the kept end is let go with
// its retry, and the recording keeps its planned end in its rows.
TEST_F(RecorderOnAFullDisk, ClosingWhileTheDiskIsFullLetsTheKeptEndGo)
{
    startRecorder();
    int planned = currentTime() + 600;
    uint32_t timer = recordUntilTheDiskIsFull();
    // Opened only now, so that it holds what closing says and not the failures from the full disk
    // before it.
    LogCapture log;
    closeRecorder();
    EXPECT_TRUE(log.contains("closing with recording ends still unwritten"));
    std::filesystem::remove(m_data.file("filler"));
    startRecorder(false);
    // The real end was held in memory only and went with the closed recorder, so the rows are all
    // the new one has to read.
    EXPECT_EQ(number(timerObject(timer), VELK_ATTRIBUTE_END_TIME), planned);
}

// A capture killed in the middle of a write left part of a packet: the file
// is cut back to its whole packets before the capture goes on in it.
TEST_F(RecorderCapture, ACaptureGoingOnInItsFileCutsAPartialPacketFirst)
{
    startRecorder();
    uint32_t timer = 0;
    ASSERT_EQ(addTimer(kCanalDois, currentTime() + 60, currentTime() + 600, "Retomada", &timer), VELK_OK);
    std::filesystem::path stream = streamPath(timer);
    std::filesystem::create_directories(stream.parent_path());
    {
        // The inner block closes the stream, and so flushes it, before the capture opens the same
        // file. It then holds ten packets and 100 bytes, 1980 bytes in all, of which 1880 should
        // remain.
        std::ofstream before(stream, std::ios::binary);
        for (uint32_t number = 0; number < 10; ++number) {
            std::vector<uint8_t> packet = fake::packet(0x121, 1000 + number);
            before.write(reinterpret_cast<const char*>(packet.data()), 188);
        }
        std::vector<uint8_t> cut = fake::packet(0x121, 1010);
        before.write(reinterpret_cast<const char*>(cut.data()), 100);
    }
    advance(61);
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, timer));
    push({{21, 0x121}}, 0, 20);
    endCapture(timer);
    std::vector<Written> packets = written(timer);
    ASSERT_EQ(packets.size(), 30u);
    // The old packets are numbered from 1000 to tell them from the new: index 9 holds 1009 and
    // index 10 holds 0. If the 100 bytes were left in place, every later packet would be read out
    // of step.
    for (uint32_t i = 0; i < 30; ++i)
        EXPECT_EQ(packets[i], (Written{0x121, i < 10 ? 1000 + i : i - 10})) << i;
}

// The writer ends on its own when it cannot make the directory; its end is
// latched, so stopping it afterwards does not wait for a signal that is gone.
TEST_F(RecorderCapture, UnwritableRecordingsPathGivesAnErrorEventAtOnce)
{
    // A path that leads through a regular file cannot be created by any user, root included, so
    // the test does not depend on permissions.
    std::string blocker = m_data.file("a-file");
    std::ofstream(blocker) << "not a directory";
    ruda_manager_set_property(VELK_PROPERTY_RECORDINGS_PATH, (blocker + "/recordings").c_str());
    startRecorder();
    auto began = std::chrono::steady_clock::now();
    uint32_t timer = 0;
    // Adding the timer succeeds although it starts at once, because the directory fails later, in
    // the writer. That is also why the active event comes before the end and the error.
    ASSERT_EQ(addTimer(kCanalUm, currentTime(), currentTime() + 600, "Sem lugar", &timer), VELK_OK);
    EventLog::Entry error;
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_ERROR, timer, &error));
    // Measured in real time, since the test clock would not show a stop that hangs.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
    EXPECT_EQ(error.value, VELK_RECORDER_ERROR_DIRECTORY_NOT_CREATED);
    EXPECT_EQ(m_events->idsFor(timer), (std::vector<int>{VELK_EVENT_RECORDER_TIMER_ACTIVATING,
                                                        VELK_EVENT_RECORDER_TIMER_ACTIVE,
                                                        VELK_EVENT_RECORDER_TIMER_DEACTIVE,
                                                        VELK_EVENT_RECORDER_ERROR}));
}

TEST_F(RecorderCapture, StoppingACaptureDoesNotWaitForTheWriter)
{
    startRecorder();
    uint32_t timer = captureNow(kCanalDois);
    push({{21, 0x121}}, 0, 1000);
    velk_esg_object object = timerObject(timer);
    auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(velk_recorder_remove_timer(m_handle, &object), VELK_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(1));
    // Nothing waits between the removal and this read, so all 188000 bytes have to be in the file
    // by then.
    EXPECT_EQ(written(timer).size(), 1000u) << "what the buffer held is written before the writer ends";
}

}

// A listener the push source refuses is an error: the capture does not start
// (rather than recording nothing), and a resume fails and stays paused with
// nothing left attached.
TEST_F(RecorderCapture, RefusedListenerFailsTheStartAndTheResume)
{
    startRecorder();
    // Canal Dois has feeds 21 and 22. Refusing the second one lets the first attach, so the checks
    // below show whether it is detached again.
    m_source->refuse(22, true);
    uint32_t refused = 0;
    ASSERT_EQ(addTimer(kCanalDois, currentTime() + 60, currentTime() + 600, "Sem lugar", &refused), VELK_OK);
    advance(61);
    EventLog::Entry error;
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_ERROR, refused, &error));
    EXPECT_EQ(error.value, VELK_RECORDER_ERROR_CAPTURE_NOT_STARTED);
    EXPECT_EQ(m_source->attachedCallbacks(21), 0);
    EXPECT_EQ(m_source->attachedCallbacks(22), 0);

    m_source->refuse(22, false);
    uint32_t timer = captureNow(kCanalDois);
    velk_esg_object object = timerObject(timer);
    ASSERT_EQ(velk_recorder_pause_timer(m_handle, &object), VELK_OK);
    m_source->refuse(22, true);
    EXPECT_EQ(velk_recorder_resume_timer(m_handle, &object), VELK_ERROR);
    EXPECT_EQ(m_source->attachedCallbacks(21), 0) << "the feeds attached before the refusal were taken back";
    EXPECT_EQ(push({{21, 0x121}}, 0, 5), 0);
    m_source->refuse(22, false);
    // This can succeed only if the failed resume left the timer paused, since resuming a running
    // capture is an error.
    ASSERT_EQ(velk_recorder_resume_timer(m_handle, &object), VELK_OK);
    EXPECT_EQ(push({{21, 0x121}}, 5, 8), 3);
    endCapture(timer);
}

// Every row's language is the broadcast's own: the stream's language
// descriptor, the programme's short event descriptor; "und" where none is.
TEST_F(RecorderCapture, LanguagesComeFromTheBroadcastOrAreUndetermined)
{
    // The programme runs until 3000 seconds from now because the first case moves the clock on by
    // 601 before this service is captured; it must still be on the air then.
    int now = currentTime();
    m_provider.addService({5, "TV Muda", 400, 12,
                           {{51, VELK_FEED_VIDEO, 0x511, ""}, {52, VELK_FEED_AUDIO, 0x512, ""},
                            {53, VELK_FEED_SUBTITLE, 0x513, "por"}},
                           {{501, now - 600, now + 3000, "Sem idioma", "Nada", "", 1, 0, "L"}}});
    // With record-all off and no language set, one audio stream is recorded per service, which is
    // why the lists below have three entries and the English audio of Canal Um is not among them.
    ruda_manager_set_property(VELK_PROPERTY_RECORD_ALL_AUDIO_CHANNELS, "false");
    ruda_manager_set_property(VELK_PROPERTY_AUDIO_LANGUAGE, "");
    startRecorder();
    struct Case {
        uint32_t service;
        std::vector<std::string> feedLanguages;
        std::string eventLanguage;
    } cases[] = {
        {kCanalUm, {"und", "por", "por"}, "por"},
        {5, {"und", "und", "por"}, "und"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        uint32_t timer = captureNow(c.service);
        std::vector<std::string> languages;
        for (const recorder_db::FeedRow& row : feedRows(timer))
            languages.push_back(row.language);
        EXPECT_EQ(languages, c.feedLanguages);
        std::vector<recorder_db::EventRow> events;
        ASSERT_EQ(recorder_db::readEvents(database(), timer, &events), RUDA_OK);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].language, c.eventLanguage);
        std::string sidecar = fileText(std::filesystem::path(streamPath(timer)).replace_extension(".xml").string());
        // English is not among the recorded streams in either case, so finding it would mean that
        // a default had been written in place of the broadcast's language.
        EXPECT_EQ(sidecar.find("<language_code>eng</language_code>"), std::string::npos) << sidecar;
        endCapture(timer);
    }
}
