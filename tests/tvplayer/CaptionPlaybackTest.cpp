// Closed captions over the pictures of decoder sessions: streams made by the
// encoders with captions added by the TS builder play with their captions
// drawn in the chosen language, and with none when subtitles are off or
// switched off while playing. ffprobe reads the made caption stream too.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaptionBuilder.h"
#include "CaptionFixture.h"
#include "CaptionProbe.h"
#include "CaptionStreams.h"
#include "Eventually.h"
#include "ExternalTool.h"
#include "TempDir.h"
#include "TestStreams.h"
#include "UmcFileTest.h"
#include "UmcReports.h"
#include "umc_probe.h"
#include "umc_session.h"

using namespace tsbuilder;
using namespace captionfixture;

namespace {

// The pictures a person looks at: test-output/captions/<name>.png.
void keep(const Picture& picture, const std::string& name)
{
    std::string folder = std::string(ORVIK_TEST_OUTPUT_DIR) + "/captions";
    std::filesystem::create_directories(folder);
    writePng(folder + "/" + name + ".png", picture.rgb, picture.width, picture.height);
}

class CaptionPlayback : public UmcFileTest {};

}

// A recording played to its end shows the captions of the chosen language
// over its last picture, each in its colours on its row; with subtitles off
// the picture is untouched.
TEST_F(CaptionPlayback, CaptionsAreDrawnInTheChosenLanguageAndNotWhenOff)
{
    std::string path = dir.file("captioned.ts");
    writeFile(path, captionedStream(2.0, bilingualCaptions()));
    const std::vector<uint8_t> yellow{255, 255, 0}, blue{0, 0, 255}, cyan{0, 255, 255}, red{255, 0, 0};
    struct Case {
        const char* name;
        uint32_t pid;
        const char* language;
        std::string text;
        std::vector<uint8_t> foreground, background;
    };
    const Case cases[] = {
        {"portuguese", kCaptionPid, "por", "Legenda em português", yellow, blue},
        {"english", kCaptionPid, "eng", "English subtitles", cyan, red},
        {"no-preference", kCaptionPid, nullptr, "Legenda em português", yellow, blue},
        {"off", 0, "por", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reports reports;
        umc_session* session = nullptr;
        umc_session_create(&session);
        session->mode = UMC_MODE_FILE;
        session->file_path = path.c_str();
        session->status_report = Reports::record;
        session->status_user = &reports;
        session->subtitle_pid = c.pid;
        umc_session_set_subtitle_language(session, c.language);
        umc_session_start(session);
        ASSERT_TRUE(reports.waitForEnd(30000));
        Picture picture = pictureOf(session);
        std::string text = captionText(session);
        umc_session_delete(session);
        ASSERT_EQ(picture.width, kWidth);
        keep(picture, c.name);
        EXPECT_EQ(text, c.text);
        // Away from the caption row the picture is its own.
        EXPECT_GT(picture.share({0, 0, kWidth, 240}, kPictureColour, 16), 0.99);
        if (c.pid == 0) {
            EXPECT_GT(picture.share(kCaptionRow, kPictureColour, 16), 0.99);
            continue;
        }
        EXPECT_GT(picture.share(kCaptionRow, c.background), 0.5) << "the row's box";
        EXPECT_GT(picture.share(kCaptionRow, c.foreground), 0.08) << "the characters";
        EXPECT_LT(picture.share(kCaptionRow, kPictureColour, 16), 0.02);
        // The row ends with its text: the rest of it is the picture's.
        EXPECT_GT(picture.share({310, 245, kWidth, 275}, kPictureColour, 16), 0.95);
    }
}

// Pushed live: captions come, go at once when subtitles are switched off
// (nor is a picture drawn with them after), and come back with the next
// statement once switched on again.
TEST_F(CaptionPlayback, SubtitlesSwitchedOffAndOnWhilePlaying)
{
    std::vector<uint8_t> stream =
        captionedStream(4.0, {{0.0, management()},
                              {0.3, statement(0x01, 7, 0, "Um")},
                              {2.6, statement(0x01, 7, 0, "Dois")}});
    // Cut where the second statement begins.
    const size_t packets = stream.size() / 188;
    size_t cut = packets;
    int captionStarts = 0;
    for (size_t i = 0; i < packets; ++i) {
        const uint8_t* p = stream.data() + i * 188;
        if (((p[1] & 0x1F) << 8 | p[2]) == kCaptionPid && (p[1] & 0x40) && ++captionStarts == 3) {
            cut = i;
            break;
        }
    }
    ASSERT_LT(cut, packets);

    umc_session* session = nullptr;
    umc_session_create(&session);
    session->mode = UMC_MODE_PUSH_TS;
    session->subtitle_pid = kCaptionPid;
    umc_session_start(session);
    umc_session_push_write(session, stream.data(), cut * 188);
    EXPECT_TRUE(eventually([&] { return captionText(session) == "Um"; })) << captionText(session);
    Picture on = pictureOf(session);
    const Box two{53, 245, 74, 275}; // the two cells of "Um"
    EXPECT_LT(on.share(two, kPictureColour, 16), 0.05);

    umc_session_set_ids(session, -1, -1, 0);
    EXPECT_EQ(captionText(session), "");
    Picture off = pictureOf(session);
    EXPECT_GT(off.share(kCaptionRow, kPictureColour, 16), 0.99);
    keep(off, "switched-off");

    umc_session_set_ids(session, -1, -1, kCaptionPid);
    umc_session_push_write(session, stream.data() + cut * 188, stream.size() - cut * 188);
    EXPECT_TRUE(eventually([&] { return captionText(session) == "Dois"; })) << captionText(session);
    umc_session_delete(session);
}

// ffprobe takes the made caption stream for ARIB captions, and the packets
// it reads of it are the PES data the builder made, in order.
TEST_F(CaptionPlayback, FfprobeReadsTheMadeCaptionStream)
{
    const std::string ffprobe = externaltool::find("ffprobe");
    const std::string ffmpeg = externaltool::find("ffmpeg");
    if (ffprobe.empty() || ffmpeg.empty()) {
        if (externaltool::requiredHere())
            FAIL() << "ffprobe and ffmpeg are needed";
        GTEST_SKIP() << "no ffprobe";
    }
    std::vector<TimedCaption> captions = bilingualCaptions();
    std::string path = dir.file("probed.ts");
    writeFile(path, captionedStream(2.0, captions));
    externaltool::Result streams = externaltool::run(
        ffprobe, {"-v", "error", "-show_entries", "stream=codec_type,codec_name,id", "-of", "csv=p=0", path});
    ASSERT_EQ(streams.status, 0);
    EXPECT_NE(streams.out.find("arib_caption,subtitle,0x130"), std::string::npos) << streams.out;

    externaltool::Result data = externaltool::run(
        ffmpeg, {"-v", "error", "-i", path, "-map", "0:s:0", "-c", "copy", "-f", "data", "-"});
    ASSERT_EQ(data.status, 0);
    Bytes expected;
    for (const TimedCaption& caption : captions) {
        Bytes pesData = captionPesData(caption.dataGroup);
        expected.insert(expected.end(), pesData.begin(), pesData.end());
    }
    EXPECT_EQ(Bytes(data.out.begin(), data.out.end()), expected);
}
