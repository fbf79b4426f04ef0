// Decoder sessions decode what they are given: streams made here with
// known pictures and tones, the sample multiplexes with their test
// patterns, recordings with seeks, growing files and broken input.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Eventually.h"
#include "PatternKind.h"
#include "PlayedFile.h"
#include "TempDir.h"
#include "TestStreams.h"
#include "TsBuilder.h"
#include "UmcFileTest.h"
#include "UmcReports.h"
#include "umc_probe.h"
#include "umc_session.h"

namespace {

std::vector<uint8_t> pixel(const Played& played, int x, int y)
{
    size_t at = (static_cast<size_t>(y) * played.width + x) * 3;
    return {played.rgb[at], played.rgb[at + 1], played.rgb[at + 2]};
}

::testing::AssertionResult near(const std::vector<uint8_t>& seen, const std::vector<uint8_t>& wanted, int slack)
{
    for (size_t i = 0; i < 3; ++i)
        if (std::abs(int(seen[i]) - int(wanted[i])) > slack)
            return ::testing::AssertionFailure() << "colour " << int(seen[0]) << "," << int(seen[1]) << ","
                                                 << int(seen[2]) << " wanted " << int(wanted[0]) << ","
                                                 << int(wanted[1]) << "," << int(wanted[2]);
    return ::testing::AssertionSuccess();
}

class UmcDecode : public UmcFileTest {};

// Each kind of picture and sound stream comes out at its own size, colour,
// rate and pitch, with every picture and all the sound.
TEST_F(UmcDecode, MadeStreamsDecodeToTheirPictureAndTone)
{
    struct Case {
        const char* name;
        AVCodecID video;
        int width, height;
        std::vector<uint8_t> colour;
        AVCodecID audio;
        bool latm;
        int rate;
        int tone;
    };
    const Case cases[] = {
        {"h264-adts", AV_CODEC_ID_H264, 320, 180, {200, 40, 40}, AV_CODEC_ID_AAC, false, 48000, 1000},
        {"h264-latm", AV_CODEC_ID_H264, 480, 270, {40, 180, 60}, AV_CODEC_ID_AAC, true, 48000, 440},
        {"mpeg2-mp2", AV_CODEC_ID_MPEG2VIDEO, 352, 288, {40, 60, 200}, AV_CODEC_ID_MP2, false, 48000, 660},
        {"mpeg2-aac-44k", AV_CODEC_ID_MPEG2VIDEO, 640, 360, {220, 200, 40}, AV_CODEC_ID_AAC, false, 44100, 800},
        {"sound-only", AV_CODEC_ID_NONE, 0, 0, {}, AV_CODEC_ID_AAC, true, 32000, 500},
        {"picture-only", AV_CODEC_ID_H264, 176, 144, {128, 128, 128}, AV_CODEC_ID_NONE, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestStream stream;
        stream.video = c.video;
        stream.width = c.width;
        stream.height = c.height;
        if (!c.colour.empty()) {
            stream.red = c.colour[0];
            stream.green = c.colour[1];
            stream.blue = c.colour[2];
        }
        stream.audio = c.audio;
        stream.latm = c.latm;
        stream.rate = c.rate ? c.rate : 48000;
        stream.tone = c.tone;
        std::string path = dir.file(std::string(c.name) + ".ts");
        writeFile(path, stream.make());
        Played played = playFile(path);
        ASSERT_FALSE(played.statuses.empty());
        EXPECT_EQ(played.statuses.back(), UMC_STATUS_STOPPED);
        EXPECT_EQ(std::count(played.statuses.begin(), played.statuses.end(), UMC_STATUS_ERROR), 0);
        EXPECT_EQ(played.duration, 2);
        if (c.video != AV_CODEC_ID_NONE) {
            EXPECT_EQ(played.firstPictures, 1);
            EXPECT_EQ(played.counts.pictures_shown, 50u);
            ASSERT_EQ(played.width, c.width);
            ASSERT_EQ(played.height, c.height);
            EXPECT_TRUE(near(pixel(played, c.width / 2, c.height / 2), c.colour, 12));
            EXPECT_TRUE(near(pixel(played, 2, 2), c.colour, 12));
        } else {
            EXPECT_EQ(played.counts.pictures, 0u);
            EXPECT_EQ(played.rgb.size(), 0u);
        }
        if (c.audio != AV_CODEC_ID_NONE) {
            EXPECT_EQ(played.counts.sound_rate, c.rate);
            EXPECT_NEAR(double(played.counts.sound_frames_out), 2.0 * c.rate, 0.06 * c.rate);
            EXPECT_NEAR(toneFrequency(played.sound, c.rate), c.tone, c.tone * 0.02);
            EXPECT_STREQ(played.counts.sound_output, "null");
        } else {
            EXPECT_EQ(played.counts.sound_frames_out, 0u);
        }
    }
}

// A transport stream pushed in pieces of any size decodes to the same
// pictures and sound.
TEST_F(UmcDecode, PushedTransportStreamDecodesWhateverTheChunking)
{
    TestStream stream;
    stream.seconds = 1.0;
    std::vector<uint8_t> bytes = stream.make();
    for (size_t chunk : {size_t{1}, size_t{188 * 7 + 5}, bytes.size()}) {
        SCOPED_TRACE(chunk);
        Reports reports;
        umc_session* session = makeSession(UMC_MODE_PUSH_TS, &reports);
        umc_session_start(session);
        for (size_t at = 0; at < bytes.size(); at += chunk)
            umc_session_push_write(session, bytes.data() + at, std::min(chunk, bytes.size() - at));
        umc_probe_playback counts{};
        // A live stream has no end: the last pictures wait in the decoder for
        // ones that never come. What is decoded is counted: a loaded machine
        // drops late pictures instead of showing them, as playback should.
        EXPECT_TRUE(eventually([&] {
            umc_probe_get_playback(session, &counts);
            return counts.pictures >= 18 && counts.pictures_shown >= 1 && counts.sound_frames >= 40000;
        })) << counts.pictures << " pictures, " << counts.sound_frames << " sample frames";
        EXPECT_EQ(reports.firstPictures, 1);
        EXPECT_EQ(reports.all(), std::vector<int>{UMC_STATUS_STARTED});
        EXPECT_EQ(counts.picture_threads, 1) << "a small picture decodes in one thread";
        std::vector<uint8_t> rgb(320 * 180 * 3);
        int width = 0, height = 0;
        ASSERT_EQ(umc_probe_picture(session, rgb.data(), rgb.size(), &width, &height), rgb.size());
        EXPECT_TRUE(near({rgb[0], rgb[1], rgb[2]}, {stream.red, stream.green, stream.blue}, 12));
        umc_session_delete(session);
    }
}

// A live picture larger than standard definition keeps the decoder's
// threads (one per core, four at most); a smaller one goes on in one, and
// a stream that grows gets its threads back at its next key picture.
TEST_F(UmcDecode, PushedPicturesLargerThanStandardDefinitionKeepTheirThreads)
{
    const int cores = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    auto made = [](int width, int height) {
        TestStream stream;
        stream.width = width;
        stream.height = height;
        stream.seconds = 1.0;
        return stream.make();
    };
    Reports reports;
    umc_session* session = makeSession(UMC_MODE_PUSH_TS, &reports);
    umc_session_start(session);
    umc_probe_playback counts{};
    uint64_t before = 0;
    struct Step {
        int width, height, threads;
    };
    for (const Step& step : {Step{720, 576, 1}, Step{1024, 576, cores}}) {
        SCOPED_TRACE(step.width);
        std::vector<uint8_t> bytes = made(step.width, step.height);
        umc_session_push_write(session, bytes.data(), bytes.size());
        EXPECT_TRUE(eventually([&] {
            umc_probe_get_playback(session, &counts);
            return counts.pictures >= before + 15 && counts.picture_threads == step.threads;
        })) << counts.pictures - before << " pictures, " << counts.picture_threads << " threads";
        before = counts.pictures;
    }
    EXPECT_EQ(counts.decode_errors, 0u);
    umc_session_delete(session);
}

// Every picture stream of the sample multiplexes is one of the four test
// patterns they were made from, at their size; which PID carries which is
// the multiplexes' business, so every PID is tried.
TEST_F(UmcDecode, SampleMultiplexesShowTheirPatterns)
{
    std::set<std::string> seen;
    for (const auto& entry : std::filesystem::directory_iterator(ORVIK_SAMPLE_MULTIPLEX_DIR)) {
        if (entry.path().extension() != ".ts")
            continue;
        std::string path = entry.path().string();
        Reports reports;
        umc_session* probe = makeSession(UMC_MODE_FILE, &reports);
        probe->file_path = path.c_str();
        umc_session_start(probe);
        ASSERT_TRUE(reports.waitForEnd(30000));
        std::vector<uint16_t> pids(umc_probe_pids(probe, nullptr, 0));
        umc_probe_pids(probe, pids.data(), pids.size());
        umc_probe_playback counts{};
        umc_probe_get_playback(probe, &counts);
        EXPECT_EQ(counts.sound_rate, 48000) << path;
        umc_session_delete(probe);
        for (uint16_t pid : pids) {
            if (pid < 0x20 || pid == 0x1FFF)
                continue;
            Played played = playFile(path, [&](umc_session* session) { session->video_pid = pid; });
            if (played.counts.pictures_shown == 0)
                continue;
            EXPECT_EQ(played.width, 480) << path << " PID " << pid;
            EXPECT_EQ(played.height, 270) << path << " PID " << pid;
            std::string kind = patternKind(played.rgb, played.width, played.height);
            EXPECT_NE(kind, "") << path << " PID " << pid;
            seen.insert(kind);
        }
    }
    EXPECT_EQ(seen, (std::set<std::string>{"testsrc2", "smptehdbars", "mandelbrot", "cellauto"}));
}

// The volume scales the sound as it is handed out; 0 is silence.
TEST_F(UmcDecode, VolumeScalesTheSound)
{
    TestStream stream;
    stream.video = AV_CODEC_ID_NONE;
    stream.amplitude = 0.5;
    std::string path = dir.file("tone.ts");
    writeFile(path, stream.make());
    double full = 0.5 * 32767 / std::sqrt(2.0);
    struct Case {
        int volume;
        bool setWhilePaused; // set with umc_session_setvolume on a started, paused session
    };
    for (Case c : {Case{255, false}, Case{64, false}, Case{0, false}, Case{128, true}}) {
        SCOPED_TRACE(c.volume);
        Played played = playFile(path, [&](umc_session* session) {
            if (c.setWhilePaused) {
                session->pause = 1;
                umc_session_start(session);
                umc_session_setvolume(session, c.volume);
                umc_session_resume(session);
            } else {
                session->volume = c.volume;
            }
        });
        EXPECT_NEAR(rms(played.sound), full * c.volume / 255, full * 0.03);
    }
}

// A recording knows its length before it plays, seeks forward and back,
// pauses and ends at its duration.
TEST_F(UmcDecode, RecordingPlaysWithItsDurationAndSeeks)
{
    TestStream stream;
    stream.seconds = 8;
    std::string path = dir.file("recording.ts");
    writeFile(path, stream.make());
    umc_probe_set_file_speed(2);
    Reports reports;
    umc_session* session = makeSession(UMC_MODE_FILE, &reports);
    session->file_path = path.c_str();
    session->start_position = 2;
    umc_session_start(session);
    int duration = 0;
    ASSERT_EQ(umc_session_getduration(session, &duration), 1);
    EXPECT_EQ(duration, 8);
    ASSERT_TRUE(reports.waitForFirstPicture());
    int position = -1;
    umc_session_getposition(session, &position);
    EXPECT_GE(position, 2);
    EXPECT_LE(position, 4);

    umc_session_setposition(session, 6);
    EXPECT_TRUE(eventually([&] {
        umc_session_getposition(session, &position);
        return position >= 6;
    }, 30000));
    EXPECT_LE(position, 8);
    umc_session_setposition(session, 1);
    umc_session_getposition(session, &position);
    EXPECT_EQ(position, 1);
    EXPECT_TRUE(eventually([&] {
        umc_session_getposition(session, &position);
        return position >= 2;
    }, 30000));

    // Paused, the position holds.
    ASSERT_EQ(umc_session_pause(session), 1);
    umc_session_getposition(session, &position);
    umc_probe_playback before{};
    umc_probe_get_playback(session, &before);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int held = -1;
    umc_session_getposition(session, &held);
    umc_probe_playback after{};
    umc_probe_get_playback(session, &after);
    EXPECT_EQ(held, position);
    EXPECT_LE(after.pictures_shown, before.pictures_shown + 1);
    ASSERT_EQ(umc_session_resume(session), 1);

    ASSERT_TRUE(reports.waitForEnd(15000));
    EXPECT_EQ(reports.all().back(), UMC_STATUS_STOPPED);
    umc_session_getposition(session, &position);
    EXPECT_EQ(position, duration);
    umc_session_delete(session);
}

// Started paused, a recording shows its first picture and holds it, without
// sound; a seek while paused shows the picture there; resumed, it plays on.
TEST_F(UmcDecode, APausedStartShowsItsPictureAndHoldsIt)
{
    TestStream stream;
    stream.seconds = 4;
    std::string path = dir.file("paused.ts");
    writeFile(path, stream.make());
    umc_probe_set_file_speed(1);
    Reports reports;
    umc_session* session = makeSession(UMC_MODE_FILE, &reports);
    session->file_path = path.c_str();
    session->pause = 1;
    umc_session_start(session);
    ASSERT_TRUE(reports.waitForFirstPicture());
    umc_probe_playback counts{};
    umc_probe_get_playback(session, &counts);
    EXPECT_EQ(counts.pictures_shown, 1u);
    EXPECT_EQ(counts.sound_frames_out, 0u);

    umc_session_setposition(session, 2);
    EXPECT_TRUE(eventually([&] {
        umc_probe_get_playback(session, &counts);
        return counts.pictures_shown == 2;
    }, 5000)) << "the picture where the seek went";
    EXPECT_EQ(counts.sound_frames_out, 0u);

    ASSERT_EQ(umc_session_resume(session), 1);
    ASSERT_TRUE(reports.waitForEnd(15000));
    umc_probe_get_playback(session, &counts);
    EXPECT_GT(counts.pictures_shown, 20u);
    EXPECT_GT(counts.sound_frames_out, 0u);
    umc_session_delete(session);
}

// Time-shift: a file still being written is played past the end it had
// when playback began; without the mark, that end is the end.
TEST_F(UmcDecode, TimeShiftFollowsAGrowingFile)
{
    TestStream stream;
    stream.seconds = 4;
    std::vector<uint8_t> whole = stream.make();
    size_t firstPart = whole.size() * 2 / 5 / 188 * 188;
    std::string path = dir.file("timeshift.ts");
    writeFile(path, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(firstPart)));
    umc_probe_set_file_speed(2);

    Played cut = playFile(path);
    EXPECT_EQ(cut.statuses.back(), UMC_STATUS_STOPPED);
    EXPECT_LT(cut.counts.pictures_shown, 60u);

    Reports reports;
    umc_session* session = makeSession(UMC_MODE_FILE, &reports);
    session->file_path = path.c_str();
    session->growing_file = 1;
    umc_session_start(session);
    umc_probe_playback counts{};
    // Played to the end it has (but for the pictures the decoder holds
    // until more comes), it waits there. Counted as decoded, as below.
    ASSERT_TRUE(eventually([&] {
        umc_probe_get_playback(session, &counts);
        return counts.pictures >= cut.counts.pictures - 6;
    }, 30000)) << counts.pictures << " of " << cut.counts.pictures << " decoded";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(reports.all(), std::vector<int>{UMC_STATUS_STARTED});
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(whole.data() + firstPart),
                  static_cast<std::streamsize>(whole.size() - firstPart));
    }
    // Counted as decoded: on a loaded machine a few late pictures are
    // dropped instead of shown, which is playback keeping its pace.
    int position = 0;
    EXPECT_TRUE(eventually([&] {
        umc_session_getposition(session, &position);
        umc_probe_get_playback(session, &counts);
        return position >= 3 && counts.pictures >= 90;
    }, 30000)) << "position " << position << ", pictures " << counts.pictures << " decoded, "
               << counts.pictures_shown << " shown";
    int duration = 0;
    umc_session_getduration(session, &duration);
    EXPECT_GE(duration, 3);
    EXPECT_EQ(reports.all(), std::vector<int>{UMC_STATUS_STARTED}) << "still following";
    umc_session_delete(session);
}

// The time shift, paused where the user paused: its file goes on growing,
// its length follows, and a seek (the rewind and forward buttons) reaches as
// far as it has grown by then, not only as far as it had when the playback
// began or as the paused reader got.
TEST_F(UmcDecode, APausedTimeShiftSeeksIntoWhatTheFileGrewBy)
{
    TestStream stream;
    stream.seconds = 4;
    std::vector<uint8_t> whole = stream.make();
    size_t firstPart = whole.size() / 5 / 188 * 188;
    std::string path = dir.file("paused-timeshift.ts");
    writeFile(path, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(firstPart)));
    umc_probe_set_file_speed(1);
    Reports reports;
    umc_session* session = makeSession(UMC_MODE_FILE, &reports);
    session->file_path = path.c_str();
    session->growing_file = 1;
    session->pause = 1;
    umc_session_start(session);
    ASSERT_TRUE(reports.waitForFirstPicture());
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(whole.data() + firstPart),
                  static_cast<std::streamsize>(whole.size() - firstPart));
    }
    // Its length follows the file, though the paused reader stands still:
    // the forward button goes as far as that.
    int duration = 0;
    umc_session_getduration(session, &duration);
    EXPECT_GE(duration, 3);
    umc_session_setposition(session, 3);
    int position = 0;
    umc_session_getposition(session, &position);
    EXPECT_EQ(position, 3);
    umc_probe_playback counts{};
    EXPECT_TRUE(eventually([&] {
        umc_probe_get_playback(session, &counts);
        return counts.pictures_shown == 2;
    }, 5000)) << "the picture where the seek went, held";
    EXPECT_EQ(counts.sound_frames_out, 0u);
    umc_session_delete(session);
}

// Damaged input decodes what can be decoded and never crashes; streams
// with nothing decodable report an error.
TEST_F(UmcDecode, DamagedAndUndecodableStreams)
{
    TestStream stream;
    std::vector<uint8_t> bytes = stream.make();
    // Every 23rd packet loses bytes of its payload, every 31st is dropped.
    std::vector<uint8_t> damaged;
    for (size_t at = 0, index = 0; at + 188 <= bytes.size(); at += 188, ++index) {
        if (index % 31 == 30)
            continue;
        size_t start = damaged.size();
        damaged.insert(damaged.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 188));
        if (index % 23 == 22)
            std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(start + 8), damaged.begin() + static_cast<std::ptrdiff_t>(start + 120), 0xA5);
    }
    std::string path = dir.file("damaged.ts");
    writeFile(path, damaged);
    Played played = playFile(path);
    EXPECT_EQ(played.statuses.back(), UMC_STATUS_STOPPED);
    EXPECT_GT(played.counts.pictures_shown, 20u);
    EXPECT_GT(played.counts.sound_frames_out, 48000u);

    // Picture PES holding no picture stream at all.
    tsbuilder::Packetizer packetizer;
    std::vector<uint8_t> blank;
    for (int i = 0; i < 300; ++i) {
        int64_t pcr = int64_t{i} * 40 * 27000;
        for (const tsbuilder::Bytes& packet :
             packetizer.pes(0x100, tsbuilder::pes(0xE0, 900000 + uint64_t(i) * 3600, tsbuilder::Bytes(400, 0)), &pcr))
            blank.insert(blank.end(), packet.begin(), packet.end());
    }
    path = dir.file("blank.ts");
    writeFile(path, blank);
    played = playFile(path);
    EXPECT_EQ(played.statuses, (std::vector<int>{UMC_STATUS_STARTED, UMC_STATUS_ERROR}));

    Reports reports;
    umc_session* pushed = makeSession(UMC_MODE_PUSH_TS, &reports);
    umc_session_start(pushed);
    umc_session_push_write(pushed, blank.data(), blank.size());
    EXPECT_TRUE(eventually([&] { return reports.all().size() == 2; }, 10000));
    EXPECT_EQ(reports.all(), (std::vector<int>{UMC_STATUS_STARTED, UMC_STATUS_ERROR}));
    umc_session_delete(pushed);
}

// A channel change deletes a playing session: that must not hold up its
// caller (the GUI thread), whatever the session was doing. A delete that
// waited for the session's own end would take the rest of the file (over
// ten seconds); a sound one takes milliseconds, a few seconds at worst on a
// loaded machine under the sanitizers.
TEST_F(UmcDecode, DeletingAPlayingSessionIsQuick)
{
    TestStream stream;
    stream.seconds = 15;
    std::string path = dir.file("zap.ts");
    writeFile(path, stream.make());
    umc_probe_set_file_speed(1);
    for (int round = 0; round < 3; ++round) {
        Reports reports;
        umc_session* session = makeSession(UMC_MODE_FILE, &reports);
        session->file_path = path.c_str();
        umc_session_start(session);
        ASSERT_TRUE(reports.waitForFirstPicture());
        auto begun = std::chrono::steady_clock::now();
        umc_session_delete(session);
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
        EXPECT_LT(took.count(), 5000) << "round " << round;
    }
}

}
