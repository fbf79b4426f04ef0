#include "ruda_ts.h"

namespace {

constexpr size_t kUnits[] = {188, 192, 204};

// Slicing by eight: row k holds each byte's remainder followed by k zero
// bytes, so that eight bytes take eight lookups and no shifts between them.
struct CrcRows {
    uint32_t row[8][256];
};

constexpr CrcRows makeCrcRows()
{
    CrcRows rows{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
        rows.row[0][i] = crc;
    }
    for (int k = 1; k < 8; ++k) {
        for (int i = 0; i < 256; ++i)
            rows.row[k][i] = rows.row[k - 1][i] << 8 ^ rows.row[0][rows.row[k - 1][i] >> 24];
    }
    return rows;
}

constexpr CrcRows kCrc = makeCrcRows();

// A 33-bit time stamp from its five bytes; the first byte must have the
// prefix's one bit (0x20 in a PTS's '0010' or '0011', 0x10 in a DTS's
// '0001') and its marker bit.
bool readTimeStamp(const uint8_t* b, uint8_t prefixBit, uint64_t* value)
{
    const uint8_t bits = static_cast<uint8_t>(prefixBit | 0x01);
    if ((b[0] & bits) != bits)
        return false;
    if (value)
        *value = uint64_t{static_cast<uint8_t>(b[0] >> 1) & 0x7u} << 30 | uint64_t{b[1]} << 22 |
                 uint64_t{static_cast<uint8_t>(b[2] >> 1)} << 15 | uint64_t{b[3]} << 7 | (b[4] >> 1);
    return true;
}

}

extern "C" int ruda_ts_find_sync(const uint8_t* bytes, size_t length, size_t* at, size_t* unit)
{
    size_t undecided = length;
    for (size_t start = 0; bytes && start < length; ++start) {
        if (bytes[start] != 0x47)
            continue;
        bool waiting = false;
        for (size_t size : kUnits) {
            size_t last = start + (RUDA_TS_SYNC_RUN - 1) * size;
            bool run = true;
            for (size_t next = start + size; run && next <= last && next < length; next += size)
                run = bytes[next] == 0x47;
            if (run && last < length) {
                if (at)
                    *at = start;
                if (unit)
                    *unit = size;
                return 1;
            }
            // A run cut short by the end of the bytes may still be confirmed;
            // a longer unit is not taken before a shorter one is ruled out, so
            // the answer does not depend on how the bytes were cut.
            if (run) {
                waiting = true;
                break;
            }
        }
        if (waiting && undecided == length)
            undecided = start;
    }
    if (at)
        *at = undecided;
    if (unit)
        *unit = 0;
    return 0;
}

extern "C" uint32_t ruda_ts_crc32(const uint8_t* bytes, size_t length)
{
    const auto& t = kCrc.row;
    uint32_t crc = 0xFFFFFFFFu;
    if (!bytes)
        return crc;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        const uint8_t* b = bytes + i;
        uint32_t high = crc ^ (static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                               static_cast<uint32_t>(b[2]) << 8 | b[3]);
        crc = t[7][high >> 24] ^ t[6][high >> 16 & 0xFF] ^ t[5][high >> 8 & 0xFF] ^ t[4][high & 0xFF] ^ t[3][b[4]] ^
              t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]];
    }
    for (; i < length; ++i)
        crc = crc << 8 ^ t[0][(crc >> 24 ^ bytes[i]) & 0xFF];
    return crc;
}

extern "C" int ruda_ts_table_has_crc(uint8_t table_id)
{
    if (table_id <= 0x03)
        return 1;
    if (table_id <= 0x3F)
        return 0;
    if (table_id <= 0x42 || table_id == 0x46 || table_id == 0x4A)
        return 1;
    if (table_id <= 0x4D)
        return 0;
    if (table_id <= 0x6F)
        return 1;
    if (table_id == 0x70)
        return 0;
    if (table_id <= 0x78)
        return 1;
    if (table_id <= 0x7D)
        return 0;
    return table_id == 0x7E || table_id == 0x7F || table_id == 0xFF;
}

extern "C" int ruda_ts_section_crc_ok(const uint8_t* section, size_t length)
{
    if (!section || length == 0)
        return 0;
    return !ruda_ts_table_has_crc(section[0]) || ruda_ts_crc32(section, length) == 0;
}

extern "C" int ruda_ts_pcr(const uint8_t* packet, uint64_t* base, uint16_t* extension)
{
    if (!packet || ruda_ts_transport_error(packet) || !ruda_ts_has_adaptation(packet) || packet[4] < 7 ||
        !(packet[5] & 0x10))
        return 0;
    const uint8_t* p = packet + 6;
    if (base)
        *base = uint64_t{p[0]} << 25 | uint64_t{p[1]} << 17 | uint64_t{p[2]} << 9 | uint64_t{p[3]} << 1 | p[4] >> 7;
    if (extension)
        *extension = static_cast<uint16_t>((p[4] & 0x01) << 8 | p[5]);
    return 1;
}

extern "C" int ruda_ts_pes_has_header(uint8_t stream_id)
{
    switch (stream_id) {
    case 0xBC: // program stream map
    case 0xBE: // padding
    case 0xBF: // private stream 2
    case 0xF0: // ECM
    case 0xF1: // EMM
    case 0xF2: // DSM-CC
    case 0xF8: // H.222.1 type E
    case 0xFF: // program stream directory
        return 0;
    default:
        return 1;
    }
}

extern "C" int ruda_ts_pes_times(const uint8_t* pes, size_t length, uint64_t* pts, uint64_t* dts)
{
    if (!pes || length < 9 || pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || !ruda_ts_pes_has_header(pes[3]))
        return 0;
    const uint8_t flags = pes[7] >> 6;
    const size_t headerLength = pes[8];
    int found = 0;
    if ((flags & 2) && headerLength >= 5 && length >= 14 && readTimeStamp(pes + 9, 0x20, pts))
        found |= RUDA_TS_PTS;
    if ((found & RUDA_TS_PTS) && (flags & 1) && headerLength >= 10 && length >= 19 &&
        readTimeStamp(pes + 14, 0x10, dts))
        found |= RUDA_TS_DTS;
    return found;
}
