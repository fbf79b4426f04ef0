#include <cmath>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "PipelineTestSupport.h"
#include "mh_rtp_stream.h"
#include "ruda_mem.h"
#include "ruda_mh_elements.h"

namespace {

const uint32_t kSource = 0x11223344, kOther = 0x55667788;

// One step of a stream's life: a packet (its time, or none when dropped), a
// sender report, or a BYE, at a time of the receiver's clock.
struct Event {
    enum Kind { Packet, Report, Bye } kind;
    uint32_t ssrc;
    uint32_t rtp;
    double ntpOrNow; // Report: its NTP time; Packet: its arrival
    double expected; // Packet: its time, NAN when dropped
};

std::vector<double> timesOf(mh::RtpStream& stream, const std::vector<Event>& events)
{
    std::vector<double> times;
    for (const Event& event : events) {
        if (event.kind == Event::Report) {
            mh::SenderReport report;
            report.ssrc = event.ssrc;
            report.rtpTimestamp = event.rtp;
            double seconds = std::floor(event.ntpOrNow);
            report.ntpMsw = static_cast<uint32_t>(seconds);
            report.ntpLsw = static_cast<uint32_t>((event.ntpOrNow - seconds) * 4294967296.0);
            stream.addReport(report, 0.0);
        } else if (event.kind == Event::Bye) {
            stream.bye(event.ssrc);
        } else {
            double time = NAN;
            if (!stream.accept(event.ssrc, event.rtp, event.ntpOrNow, &time))
                time = NAN;
            times.push_back(time);
        }
    }
    return times;
}

std::vector<double> expectedOf(const std::vector<Event>& events)
{
    std::vector<double> times;
    for (const Event& event : events) {
        if (event.kind == Event::Packet)
            times.push_back(event.expected);
    }
    return times;
}

void expectTimes(const std::vector<double>& got, const std::vector<double>& expected, const char* name)
{
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (size_t i = 0; i < got.size(); ++i) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(got[i])) << name << ", packet " << i << " should be dropped";
        else
            EXPECT_NEAR(got[i], expected[i], 1e-6) << name << ", packet " << i;
    }
}

// Clock rate 1000: a timestamp step of 1000 is one second.
TEST(RtpStream, TimesPacketsFromTheFirstOneAndGoesOnAlongTheReports)
{
    const Event::Kind P = Event::Packet, R = Event::Report, B = Event::Bye;
    struct Case {
        const char* name;
        std::vector<Event> events;
    } cases[] = {
        {"from the first packet's arrival by the RTP clock; a report moves only the offset",
         {{P, kSource, 1000, 50.0, 50.0},
          {P, kSource, 1500, 50.7, 50.5},
          {R, kSource, 2000, 1000.0, 0}, // the first: the time line goes on without a jump
          {P, kSource, 2000, 51.1, 51.0},
          {R, kSource, 3000, 1001.1, 0}, // the sender's clock runs a little fast: 0.1 s later from here
          {P, kSource, 3000, 52.0, 52.1},
          {P, kSource, 2500, 52.1, 51.6}, // out of order: half a second before the last, by the RTP clock
          {R, kSource, 3000, 1001.1, 0},  // repeated: changes nothing
          {P, kSource, 2600, 52.2, 51.7}}},
        {"a report before any packet",
         {{R, kSource, 5000, 2000.0, 0}, {P, kSource, 5000, 10.0, 10.0}, {P, kSource, 6500, 10.1, 11.5}}},
        {"a report of another source changes nothing",
         {{P, kSource, 1000, 5.0, 5.0}, {R, kOther, 1000, 9999.0, 0}, {P, kSource, 2000, 5.9, 6.0}}},
        {"another source is dropped while the stream's lives",
         {{P, kSource, 1000, 5.0, 5.0}, {P, kOther, 1000, 5.1, NAN}, {P, kSource, 1100, 5.2, 5.1},
          {P, kOther, 1200, 7.1, NAN}}},
        {"another source takes over after two seconds of silence",
         {{P, kSource, 1000, 5.0, 5.0}, {P, kOther, 7000, 6.9, NAN}, {P, kOther, 7100, 7.0, 7.0},
          {P, kSource, 1100, 7.1, NAN}}},
        {"another source takes over after a BYE, with the report it sent before",
         {{P, kSource, 1000, 5.0, 5.0}, {R, kOther, 300, 800.0, 0}, {B, kSource, 0, 0, 0},
          {P, kOther, 300, 5.1, 5.1}, {R, kOther, 1300, 801.0, 0}, {P, kOther, 1300, 6.0, 6.1}}},
        {"timestamps wrap", {{P, kSource, 0xFFFFFF00u, 5.0, 5.0}, {P, kSource, 0x64, 5.3, 5.356},
                             {P, kSource, 0xFFFFFE00u, 5.4, 4.744}}},
    };
    for (const Case& c : cases) {
        mh::RtpStream stream(1000.0, nullptr);
        expectTimes(timesOf(stream, c.events), expectedOf(c.events), c.name);
    }
}

// The media of one description: the second stream's first report moves it
// onto the time line the first one set, which keeps the two in step; the
// pieces of a frame it was in the middle of keep their time.
TEST(RtpStream, StreamsOfOneSessionShareTheirTimeLine)
{
    const Event::Kind P = Event::Packet, R = Event::Report;
    mh_session_timeline* session = mh_session_timeline::create();
    mh::RtpStream video(1000.0, session), audio(1000.0, session);
    mh_session_timeline::release(session); // the streams hold it
    std::vector<Event> videoEvents = {{P, kSource, 1000, 10.0, 10.0}, {R, kSource, 1000, 500.0, 0},
                                      {P, kSource, 1400, 10.41, 10.4}};
    std::vector<Event> audioEvents = {{P, kOther, 0, 10.05, 10.05}, {R, kOther, 100, 500.2, 0},
                                      {P, kOther, 0, 10.06, 10.05}, {P, kOther, 100, 10.16, 10.2},
                                      {P, kOther, 200, 10.25, 10.3}};
    expectTimes(timesOf(video, videoEvents), expectedOf(videoEvents), "video");
    expectTimes(timesOf(audio, audioEvents), expectedOf(audioEvents), "audio");
}

// A parser made outside a controller, fed datagrams by hand, as its input on
// 127.0.0.1 port 5000 would.
struct ParserFixture {
    explicit ParserFixture(uint32_t pipelineDatatype = MH_DATATYPE_RTP_H264, uint32_t clockRate = 1000)
        : params(static_cast<mh_open_params*>(ruda_mem_calloc(sizeof(mh_open_params)))), routing(&collector)
    {
        params->input_datatype = pipelineDatatype;
        params->clock_rate = clockRate;
        std::strcpy(params->address, "127.0.0.1");
        std::strcpy(params->port, "5000");
        parser = std::make_unique<ElementUnderTest>(ruda_mh_rtpparser_get_capabilities, params, routing.callbacks());
        stream = parser->input(MH_DATATYPE_UDP_PACKET);
    }
    ~ParserFixture()
    {
        parser.reset();
        ruda_mem_free(params);
    }
    void send(const Bytes& datagram)
    {
        mh_packet* packet = packetOf(MH_DATATYPE_UDP_PACKET, datagram);
        parser->push(stream, packet);
    }
    void sendMedia(uint32_t timestamp, const Bytes& payload = Bytes(16, 0x41), uint8_t payloadType = 96,
                   uint32_t ssrc = kSource)
    {
        RtpFields fields;
        fields.payloadType = payloadType;
        fields.sequence = sequence++;
        fields.timestamp = timestamp;
        fields.ssrc = ssrc;
        send(rtpPacket(fields, payload));
    }
    std::vector<double> times() const
    {
        std::vector<double> found;
        for (const Collector::Seen& seen : collector.packets())
            found.push_back(seen.timeStamp);
        return found;
    }

    mh_open_params* params;
    Collector collector;
    FakeRouting routing;
    std::unique_ptr<ElementUnderTest> parser;
    mh_inputstream* stream;
    uint16_t sequence = 100;
};

// Nothing waits for a sender report: the first packet goes on, and the RTCP
// input on the next port up is asked for when the parser starts.
TEST(RtpParser, PassesMediaOnFromTheFirstPacket)
{
    ParserFixture fixture;
    EXPECT_EQ(fixture.routing.inputRequests(), std::vector<std::string>{"127.0.0.1 5001"});
    fixture.sendMedia(1000);
    fixture.sendMedia(1250);
    fixture.send(senderReport(1500, 3900000000.0));
    fixture.sendMedia(1500);
    fixture.sendMedia(3000);
    ASSERT_EQ(fixture.collector.count(), 4u);
    EXPECT_EQ(fixture.routing.routed(), std::vector<uint32_t>{MH_DATATYPE_RTP_H264});
    std::vector<double> times = fixture.times();
    EXPECT_GT(times[0], 3.7e9) << "seconds since 1900";
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[0], std::vector<double>({0, 0.25, 0.5, 2.0})[i], 1e-6) << i;
    EXPECT_EQ(fixture.routing.inputRequests().size(), 1u) << "asked for once";
}

TEST(RtpParser, MapsPayloadTypesToDataTypes)
{
    struct Case {
        uint8_t payloadType;
        uint32_t pipelineDatatype;
        uint32_t expected; // 0: dropped here, as nothing takes it
    } cases[] = {
        {96, MH_DATATYPE_RTP_H264, MH_DATATYPE_RTP_H264},
        {127, MH_DATATYPE_RTP_MP4A_LATM_ENCRYPTED, MH_DATATYPE_RTP_MP4A_LATM_ENCRYPTED},
        {96, MH_DATATYPE_BYTESTREAM, MH_DATATYPE_RTP_DYNAMIC}, // opened by address, no SDP
        {96, MH_DATATYPE_UNMAPPED, MH_DATATYPE_RTP_DYNAMIC},
        {33, MH_DATATYPE_RTP_H264, MH_DATATYPE_RTP_MP2T},
        {32, MH_DATATYPE_BYTESTREAM, MH_DATATYPE_RTP_MPV},
        {14, MH_DATATYPE_BYTESTREAM, MH_DATATYPE_RTP_MPA},
        {36, MH_DATATYPE_RTP_MPEG4_AUDIO, MH_DATATYPE_RTP_MPEG4_AUDIO},
        {31, MH_DATATYPE_BYTESTREAM, 0},
        {34, MH_DATATYPE_BYTESTREAM, 0},
        {0, MH_DATATYPE_BYTESTREAM, 0},
        {35, MH_DATATYPE_BYTESTREAM, 0},
    };
    for (const Case& c : cases) {
        ParserFixture fixture(c.pipelineDatatype);
        fixture.sendMedia(1, Bytes(16, 0), c.payloadType);
        std::vector<uint32_t> expected;
        if (c.expected)
            expected.push_back(c.expected);
        EXPECT_EQ(fixture.routing.routed(), expected) << int(c.payloadType);
        EXPECT_EQ(fixture.collector.count(), expected.size()) << int(c.payloadType);
    }
}

TEST(RtpParser, PassesPayloadAndHeaderFields)
{
    ParserFixture fixture;
    RtpFields fields;
    fields.sequence = 4242;
    fields.timestamp = 1001;
    fields.marker = true;
    fields.csrc = {0xA1, 0xA2};
    fields.extension = true;
    fields.extensionProfile = 0xBEDE;
    fields.extensionWords = {0x01020304};
    fields.padding = 3;
    const Bytes payload = {9, 8, 7, 6, 5};
    fixture.send(rtpPacket(fields, payload));
    ASSERT_EQ(fixture.collector.count(), 1u);
    Collector::Seen seen = fixture.collector.packets()[0];
    EXPECT_EQ(seen.bytes, payload) << "header, extension and padding left out";
    EXPECT_EQ(seen.sequence, 4242);
    EXPECT_EQ(seen.rtpTimestamp, 1001u);
    EXPECT_EQ(seen.payloadType, 96);
}

// Datagrams between the stream's packets that are not the stream's: another
// sender, an RTP version that is not 2, a payload type nothing takes, a
// sender report of another source. Each is dropped with a log line; none
// stops or re-times the stream.
TEST(RtpParser, DropsWhatIsNotTheStreamsAndGoesOn)
{
    LogCapture log;
    ParserFixture fixture;
    fixture.sendMedia(1000);
    fixture.sendMedia(2000, Bytes(16, 1), 96, kOther);
    Bytes versionOne = rtpPacket(RtpFields{}, Bytes(28, 2));
    versionOne[0] = 0x40;
    fixture.send(versionOne);
    fixture.sendMedia(2000, Bytes(16, 3), 34);
    fixture.send(senderReport(2000, 1.0, kOther));
    fixture.sendMedia(3000);
    ASSERT_EQ(fixture.collector.count(), 2u);
    EXPECT_NEAR(fixture.times()[1] - fixture.times()[0], 2.0, 1e-6) << "the foreign report re-timed nothing";
    EXPECT_EQ(fixture.routing.routed(), std::vector<uint32_t>{MH_DATATYPE_RTP_H264});
    EXPECT_TRUE(log.contains("packet of SSRC 55667788, not the stream's 11223344, dropped"));
    EXPECT_TRUE(log.contains("datagram of RTP version 1 dropped"));
    EXPECT_TRUE(log.contains("packet of payload type 34, which nothing here takes, dropped"));
    EXPECT_TRUE(log.contains("sender report of SSRC 55667788, not the stream's 11223344, left aside"));

    // A flood of strays writes a line at the 1st, 10th, 100th... of them.
    LogCapture flood;
    for (int i = 0; i < 1000; ++i)
        fixture.sendMedia(4000, Bytes(16, 4), 96, kOther);
    EXPECT_EQ(flood.lines().size(), 3u);
    EXPECT_TRUE(flood.contains("(1000 so far)"));
}

TEST(RtpParser, DropsBadDatagramsWithALogLineAndKeepsRunning)
{
    LogCapture log;
    ParserFixture fixture;
    fixture.sendMedia(1000);

    fixture.send({0x80, 96, 0});                        // 3 bytes
    RtpFields twoSources;
    twoSources.csrc = {1, 2};
    Bytes truncated = rtpPacket(twoSources, {});
    truncated.resize(16);                                // the CSRC list is cut
    fixture.send(truncated);
    RtpFields padded;
    padded.padding = 1;
    Bytes badPadding = rtpPacket(padded, {1, 2});
    badPadding.back() = 200;                             // more padding than payload
    fixture.send(badPadding);
    Bytes report = senderReport(5, 5.0);
    fixture.send(Bytes(report.begin(), report.begin() + 12)); // claims 28 bytes
    Bytes shortReport(report.begin(), report.begin() + 12);
    shortReport[3] = 2;                                  // a well-formed packet too short for a report
    fixture.send(shortReport);
    fixture.send(rtcpPacket(204, 16));                   // APP
    fixture.send(rtcpPacket(205, 16));                   // transport feedback
    fixture.send(rtcpPacket(201, 8));                    // receiver report: used, no log

    EXPECT_EQ(fixture.collector.count(), 1u);
    EXPECT_EQ(fixture.routing.routed().size(), 1u) << "RTCP types never pass for media";
    EXPECT_TRUE(log.contains("datagram of 3 bytes dropped"));
    EXPECT_TRUE(log.contains("truncated RTP header (16 bytes) dropped"));
    EXPECT_TRUE(log.contains("impossible padding"));
    EXPECT_TRUE(log.contains("malformed RTCP packet in a datagram of 12 bytes"));
    EXPECT_TRUE(log.contains("sender report of 12 bytes dropped"));
    EXPECT_TRUE(log.contains("RTCP packet type 204 ignored"));
    EXPECT_FALSE(log.contains("RTCP packet type 201"));

    fixture.sendMedia(1500);
    ASSERT_EQ(fixture.collector.count(), 2u) << "still running";
    EXPECT_NEAR(fixture.times()[1] - fixture.times()[0], 0.5, 1e-9);
}

// A sender that ends says BYE at the end of a compound packet; a new sender
// (a restart) is followed at once.
TEST(RtpParser, FollowsANewSenderAfterTheOldOneSaidBye)
{
    ParserFixture fixture;
    fixture.sendMedia(1000);
    Bytes compound = senderReport(1000, 100.0);
    Bytes bye = {0x81, 203, 0, 1, 0x11, 0x22, 0x33, 0x44};
    compound.insert(compound.end(), bye.begin(), bye.end());
    fixture.send(compound);
    fixture.sendMedia(77, Bytes(16, 5), 96, kOther);
    ASSERT_EQ(fixture.collector.count(), 2u);
    EXPECT_EQ(fixture.collector.packets()[1].bytes, Bytes(16, 5));
}

}
