/*
 * Checks how session descriptions are loaded, walked and refused. A loaded document has a cursor:
 * ruda_sdp_descriptor_next moves it to the next attribute, and the attribute functions read the
 * one it stands on, so the order of calls matters and walk() rewinds first. Addresses and ports
 * are looked up by kind of medium instead. Loading has two grades of trouble: lines that cannot be
 * read are skipped and logged, while a number out of range refuses the whole text.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ruda_sdp.h"

namespace {

// Holds its own copy of the attribute text, since the document's fields change with every step of
// the cursor.
struct Descriptor {
    int kind;
    std::string attribute;
    bool operator==(const Descriptor& other) const { return kind == other.kind && attribute == other.attribute; }
};

// Leaves the cursor behind the last attribute, so a caller that wants to read one afterwards has
// to rewind.
std::vector<Descriptor> walk(ruda_sdp_document_t* document)
{
    std::vector<Descriptor> seen;
    ruda_sdp_rewind(document);
    while (ruda_sdp_descriptor_next(document) == RUDA_OK)
        seen.push_back({document->media_kind, document->attribute});
    return seen;
}

struct MediaInfo {
    int result;
    std::string address;
    std::string port;
};

// The index counts media of the given kind from 0. Both buffers start empty, so they can be turned
// into strings even when the lookup fails.
MediaInfo mediaInfo(ruda_sdp_document_t* document, int kind, int index = 0)
{
    char address[48] = "", port[8] = "";
    int result = ruda_sdp_get_media_info(document, kind, address, sizeof address, port, sizeof port, index);
    return {result, address, port};
}

TEST(RudaSdp, ReadsADescriptionWrittenByFfmpeg)
{
    ruda_sdp_document_t document{};
    ASSERT_EQ(ruda_sdp_load_file(&document, ORVIK_TEST_DATA_DIR "/rtp/h264_aac.sdp"), RUDA_OK);

    std::vector<Descriptor> expected = {
        {RUDA_SDP_MEDIA_SESSION, "tool:libavformat LIBAVFORMAT_VERSION"},
        {RUDA_SDP_MEDIA_VIDEO, "rtpmap:96 H264/90000"},
        {RUDA_SDP_MEDIA_VIDEO, "fmtp:96 packetization-mode=1; sprop-parameter-sets=Z0LACtkCxOwEQAAAAwBAAAAFA8SJkg==,"
                               "aMuDyyA=; profile-level-id=42C00A"},
        {RUDA_SDP_MEDIA_AUDIO, "rtpmap:97 MPEG4-GENERIC/48000/1"},
        {RUDA_SDP_MEDIA_AUDIO, "fmtp:97 profile-level-id=1;mode=AAC-hbr;sizelength=13;indexlength=3;"
                               "indexdeltalength=3; config=118856E500"},
    };
    EXPECT_EQ(walk(&document), expected);
    EXPECT_EQ(ruda_sdp_descriptor_next(&document), RUDA_ERROR_NOT_FOUND) << "stays after the last";

    MediaInfo video = mediaInfo(&document, RUDA_SDP_MEDIA_VIDEO);
    EXPECT_EQ(video.result, RUDA_OK);
    EXPECT_EQ(video.address, "127.0.0.1");
    EXPECT_EQ(video.port, "40000");
    EXPECT_EQ(mediaInfo(&document, RUDA_SDP_MEDIA_AUDIO).port, "40002");
    // Index 1 asks for a second audio medium, and the file has one.
    EXPECT_EQ(mediaInfo(&document, RUDA_SDP_MEDIA_AUDIO, 1).result, RUDA_ERROR_NOT_FOUND);

    // Two steps from the start pass the session's "tool" and stop at the video's rtpmap.
    ruda_sdp_rewind(&document);
    ASSERT_EQ(ruda_sdp_descriptor_next(&document), RUDA_OK);
    ASSERT_EQ(ruda_sdp_descriptor_next(&document), RUDA_OK);
    EXPECT_EQ(ruda_sdp_attribute_is(&document, "rtpmap"), 1);
    // "rtp" is only the beginning of "rtpmap"; the whole name must match.
    EXPECT_EQ(ruda_sdp_attribute_is(&document, "rtp"), 0);
    int type = 0, rate = 0;
    char encoding[256];
    ASSERT_EQ(ruda_sdp_attribute_get_rtpmap_info(&document, &type, encoding, sizeof encoding, &rate), RUDA_OK);
    EXPECT_EQ(type, 96);
    EXPECT_STREQ(encoding, "H264");
    EXPECT_EQ(rate, 90000);

    ASSERT_EQ(ruda_sdp_descriptor_next(&document), RUDA_OK);
    char value[2048];
    ASSERT_EQ(ruda_sdp_attribute_get_value(&document, value, sizeof value), RUDA_OK);
    // The value starts after the colon, so the payload type is its first part; 22 is the length of
    // the text compared.
    EXPECT_EQ(std::string(value).substr(0, 22), "96 packetization-mode=");
    char small[8];
    // Eight bytes hold seven characters and the terminator. The text is cut to "96 pack", and the
    // error tells the caller that there was more.
    EXPECT_EQ(ruda_sdp_attribute_get_value(&document, small, sizeof small), RUDA_ERROR_TOO_LONG);
    EXPECT_STREQ(small, "96 pack");
    ruda_sdp_release_document(&document);
}

TEST(RudaSdp, SkipsJunkLinesWithOneLogLine)
{
    const std::string text = "v=0\r\n"
                             "this is not SDP\r\n"
                             "c=IN IP4 10.1.2.3/127\r\n"
                             "a=stkmstream:1\r\n"
                             "m=audio 0 RTP/AVP 97\r\n"          // disabled
                             "m=audio 5004 RTP/AVP 97\r\n"
                             "c=IN IP4 239.1.1.1/16\r\n"
                             "A=WRONG\r\n"
                             "m=video many RTP/AVP 96\r\n"       // unreadable port
                             "a=recvonly\r\n"
                             "m=video 5006 RTP/AVP 96\n"
                             "a=rtpmap:96 H264/90000";
    LogCapture log;
    ruda_sdp_document_t document{};
    ASSERT_EQ(ruda_sdp_load_string(&document, text.data(), text.size()), RUDA_OK);
    EXPECT_TRUE(log.contains("3 unreadable line(s) ignored, the first at line 2"));

    MediaInfo audio = mediaInfo(&document, RUDA_SDP_MEDIA_AUDIO);
    EXPECT_EQ(audio.address, "239.1.1.1") << "the medium's own address";
    EXPECT_EQ(audio.port, "5004") << "the disabled medium is passed over";
    MediaInfo video = mediaInfo(&document, RUDA_SDP_MEDIA_VIDEO);
    EXPECT_EQ(video.address, "10.1.2.3") << "the session's address";
    EXPECT_EQ(video.port, "5006");

    std::vector<Descriptor> expected = {{RUDA_SDP_MEDIA_SESSION, "stkmstream:1"},
                                        {RUDA_SDP_MEDIA_AUDIO, "recvonly"},
                                        {RUDA_SDP_MEDIA_VIDEO, "rtpmap:96 H264/90000"}};
    EXPECT_EQ(walk(&document), expected) << "the attribute after an unreadable m= line stays with the last medium";
    // The second attribute is "recvonly", which has no colon.
    ruda_sdp_rewind(&document);
    ruda_sdp_descriptor_next(&document);
    ruda_sdp_descriptor_next(&document);
    // Starts as "x" to show that the call empties the buffer and does not leave it as it was.
    char value[16] = "x";
    EXPECT_EQ(ruda_sdp_attribute_get_value(&document, value, sizeof value), RUDA_OK);
    EXPECT_STREQ(value, "") << "a flag attribute has no value";
    ruda_sdp_release_document(&document);
}

// A different attribute gives RUDA_ERROR_INVALID_ARGUMENT, a malformed mapping RUDA_ERROR; in both
// cases the outputs stay at zero and empty. The channel count in "/44100/2" is not part of the
// rate.
TEST(RudaSdp, RtpmapReadsOnlyWellFormedMappings)
{
    struct Case {
        const char* attribute;
        int result;
        int type;
        const char* encoding;
        int rate;
    } cases[] = {
        {"rtpmap:97 MP4A-LATM/44100/2", RUDA_OK, 97, "MP4A-LATM", 44100},
        {"rtpmap:33 MP2T/90000", RUDA_OK, 33, "MP2T", 90000},
        {"rtpmap:97", RUDA_ERROR, 0, "", 0},
        {"rtpmap:x H264/90000", RUDA_ERROR, 0, "", 0},
        {"rtpmap:96 H264", RUDA_ERROR, 0, "", 0},
        {"rtpmap:96 H264/", RUDA_ERROR, 0, "", 0},
        {"rtpmap:96 /90000", RUDA_ERROR, 0, "", 0},
        {"rtpmap:96 H264/-5", RUDA_ERROR, 0, "", 0},
        {"fmtp:96 H264/90000", RUDA_ERROR_INVALID_ARGUMENT, 0, "", 0},
    };
    for (const Case& c : cases) {
        std::string text = std::string("v=0\nm=video 5000 RTP/AVP 96\na=") + c.attribute + "\n";
        ruda_sdp_document_t document{};
        // Even "rtpmap:x" and "rtpmap:97" load: a mapping that is merely malformed shows up only
        // when it is read.
        ASSERT_EQ(ruda_sdp_load_string(&document, text.data(), text.size()), RUDA_OK);
        ASSERT_EQ(ruda_sdp_descriptor_next(&document), RUDA_OK);
        int type = 0, rate = 0;
        char encoding[16] = "";
        EXPECT_EQ(ruda_sdp_attribute_get_rtpmap_info(&document, &type, encoding, sizeof encoding, &rate), c.result)
            << c.attribute;
        EXPECT_EQ(type, c.type) << c.attribute;
        EXPECT_STREQ(encoding, c.encoding) << c.attribute;
        EXPECT_EQ(rate, c.rate) << c.attribute;
        ruda_sdp_release_document(&document);
    }
}

// A number out of its range refuses the whole description, with its line: an
// "m=" line that was only skipped let its attributes pass to the medium before.
TEST(RudaSdp, RefusesNumbersOutOfRangeNamingTheLine)
{
    // The first four sit on the edge of what is allowed: port 65535, port 0, payload type 127, and
    // a protocol whose format is a word and not a number. Of the refused ones, "65534/3" has a
    // valid port and a valid count, but three ports from 65534 run past 65535.
    const struct {
        const char* line;
        const char* logged; // empty: read
    } cases[] = {
        {"m=video 65535 RTP/AVP 96", ""},
        {"m=video 0 RTP/AVP 0 127", ""},
        {"m=video 5000/2 RTP/AVP 96", ""},
        {"m=application 9 UDP/TLS/DTLS webrtc-datachannel", ""},
        {"m=video 65536 RTP/AVP 96", "line 3: port \"65536\" is not a number from 0 to 65535"},
        {"m=video -5 RTP/AVP 96", "line 3: port \"-5\""},
        {"m=video 5000/0 RTP/AVP 96", "number of ports \"0\""},
        {"m=video 65534/3 RTP/AVP 96", "number of ports \"3\""},
        {"m=video 5000 RTP/AVP 200", "payload type \"200\" is not a number from 0 to 127"},
        {"m=video 5000 RTP/AVP 96 128", "payload type \"128\""},
        {"a=rtpmap:200 H264/90000", "rtpmap payload type \"200\""},
        {"a=fmtp:-1 mode=AAC-hbr", "fmtp payload type \"-1\""},
    };
    for (const auto& c : cases) {
        std::string text = std::string("v=0\nc=IN IP4 10.0.0.1\n") + c.line + "\na=rtpmap:96 H264/90000\n";
        // A new capture for each case, so a message from an earlier one cannot satisfy the check.
        LogCapture log;
        ruda_sdp_document_t document{};
        int expected = *c.logged ? RUDA_ERROR : RUDA_OK;
        EXPECT_EQ(ruda_sdp_load_string(&document, text.data(), text.size()), expected) << c.line;
        if (*c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.line;
            EXPECT_TRUE(log.contains("the description is refused")) << c.line;
            EXPECT_EQ(ruda_sdp_descriptor_next(&document), RUDA_ERROR_INVALID_ARGUMENT) << "nothing loaded";
        }
        ruda_sdp_release_document(&document);
    }
}

TEST(RudaSdp, RefusesWhatIsNoDescription)
{
    LogCapture log;
    ruda_sdp_document_t document{};
    const std::string junk = "GET / HTTP/1.1\r\nHost: example\r\n";
    EXPECT_EQ(ruda_sdp_load_string(&document, junk.data(), junk.size()), RUDA_ERROR);
    EXPECT_EQ(ruda_sdp_load_string(&document, "", 0), RUDA_ERROR);
    EXPECT_EQ(ruda_sdp_descriptor_next(&document), RUDA_ERROR_INVALID_ARGUMENT) << "nothing loaded";
    // One byte over the limit. The content is no description either, so the result shows that the
    // size is what decides.
    std::string huge(RUDA_SDP_MAX_SIZE + 1, 'a');
    EXPECT_EQ(ruda_sdp_load_string(&document, huge.data(), huge.size()), RUDA_ERROR_TOO_LONG);
    EXPECT_EQ(ruda_sdp_load_file(&document, ORVIK_TEST_DATA_DIR "/rtp/missing.sdp"), RUDA_ERROR_NOT_FOUND);
    EXPECT_TRUE(log.contains("no session description"));
    // Release is also called on a document that never loaded anything.
    ruda_sdp_release_document(&document);
}

}
