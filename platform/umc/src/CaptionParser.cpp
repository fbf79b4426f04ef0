/*
 * Takes the data of one caption PES apart into a data group: management data with its languages,
 * or a statement, either with its data units. parse checks the header, the size and the CRC first,
 * then gives the body a reader of its own, so that no length inside can lead out of the group.
 * Since a read past the end gives 0 and marks the reader, several fields are read before one check
 * of ok. After a failure the group may be partly filled.
 */
#include "CaptionParser.h"

#include <cstdio>

#include "ByteReader.h"

namespace {

const uint8_t kCaptionDataIdentifier = 0x80;
const uint8_t kPrivateStreamId = 0xFF;
const uint8_t kUnitSeparator = 0x1F;

uint32_t u16(ByteReader& in)
{
    // Read in a statement of its own, because the order in which the two sides of | are evaluated
    // is not fixed.
    uint32_t high = in.u8();
    return high << 8 | in.u8();
}

uint32_t u24(ByteReader& in)
{
    uint32_t high = in.u8();
    return high << 16 | u16(in);
}

// A 36-bit time followed by 4 reserved bits.
uint64_t time36(ByteReader& in)
{
    // Five bytes hold 40 bits and the shift drops the low four: 12 34 56 78 90 in hex gives
    // 0x123456789.
    uint64_t field = 0;
    for (int i = 0; i < 5; ++i)
        field = field << 8 | in.u8();
    return field >> 4;
}

std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

bool fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what;
    return false;
}

bool readUnits(ByteReader& in, CaptionDataGroup* group, std::string* error)
{
    size_t loopLength = u24(in);
    if (!in.ok() || loopLength > in.left())
        return fail(error, "data unit loop of " + std::to_string(loopLength) + " bytes beyond its data group");
    ByteReader loop(in.here(), loopLength);
    while (loop.left() > 0) {
        uint8_t separator = loop.u8();
        if (separator != kUnitSeparator)
            return fail(error, "data unit separator " + hex(separator));
        CaptionDataUnit unit;
        unit.parameter = loop.u8();
        size_t size = u24(loop);
        if (!loop.ok() || size > loop.left())
            return fail(error, "data unit of " + std::to_string(size) + " bytes beyond its loop");
        unit.data.assign(loop.here(), loop.here() + size);
        loop.skip(size);
        group->units.push_back(std::move(unit));
    }
    return true;
}

bool readManagement(ByteReader& in, CaptionDataGroup* group, std::string* error)
{
    group->timeMode = in.u8() >> 6;
    if (group->timeMode == 2)
        group->time = time36(in);
    int count = in.u8();
    for (int i = 0; i < count && in.ok(); ++i) {
        CaptionLanguage language;
        uint8_t byte = in.u8();
        // The tag is in the top three bits and the mode in the low four: 0x2A is tag 1, mode 0xA.
        language.tag = byte >> 5;
        language.displayMode = byte & 0x0F;
        // The condition byte is read for these three modes only; taking it for another would shift
        // every field after it.
        if (language.displayMode >= 0xC && language.displayMode <= 0xE)
            language.displayCondition = in.u8();
        for (int k = 0; k < 3; ++k)
            language.code.push_back(static_cast<char>(in.u8()));
        byte = in.u8();
        language.format = byte >> 4;
        language.coding = (byte >> 2) & 0x3;
        language.rollup = byte & 0x3;
        group->languages.push_back(language);
    }
    if (!in.ok())
        return fail(error, "management data cut short in its " + std::to_string(count) + " languages");
    return readUnits(in, group, error);
}

bool readStatement(ByteReader& in, CaptionDataGroup* group, std::string* error)
{
    group->timeMode = in.u8() >> 6;
    if (group->timeMode == 1 || group->timeMode == 2)
        group->time = time36(in);
    if (!in.ok())
        return fail(error, "statement data cut short");
    return readUnits(in, group, error);
}

}

uint16_t CaptionParser::crc16(const uint8_t* data, size_t size)
{
    // Starts at 0 and works from the highest bit down with the polynomial 0x1021. For the single
    // byte 0x01, seven shifts bring its bit to the top and the eighth leaves 0x1021.
    uint16_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
    }
    return crc;
}

bool CaptionParser::parse(const uint8_t* data, size_t size, CaptionDataGroup* group, std::string* error)
{
    *group = CaptionDataGroup();
    ByteReader in(data, size);
    uint8_t identifier = in.u8();
    if (identifier != kCaptionDataIdentifier)
        return fail(error, "data identifier " + hex(identifier) + " is no caption data");
    uint8_t stream = in.u8();
    if (stream != kPrivateStreamId)
        return fail(error, "private stream id " + hex(stream));
    in.skip(in.u8() & 0x0F); // the PES data header's private bytes
    if (!in.ok())
        return fail(error, "PES data header beyond the PES");

    const uint8_t* groupStart = in.here();
    uint8_t byte = in.u8();
    group->id = byte >> 2;
    group->version = byte & 0x3;
    group->linkNumber = in.u8();
    group->lastLinkNumber = in.u8();
    size_t groupSize = u16(in);
    // The 2 stands for the CRC behind the body, which the group's size does not count.
    if (!in.ok() || groupSize + 2 > in.left())
        return fail(error, "data group of " + std::to_string(groupSize) + " bytes beyond the PES");
    // Run over the 5 header bytes, the body and the CRC itself, an intact group leaves 0, so the
    // stored CRC need not be read out.
    if (crc16(groupStart, 5 + groupSize + 2) != 0)
        return fail(error, "data group " + hex(group->id) + " fails its CRC");
    ByteReader body(in.here(), groupSize);
    return group->isManagement() ? readManagement(body, group, error) : readStatement(body, group, error);
}
