/*
 * Checks the section and packet generators byte by byte, then end to end. PAT and PMT sections are
 * built into buffers that the caller frees, and their CRC is verified by running it over the whole
 * section. Sections of chosen lengths are then cut into transport packets and fed to the
 * demultiplexer, which must give back the same bytes.
 */
#include <gtest/gtest.h>

#include "DemuxProbe.h"
#include "mpeg2_tsgen.h"
#include "ruda_mem.h"

using tsbuilder::Bytes;

namespace {

TEST(Mpeg2TsGen, PatAndPmtSections)
{
    uint8_t* section = nullptr;
    int length = 0;
    ASSERT_EQ(ruda_mpeg2_tsgen_pat(&section, &length, 1, 1, 0x0100), 0);
    // 8 header bytes, 4 per programme and 4 of CRC make 16; the length field holds 13 (0x0D), as
    // it leaves out the first 3 bytes.
    ASSERT_EQ(length, 16);
    Bytes pat(section, section + length);
    EXPECT_EQ(Bytes(pat.begin(), pat.begin() + 12),
              (Bytes{0x00, 0xB0, 0x0D, 0x00, 0x01, 0xC3, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00}));
    EXPECT_EQ(tsbuilder::crc32(section, length), 0u) << "the CRC closes the section";
    ruda_mem_free(section);

    ASSERT_EQ(ruda_mpeg2_tsgen_pat(&section, &length, 2, 1, 0xE100, 2, 0xE200), 0);
    EXPECT_EQ(length, 20);
    EXPECT_EQ(section[12], 0x00);
    EXPECT_EQ(section[13], 0x02);
    EXPECT_EQ(section[14], 0xE2) << "the PID field is written as given";
    ruda_mem_free(section);

    ASSERT_EQ(ruda_mpeg2_tsgen_pmt(&section, &length, 7, 2, 0x0101, 0x1B, 0x0102, 0x0F), 0);
    // 12 bytes before the streams, 2 streams of 5 bytes and 4 of CRC: 26, so the length byte is
    // 23.
    ASSERT_EQ(length, 26);
    EXPECT_EQ(section[0], 0x02);
    EXPECT_EQ(section[2], 23);
    EXPECT_EQ(section[8] << 8 | section[9], 0xE101) << "PCR on the video stream";
    EXPECT_EQ(Bytes(section + 12, section + 22),
              (Bytes{0x1B, 0xE1, 0x01, 0xF0, 0x00, 0x0F, 0xE1, 0x02, 0xF0, 0x00}));
    EXPECT_EQ(tsbuilder::crc32(section, length), 0u);
    ruda_mem_free(section);

    ASSERT_EQ(ruda_mpeg2_tsgen_pmt(&section, &length, 7, 1, 0x0102, 0x0F), 0);
    EXPECT_EQ(section[8] << 8 | section[9], 0xE000) << "no video: PCR PID 0";
    ruda_mem_free(section);
    EXPECT_EQ(ruda_mpeg2_tsgen_pat(nullptr, &length, 1, 1, 1), 1);
}

TEST(Mpeg2TsGen, CapsulatedSectionsReadBackThroughTheDemultiplexer)
{
    struct Case {
        unsigned length;
        // The first packet gives one payload byte to the pointer field and carries 183 section
        // bytes, later ones 184. So 183 fits one packet, 184 needs two, 367 (183 + 184) fills two
        // and 368 needs a third.
        unsigned packets;
    } cases[] = {{16, 1}, {183, 1}, {184, 2}, {367, 2}, {368, 3}, {1024, 6}};
    for (const Case& c : cases) {
        Bytes section = tsbuilder::longSection({0x4E, 1, 0, 0, 0}, Bytes(c.length - 12, 0x5A));
        ASSERT_EQ(section.size(), c.length);
        uint8_t* packets = nullptr;
        unsigned bytes = 0;
        ASSERT_EQ(ruda_mpeg2_tsgen_capsulate(section.data(), c.length, 0x0123, &packets, &bytes), 0);
        EXPECT_EQ(bytes, c.packets * 188) << c.length;
        for (unsigned i = 0; i < c.packets; ++i) {
            EXPECT_EQ(packets[i * 188], 0x47);
            EXPECT_EQ(packets[i * 188 + 1], i == 0 ? 0x41 : 0x01) << "unit start on the first packet only";
            EXPECT_EQ(packets[i * 188 + 3] & 0x30, 0x10) << "payload only";
        }
        int client = 0;
        DemuxProbe probe;
        DemuxProbe::addFilter(0x0123, &client);
        probe.feed(DemuxProbe::synced(Bytes(packets, packets + bytes)));
        ASSERT_EQ(probe.sections.size(), 1u) << c.length;
        EXPECT_EQ(probe.sections[0].bytes, section);
        ruda_mem_free(packets);
    }
}

}
