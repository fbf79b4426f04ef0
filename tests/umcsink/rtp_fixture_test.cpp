// Streams recorded from ffmpeg's RTP packetisers, replayed over loopback and
// compared with what ffmpeg extracts from the same sources.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "UmcSinkTestSupport.h"

namespace {

const std::string kData = ORVIK_TEST_DATA_DIR "/rtp/";

uint32_t timestampOf(const Bytes& rtp)
{
    return static_cast<uint32_t>(rtp[4] << 24 | rtp[5] << 16 | rtp[6] << 8 | rtp[7]);
}

// The first sender report of the RTCP port, as (RTP timestamp, NTP time).
std::pair<uint32_t, double> firstReport(const std::vector<Datagram>& datagrams, int rtcpPort)
{
    for (const Datagram& datagram : datagrams) {
        const Bytes& b = datagram.bytes;
        if (datagram.destinationPort == rtcpPort && b.size() >= 28 && b[1] == 200) {
            uint32_t msw = static_cast<uint32_t>(b[8] << 24 | b[9] << 16 | b[10] << 8 | b[11]);
            uint32_t lsw = static_cast<uint32_t>(b[12] << 24 | b[13] << 16 | b[14] << 8 | b[15]);
            return {timestampOf(Bytes(b.begin() + 12, b.end())), msw + lsw / 4294967296.0};
        }
    }
    return {0, 0.0};
}

std::vector<Unit> unitsOfKind(const umc_session* session, bool video)
{
    std::vector<Unit> units = unitsOf(session);
    units.erase(std::remove_if(units.begin(), units.end(), [&](const Unit& unit) { return unit.video != video; }),
                units.end());
    return units;
}

// The NAL unit each output packet carries after its parameter-set prefix.
std::vector<Bytes> nalUnitsOf(const std::vector<Unit>& units)
{
    std::vector<Bytes> nals;
    for (const Unit& unit : units) {
        std::vector<Bytes> parts = annexBUnits(unit.bytes);
        nals.push_back(parts.empty() ? Bytes() : parts.back());
    }
    return nals;
}

// Start indexes of runs of equal time stamps.
std::vector<size_t> groupStarts(const std::vector<Unit>& units)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < units.size(); ++i) {
        if (i == 0 || units[i].timeStamp != units[i - 1].timeStamp)
            starts.push_back(i);
    }
    return starts;
}

// Access units the recording carries: ffmpeg leaves the last ones of its
// source unsent. Its AU headers are 16 bits (sizelength 13, indexlength 3).
size_t recordedAccessUnits(const Replay& replay, uint8_t payloadType)
{
    size_t count = 0;
    for (const Datagram& datagram : replay.datagrams()) {
        if (replay.isMedia(datagram) && (datagram.bytes[1] & 0x7F) == payloadType)
            count += (datagram.bytes[12] << 8 | datagram.bytes[13]) / 16u;
    }
    return count;
}

class RtpFixtures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadSinkPlugin(); }
    void SetUp() override { ASSERT_EQ(ruda_mhcontrol_create(&controller), 0); }
    void TearDown() override { ruda_mhcontrol_delete(controller); }
    mh_controller* controller = nullptr;
};

TEST_F(RtpFixtures, H264AndAacMatchFfmpegsExtraction)
{
    Replay replay(kData + "h264_aac.sdp", kData + "h264_aac.pcap");
    ASSERT_EQ(ruda_mhcontrol_open_sdpstring(controller, replay.sdp().c_str()), 0);
    umc_session* session = nullptr;
    ASSERT_TRUE(replay.prime([&] {
        session = sessionInMode(UMC_MODE_PUSH_ES);
        return session && !unitsOfKind(session, true).empty() && !unitsOfKind(session, false).empty();
    }));
    std::vector<Unit> audioConfig = unitsOfKind(session, false);
    EXPECT_EQ(audioConfig[0].bytes, (Bytes{0x11, 0x88, 0x56, 0xE5, 0x00})) << "the fmtp's config before any unit";
    EXPECT_EQ(audioConfig[0].code, 0x90000u);
    umc_probe_reset(session);

    replay.send();
    std::vector<Bytes> expectedNals = annexBUnits(readFile(kData + "video.h264"));
    std::vector<Bytes> expectedAus = adtsUnits(readFile(kData + "audio.aac"));
    ASSERT_EQ(expectedNals.size(), 15u);
    ASSERT_EQ(expectedAus.size(), 48u);
    expectedAus.resize(recordedAccessUnits(replay, 97));
    ASSERT_EQ(expectedAus.size(), 40u);
    ASSERT_TRUE(waitUntil([&] {
        return unitsOfKind(session, true).size() >= expectedNals.size() &&
               unitsOfKind(session, false).size() >= expectedAus.size();
    }, 10000));

    std::vector<Unit> video = unitsOfKind(session, true);
    EXPECT_EQ(nalUnitsOf(video), expectedNals) << "single NAL units, STAP-A and FU-A";
    for (const Unit& unit : video)
        EXPECT_EQ(unit.code, 0x20u);
    // One time stamp per frame, spaced as ffmpeg's packet times, in NTP time.
    std::vector<double> frameTimes = framecrcTimes(kData + "video.framecrc");
    std::vector<size_t> frames = groupStarts(video);
    ASSERT_EQ(frames.size(), frameTimes.size());
    for (size_t f = 0; f < frames.size(); ++f)
        EXPECT_NEAR(video[frames[f]].timeStamp - video[0].timeStamp, frameTimes[f] - frameTimes[0], 1e-6) << f;
    int videoPort = -1;
    for (const Datagram& datagram : replay.datagrams()) {
        if (replay.isMedia(datagram) && (datagram.bytes[1] & 0x7F) == 96) {
            videoPort = datagram.destinationPort;
            auto [reportRtp, reportNtp] = firstReport(replay.datagrams(), videoPort + 1);
            double expected = reportNtp + static_cast<int32_t>(timestampOf(datagram.bytes) - reportRtp) / 90000.0;
            EXPECT_NEAR(video[0].timeStamp, expected, 1e-6);
            break;
        }
    }

    std::vector<Unit> audio = unitsOfKind(session, false);
    std::vector<Bytes> aus;
    for (const Unit& unit : audio)
        aus.push_back(unit.bytes);
    EXPECT_EQ(aus, expectedAus) << "access units out of the AU-header sections";
    // Every unit of a payload carries the payload's time: that of its first unit.
    std::vector<double> auTimes = framecrcTimes(kData + "audio.framecrc");
    for (size_t start : groupStarts(audio))
        EXPECT_NEAR(audio[start].timeStamp - audio[0].timeStamp, auTimes[start] - auTimes[0], 1e-6) << start;

    size_t decoders = 0;
    for (size_t i = 0; i < umc_probe_session_count(); ++i)
        decoders += umc_probe_session(i)->mode == UMC_MODE_PUSH_ES;
    EXPECT_EQ(decoders, 1u) << "audio and video share the controller's stream sink";

    // The decoder makes pictures and sound of the units.
    umc_probe_playback counts{};
    EXPECT_TRUE(waitUntil([&] {
        umc_probe_get_playback(session, &counts);
        return counts.pictures > 0 && counts.sound_frames > 0;
    }, 10000)) << counts.pictures << " pictures, " << counts.sound_frames << " sample frames";
}

TEST_F(RtpFixtures, LatmMatchesFfmpegsExtraction)
{
    Replay replay(kData + "latm.sdp", kData + "latm.pcap");
    ASSERT_EQ(ruda_mhcontrol_open_sdpstring(controller, replay.sdp().c_str()), 0);
    EXPECT_EQ(controller->output.audio_only, 1);
    umc_session* session = nullptr;
    ASSERT_TRUE(replay.prime([&] {
        session = sessionInMode(UMC_MODE_PUSH_ES);
        return session && umc_probe_unit_count(session) > 0;
    }));
    EXPECT_EQ(session->audio_only, 1);
    // The configuration travels on a stream of its own, beside the payloads.
    ASSERT_TRUE(waitUntil([&] {
        std::vector<Unit> units = unitsOf(session);
        return std::any_of(units.begin(), units.end(), [](const Unit& unit) { return unit.code == 0x9990000u; });
    }));
    std::vector<Unit> primed = unitsOf(session);
    Unit config = *std::find_if(primed.begin(), primed.end(), [](const Unit& unit) { return unit.code == 0x9990000u; });
    EXPECT_EQ(config.timeStamp, MH_TIME_CONFIGURATION);
    EXPECT_EQ(config.bytes, (Bytes{0x40, 0x00, 0x23, 0x10, 0x3F, 0xC0}));
    umc_probe_reset(session);

    replay.send();
    std::vector<Bytes> expectedAus = adtsUnits(readFile(kData + "audio.aac"));
    ASSERT_TRUE(waitUntil([&] { return umc_probe_unit_count(session) >= expectedAus.size(); }, 10000));
    std::vector<Unit> units = unitsOf(session);
    std::vector<double> auTimes = framecrcTimes(kData + "audio.framecrc");
    ASSERT_EQ(units.size(), expectedAus.size());
    for (size_t i = 0; i < units.size(); ++i) {
        EXPECT_EQ(units[i].code, 0xB0000u);
        // The payload whole: PayloadLengthInfo, then the access unit.
        const Bytes& payload = units[i].bytes;
        size_t at = 0, length = 0;
        while (at < payload.size() && payload[at] == 0xFF)
            length += payload[at++];
        ASSERT_LT(at, payload.size());
        length += payload[at++];
        EXPECT_EQ(Bytes(payload.begin() + static_cast<long>(at), payload.end()), expectedAus[i]) << i;
        EXPECT_EQ(payload.size() - at, length) << i;
        EXPECT_NEAR(units[i].timeStamp - units[0].timeStamp, auTimes[i] - auTimes[0], 1e-6) << i;
    }
    // The payloads decode with the configuration that came apart.
    umc_probe_playback counts{};
    EXPECT_TRUE(waitUntil([&] {
        umc_probe_get_playback(session, &counts);
        return counts.sound_frames >= 1024 * (expectedAus.size() - 2);
    }, 10000)) << counts.sound_frames << " sample frames";
    EXPECT_EQ(counts.decode_errors, 0u);
}

TEST_F(RtpFixtures, TransportStreamOverRtpReachesThePushSinkUnchanged)
{
    Replay replay(kData + "mp2t.sdp", kData + "mp2t.pcap");
    std::string sdp = replay.sdp();
    size_t at = sdp.find("m=video ") + 8;
    std::string port = sdp.substr(at, sdp.find(' ', at) - at);
    ASSERT_EQ(ruda_mhcontrol_open_udp(controller, ("127.0.0.1 " + port).c_str()), 0);
    umc_session* session = nullptr;
    ASSERT_TRUE(replay.prime([&] {
        session = sessionInMode(UMC_MODE_PUSH_TS);
        return session && umc_probe_stream_bytes(session) > 0;
    }));
    EXPECT_EQ(session->bytestream_input, 1) << "the pipeline's input is a byte stream (an address)";
    umc_probe_reset(session);

    replay.send();
    Bytes expected;
    for (const Datagram& datagram : replay.datagrams()) {
        if (replay.isMedia(datagram))
            expected.insert(expected.end(), datagram.bytes.begin() + 12, datagram.bytes.end());
    }
    ASSERT_EQ(expected.size() % 188, 0u);
    ASSERT_TRUE(waitUntil([&] { return umc_probe_stream_bytes(session) >= expected.size(); }, 10000));
    Bytes received(expected.size());
    EXPECT_EQ(umc_probe_stream_copy(session, received.data(), received.size()), expected.size());
    EXPECT_EQ(received, expected);
    for (size_t i = 0; i < received.size(); i += 188)
        ASSERT_EQ(received[i], 0x47) << i;
}

// Lost and reordered fragments, truncated headers, RTCP types nobody uses and
// junk lines in the description: dropped with a log line, the rest flows.
TEST_F(RtpFixtures, DamagedStreamKeepsFlowing)
{
    LogCapture log;
    Replay replay(kData + "h264_aac.sdp", kData + "h264_aac.pcap");
    std::string sdp = replay.sdp();
    sdp.insert(sdp.find("m=video"), "this line is junk\r\n");
    ASSERT_EQ(ruda_mhcontrol_open_sdpstring(controller, sdp.c_str()), 0);
    umc_session* session = nullptr;
    ASSERT_TRUE(replay.prime([&] {
        session = sessionInMode(UMC_MODE_PUSH_ES);
        return session && !unitsOfKind(session, true).empty() && !unitsOfKind(session, false).empty();
    }));
    umc_probe_reset(session);

    // The FU-A fragments of the two key frames (NAL type 5): the first loses
    // its second fragment, the second gets its second and third swapped.
    std::vector<std::vector<size_t>> keyFrames;
    uint32_t lastTimestamp = 0;
    int videoPort = -1;
    for (size_t i = 0; i < replay.datagrams().size(); ++i) {
        const Datagram& datagram = replay.datagrams()[i];
        const Bytes& b = datagram.bytes;
        if (!replay.isMedia(datagram) || (b[1] & 0x7F) != 96 || (b[12] & 0x1F) != 28 || (b[13] & 0x1F) != 5)
            continue;
        videoPort = datagram.destinationPort;
        if (keyFrames.empty() || timestampOf(b) != lastTimestamp)
            keyFrames.emplace_back();
        keyFrames.back().push_back(i);
        lastTimestamp = timestampOf(b);
    }
    ASSERT_EQ(keyFrames.size(), 2u);
    ASSERT_GE(keyFrames[1].size(), 3u);
    size_t lost = keyFrames[0][1], swappedFirst = keyFrames[1][1], swappedSecond = keyFrames[1][2];
    std::string text = replay.sdp();
    size_t at = text.find("m=video ") + 8;
    int rtpPort = std::stoi(text.substr(at, text.find(' ', at) - at));
    ASSERT_EQ(replay.port(rtpPort), videoPort);

    replay.send(
        [&](size_t index, const Datagram&) { return index == lost || index == swappedFirst; },
        [&](size_t index, UdpSender& sender) {
            if (index == swappedSecond + 1)
                sender.send(rtpPort, replay.datagrams()[swappedFirst].bytes);
            if (index == 3) {
                sender.send(rtpPort, {0x80, 96, 0, 1, 0});  // header cut short
                sender.send(rtpPort, {0x80, 96});
                sender.send(rtpPort + 1, rtcpPacket(204, 16)); // APP
            }
        });

    std::vector<Bytes> expectedNals;
    for (const Bytes& nal : annexBUnits(readFile(kData + "video.h264"))) {
        if ((nal[0] & 0x1F) != 5)
            expectedNals.push_back(nal);
    }
    ASSERT_TRUE(waitUntil([&] {
        return unitsOfKind(session, true).size() >= expectedNals.size() &&
               umc_probe_unit_count(session) >= expectedNals.size() + recordedAccessUnits(replay, 97);
    }, 10000)) << unitsOfKind(session, true).size() << " video and " << unitsOfKind(session, false).size()
                << " audio units";
    EXPECT_EQ(nalUnitsOf(unitsOfKind(session, true)), expectedNals) << "every unit but the two damaged key frames";
    EXPECT_EQ(controller->stopping, 0);
    EXPECT_TRUE(log.contains("FU-A fragment lost"));
    EXPECT_TRUE(log.contains("FU-A fragment without its start dropped"));
    EXPECT_TRUE(log.contains("truncated RTP header"));
    EXPECT_TRUE(log.contains("RTCP packet type 204 ignored"));
    EXPECT_TRUE(log.contains("unreadable line"));
}

}
