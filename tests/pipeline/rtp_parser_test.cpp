#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "PipelineTestSupport.h"
#include "ruda_mem.h"
#include "ruda_mh_elements.h"

namespace {

// A parser made outside a controller, fed datagrams by hand.
struct ParserFixture {
    explicit ParserFixture(uint32_t pipelineDatatype = MH_DATATYPE_RTP_H264, uint32_t clockRate = 1000)
        : params(static_cast<mh_open_params*>(ruda_mem_calloc(sizeof(mh_open_params)))), routing(&collector)
    {
        params->input_datatype = pipelineDatatype;
        params->clock_rate = clockRate;
        parser = std::make_unique<ElementUnderTest>(ruda_mh_rtpparser_get_capabilities, params, routing.callbacks());
        stream = parser->input(MH_DATATYPE_UDP_PACKET);
    }
    ~ParserFixture()
    {
        parser.reset();
        ruda_mem_free(params);
    }
    void send(const Bytes& datagram, const char* port = "5000")
    {
        mh_packet* packet = packetOf(MH_DATATYPE_UDP_PACKET, datagram);
        packet->source_address = "127.0.0.1";
        packet->source_port = port;
        parser->push(stream, packet);
    }
    void sendMedia(uint32_t timestamp, const Bytes& payload = Bytes(16, 0x41), uint8_t payloadType = 96)
    {
        RtpFields fields;
        fields.payloadType = payloadType;
        fields.sequence = sequence++;
        fields.timestamp = timestamp;
        send(rtpPacket(fields, payload));
    }

    mh_open_params* params;
    Collector collector;
    FakeRouting routing;
    std::unique_ptr<ElementUnderTest> parser;
    mh_inputstream* stream;
    uint16_t sequence = 100;
};

TEST(RtpParser, StampsMediaWithTheTimeOfItsSenderReports)
{
    ParserFixture fixture;
    fixture.send(senderReport(1000, 1000.0));
    fixture.sendMedia(1000); // finds no consumer yet: routing links one
    ASSERT_EQ(fixture.routing.routed(), std::vector<uint32_t>{MH_DATATYPE_RTP_H264});

    struct Step {
        uint32_t senderReportRtp; // 0: none before this packet
        double senderReportNtp;
        uint32_t timestamp;
        double expected;
    } steps[] = {
        {0, 0, 2000, 1001.0},
        // Before the last report, with no earlier one: counted back from it.
        {0, 0, 500, 999.5},
        {2000, 1001.0, 1500, 1000.5}, // from the previous report
        {0, 0, 2500, 1001.5},
        {2000, 1001.0, 2600, 1001.6}, // a repeated report changes nothing
        {0, 0, 1900, 1000.9},
    };
    size_t delivered = 0;
    for (const Step& step : steps) {
        if (step.senderReportRtp)
            fixture.send(senderReport(step.senderReportRtp, step.senderReportNtp));
        fixture.sendMedia(step.timestamp);
        ASSERT_EQ(fixture.collector.count(), ++delivered);
        EXPECT_NEAR(fixture.collector.packets().back().timeStamp, step.expected, 1e-6) << step.timestamp;
    }

    // The timestamps wrap: differences count modulo 2^32.
    ParserFixture wrapping;
    wrapping.send(senderReport(0xFFFFFF00u, 5000.0));
    wrapping.sendMedia(0xFFFFFF00u);
    wrapping.sendMedia(0x00000064u);
    wrapping.sendMedia(0xFFFFFE00u);
    ASSERT_EQ(wrapping.collector.count(), 2u);
    EXPECT_NEAR(wrapping.collector.packets()[0].timeStamp, 5000.356, 1e-6);
    EXPECT_NEAR(wrapping.collector.packets()[1].timeStamp, 4999.744, 1e-6);
}

TEST(RtpParser, MapsPayloadTypesToDataTypes)
{
    struct Case {
        uint8_t payloadType;
        uint32_t pipelineDatatype;
        uint32_t expected;
    } cases[] = {
        {96, MH_DATATYPE_RTP_H264, MH_DATATYPE_RTP_H264},
        {127, MH_DATATYPE_RTP_MP4A_LATM_ENCRYPTED, MH_DATATYPE_RTP_MP4A_LATM_ENCRYPTED},
        {96, MH_DATATYPE_BYTESTREAM, MH_DATATYPE_RTP_DYNAMIC}, // opened by address, no SDP
        {96, MH_DATATYPE_UNMAPPED, MH_DATATYPE_RTP_DYNAMIC},
        {33, MH_DATATYPE_RTP_H264, MH_DATATYPE_RTP_MP2T},
        {32, MH_DATATYPE_BYTESTREAM, MH_DATATYPE_RTP_MPV},
        {14, MH_DATATYPE_BYTESTREAM, MH_DATATYPE_RTP_MPA},
        {31, MH_DATATYPE_BYTESTREAM, MH_DATATYPE_RTP_H261},
        {34, MH_DATATYPE_BYTESTREAM, MH_DATATYPE_RTP},
        {0, MH_DATATYPE_BYTESTREAM, MH_DATATYPE_RTP},
        {36, MH_DATATYPE_RTP_MPEG4_AUDIO, MH_DATATYPE_RTP_MPEG4_AUDIO},
        {35, MH_DATATYPE_BYTESTREAM, 0},
    };
    for (const Case& c : cases) {
        ParserFixture fixture(c.pipelineDatatype);
        fixture.send(senderReport(1, 1.0));
        fixture.sendMedia(1, Bytes(16, 0), c.payloadType);
        EXPECT_EQ(fixture.routing.routed(), std::vector<uint32_t>{c.expected}) << int(c.payloadType);
    }
}

TEST(RtpParser, PassesPayloadAndHeaderFields)
{
    ParserFixture fixture;
    fixture.send(senderReport(1, 1.0));
    fixture.sendMedia(1);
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

// Media waits for the first sender report; the RTCP input is asked for once,
// on the port after the media port.
TEST(RtpParser, DropsMediaBeforeTheFirstReportAndOpensTheRtcpPortOnce)
{
    ParserFixture fixture;
    fixture.sendMedia(10);
    fixture.sendMedia(20);
    EXPECT_TRUE(fixture.routing.routed().empty());
    EXPECT_EQ(fixture.routing.inputRequests(), std::vector<std::string>{"127.0.0.1 5001"});

    ParserFixture oddPort;
    oddPort.send(rtpPacket(RtpFields{}, Bytes(16, 0)), "no-number");
    EXPECT_EQ(oddPort.routing.inputRequests(), std::vector<std::string>{"127.0.0.1 1"});
}

TEST(RtpParser, DropsBadDatagramsWithALogLineAndKeepsRunning)
{
    LogCapture log;
    ParserFixture fixture;
    fixture.send(senderReport(1000, 1000.0));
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
    fixture.send(report);
    fixture.send(Bytes(report.begin(), report.begin() + 12)); // short report
    fixture.send(rtcpPacket(204, 16));                   // APP
    fixture.send(rtcpPacket(205, 16));                   // transport feedback
    fixture.send(rtcpPacket(201, 8));                    // receiver report: used, no log
    fixture.send(rtcpPacket(203, 8));                    // BYE

    EXPECT_EQ(fixture.collector.count(), 0u);
    EXPECT_EQ(fixture.routing.routed().size(), 1u) << "RTCP types never pass for media";
    EXPECT_TRUE(log.contains("datagram of 3 bytes dropped"));
    EXPECT_TRUE(log.contains("truncated RTP header (16 bytes) dropped"));
    EXPECT_TRUE(log.contains("impossible padding"));
    EXPECT_TRUE(log.contains("sender report of 12 bytes dropped"));
    EXPECT_TRUE(log.contains("RTCP packet type 204 ignored"));
    EXPECT_FALSE(log.contains("RTCP packet type 201"));

    fixture.sendMedia(6);
    ASSERT_EQ(fixture.collector.count(), 1u) << "still running";
    EXPECT_NEAR(fixture.collector.packets()[0].timeStamp, 5.001, 1e-9);
}

}
