#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "PipelineTestSupport.h"

namespace {

struct ControllerFixture {
    ControllerFixture() { EXPECT_EQ(ruda_mhcontrol_create(&controller), 0); }
    ~ControllerFixture() { EXPECT_EQ(ruda_mhcontrol_delete(controller), 0); }
    mh_controller* controller = nullptr;
};

TEST(MhControl, RefusesInputsItCannotMake)
{
    LogCapture log;
    ControllerFixture fixture;
    EXPECT_EQ(fixture.controller->pipeline_counter, -1);
    EXPECT_EQ(ruda_mhcontrol_open_udp(fixture.controller, "127.0.0.1"), 1) << "one word";
    EXPECT_EQ(ruda_mhcontrol_open_udp(fixture.controller, "127.0.0.1 123456789"), 1) << "port too long";
    EXPECT_EQ(ruda_mhcontrol_open(fixture.controller, MH_KIND_UDP_SOURCE, "a b", MH_DATATYPE_FILE), 0)
        << "the data type only matters for SDP inputs";
    EXPECT_EQ(ruda_mhcontrol_open(fixture.controller, MH_KIND_FILE_SOURCE, nullptr, MH_DATATYPE_FILE), 1);
    EXPECT_EQ(ruda_mhcontrol_open(fixture.controller, 0x7777, "x", MH_DATATYPE_BYTESTREAM), 1);
    EXPECT_EQ(ruda_mhcontrol_open_mediafile(nullptr, "x"), 1);
    EXPECT_EQ(pipelinesOf(fixture.controller).size(), 1u);
    EXPECT_TRUE(log.contains("is not an \"address port\" text"));
}

TEST(MhControl, SortsItsBuiltInKinds)
{
    ControllerFixture fixture;
    EXPECT_EQ(fixture.controller->sources.count, 3u) << "UDP, SDP and file";
    EXPECT_EQ(fixture.controller->filters.count, 5u) << "RTP parser and four depacketisers";
}

int g_volume = -1;
int g_width = -1, g_height = -1;

int volumeHook(mh_hook*, int volume)
{
    g_volume = volume;
    return 0;
}

int sizeHook(mh_hook*, int width, int height)
{
    g_width = width;
    g_height = height;
    return 0;
}

TEST(MhControl, HandsVolumeAndSizeToTheSinksHooks)
{
    ControllerFixture fixture;
    EXPECT_EQ(ruda_mhcontrol_volume_set(fixture.controller, 0x1FF), 0);
    EXPECT_EQ(fixture.controller->output.volume, 0xFF) << "no hook yet";
    fixture.controller->output.volume_hook = static_cast<mh_hook*>(calloc(1, sizeof(mh_hook)));
    fixture.controller->output.volume_hook->volume_set = volumeHook;
    fixture.controller->output.size_hook = static_cast<mh_hook*>(calloc(1, sizeof(mh_hook)));
    fixture.controller->output.size_hook->size_set = sizeHook;
    ruda_mhcontrol_volume_set(fixture.controller, 0x1FF);
    EXPECT_EQ(g_volume, 0xFF);
    ruda_mhcontrol_size_set(fixture.controller, 640, 360);
    EXPECT_EQ(fixture.controller->output.width, 640);
    EXPECT_EQ(g_height, 360);
    EXPECT_EQ(ruda_mhcontrol_volume_set(nullptr, 3), 0);
    EXPECT_EQ(ruda_mhcontrol_size_set(nullptr, 1, 1), 0);
    EXPECT_EQ(ruda_mhcontrol_stop(nullptr), 1);
    EXPECT_EQ(ruda_mhcontrol_delete(nullptr), 1);
}

// Sends media and sender reports until the parser has its first report.
void sendWithReports(UdpSender& sender, int port, uint8_t payloadType, int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        RtpFields fields;
        fields.payloadType = payloadType;
        fields.sequence = static_cast<uint16_t>(i);
        fields.timestamp = 90000;
        sender.send(port, rtpPacket(fields, Bytes(20, 0)));
        sender.send(port + 1, senderReport(90000, 3900000000.0));
    }
}

TEST(MhControl, AnUnroutableDataTypeStopsEveryPipeline)
{
    LogCapture log;
    ControllerFixture fixture;
    int port = freePortPair(), other = freePortPair();
    ASSERT_EQ(ruda_mhcontrol_open_udp(fixture.controller, ("127.0.0.1 " + std::to_string(port)).c_str()), 0);
    ASSERT_EQ(ruda_mhcontrol_open_udp(fixture.controller, ("127.0.0.1 " + std::to_string(other)).c_str()), 0);
    UdpSender sender;
    ASSERT_TRUE(waitUntil([&] {
        sendWithReports(sender, port, 34, 1); // no element takes payload type 34
        return fixture.controller->stopping == 1;
    }));
    EXPECT_TRUE(log.contains("no element takes data type 0x1020; every pipeline stops"));
    EXPECT_EQ(ruda_mhcontrol_open_udp(fixture.controller, ("127.0.0.1 " + std::to_string(port + 4)).c_str()), 1)
        << "nothing new once stopping";
}

// RTCP packets the parser does not use are ignored, not taken for media.
TEST(MhControl, RtcpApplicationPacketsDoNotStopTheController)
{
    LogCapture log;
    ControllerFixture fixture;
    int port = freePortPair();
    ASSERT_EQ(ruda_mhcontrol_open_udp(fixture.controller, ("127.0.0.1 " + std::to_string(port)).c_str()), 0);
    UdpSender sender;
    // Media opens the RTCP port. Media before the first sender report goes no
    // further, so nothing is routed on from the parser here.
    RtpFields fields;
    fields.payloadType = 33;
    ASSERT_TRUE(waitUntil([&] {
        sender.send(port, rtpPacket(fields, Bytes(20, 0)));
        return pipelineElements(fixture.controller)[0].size() == 3; // source, parser, RTCP source
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // until no media is left queued
    // Sent again every 100 ms until one is taken, so that a slow machine is
    // not flooded with packets it cannot keep up with.
    auto lastSent = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    ASSERT_TRUE(waitUntil([&] {
        if (std::chrono::steady_clock::now() - lastSent >= std::chrono::milliseconds(100)) {
            sender.send(port + 1, senderReport(90000, 3900000000.0));
            sender.send(port + 1, rtcpPacket(204, 16));
            lastSent = std::chrono::steady_clock::now();
        }
        return log.contains("RTCP packet type 204 ignored");
    }, 15000));
    EXPECT_EQ(fixture.controller->stopping, 0);
}

}
