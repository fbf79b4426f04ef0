/*
 * Feeds built and recorded transport streams through the demultiplexer and compares the sections
 * and PES packets that come out with what went in. A test usually creates a DemuxProbe, adds
 * section or PES filters by PID, feeds bytes in chosen chunks and then reads the probe's sections
 * and packets. The filter calls take a demultiplexer number and no probe, so the state belongs to
 * the module; the probe or the init call has to come before the filters. Covered are section
 * assembly, filtering, reference counts, finding the packet size, separation of two demultiplexers
 * and damaged input.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "SharedStreams.h"
#include "DemuxProbe.h"
#include "LogCapture.h"
#include "mpeg2_stream_delivery.h"
#include "TsBuilder.h"

using namespace tsbuilder;

namespace {

// Just the addresses matter: a delivered section carries the client pointer of its filter, and the
// tests compare that pointer.
int g_client = 1, g_other = 2; // addresses stand for filter records

// A section of the given table with a body of size bytes.
Bytes tableSection(uint8_t tableId, uint16_t extension, size_t size)
{
    Bytes body(size);
    // The bytes depend on position and table id, so a piece that is lost, repeated or moved shows
    // up in the comparison.
    for (size_t i = 0; i < size; ++i)
        body[i] = static_cast<uint8_t>(i * 3 + tableId);
    return longSection({tableId, extension, 1, 0, 0}, body);
}

Bytes packetsOf(Packetizer& packetizer, uint16_t pid, const std::vector<Bytes>& sections)
{
    return join(packetizer.sections(pid, sections));
}

TEST(Mpeg2TsDemux, SectionsSplitOverPacketsAndSeveralInOnePacketArriveWhole)
{
    // A body gains 12 bytes of header and CRC. 450 becomes 462, sent as 183 + 184 + 95 bytes
    // because the first packet loses one byte to the pointer field. The bodies 20, 30 and 40
    // become 32 + 42 + 52 = 126 and share one packet, while 100 and 150 leave 71 bytes of the
    // second section in the first packet and 91 for the next. 4084 gives 4096.
    struct Case {
        const char* name;
        std::vector<size_t> bodies;
    } cases[] = {
        {"one section over three packets", {450}},
        {"three sections in one packet", {20, 30, 40}},
        {"two in one packet, the second ending in the next", {100, 150}},
        {"a section ending in the last byte of a packet", {174, 10}},
        {"the longest section", {4084}},
    };
    for (const Case& c : cases) {
        DemuxProbe probe;
        DemuxProbe::addFilter(0x100, &g_client);
        std::vector<Bytes> sections;
        // The index becomes the table id extension, so the sections of a case differ even where
        // their bodies would look alike.
        for (size_t i = 0; i < c.bodies.size(); ++i)
            sections.push_back(tableSection(0x4E, static_cast<uint16_t>(i), c.bodies[i]));
        Packetizer packetizer;
        probe.feed(DemuxProbe::synced(packetsOf(packetizer, 0x100, sections)));
        // The count is asserted first, because the loop below indexes the delivered sections by
        // the number sent.
        ASSERT_EQ(probe.sections.size(), sections.size()) << c.name;
        for (size_t i = 0; i < sections.size(); ++i) {
            EXPECT_EQ(probe.sections[i].bytes, sections[i]) << c.name << " " << i;
            EXPECT_EQ(probe.sections[i].client, &g_client);
            EXPECT_EQ(probe.sections[i].pid, 0x100);
        }
    }
}

// A section of 188 bytes: 183 in a first packet, the last 5 behind the
// pointer field (5) of a packet that then starts the next section.
TEST(Mpeg2TsDemux, PointerFieldOfANewUnitCompletesTheSectionInProgress)
{
    // 12 bytes of header and CRC are taken off so that the whole section, not its body, is 188
    // bytes long.
    Bytes exact = tableSection(0x4E, 3, 188 - 12);
    Bytes second = tableSection(0x4E, 2, 20);
    ASSERT_EQ(exact.size(), 188u);
    // Packet header by hand: 0x41 0x00 is the payload unit start flag with PID 0x100, 0x10 means
    // payload only with counter 0, and the final 0x00 is the pointer field. That is 5 bytes,
    // leaving room for 183.
    Bytes one = {0x47, 0x41, 0x00, 0x10, 0x00};
    one.insert(one.end(), exact.begin(), exact.begin() + 183);
    // Counter 1 follows on from the first packet; any other value would count as a gap and drop
    // the section in progress. The pointer 5 covers the five bytes still owed to the first
    // section.
    Bytes two = {0x47, 0x41, 0x00, 0x11, 0x05};
    two.insert(two.end(), exact.begin() + 183, exact.end());
    two.insert(two.end(), second.begin(), second.end());
    // 0xFF after a section is stuffing, so the rest of the packet must not be taken for a third
    // section.
    two.resize(188, 0xFF);

    DemuxProbe probe;
    DemuxProbe::addFilter(0x100, &g_client);
    probe.feed(DemuxProbe::synced(join({one, two})));
    ASSERT_EQ(probe.sections.size(), 2u);
    EXPECT_EQ(probe.sections[0].bytes, exact);
    EXPECT_EQ(probe.sections[1].bytes, second);
}

// A section whose first bytes end one packet and whose rest follows the
// pointer field of a packet that starts another section.
TEST(Mpeg2TsDemux, SectionWhoseHeaderIsCutByThePacketBoundaryIsKept)
{
    // The section length sits in bytes 1 and 2. With a cut of 1 or 2 the length is still
    // incomplete when the packet ends, so the assembler has to keep the fragment without knowing
    // how much will follow. With 3 the length is just complete.
    for (size_t cut = 1; cut <= 3; ++cut) {
        // The first section fills all but `cut` bytes of the first packet.
        Bytes a = tableSection(0x4E, 1, 183 - cut - 12);
        // 30 + 12 = 42 bytes. For a cut of 1 the next packet therefore starts with a pointer field
        // of 41, which the assertion below confirms.
        Bytes b = tableSection(0x4E, 2, 30);
        Bytes c = tableSection(0x4E, 3, 40);
        Packetizer packetizer;
        Bytes stream = packetsOf(packetizer, 0x100, {a, b, c});
        // These two assertions check the built stream, not the demultiplexer: if the packetizer
        // laid out the sections differently, the test would no longer reach the case it is for.
        ASSERT_EQ(stream[188 + 1] & 0x40, 0x40) << "the second packet starts a unit";
        ASSERT_EQ(stream[188 + 4], b.size() - cut) << "its pointer field skips the rest of the cut section";
        DemuxProbe probe;
        DemuxProbe::addFilter(0x100, &g_client);
        probe.feed(DemuxProbe::synced(stream));
        ASSERT_EQ(probe.sections.size(), 3u) << cut;
        EXPECT_EQ(probe.sections[1].bytes, b) << cut;
        EXPECT_EQ(probe.sections[2].bytes, c) << cut;
    }
}

TEST(Mpeg2TsDemux, AdaptationOnlyAndNullPacketsDoNotBreakAssembly)
{
    // 412 bytes with header and CRC: 183 + 184 + 45, hence three packets.
    Bytes section = tableSection(0x42, 1, 400);
    Packetizer packetizer;
    std::vector<Bytes> packets = packetizer.sections(0x11, {section});
    ASSERT_EQ(packets.size(), 3u);
    Bytes sameCounter = packetizer.pcrOnly(0x11, 27000000); // counter of the last packet
    // 0x20 marks a packet with an adaptation field and no payload. Such a packet repeats the
    // counter of the packet before it, and here it goes in behind packets[0], so it takes that
    // counter instead of the last one.
    sameCounter[3] = static_cast<uint8_t>(0x20 | (packets[0][3] & 0x0F));
    Bytes stream = join({packets[0], Packetizer::nullPacket(), sameCounter, packets[1], packets[2]});
    DemuxProbe probe;
    DemuxProbe::addFilter(0x11, &g_client);
    probe.feed(DemuxProbe::synced(stream));
    ASSERT_EQ(probe.sections.size(), 1u);
    EXPECT_EQ(probe.sections[0].bytes, section);

    // An adaptation-only packet with another counter means packets were lost.
    Bytes jump = sameCounter;
    // Five further on, modulo 16, cannot be the repeated counter. The section begun in more[0] is
    // given up, more[1] and more[2] have no start to attach to, and the section in after[0] is the
    // first to arrive whole.
    jump[3] = static_cast<uint8_t>(0x20 | ((packets[0][3] + 5) & 0x0F));
    Bytes next = tableSection(0x42, 2, 10);
    Packetizer again;
    std::vector<Bytes> more = again.sections(0x11, {section});
    std::vector<Bytes> after = again.sections(0x11, {next});
    DemuxProbe lossy;
    DemuxProbe::addFilter(0x11, &g_client);
    lossy.feed(DemuxProbe::synced(join({more[0], jump, more[1], more[2], after[0]})));
    ASSERT_EQ(lossy.sections.size(), 1u);
    EXPECT_EQ(lossy.sections[0].bytes, next);
}

TEST(Mpeg2TsDemux, ContinuityGapDropsTheSectionInProgressOnly)
{
    Bytes lost = tableSection(0x4E, 1, 400);
    Bytes kept = tableSection(0x4E, 2, 400);
    Packetizer packetizer;
    std::vector<Bytes> packets = packetizer.sections(0x12, {lost});
    std::vector<Bytes> later = packetizer.sections(0x12, {kept});
    // Dropping the middle one of three packets makes the counter skip a value. The second section
    // comes from the same packetizer, so its counters run on and the gap stays the single fault in
    // the stream.
    packets.erase(packets.begin() + 1);
    packets.insert(packets.end(), later.begin(), later.end());
    DemuxProbe probe;
    DemuxProbe::addFilter(0x12, &g_client);
    probe.feed(DemuxProbe::synced(join(packets)));
    ASSERT_EQ(probe.sections.size(), 1u);
    EXPECT_EQ(probe.sections[0].bytes, kept);
}

TEST(Mpeg2TsDemux, SectionsWithABadCrcAreDroppedWhereTheTableHasOne)
{
    // delivered says whether a section with a wrong CRC still comes through for that table id.
    struct Case {
        uint8_t tableId;
        bool delivered;
    } cases[] = {
        {0x00, false}, {0x02, false}, {0x40, false}, {0x42, false}, {0x4E, false},
        {0x73, false}, {0x70, true},  {0x45, true},  {0x80, true},  {0xFE, true},
    };
    for (const Case& c : cases) {
        Bytes good = tableSection(c.tableId, 7, 20);
        Bytes bad = good;
        // Byte 10 lies behind the 8 header bytes, in the body. Table id and length stay intact, so
        // the damaged section still ends where it should and the good one after it can be found.
        bad[10] ^= 0x01;
        Packetizer packetizer;
        DemuxProbe probe;
        DemuxProbe::addFilter(0x20, &g_client);
        probe.feed(DemuxProbe::synced(packetsOf(packetizer, 0x20, {bad, good})));
        // At least one section is required before back() may be called.
        ASSERT_GE(probe.sections.size(), 1u) << std::hex << int(c.tableId);
        EXPECT_EQ(probe.sections.back().bytes, good) << "a sound section always passes";
        // Two sections mean that the bad one passed as well; one means that it was dropped and the
        // good one alone remains.
        EXPECT_EQ(probe.sections.size(), c.delivered ? 2u : 1u) << std::hex << int(c.tableId);
    }
}

TEST(Mpeg2TsDemux, FiltersMatchMaskAndModeOnTheSectionKey)
{
    // All three sections share one PID, so only the filter can tell them apart.
    Bytes sdtActual = tableSection(0x42, 1, 10);
    Bytes sdtOther = tableSection(0x46, 1, 10);
    Bytes eit = tableSection(0x4E, 0x0401, 10);
    // The key is the table id followed directly by the two extension bytes, without the length
    // bytes that lie between them in the section. Service 0x0401 is therefore matched by 4E 04 01.
    // A mode byte of 1 turns the comparison round: the section passes when that byte differs from
    // the match.
    struct Case {
        const char* name;
        std::vector<uint8_t> match, mask, mode;
        std::vector<Bytes> expected;
    } cases[] = {
        {"SDT actual only", {0x42}, {0xFF}, {}, {sdtActual}},
        {"every table but SDT actual", {0x42}, {0xFF}, {1}, {sdtOther, eit}},
        {"one service by the key's extension bytes", {0x4E, 0x04, 0x01}, {0xFF, 0xFF, 0xFF}, {}, {eit}},
        {"no mask passes everything", {}, {}, {}, {sdtActual, sdtOther, eit}},
    };
    for (const Case& c : cases) {
        Packetizer packetizer;
        DemuxProbe probe;
        DemuxProbe::addFilter(0x11, &g_client, c.match, c.mask, c.mode);
        probe.feed(DemuxProbe::synced(packetsOf(packetizer, 0x11, {sdtActual, sdtOther, eit})));
        std::vector<Bytes> got;
        for (const DeliveredSection& section : probe.sections)
            got.push_back(section.bytes);
        // The whole list is compared, so a section too many or in the wrong order fails as well as
        // a missing one.
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(Mpeg2TsDemux, DeliveryCountsFilterCountsAndTheBypass)
{
    Bytes a = tableSection(0x4E, 1, 10);
    Packetizer packetizer;
    // The same section twice, so that nothing but the delivery count can explain why the second
    // one does not arrive.
    Bytes twice = packetsOf(packetizer, 0x12, {a, a});

    DemuxProbe probe;
    EXPECT_EQ(DemuxProbe::addFilter(0x12, &g_client, {}, {}, {}, 1), 1);
    probe.feed(DemuxProbe::synced(twice));
    EXPECT_EQ(probe.sections.size(), 1u) << "a filter with one delivery left";

    // The count goes to 2 although the first filter has used up its single delivery: running out
    // of deliveries does not give back the reference.
    EXPECT_EQ(DemuxProbe::addFilter(0x12, &g_client), 2) << "an equal filter replaces it and counts";
    EXPECT_EQ(DemuxProbe::removeFilter(0x12), 1) << "the filter is gone, the slot stays";
    // -1 tells that no section filter was left to remove, in contrast to the 1 returned just
    // before, which is a count.
    EXPECT_EQ(DemuxProbe::removeFilter(0x12), -1);
    EXPECT_EQ(DemuxProbe::addFilter(0x12, nullptr), -1);
    EXPECT_EQ(ruda_mpeg2_ts_add_pes_filter(0, 0x13, nullptr), 1);
    EXPECT_EQ(DemuxProbe::addFilter(0x13, &g_client), 2) << "one filter plus the PES filter on the PID";

    // The bypass takes every section of every PID for one client.
    EXPECT_EQ(DemuxProbe::addFilter(0xFFFF, &g_other), 1);
    // Sections from the first feed are still stored and would upset the counts below.
    probe.sections.clear();
    Packetizer other;
    // No synced() is needed here, since this demultiplexer found its packet size in the feed
    // above. No filter was added for 0x30 or 0x31, so what arrives can come from the bypass alone.
    probe.feed(join({packetsOf(other, 0x30, {a}), packetsOf(other, 0x31, {a})}));
    ASSERT_EQ(probe.sections.size(), 2u);
    EXPECT_EQ(probe.sections[0].client, &g_other);
    EXPECT_EQ(probe.sections[1].pid, 0x31);
    EXPECT_EQ(DemuxProbe::removeFilter(0xFFFF), 0);
    probe.sections.clear();
    // The same packetizer goes on with its counters for 0x30, so the silence comes from the
    // removed bypass and not from a continuity gap.
    probe.feed(packetsOf(other, 0x30, {a}));
    EXPECT_TRUE(probe.sections.empty());
}

TEST(Mpeg2TsDemux, RemoveAllFreesEverySlotAndEntry)
{
    DemuxProbe probe;
    // One filter per PID, as a second one on the same PID would share its slot and not fill the
    // table.
    for (int pid = 0x100; pid < 0x100 + MPEG2_TS_SECTION_SLOTS; ++pid)
        ASSERT_GE(DemuxProbe::addFilter(pid, &g_client), 1);
    EXPECT_EQ(DemuxProbe::addFilter(0x500, &g_client), -1) << "all 128 slots taken";
    for (int pid = 0x100; pid < 0x100 + MPEG2_TS_PES_ENTRIES; ++pid)
        ASSERT_GE(ruda_mpeg2_ts_add_pes_filter(0, pid, nullptr), 1);
    EXPECT_EQ(ruda_mpeg2_ts_add_pes_filter(0, 0x500, nullptr), -1);

    // Clears section slots and PES entries in one call, whatever their reference counts are.
    ruda_mpeg2_ts_remove_all();
    Packetizer packetizer;
    probe.feed(DemuxProbe::synced(join({packetsOf(packetizer, 0x100, {tableSection(0x4E, 1, 10)}),
                                         join(packetizer.pes(0x101, pes(0xE0, 0, Bytes(100, 1))))})));
    EXPECT_TRUE(probe.sections.empty());
    EXPECT_TRUE(probe.packets.empty());
    // Other PIDs than before, so a slot that was not really freed would make the table run out
    // before the loop ends.
    for (int pid = 0x600; pid < 0x600 + MPEG2_TS_SECTION_SLOTS; ++pid)
        ASSERT_GE(DemuxProbe::addFilter(pid, &g_client), 1) << "every slot is free again";

    // Slots and entries taken again on other PIDs deliver; the freed PIDs stay silent.
    ASSERT_EQ(ruda_mpeg2_ts_add_pes_filter(0, 0x601, nullptr), 2);
    // 0x100 and 0x101 had filters before the clearing and must stay silent. 0x67F is the last PID
    // of the new range 0x600 to 0x67F, and 0x601 carries the new PES filter.
    probe.feed(join({packetsOf(packetizer, 0x100, {tableSection(0x4E, 1, 10)}),
                     packetsOf(packetizer, 0x67F, {tableSection(0x4E, 2, 10)}),
                     join(packetizer.pes(0x101, pes(0xE0, 0, Bytes(100, 1)))),
                     join(packetizer.pes(0x601, pes(0xE0, 0, Bytes(100, 2))))}));
    ASSERT_EQ(probe.sections.size(), 1u);
    EXPECT_EQ(probe.sections[0].pid, 0x67F);
    ASSERT_EQ(probe.packets.size(), 1u);
    EXPECT_EQ(probe.packets[0].first, 0x601);
}

TEST(Mpeg2TsDemux, PesFiltersAreCountedAndGapsStopDeliveryUntilTheNextStart)
{
    DemuxProbe probe;
    EXPECT_EQ(ruda_mpeg2_ts_add_pes_filter(0, 0x111, &g_client), 1);
    // The same PID and client again raises the reference count and takes no second entry, so two
    // removals are needed.
    EXPECT_EQ(ruda_mpeg2_ts_add_pes_filter(0, 0x111, &g_client), 2);
    int remaining = 0;
    EXPECT_EQ(ruda_mpeg2_ts_remove_pes_filter(0, 0x111, &remaining), 0);
    EXPECT_EQ(remaining, 1);

    Packetizer packetizer;
    std::vector<Bytes> first = packetizer.pes(0x111, pes(0xE0, 0, Bytes(600, 7)));  // 4 packets
    std::vector<Bytes> second = packetizer.pes(0x111, pes(0xE0, 3600, Bytes(600, 8)));
    ASSERT_EQ(first.size(), 4u);
    // first[3] arrives whole but is dropped too, because its counter does not follow first[1].
    // Delivery resumes at second[0], which starts a new unit. The packets sent before the gap have
    // already been passed on and are not taken back.
    std::vector<Bytes> stream = {first[0], first[1], first[3], second[0], second[1]}; // first[2] lost
    probe.feed(DemuxProbe::synced(join(stream)));
    std::vector<Bytes> expected = {first[0], first[1], second[0], second[1]};
    ASSERT_EQ(probe.packets.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(probe.packets[i].second, expected[i]) << i;

    EXPECT_EQ(ruda_mpeg2_ts_remove_pes_filter(0, 0x111, &remaining), 0);
    EXPECT_EQ(remaining, 0);
    // With no reference left the call returns 1 and sets remaining to -1, which sets it apart from
    // the removal before, where 0 meant that the last reference had just gone.
    EXPECT_EQ(ruda_mpeg2_ts_remove_pes_filter(0, 0x111, &remaining), 1);
    EXPECT_EQ(remaining, -1);
}

// Kept as one list for all listeners, so the order of calls between them can be checked too.
struct Heard {
    std::vector<std::pair<int, uint16_t>> calls; // (listener, PID)
};
struct Ear {
    Heard* heard;
    int number;
};

void onPush(const uint8_t* packet, int, void* user)
{
    auto* ear = static_cast<Ear*>(user);
    // The PID has 13 bits: the low five of byte 1 and all of byte 2. The bytes 0x41 0x11 give
    // 0x111, as the mask takes off the unit start flag.
    ear->heard->calls.emplace_back(ear->number, static_cast<uint16_t>((packet[1] & 0x1F) << 8 | packet[2]));
}

void toDelivery(int demux, uint16_t pid, const uint8_t* packet, int length, void*)
{
    // Joins the two modules: what the demultiplexer lets through its PES filters goes on to the
    // feed table under the same demultiplexer number and PID.
    ruda_mpeg2_stream_dispatch_packet(demux, pid, packet, length);
}

// The road of a player and a recorder: PES filters, delivery feeds and push
// listeners, packets from the demultiplexer.
TEST(Mpeg2TsDemux, PesPacketsReachEveryListenerOfTheirFeeds)
{
    ASSERT_EQ(ruda_mpeg2_stream_init(), 0);
    // Both modules are set up directly, without a probe, because the packet callback must be
    // toDelivery. No section callback is given, as this test adds no section filter.
    ruda_mpeg2_ts_init(nullptr, toDelivery);
    Heard heard;
    Ear player{&heard, 1}, recorder{&heard, 2}, audio{&heard, 3};
    // A packet needs both steps to be heard: a PES filter here to leave the demultiplexer and a
    // feed on the same PID to reach listeners.
    ruda_mpeg2_ts_add_pes_filter(0, 0x111, nullptr);
    ruda_mpeg2_ts_add_pes_filter(0, 0x112, nullptr);
    ruda_mpeg2_stream_feed_add(0, 10, 0x111);
    ruda_mpeg2_stream_feed_add(0, 11, 0x112);
    ruda_mpeg2_stream_listener_add(10, onPush, &player);
    ruda_mpeg2_stream_listener_add(10, onPush, &recorder);
    ruda_mpeg2_stream_listener_add(11, onPush, &audio);

    Packetizer packetizer;
    std::vector<Bytes> video = packetizer.pes(0x111, pes(0xE0, 0, Bytes(300, 1))); // 2 packets
    std::vector<Bytes> sound = packetizer.pes(0x112, pes(0xC0, 0, Bytes(100, 2)));
    std::vector<Bytes> other = packetizer.pes(0x113, pes(0xE0, 0, Bytes(100, 3)));
    // PID 0x113 has neither filter nor feed and leaves no trace in the result. video[1] comes last
    // to show that packets are passed on in stream order and not grouped by PID.
    Bytes stream = DemuxProbe::synced(join({video[0], sound[0], other[0], video[1]}));
    ruda_mpeg2_ts_handle_buffer(0, stream.data(), static_cast<int>(stream.size()));
    EXPECT_EQ(heard.calls, (std::vector<std::pair<int, uint16_t>>{
                               {1, 0x111}, {2, 0x111}, {3, 0x112}, {1, 0x111}, {2, 0x111}}));
    // The listeners hold pointers to the local Ear objects, so they have to be cleared before the
    // test returns.
    ruda_mpeg2_clear_listeners();
    ruda_mpeg2_clear_feeds();
}

// Five sync bytes in a row confirm the packet size; the packets that
// confirm it are delivered too, so nothing of the stream's start is lost.
TEST(Mpeg2TsDemux, SynchronisesOnFivePacketsAndCarriesPartialPackets)
{
    Packetizer packetizer;
    std::vector<Bytes> packets;
    // A payload of 100 bytes fits one packet, so this makes eight packets, three more than are
    // needed to find the packet size.
    for (int i = 0; i < 8; ++i) {
        std::vector<Bytes> one = packetizer.pes(0x0181, pes(0xE0, i, Bytes(100, static_cast<uint8_t>(i))));
        packets.insert(packets.end(), one.begin(), one.end());
    }
    Bytes stream = join(packets);
    stream.insert(stream.begin(), {0x12, 0x34, 0x00}); // starts in the middle of something

    DemuxProbe probe;
    ruda_mpeg2_ts_add_pes_filter(0, 0x0181, nullptr);
    // With the 3 stray bytes, five packets end at 3 + 5 * 188 = 943. The first 1000 bytes thus
    // hold all five sync bytes and 57 bytes of the sixth packet, which must be kept until the
    // second feed completes it.
    probe.feed(Bytes(stream.begin(), stream.begin() + 1000));
    probe.feed(Bytes(stream.begin() + 1000, stream.end()));
    ASSERT_EQ(probe.packets.size(), packets.size()) << "delivered from the first packet";
    for (size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(probe.packets[i].first, 0x0181);
        EXPECT_EQ(probe.packets[i].second, packets[i]) << i;
    }
}

// A capture begins with sections: the first packet's is delivered, after
// garbage too, at every unit size.
TEST(Mpeg2TsDemux, TheFirstPacketsSectionIsDelivered)
{
    std::vector<Bytes> sections;
    // 170 + 12 = 182 bytes, one less than the 183 a packet offers behind its pointer field.
    for (uint16_t i = 0; i < 8; ++i)
        sections.push_back(tableSection(0x4E, i, 170)); // a packet each, about
    Packetizer packetizer;
    Bytes packets = packetsOf(packetizer, 0x12, sections);
    for (size_t unit : {size_t{188}, size_t{192}, size_t{204}}) {
        for (bool garbage : {false, true}) {
            Bytes input = withUnitSize(packets, unit, 0);
            if (garbage)
                input.insert(input.begin(), {0x47, 0x00, 0x12, 0x10, 0x47});
            DemuxProbe probe;
            DemuxProbe::addFilter(0x12, &g_client);
            // Chunks of 17 bytes are far shorter than a packet, so the search for the sync bytes
            // has to go on across many calls.
            probe.feed(input, 17);
            ASSERT_EQ(probe.sections.size(), sections.size()) << unit << (garbage ? " after garbage" : "");
            EXPECT_EQ(probe.sections[0].bytes, sections[0]);
        }
    }
}

TEST(Mpeg2TsDemux, GivesTheSameResultWhateverTheChunking)
{
    std::ifstream in(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/473142857.ts", std::ios::binary);
    Bytes stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing or cut recording must fail here; an empty stream would give an empty reference
    // that equals every later run.
    ASSERT_GT(stream.size(), 100000u);
    std::vector<DeliveredSection> reference;
    size_t referencePackets = 0;
    // The full size has to stay first in the list, since that run fills the reference for the
    // others. Chunks of 1 and 17 split headers and sections at all sorts of places, and 4096 is no
    // multiple of 188, so its cuts wander through the packets.
    for (size_t chunk : {stream.size(), size_t{1}, size_t{17}, size_t{188}, size_t{4096}}) {
        DemuxProbe probe;
        DemuxProbe::addFilter(0xFFFF, &g_client);
        ruda_mpeg2_ts_add_pes_filter(0, 0x111, nullptr);
        ruda_mpeg2_ts_add_pes_filter(0, 0x122, nullptr);
        probe.feed(stream, chunk);
        if (chunk == stream.size()) {
            reference = probe.sections;
            referencePackets = probe.packets.size();
            // Lower bounds guard against a comparison of two nearly empty results.
            EXPECT_GT(reference.size(), 100u);
            EXPECT_GT(referencePackets, 600u);
            continue;
        }
        EXPECT_TRUE(probe.sections == reference) << "chunks of " << chunk;
        EXPECT_EQ(probe.packets.size(), referencePackets) << "chunks of " << chunk;
    }
}

// Captures come in 188-byte packets, with a time code before each (192) or
// Reed-Solomon bytes after it (204): every size gives what the 188-byte
// stream gives, whatever the chunking, after leading garbage too.
TEST(Mpeg2TsDemux, FindsThePacketSizeFromTheSyncBytes)
{
    std::ifstream in(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/473142857.ts", std::ios::binary);
    Bytes whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 200u * 188);
    Bytes stream(whole.begin(), whole.begin() + 2000 * 188);
    // Each run starts with a new probe and adds its filters again, so the packet size found for
    // one input cannot help with the next.
    auto run = [](const Bytes& input, size_t chunk) {
        DemuxProbe probe;
        DemuxProbe::addFilter(0xFFFF, &g_client);
        ruda_mpeg2_ts_add_pes_filter(0, 0x111, nullptr);
        probe.feed(input, chunk);
        return std::make_pair(probe.sections, probe.packets);
    };
    auto reference = run(stream, 0);
    ASSERT_GT(reference.first.size(), 10u);
    ASSERT_GT(reference.second.size(), 100u);
    for (size_t unit : {size_t{188}, size_t{192}, size_t{204}}) {
        // Whatever the unit size, the packets of the reference from the first.
        Bytes input = withUnitSize(stream, unit, 2e6);
        Bytes garbage(333);
        // Four sync bytes at 0, 100, 200 and 300. No two of them lie 188, 192 or 204 bytes apart,
        // so they cannot confirm each other. The other values stay below 0x40 and cannot be 0x47.
        for (size_t i = 0; i < garbage.size(); ++i)
            garbage[i] = i % 100 == 0 ? 0x47 : static_cast<uint8_t>(i % 0x40); // sync bytes 100 apart
        for (size_t chunk : {size_t{0}, size_t{1}, size_t{17}, size_t{204}, size_t{4096}}) {
            auto got = run(input, chunk);
            // The packets must be equal too: the extra 4 or 16 bytes of a longer unit are not part
            // of what is delivered.
            EXPECT_TRUE(got.first == reference.first) << unit << " in chunks of " << chunk;
            EXPECT_TRUE(got.second == reference.second) << unit << " in chunks of " << chunk;
        }
        Bytes late = garbage;
        late.insert(late.end(), input.begin(), input.end());
        auto got = run(late, 1000);
        EXPECT_TRUE(got.first == reference.first) << unit << " after garbage";
        EXPECT_EQ(got.second.size(), reference.second.size()) << unit << " after garbage";
    }
}

// Two demultiplexers in one process, one on 188-byte packets and one on
// 204-byte units of another PID set, fed in turns: each delivers what it
// delivers alone, under its own id.
TEST(Mpeg2TsDemux, TwoDemultiplexersKeepTheirOwnFramingAndFilters)
{
    std::ifstream in(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/473142857.ts", std::ios::binary);
    Bytes whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 2000u * 188);
    const Bytes stream(whole.begin(), whole.begin() + 2000 * 188);
    struct Delivery {
        int demux;
        uint16_t pid;
        Bytes bytes;
        bool operator==(const Delivery& other) const
        {
            return demux == other.demux && pid == other.pid && bytes == other.bytes;
        }
    };
    // Static, because the two lambdas below serve as plain callbacks and so may not capture
    // anything. The lists outlive a run and must be cleared before the next.
    static std::vector<Delivery> sections, packets;
    auto onSection = [](int demux, uint16_t pid, const uint8_t* section, int length, void*) {
        sections.push_back({demux, pid, Bytes(section, section + length)});
    };
    auto onPes = [](int demux, uint16_t pid, const uint8_t* packet, int length, void*) {
        packets.push_back({demux, pid, Bytes(packet, packet + length)});
    };
    // Index 0 and 1 are also the demultiplexer numbers. Both inputs carry the same packets, so
    // mixed-up filters would still deliver plausible data, but under the wrong number.
    const Bytes inputs[2] = {stream, withUnitSize(stream, 204, 2e6)};
    uint8_t none[16] = {};
    // The filters are chosen to differ: demultiplexer 0 takes sections of PID 0 and PES packets of
    // 0x111, demultiplexer 1 takes sections of all PIDs and PES packets of 0x122.
    auto setUp = [&](int demux) {
        if (demux == 0) {
            ruda_mpeg2_ts_add_section_filter(0, 0x0000, none, none, none, -1, &g_client);
            ruda_mpeg2_ts_add_pes_filter(0, 0x111, nullptr);
        } else {
            ruda_mpeg2_ts_add_section_filter(1, MPEG2_TS_ALL_PIDS, none, none, none, -1, &g_other);
            ruda_mpeg2_ts_add_pes_filter(1, 0x122, nullptr);
        }
    };
    auto of = [](const std::vector<Delivery>& all, int demux) {
        std::vector<Delivery> mine;
        std::copy_if(all.begin(), all.end(), std::back_inserter(mine),
                     [demux](const Delivery& d) { return d.demux == demux; });
        return mine;
    };

    // First index the demultiplexer, second 0 for sections and 1 for packets.
    std::vector<Delivery> alone[2][2];
    for (int demux : {0, 1}) {
        // Starting again drops the filters of the run before, so each reference is made with one
        // demultiplexer set up.
        ruda_mpeg2_ts_init(onSection, onPes);
        sections.clear();
        packets.clear();
        setUp(demux);
        ruda_mpeg2_ts_handle_buffer(demux, inputs[demux].data(), static_cast<int>(inputs[demux].size()));
        alone[demux][0] = sections;
        alone[demux][1] = packets;
        // Empty references would let the comparison at the end pass without testing anything.
        ASSERT_FALSE(sections.empty()) << demux;
        ASSERT_FALSE(packets.empty()) << demux;
    }

    ruda_mpeg2_ts_init(onSection, onPes);
    sections.clear();
    packets.clear();
    setUp(0);
    setUp(1);
    // Neither size is a multiple of its unit: 1000 is 5 * 188 + 60 and 777 is 3 * 204 + 165. Both
    // usually hold a partial packet when the other gets its turn, and a shared buffer would mix
    // them.
    const size_t chunks[2] = {1000, 777};
    for (size_t at0 = 0, at1 = 0; at0 < inputs[0].size() || at1 < inputs[1].size();) {
        size_t* at[2] = {&at0, &at1};
        for (int demux : {0, 1}) {
            // The inputs do not end together. Once one is used up its size is 0, and it goes on
            // being called with an empty buffer until the other is finished.
            size_t size = std::min(chunks[demux], inputs[demux].size() - *at[demux]);
            ruda_mpeg2_ts_handle_buffer(demux, inputs[demux].data() + *at[demux], static_cast<int>(size));
            *at[demux] += size;
        }
    }
    for (int demux : {0, 1}) {
        // The order between the two demultiplexers depends on the chunks, so each is compared by
        // itself, in its own order.
        EXPECT_TRUE(of(sections, demux) == alone[demux][0]) << "sections of " << demux;
        EXPECT_TRUE(of(packets, demux) == alone[demux][1]) << "packets of " << demux;
    }
    ruda_mpeg2_ts_remove_all();
}

TEST(Mpeg2TsDemux, DataWithoutSyncAtAnySizeIsReportedOnce)
{
    std::mt19937 random(99);
    Bytes noise(300000);
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>(random() % 0x40); // never a sync byte
    LogCapture log;
    DemuxProbe probe;
    DemuxProbe::addFilter(0xFFFF, &g_client);
    probe.feed(noise, 4096);
    // A second feed with another chunk size checks that the report is not repeated per call
    // either.
    probe.feed(noise, 777);
    EXPECT_TRUE(probe.sections.empty());
    std::vector<std::string> lines = log.lines();
    size_t reports = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("no sync bytes") != std::string::npos;
    });
    EXPECT_EQ(reports, 1u);
}

// A section whose continuation packet begins with 00 00 01 is still a
// section: only a payload unit start begins a PES packet.
TEST(Mpeg2TsDemux, AContinuationStartingLikeAPesPacketKeepsItsSection)
{
    // Of the 312 bytes of the section, 183 go into the first packet and 129 into the second.
    Bytes body(300, 0x55);
    body[175] = 0x00; // section byte 183: the first byte of the second packet
    body[176] = 0x00;
    body[177] = 0x01;
    Bytes section = longSection({0x4E, 7, 1, 0, 0}, body);
    Packetizer packetizer;
    std::vector<Bytes> packets = packetizer.sections(0x0012, {section});
    ASSERT_EQ(packets.size(), 2u);
    // A continuation packet has no pointer field, so its payload starts right behind the 4 header
    // bytes. This makes sure that the three bytes really landed there.
    ASSERT_EQ(Bytes(packets[1].begin() + 4, packets[1].begin() + 7), (Bytes{0, 0, 1}));
    DemuxProbe probe;
    DemuxProbe::addFilter(0xFFFF, &g_client);
    // Section bypass and PES filter are both active on the PID, so the demultiplexer has to decide
    // which kind of data it sees.
    ruda_mpeg2_ts_add_pes_filter(0, 0x0012, nullptr);
    probe.feed(DemuxProbe::synced(join(packets)));
    ASSERT_EQ(probe.sections.size(), 1u);
    EXPECT_EQ(probe.sections[0].bytes, section);
}

// Feeds the input with every section to one client and PES filters on many
// PIDs: nothing may crash and no section may be longer than the limit.
void feedEverywhere(const std::string& name, const Bytes& input)
{
    // 7 bytes is far less than a packet, 188 is exactly one, and 5000 is 26 packets and 112 bytes
    // over.
    for (size_t chunk : {size_t{7}, size_t{188}, size_t{5000}}) {
        DemuxProbe probe;
        DemuxProbe::addFilter(0xFFFF, &g_client);
        // Steps of 0x40 over the 13-bit PID range give 128 filters spread over all of it.
        for (int pid = 0; pid < 0x2000; pid += 0x40)
            ruda_mpeg2_ts_add_pes_filter(0, pid, nullptr);
        probe.feed(input, chunk);
        for (const DeliveredSection& section : probe.sections)
            EXPECT_LE(section.bytes.size(), 4096u) << name;
        // Whatever is handed out as a packet has to begin with the sync byte, even when the input
        // is garbage.
        for (const auto& packet : probe.packets)
            EXPECT_EQ(packet.second[0], 0x47) << name;
    }
}

TEST(Mpeg2TsDemux, SurvivesRandomBytes)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(1234);
    Bytes noise(200000);
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>(random());
    feedEverywhere("random bytes", noise);
    // In this second pass the sync search succeeds, so the random bytes get past it and are read
    // as headers, adaptation fields, pointer fields and section lengths.
    for (size_t i = 0; i < noise.size(); i += 188)
        noise[i] = 0x47; // looks synchronised, is garbage
    feedEverywhere("random packets", noise);
}

// Real streams with known faults: continuity gaps, duplicates, lost sync,
// invalid sections.
TEST(Mpeg2TsDemux, SurvivesStreamsWithKnownFaultsAndFindsTheStreamAgain)
{
    namespace fs = std::filesystem;
    ORVIK_REQUIRE_SHARED_STREAMS();
    auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (const auto& entry : fs::directory_iterator(ORVIK_SHARED_TS_DIR)) {
        if (entry.path().extension() == ".ts")
            feedEverywhere(entry.path().filename().string(), read(entry.path()));
    }

    // test-142 loses sync after 185 packets: the packets after it still come.
    Bytes stream = read(fs::path(ORVIK_SHARED_TS_DIR) / "test-142.ts");
    ASSERT_GT(stream.size(), 185u * 188);
    DemuxProbe probe;
    // Collects the PIDs from the stream itself by reading the header at each 188-byte step that
    // has a sync byte. A PID seen again just adds a reference to its filter.
    for (size_t at = 0; at + 188 <= stream.size(); at += 188) {
        if (stream[at] == 0x47)
            ruda_mpeg2_ts_add_pes_filter(0, (stream[at + 1] & 0x1F) << 8 | stream[at + 2], nullptr);
    }
    DemuxProbe::addFilter(0xFFFF, &g_client);
    // The feed is split at the sync loss so that what was delivered up to there can be counted by
    // itself.
    probe.feed(Bytes(stream.begin(), stream.begin() + 185 * 188));
    size_t before = probe.sections.size() + probe.packets.size();
    probe.feed(Bytes(stream.begin() + 185 * 188, stream.end()), 1000);
    // The margin of 50 asks for a real recovery, as a few chance hits after the loss would not be
    // enough.
    EXPECT_GT(probe.sections.size() + probe.packets.size(), before + 50) << "packets handled after the sync loss";
}

}
