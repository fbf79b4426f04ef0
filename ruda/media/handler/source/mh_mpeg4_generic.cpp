#include "mh_mpeg4_generic.h"

#include <cstring>

#include "mh_bitreader.h"
#include "mh_fmtp.h"

namespace mh {

namespace {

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

std::vector<uint8_t> decodeConfig(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int high = nibble(hex[i]), low = nibble(hex[i + 1]);
        bytes.push_back(static_cast<uint8_t>(high < 0 || low < 0 ? 0 : high << 4 | low));
    }
    return bytes;
}

Mpeg4GenericDepacketiser::Mpeg4GenericDepacketiser(const Mpeg4Fmtp& fmtp, const ruda_isma_state* isma)
    : m_fmtp(fmtp), m_isma(isma)
{
}

bool Mpeg4GenericDepacketiser::readHeaders(const uint8_t* payload, size_t length, std::vector<AccessUnit>* units,
                                           size_t* dataStart)
{
    mh_bitreader reader;
    mh_bitreader_init(&reader, payload, length);
    uint32_t headersLength = mh_bitreader_read(&reader, 16);
    size_t sectionEnd = 16 + static_cast<size_t>(headersLength);
    if (headersLength == 0 || (sectionEnd + 7) / 8 > length)
        return false;
    // Only the AU-header section is read here.
    mh_bitreader section;
    mh_bitreader_init(&section, payload, (sectionEnd + 7) / 8);
    section.position = 16;
    while (section.position < sectionEnd) {
        size_t headerStart = section.position;
        AccessUnit unit;
        uint32_t position = static_cast<uint32_t>(units->size());
        if (m_isma) {
            if (position > 0)
                ruda_isma_header_follow(&units->back().isma, units->back().size, &unit.isma);
            unsigned bits = 0;
            ruda_isma_parse_header(m_isma, &section, position, &unit.isma, &bits);
        }
        unit.size = m_fmtp.constantSize ? static_cast<uint32_t>(m_fmtp.constantSize)
                                        : mh_bitreader_read(&section, static_cast<unsigned>(m_fmtp.sizeLength));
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
        units->push_back(unit);
    }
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

void Mpeg4GenericDepacketiser::split(const uint8_t* payload, size_t length, std::vector<AccessUnit>* units)
{
    units->clear();
    if (length <= 8) {
        m_faults.note("mpeg4-generic: payload of %zu bytes dropped", length);
        return;
    }
    size_t at = 0;
    std::vector<AccessUnit> headers;
    if (!readHeaders(payload, length, &headers, &at))
        return;
    for (AccessUnit& unit : headers) {
        if (at >= length)
            break;
        size_t size = unit.size == 0 ? length - at : unit.size;
        if (size > length - at) {
            m_faults.note("mpeg4-generic: access unit of %zu bytes with %zu left; rest dropped", size, length - at);
            break;
        }
        unit.size = static_cast<uint32_t>(size);
        unit.data = payload + at;
        units->push_back(unit);
        at += size;
    }
}

}
