// The UMC decoder stand-in: what it counts and reports of a transport
// stream, pushed in any chunking or read from a file, sound or faulty.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SharedStreams.h"
#include "TempDir.h"
#include "UmcReports.h"
#include "umc_probe.h"
#include "umc_session.h"

namespace {

const std::string kSample = std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/473142857.ts";

std::vector<uint8_t> readFile(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The session is returned configured but not started, and the caller deletes it. file_path points
// into the caller's string, so pass one that lives as long as the session, not a temporary.
umc_session* fileSession(const std::string& path, Reports* reports)
{
    umc_session* session = nullptr;
    umc_session_create(&session);
    session->mode = UMC_MODE_FILE;
    session->file_path = path.c_str();
    session->status_report = Reports::record;
    session->status_user = reports;
    return session;
}

class UmcStandIn : public ::testing::Test {
protected:
    // The speed is set without a session, so it stays in force from one session to the next;
    // TearDown puts it back even when an assertion ends a test early.
    void SetUp() override { umc_probe_set_file_speed(0); }
    void TearDown() override { umc_probe_set_file_speed(-1); }
};

// Pushed in pieces of any size, the packets per PID come out the same, and
// the clock of the stream gives position and duration.
TEST_F(UmcStandIn, PushedPacketsAreCountedPerPidWhateverTheChunking)
{
    std::vector<uint8_t> stream = readFile(kSample);
    // A missing sample reads as empty and stops the test here, before any counts are compared.
    ASSERT_GT(stream.size(), 188u * 1000);
    std::vector<std::vector<uint16_t>> seen;
    std::vector<uint64_t> packets;
    // Whole packets, single bytes, pieces of five packets and 60 bytes, so that the cuts wander
    // through the packets, and the entire stream at once.
    for (size_t chunk : {size_t{188}, size_t{1}, size_t{1000}, stream.size()}) {
        umc_session* session = nullptr;
        umc_session_create(&session);
        session->mode = UMC_MODE_PUSH_TS;
        Reports reports;
        session->status_report = Reports::record;
        session->status_user = &reports;
        umc_session_start(session);
        for (size_t at = 0; at < stream.size(); at += chunk)
            umc_session_push_write(session, stream.data() + at, std::min(chunk, stream.size() - at));
        // The first call, without a buffer, only asks how many PIDs there are; the second fills
        // the vector sized from it.
        std::vector<uint16_t> pids(umc_probe_pids(session, nullptr, 0));
        umc_probe_pids(session, pids.data(), pids.size());
        seen.push_back(pids);
        uint64_t total = 0;
        for (uint16_t pid : pids)
            total += umc_probe_pid_packets(session, pid);
        packets.push_back(total);
        int duration = -1;
        int position = -1;
        EXPECT_EQ(umc_session_getduration(session, &duration), 1);
        EXPECT_EQ(umc_session_getposition(session, &position), 1);
        EXPECT_GT(duration, 0) << "chunk " << chunk;
        // Nothing plays at a pace of its own here: once all is pushed, the position has reached
        // the end of what arrived.
        EXPECT_EQ(position, duration);
        // The whole list is compared, so a second start or an ending would fail too. Pushed input
        // has no end the session could report.
        EXPECT_EQ(reports.all(), std::vector<int>{UMC_STATUS_STARTED}) << "chunk " << chunk;
        umc_session_delete(session);
    }
    // The run in whole packets is checked against the file's size; the other chunkings then have
    // to match that run, PID list included.
    EXPECT_EQ(packets[0], stream.size() / 188);
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], seen[0]);
        EXPECT_EQ(packets[i], packets[0]);
    }
}

TEST_F(UmcStandIn, PushedBytesThatAreNoTransportStreamReportAnErrorOnce)
{
    umc_session* session = nullptr;
    umc_session_create(&session);
    session->mode = UMC_MODE_PUSH_TS;
    Reports reports;
    session->status_report = Reports::record;
    session->status_user = &reports;
    umc_session_start(session);
    // The text holds a G, the value of the sync byte 0x47, once in its 58 characters. Those bytes
    // lie 58 apart and no two are 188 apart, so single sync bytes turn up but never in the step of
    // a transport stream.
    std::vector<uint8_t> text(20000);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<uint8_t>("no transport stream here, only text with a G now and then "[i % 58]);
    umc_session_push_write(session, text.data(), text.size());
    // The same bytes again: the list below must still hold a single error.
    umc_session_push_write(session, text.data(), text.size());
    EXPECT_EQ(reports.all(), std::vector<int>{UMC_STATUS_ERROR});
    EXPECT_EQ(umc_probe_pids(session, nullptr, 0), 0u);
    umc_session_delete(session);
}

// A file plays to its end and says so; a seek past the end stops at the
// file's duration.
TEST_F(UmcStandIn, FileModeReadsTheFileAndClampsASeekPastItsEnd)
{
    Reports reports;
    umc_probe_set_file_speed(1); // the stream's pace, so that the seek lands while it plays
    umc_session* session = fileSession(kSample, &reports);
    umc_session_start(session);
    int duration = 0;
    ASSERT_EQ(umc_session_getduration(session, &duration), 1);
    EXPECT_GT(duration, 0);
    umc_session_setposition(session, duration + 100);
    int position = -1;
    ASSERT_EQ(umc_session_getposition(session, &position), 1);
    EXPECT_EQ(position, duration);
    ASSERT_TRUE(reports.waitForEnd());
    // The seek past the end leads to a normal stop, with no error and no second start.
    EXPECT_EQ(reports.all(), (std::vector<int>{UMC_STATUS_STARTED, UMC_STATUS_STOPPED}));
    umc_session_delete(session);

    // Read whole at full speed, the file's packets are all counted.
    Reports whole;
    umc_probe_set_file_speed(0);
    // This run needs its own Reports: the first one already ends in a stop, so waiting on it would
    // return at once.
    session = fileSession(kSample, &whole);
    umc_session_start(session);
    ASSERT_TRUE(whole.waitForEnd());
    std::vector<uint16_t> pids(umc_probe_pids(session, nullptr, 0));
    umc_probe_pids(session, pids.data(), pids.size());
    uint64_t total = 0;
    for (uint16_t pid : pids)
        total += umc_probe_pid_packets(session, pid);
    EXPECT_EQ(total, readFile(kSample).size() / 188);
    ASSERT_EQ(umc_session_getposition(session, &position), 1);
    // The duration is still the one the first session gave, so both runs have to agree on where
    // the file ends.
    EXPECT_EQ(position, duration);
    umc_session_delete(session);
}

TEST_F(UmcStandIn, FilesThatCannotBePlayedReportAnError)
{
    TempDir dir;
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // session opens it. It has no sync byte at all; the next file is empty, and the third path is
    // never created.
    std::ofstream(dir.file("text.ts")) << std::string(10000, 'x');
    std::ofstream(dir.file("empty.ts"));
    for (const std::string& path : {dir.file("text.ts"), dir.file("empty.ts"), dir.file("missing.ts")}) {
        Reports reports;
        umc_session* session = fileSession(path, &reports);
        umc_session_start(session);
        ASSERT_TRUE(reports.waitForEnd()) << path;
        // Only the last status is checked, so a start reported before the error would pass.
        EXPECT_EQ(reports.all().back(), UMC_STATUS_ERROR) << path;
        umc_session_delete(session);
    }
}

// Streams with known faults play to their end, pushed or from the file:
// gaps and duplicates pass, and the reader finds its step again after the
// five packets without a sync byte in test-142.
TEST_F(UmcStandIn, FaultyStreamsEndCleanly)
{
    ORVIK_REQUIRE_SHARED_STREAMS();
    struct Case {
        const char* file;
        int ending;
    };
    const Case cases[] = {{"test-024.ts", UMC_STATUS_STOPPED}, {"test-041.ts", UMC_STATUS_STOPPED},
                          {"test-049.ts", UMC_STATUS_STOPPED}, {"test-120.ts", UMC_STATUS_STOPPED},
                          {"test-142.ts", UMC_STATUS_STOPPED}, {"test-182.1.ts", UMC_STATUS_STOPPED}};
    for (const Case& c : cases) {
        std::string path = std::string(ORVIK_SHARED_TS_DIR) + "/" + c.file;
        std::vector<uint8_t> bytes = readFile(path);
        Reports reports;
        umc_session* session = fileSession(path, &reports);
        umc_session_start(session);
        ASSERT_TRUE(reports.waitForEnd()) << c.file;
        EXPECT_EQ(reports.all().front(), UMC_STATUS_STARTED) << c.file;
        EXPECT_EQ(reports.all().back(), c.ending) << c.file;
        // A packet carries one PID, so there cannot be more PIDs than whole packets in the file.
        EXPECT_LE(umc_probe_pids(session, nullptr, 0), bytes.size() / 188) << c.file;
        umc_session_delete(session);

        umc_session* pushed = nullptr;
        umc_session_create(&pushed);
        pushed->mode = UMC_MODE_PUSH_TS;
        umc_session_start(pushed);
        // A piece of 100 bytes is shorter than a packet, so every packet arrives split over at
        // least two writes.
        for (size_t at = 0; at < bytes.size(); at += 100)
            umc_session_push_write(pushed, bytes.data() + at, std::min<size_t>(100, bytes.size() - at));
        // Starts at -1 so that a call that leaves it unset fails the check below. No status
        // callback is set for this session; its position is what shows that it came through the
        // faults.
        int position = -1;
        EXPECT_EQ(umc_session_getposition(pushed, &position), 1);
        EXPECT_GE(position, 0) << c.file;
        umc_session_delete(pushed);
    }
}

}
