/*
 * Runs the file reader and the UDP source without a controller and checks the packets they emit. A
 * test fills the open parameters, starts the element with the callbacks of a FakeRouting and looks
 * at what the Collector behind it received. Packets and log lines appear while the test is
 * running, so it waits for a count or a line before it checks. Parameters, collector and routing
 * are declared before the element, so that they outlive it.
 */
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "PipelineTestSupport.h"
#include "TempDir.h"
#include "ruda_mem.h"
#include "ruda_mh_elements.h"

namespace {

// Zero-filled parameters, freed with the struct: fields a test does not set read as 0 or as empty
// text.
struct Params {
    Params() : params(static_cast<mh_open_params*>(ruda_mem_calloc(sizeof(mh_open_params)))) {}
    ~Params() { ruda_mem_free(params); }
    mh_open_params* params;
};

// The stream is closed on return, so the reader finds the whole file. Empty bytes still create a
// file, of length 0.
void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(FileReader, PlaysAFileIn188BytePiecesAndLoops)
{
    TempDir directory;
    // 1000 bytes are five pieces of 188 and a rest of 60. The pattern repeats only every 256
    // bytes, so a piece that is lost, doubled or out of place changes the comparison below.
    Bytes contents(1000);
    for (size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<uint8_t>(i * 13);
    Params open;
    std::string path = directory.file("thousand.ts");
    writeFile(path, contents);
    std::strcpy(open.params->text, path.c_str());

    Collector collector;
    // Seven packets: the six of one pass and the first of the next, which shows the loop.
    collector.setLimit(7);
    FakeRouting routing(&collector);
    ElementUnderTest reader(ruda_mh_filereader_get_capabilities, open.params, routing.callbacks());
    ASSERT_TRUE(collector.waitForCount(7));
    // The reader starts the file over at its end, so it has to be stopped here.
    reader.element->stop(reader.element);
    std::vector<Collector::Seen> seen = collector.packets();
    Bytes played;
    for (const Collector::Seen& packet : seen) {
        EXPECT_EQ(packet.datatype, uint32_t{MH_DATATYPE_BYTESTREAM});
        played.insert(played.end(), packet.bytes.begin(), packet.bytes.end());
    }
    std::vector<size_t> sizes;
    for (const Collector::Seen& packet : seen)
        sizes.push_back(packet.bytes.size());
    // The 60 bytes at the end go out as a short packet, not filled up from the start of the file.
    EXPECT_EQ(sizes, (std::vector<size_t>{188, 188, 188, 188, 188, 60, 188}));
    Bytes expected = contents;
    expected.insert(expected.end(), contents.begin(), contents.begin() + 188);
    EXPECT_EQ(played, expected) << "the first packet was offered again once routed, then the file restarted";
}

TEST(FileReader, EmitsNothingForAnEmptyOrMissingFile)
{
    TempDir directory;
    struct Case {
        std::string name;
        bool create;
        const char* logLine;
    } cases[] = {{"empty.ts", true, "is empty"}, {"missing.ts", false, "cannot open"}};
    for (const Case& c : cases) {
        LogCapture log;
        Params open;
        std::string path = directory.file(c.name);
        if (c.create)
            writeFile(path, {});
        std::strcpy(open.params->text, path.c_str());
        Collector collector;
        FakeRouting routing(&collector);
        {
            ElementUnderTest reader(ruda_mh_filereader_get_capabilities, open.params, routing.callbacks());
            // Waits until the reader has reported the file; leaving the block earlier could stop
            // it before it got that far.
            EXPECT_TRUE(waitUntil([&] { return log.contains(c.logLine); })) << c.name;
        }
        // Checked once the reader is gone, so nothing can be routed after the look.
        EXPECT_TRUE(routing.routed().empty()) << c.name;
    }
}

TEST(FileReader, StopsWhileAPacketWaitsForAConsumer)
{
    TempDir directory;
    Params open;
    std::string path = directory.file("waiting.ts");
    writeFile(path, Bytes(188, 0x47));
    std::strcpy(open.params->text, path.c_str());
    FakeRouting routing(nullptr); // nobody takes the packet
    // Held by pointer so that the test can destroy it at a chosen moment and time that.
    auto reader = std::make_unique<ElementUnderTest>(ruda_mh_filereader_get_capabilities, open.params,
                                                     routing.callbacks());
    // Something routed means the reader has a packet that nobody took, which is the state the stop
    // has to break.
    ASSERT_TRUE(waitUntil([&] { return !routing.routed().empty(); }));
    auto start = std::chrono::steady_clock::now();
    reader.reset(); // stops and joins the thread
    // A reader that did not notice the stop while it waits would hold up the join and miss this
    // limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

// Member order matters: the constructor hands routing the address of collector, and both are
// destroyed after a source that a test declares later.
struct UdpFixture {
    UdpFixture() : port(freePortPair()), routing(&collector)
    {
        std::strcpy(open.params->address, "127.0.0.1");
        std::snprintf(open.params->port, sizeof open.params->port, "%d", port);
    }
    Params open;
    int port;
    Collector collector;
    FakeRouting routing;
};

TEST(UdpSource, EmitsOnePacketPerDatagram)
{
    UdpFixture fixture;
    ElementUnderTest source(ruda_mh_udpsockethandler_get_capabilities, fixture.open.params,
                            fixture.routing.callbacks());
    UdpSender sender;
    // The socket is bound once the source has started, and the first datagram
    // goes on while routing links its consumer.
    sender.send(fixture.port, {1, 2, 3});
    // UDP allows a datagram of length 0. Three are sent, but only two packets are waited for.
    sender.send(fixture.port, {});
    sender.send(fixture.port, {4, 5});
    ASSERT_TRUE(fixture.collector.waitForCount(2));
    EXPECT_EQ(fixture.collector.packets()[0].bytes, (Bytes{1, 2, 3}));
    EXPECT_EQ(fixture.collector.packets()[1].bytes, (Bytes{4, 5}));
    for (const Collector::Seen& packet : fixture.collector.packets()) {
        EXPECT_EQ(packet.datatype, uint32_t{MH_DATATYPE_UDP_PACKET});
        EXPECT_FALSE(packet.bytes.empty()) << "empty datagrams are skipped";
        EXPECT_STREQ(packet.sourceAddress, "127.0.0.1");
        // The port reported with a packet is the one the source receives on.
        EXPECT_EQ(std::string(packet.sourcePort), std::to_string(fixture.port));
    }
    // One entry for two packets: routing is asked once for the type, not for each packet.
    EXPECT_EQ(fixture.routing.routed(), std::vector<uint32_t>{MH_DATATYPE_UDP_PACKET});
    source.element->stop(source.element);
}

// Datagrams that came together are read together, each in its order.
TEST(UdpSource, ReadsABurstInOrder)
{
    UdpFixture fixture;
    ElementUnderTest source(ruda_mh_udpsockethandler_get_capabilities, fixture.open.params,
                            fixture.routing.callbacks());
    UdpSender sender;
    const size_t burst = 100;
    // The index goes into two bytes, low byte first: number 99 is {99, 0}. The second loop can
    // therefore tell a lost or swapped datagram by its place.
    for (size_t i = 0; i < burst; ++i)
        sender.send(fixture.port, {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)});
    ASSERT_TRUE(fixture.collector.waitForCount(burst));
    std::vector<Collector::Seen> seen = fixture.collector.packets();
    for (size_t i = 0; i < burst; ++i)
        EXPECT_EQ(seen[i].bytes, (Bytes{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)}));
    source.element->stop(source.element);
}

// A datagram larger than the receive buffer is dropped; a flood of them
// writes a line at the 1st, 10th, 100th... of them, not one each.
TEST(UdpSource, DropsOversizedDatagramsWithoutFloodingTheLog)
{
    UdpFixture fixture;
    LogCapture log;
    ElementUnderTest source(ruda_mh_udpsockethandler_get_capabilities, fixture.open.params,
                            fixture.routing.callbacks());
    UdpSender sender;
    for (int i = 0; i < 100; ++i) {
        sender.send(fixture.port, Bytes(9000, 1));
        // Waiting for this small datagram in each round keeps the socket's buffer from filling up,
        // so none of the large ones is lost before the source can count it.
        sender.send(fixture.port, {static_cast<uint8_t>(i)}); // paced by what comes through
        ASSERT_TRUE(fixture.collector.waitForCount(static_cast<size_t>(i) + 1));
    }
    // The 100 packets are the small ones alone: the last, at index 99, carries 99.
    EXPECT_EQ(fixture.collector.packets()[99].bytes, Bytes{99});
    // For 100 drops the lines come at the 1st, 10th and 100th.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.contains("datagram of 9000 bytes on port " + std::to_string(fixture.port) +
                             " dropped (room for 8192) (100 so far)"));
    source.element->stop(source.element);
}

TEST(UdpSource, AnswersTheLastSender)
{
    UdpFixture fixture;
    ElementUnderTest source(ruda_mh_udpsockethandler_get_capabilities, fixture.open.params,
                            fixture.routing.callbacks());
    // Not bound by hand: the system gives it a port at the first sendto, and the answer has to
    // come back there.
    int peer = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(fixture.port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Sends again until a packet arrives, so the test does not hang on a single datagram.
    ASSERT_TRUE(waitUntil([&] {
        sendto(peer, "hi", 2, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        return fixture.collector.count() >= 1;
    }));
    // The way back: bytes pushed into this input leave through the socket to whoever sent last.
    mh_inputstream* input = source.input(MH_DATATYPE_BYTESTREAM);
    source.push(input, packetOf(MH_DATATYPE_BYTESTREAM, {'o', 'k'}));
    // Zeroed and longer than the answer, so the two bytes received end in a null for the string
    // comparison.
    char answer[8] = {};
    // With two seconds as the limit, recv fails if no answer comes instead of blocking the test
    // forever.
    timeval wait{2, 0};
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    EXPECT_EQ(recv(peer, answer, sizeof answer, 0), 2);
    EXPECT_STREQ(answer, "ok");
    close(peer);
    source.element->stop(source.element);
}

TEST(UdpSource, GivesUpOnAPortItCannotOpen)
{
    UdpFixture fixture;
    // Occupies the port first, so that the source's own bind must fail.
    int taken = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(fixture.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    LogCapture log;
    {
        mh_capabilities capabilities{};
        ruda_mh_udpsockethandler_get_capabilities(&capabilities);
        mh_element* element = nullptr;
        // init succeeds even though the port is taken: the socket is opened only in start.
        ASSERT_EQ(capabilities.init(&element, fixture.open.params, fixture.routing.callbacks()), 0);
        EXPECT_EQ(element->start(element), 1) << "the failure reaches whoever opens the input";
        EXPECT_TRUE(log.contains("udp source: cannot receive on 127.0.0.1 port"));
        // Created by hand, without ElementUnderTest, so it is deleted by hand, after a failed
        // start too.
        mediahandler_delete(element);
    }
    close(taken);

    mh_capabilities capabilities{};
    ruda_mh_udpsockethandler_get_capabilities(&capabilities);
    mh_element* element = nullptr;
    // Without open parameters there is no address to use, and init itself refuses.
    EXPECT_EQ(capabilities.init(&element, nullptr, nullptr), 1);
}

}
