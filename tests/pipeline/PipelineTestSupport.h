#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "mediahandler.h"
#include "ruda_mhcontrol.h"

using Bytes = std::vector<uint8_t>;

// Polls the predicate every 5 ms; false when it is still false after the time.
bool waitUntil(const std::function<bool()>& predicate, int timeoutMs = 5000);

// An even port P such that P and P + 1 are free on 127.0.0.1 (RTP and RTCP).
int freePortPair();
// A datagram socket bound to the port on 127.0.0.1; -1 when the port is taken.
int bindLoopbackPort(int port);

// Sends datagrams to 127.0.0.1.
class UdpSender {
public:
    UdpSender();
    ~UdpSender();
    void send(int port, const Bytes& bytes);

private:
    int m_fd;
};

// RTP and RTCP packets for tests, field by field as the parser reads them.
struct RtpFields {
    uint8_t payloadType = 96;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0x11223344;
    bool marker = false;
    std::vector<uint32_t> csrc;
    bool extension = false;
    uint16_t extensionProfile = 0;
    std::vector<uint32_t> extensionWords;
    uint8_t padding = 0; // bytes of padding at the end, the last holding their count
};
Bytes rtpPacket(const RtpFields& fields, const Bytes& payload);
Bytes senderReport(uint32_t rtpTimestamp, double ntpTime, uint32_t ssrc = 0x11223344);
Bytes rtcpPacket(uint8_t packetType, size_t length);

// One datagram of a recorded capture.
struct Datagram {
    int destinationPort;
    Bytes bytes;
    double time; // seconds, as recorded
};
std::vector<Datagram> readPcap(const std::string& path);

Bytes readFile(const std::string& path);

// NAL units of an Annex B byte stream (start codes and trailing zero bytes removed).
std::vector<Bytes> annexBUnits(const Bytes& stream);
// Access units of an ADTS stream (headers removed).
std::vector<Bytes> adtsUnits(const Bytes& stream);
// Presentation times of a framecrc listing, in ticks of its time base (a
// time base of 1/n gives n ticks a second).
std::vector<int64_t> framecrcTicks(const std::string& path, int* ticksPerSecond = nullptr);

// A consumer element that records what reaches it, on the pushing thread.
class Collector {
public:
    struct Seen {
        uint32_t datatype;
        Bytes bytes;
        double timeStamp;
        uint16_t sequence;
        uint8_t payloadType;
        uint32_t rtpTimestamp;
        const char* sourceAddress;
        const char* sourcePort;
    };

    Collector();
    ~Collector();
    mh_element* element() const { return m_element; }
    // A new input stream of the data type, fed by the producer.
    mh_inputstream* attachTo(mh_element* producer, uint32_t datatype);
    std::vector<Seen> packets() const;
    size_t count() const;
    bool waitForCount(size_t count, int timeoutMs = 5000) const;
    // Records at most this many packets; later ones are only released.
    void setLimit(size_t limit) { m_limit = limit; }

private:
    static int dataReceived(mh_element* element, mh_inputstream* stream);
    mh_element* m_element = nullptr;
    mutable std::mutex m_mutex;
    std::vector<Seen> m_packets;
    size_t m_limit = SIZE_MAX;
};

// Controller callbacks for elements made outside a controller: each new data
// type is routed to the collector, and requests for further inputs are noted.
class FakeRouting {
public:
    explicit FakeRouting(Collector* collector);
    mh_control_callbacks* callbacks() { return &m_record.callbacks; }
    std::vector<uint32_t> routed() const;
    std::vector<std::string> inputRequests() const;

private:
    struct Record {
        mh_control_callbacks callbacks;
        FakeRouting* self;
    };
    static int handleNewStream(mh_control_callbacks* callbacks, mh_element* element, uint32_t datatype);
    static int requestNewInput(mh_control_callbacks* callbacks, mh_element* element, uint32_t kind, const char* text);
    Record m_record{};
    Collector* m_collector;
    mutable std::mutex m_mutex;
    std::vector<uint32_t> m_routed;
    std::vector<std::string> m_inputRequests;
};

// Makes an element of a built-in kind and feeds it by hand.
struct ElementUnderTest {
    ElementUnderTest(mh_capabilities_function capabilities, mh_open_params* params, mh_control_callbacks* callbacks);
    ~ElementUnderTest();
    // A new input stream of the data type; pushing into it runs the element.
    mh_inputstream* input(uint32_t datatype);
    void push(mh_inputstream* stream, mh_packet* packet);
    mh_element* element = nullptr;
};

// A packet of the data type holding a copy of the bytes.
mh_packet* packetOf(uint32_t datatype, const Bytes& bytes);

// The elements of every pipeline of a controller, read under its lock.
std::vector<std::vector<mh_element*>> pipelineElements(mh_controller* controller);
std::vector<mh_pipeline*> pipelinesOf(mh_controller* controller);
