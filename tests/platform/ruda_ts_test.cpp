/*
 * Checks the transport stream helpers: the section CRC, PES time stamps, the PCR and the search
 * for packet sync. Inputs come from the test builder or are put together by hand, and then one bit
 * or length is changed to show which condition makes a field count. Fixed values and a fixed seed
 * make every run the same.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "TsBuilder.h"
#include "ruda_ts.h"

// The CRC is taken eight bytes at a time with the rest byte by byte: every
// length's tail, and a flipped bit anywhere, against the builder's bit-wise
// CRC.
TEST(RudaTsCrc, EveryLengthAndEveryFlippedBitAgainstTheBuilder)
{
    // A fixed seed gives the same bytes in each run, and the multiplication wraps at 32 bits as
    // unsigned arithmetic does.
    uint32_t seed = 7;
    // Lengths 4 to 44 leave 0 to 40 data bytes before the four CRC bytes, so each remainder from 0
    // to 7 occurs at least five times.
    for (size_t length = 4; length <= 44; ++length) {
        std::vector<uint8_t> section(length);
        for (size_t i = 0; i + 4 < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            section[i] = static_cast<uint8_t>(seed >> 16);
        }
        ASSERT_EQ(ruda_ts_crc32(section.data(), length - 4), tsbuilder::crc32(section.data(), length - 4))
            << length - 4 << " bytes";
        const uint32_t crc = tsbuilder::crc32(section.data(), length - 4);
        // Appended with the highest byte first. In that order the CRC over data and CRC together
        // comes out as 0.
        for (int i = 0; i < 4; ++i)
            section[length - 4 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        ASSERT_EQ(ruda_ts_crc32(section.data(), length), 0u) << length << " bytes";
        for (size_t bit = 0; bit < length * 8; ++bit) {
            // Bit 0 is the top bit of the first byte; bit 10 is mask 0x20 in byte 1. The same XOR
            // below puts the bit back before the next one is tried.
            section[bit / 8] ^= static_cast<uint8_t>(0x80 >> bit % 8);
            ASSERT_NE(ruda_ts_crc32(section.data(), length), 0u) << length << " bytes, bit " << bit;
            section[bit / 8] ^= static_cast<uint8_t>(0x80 >> bit % 8);
        }
    }
}

namespace {

using tsbuilder::Bytes;

// A PES header with a PTS and a DTS, as the builder writes a PTS.
Bytes pesWithDts(uint64_t pts, uint64_t dts)
{
    // The payload is empty so that the DTS appended below directly follows the PTS, at byte 14.
    Bytes out = tsbuilder::pes(0xE0, pts, {});
    out[7] = 0xC0;
    out[8] = 10;
    // Bits 32 to 30 of the time go between the prefix and the marker bit. For the PTS 0x1ABCDEF01
    // they are 110, giving 0x0C and with 0x31 the byte 0x3D.
    out[9] = static_cast<uint8_t>(0x31 | (pts >> 29 & 0x0E));
    // The 33 bits are spread as 3, 8, 7, 8 and 7, with a marker bit closing the first, third and
    // fifth byte.
    out.insert(out.end(), {static_cast<uint8_t>(0x11 | (dts >> 29 & 0x0E)), static_cast<uint8_t>(dts >> 22),
                           static_cast<uint8_t>(dts >> 14 | 1), static_cast<uint8_t>(dts >> 7),
                           static_cast<uint8_t>(dts << 1 | 1)});
    return out;
}

template <typename Change>
Bytes changed(Bytes bytes, Change change)
{
    // Works on its own copy, so one valid packet can serve as the base of several cases.
    change(bytes);
    return bytes;
}

}

TEST(RudaTsFields, PesTimeStampsCountOnlyWhenTheHeaderHoldsThem)
{
    const uint64_t pts = 0x1ABCDEF01, dts = 0x0FEDCBA98;
    const Bytes video = tsbuilder::pes(0xE0, pts, {1, 2, 3});
    // The PTS fills bytes 9 to 13, so a length byte of 4 or a cut after 13 bytes leaves it
    // incomplete. A damaged DTS costs only the DTS, and the PTS is still reported.
    struct Case {
        const char* name;
        Bytes pes;
        int found;
    } cases[] = {
        {"a PTS", video, RUDA_TS_PTS},
        {"a PTS and a DTS", pesWithDts(pts, dts), RUDA_TS_PTS | RUDA_TS_DTS},
        {"padding has no header", tsbuilder::pes(0xBE, pts, {}), 0},
        {"a PTS without its marker bit", changed(video, [](Bytes& b) { b[9] &= 0xFE; }), 0},
        {"a PTS without its prefix bit", changed(video, [](Bytes& b) { b[9] &= 0xDF; }), 0},
        {"a header too short for the PTS", changed(video, [](Bytes& b) { b[8] = 4; }), 0},
        {"a DTS without its prefix bit", changed(pesWithDts(pts, dts), [](Bytes& b) { b[14] &= 0xEF; }), RUDA_TS_PTS},
        {"bytes cut before the PTS ends", Bytes(video.begin(), video.begin() + 13), 0},
        {"no start code", changed(video, [](Bytes& b) { b[2] = 2; }), 0},
    };
    for (const Case& c : cases) {
        uint64_t gotPts = 0, gotDts = 0;
        EXPECT_EQ(ruda_ts_pes_times(c.pes.data(), c.pes.size(), &gotPts, &gotDts), c.found) << c.name;
        if (c.found & RUDA_TS_PTS) {
            EXPECT_EQ(gotPts, pts) << c.name;
        }
        if (c.found & RUDA_TS_DTS) {
            EXPECT_EQ(gotDts, dts) << c.name;
        }
    }
}

TEST(RudaTsFields, PcrOfTheAdaptationField)
{
    // 299 is the largest extension, one short of the next step of the base, so a mix-up of the two
    // parts would show.
    const int64_t pcr = 0x1ABCDEF01LL * 300 + 299;
    tsbuilder::Packetizer packetizer;
    const Bytes clock = packetizer.pcrOnly(0x1FF, pcr);
    // The field needs 7 bytes, one of flags and six of PCR, so a length of 6 is refused.
    struct Case {
        const char* name;
        Bytes packet;
        bool found;
    } cases[] = {
        {"a clock packet", clock, true},
        {"marked in error", changed(clock, [](Bytes& b) { b[1] |= 0x80; }), false},
        {"without the PCR flag", changed(clock, [](Bytes& b) { b[5] &= 0xEF; }), false},
        {"an adaptation field too short", changed(clock, [](Bytes& b) { b[4] = 6; }), false},
        {"no adaptation field", changed(clock, [](Bytes& b) { b[3] = 0x10; }), false},
    };
    for (const Case& c : cases) {
        uint64_t base = 0;
        uint16_t extension = 0;
        ASSERT_EQ(ruda_ts_pcr(c.packet.data(), &base, &extension), c.found ? 1 : 0) << c.name;
        // The PID must read the same in the broken packets too, also with the error bit set in the
        // byte that holds its upper bits.
        EXPECT_EQ(ruda_ts_pid(c.packet.data()), 0x1FF) << c.name;
        if (c.found) {
            EXPECT_EQ(static_cast<int64_t>(base * 300 + extension), pcr) << c.name;
        }
    }
}

namespace {

// Units of the given size, each a sync byte and filler.
Bytes syncedUnits(size_t unit, int count)
{
    // The filler must differ from the sync byte, or a run could be found inside the units.
    Bytes bytes(unit * static_cast<size_t>(count), 0x11);
    for (int i = 0; i < count; ++i)
        bytes[unit * static_cast<size_t>(i)] = RUDA_TS_SYNC_BYTE;
    return bytes;
}

Bytes join(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}

// Where the sync search settles, or from where it is still waiting.
TEST(RudaTsSync, FindsTheFirstConfirmedRun)
{
    // The false sync at 3 would need followers at 191, 195 or 207, but the packets start at 50 and
    // 238.
    Bytes falseSync(50, 0x22);
    falseSync[3] = RUDA_TS_SYNC_BYTE; // nothing 188, 192 or 204 bytes after it
    // When nothing is confirmed, at tells how much can be dropped: all 1000 bytes without a
    // candidate, but only 9 when three packets start there and more may follow. For time-coded
    // units it points at the sync byte, not at the four bytes before it.
    const struct {
        const char* name;
        Bytes bytes;
        int found;
        size_t at;
        size_t unit;
    } cases[] = {
        {"sync at 0", syncedUnits(188, 6), 1, 0, 188},
        {"after garbage", join(Bytes(7, 0x00), syncedUnits(188, 5)), 1, 7, 188},
        {"a false sync byte before the packets", join(falseSync, syncedUnits(188, 5)), 1, 50, 188},
        {"time-coded units", join(Bytes(4, 0x00), syncedUnits(192, 5)), 1, 4, 192},
        {"Reed-Solomon units", syncedUnits(204, 5), 1, 0, 204},
        {"none found", Bytes(1000, 0x00), 0, 1000, 0},
        {"a run cut short waits at its start", join(Bytes(9, 0x00), syncedUnits(188, 3)), 0, 9, 0},
        {"empty", Bytes(), 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Preset to 99, which no case expects, so both values must be written even when no sync is
        // found.
        size_t at = 99;
        size_t unit = 99;
        EXPECT_EQ(ruda_ts_find_sync(c.bytes.data(), c.bytes.size(), &at, &unit), c.found) << c.name;
        EXPECT_EQ(at, c.at) << c.name;
        EXPECT_EQ(unit, c.unit) << c.name;
    }
}
