// Sessions recorded from ffmpeg's RTP senders (tools/make-rtp-fixtures),
// replayed to the pipeline as the sender sent them (from the first datagram,
// with its own timing, nothing primed), and compared unit by unit, bytes and
// times, with what ffmpeg's RTP receiver extracted from the same recording.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "UmcSinkTestSupport.h"

namespace {

const std::string kData = ORVIK_TEST_DATA_DIR "/rtp/";

// The sender's reports carry microseconds of NTP time against whole ticks of
// RTP time; after a report the two receivers may round a time to ticks on
// either side.
const double kTickTolerance = 1.0;
// Until a stream's first report is read (it comes on a socket of its own, a
// few microseconds after the first packets, which a loaded machine may read
// first), its packets are timed by the arrival of the first; the report then
// moves the stream onto the session's time line by that arrival's jitter.
// Packets sent within this long after the report may be among them: a
// machine loaded with sanitized test runs has been seen to read the report
// some 30 ms after packets sent 50 ms later.
const double kEarlySeconds = 0.25;

std::string readText(const std::string& path)
{
    Bytes bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The port of a medium ("video", "audio") in a description.
int mediaPort(const std::string& sdp, const std::string& media)
{
    size_t at = sdp.find("m=" + media + " ");
    if (at == std::string::npos)
        return -1;
    at += media.size() + 3;
    return std::stoi(sdp.substr(at, sdp.find(' ', at) - at));
}

uint32_t timestampOf(const Bytes& rtp)
{
    return static_cast<uint32_t>(rtp[4] << 24 | rtp[5] << 16 | rtp[6] << 8 | rtp[7]);
}

// RTP clock ticks from a stream's first packet to the last one sent within
// kEarlySeconds after its first sender report.
int64_t earlyTicks(const std::vector<Datagram>& datagrams, int mediaPort)
{
    double report = -1.0;
    for (const Datagram& datagram : datagrams) {
        if (datagram.destinationPort == mediaPort + 1 && datagram.bytes.size() >= 8 && datagram.bytes[1] == 200) {
            report = datagram.time;
            break;
        }
    }
    int64_t ticks = 0;
    bool first = true;
    uint32_t firstTimestamp = 0;
    for (const Datagram& datagram : datagrams) {
        if (datagram.destinationPort != mediaPort || datagram.bytes.size() < 12)
            continue;
        if (first)
            firstTimestamp = timestampOf(datagram.bytes);
        first = false;
        if (datagram.time <= report + kEarlySeconds)
            ticks = std::max<int64_t>(ticks, static_cast<int32_t>(timestampOf(datagram.bytes) - firstTimestamp));
    }
    return ticks;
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

// Times of the first unit of each run of equal time stamps (a frame).
std::vector<double> frameTimes(const std::vector<Unit>& units)
{
    std::vector<double> times;
    for (size_t i = 0; i < units.size(); ++i) {
        if (i == 0 || units[i].timeStamp != units[i - 1].timeStamp)
            times.push_back(units[i].timeStamp);
    }
    return times;
}

std::vector<double> timesOf(const std::vector<Unit>& units)
{
    std::vector<double> times;
    for (const Unit& unit : units)
        times.push_back(unit.timeStamp);
    return times;
}

// Our times (seconds) against the receiver's (ticks), each from the last;
// those of the first earlyTicks of the stream within kEarlySeconds.
void expectSameTimes(const std::vector<double>& ours, const std::string& framecrc, int64_t earlyTicks,
                     const char* what)
{
    int rate = 0;
    std::vector<int64_t> theirs = framecrcTicks(framecrc, &rate);
    ASSERT_GT(rate, 0) << framecrc;
    ASSERT_EQ(ours.size(), theirs.size()) << what;
    for (size_t i = 0; i < ours.size(); ++i) {
        bool early = theirs[i] - theirs.front() <= earlyTicks;
        EXPECT_NEAR((ours[i] - ours.back()) * rate, static_cast<double>(theirs[i] - theirs.back()),
                    early ? kEarlySeconds * rate : kTickTolerance)
            << what << " " << i;
    }
}

// What ffmpeg's receiver extracted from a session, and how much of each
// stream may have come before its first report.
struct Extracted {
    explicit Extracted(const std::string& session)
        : name(session), nals(annexBUnits(readFile(kData + session + ".video.h264"))),
          aus(adtsUnits(readFile(kData + session + ".audio.aac")))
    {
        std::vector<Datagram> datagrams = readPcap(kData + session + ".pcap");
        std::string sdp = readText(kData + session + ".sdp");
        videoEarly = earlyTicks(datagrams, mediaPort(sdp, "video"));
        audioEarly = earlyTicks(datagrams, mediaPort(sdp, "audio"));
    }
    std::string name;
    std::vector<Bytes> nals;
    std::vector<Bytes> aus;
    int64_t videoEarly = 0;
    int64_t audioEarly = 0;
};

// The SDP's parameter sets, then every NAL unit the receiver extracted, each
// frame at the receiver's time.
void expectVideoAsExtracted(const umc_session* session, const Extracted& ffmpeg)
{
    std::vector<Unit> video = unitsOfKind(session, true);
    std::vector<Bytes> nals = nalUnitsOf(video);
    ASSERT_EQ(nals.size(), ffmpeg.nals.size() + 2) << ffmpeg.name;
    EXPECT_EQ(nals[0], ffmpeg.nals[0]) << "the SDP's sequence parameter set";
    EXPECT_EQ(nals[1], ffmpeg.nals[1]) << "the SDP's picture parameter set";
    EXPECT_TRUE(std::equal(nals.begin() + 2, nals.end(), ffmpeg.nals.begin())) << ffmpeg.name;
    for (const Unit& unit : video)
        EXPECT_EQ(unit.code, 0x20u);
    expectSameTimes(frameTimes(video), kData + ffmpeg.name + ".video.framecrc", ffmpeg.videoEarly, "video frame");
}

// The fmtp's configuration, then every access unit, each at the receiver's time.
void expectAudioAsExtracted(const umc_session* session, const Extracted& ffmpeg, const Bytes& config)
{
    std::vector<Unit> audio = unitsOfKind(session, false);
    ASSERT_EQ(audio.size(), ffmpeg.aus.size() + 1) << ffmpeg.name;
    EXPECT_EQ(audio[0].bytes, config) << "the configuration before any unit";
    std::vector<Bytes> aus;
    for (size_t i = 1; i < audio.size(); ++i) {
        EXPECT_EQ(audio[i].code, 0x90000u);
        aus.push_back(audio[i].bytes);
    }
    EXPECT_TRUE(aus == ffmpeg.aus) << ffmpeg.name;
    expectSameTimes(timesOf(std::vector<Unit>(audio.begin() + 1, audio.end())),
                    kData + ffmpeg.name + ".audio.framecrc", ffmpeg.audioEarly, "access unit");
}

class RtpFixtures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadSinkPlugin(); }
    void SetUp() override { ASSERT_EQ(ruda_mhcontrol_create(&controller), 0); }
    void TearDown() override { ruda_mhcontrol_delete(controller); }

    // Opens the session's description and replays it.
    umc_session* play(Replay& replay, const std::function<void(size_t, UdpSender&)>& extra = nullptr,
                      const std::function<bool(size_t, const Datagram&)>& skip = nullptr)
    {
        EXPECT_EQ(ruda_mhcontrol_open_sdpstring(controller, replay.sdp().c_str()), 0);
        replay.send(skip, extra);
        return sessionInMode(UMC_MODE_PUSH_ES);
    }
    // Waits until the session holds that many video and audio units.
    static bool waitForUnits(const umc_session* session, size_t video, size_t audio)
    {
        return waitUntil([&] {
            return unitsOfKind(session, true).size() >= video && unitsOfKind(session, false).size() >= audio;
        }, 10000);
    }
    // Both media of a session as the receiver extracted them.
    static void expectAsExtracted(const umc_session* session, const Extracted& ffmpeg, const Bytes& audioConfig)
    {
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(waitForUnits(session, ffmpeg.nals.size() + 2, ffmpeg.aus.size() + 1))
            << unitsOfKind(session, true).size() << " video and " << unitsOfKind(session, false).size()
            << " audio units";
        expectVideoAsExtracted(session, ffmpeg);
        expectAudioAsExtracted(session, ffmpeg, audioConfig);
    }

    mh_controller* controller = nullptr;
};

// Moving pictures (FU-A at 600 bytes) and AAC of several access units a
// packet, one a frame (1024 samples) after the other.
TEST_F(RtpFixtures, H264AndAacMatchFfmpegsReceiver)
{
    Extracted ffmpeg("h264_aac");
    ASSERT_EQ(ffmpeg.nals.size(), 85u);
    ASSERT_EQ(ffmpeg.aus.size(), 280u);
    Replay replay(kData + "h264_aac.sdp", kData + "h264_aac.pcap");
    umc_session* session = play(replay);
    expectAsExtracted(session, ffmpeg, {0x11, 0x88, 0x56, 0xE5, 0x00});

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

// A still picture (P slices of a few bytes, one sender report in all) and
// 256 kb/s AAC at 400-byte packets, every access unit in fragments.
TEST_F(RtpFixtures, StillPictureAndFragmentedAacMatchFfmpegsReceiver)
{
    Extracted ffmpeg("still_aac256");
    ASSERT_EQ(ffmpeg.nals.size(), 157u);
    ASSERT_EQ(std::count_if(ffmpeg.nals.begin(), ffmpeg.nals.end(), [](const Bytes& nal) { return nal.size() < 9; }),
              148);
    ASSERT_EQ(ffmpeg.aus.size(), 282u);
    Replay replay(kData + "still_aac256.sdp", kData + "still_aac256.pcap");
    expectAsExtracted(play(replay), ffmpeg, {0x11, 0x90, 0x56, 0xE5, 0x00});
}

TEST_F(RtpFixtures, LatmMatchesFfmpegsReceiver)
{
    Replay replay(kData + "latm.sdp", kData + "latm.pcap");
    umc_session* session = play(replay);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(controller->output.audio_only, 1);
    EXPECT_EQ(session->audio_only, 1);
    std::vector<Bytes> expected = adtsUnits(readFile(kData + "latm.audio.aac"));
    ASSERT_EQ(expected.size(), 283u);
    ASSERT_TRUE(waitUntil([&] { return umc_probe_unit_count(session) >= expected.size() + 1; }, 10000));

    // The configuration travels on a stream of its own, beside the payloads.
    std::vector<Unit> units = unitsOf(session);
    auto config = std::find_if(units.begin(), units.end(), [](const Unit& unit) { return unit.code == 0x9990000u; });
    ASSERT_NE(config, units.end());
    EXPECT_EQ(config->timeStamp, MH_TIME_CONFIGURATION);
    EXPECT_EQ(config->bytes, (Bytes{0x40, 0x00, 0x23, 0x10, 0x3F, 0xC0}));
    units.erase(config);
    ASSERT_EQ(units.size(), expected.size());
    for (size_t i = 0; i < units.size(); ++i) {
        EXPECT_EQ(units[i].code, 0xB0000u);
        // The payload whole: PayloadLengthInfo, then the access unit.
        const Bytes& payload = units[i].bytes;
        size_t at = 0, length = 0;
        while (at < payload.size() && payload[at] == 0xFF)
            length += payload[at++];
        ASSERT_LT(at, payload.size());
        length += payload[at++];
        EXPECT_EQ(Bytes(payload.begin() + static_cast<long>(at), payload.end()), expected[i]) << i;
        EXPECT_EQ(payload.size() - at, length) << i;
    }
    expectSameTimes(timesOf(units), kData + "latm.audio.framecrc",
                    earlyTicks(replay.datagrams(), mediaPort(readText(kData + "latm.sdp"), "audio")), "access unit");
    // Every payload decodes with the configuration that came apart, also
    // those that overtook it on their own stream. The sound output plays in
    // real time, so on a loaded machine the last frames are decoded well
    // after the replay ended.
    umc_probe_playback counts{};
    EXPECT_TRUE(waitUntil([&] {
        umc_probe_get_playback(session, &counts);
        return counts.sound_frames >= 1024 * expected.size();
    }, 30000)) << counts.sound_frames << " sample frames " << counts.units << " units " << counts.units_dropped << " dropped";
    EXPECT_EQ(counts.decode_errors, 0u);
}

// LATM payloads that reach the decoder before their configuration wait for
// it instead of being lost.
TEST(LatmSession, PayloadsAheadOfTheirConfigurationDecodeOnceItComes)
{
    std::vector<Bytes> units = adtsUnits(readFile(kData + "latm.audio.aac"));
    ASSERT_GE(units.size(), 20u);
    units.resize(20);
    umc_probe_set_audio_output("null");
    umc_session* session = nullptr;
    ASSERT_EQ(umc_session_create(&session), 1);
    session->mode = UMC_MODE_PUSH_ES;
    session->audio_only = 1;
    ASSERT_EQ(umc_session_start(session), 1);
    auto pushPayload = [&](size_t i) {
        Bytes payload;
        for (size_t left = units[i].size(); ; left -= 255) {
            payload.push_back(static_cast<uint8_t>(std::min<size_t>(left, 255)));
            if (left < 255)
                break;
        }
        payload.insert(payload.end(), units[i].begin(), units[i].end());
        umc_session_push_audiodata(session, 0xB0000u, payload.data(), payload.size(), i * 1024 / 48000.0);
    };
    for (size_t i = 0; i < 3; ++i)
        pushPayload(i);
    const Bytes config{0x40, 0x00, 0x23, 0x10, 0x3F, 0xC0};
    umc_session_push_audiodata(session, 0x9990000u, config.data(), config.size(), MH_TIME_CONFIGURATION);
    for (size_t i = 3; i < units.size(); ++i)
        pushPayload(i);
    umc_probe_playback counts{};
    EXPECT_TRUE(waitUntil([&] {
        umc_probe_get_playback(session, &counts);
        return counts.sound_frames >= 1024 * units.size();
    }, 30000)) << counts.sound_frames << " sample frames";
    EXPECT_EQ(counts.decode_errors, 0u);
    umc_probe_set_audio_output("");
    umc_session_delete(session);
}

// Its units are the transport-stream bytes of the payloads themselves: every
// one, from the first datagram.
TEST_F(RtpFixtures, TransportStreamOverRtpReachesThePushSinkFromTheFirstPacket)
{
    Replay replay(kData + "mp2t.sdp", kData + "mp2t.pcap");
    int port = mediaPort(replay.sdp(), "video");
    ASSERT_EQ(ruda_mhcontrol_open_udp(controller, ("127.0.0.1 " + std::to_string(port)).c_str()), 0);
    replay.send();
    umc_session* session = sessionInMode(UMC_MODE_PUSH_TS);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->bytestream_input, 1) << "the pipeline's input is a byte stream (an address)";
    Bytes expected;
    for (const Datagram& datagram : replay.datagrams()) {
        if (replay.isMedia(datagram))
            expected.insert(expected.end(), datagram.bytes.begin() + 12, datagram.bytes.end());
    }
    ASSERT_EQ(expected.size() % 188, 0u);
    ASSERT_TRUE(waitUntil([&] { return umc_probe_stream_bytes(session) >= expected.size(); }, 10000));
    EXPECT_EQ(umc_probe_stream_bytes(session), expected.size());
    Bytes received(expected.size());
    EXPECT_EQ(umc_probe_stream_copy(session, received.data(), received.size()), expected.size());
    EXPECT_TRUE(received == expected);
}

// Datagrams that are not the session's, between its packets: a short one of
// a payload type nothing takes, one of another sender, one larger than any
// datagram the sources take, and another sender's reports. Each is dropped
// with a log line; the session's units and times stay those of the receiver.
TEST_F(RtpFixtures, StrayDatagramsAndAForeignReportChangeNothing)
{
    LogCapture log;
    Replay replay(kData + "still_aac256.sdp", kData + "still_aac256.pcap");
    int video = mediaPort(replay.sdp(), "video"), audio = mediaPort(replay.sdp(), "audio");
    RtpFields stray;
    stray.payloadType = 34;
    stray.ssrc = 0x0BADF00D;
    RtpFields other;
    other.ssrc = 0x0BADF00D;
    umc_session* session = play(replay, [&](size_t index, UdpSender& sender) {
        if (index == 20)
            sender.send(video, rtpPacket(stray, Bytes(20, 0)));
        if (index == 40)
            sender.send(video, rtpPacket(other, {0x65, 1, 2, 3}));
        if (index == 60) {
            sender.send(video + 1, senderReport(12345, 3000000000.0, 0x0BADF00D));
            sender.send(audio + 1, senderReport(12345, 3000000000.0, 0x0BADF00D));
        }
        if (index == 80)
            sender.send(audio, Bytes(9000, 0x80));
    });
    expectAsExtracted(session, Extracted("still_aac256"), {0x11, 0x90, 0x56, 0xE5, 0x00});
    EXPECT_EQ(controller->stopping, 0);
    EXPECT_TRUE(log.contains("packet of payload type 34, which nothing here takes, dropped"));
    EXPECT_TRUE(log.contains("packet of SSRC 0badf00d"));
    EXPECT_TRUE(log.contains("sender report of SSRC 0badf00d"));
    EXPECT_TRUE(log.contains("datagram of 9000 bytes on port " + std::to_string(audio) + " dropped"));
}

// Lost and reordered fragments, truncated headers, RTCP types nobody uses and
// junk lines in the description: dropped with a log line, the rest flows.
TEST_F(RtpFixtures, DamagedStreamKeepsFlowing)
{
    LogCapture log;
    Replay replay(kData + "h264_aac.sdp", kData + "h264_aac.pcap");
    std::string sdp = replay.sdp();
    sdp.insert(sdp.find("m=video"), "this line is junk\r\n");
    int rtpPort = mediaPort(sdp, "video");

    // The FU-A fragments of the first two key frames (NAL type 5): the first
    // loses its second fragment, the second gets its second and third swapped.
    std::vector<std::vector<size_t>> keyFrames;
    uint32_t lastTimestamp = 0;
    for (size_t i = 0; i < replay.datagrams().size(); ++i) {
        const Datagram& datagram = replay.datagrams()[i];
        const Bytes& b = datagram.bytes;
        if (replay.targetPort(datagram.destinationPort) != rtpPort || (b[12] & 0x1F) != 28 || (b[13] & 0x1F) != 5)
            continue;
        if (keyFrames.empty() || timestampOf(b) != lastTimestamp)
            keyFrames.emplace_back();
        keyFrames.back().push_back(i);
        lastTimestamp = timestampOf(b);
    }
    ASSERT_GE(keyFrames.size(), 2u);
    ASSERT_GE(keyFrames[1].size(), 3u);
    size_t lost = keyFrames[0][1], swappedFirst = keyFrames[1][1], swappedSecond = keyFrames[1][2];

    ASSERT_EQ(ruda_mhcontrol_open_sdpstring(controller, sdp.c_str()), 0);
    replay.send(
        [&](size_t index, const Datagram&) { return index == lost || index == swappedFirst; },
        [&](size_t index, UdpSender& sender) {
            if (index == swappedSecond + 1)
                sender.send(rtpPort, replay.datagrams()[swappedFirst].bytes);
            if (index == 3) {
                sender.send(rtpPort, {0x80, 96, 0, 1, 0}); // header cut short
                sender.send(rtpPort, {0x80, 96});
                sender.send(rtpPort + 1, rtcpPacket(204, 16)); // APP
            }
        });
    umc_session* session = sessionInMode(UMC_MODE_PUSH_ES);
    ASSERT_NE(session, nullptr);

    // Every unit but the two damaged key frames, after the SDP's parameter sets.
    Extracted ffmpeg("h264_aac");
    std::vector<Bytes> expected(ffmpeg.nals.begin(), ffmpeg.nals.begin() + 2);
    size_t keyFrame = 0;
    for (const Bytes& nal : ffmpeg.nals) {
        if ((nal[0] & 0x1F) == 5 && keyFrame++ < 2)
            continue;
        expected.push_back(nal);
    }
    ASSERT_TRUE(waitForUnits(session, expected.size(), ffmpeg.aus.size() + 1))
        << unitsOfKind(session, true).size() << " video and " << unitsOfKind(session, false).size()
        << " audio units";
    EXPECT_TRUE(nalUnitsOf(unitsOfKind(session, true)) == expected) << "every unit but the two damaged key frames";
    EXPECT_EQ(controller->stopping, 0);
    EXPECT_TRUE(log.contains("FU-A fragment lost"));
    EXPECT_TRUE(log.contains("FU-A fragment without its start dropped"));
    EXPECT_TRUE(log.contains("truncated RTP header"));
    EXPECT_TRUE(log.contains("RTCP packet type 204 ignored"));
    EXPECT_TRUE(log.contains("unreadable line"));
}

}
