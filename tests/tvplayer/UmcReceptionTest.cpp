// Decoder sessions on what an antenna delivers: damaged packets, interlaced
// HD pictures with their own colours, a codec that changes on its PID, and
// a service whose PIDs bring nothing. Streams are made with ffmpeg's
// encoders and the project's TS builder; ffmpeg reads the same files as the
// yardstick.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BroadcastStream.h"
#include "Eventually.h"
#include "ExternalTool.h"
#include "TempDir.h"
#include "PlayedFile.h"
#include "TestStreams.h"
#include "UmcFileTest.h"
#include "UmcReports.h"
#include "umc_probe.h"
#include "umc_session.h"

namespace {

// The last picture shown, kept under the build's test output for a person
// to look at.
void keepPicture(const std::string& name, const Played& played)
{
    std::filesystem::create_directories(ORVIK_TEST_OUTPUT_DIR);
    writePng(std::string(ORVIK_TEST_OUTPUT_DIR) + "/" + name + ".png", played.rgb, played.width, played.height);
}

#define REQUIRE_FFMPEG()                                                                                     \
    do {                                                                                                     \
        if (externaltool::find("ffmpeg").empty()) {                                                          \
            if (externaltool::requiredHere())                                                                \
                FAIL() << "ffmpeg is missing";                                                               \
            GTEST_SKIP() << "ffmpeg is not installed";                                                       \
        }                                                                                                    \
    } while (0)

class UmcReception : public UmcFileTest {};

// Damaged packets are concealed, not dropped: for each kind of damage a
// weak signal brings, the session shows nearly every picture ffmpeg's own
// demultiplexer and decoder make of the same file.
TEST_F(UmcReception, DamagedStreamsShowWhatFfmpegShows)
{
    REQUIRE_FFMPEG();
    std::vector<uint8_t> clean = BroadcastStream().make(dir.path());
    ASSERT_FALSE(clean.empty());
    struct Case {
        const char* name;
        Damage damage;
    };
    const Case cases[] = {
        {"clean", Damage{}},
        {"0.5 % of packets lost", Damage{0.005, 0, 7, 0, 11}},
        {"0.5 % marked in error", Damage{0, 0, 7, 0.005, 12}},
        {"2 % lost in bursts of 7", Damage{0, 0.02, 7, 0, 13}},
        {"5 % lost", Damage{0.05, 0, 7, 0, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file("damaged.ts");
        writeFile(path, c.damage.apply(clean));
        int theirs = ffmpegPictures(path);
        ASSERT_GT(theirs, 0);
        Played played = playFile(path, {}, 60000);
        EXPECT_EQ(played.statuses.back(), UMC_STATUS_STOPPED);
        double share = double(played.counts.pictures_shown) / theirs;
        std::printf("[ figures  ] %s: %llu pictures shown, ffmpeg's %d (%.0f %%)\n", c.name,
                    static_cast<unsigned long long>(played.counts.pictures_shown), theirs, share * 100);
        EXPECT_GE(share, 0.9) << played.counts.pictures_shown << " of ffmpeg's " << theirs;
        EXPECT_LE(played.counts.pictures_shown, static_cast<uint64_t>(theirs) + 1);
    }
}

// A cut of the sample HD service made by ffmpeg's stream copy carries its
// LATM sound as private stream 1: it plays with its sound, as ffmpeg does.
TEST_F(UmcReception, StreamCopiedCutPlaysWithItsSound)
{
    REQUIRE_FFMPEG();
    std::string cut = dir.file("cut.ts");
    externaltool::Result copied = externaltool::run(
        externaltool::find("ffmpeg"),
        {"-hide_banner", "-v", "error", "-stream_loop", "1", "-i", ORVIK_SAMPLE_MULTIPLEX_DIR "/473142857.ts", "-map",
         "0:p:1025", "-c", "copy", "-t", "12", cut});
    ASSERT_EQ(copied.status, 0);
    Played played = playFile(cut);
    EXPECT_EQ(played.statuses.back(), UMC_STATUS_STOPPED);
    EXPECT_GE(played.counts.pictures_shown, 290u);
    EXPECT_EQ(played.counts.sound_rate, 48000);
    EXPECT_NEAR(double(played.counts.sound_frames_out), 12.0 * 48000, 0.5 * 48000);
}

// How many pixels of a picture are combed: brighter or darker than both the
// row above and the row below by a wide margin, as where two fields of a
// moving edge are woven together.
double combedShare(const std::vector<uint8_t>& rgb, int width, int height)
{
    size_t combed = 0;
    for (int y = 1; y + 1 < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto at = [&](int row) { return int(rgb[(size_t(row) * width + x) * 3 + 1]); };
            int up = at(y) - at(y - 1), down = at(y) - at(y + 1);
            combed += (up > 60 && down > 60) || (up < -60 && down < -60);
        }
    }
    return double(combed) / (double(width) * height);
}

// Pictures that say they are interlaced (two fields woven into a frame, as
// 1080i is sent) are deinterlaced: a bar moving across shows no combing on
// its edges, and every picture is still shown once. The same woven pictures
// coded as progressive ones are shown as they are: the frame decides.
TEST_F(UmcReception, InterlacedPicturesAreDeinterlaced)
{
    REQUIRE_FFMPEG();
    const std::string movingBar = "color=c=black:size=720x576:rate=50[bg];color=c=white:size=80x576:rate=50[bar];"
                                  "[bg][bar]overlay=x='mod(t*480,600)':y=0[out0]";
    struct Case {
        const char* name;
        std::string encoder;
        std::vector<std::string> options;
        std::string x264Params;
        bool combed;
    };
    const Case cases[] = {
        {"H.264, interlaced", "libx264", {"-flags", "+ildct+ilme"}, "interlaced=1:tff=1", false},
        {"MPEG-2, interlaced", "mpeg2video", {"-flags", "+ildct+ilme", "-top", "1"}, "", false},
        {"H.264, woven fields coded as progressive", "libx264", {}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BroadcastStream stream;
        stream.source = movingBar;
        stream.filters = "tinterlace=mode=interleave_top,setfield=tff";
        stream.encoder = c.encoder;
        stream.encoderOptions = c.options;
        stream.x264Params = c.x264Params;
        stream.soundEncoder = "";
        stream.seconds = 2;
        std::string path = dir.file("interlaced.ts");
        writeFile(path, stream.make(dir.path()));
        Played played = playFile(path, {}, 60000);
        ASSERT_EQ(played.width, 720);
        ASSERT_EQ(played.height, 576);
        EXPECT_EQ(played.counts.pictures_shown, 50u);
        double share = combedShare(played.rgb, played.width, played.height);
        std::printf("[ figures  ] %s: %.3f %% of the pixels combed\n", c.name, share * 100);
        if (c.combed)
            EXPECT_GT(share, 0.01);
        else
            EXPECT_LT(share, 0.0005);
        keepPicture(std::string("umc_interlaced_") + (c.encoder == "mpeg2video" ? "mpeg2" : "h264") +
                        (c.combed ? "_progressive" : ""),
                    played);
    }
}

// Colour bars come out in their colours: the matrix and the range are the
// picture's own, an HD picture that says none is BT.709 and an SD one
// BT.601, as broadcasts are made.
TEST_F(UmcReception, ColourBarsShowTheirColours)
{
    REQUIRE_FFMPEG();
    const std::vector<std::vector<uint8_t>> bars = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                                   {191, 0, 191},   {191, 0, 0},   {0, 0, 191}};
    struct Case {
        const char* name;
        std::string source;
        std::vector<std::string> options;
        int firstBar, barWidth, row; // where the seven bars lie
    };
    const std::vector<std::string> bt709 = {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"};
    const Case cases[] = {
        {"hd_bt709", "smptehdbars=size=1920x1080:rate=25", bt709, 240, 206, 300},
        {"hd_unsaid", "smptehdbars=size=1920x1080:rate=25", {}, 240, 206, 300},
        {"hd_bt709_full_range", "smptehdbars=size=1920x1080:rate=25,scale=out_range=full",
         {"-colorspace", "bt709", "-color_range", "pc"}, 240, 206, 300},
        {"sd_unsaid", "smptebars=size=720x576:rate=25", {}, 0, 102, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BroadcastStream stream;
        stream.source = c.source;
        stream.encoderOptions = c.options;
        stream.soundEncoder = "";
        stream.seconds = 0.4;
        std::string path = dir.file("bars.ts");
        writeFile(path, stream.make(dir.path()));
        Played played = playFile(path, {}, 60000);
        ASSERT_FALSE(played.rgb.empty());
        keepPicture(std::string("umc_bars_") + c.name, played);
        for (size_t bar = 0; bar < bars.size(); ++bar) {
            int x = c.firstBar + c.barWidth * int(bar) + c.barWidth / 2;
            size_t at = (size_t(c.row) * played.width + x) * 3;
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(played.rgb[at + channel], bars[bar][channel], 5) << "bar " << bar << ", channel " << channel;
        }
    }
}

// A PID that changes codec (MPEG-2 to H.264 and back, sound from MPEG
// layer II to AAC and back, each part announced by a new PMT) plays every
// part: the decoders follow the stream.
TEST_F(UmcReception, ACodecChangeOnAPidIsFollowed)
{
    REQUIRE_FFMPEG();
    struct Part {
        const char* encoder;
        const char* sound;
        const char* size;
    };
    const Part parts[] = {{"mpeg2video", "mp2", "352x288"}, {"libx264", "aac", "480x270"},
                          {"mpeg2video", "mp2", "640x360"}};
    tsbuilder::Packetizer packetizer;
    std::vector<uint8_t> stream;
    for (size_t i = 0; i < std::size(parts); ++i) {
        BroadcastStream part;
        part.source = std::string("testsrc2=size=") + parts[i].size + ":rate=25";
        part.encoder = parts[i].encoder;
        part.soundEncoder = parts[i].sound;
        part.seconds = 2;
        part.startSeconds = 2.0 * i;
        part.pmtVersion = static_cast<uint8_t>(i);
        std::vector<tsbuilder::Bytes> packets = part.packets(dir.path(), packetizer);
        ASSERT_FALSE(packets.empty());
        tsbuilder::Bytes joined = tsbuilder::join(packets);
        stream.insert(stream.end(), joined.begin(), joined.end());
    }
    std::string path = dir.file("codec-change.ts");
    writeFile(path, stream);
    Played played = playFile(path, {}, 60000);
    EXPECT_EQ(played.statuses.back(), UMC_STATUS_STOPPED);
    EXPECT_GE(played.counts.pictures_shown, 148u) << "of 150";
    EXPECT_NEAR(double(played.counts.sound_frames_out), 6.0 * 48000, 0.3 * 48000);
    EXPECT_EQ(played.width, 640);
    EXPECT_EQ(played.height, 360);
}

// A pushed service whose PIDs bring nothing but the clock ends its wait for
// data in an error (the no-data state the player shows), as one without any
// packet does (no signal); pictures and sound that come later start it again.
TEST_F(UmcReception, EmptyPidsReportAnErrorUntilDataComes)
{
    REQUIRE_FFMPEG();
    BroadcastStream service;
    service.seconds = 2;
    tsbuilder::Packetizer packetizer;
    std::vector<tsbuilder::Bytes> packets = service.packets(dir.path(), packetizer);
    ASSERT_FALSE(packets.empty());
    std::vector<uint8_t> clockOnly;
    for (int i = 0; i < 50; ++i) {
        tsbuilder::Bytes packet = packetizer.pcrOnly(service.videoPid, int64_t{i} * 40 * 27000);
        clockOnly.insert(clockOnly.end(), packet.begin(), packet.end());
    }
    std::vector<uint8_t> data = tsbuilder::join(packets);

    for (bool anyPacket : {true, false}) {
        SCOPED_TRACE(anyPacket ? "packets of the clock only" : "no packet at all");
        Reports reports;
        umc_session* session = makeSession(UMC_MODE_PUSH_TS, &reports);
        session->video_pid = service.videoPid;
        session->audio_pid = service.audioPid;
        umc_session_start(session);
        if (anyPacket)
            umc_session_push_write(session, clockOnly.data(), clockOnly.size());
        umc_probe_end_input_wait(session);
        std::vector<int> started{UMC_STATUS_STARTED};
        std::vector<int> failed = anyPacket ? std::vector<int>{UMC_STATUS_STARTED, UMC_STATUS_ERROR}
                                            : std::vector<int>{UMC_STATUS_ERROR};
        EXPECT_TRUE(eventually([&] { return reports.all() == failed; })) << reports.all().size();
        umc_session_push_write(session, data.data(), data.size());
        failed.push_back(UMC_STATUS_STARTED);
        EXPECT_TRUE(eventually([&] { return reports.all() == failed; })) << reports.all().size();
        umc_probe_playback counts{};
        EXPECT_TRUE(eventually([&] {
            umc_probe_get_playback(session, &counts);
            return counts.pictures > 10 && counts.sound_frames > 0;
        }));
        umc_session_delete(session);
    }
}

}
