/*
 * Reads the fmtp parameters that lay out the AU headers, then uses them to cut payloads into
 * access units. For a payload, handle() has the headers read first, then either points the units
 * at their data and times them, or passes a single oversized unit to the fragment path. That path
 * keeps its state between calls and yields a unit once its bytes add up to the size announced. The
 * field lengths are used as bit counts without another check, so mpeg4FmtpFault() should have
 * found them in range beforehand.
 */
#include "mh_mpeg4_generic.h"

#include <cstring>

#include "mh_bitreader.h"
#include "mh_fmtp.h"

namespace mh {

namespace {

// The position of a name here is its index in the numbers table of parseMpeg4Fmtp, so both must
// change together.
const char* const kFmtpKeys[] = {
    "streamType",       "profile-level-id", "config",          "mode",
    "objectType",       "constantSize",     "constantDuration", "maxDisplacement",
    "de-interleaveBufferSize", "sizeLength", "indexLength",    "indexDeltaLength",
    "CTSDeltaLength",   "DTSDeltaLength",   "randomAccessIndication", "streamStateIndication",
    "auxliaryDataSizeLength",
};
const char* const kModes[] = {"generic", "CELP-cbr", "CELP-vbr", "AAC-lbr", "AAC-hbr"};
const size_t kConfigLimit = 127;

int nibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

void parseMpeg4Fmtp(const char* text, Mpeg4Fmtp* fmtp)
{
    *fmtp = Mpeg4Fmtp();
    // The two null slots are config and mode, which the loop handles as keys 2 and 3 before it
    // would write through this table.
    long* numbers[] = {
        &fmtp->streamType,          &fmtp->profileLevel,         nullptr,
        nullptr,                    &fmtp->objectType,           &fmtp->constantSize,
        &fmtp->constantDuration,    &fmtp->maxDisplacement,      &fmtp->deinterleaveBufferSize,
        &fmtp->sizeLength,          &fmtp->indexLength,          &fmtp->indexDeltaLength,
        &fmtp->ctsDeltaLength,      &fmtp->dtsDeltaLength,       &fmtp->randomAccessIndication,
        &fmtp->streamStateIndication, &fmtp->auxiliaryDataSizeLength,
    };
    FmtpTokens tokens(text);
    std::string word, value;
    while (tokens.nextKey(&word)) {
        int key = matchKey(word, kFmtpKeys, sizeof kFmtpKeys / sizeof kFmtpKeys[0]);
        if (key < 0)
            continue;
        if (!tokens.nextValue(&value))
            break;
        if (key == 2) {
            fmtp->config = value.substr(0, kConfigLimit);
        } else if (key == 3) {
            for (int mode = 0; mode < 5; ++mode) {
                // The value may be a part of a mode name, in matching case, and the first name
                // containing it wins: "hbr" gives 5, "AAC" gives 4.
                if (std::strstr(kModes[mode], value.c_str())) {
                    fmtp->mode = mode + 1;
                    break;
                }
            }
        } else {
            *numbers[key] = decimal(value);
        }
    }
}

std::string mpeg4FmtpFault(const Mpeg4Fmtp& fmtp)
{
    const struct {
        const char* name;
        long value;
        long highest;
    } ranges[] = {
        {"sizeLength", fmtp.sizeLength, 16},
        {"indexLength", fmtp.indexLength, 16},
        {"indexDeltaLength", fmtp.indexDeltaLength, 16},
        {"CTSDeltaLength", fmtp.ctsDeltaLength, 32},
        {"DTSDeltaLength", fmtp.dtsDeltaLength, 32},
        {"streamStateIndication", fmtp.streamStateIndication, 32},
        {"auxiliaryDataSizeLength", fmtp.auxiliaryDataSizeLength, 32},
        {"constantSize", fmtp.constantSize, 65535},
        {"constantDuration", fmtp.constantDuration, 0x7FFFFFFF},
    };
    // The first value out of range is the one reported. The values are signed, so a negative
    // number in the text is caught here before it is cast to unsigned.
    for (const auto& range : ranges) {
        if (range.value < 0 || range.value > range.highest)
            return std::string(range.name) + " " + std::to_string(range.value) + " is not from 0 to " +
                   std::to_string(range.highest);
    }
    return std::string();
}

std::vector<uint8_t> decodeConfig(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int high = nibble(hex[i]), low = nibble(hex[i + 1]);
        // A pair with a character that is not hex becomes a zero byte, so that the bytes after it
        // keep their positions. "1210" gives 0x12 0x10.
        bytes.push_back(static_cast<uint8_t>(high < 0 || low < 0 ? 0 : high << 4 | low));
    }
    return bytes;
}

uint32_t aacFrameLength(const std::vector<uint8_t>& config)
{
    mh_bitreader reader;
    mh_bitreader_init(&reader, config.data(), config.size());
    // Type 31 is an escape: six more bits are added to 32, so the escape followed by 7 gives 39.
    auto objectType = [&] {
        uint32_t type = mh_bitreader_read(&reader, 5);
        return type == 31 ? 32 + mh_bitreader_read(&reader, 6) : type;
    };
    // For the bytes 0x12 0x10 the type is 2, the frequency index 4, the channel configuration 2
    // and the next bit 0, which gives 1024.
    uint32_t type = objectType();
    // Frequency index 15 means that the rate itself follows in 24 bits, which must be skipped to
    // stay aligned with the later fields.
    if (mh_bitreader_read(&reader, 4) == 0xF)
        mh_bitreader_skip(&reader, 24);
    mh_bitreader_skip(&reader, 4); // channel configuration
    // SBR and PS (explicit signalling) double the frame on another clock:
    // not known here.
    if (type == 5 || type == 29)
        return 0;
    bool general = type == 1 || type == 2 || type == 3 || type == 4 || type == 6 || type == 7 || type == 17 ||
                   (type >= 19 && type <= 22);
    bool lowDelay = type == 23 || type == 39;
    if (!general && !lowDelay)
        return 0;
    // The frame length flag is the first bit of the type's own configuration. The overrun test
    // after it covers the earlier reads as well.
    uint32_t shortFrames = mh_bitreader_read(&reader, 1);
    if (reader.overrun)
        return 0;
    if (lowDelay)
        return shortFrames ? 480 : 512;
    return shortFrames ? 960 : 1024;
}

Mpeg4GenericDepacketiser::Mpeg4GenericDepacketiser(const Mpeg4Fmtp& fmtp, const ruda_isma_state* isma)
    : m_fmtp(fmtp), m_isma(isma)
{
    // A constant duration from the SDP wins over the AAC configuration. When neither gives a
    // length it stays 0, and units without a CTS delta then all get the offset 0. The isma pointer
    // is kept, not copied, so the state must outlive this object.
    if (m_fmtp.constantDuration > 0)
        m_frameDuration = static_cast<uint32_t>(m_fmtp.constantDuration);
    else if (m_fmtp.mode == 4 || m_fmtp.mode == 5)
        m_frameDuration = aacFrameLength(decodeConfig(m_fmtp.config));
}

bool Mpeg4GenericDepacketiser::readHeaders(const uint8_t* payload, size_t length, std::vector<AccessUnit>* units,
                                           size_t* dataStart)
{
    mh_bitreader reader;
    mh_bitreader_init(&reader, payload, length);
    uint32_t headersLength = mh_bitreader_read(&reader, 16);
    // Counted in bits from the start of the payload, the 16-bit length field included. Headers of
    // 32 bits end at bit 48, so the data begins at byte 6 when there is no auxiliary section.
    size_t sectionEnd = 16 + static_cast<size_t>(headersLength);
    if (reader.overrun || headersLength == 0 || (sectionEnd + 7) / 8 > length) {
        m_faults.note("mpeg4-generic: payload of %zu bytes without its AU-header section dropped", length);
        return false;
    }
    // Only the AU-header section is read here.
    mh_bitreader section;
    // This reader ends at the byte that holds the last header bit. Unused bits in that byte are
    // still readable, hence the extra test against sectionEnd after each header.
    mh_bitreader_init(&section, payload, (sectionEnd + 7) / 8);
    section.position = 16;
    while (section.position < sectionEnd) {
        size_t headerStart = section.position;
        units->emplace_back();
        AccessUnit& unit = units->back();
        uint32_t position = static_cast<uint32_t>(units->size() - 1);
        if (m_isma) {
            m_ismaHeaders.emplace_back();
            // The new header is prepared from the previous one and the size of its unit, so units
            // have to be read strictly in order.
            if (position > 0)
                ruda_isma_header_follow(&m_ismaHeaders[position - 1], (*units)[position - 1].size,
                                        &m_ismaHeaders[position]);
            unsigned bits = 0;
            ruda_isma_parse_header(m_isma, &section, position, &m_ismaHeaders[position], &bits);
        }
        // With a constant size the headers carry no size field, so no bits may be read for it.
        unit.size = m_fmtp.constantSize ? static_cast<uint32_t>(m_fmtp.constantSize)
                                        : mh_bitreader_read(&section, static_cast<unsigned>(m_fmtp.sizeLength));
        // The first header carries an absolute index and the later ones a delta, and the two
        // fields may differ in width.
        long indexBits = position == 0 ? m_fmtp.indexLength : m_fmtp.indexDeltaLength;
        if (indexBits)
            unit.index = mh_bitreader_read(&section, static_cast<unsigned>(indexBits));
        if (m_fmtp.ctsDeltaLength) {
            unit.ctsFlag = static_cast<int>(mh_bitreader_read(&section, 1));
            if (unit.ctsFlag)
                unit.ctsDelta = mh_bitreader_read(&section, static_cast<unsigned>(m_fmtp.ctsDeltaLength));
        }
        if (m_fmtp.dtsDeltaLength) {
            unit.dtsFlag = static_cast<int>(mh_bitreader_read(&section, 1));
            if (unit.dtsFlag)
                unit.dtsDelta = mh_bitreader_read(&section, static_cast<unsigned>(m_fmtp.dtsDeltaLength));
        }
        if (m_fmtp.randomAccessIndication)
            unit.randomAccess = static_cast<int>(mh_bitreader_read(&section, 1));
        if (m_fmtp.streamStateIndication)
            unit.streamState = mh_bitreader_read(&section, static_cast<unsigned>(m_fmtp.streamStateIndication));
        if (section.overrun || section.position > sectionEnd) {
            m_faults.note("mpeg4-generic: AU header runs past the AU-header section; payload dropped");
            return false;
        }
        // Headers without any bits would never fill the section.
        if (section.position == headerStart) {
            m_faults.note("mpeg4-generic: empty AU headers; payload dropped");
            return false;
        }
    }
    // The pointers are set only after the loop, because growing m_ismaHeaders may move its
    // elements.
    for (size_t i = 0; i < m_ismaHeaders.size(); ++i)
        (*units)[i].isma = &m_ismaHeaders[i];
    // The auxiliary section: its size field, then that many bits of data.
    reader.position = sectionEnd;
    if (m_fmtp.auxiliaryDataSizeLength) {
        uint32_t auxiliaryBits = mh_bitreader_read(&reader, static_cast<unsigned>(m_fmtp.auxiliaryDataSizeLength));
        mh_bitreader_skip(&reader, auxiliaryBits);
        if (reader.overrun) {
            m_faults.note("mpeg4-generic: auxiliary section runs past the payload; payload dropped");
            return false;
        }
    }
    *dataStart = (reader.position + 7) / 8;
    return true;
}

// The first unit has the payload's time. A later one is as many frames after
// it as its AU index says (the index grows by its delta plus one), or at the
// CTS delta it carries.
void Mpeg4GenericDepacketiser::timeUnits(std::vector<AccessUnit>* units) const
{
    // With frames of 1024 ticks and deltas of 0 the offsets run 0, 1024, 2048. A delta of 1 on the
    // second unit leaves one frame out and puts it at 2048.
    uint64_t firstIndex = 0, index = 0;
    for (size_t n = 0; n < units->size(); ++n) {
        AccessUnit& unit = (*units)[n];
        index = n == 0 ? unit.index : index + unit.index + 1;
        if (n == 0)
            firstIndex = index;
        unit.timeOffset = static_cast<int64_t>((index - firstIndex) * m_frameDuration);
        if (n > 0 && unit.ctsFlag && m_fmtp.ctsDeltaLength > 0 && m_fmtp.ctsDeltaLength <= 32) {
            // A two's complement number of ctsDeltaLength bits.
            unsigned bits = static_cast<unsigned>(m_fmtp.ctsDeltaLength);
            int64_t delta = unit.ctsDelta;
            // The top bit is the sign: with 16 bits, 0xFFFF is 65535 - 65536 = -1, a time before
            // the payload's own.
            if (bits < 64 && (delta >> (bits - 1)) & 1)
                delta -= int64_t{1} << bits;
            unit.timeOffset = delta;
        }
    }
}

void Mpeg4GenericDepacketiser::handle(const uint8_t* payload, size_t length, const PayloadInfo& info,
                                      std::vector<AccessUnit>* units)
{
    units->clear();
    // The isma pointers of the units from the last call lead into this vector and end here.
    m_ismaHeaders.clear();
    size_t at = 0;
    if (!readHeaders(payload, length, units, &at)) {
        units->clear();
        return;
    }
    size_t available = at < length ? length - at : 0;
    // Every fragment repeats the size of the whole unit, so even the last one announces more than
    // its payload holds. That is the only sign of fragmentation, and it needs exactly one header.
    if (units->size() == 1 && (*units)[0].size > available) {
        // Copied before the clear below destroys the element.
        AccessUnit header = (*units)[0];
        units->clear();
        handleFragment(header, payload + at, available, info, units);
        return;
    }
    if (m_inProgress) {
        m_faults.note("mpeg4-generic: fragmented access unit without its last fragment dropped");
        m_inProgress = false;
    }
    // The units lie one after the other behind the headers; the first that
    // does not fit ends the payload.
    size_t kept = 0;
    for (AccessUnit& unit : *units) {
        if (at >= length)
            break;
        // A size of 0 stands for all that is left of the payload.
        size_t size = unit.size == 0 ? length - at : unit.size;
        if (size > length - at) {
            m_faults.note("mpeg4-generic: access unit of %zu bytes with %zu left; rest dropped", size, length - at);
            break;
        }
        unit.size = static_cast<uint32_t>(size);
        unit.data = payload + at;
        at += size;
        kept++;
    }
    // Units without data are cut off before timing, so those returned all have a data pointer and
    // a size above 0.
    units->resize(kept);
    timeUnits(units);
}

// A fragment carries the size of its whole unit; the fragments of one unit
// share its RTP timestamp, come in sequence, and the marker bit is set on
// the last.
void Mpeg4GenericDepacketiser::handleFragment(const AccessUnit& header, const uint8_t* data, size_t length,
                                              const PayloadInfo& info, std::vector<AccessUnit>* units)
{
    // Timestamp, size and sequence must all agree with the unit in progress. With 11 expected, a
    // fragment numbered 12 gives the unit up.
    if (m_inProgress && (info.timestamp != m_fragmentTimestamp || header.size != m_fragmentHeader.size ||
                         info.sequence != m_expected)) {
        m_faults.note("mpeg4-generic: fragment of an access unit lost (sequence %u, expected %u); unit dropped",
                      info.sequence, m_expected);
        m_inProgress = false;
        m_abandoned = true;
        m_abandonedTimestamp = m_fragmentTimestamp;
    }
    // Reached also straight after a loss, since the payload that revealed it may belong to the
    // next unit. The remembered timestamp tells the two apart: the same one means a leftover of
    // the dropped unit, another one starts afresh.
    if (!m_inProgress) {
        if (m_abandoned && info.timestamp == m_abandonedTimestamp) {
            m_faults.note("mpeg4-generic: fragment of a unit already dropped left out");
            return;
        }
        // The announced size is checked before anything is collected, which bounds the buffer. No
        // unit is started, so later fragments announcing this size are turned away here too.
        if (header.size > kMaximumUnit) {
            m_faults.note("mpeg4-generic: fragmented access unit of %u bytes dropped", header.size);
            return;
        }
        m_abandoned = false;
        m_inProgress = true;
        m_fragmentHeader = header;
        // The header is copied because the original lies in m_ismaHeaders, which the next payload
        // clears while this unit is still being collected.
        if (header.isma) {
            m_fragmentIsma = *header.isma;
            m_fragmentHeader.isma = &m_fragmentIsma;
        }
        m_fragmentTimestamp = info.timestamp;
        m_unit.clear();
    }
    m_expected = static_cast<uint16_t>(info.sequence + 1);
    m_unit.insert(m_unit.end(), data, data + length);
    if (m_unit.size() > header.size) {
        m_faults.note("mpeg4-generic: fragments of %zu bytes for an access unit of %u; unit dropped", m_unit.size(),
                      header.size);
        m_inProgress = false;
        return;
    }
    // Completion is decided by size, not by the marker: a unit of 3000 bytes is done after
    // fragments of 1400, 1400 and 200.
    if (m_unit.size() == header.size) {
        m_inProgress = false;
        // The unit points at m_unit, whose bytes stay until another fragmented unit starts.
        AccessUnit unit = m_fragmentHeader;
        unit.data = m_unit.data();
        unit.timeOffset = 0;
        units->push_back(unit);
        return;
    }
    // Nothing marks a first fragment, so losing it makes collection begin with the second. The
    // sequence then looks whole, and only the marker shows the shortage: 1400 + 200 of 3000 bytes.
    if (info.marker) {
        m_faults.note("mpeg4-generic: last fragment leaves an access unit %zu of %u bytes; unit dropped",
                      m_unit.size(), header.size);
        m_inProgress = false;
    }
}

}
