/*
 * Packs caption text into nested byte structures from the inside out: CaptionText gathers codes,
 * captionDataUnit frames them, the management or statement function puts a time header before the
 * units, captionDataGroup adds its own header and CRC, and captionPes wraps the group. Units,
 * statements and groups write a length ahead of what they hold, so the inner layer has to be
 * complete first. CaptionText also mirrors the receiver's code sets in _sets, _left and _right;
 * invoke() and designate() change them and text() reads them to choose bytes, so calls must be
 * made in the order the codes are to take effect.
 */
#include "CaptionBuilder.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

namespace tsbuilder {

namespace {

void put16(Bytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void put24(Bytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 16));
    put16(out, value);
}

// A 36-bit time and 4 reserved bits.
void putTime(Bytes& out, uint64_t time)
{
    uint64_t field = (time & 0xFFFFFFFFFull) << 4 | 0xF;
    for (int shift = 32; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(field >> shift));
}

// The two arguments must be different objects: inserting a vector's own range into itself is
// undefined.
void append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

}

// Works bit by bit from the top bit down. With a start value of 0 and no final inversion, running
// it over data followed by its own CRC, high byte first, gives 0.
uint16_t crc16(const uint8_t* data, size_t length)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
    }
    return crc;
}

Bytes captionDataUnit(uint8_t parameter, const Bytes& data)
{
    Bytes out{0x1F, parameter}; // unit separator
    // The length covers the data alone, not this five-byte header.
    put24(out, static_cast<uint32_t>(data.size()));
    append(out, data);
    return out;
}

Bytes captionManagementData(const std::vector<CaptionLanguage>& languages, const Bytes& dataUnits,
                            uint8_t timeMode, uint64_t offsetTime)
{
    // The time mode takes the top two bits and the six reserved bits are set: mode 0 gives 0x3F,
    // mode 2 gives 0xBF.
    Bytes out{static_cast<uint8_t>(timeMode << 6 | 0x3F)};
    if (timeMode == 2)
        putTime(out, offsetTime);
    out.push_back(static_cast<uint8_t>(languages.size()));
    for (const CaptionLanguage& language : languages) {
        // Three bits of tag, a reserved bit, four bits of display mode: tag 1 with mode 0 gives
        // 0x30.
        out.push_back(static_cast<uint8_t>((language.tag & 0x7) << 5 | 0x10 | (language.displayMode & 0xF)));
        if (language.displayMode >= 0xC && language.displayMode <= 0xE)
            out.push_back(language.displayCondition);
        // The code field is three bytes wide whatever the string holds: a shorter code is padded
        // with spaces and a longer one is cut, so the fields after it keep their places.
        for (size_t i = 0; i < 3; ++i)
            out.push_back(static_cast<uint8_t>(i < language.code.size() ? language.code[i] : ' '));
        out.push_back(static_cast<uint8_t>((language.format & 0xF) << 4 | (language.coding & 0x3) << 2 |
                                           (language.rollup & 0x3)));
    }
    put24(out, static_cast<uint32_t>(dataUnits.size()));
    append(out, dataUnits);
    return out;
}

Bytes captionStatementData(const Bytes& dataUnits, uint8_t timeMode, uint64_t time)
{
    // Same layout as the first byte of the management data, but here mode 1 carries a time as
    // well.
    Bytes out{static_cast<uint8_t>(timeMode << 6 | 0x3F)};
    if (timeMode == 1 || timeMode == 2)
        putTime(out, time);
    put24(out, static_cast<uint32_t>(dataUnits.size()));
    append(out, dataUnits);
    return out;
}

Bytes captionDataGroup(uint8_t id, const Bytes& data, uint8_t version)
{
    // The id sits above the two version bits: id 0x01 gives 0x04, id 0x21 gives 0x84, both with
    // version 0.
    Bytes out{static_cast<uint8_t>((id & 0x3F) << 2 | (version & 0x3))};
    out.push_back(0); // link number
    out.push_back(0); // last link number
    // The size field has 16 bits, so the data must not exceed 65535 bytes.
    put16(out, static_cast<uint32_t>(data.size()));
    append(out, data);
    // The CRC covers the header as well as the data. It is computed before put16 runs, so its own
    // two bytes are not part of it.
    put16(out, crc16(out.data(), out.size()));
    return out;
}

Bytes captionPesData(const Bytes& dataGroup)
{
    Bytes out{0x80, 0xFF, 0xF0}; // caption data, private stream id, header length 0
    append(out, dataGroup);
    return out;
}

Bytes captionPes(uint64_t pts, const Bytes& dataGroup)
{
    return pes(0xBD, pts, captionPesData(dataGroup));
}

Bytes captionComponentDescriptor(uint8_t displayMode, uint8_t timing)
{
    Bytes body;
    put16(body, 0x0008);
    // Bits 2 and 3 are reserved and set; display mode 0 with timing 1 gives 0x0D.
    body.push_back(static_cast<uint8_t>((displayMode & 0xF) << 4 | 0x0C | (timing & 0x3)));
    return descriptor(0xFD, body);
}

// Appends bytes as they are and leaves _sets, _left and _right alone. Shifts or designations
// written this way go unnoticed by text(), which would go on encoding for the old state; use
// invoke() and designate() for those.
CaptionText& CaptionText::raw(const Bytes& bytes)
{
    append(_bytes, bytes);
    return *this;
}

CaptionText& CaptionText::clearScreen()
{
    return raw({0x0C});
}

// Each parameter is offset by 0x40 to keep it out of the control codes, so row 2, column 5 gives
// 1C 42 45. Values from 0 to 63 stay within 0x40..0x7F.
CaptionText& CaptionText::position(int row, int column)
{
    return raw({0x1C, static_cast<uint8_t>(0x40 + row), static_cast<uint8_t>(0x40 + column)});
}

CaptionText& CaptionText::coordinates(int x, int y)
{
    return csi({x, y}, 0x61);
}

CaptionText& CaptionText::newLine()
{
    return raw({0x0D});
}

CaptionText& CaptionText::forward(int cells)
{
    return cells == 1 ? raw({0x09}) : raw({0x16, static_cast<uint8_t>(0x40 + cells)});
}

// The first eight colours have one-byte codes; colour 8 becomes 90 48. Stay below 16, as 0x50 and
// up are the parameters background() writes.
CaptionText& CaptionText::foreground(int colour)
{
    if (colour >= 0 && colour < 8)
        return raw({static_cast<uint8_t>(0x80 + colour)});
    return raw({0x90, static_cast<uint8_t>(0x40 + colour)});
}

CaptionText& CaptionText::background(int colour)
{
    return raw({0x90, static_cast<uint8_t>(0x50 + colour)});
}

CaptionText& CaptionText::palette(int palette)
{
    return raw({0x90, 0x20, static_cast<uint8_t>(0x40 + palette)});
}

// The switch has no default, so a value cast from outside the enum reaches the throw.
CaptionText& CaptionText::size(Size size)
{
    switch (size) {
    case Small: return raw({0x88});
    case Middle: return raw({0x89});
    case Normal: return raw({0x8A});
    case Tiny: return raw({0x8B, 0x60});
    case DoubleHeight: return raw({0x8B, 0x41});
    case DoubleWidth: return raw({0x8B, 0x44});
    case DoubleSize: return raw({0x8B, 0x45});
    }
    throw std::invalid_argument("no such size");
}

// Records which buffer is now on the left or right side along with writing the shift, so that
// later text() calls encode for the new state.
CaptionText& CaptionText::invoke(Shift shift)
{
    switch (shift) {
    case LS0: _left = 0; return raw({0x0F});
    case LS1: _left = 1; return raw({0x0E});
    case LS2: _left = 2; return raw({0x1B, 0x6E});
    case LS3: _left = 3; return raw({0x1B, 0x6F});
    case LS1R: _right = 1; return raw({0x1B, 0x7E});
    case LS2R: _right = 2; return raw({0x1B, 0x7D});
    case LS3R: _right = 3; return raw({0x1B, 0x7C});
    }
    throw std::invalid_argument("no such shift");
}

CaptionText& CaptionText::designate(int buffer, uint8_t finalByte)
{
    if (buffer < 0 || buffer > 3)
        throw std::invalid_argument("no such buffer");
    // The final byte is not checked. For one that codeIn() doesn't know, text() finds no character
    // in this buffer and tries the others.
    _sets[buffer] = finalByte;
    return raw({0x1B, static_cast<uint8_t>(0x28 + buffer), finalByte});
}

// Zero can serve as "not in this set" because real codes start at 0x21. Codes come back with the
// top bit clear; text() sets it when the set is used from the right side.
uint8_t CaptionText::codeIn(uint8_t finalByte, char32_t character)
{
    switch (finalByte) {
    case kAlphanumeric:
        return character >= 0x21 && character <= 0x7E ? static_cast<uint8_t>(character) : 0;
    case kLatinExtension: {
        // ISO 8859-15 from 0xA1 to 0xFE, with ÿ where the soft hyphen was.
        static const std::map<char32_t, uint8_t> moved = {
            {U'\u20AC', 0xA4}, {U'\u0160', 0xA6}, {U'\u0161', 0xA8}, {U'\u00FF', 0xAD}, {U'\u017D', 0xB4},
            {U'\u017E', 0xB8}, {U'\u0152', 0xBC}, {U'\u0153', 0xBD}, {U'\u0178', 0xBE}};
        // Code points whose places the moved characters took. Without this list U+00A4 would come
        // out as 0x24, the code of the euro sign. All but U+00AD are found in the special set
        // instead.
        static const char32_t given[] = {0xA4, 0xA6, 0xA8, 0xAD, 0xB4, 0xB8, 0xBC, 0xBD, 0xBE};
        auto found = moved.find(character);
        if (found != moved.end())
            return found->second & 0x7F;
        if (character < 0xA1 || character > 0xFE || std::count(std::begin(given), std::end(given), character))
            return 0;
        return static_cast<uint8_t>(character & 0x7F);
    }
    case kSpecial: {
        static const std::map<char32_t, uint8_t> codes = {
            {U'\u266A', 0x21}, {U'\u00A4', 0x30}, {U'\u00A6', 0x31}, {U'\u00A8', 0x32}, {U'\u00B4', 0x33},
            {U'\u00B8', 0x34}, {U'\u00BC', 0x35}, {U'\u00BD', 0x36}, {U'\u00BE', 0x37}, {U'\u2026', 0x40},
            {U'\u2588', 0x41}, {U'\u2018', 0x42}, {U'\u2019', 0x43}, {U'\u201C', 0x44}, {U'\u201D', 0x45},
            {U'\u2022', 0x46}, {U'\u2122', 0x47}, {U'\u215B', 0x48}, {U'\u215C', 0x49}, {U'\u215D', 0x4A},
            {U'\u215E', 0x4B}};
        auto found = codes.find(character);
        return found != codes.end() ? found->second : 0;
    }
    default:
        return 0;
    }
}

CaptionText& CaptionText::underline(bool on)
{
    return raw({static_cast<uint8_t>(on ? 0x9A : 0x99)});
}

// The character has to follow its repeat code directly, so pass exactly one; with more, the rest
// would simply come after it.
CaptionText& CaptionText::repeat(int count, const std::string& utf8Character)
{
    raw({0x98, static_cast<uint8_t>(0x40 + count)});
    return text(utf8Character);
}

CaptionText& CaptionText::wait(int tenths)
{
    return raw({0x9D, 0x20, static_cast<uint8_t>(0x40 + tenths)});
}

CaptionText& CaptionText::format(int writingFormat)
{
    return csi({writingFormat}, 0x53);
}

CaptionText& CaptionText::displayArea(int x, int y, int width, int height)
{
    csi({x, y}, 0x5F);
    return csi({width, height}, 0x56);
}

CaptionText& CaptionText::characterSize(int width, int height)
{
    return csi({width, height}, 0x57);
}

CaptionText& CaptionText::spacing(int horizontal, int vertical)
{
    csi({horizontal}, 0x58);
    return csi({vertical}, 0x59);
}

// Tries the left set, the right set, then G2 and G3 by single shift, so the shortest form wins. In
// the initial state A is 41, é is E9 (0x69 from G2 with the top bit set) and ♪ is 1D 21. After
// LS1R the right side holds G1 and é becomes 19 69.
CaptionText& CaptionText::text(const std::string& utf8)
{
    // Collected apart from _bytes, so a character that throws leaves nothing of this text behind.
    Bytes encoded;
    for (uint32_t point : codePoints(utf8)) {
        // No set in codeIn() holds the space, so it is written directly whatever is invoked.
        if (point == U' ') {
            encoded.push_back(0x20);
            continue;
        }
        const auto character = static_cast<char32_t>(point);
        if (uint8_t code = codeIn(_sets[_left], character)) {
            encoded.push_back(code);
        } else if (uint8_t code = codeIn(_sets[_right], character)) {
            encoded.push_back(static_cast<uint8_t>(code | 0x80));
        } else if (uint8_t code = codeIn(_sets[2], character)) {
            encoded.insert(encoded.end(), {0x19, code}); // SS2
        } else if (uint8_t code = codeIn(_sets[3], character)) {
            encoded.insert(encoded.end(), {0x1D, code}); // SS3
        } else {
            throw std::invalid_argument("no caption character for: " + utf8);
        }
    }
    return raw(encoded);
}

// Parameters go out as decimal digits separated by 0x3B, then 0x20 and the final byte: format(7)
// gives 9B 37 20 53.
CaptionText& CaptionText::csi(const std::vector<int>& parameters, uint8_t final)
{
    _bytes.push_back(0x9B);
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0)
            _bytes.push_back(0x3B);
        for (char digit : std::to_string(parameters[i]))
            _bytes.push_back(static_cast<uint8_t>(digit));
    }
    _bytes.push_back(0x20);
    _bytes.push_back(final);
    return *this;
}

}
