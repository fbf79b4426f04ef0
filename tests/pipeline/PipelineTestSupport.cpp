/*
 * Builds and sends RTP and RTCP datagrams, splits recorded streams into units, and runs a media
 * element between test-side ends. Ports come from freePortPair and packets from rtpPacket,
 * senderReport or rtcpPacket, for UdpSender to send. ElementUnderTest creates and starts the
 * element; FakeRouting answers its callbacks and can hook a Collector onto a new stream, and the
 * Collector copies the packets that arrive. Collector and FakeRouting guard their records with a
 * mutex, so a test can poll them while data flows.
 */
#include "PipelineTestSupport.h"

#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "ruda_mem.h"

bool waitUntil(const std::function<bool()>& predicate, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The predicate is tested before the clock, so it runs once even with a timeout of 0. A wait
    // can overrun by a 5 ms sleep plus the predicate's own time.
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Port 0 lets the system choose. The caller must close the returned descriptor; on -1 the port
// could not be bound and nothing is left open.
int bindLoopbackPort(int port)
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int freePortPair()
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        int probe = bindLoopbackPort(0);
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        // Clearing the lowest bit gives the even port that RTP takes by custom, with RTCP on the
        // next: 40001 leads to the pair 40000 and 40001.
        int port = ntohs(address.sin_port) & ~1;
        // The probe holds one of the two ports, so it must be closed before they are tried.
        close(probe);
        int first = bindLoopbackPort(port);
        int second = first >= 0 ? bindLoopbackPort(port + 1) : -1;
        // Closed even if the second port was taken, before the next attempt. On success both are
        // closed, so that the caller can bind them itself.
        if (first >= 0)
            close(first);
        if (second >= 0) {
            close(second);
            return port;
        }
    }
    return -1;
}

// The socket is not bound, so the system picks a source port at the first send and later sends
// keep it.
UdpSender::UdpSender() : m_fd(socket(AF_INET, SOCK_DGRAM, 0)) {}

UdpSender::~UdpSender()
{
    close(m_fd);
}

void UdpSender::send(int port, const Bytes& bytes)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

namespace {

// High byte first, as network order asks. Bits above 16 are dropped: 0x12345 gives 23 45.
void put16(Bytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void put32(Bytes& out, uint32_t value)
{
    put16(out, value >> 16);
    put16(out, value & 0xFFFF);
}

}

Bytes rtpPacket(const RtpFields& fields, const Bytes& payload)
{
    Bytes out;
    // 0x80 is version 2; with an extension and one CSRC the byte is 0x91. The count has four bits
    // while the loop below writes the whole list, so callers must pass at most 15.
    out.push_back(static_cast<uint8_t>(0x80 | (fields.padding ? 0x20 : 0) | (fields.extension ? 0x10 : 0) |
                                       (fields.csrc.size() & 0x0F)));
    out.push_back(static_cast<uint8_t>((fields.marker ? 0x80 : 0) | (fields.payloadType & 0x7F)));
    put16(out, fields.sequence);
    put32(out, fields.timestamp);
    put32(out, fields.ssrc);
    for (uint32_t csrc : fields.csrc)
        put32(out, csrc);
    if (fields.extension) {
        put16(out, fields.extensionProfile);
        // The length counts 32-bit words and leaves out the extension's own four-byte header.
        put16(out, static_cast<uint32_t>(fields.extensionWords.size()));
        for (uint32_t word : fields.extensionWords)
            put32(out, word);
    }
    out.insert(out.end(), payload.begin(), payload.end());
    // The last padding byte holds the padding's length, itself included, so the zeros start at 1:
    // padding 4 gives 00 00 00 04.
    for (int i = 1; i < fields.padding; ++i)
        out.push_back(0);
    if (fields.padding)
        out.push_back(fields.padding);
    return out;
}

Bytes senderReport(uint32_t rtpTimestamp, double ntpTime, uint32_t ssrc)
{
    Bytes out;
    out.push_back(0x80);
    out.push_back(200);
    // RTCP lengths are 32-bit words minus one: the report has 28 bytes, or 7 words, so 6.
    put16(out, 6);
    put32(out, ssrc);
    double seconds = std::floor(ntpTime);
    put32(out, static_cast<uint32_t>(seconds));
    // The fraction is scaled by 2 to the 32nd: 10.5 gives 10 and 0x80000000. No epoch shift is
    // applied to ntpTime.
    put32(out, static_cast<uint32_t>((ntpTime - seconds) * 4294967296.0));
    put32(out, rtpTimestamp);
    put32(out, 0);
    put32(out, 0);
    return out;
}

Bytes rtcpPacket(uint8_t packetType, size_t length)
{
    // At least the four header bytes are made, or the writes below would run past the end. Length
    // 8 gives a length field of 1; its low byte alone is set, enough for 1024 bytes.
    Bytes out(length < 4 ? 4 : length, 0);
    out[0] = 0x80;
    out[1] = packetType;
    out[3] = static_cast<uint8_t>(out.size() / 4 - 1);
    return out;
}

std::vector<Datagram> readPcap(const std::string& path)
{
    Bytes file = readFile(path);
    std::vector<Datagram> datagrams;
    size_t at = 24; // file header; records hold raw IPv4
    // A record header has 16 bytes, of which the last four, the original length, are not used.
    // Numbers are copied in host order, so the file must be in that order too.
    while (at + 16 <= file.size()) {
        uint32_t seconds, microseconds, length;
        std::memcpy(&seconds, &file[at], 4);
        std::memcpy(&microseconds, &file[at + 4], 4);
        std::memcpy(&length, &file[at + 8], 4);
        at += 16;
        // 28 bytes are a 20-byte IPv4 header and an 8-byte UDP header. A cut-off record ends the
        // reading; those before it are kept.
        if (at + length > file.size() || length < 28)
            break;
        const uint8_t* ip = &file[at];
        // The low nibble counts 32-bit words: 0x45 gives 5 * 4 = 20, which puts the destination
        // port at byte 22.
        size_t ipHeader = (ip[0] & 0x0F) * 4u;
        int port = ip[ipHeader + 2] << 8 | ip[ipHeader + 3];
        datagrams.push_back({port, Bytes(ip + ipHeader + 8, ip + length), seconds + microseconds / 1e6});
        at += length;
    }
    return datagrams;
}

// A file that cannot be opened gives empty bytes, so readPcap then returns no datagrams.
Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<Bytes> annexBUnits(const Bytes& stream)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 2;
        }
    }
    std::vector<Bytes> units;
    for (size_t n = 0; n < starts.size(); ++n) {
        size_t end = n + 1 < starts.size() ? starts[n + 1] - 3 : stream.size();
        // A four-byte start code is found by its last three bytes, which leaves its first zero on
        // the unit before. 00 00 01 67 42 00 00 00 01 68 thus gives 67 42 and 68.
        while (end > starts[n] && stream[end - 1] == 0)
            end--;
        units.emplace_back(stream.begin() + static_cast<long>(starts[n]), stream.begin() + static_cast<long>(end));
    }
    return units;
}

std::vector<Bytes> adtsUnits(const Bytes& stream)
{
    std::vector<Bytes> units;
    size_t at = 0;
    while (at + 7 <= stream.size() && stream[at] == 0xFF && (stream[at + 1] & 0xF0) == 0xF0) {
        // The low bit set means that there is no checksum, which takes two more bytes.
        size_t header = (stream[at + 1] & 1) ? 7 : 9;
        // The 13-bit length includes the header: low bits 0, then 0x20 and 0x1F give 256, so 249
        // payload bytes follow a 7-byte header.
        size_t frame = ((stream[at + 3] & 3u) << 11) | (stream[at + 4] << 3u) | (stream[at + 5] >> 5u);
        // A length of 0 would keep the loop in place forever. The units found so far are returned.
        if (frame < header || at + frame > stream.size())
            break;
        units.emplace_back(stream.begin() + static_cast<long>(at + header), stream.begin() + static_cast<long>(at + frame));
        at += frame;
    }
    return units;
}

std::vector<int64_t> framecrcTicks(const std::string& path, int* ticksPerSecond)
{
    std::ifstream in(path);
    std::string line;
    std::vector<int64_t> ticks;
    while (std::getline(in, line)) {
        // rfind at position 0 tests for the prefix, whose 7 characters the parse skips. "#tb 0:
        // 1/90000" gives 90000; a numerator other than 1 gives 0.
        if (line.rfind("#tb 0: ", 0) == 0) {
            int numerator = 1, denominator = 1;
            std::sscanf(line.c_str() + 7, "%d/%d", &numerator, &denominator);
            if (ticksPerSecond)
                *ticksPerSecond = numerator == 1 ? denominator : 0;
        } else if (!line.empty() && line[0] != '#') {
            // The third column, the presentation time, is kept; rows that do not start with three
            // numbers are skipped.
            long stream, dts, pts;
            if (std::sscanf(line.c_str(), "%ld, %ld, %ld", &stream, &dts, &pts) == 3)
                ticks.push_back(pts);
        }
    }
    return ticks;
}

Collector::Collector()
{
    mediahandler_initparams* init = mediahandler_new_initparams();
    init->data_received = dataReceived;
    // dataReceived finds the Collector through this pointer, so the object must stay at its
    // address while the element lives.
    init->data = this;
    mediahandler_create(&m_element, init, nullptr, nullptr);
    mediahandler_delete_initparams(init);
}

Collector::~Collector()
{
    mediahandler_delete(m_element);
}

mh_inputstream* Collector::attachTo(mh_element* producer, uint32_t datatype)
{
    mh_inputstream* stream = nullptr;
    m_element->create_inputstream(m_element, &stream, datatype);
    // With a null producer the stream is just returned, for the caller to feed.
    if (producer)
        producer->add_outputstream(producer, stream);
    return stream;
}

int Collector::dataReceived(mh_element* element, mh_inputstream* stream)
{
    auto* self = static_cast<Collector*>(element->data);
    mh_packet* packet = nullptr;
    // Drains the stream until pop_data returns non-zero. The bytes are copied because the packet
    // is released at the end of the turn.
    while (element->pop_data(stream, &packet, 0) == 0) {
        Seen seen{packet->datatype, Bytes(packet->data, packet->data + packet->length), packet->time_stamp,
                  packet->rtp_sequence, packet->rtp_payload_type, packet->rtp_timestamp, packet->source_address,
                  packet->source_port};
        {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            // Once m_limit is reached, packets are still popped and released but no longer
            // recorded.
            if (self->m_packets.size() < self->m_limit)
                self->m_packets.push_back(std::move(seen));
        }
        mediahandler_packet_release(packet);
    }
    return 0;
}

std::vector<Collector::Seen> Collector::packets() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_packets;
}

size_t Collector::count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_packets.size();
}

bool Collector::waitForCount(size_t wanted, int timeoutMs) const
{
    // count() locks for one reading at a time, so dataReceived can add packets between polls. A
    // number above m_limit ends in a timeout.
    return waitUntil([&] { return count() >= wanted; }, timeoutMs);
}

FakeRouting::FakeRouting(Collector* collector) : m_collector(collector)
{
    m_record.callbacks.handle_new_stream = handleNewStream;
    m_record.callbacks.request_new_input = requestNewInput;
    // The callbacks receive a pointer to m_record.callbacks and cast it to Record to reach self,
    // so callbacks must stay Record's first member.
    m_record.self = this;
}

int FakeRouting::handleNewStream(mh_control_callbacks* callbacks, mh_element* element, uint32_t datatype)
{
    FakeRouting* self = reinterpret_cast<Record*>(callbacks)->self;
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_routed.push_back(datatype);
    }
    // Called after the lock is released: attachTo calls into the producer, and a new stream
    // reported from there on this thread would block on m_mutex.
    if (self->m_collector)
        self->m_collector->attachTo(element, datatype);
    return 0;
}

int FakeRouting::requestNewInput(mh_control_callbacks* callbacks, mh_element*, uint32_t, const char* text)
{
    FakeRouting* self = reinterpret_cast<Record*>(callbacks)->self;
    std::lock_guard<std::mutex> lock(self->m_mutex);
    // The request is recorded and answered with 0, but no input is made. A string is built from
    // text, so it must not be null.
    self->m_inputRequests.emplace_back(text);
    return 0;
}

std::vector<uint32_t> FakeRouting::routed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_routed;
}

std::vector<std::string> FakeRouting::inputRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inputRequests;
}

ElementUnderTest::ElementUnderTest(mh_capabilities_function capabilities, mh_open_params* params,
                                   mh_control_callbacks* callbacks)
{
    mh_capabilities record{};
    capabilities(&record);
    // The capabilities call must come first, as it fills in init. The element is started only if
    // init made one.
    record.init(&element, params, callbacks);
    if (element)
        element->start(element);
}

ElementUnderTest::~ElementUnderTest()
{
    mediahandler_delete(element);
}

mh_inputstream* ElementUnderTest::input(uint32_t datatype)
{
    mh_inputstream* stream = nullptr;
    element->create_inputstream(element, &stream, datatype);
    return stream;
}

void ElementUnderTest::push(mh_inputstream* stream, mh_packet* packet)
{
    // One reference goes to the element when push_data returns 0; otherwise it is released here.
    // Either way the caller must not use the packet afterwards.
    packet->reference_count = 1;
    if (element->push_data(stream, packet) != 0)
        mediahandler_packet_release(packet);
}

mh_packet* packetOf(uint32_t datatype, const Bytes& bytes)
{
    mh_packet* packet = mediahandler_packet_new(datatype, bytes.size());
    // An empty vector may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (!bytes.empty())
        std::memcpy(packet->buffer, bytes.data(), bytes.size());
    return packet;
}

std::vector<mh_pipeline*> pipelinesOf(mh_controller* controller)
{
    std::vector<mh_pipeline*> found;
    // The lock covers the walk, not the pointers returned, so the pipelines must outlive the
    // caller's use of them.
    ruda_mutex_lock(&controller->mutex);
    for (mh_link* link = controller->pipelines.first; link; link = link->next)
        found.push_back(reinterpret_cast<mh_pipeline*>(link));
    ruda_mutex_unlock(&controller->mutex);
    return found;
}

std::vector<std::vector<mh_element*>> pipelineElements(mh_controller* controller)
{
    std::vector<std::vector<mh_element*>> found;
    ruda_mutex_lock(&controller->mutex);
    for (mh_link* link = controller->pipelines.first; link; link = link->next) {
        std::vector<mh_element*> elements;
        // The controller's lock is held over both loops. Elements keep their list order, and a
        // pipeline without elements gives an empty vector.
        for (mh_link* e = reinterpret_cast<mh_pipeline*>(link)->elements.first; e; e = e->next)
            elements.push_back(reinterpret_cast<mh_element*>(e));
        found.push_back(elements);
    }
    ruda_mutex_unlock(&controller->mutex);
    return found;
}
