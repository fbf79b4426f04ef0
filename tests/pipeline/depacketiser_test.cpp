/*
 * Checks how RTP payloads of H.264, MPEG-4 audio, LATM and MPEG-2 are turned back into media
 * units, at two levels. The lower tests hand payload bytes straight to the parsing classes and
 * compare the units that come out; the element tests push packets into a whole element and read
 * what a Collector attached to its output has recorded. Small builders assemble the payloads bit
 * by bit, so a row of a case table can state a broken size, a lost fragment or an odd header
 * directly. The parsers carry state from one payload to the next, so each table row gets a new
 * one. In the element tests the collector is attached before the first push and outlives the
 * element, and open parameters are freed only after the element is gone.
 */
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "PipelineTestSupport.h"
#include "mh_h264_depacketiser.h"
#include "mh_mpeg4_generic.h"
#include "ruda_mem.h"
#include "ruda_mh_elements.h"

namespace {

// Counts up from first and wraps after 255, so pattern(0x40, 600) runs through all byte values
// more than twice. Different first values keep blocks distinguishable when pieces are swapped or
// missing.
Bytes pattern(uint8_t first, size_t length)
{
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

// Joins byte blocks in order. A braced part such as {0x65} is one byte of that value, not a block
// of that length, because a vector prefers its initializer-list constructor.
Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Writes each unit behind its 16-bit big-endian size. A claimedLast other than 0 replaces the size
// written for the last unit while its bytes stay as they are, which makes a size that runs past
// the payload. As 0 means the true size, a zero size is made by passing an empty unit instead.
Bytes stapA(std::initializer_list<Bytes> units, size_t claimedLast = 0)
{
    Bytes out = {0x78}; // F 0, NRI 3, type 24
    size_t n = 0;
    for (const Bytes& unit : units) {
        // The increment stands on the left of && so that it runs for every unit; behind
        // claimedLast it would be skipped whenever that is 0.
        size_t size = ++n == units.size() && claimedLast ? claimedLast : unit.size();
        out.push_back(static_cast<uint8_t>(size >> 8));
        out.push_back(static_cast<uint8_t>(size));
        out.insert(out.end(), unit.begin(), unit.end());
    }
    return out;
}

// FU-A fragment of a unit of type 5 with NRI 2.
Bytes fuA(bool start, bool end, const Bytes& piece)
{
    // 0x5C is F 0, NRI 2, type 28, the FU indicator. The second byte holds the start bit 0x80, the
    // end bit 0x40 and the unit's type 5. The receiver rebuilds the unit's header from both: 0x40
    // from the indicator and 5 from the second byte give 0x45.
    Bytes out = {0x5C, static_cast<uint8_t>((start ? 0x80 : 0) | (end ? 0x40 : 0) | 5)};
    out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

struct Payload {
    Bytes bytes;
    uint16_t sequence;
};

// Feeds each row's payloads in order and compares all units that come out, so a row with an empty
// expected list demands that nothing is emitted at all. The fragment rows turn on the sequence
// number: it must rise by one from fragment to fragment, with 0 following 65535, and a gap or a
// swap costs the whole unit. A second start fragment discards what was gathered before it.
TEST(H264Depacketiser, ReassemblesNalUnits)
{
    const Bytes single = concat({{0x65}, pattern(1, 9)});
    // With a of 10 bytes and b of 20, the row that claims 200 for b leaves a intact and must lose
    // only b.
    const Bytes a = concat({{0x67}, pattern(10, 9)}), b = concat({{0x68}, pattern(40, 19)});
    // The three pieces differ in length and in first byte, so a missing, repeated or swapped piece
    // changes the reassembled unit.
    const Bytes one = pattern(0x20, 10), two = pattern(0x40, 600), three = pattern(0x90, 7);
    const Bytes reassembled = concat({{0x45}, one, two, three}); // NRI 2 of the indicator, type 5
    struct Case {
        const char* name;
        std::vector<Payload> payloads;
        std::vector<Bytes> expected;
    } cases[] = {
        {"single NAL unit", {{single, 1}}, {single}},
        {"STAP-A of two", {{stapA({a, b}), 1}}, {a, b}},
        {"STAP-A whose last size runs over", {{stapA({a, b}, 200), 1}}, {a}},
        {"STAP-A with a zero size", {{stapA({a, {}}), 1}}, {a}},
        {"FU-A start, middle, end", {{fuA(true, false, one), 7}, {fuA(false, false, two), 8}, {fuA(false, true, three), 9}},
         {reassembled}},
        {"FU-A across the sequence wrap",
         {{fuA(true, false, one), 65535}, {fuA(false, false, two), 0}, {fuA(false, true, three), 1}},
         {reassembled}},
        {"FU-A with start and end", {{fuA(true, true, two), 1}}, {}},
        {"FU-A middle first", {{fuA(false, false, two), 8}, {fuA(false, true, three), 9}}, {}},
        {"FU-A with a fragment lost", {{fuA(true, false, one), 7}, {fuA(false, true, three), 9}}, {}},
        {"FU-A out of order",
         {{fuA(true, false, one), 7}, {fuA(false, false, two), 9}, {fuA(false, false, two), 8}, {fuA(false, true, three), 10}},
         {}},
        {"FU-A restarted", {{fuA(true, false, two), 3}, {fuA(true, false, one), 4}, {fuA(false, false, two), 5},
                            {fuA(false, true, three), 6}},
         {reassembled}},
        // A still picture's P slices are a few bytes; end of stream is the header alone.
        {"small single NAL units", {{pattern(0x61, 8), 1}, {{0x41, 0x9A}, 2}, {{0x0B}, 3}},
         {pattern(0x61, 8), {0x41, 0x9A}, {0x0B}}},
        {"a small unit in a STAP-A", {{stapA({{0x41, 0x9A, 0x02}, {0x0B}}), 1}}, {{0x41, 0x9A, 0x02}, {0x0B}}},
        {"small FU-A fragments", {{fuA(true, false, {}), 1}, {fuA(false, true, {0x01}), 2}}, {{0x45, 0x01}}},
        {"nothing but a header", {{{}, 1}, {{0x78}, 2}, {{0x5C}, 3}}, {}},
        {"reserved and unsupported types", {{concat({{0x00}, pattern(1, 9)}), 1}, {concat({{0x19}, pattern(1, 9)}), 2},
                                            {concat({{0x1D}, pattern(1, 9)}), 3}},
         {}},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so a unit left unfinished by one row cannot affect the next.
        mh::H264Depacketiser depacketiser;
        std::vector<Bytes> units;
        // The callback copies the unit at once, so the comparison does not depend on how long the
        // pointer stays valid.
        for (const Payload& payload : c.payloads)
            depacketiser.handle(payload.bytes.data(), payload.bytes.size(), payload.sequence,
                                [&](const uint8_t* unit, size_t length) { units.emplace_back(unit, unit + length); });
        EXPECT_EQ(units, c.expected) << c.name;
    }
}

// The three calls share one depacketiser because the second message depends on the state the first
// loss leaves behind.
TEST(H264Depacketiser, LogsWhatItDrops)
{
    LogCapture log;
    mh::H264Depacketiser depacketiser;
    auto ignore = [](const uint8_t*, size_t) {};
    Bytes start = fuA(true, false, pattern(0, 20)), end = fuA(false, true, pattern(0, 20));
    // After the start with sequence 1 the next fragment must be 2, so the end with 3 reports a
    // loss and drops the unit.
    depacketiser.handle(start.data(), start.size(), 1, ignore);
    depacketiser.handle(end.data(), end.size(), 3, ignore);
    EXPECT_TRUE(log.contains("FU-A fragment lost (sequence 3, expected 2); unit dropped (1 so far)"));
    // Sequence 4 does follow 3, but the loss has ended the unit, so this fragment now counts as
    // one without a start.
    depacketiser.handle(end.data(), end.size(), 4, ignore);
    EXPECT_TRUE(log.contains("FU-A fragment without its start dropped"));
}

// The element emits each SDP parameter set once, then every unit, each
// preceded by all parameter sets.
TEST(H264Element, PrefixesEveryUnitWithTheParameterSets)
{
    // The test keeps ownership of the parameters. The inner block below destroys the element
    // before they are freed at the end.
    auto* params = static_cast<mh_open_params*>(ruda_mem_calloc(sizeof(mh_open_params)));
    std::strcpy(params->video_fmtp, "96 packetization-mode=1; sprop-parameter-sets=Z0IAHpWoKA9k,aM48gA==; "
                                    "profile-level-id=42001E");
    // The bytes of the two base64 values of sprop-parameter-sets above, in the same order: first
    // the SPS, then the PPS.
    const Bytes sps = {0x67, 0x42, 0x00, 0x1E, 0x95, 0xA8, 0x28, 0x0F, 0x64};
    const Bytes pps = {0x68, 0xCE, 0x3C, 0x80};
    Collector collector;
    {
        ElementUnderTest element(ruda_mh_rtpp_h264_get_capabilities, params, nullptr);
        collector.attachTo(element.element, MH_DATATYPE_H264_VIDEO);
        mh_inputstream* input = element.input(MH_DATATYPE_RTP_H264);
        const Bytes idr = concat({{0x65}, pattern(1, 20)});
        mh_packet* packet = packetOf(MH_DATATYPE_RTP_H264, idr);
        packet->time_stamp = 12.5;
        element.push(input, packet);
        // One pushed packet gives three: the SPS, the PPS and the unit itself.
        ASSERT_TRUE(collector.waitForCount(3));
        // The expected layout: a three-byte start code before the first set, four-byte ones before
        // the PPS and the unit, and one zero byte at the end. For the IDR unit that is 3 + 9 + 4 +
        // 4 + 4 + 21 + 1 = 46 bytes.
        auto withSets = [&](const Bytes& unit) {
            return concat({{0, 0, 1}, sps, {0, 0, 0, 1}, pps, {0, 0, 0, 1}, unit, {0}});
        };
        std::vector<Collector::Seen> seen = collector.packets();
        // The parameter sets go through the same prefixing as other units, so the SPS stands in
        // its own packet twice.
        EXPECT_EQ(seen[0].bytes, withSets(sps));
        EXPECT_EQ(seen[1].bytes, withSets(pps));
        EXPECT_EQ(seen[2].bytes, withSets(idr));
        // The packets made from the parameter sets carry the time of the payload that set them
        // off.
        for (const Collector::Seen& packet : seen) {
            EXPECT_EQ(packet.datatype, uint32_t{MH_DATATYPE_H264_VIDEO});
            EXPECT_EQ(packet.timeStamp, 12.5);
        }
        element.element->stop(element.element);
    }
    ruda_mem_free(params);
}

// Payloads queued faster than the thread takes them come out whole and in
// their order.
TEST(H264Element, KeepsTheOrderOfABurst)
{
    // No fmtp is filled in here, so there are no parameter sets to emit or to put before the
    // units, and the packet count equals the burst.
    auto* params = static_cast<mh_open_params*>(ruda_mem_calloc(sizeof(mh_open_params)));
    Collector collector;
    {
        ElementUnderTest element(ruda_mh_rtpp_h264_get_capabilities, params, nullptr);
        collector.attachTo(element.element, MH_DATATYPE_H264_VIDEO);
        mh_inputstream* input = element.input(MH_DATATYPE_RTP_H264);
        const size_t burst = 500;
        for (size_t i = 0; i < burst; ++i) {
            // The pattern's first byte repeats every 256 packets, so packets 0 and 256 hold the
            // same bytes. The time stamp set below, the packet's index, is what tells them apart.
            mh_packet* packet = packetOf(MH_DATATYPE_RTP_H264, concat({{0x41}, pattern(static_cast<uint8_t>(i), 12)}));
            packet->time_stamp = static_cast<double>(i);
            element.push(input, packet);
        }
        ASSERT_TRUE(collector.waitForCount(burst));
        std::vector<Collector::Seen> seen = collector.packets();
        // waitForCount may return with more than the burst recorded; this also rules out extra
        // packets.
        ASSERT_EQ(seen.size(), burst);
        for (size_t i = 0; i < burst; ++i) {
            EXPECT_EQ(seen[i].timeStamp, static_cast<double>(i));
            // Without parameter sets only the three-byte start code, the unit and the closing zero
            // byte remain.
            EXPECT_EQ(seen[i].bytes, concat({{0, 0, 1, 0x41}, pattern(static_cast<uint8_t>(i), 12), {0}}));
        }
        element.element->stop(element.element);
    }
    ruda_mem_free(params);
}

// Parses two descriptions that differ in spacing, in the case of parameter names and in the
// parameters given. Both go into the same fmtp object, so after the second call only fields named
// in the second string are checked.
TEST(Mpeg4Generic, ReadsTheFmtpOfFfmpeg)
{
    mh::Mpeg4Fmtp fmtp;
    mh::parseMpeg4Fmtp("97 profile-level-id=1;mode=AAC-hbr;sizelength=13;indexlength=3;indexdeltalength=3; "
                       "config=118856E500",
                       &fmtp);
    EXPECT_EQ(fmtp.profileLevel, 1);
    EXPECT_EQ(fmtp.mode, 5);
    EXPECT_EQ(fmtp.sizeLength, 13);
    EXPECT_EQ(fmtp.indexLength, 3);
    EXPECT_EQ(fmtp.indexDeltaLength, 3);
    EXPECT_EQ(fmtp.config, "118856E500");
    // Each pair of hex digits becomes one byte, so ten characters give five.
    EXPECT_EQ(mh::decodeConfig(fmtp.config), (Bytes{0x11, 0x88, 0x56, 0xE5, 0x00}));

    mh::parseMpeg4Fmtp("96 streamType=5; mode=AAC; constantSize=50; config=abcde", &fmtp);
    EXPECT_EQ(fmtp.mode, 4) << "the first mode whose name holds the value";
    EXPECT_EQ(fmtp.streamType, 5);
    EXPECT_EQ(fmtp.constantSize, 50);
    EXPECT_EQ(mh::decodeConfig(fmtp.config), (Bytes{0xAB, 0xCD})) << "an odd last character is left out";
}

using BitFields = std::vector<std::pair<uint32_t, unsigned>>;

// (value, bits) pairs packed big-endian, the last byte filled with zeros.
Bytes packBits(const BitFields& fields)
{
    // Each field contributes its lowest bits, highest of them first; bits above its width are
    // lost, and a width may not exceed 32. For example (100, 13) and (0, 3) give 100 << 3 =
    // 0x0320, the bytes 03 20.
    std::vector<bool> bits;
    for (const auto& field : fields) {
        // The test happens before the decrement, so i runs from bits - 1 down to 0 and the loop
        // ends there. A condition of i >= 0 would always hold for an unsigned value.
        for (unsigned i = field.second; i-- > 0;)
            bits.push_back((field.first >> i) & 1);
    }
    // Rounds up to whole bytes; they start as zero because the loop below only sets bits.
    Bytes out((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        out[i / 8] |= static_cast<uint8_t>(bits[i] << (7 - i % 8));
    return out;
}

// AU headers as bit fields after the 16-bit section length.
Bytes auHeaders(const BitFields& fields)
{
    // The length counts bits, not bytes, and leaves out its own 16. Two headers of 13 + 3 bits
    // give 32, written as 00 20.
    unsigned total = 0;
    for (const auto& field : fields)
        total += field.second;
    BitFields all = {{total, 16}};
    all.insert(all.end(), fields.begin(), fields.end());
    return packBits(all);
}

// One RTP payload with the header values the depacketiser needs: the sequence to notice lost
// fragments and the marker to know where a unit ends.
struct Mpeg4Payload {
    Bytes bytes;
    uint16_t sequence;
    uint32_t timestamp;
    bool marker;
};

// An expected or received access unit; equality takes in both the bytes and the time, so a unit at
// the wrong offset fails too.
struct TimedUnit {
    Bytes bytes;
    int64_t offset; // RTP clock ticks after the payload's timestamp
    bool operator==(const TimedUnit& other) const { return bytes == other.bytes && offset == other.offset; }
};

// GoogleTest uses this when a comparison fails, so the message shows sizes and offsets rather than
// hundreds of bytes.
std::ostream& operator<<(std::ostream& out, const TimedUnit& unit)
{
    return out << unit.bytes.size() << " bytes at +" << unit.offset;
}

// AU headers whose fields could not be read (sizeLength 64) are refused,
// saying which field.
TEST(Mpeg4Generic, NamesParametersOutOfRange)
{
    // An empty fault means the parameters are accepted. The second row sits exactly on the upper
    // limits, 16 for the size and index fields and 32 for the deltas. The twenty-digit number is
    // too large for 64 bits, so that row asks only for the parameter's name and not for a value.
    const struct {
        const char* fmtp;
        const char* fault;
    } cases[] = {
        {"96 mode=AAC-hbr;sizelength=13;indexlength=3;indexdeltalength=3", ""},
        {"96 sizelength=16;indexlength=16;indexdeltalength=16;CTSDeltaLength=32;DTSDeltaLength=32", ""},
        {"96 mode=AAC-hbr;sizelength=64", "sizeLength 64 is not from 0 to 16"},
        {"96 sizelength=-5", "sizeLength -5 is not from 0 to 16"},
        {"96 sizelength=13;indexlength=17", "indexLength 17"},
        {"96 indexdeltalength=99999999999999999999", "indexDeltaLength"},
        {"96 CTSDeltaLength=33", "CTSDeltaLength 33"},
        {"96 DTSDeltaLength=40", "DTSDeltaLength 40"},
        {"96 auxliaryDataSizeLength=64", "auxiliaryDataSizeLength 64"},
        {"96 streamStateIndication=33", "streamStateIndication 33"},
        {"96 constantSize=-1", "constantSize -1"},
    };
    for (const auto& c : cases) {
        mh::Mpeg4Fmtp fmtp;
        mh::parseMpeg4Fmtp(c.fmtp, &fmtp);
        std::string fault = mh::mpeg4FmtpFault(fmtp);
        // The empty case needs its own check, since every string begins with an empty one.
        // Otherwise rfind with position 0 returns 0 only when the fault starts with the expected
        // text.
        if (*c.fault == '\0')
            EXPECT_EQ(fault, "") << c.fmtp;
        else
            EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << c.fmtp << ": " << fault;
    }
}

// Checks both how payloads are cut into units and when each unit is due. Without a CTS delta a
// unit lies a frame after the one before it, plus one frame for each step of its AU-index delta:
// with 1024 samples a frame, a delta of 1 puts the second unit at 2 * 1024 = 2048.
TEST(Mpeg4Generic, SplitsPayloadsIntoTimedAccessUnits)
{
    mh::Mpeg4Fmtp aac; // as ffmpeg describes AAC; its config gives 1024 samples a frame
    aac.sizeLength = 13;
    aac.indexLength = 3;
    aac.indexDeltaLength = 3;
    aac.mode = 5;
    aac.config = "1190";
    // No sizeLength is set here, so the headers carry index fields only; the unit size comes from
    // constantSize and the spacing from constantDuration.
    mh::Mpeg4Fmtp constant;
    constant.constantSize = 50;
    constant.indexLength = 3;
    constant.indexDeltaLength = 3;
    constant.constantDuration = 960;
    // Describes no header fields, so a header section that claims 8 bits cannot be divided into
    // headers, and the row expects no unit.
    mh::Mpeg4Fmtp noFields;
    noFields.constantSize = 50;
    // Adds an auxiliary section between the headers and the data. Its 8-bit length field counts
    // bits: 16 in the row below means that the two bytes AA BB are skipped.
    mh::Mpeg4Fmtp auxiliary = aac;
    auxiliary.auxiliaryDataSizeLength = 8;
    // Each header now gains a flag bit, followed by an 8-bit delta only when the flag is 1. The
    // row's 0xFB is -5 in two's complement, and it counts from the payload's timestamp, replacing
    // the 1024 that the frame length would give.
    mh::Mpeg4Fmtp cts = aac;
    cts.ctsDeltaLength = 8;
    const Bytes first = pattern(1, 100), second = pattern(2, 120), third = pattern(3, 30), large = pattern(4, 700);
    // Every fragment repeats the header with the size of the whole unit, 700, and carries only
    // bytes from up to but not including to. The unit is complete once the pieces add up, as in
    // 388 + 310 + 2 = 700.
    auto fragment = [&](size_t from, size_t to) {
        return concat({auHeaders({{700, 13}, {0, 3}}), Bytes(large.begin() + static_cast<long>(from),
                                                              large.begin() + static_cast<long>(to))});
    };
    const Bytes two = concat({auHeaders({{100, 13}, {0, 3}, {120, 13}, {0, 3}}), first, second});
    // A row points to one of the descriptions above, since many share the same one. In the row
    // whose section is longer than the payload, 0x4000 claims 16384 bits, or 2048 bytes, where
    // only 20 follow.
    struct Case {
        const char* name;
        const mh::Mpeg4Fmtp* fmtp;
        std::vector<Mpeg4Payload> payloads;
        std::vector<TimedUnit> expected;
    } cases[] = {
        {"two units, a frame apart", &aac, {{two, 1, 100, true}}, {{first, 0}, {second, 1024}}},
        {"an AU-index delta of 1 skips a frame", &aac,
         {{concat({auHeaders({{100, 13}, {0, 3}, {120, 13}, {1, 3}}), first, second}), 1, 100, true}},
         {{first, 0}, {second, 2048}}},
        {"a CTS delta, two's complement", &cts,
         {{concat({auHeaders({{100, 13}, {0, 3}, {0, 1}, {120, 13}, {0, 3}, {1, 1}, {0xFB, 8}}), first, second}), 1,
           100, true}},
         {{first, 0}, {second, -5}}},
        {"AU-headers-length 0", &aac, {{concat({{0, 0}, first}), 1, 100, true}}, {}},
        {"a size past the end", &aac,
         {{concat({auHeaders({{100, 13}, {0, 3}, {500, 13}, {0, 3}, {30, 13}, {0, 3}}), first, second, third}), 1,
           100, true}},
         {{first, 0}}},
        {"size 0 takes the rest", &aac, {{concat({auHeaders({{0, 13}, {0, 3}}), third}), 1, 100, true}}, {{third, 0}}},
        {"section longer than the payload", &aac, {{concat({{0x40, 0x00}, pattern(0, 20)}), 1, 100, true}}, {}},
        {"constant size and duration, index fields only", &constant,
         {{concat({auHeaders({{0, 3}, {0, 3}}), pattern(5, 50), pattern(6, 50)}), 1, 100, true}},
         {{pattern(5, 50), 0}, {pattern(6, 50), 960}}},
        {"headers without bits", &noFields, {{concat({{0x00, 0x08, 0x00}, pattern(5, 50)}), 1, 100, true}}, {}},
        {"auxiliary data skipped", &auxiliary,
         {{concat({auHeaders({{30, 13}, {0, 3}}), {16, 0xAA, 0xBB}, third}), 1, 100, true}}, {{third, 0}}},
        {"payload of 8 bytes", &aac, {{Bytes(8, 0), 1, 100, true}}, {}},
        {"a unit in three fragments, the last of two bytes", &aac,
         {{fragment(0, 388), 7, 100, false}, {fragment(388, 698), 8, 100, false}, {fragment(698, 700), 9, 100, true}},
         {{large, 0}}},
        {"a fragment lost: that unit goes, the next comes whole", &aac,
         {{fragment(0, 388), 7, 100, false}, {fragment(698, 700), 9, 100, true}, {fragment(0, 400), 10, 200, false},
          {fragment(400, 700), 11, 200, true}},
         {{large, 0}}},
        {"a middle fragment first", &aac, {{fragment(388, 700), 8, 100, true}, {two, 9, 300, true}},
         {{first, 0}, {second, 1024}}},
        {"the marker before the unit is whole", &aac,
         {{fragment(0, 388), 7, 100, false}, {fragment(388, 600), 8, 100, true}}, {}},
        {"a whole payload while a unit is in fragments", &aac,
         {{fragment(0, 388), 7, 100, false}, {two, 8, 300, true}}, {{first, 0}, {second, 1024}}},
    };
    for (const Case& c : cases) {
        mh::Mpeg4GenericDepacketiser depacketiser(*c.fmtp, nullptr);
        // The list is handed to every call and read in full after each one, so the loop counts on
        // handle leaving only the units of the current payload in it.
        std::vector<mh::AccessUnit> units;
        std::vector<TimedUnit> got;
        for (const Mpeg4Payload& payload : c.payloads) {
            mh::PayloadInfo info;
            info.sequence = payload.sequence;
            info.timestamp = payload.timestamp;
            info.marker = payload.marker;
            depacketiser.handle(payload.bytes.data(), payload.bytes.size(), info, &units);
            // An AccessUnit only points to its bytes, so they are copied before the next payload
            // is handled.
            for (const mh::AccessUnit& unit : units)
                got.push_back({Bytes(unit.data, unit.data + unit.size), unit.timeOffset});
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// AudioSpecificConfig: object type (5 bits), sampling frequency index (4),
// channels (4), then for AAC the frame-length flag.
Bytes audioSpecificConfig(uint32_t objectType, bool shortFrames)
{
    // Object types from 32 up do not fit in five bits: 31 is written as an escape, then the type
    // less 32 in six bits, so 39 becomes 31 and 7. With the fixed index 3 and two channels, type 2
    // with long frames gives the bytes 11 90, the config that other tests here use.
    BitFields fields = objectType >= 32 ? BitFields{{31, 5}, {objectType - 32, 6}} : BitFields{{objectType, 5}};
    fields.insert(fields.end(), {{3, 4}, {2, 4}, {shortFrames ? 1u : 0u, 1}});
    return packBits(fields);
}

// The frame-length flag picks between two lengths that depend on the object type, 1024 or 960 and
// 512 or 480. The result is 0 where no usable length can be given, an empty configuration
// included.
TEST(Mpeg4Generic, ReadsTheFrameLengthOfAnAacConfiguration)
{
    struct Case {
        Bytes config;
        uint32_t expected;
    } cases[] = {
        {audioSpecificConfig(2, false), 1024},  // AAC LC
        {audioSpecificConfig(2, true), 960},
        {audioSpecificConfig(23, false), 512},  // low delay
        {audioSpecificConfig(39, true), 480},   // enhanced low delay, escaped object type
        {audioSpecificConfig(5, false), 0},     // SBR: another clock
        {audioSpecificConfig(8, false), 0},     // CELP
        {{0x11, 0x88, 0x56, 0xE5, 0x00}, 1024}, // ffmpeg's, with SBR signalled after it
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mh::aacFrameLength(c.config), c.expected) << ::testing::PrintToString(c.config);
}

TEST(Mpeg4GenericElement, SendsTheConfigurationThenEachUnit)
{
    auto* params = static_cast<mh_open_params*>(ruda_mem_calloc(sizeof(mh_open_params)));
    std::strcpy(params->audio_fmtp, "97 mode=AAC-hbr;sizelength=13;indexlength=3;indexdeltalength=3; config=1190");
    // Turns offsets in clock ticks into seconds for the time stamps checked below.
    params->clock_rate = 48000;
    Collector collector;
    {
        ElementUnderTest element(ruda_mh_rtpp_mpeg4_get_capabilities, params, nullptr);
        collector.attachTo(element.element, MH_DATATYPE_AAC_AUDIO);
        mh_inputstream* input = element.input(MH_DATATYPE_RTP_MPEG4_AUDIO);
        const Bytes first = pattern(1, 100), second = pattern(2, 120);
        mh_packet* packet = packetOf(MH_DATATYPE_RTP_MPEG4_AUDIO,
                                     concat({auHeaders({{100, 13}, {0, 3}, {120, 13}, {0, 3}}), first, second}));
        packet->time_stamp = 3.25;
        element.push(input, packet);
        // The configuration and the two units of the single payload.
        ASSERT_TRUE(collector.waitForCount(3));
        std::vector<Collector::Seen> seen = collector.packets();
        // The configuration leaves as decoded bytes ahead of the first unit and, as checked below,
        // with that unit's time.
        EXPECT_EQ(seen[0].bytes, (Bytes{0x11, 0x90}));
        EXPECT_EQ(seen[1].bytes, first);
        EXPECT_EQ(seen[2].bytes, second);
        for (const Collector::Seen& unit : seen)
            EXPECT_EQ(unit.datatype, uint32_t{MH_DATATYPE_AAC_AUDIO});
        EXPECT_EQ(seen[0].timeStamp, 3.25);
        EXPECT_EQ(seen[1].timeStamp, 3.25);
        // The second unit is 1024 ticks later, about 0.0213 s at 48000 Hz. The comparison allows
        // for rounding in the last bits of the sum.
        EXPECT_DOUBLE_EQ(seen[2].timeStamp, 3.25 + 1024 / 48000.0) << "each unit at its own time";
        element.element->stop(element.element);
    }
    ruda_mem_free(params);
}

TEST(LatmElement, SendsTheConfigurationThenEachPayloadWhole)
{
    auto* params = static_cast<mh_open_params*>(ruda_mem_calloc(sizeof(mh_open_params)));
    std::strcpy(params->audio_fmtp, "97 profile-level-id=41;cpresent=0;config=400023103fc0");
    Collector collector;
    {
        ElementUnderTest element(ruda_mh_rtpp_mp4latm_get_capabilities, params, nullptr);
        // One collector takes both data types into a single list, so the test also sees the order
        // between the two streams.
        collector.attachTo(element.element, MH_DATATYPE_LATM_CONFIG);
        collector.attachTo(element.element, MH_DATATYPE_LATM_AUDIO);
        mh_inputstream* input = element.input(MH_DATATYPE_RTP_MP4A_LATM);
        // The payloads differ in length, content and time: 3 bytes at 7.0, then 4 bytes at 8.0.
        for (int i = 0; i < 2; ++i) {
            mh_packet* packet = packetOf(MH_DATATYPE_RTP_MP4A_LATM, pattern(static_cast<uint8_t>(i), 3 + i));
            packet->time_stamp = 7.0 + i;
            element.push(input, packet);
        }
        ASSERT_TRUE(collector.waitForCount(3));
        std::vector<Collector::Seen> seen = collector.packets();
        EXPECT_EQ(seen[0].datatype, uint32_t{MH_DATATYPE_LATM_CONFIG});
        EXPECT_EQ(seen[0].bytes, (Bytes{0x40, 0x00, 0x23, 0x10, 0x3F, 0xC0}));
        // Unlike the AAC element, which gives the configuration the time of the first unit, this
        // one marks it with a special time value.
        EXPECT_EQ(seen[0].timeStamp, MH_TIME_CONFIGURATION);
        EXPECT_EQ(seen[1].bytes, pattern(0, 3));
        EXPECT_EQ(seen[1].timeStamp, 7.0);
        EXPECT_EQ(seen[2].bytes, pattern(1, 4));
        EXPECT_EQ(seen[2].datatype, uint32_t{MH_DATATYPE_LATM_AUDIO});
        element.element->stop(element.element);
    }
    ruda_mem_free(params);
}

// Payload types 33, 32 and 14 and the dynamic ones from 96 to 127 pass when the input's data type
// is a known one. Video and audio lose the 4 bytes of header before their data, 1000 becoming 996,
// while a transport stream passes whole. A video payload of 3 bytes is too short for that header
// and is dropped.
TEST(Mpeg2Element, PassesPayloadsByPayloadType)
{
    struct Case {
        uint8_t payloadType;
        uint32_t datatype;
        size_t length;
        uint32_t expectedType; // 0: dropped
        size_t expectedLength;
    } cases[] = {
        {33, MH_DATATYPE_RTP_MP2T, 1316, MH_DATATYPE_MPEG2_TS, 1316},
        {32, MH_DATATYPE_RTP_MPV, 1000, MH_DATATYPE_MPEG2_VIDEO, 996},
        {14, MH_DATATYPE_RTP_MPA, 400, MH_DATATYPE_MPEG_AUDIO, 396},
        {96, MH_DATATYPE_RTP_MP2T, 188, MH_DATATYPE_MPEG2_TS, 188},
        {100, MH_DATATYPE_RTP_MPV, 10, MH_DATATYPE_MPEG2_VIDEO, 6},
        {127, MH_DATATYPE_RTP_MPA, 10, MH_DATATYPE_MPEG_AUDIO, 6},
        {96, MH_DATATYPE_RTP_DYNAMIC, 100, 0, 0},
        {34, MH_DATATYPE_RTP, 100, 0, 0},
        {32, MH_DATATYPE_RTP_MPV, 3, 0, 0},
    };
    for (const Case& c : cases) {
        Collector collector;
        // Declared after the collector, so it is destroyed first and the collector is still there
        // for anything it sends. This element runs without open parameters.
        ElementUnderTest element(ruda_mh_rtpp_mpeg2_get_capabilities, nullptr, nullptr);
        // All three outputs are attached in every row, so a packet sent out as the wrong type is
        // recorded and fails the check.
        for (uint32_t type : {MH_DATATYPE_MPEG2_TS, MH_DATATYPE_MPEG2_VIDEO, MH_DATATYPE_MPEG_AUDIO})
            collector.attachTo(element.element, type);
        mh_inputstream* input = element.input(c.datatype);
        Bytes payload = pattern(0, c.length);
        mh_packet* packet = packetOf(c.datatype, payload);
        packet->rtp_payload_type = c.payloadType;
        packet->time_stamp = 2.5;
        element.push(input, packet);
        // The count is read right after the push with no waiting, here and below, so the test
        // relies on this element delivering before push returns.
        if (!c.expectedType) {
            EXPECT_EQ(collector.count(), 0u) << int(c.payloadType);
            continue;
        }
        ASSERT_EQ(collector.count(), 1u) << int(c.payloadType);
        Collector::Seen seen = collector.packets()[0];
        EXPECT_EQ(seen.datatype, c.expectedType);
        // The expected bytes are the tail of the payload, which shows that the header was cut from
        // the front and nothing from the end.
        EXPECT_EQ(seen.bytes, Bytes(payload.end() - static_cast<long>(c.expectedLength), payload.end()));
        EXPECT_EQ(seen.timeStamp, 2.5);
        element.element->stop(element.element);
    }
}

}
