/*
 * Builds PAT and PMT sections from variadic pairs and cuts a section into transport packets. Both
 * builders collect their pairs in a list, size the buffer from the list's length, fill in the
 * table and leave the section length and the CRC to finishSection as the last step. The packet
 * cutter does not depend on them and takes any section bytes; the one state kept between its calls
 * is _ts_header.
 */
#include "mpeg2_tsgen.h"

#include <cstdarg>
#include <cstring>

#include "ruda_ts.h"
#include "ruda_list.h"
#include "ruda_mem.h"

namespace {

// The link stays the first member, since the list functions get and return an entry as a plain
// address that is cast straight to this type.
struct PatEntry {
    ruda_list_link link;
    int32_t programNumber;
    int32_t pid;
};

struct PmtEntry {
    ruda_list_link link;
    int32_t pid;
    int32_t streamType;
};

constexpr int kPacket = 188;

// The header of generated packets; the continuity counter runs on across
// calls, as a stream of repeated tables needs.
uint8_t _ts_header[4] = {0x47, 0x00, 0x00, 0x10};

void put16(uint8_t* at, int value)
{
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

// Byte 1 holds the upper length bits as zero and only the low byte is computed, so total may be at
// most 258. With one PAT pair total is 16, the length byte is 13 and the CRC fills bytes 12 to 15.
// It runs last because the CRC covers every byte before it.
void finishSection(uint8_t* section, int total)
{
    section[1] = 0xB0;
    section[2] = static_cast<uint8_t>(total - 3);
    _generate_crc(section, total - 4, section + total - 4);
}

}

extern "C" {

void _generate_crc(const uint8_t* data, int length, uint8_t crc[4])
{
    uint32_t value = ruda_ts_crc32(data, length > 0 ? static_cast<size_t>(length) : 0);
    crc[0] = static_cast<uint8_t>(value >> 24);
    crc[1] = static_cast<uint8_t>(value >> 16);
    crc[2] = static_cast<uint8_t>(value >> 8);
    crc[3] = static_cast<uint8_t>(value);
}

// The first pair is written even when count is 0 or less. The further arguments are read
// unchecked, so each pair after the first must be passed as two ints.
int ruda_mpeg2_tsgen_pat(uint8_t** section, int* length, int count, int program_number, int pid, ...)
{
    if (!section || !length)
        return 1;
    ruda_list_t pairs{};
    PatEntry first{{}, program_number, pid};
    ruda_list_add(&pairs, &first, sizeof first, 0, 1);
    va_list more;
    va_start(more, pid);
    for (int i = 1; i < count; ++i) {
        PatEntry entry{};
        entry.programNumber = va_arg(more, int);
        entry.pid = va_arg(more, int);
        ruda_list_add(&pairs, &entry, sizeof entry, 0, 1);
    }
    va_end(more);

    // 8 bytes of header, 4 for each pair and 4 of CRC. Using the list's length instead of count
    // keeps the buffer equal to what the loop below writes, even if an add failed.
    int total = 12 + 4 * ruda_list_len(&pairs);
    auto* out = static_cast<uint8_t*>(ruda_mem_calloc(total));
    if (!out) {
        ruda_list_clear(&pairs);
        return 1;
    }
    out[0] = 0x00;
    put16(out + 3, 0x0001);
    // Reserved bits set, version 1, current. Bytes 6 and 7 are left at zero, which makes this
    // section 0 of a table whose last section is 0.
    out[5] = 0xC3;
    uint8_t* at = out + 8;
    for (auto* entry = static_cast<PatEntry*>(ruda_list_first(&pairs)); entry;
         entry = static_cast<PatEntry*>(ruda_list_next(entry)), at += 4) {
        put16(at, entry->programNumber);
        put16(at + 2, entry->pid);
    }
    ruda_list_clear(&pairs);
    finishSection(out, total);
    *section = out;
    *length = total;
    return 0;
}

int ruda_mpeg2_tsgen_pmt(uint8_t** section, int* length, int program_number, int count, int pid, int stream_type,
                         ...)
{
    if (!section || !length)
        return 1;
    ruda_list_t pairs{};
    PmtEntry first{{}, pid, stream_type};
    ruda_list_add(&pairs, &first, sizeof first, 0, 1);
    va_list more;
    va_start(more, stream_type);
    for (int i = 1; i < count; ++i) {
        PmtEntry entry{};
        entry.pid = va_arg(more, int);
        entry.streamType = va_arg(more, int);
        ruda_list_add(&pairs, &entry, sizeof entry, 0, 1);
    }
    va_end(more);

    // 12 bytes up to the first stream, 5 for each stream and 4 of CRC: two streams give 26.
    int total = 16 + 5 * ruda_list_len(&pairs);
    auto* out = static_cast<uint8_t*>(ruda_mem_calloc(total));
    if (!out) {
        ruda_list_clear(&pairs);
        return 1;
    }
    out[0] = 0x02;
    put16(out + 3, program_number);
    out[5] = 0xC3;
    int pcrPid = 0;
    uint8_t* at = out + 12;
    for (auto* entry = static_cast<PmtEntry*>(ruda_list_first(&pairs)); entry;
         entry = static_cast<PmtEntry*>(ruda_list_next(entry)), at += 5) {
        int type = entry->streamType & 0xFF;
        if (type == 0x02 || type == 0x1B)
            pcrPid = entry->pid & 0x1FFF;
        at[0] = static_cast<uint8_t>(type);
        at[1] = static_cast<uint8_t>(0xE0 | (entry->pid >> 8 & 0x1F));
        at[2] = static_cast<uint8_t>(entry->pid);
        // Reserved bits and a descriptor length of zero, so the next stream follows directly.
        at[3] = 0xF0;
        at[4] = 0x00;
    }
    ruda_list_clear(&pairs);
    // The PCR PID is known only after the loop has seen all streams, although its field stands
    // before them.
    put16(out + 8, 0xE000 | pcrPid);
    put16(out + 10, 0x0000);
    finishSection(out, total);
    *section = out;
    *length = total;
    return 0;
}

int ruda_mpeg2_tsgen_capsulate(const uint8_t* section, unsigned length, uint16_t pid, uint8_t** packets,
                               unsigned* packets_length)
{
    if (!packets || !packets_length || (!section && length > 0))
        return 1;
    // The pointer field leaves 183 bytes in the first packet, and later ones hold 184: 183 bytes
    // need one packet, 184 need two and 368 need three.
    unsigned room = length <= 183 ? kPacket : 2 * kPacket + (length - 184) / 184 * kPacket;
    auto* out = static_cast<uint8_t*>(ruda_mem_calloc(room));
    if (!out)
        return 1;
    // Stuffing after the section, as decoders that read the packets strictly expect.
    std::memset(out, 0xFF, room);
    _ts_header[1] = static_cast<uint8_t>(pid >> 8 & 0x1F);
    _ts_header[2] = static_cast<uint8_t>(pid);
    unsigned used = 0;
    unsigned written = 0;
    bool first = true;
    // Testing first lets an empty section still give one packet, with just the pointer field and
    // stuffing.
    while (first || used < length) {
        uint8_t* packet = out + written;
        std::memcpy(packet, _ts_header, 4);
        // The start flag goes into the copy, so the shared header stays usable for the packets
        // that follow.
        packet[1] |= first ? 0x40 : 0x00;
        packet[3] = static_cast<uint8_t>(0x10 | (_ts_header[3] & 0x0F));
        // The counter wraps from 15 to 0 and the upper bits stay at payload only, without an
        // adaptation field.
        _ts_header[3] = static_cast<uint8_t>(0x10 | ((_ts_header[3] + 1) & 0x0F));
        unsigned at = 4;
        if (first)
            packet[at++] = 0x00; // pointer field
        unsigned piece = length - used < kPacket - at ? length - used : kPacket - at;
        std::memcpy(packet + at, section + used, piece);
        used += piece;
        written += kPacket;
        first = false;
    }
    *packets = out;
    *packets_length = written;
    return 0;
}

}
