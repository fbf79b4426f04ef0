/*
 * Opens SDP descriptions through a controller, from a string and from a file, and checks the
 * pipelines that come of them. withPorts first puts free ports into the text; after the open,
 * mediaPipelines reads the data type and clock rate of each medium back from the controller. The
 * table of cases covers encodings, protected audio, junk lines and values out of range, together
 * with the controller's audio-only and video-only flags. The file test looks at the fmtp text and
 * port each pipeline received, then at a file that does not exist.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "PipelineTestSupport.h"
#include "TempDir.h"

namespace {

// Puts free ports into a description: "{audio}" and "{video}" stand for them.
std::string withPorts(std::string text, int audio, int video)
{
    // Searching from the start again after each replacement ends because a port number contains no
    // mark. A text without one of the marks comes back without that port.
    for (auto [mark, port] : {std::make_pair(std::string("{audio}"), audio), std::make_pair(std::string("{video}"), video)}) {
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, mark.size(), std::to_string(port));
    }
    return text;
}

struct Opened {
    uint32_t datatype;
    uint32_t clockRate;
    std::string text;
};

// Keeps the order of pipelinesOf, which the tests rely on: audio comes before video, whichever the
// description names first.
std::vector<Opened> mediaPipelines(mh_controller* controller)
{
    std::vector<Opened> opened;
    for (mh_pipeline* pipeline : pipelinesOf(controller)) {
        if (pipeline->number == 0)
            continue; // the description's own
        opened.push_back({pipeline->params->input_datatype, pipeline->params->clock_rate,
                          std::string(pipeline->params->address) + " " + pipeline->params->port});
    }
    return opened;
}

// In the protected cases the order of the fmtp parameters decides: "mode=AAC-hbr;" gives the
// encrypted MPEG-4 audio type, while the same mode at the end of the line gives plain
// MH_DATATYPE_ENCRYPTED. An unknown encoding still opens a pipeline, as unmapped; a medium without
// an rtpmap does not.
TEST(SdpElement, OpensOnePipelinePerMedium)
{
    const char* header = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=test\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n";
    struct Case {
        const char* name;
        std::string body;
        // 0 as long as one medium opens, even if another is refused; 1 in the cases where none
        // does.
        int result;
        std::vector<std::pair<uint32_t, uint32_t>> expected; // data type and clock rate, audio first
        // Both flags follow the media that opened, not those described: with AU sizes of 64 bits
        // the audio is refused and video_only becomes 1. They stay 0 when both media open, and
        // when none does.
        int audioOnly;
        int videoOnly;
    } cases[] = {
        {"mpeg4-generic audio only",
         "m=audio {audio} RTP/AVP 97\r\na=rtpmap:97 mpeg4-generic/48000/2\r\na=fmtp:97 mode=AAC-hbr;sizelength=13\r\n", 0,
         {{MH_DATATYPE_RTP_MPEG4_AUDIO, 48000}}, 1, 0},
        {"H.264 video and LATM audio",
         "m=video {video} RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\nm=audio {audio} RTP/AVP 97\r\n"
         "a=rtpmap:97 MP4A-LATM/44100/2\r\n",
         0, {{MH_DATATYPE_RTP_MP4A_LATM, 44100}, {MH_DATATYPE_RTP_H264, 90000}}, 0, 0},
        {"H.264 video only", "m=video {video} RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n", 0,
         {{MH_DATATYPE_RTP_H264, 90000}}, 0, 1},
        {"encoding names in any case",
         "m=audio {audio} RTP/AVP 97\r\na=rtpmap:97 MPEG4-GENERIC/48000/1\r\nm=video {video} RTP/AVP 96\r\n"
         "a=rtpmap:96 h264/90000\r\n",
         0, {{MH_DATATYPE_RTP_MPEG4_AUDIO, 48000}, {MH_DATATYPE_RTP_H264, 90000}}, 0, 0},
        {"protected AAC",
         "a=stkmstream:rtsp://keys\r\nm=audio {audio} RTP/AVP 97\r\na=rtpmap:97 enc-mpeg4-generic/48000\r\n"
         "a=fmtp:97 mode=AAC-hbr;ISMACrypIVLength=4\r\n",
         0, {{MH_DATATYPE_RTP_MPEG4_AUDIO_ENCRYPTED, 48000}}, 1, 0},
        {"protected, the mode not ended by ';'",
         "a=stkmstream:rtsp://keys\r\nm=audio {audio} RTP/AVP 97\r\na=rtpmap:97 enc-mpeg4-generic/48000\r\n"
         "a=fmtp:97 ISMACrypIVLength=4;mode=AAC-hbr\r\n",
         0, {{MH_DATATYPE_ENCRYPTED, 48000}}, 1, 0},
        {"unknown encoding", "m=video {video} RTP/AVP 100\r\na=rtpmap:100 VP8/90000\r\n", 0,
         {{MH_DATATYPE_UNMAPPED, 90000}}, 0, 1},
        {"no rtpmap", "m=video {video} RTP/AVP 96\r\na=fmtp:96 packetization-mode=1\r\n", 1, {}, 0, 0},
        {"junk lines", "junk\r\nm=audio {audio} RTP/AVP 14\r\nxx\r\na=rtpmap:14 MPA/90000\r\n", 0,
         {{MH_DATATYPE_RTP_MPA, 90000}}, 1, 0},
        // Values out of range: the medium, or the whole description, refused.
        {"AU sizes of 64 bits",
         "m=audio {audio} RTP/AVP 97\r\na=rtpmap:97 mpeg4-generic/48000/2\r\na=fmtp:97 mode=AAC-hbr;sizelength=64\r\n"
         "m=video {video} RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n",
         0, {{MH_DATATYPE_RTP_H264, 90000}}, 0, 1},
        {"port 65536", "m=video 65536 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n", 1, {}, 0, 0},
        {"payload type 200", "m=video {video} RTP/AVP 200\r\na=rtpmap:200 H264/90000\r\n", 1, {}, 0, 0},
    };
    for (const Case& c : cases) {
        // Drawn anew for each case; a case with one medium simply leaves the other number unused.
        int audio = freePortPair(), video = freePortPair();
        std::string text = withPorts(std::string(header) + c.body, audio, video);
        mh_controller* controller = nullptr;
        ASSERT_EQ(ruda_mhcontrol_create(&controller), 0);
        EXPECT_EQ(ruda_mhcontrol_open_sdpstring(controller, text.c_str()), c.result) << c.name;
        std::vector<Opened> opened = mediaPipelines(controller);
        // Has to be an ASSERT, since the loop below indexes c.expected by the size of opened.
        ASSERT_EQ(opened.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < opened.size(); ++i) {
            EXPECT_EQ(opened[i].datatype, c.expected[i].first) << c.name;
            EXPECT_EQ(opened[i].clockRate, c.expected[i].second) << c.name;
        }
        EXPECT_EQ(controller->output.audio_only, c.audioOnly) << c.name;
        EXPECT_EQ(controller->output.video_only, c.videoOnly) << c.name;
        EXPECT_EQ(ruda_mhcontrol_delete(controller), 0);
    }
}

TEST(SdpElement, HandsTheFmtpOfEachMediumToItsPipeline)
{
    TempDir directory;
    int audio = freePortPair(), video = freePortPair();
    std::string path = directory.file("session.sdp");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // controller opens it. Its lines end in a bare \n, where the cases above use \r\n.
    std::ofstream(path) << withPorts("v=0\nc=IN IP4 127.0.0.1\nm=video {video} RTP/AVP 96\na=rtpmap:96 H264/90000\n"
                                     "a=fmtp:96 packetization-mode=1; sprop-parameter-sets=Z0IAHpWoKA9k,aM48gA==\n"
                                     "m=audio {audio} RTP/AVP 97\na=rtpmap:97 MP4A-LATM/48000/1\n"
                                     "a=fmtp:97 cpresent=0;config=400023103fc0\n",
                                     audio, video);
    mh_controller* controller = nullptr;
    ASSERT_EQ(ruda_mhcontrol_create(&controller), 0);
    ASSERT_EQ(ruda_mhcontrol_open_sdpfile(controller, path.c_str()), 0);
    std::vector<mh_pipeline*> pipelines = pipelinesOf(controller);
    // The description's own pipeline, number 0, and one for each medium; the indexes below depend
    // on it.
    ASSERT_EQ(pipelines.size(), 3u);
    // Each pipeline gets what the description gave up to its medium: audio first.
    EXPECT_STREQ(pipelines[1]->params->audio_fmtp, "97 cpresent=0;config=400023103fc0");
    // Empty although the video section stands first in the text, because the audio pipeline is
    // opened before the video one.
    EXPECT_STREQ(pipelines[1]->params->video_fmtp, "");
    EXPECT_STREQ(pipelines[2]->params->audio_fmtp, "97 cpresent=0;config=400023103fc0");
    // The fmtp text is kept whole, with the payload type in front and only "a=fmtp:" taken off.
    EXPECT_STREQ(pipelines[2]->params->video_fmtp,
                 "96 packetization-mode=1; sprop-parameter-sets=Z0IAHpWoKA9k,aM48gA==");
    EXPECT_EQ(std::string(pipelines[1]->params->port), std::to_string(audio));
    EXPECT_EQ(std::string(pipelines[2]->params->port), std::to_string(video));
    EXPECT_EQ(pipelines[2]->number, 2);
    ruda_mhcontrol_delete(controller);

    LogCapture log;
    ASSERT_EQ(ruda_mhcontrol_create(&controller), 0);
    // A failed open leaves the controller with the caller, who still has to delete it.
    EXPECT_EQ(ruda_mhcontrol_open_sdpfile(controller, directory.file("none.sdp").c_str()), RUDA_ERROR_NOT_FOUND);
    EXPECT_TRUE(log.contains("cannot open"));
    ruda_mhcontrol_delete(controller);
}

}
