/*
 * Adds captions to a finished transport stream in two passes over its packets. The first learns
 * the programme, its streams and the first picture's time, each step waiting for the one before:
 * PAT, then PMT, then video. The second copies the packets in order, replacing the tables with
 * ones that list the caption stream and slipping in each caption once the video times reach it.
 */
#include "CaptionStreams.h"

#include <algorithm>
#include <stdexcept>

#include "CaptionBuilder.h"
#include "TsBuilder.h"

using namespace tsbuilder;

namespace {

uint16_t pidOf(const uint8_t* packet)
{
    return static_cast<uint16_t>((packet[1] & 0x1F) << 8 | packet[2]);
}

// The payload of a packet in which a section or PES begins; null otherwise.
const uint8_t* startingPayload(const uint8_t* packet)
{
    if (!(packet[1] & 0x40) || !(packet[3] & 0x10))
        return nullptr;
    size_t at = 4;
    // The adaptation field's length byte doesn't count itself: a length of 7 puts the payload at
    // byte 12, and 183 leaves none.
    if (packet[3] & 0x20)
        at += 1 + packet[4];
    return at < kPacketSize ? packet + at : nullptr;
}

uint16_t u16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] << 8 | at[1]);
}

int64_t ptsOf(const uint8_t* pes)
{
    // Without a PES start code or a PTS the answer is -1, which callers take as no time.
    if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || !(pes[7] & 0x80))
        return -1;
    const uint8_t* b = pes + 9;
    // The 33 bits lie in five bytes between marker bits, which the shifts drop: 21 00 05 BF 21
    // gives 65536 + 24448 + 16 = 90000, one second.
    return int64_t{(b[0] >> 1) & 0x7} << 30 | int64_t{b[1]} << 22 | int64_t{b[2] >> 1} << 15 | int64_t{b[3]} << 7 |
           (b[4] >> 1);
}

}

std::vector<uint8_t> withCaptions(const std::vector<uint8_t>& stream, uint16_t pid,
                                  const std::vector<TimedCaption>& captions)
{
    const size_t count = stream.size() / kPacketSize;
    auto packet = [&](size_t i) { return stream.data() + i * kPacketSize; };
    // The stream's own programme and the time of its first picture.
    uint16_t programNumber = 0, pmtPid = 0, pcrPid = kNullPid, videoPid = 0;
    std::vector<PmtStream> streams;
    int64_t firstPts = -1;
    for (size_t i = 0; i < count && firstPts < 0; ++i) {
        const uint8_t* payload = startingPayload(packet(i));
        if (!payload)
            continue;
        // The payload's first byte says how many bytes to skip before the section starts.
        const uint8_t* section = payload + 1 + payload[0];
        if (pidOf(packet(i)) == 0 && pmtPid == 0) {
            programNumber = u16(section + 8);
            pmtPid = u16(section + 10) & 0x1FFF;
        } else if (pmtPid && pidOf(packet(i)) == pmtPid && streams.empty()) {
            // Stops before the four CRC bytes: a section length of 23 gives 22, room for two
            // streams without descriptors from byte 12.
            size_t end = 3 + (u16(section + 1) & 0x0FFF) - 4;
            pcrPid = u16(section + 8) & 0x1FFF;
            for (size_t at = 12 + (u16(section + 10) & 0x0FFF); at + 5 <= end;) {
                size_t length = u16(section + at + 3) & 0x0FFF;
                PmtStream each{section[at], static_cast<uint16_t>(u16(section + at + 1) & 0x1FFF),
                               Bytes(section + at + 5, section + at + 5 + length)};
                if (!videoPid && (each.type == 0x1B || each.type == 0x02))
                    videoPid = each.pid;
                streams.push_back(each);
                at += 5 + length;
            }
        } else if (videoPid && pidOf(packet(i)) == videoPid) {
            firstPts = ptsOf(payload);
        }
    }
    if (firstPts < 0)
        throw std::runtime_error("captions need a stream with pictures");

    Bytes captionDescriptors = streamIdentifierDescriptor(0x30);
    Bytes component = captionComponentDescriptor();
    captionDescriptors.insert(captionDescriptors.end(), component.begin(), component.end());
    streams.push_back({0x06, pid, captionDescriptors});
    const Bytes patSection = pat(1, {{programNumber, pmtPid}});
    const Bytes pmtSection = pmt(programNumber, pcrPid, streams);

    std::vector<TimedCaption> due = captions;
    // Stable, so captions due at the same time keep the caller's order.
    std::stable_sort(due.begin(), due.end(),
                     [](const TimedCaption& a, const TimedCaption& b) { return a.seconds < b.seconds; });
    Packetizer packetizer;
    std::vector<Bytes> out;
    size_t next = 0;
    // Since next outlives each call, a caption is written only once.
    auto insertUntil = [&](int64_t pts) {
        for (; next < due.size(); ++next) {
            // Seconds become 90 kHz ticks, rounded: 0.2 s is 18000 after the first picture.
            int64_t at = firstPts + static_cast<int64_t>(due[next].seconds * 90000 + 0.5);
            if (at > pts)
                break;
            for (Bytes& each : packetizer.pes(pid, captionPes(static_cast<uint64_t>(at), due[next].dataGroup)))
                out.push_back(std::move(each));
        }
    };
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = packet(i);
        // Each packet on a table PID gives way to a whole rebuilt section, so the tables recur
        // where they did before.
        if (pidOf(p) == 0 || pidOf(p) == pmtPid) {
            for (Bytes& each : packetizer.section(pidOf(p), pidOf(p) == 0 ? patSection : pmtSection))
                out.push_back(std::move(each));
            continue;
        }
        const uint8_t* payload = startingPayload(p);
        if (payload && pidOf(p) == videoPid)
            insertUntil(ptsOf(payload));
        out.emplace_back(p, p + kPacketSize);
    }
    // Captions due after the last picture still go out, at the end.
    insertUntil(INT64_MAX);
    return join(out);
}
