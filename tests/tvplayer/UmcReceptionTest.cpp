// Decoder sessions on what an antenna delivers: damaged packets, interlaced
// HD pictures with their own colours, a codec that changes on its PID, and
// a service whose PIDs bring nothing. Streams are made with ffmpeg's
// encoders and the project's TS builder; ffmpeg reads the same files as the
// yardstick.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BroadcastStream.h"
#include "Eventually.h"
#include "ExternalTool.h"
#include "TempDir.h"
#include "TestStreams.h"
#include "UmcReports.h"
#include "umc_probe.h"
#include "umc_session.h"

namespace {

struct Played {
    std::vector<int> statuses;
    umc_probe_playback counts{};
    std::vector<uint8_t> rgb;
    int width = 0;
    int height = 0;
};

Played playFile(const std::string& path, const std::function<void(umc_session*)>& setUp = {})
{
    Reports reports;
    umc_session* session = nullptr;
    umc_session_create(&session);
    session->mode = UMC_MODE_FILE;
    session->file_path = path.c_str();
    session->status_report = Reports::record;
    session->status_user = &reports;
    if (setUp)
        setUp(session);
    umc_session_start(session);
    EXPECT_TRUE(reports.waitForEnd(60000)) << path;
    Played played;
    played.statuses = reports.all();
    umc_probe_get_playback(session, &played.counts);
    played.rgb.resize(umc_probe_picture(session, nullptr, 0, nullptr, nullptr));
    umc_probe_picture(session, played.rgb.data(), played.rgb.size(), &played.width, &played.height);
    umc_session_delete(session);
    return played;
}

#define REQUIRE_FFMPEG()                                                                                     \
    do {                                                                                                     \
        if (externaltool::find("ffmpeg").empty()) {                                                          \
            if (externaltool::requiredHere())                                                                \
                FAIL() << "ffmpeg is missing";                                                               \
            GTEST_SKIP() << "ffmpeg is not installed";                                                       \
        }                                                                                                    \
    } while (0)

class UmcReception : public ::testing::Test {
protected:
    void SetUp() override
    {
        umc_probe_set_file_speed(0);
        umc_probe_set_audio_output("null");
    }
    void TearDown() override
    {
        umc_probe_set_file_speed(-1);
        umc_probe_set_audio_output("");
    }
    TempDir dir;
};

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
        Played played = playFile(path);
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

}
