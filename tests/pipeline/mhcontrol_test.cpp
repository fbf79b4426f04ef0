/*
 * Tests the controller that builds pipelines from inputs: which inputs it refuses, which kinds it
 * knows, how it passes volume and size on, and how its network inputs behave. The network tests
 * open real UDP sockets on the loopback address, on free ports picked at run time, and judge the
 * result by the ports in use, the elements in each pipeline and the captured log. Each test has
 * its own controller, and the fixture checks that deleting it succeeds, also with inputs still
 * open.
 */
#include <unistd.h>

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
    // Declared before the controller so that it also captures what is logged while the controller
    // is deleted.
    LogCapture log;
    ControllerFixture fixture;
    // -1 means that no pipeline has been made yet.
    EXPECT_EQ(fixture.controller->pipeline_counter, -1);
    EXPECT_EQ(ruda_mhcontrol_open_udp(fixture.controller, "127.0.0.1"), 1) << "one word";
    EXPECT_EQ(ruda_mhcontrol_open_udp(fixture.controller, "127.0.0.1 123456789"), 1) << "port too long";
    EXPECT_EQ(ruda_mhcontrol_open(fixture.controller, MH_KIND_UDP_SOURCE,
                                  ("127.0.0.1 " + std::to_string(freePortPair())).c_str(), MH_DATATYPE_FILE),
              0)
        << "the data type only matters for SDP inputs";
    // This address is reserved for documentation, so binding to it fails on an ordinary machine.
    // The text itself is well formed, so the failure comes from the socket and not from the
    // parsing.
    EXPECT_EQ(ruda_mhcontrol_open_udp(fixture.controller, "192.0.2.1 5004"), 1) << "not an address of this machine";
    EXPECT_EQ(ruda_mhcontrol_open(fixture.controller, MH_KIND_FILE_SOURCE, nullptr, MH_DATATYPE_FILE), 1);
    EXPECT_EQ(ruda_mhcontrol_open(fixture.controller, 0x7777, "x", MH_DATATYPE_BYTESTREAM), 1);
    EXPECT_EQ(ruda_mhcontrol_open_mediafile(nullptr, "x"), 1);
    // Only one open call succeeded and a UDP input makes one pipeline, so one of the refused calls
    // leaves its pipeline in the list as well.
    EXPECT_EQ(pipelinesOf(fixture.controller).size(), 2u);
    EXPECT_TRUE(log.contains("is not an \"address port\" text"));
    EXPECT_TRUE(log.contains("cannot receive on 192.0.2.1 port 5004"));
}

TEST(MhControl, SortsItsBuiltInKinds)
{
    ControllerFixture fixture;
    // A built-in kind that is added or removed changes these counts.
    EXPECT_EQ(fixture.controller->sources.count, 3u) << "UDP, SDP and file";
    EXPECT_EQ(fixture.controller->filters.count, 5u) << "RTP parser and four depacketisers";
}

// The hooks write their arguments here for the test to read; -1 shows that a hook has not run.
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
    // 0x1FF does not fit in a byte and is kept as 0xFF. The value is stored even without a hook.
    EXPECT_EQ(ruda_mhcontrol_volume_set(fixture.controller, 0x1FF), 0);
    EXPECT_EQ(fixture.controller->output.volume, 0xFF) << "no hook yet";
    fixture.controller->output.volume_hook = static_cast<mh_hook*>(calloc(1, sizeof(mh_hook)));
    fixture.controller->output.volume_hook->volume_set = volumeHook;
    fixture.controller->output.size_hook = static_cast<mh_hook*>(calloc(1, sizeof(mh_hook)));
    fixture.controller->output.size_hook->size_set = sizeHook;
    // The stored volume is already 0xFF, so this also shows that the hook is called when the value
    // does not change.
    ruda_mhcontrol_volume_set(fixture.controller, 0x1FF);
    EXPECT_EQ(g_volume, 0xFF);
    ruda_mhcontrol_size_set(fixture.controller, 640, 360);
    EXPECT_EQ(fixture.controller->output.width, 640);
    EXPECT_EQ(g_height, 360);
    // Without a controller, setting volume or size is quietly accepted with 0, while stop and
    // delete report 1.
    EXPECT_EQ(ruda_mhcontrol_volume_set(nullptr, 3), 0);
    EXPECT_EQ(ruda_mhcontrol_size_set(nullptr, 1, 1), 0);
    EXPECT_EQ(ruda_mhcontrol_stop(nullptr), 1);
    EXPECT_EQ(ruda_mhcontrol_delete(nullptr), 1);
}

// Tries to bind the port and lets it go at once, so the check does not keep it. A bind that fails
// for any other reason also reads as taken.
bool portTaken(int port)
{
    int fd = bindLoopbackPort(port);
    if (fd >= 0)
        close(fd);
    return fd < 0;
}

uint32_t kindOf(mh_element* element)
{
    mh_capabilities* capabilities = nullptr;
    element->get_capabilities(element, &capabilities);
    return capabilities->kind;
}

// Once the open call returns, the input listens on its port and on the RTCP
// port after it, through an RTP parser that is already in place.
TEST(MhControl, AnInputListensOnItsMediaAndRtcpPortsOnceOpened)
{
    ControllerFixture fixture;
    // The port after this one has to be free too, because the input takes it for RTCP.
    int port = freePortPair();
    ASSERT_EQ(ruda_mhcontrol_open_udp(fixture.controller, ("127.0.0.1 " + std::to_string(port)).c_str()), 0);
    EXPECT_TRUE(portTaken(port));
    EXPECT_TRUE(portTaken(port + 1));
    std::vector<std::vector<mh_element*>> pipelines = pipelineElements(fixture.controller);
    ASSERT_EQ(pipelines.size(), 1u);
    std::vector<uint32_t> kinds;
    for (mh_element* element : pipelines[0])
        kinds.push_back(kindOf(element));
    // The order is that of the pipeline's list: the media source, the parser, then the second UDP
    // source for RTCP.
    EXPECT_EQ(kinds, (std::vector<uint32_t>{MH_KIND_UDP_SOURCE, MH_KIND_RTP_PARSER, MH_KIND_UDP_SOURCE}));

    int taken = freePortPair();
    // Holds the media port only, leaving the RTCP port free, so that the open call fails halfway.
    int blocker = bindLoopbackPort(taken);
    ASSERT_GE(blocker, 0);
    EXPECT_EQ(ruda_mhcontrol_open_udp(fixture.controller, ("127.0.0.1 " + std::to_string(taken)).c_str()), 1)
        << "a port that cannot be had is reported";
    // Polled, since the RTCP port may be released a little after the open call has returned. The
    // blocker holds only the media port, so it does not affect this check.
    EXPECT_TRUE(waitUntil([&] { return !portTaken(taken + 1); })) << "and its RTCP input let go";
    close(blocker);
}

// Datagrams no element takes (a payload type without a depacketiser, RTCP
// packets nobody reads, a transport stream with no sink registered) are
// dropped with a log line; every pipeline goes on.
TEST(MhControl, NothingAStrayDatagramCarriesStopsAPipeline)
{
    // Has to exist before the datagrams are sent, as the log lines are the only sign that they
    // were dropped.
    LogCapture log;
    ControllerFixture fixture;
    int port = freePortPair();
    ASSERT_EQ(ruda_mhcontrol_open_udp(fixture.controller, ("127.0.0.1 " + std::to_string(port)).c_str()), 0);
    UdpSender sender;
    RtpFields stray;
    stray.payloadType = 34;
    sender.send(port, rtpPacket(stray, Bytes(20, 0)));
    // RTCP goes to the port after the media port and so enters through the other UDP source.
    sender.send(port + 1, rtcpPacket(204, 16));
    RtpFields transportStream;
    transportStream.payloadType = 33;
    // A transport stream packet is 188 bytes long and starts with 0x47.
    sender.send(port, rtpPacket(transportStream, Bytes(188, 0x47)));
    // All three lines must be present, in whatever order, since the datagrams arrive on two ports.
    ASSERT_TRUE(waitUntil([&] {
        return log.contains("payload type 34, which nothing here takes, dropped") &&
               log.contains("RTCP packet type 204 ignored") &&
               log.contains("no element takes data type 0x1003; its packets are dropped");
    }));
    // A stray datagram must not set the controller's stopping flag.
    EXPECT_EQ(fixture.controller->stopping, 0);
    EXPECT_EQ(ruda_mhcontrol_open_udp(fixture.controller, ("127.0.0.1 " + std::to_string(freePortPair())).c_str()), 0)
        << "the controller takes new inputs";
}

}
