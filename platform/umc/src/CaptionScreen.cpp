/*
 * Interprets the bytes of a caption statement as a small terminal would, leaving a list of
 * positioned, coloured cells on a plane. reset() prepares plane and defaults; run() then sends
 * each code to control() or character(), and stops early at a wait so that the caller can resume
 * from the returned index. Controls change the pen, sizes, colours and code sets that write()
 * reads when it makes a cell. The pen (_x, _y) is the bottom-left corner of the next cell and
 * means something only while _placed is true. text() reads the cells back as lines of UTF-8.
 */
#include "CaptionScreen.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>

namespace {

// Largest value a control's parameter may set (plane coordinates, sizes).
const int kMaxParameter = 8192;
// A count from RPC is at most 63, so this limit bites only when a repeat of 0 fills a wide line
// with very narrow cells.
const int kMaxRepeat = 256;

// In the index, bit 0 is red, bit 1 green and bit 2 blue, so 3 is yellow. Entry 8 is fully
// transparent, and 9..15 repeat 1..7 at level 170.
const CaptionColour kBasicColours[16] = {
    {0, 0, 0, 255},       {255, 0, 0, 255},     {0, 255, 0, 255},   {255, 255, 0, 255},
    {0, 0, 255, 255},     {255, 0, 255, 255},   {0, 255, 255, 255}, {255, 255, 255, 255},
    {0, 0, 0, 0},         {170, 0, 0, 255},     {0, 170, 0, 255},   {170, 170, 0, 255},
    {0, 0, 170, 255},     {170, 0, 170, 255},   {0, 170, 170, 255}, {170, 170, 170, 255},
};

// The 128-colour table: the 16 basic colours; then the other mixes of the
// levels 0, 85, 170 and 255, red first, in order (16..64); then 0..7 and
// 9..63 half transparent (65..127).
const std::array<CaptionColour, 128>& colourTable()
{
    static const std::array<CaptionColour, 128> table = [] {
        std::array<CaptionColour, 128> colours{};
        size_t at = 0;
        for (const CaptionColour& basic : kBasicColours)
            colours[at++] = basic;
        const uint8_t levels[4] = {0, 85, 170, 255};
        // True for mixes already among the basic colours. Of the 64 mixes 15 are skipped, black
        // counting for both levels, so 49 are added and fill 16..64.
        auto onlyOf = [](uint8_t a, uint8_t b, uint8_t c, uint8_t level) {
            return (a == 0 || a == level) && (b == 0 || b == level) && (c == 0 || c == level);
        };
        for (uint8_t red : levels)
            for (uint8_t green : levels)
                for (uint8_t blue : levels)
                    if (!onlyOf(red, green, blue, 255) && !onlyOf(red, green, blue, 170))
                        colours[at++] = {red, green, blue, 255};
        // Entry 8 is already transparent and gets no copy, so black lands at 65 and the 63 copies
        // end exactly at 127.
        for (size_t i = 0; i < 64; ++i) {
            if (i == 8)
                continue;
            colours[at] = colours[i];
            colours[at++].alpha = 128;
        }
        return colours;
    }();
    return table;
}

// The first byte carries the length and the top bits, the others six bits each: U+266A becomes E2
// 99 AA.
void appendUtf8(std::string& out, char32_t point)
{
    if (point < 0x80) {
        out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | point >> 6));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | point >> 12));
        out.push_back(static_cast<char>(0x80 | (point >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | point >> 18));
        out.push_back(static_cast<char>(0x80 | (point >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

}

// The masks keep the index within 0..127 whatever the arguments: palette 4, index 1 is entry 65.
CaptionColour CaptionScreen::colour(int palette, int index)
{
    return colourTable()[static_cast<size_t>((palette & 0x07) * 16 + (index & 0x0F))];
}

// The top bit is ignored, so 0x69 and 0xE9 both give é. A result of 0 means no character;
// character() passes it on and it becomes a blank cell.
char32_t CaptionScreen::latinExtension(uint8_t code)
{
    const uint8_t seven = code & 0x7F;
    if (seven < 0x21 || seven > 0x7E)
        return 0;
    // ISO 8859-15 from 0xA1 to 0xFE, but for ÿ, which takes the soft
    // hyphen's place (0xFF is no code of a set of 94).
    switch (seven | 0x80) {
    case 0xA4: return U'\u20AC';
    case 0xA6: return U'\u0160';
    case 0xA8: return U'\u0161';
    case 0xAD: return U'\u00FF';
    case 0xB4: return U'\u017D';
    case 0xB8: return U'\u017E';
    case 0xBC: return U'\u0152';
    case 0xBD: return U'\u0153';
    case 0xBE: return U'\u0178';
    default: return static_cast<char32_t>(seven | 0x80);
    }
}

char32_t CaptionScreen::special(uint8_t code)
{
    // The special characters: the note at 0x21, the Latin 1 signs that ISO
    // 8859-15 gave up from 0x30, punctuation and fractions from 0x40.
    static const char32_t fromThirty[] = {U'\u00A4', U'\u00A6', U'\u00A8', U'\u00B4',
                                          U'\u00B8', U'\u00BC', U'\u00BD', U'\u00BE'};
    static const char32_t fromForty[] = {U'\u2026', U'\u2588', U'\u2018', U'\u2019', U'\u201C', U'\u201D',
                                         U'\u2022', U'\u2122', U'\u215B', U'\u215C', U'\u215D', U'\u215E'};
    const uint8_t seven = code & 0x7F;
    if (seven == 0x21)
        return U'\u266A';
    if (seven >= 0x30 && seven < 0x30 + std::size(fromThirty))
        return fromThirty[seven - 0x30];
    if (seven >= 0x40 && seven < 0x40 + std::size(fromForty))
        return fromForty[seven - 0x40];
    return 0;
}

void CaptionScreen::reset(int writingFormat, bool rollup)
{
    _cells.clear();
    _rollup = rollup;
    setFormat(writingFormat);
    beginStatement();
}

// Also run in mid-statement by SWF. Cells already written keep their coordinates, but area, sizes
// and spacing go back to the plane's defaults and the pen must be placed anew.
void CaptionScreen::setFormat(int writingFormat)
{
    // Formats 5..12 name the plane (odd horizontal, even vertical writing,
    // drawn horizontally here); the older ones use the 960x540 plane.
    switch (writingFormat) {
    case 5:
    case 6:
        _planeWidth = 1920;
        _planeHeight = 1080;
        break;
    case 9:
    case 10:
        _planeWidth = 720;
        _planeHeight = 480;
        break;
    case 11:
    case 12:
        _planeWidth = 1280;
        _planeHeight = 720;
        break;
    default:
        _planeWidth = 960;
        _planeHeight = 540;
        break;
    }
    // Characters of 36 dots, 2 apart and 16 between rows on a plane 540
    // high: the Latin profile's spacing (cells of middle size 19 dots wide,
    // rows 52 high: ten rows and fifty columns on the 960x540 plane).
    int scale = std::max(1, _planeHeight / 540);
    _areaX = _areaY = 0;
    _areaWidth = _planeWidth;
    _areaHeight = _planeHeight;
    _charWidth = _charHeight = 36 * scale;
    _hSpacing = 2 * scale;
    _vSpacing = 16 * scale;
    _placed = false;
}

// Cells, pen and area are left alone, so a statement can add to what an earlier one wrote.
void CaptionScreen::beginStatement()
{
    // Latin characters are half as wide as they are high: middle size.
    _widthHalves = 1;
    _heightHalves = 2;
    _palette = 0;
    _foreground = colour(0, 7);
    // Text on a half-transparent black box (table colour 65) unless the
    // statement says otherwise: readable over any picture.
    _background = colour(4, 1);
    _underline = false;
    // -1 is no repeat pending, 0 fills the line, and more is a count.
    _repeat = -1;
    // With G0 on the left and G2 on the right, plain ASCII bytes and accented bytes such as 0xE9
    // work without a shift.
    _sets[0] = _sets[1] = Set::Alphanumeric;
    _sets[2] = Set::LatinExtension;
    _sets[3] = Set::Special;
    _left = 0;
    _right = 2;
    _singleShift = -1;
}

void CaptionScreen::clear()
{
    _cells.clear();
    _placed = false;
}

// Returns the index to go on from, with the pause in seconds in *wait. A pause can be the last
// code, so *wait counts even when the returned index is the size. A wait of zero does not stop the
// run.
size_t CaptionScreen::run(const std::vector<uint8_t>& codes, size_t from, double* wait)
{
    *wait = 0;
    size_t at = from;
    while (at < codes.size()) {
        uint8_t byte = codes[at];
        if (byte < 0x20 || (byte >= 0x80 && byte < 0xA0)) {
            double pause = 0;
            at = control(codes, at, &pause);
            if (pause > 0) {
                *wait = pause;
                return std::min(at, codes.size());
            }
        } else {
            at = character(codes, at);
        }
    }
    return codes.size();
}

// Returns the index after the code and its parameters. Where the parameters are cut off, the
// result is at or past the end, which ends the loop in run().
size_t CaptionScreen::control(const std::vector<uint8_t>& codes, size_t at, double* wait)
{
    const uint8_t code = codes[at];
    const size_t next = at + 1;
    auto parameter = [&](size_t index) { return index < codes.size() ? static_cast<int>(codes[index]) : -1; };
    switch (code) {
    // Relative moves need a placed pen, hence placeIfNeeded() before each of them.
    case 0x08: // APB
        placeIfNeeded();
        backward();
        break;
    case 0x09: // APF
        placeIfNeeded();
        forward();
        break;
    case 0x0A: // APD
        placeIfNeeded();
        down();
        break;
    case 0x0B: // APU
        placeIfNeeded();
        up();
        break;
    case 0x0C: // CS
        clear();
        break;
    case 0x0D: // APR
        placeIfNeeded();
        lineStart();
        break;
    case 0x0E: // LS1
        _left = 1;
        break;
    case 0x0F: // LS0
        _left = 0;
        break;
    case 0x16: { // PAPF
        int count = parameter(next);
        if (count < 0)
            return codes.size();
        placeIfNeeded();
        for (int i = 0; i < (count & 0x3F); ++i)
            forward();
        return next + 1;
    }
    case 0x19: // SS2
        _singleShift = 2;
        break;
    case 0x1D: // SS3
        _singleShift = 3;
        break;
    case 0x1B:
        return escape(codes, next);
    case 0x1C: { // APS
        int row = parameter(next);
        int column = parameter(next + 1);
        // The column comes after the row, so this one test covers both. Row 2, column 10 at middle
        // size on the 960x540 plane puts the pen at x = 10 * 19 = 190, y = 3 * 52 = 156; the extra
        // row is there because y is the bottom edge. The cell size in force now counts, so a later
        // size change does not move the pen.
        if (column < 0)
            return codes.size();
        _x = _areaX + (column & 0x3F) * cellWidth();
        _y = _areaY + ((row & 0x3F) + 1) * cellHeight();
        _placed = true;
        return next + 2;
    }
    case 0x80: case 0x81: case 0x82: case 0x83: case 0x84: case 0x85: case 0x86: case 0x87: // BKF..WHF
        _foreground = colour(_palette, code - 0x80);
        break;
    case 0x88: // SSZ
        _widthHalves = _heightHalves = 1;
        break;
    case 0x89: // MSZ
        _widthHalves = 1;
        _heightHalves = 2;
        break;
    case 0x8A: // NSZ
        _widthHalves = _heightHalves = 2;
        break;
    case 0x8B: { // SZX
        int kind = parameter(next);
        if (kind == 0x41) { // double height
            _widthHalves = 2;
            _heightHalves = 4;
        } else if (kind == 0x44) { // double width
            _widthHalves = 4;
            _heightHalves = 2;
        } else if (kind == 0x45) { // double both
            _widthHalves = _heightHalves = 4;
        } else if (kind == 0x60) { // tiny: drawn small
            _widthHalves = _heightHalves = 1;
        }
        return kind < 0 ? codes.size() : next + 1;
    }
    case 0x90: { // COL
        int first = parameter(next);
        if (first < 0)
            return codes.size();
        // Choosing a palette affects later colour codes only. 0x90 0x20 0x44 followed by 0x90 0x51
        // selects palette 4, then makes entry 65 the background.
        if (first == 0x20) {
            int palette = parameter(next + 1);
            if (palette < 0)
                return codes.size();
            if ((palette & 0x0F) < 8) // there are eight
                _palette = palette & 0x0F;
            return next + 2;
        }
        if ((first & 0xF0) == 0x40)
            _foreground = colour(_palette, first & 0x0F);
        else if ((first & 0xF0) == 0x50)
            _background = colour(_palette, first & 0x0F);
        // Half-intensity colours (0x6X, 0x7X) tint edges; not drawn.
        return next + 1;
    }
    // These have no effect here, but their parameter must be stepped over or it would be drawn as
    // text.
    case 0x91: // FLC
    case 0x93: // POL
    case 0x94: // WMM
    case 0x97: // HLC
        return parameter(next) < 0 ? codes.size() : next + 1;
    case 0x92: // CDC
        return parameter(next) == 0x20 ? next + 2 : next + 1;
    case 0x95: { // MACRO: a definition runs to MACRO 0x4F; macros are not run here
        int kind = parameter(next);
        if (kind != 0x40 && kind != 0x41)
            return next + 1;
        // The body of a definition is skipped so that it is not shown. One without an end takes
        // the rest of the statement with it.
        for (size_t i = next + 1; i + 1 < codes.size(); ++i) {
            if (codes[i] == 0x95 && codes[i + 1] == 0x4F)
                return i + 2;
        }
        return codes.size();
    }
    case 0x98: { // RPC
        int count = parameter(next);
        if (count < 0)
            return codes.size();
        // Kept until the next character or space is written, which uses it up.
        _repeat = count & 0x3F;
        return next + 1;
    }
    case 0x99: // SPL
        _underline = false;
        break;
    case 0x9A: // STL
        _underline = true;
        break;
    case 0x9B:
        return csi(codes, next);
    case 0x9D: { // TIME
        int kind = parameter(next);
        if (kind == 0x20) { // processing wait, in tenths of a second
            // The low six bits count: 0x45 is 5 tenths, or 0.5 seconds.
            int tenths = parameter(next + 1);
            if (tenths < 0)
                return codes.size();
            *wait = (tenths & 0x3F) / 10.0;
            return next + 2;
        }
        if (kind == 0x28) // timing control mode
            return next + 2;
        return next + 1;
    }
    default: // NUL, BEL, CAN, RS, US and the C1 codes without parameters
        break;
    }
    return next;
}

// at is the index after the ESC byte. Locking shifts choose which of G0..G3 the left or right half
// of the code table reads; designations change what a buffer holds. An unknown sequence loses only
// its first byte.
size_t CaptionScreen::escape(const std::vector<uint8_t>& codes, size_t at)
{
    if (at >= codes.size())
        return codes.size();
    const uint8_t first = codes[at];
    auto finalByte = [&](size_t index) { return index < codes.size() ? static_cast<int>(codes[index]) : -1; };
    switch (first) {
    case 0x6E: // LS2
        _left = 2;
        return at + 1;
    case 0x6F: // LS3
        _left = 3;
        return at + 1;
    case 0x7E: // LS1R
        _right = 1;
        return at + 1;
    case 0x7D: // LS2R
        _right = 2;
        return at + 1;
    case 0x7C: // LS3R
        _right = 3;
        return at + 1;
    case 0x28: case 0x29: case 0x2A: case 0x2B: { // G0..G3 <- a one-byte set
        int buffer = first - 0x28;
        int code = finalByte(at + 1);
        if (code == 0x20) { // a one-byte DRCS, or the macros
            _sets[buffer] = finalByte(at + 2) == 0x70 ? Set::Macro : Set::OneByte;
            return at + 3;
        }
        switch (code) {
        case kAlphanumericSet: _sets[buffer] = Set::Alphanumeric; break;
        case kLatinExtensionSet: _sets[buffer] = Set::LatinExtension; break;
        case kSpecialSet: _sets[buffer] = Set::Special; break;
        // A set without a mapping is still recorded as one byte wide, so that character() keeps
        // step with the codes and leaves a blank cell for each.
        default: _sets[buffer] = Set::OneByte; break;
        }
        return at + 2;
    }
    case 0x24: { // a two-byte set, to G0 or to the buffer named next
        int second = finalByte(at + 1);
        // With 0x28..0x2B the buffer is named, and a 0x20 after it announces one more byte.
        // Otherwise the byte is itself the set's final one and the set goes to G0.
        if (second >= 0x28 && second <= 0x2B) {
            _sets[second - 0x28] = Set::TwoByte;
            return finalByte(at + 2) == 0x20 ? at + 4 : at + 3;
        }
        _sets[0] = Set::TwoByte;
        return at + 2;
    }
    default:
        return at + 1;
    }
}

// Reads decimal parameters separated by ';', then a space and a final byte: "170;30 _" moves the
// area's origin to (170, 30). Parameters left out read as 0.
size_t CaptionScreen::csi(const std::vector<uint8_t>& codes, size_t at)
{
    std::vector<int> parameters;
    int current = -1;
    // A sequence that does not end within 64 bytes is dropped, and reading goes on after them.
    const size_t end = std::min(codes.size(), at + 64);
    for (size_t i = at; i < end; ++i) {
        uint8_t byte = codes[i];
        if (byte >= '0' && byte <= '9') {
            // Capped at each digit, so a long run of digits cannot overflow.
            current = std::min(kMaxParameter, (current < 0 ? 0 : current) * 10 + (byte - '0'));
            continue;
        }
        if (byte == 0x3B) {
            parameters.push_back(std::max(0, current));
            current = -1;
            continue;
        }
        if (byte != 0x20) // no intermediate byte: a sequence of no interest
            return i + 1;
        if (current >= 0)
            parameters.push_back(current);
        if (i + 1 >= codes.size())
            return codes.size();
        auto value = [&](size_t index) { return index < parameters.size() ? parameters[index] : 0; };
        switch (codes[i + 1]) {
        case 0x53: // SWF
            setFormat(value(0));
            break;
        case 0x56: // SDF
            _areaWidth = value(0);
            _areaHeight = value(1);
            break;
        case 0x5F: // SDP
            _areaX = value(0);
            _areaY = value(1);
            break;
        case 0x57: // SSM
            _charWidth = value(0);
            _charHeight = value(1);
            break;
        case 0x58: // SHS
            _hSpacing = value(0);
            break;
        case 0x59: // SVS
            _vSpacing = value(0);
            break;
        case 0x61: // ACPS: the bottom-left of the next cell
            _x = value(0);
            _y = value(1);
            _placed = true;
            break;
        default:
            break;
        }
        return i + 2;
    }
    return end;
}

size_t CaptionScreen::character(const std::vector<uint8_t>& codes, size_t at)
{
    const uint8_t byte = codes[at];
    if (byte == 0x20 || byte == 0x7F) { // SP; DEL drawn as a space
        _singleShift = -1;
        writeSpace();
        return at + 1;
    }
    if (byte == 0xA0 || byte == 0xFF) { // no code of a set of 94
        _singleShift = -1;
        return at + 1;
    }
    // A single shift wins over the half the byte lies in, and holds for one code only, spaces
    // included.
    int buffer = _singleShift >= 0 ? _singleShift : byte >= 0x80 ? _right : _left;
    _singleShift = -1;
    const uint8_t seven = byte & 0x7F;
    switch (_sets[buffer]) {
    case Set::Alphanumeric:
        if (seven >= 0x21 && seven <= 0x7E)
            write(seven);
        return at + 1;
    case Set::LatinExtension:
        write(latinExtension(seven));
        return at + 1;
    case Set::Special:
        write(special(seven));
        return at + 1;
    case Set::OneByte:
        write(0);
        return at + 1;
    case Set::TwoByte:
        // Both bytes are used up for one blank cell, which keeps the text after it in its column.
        write(0);
        return std::min(codes.size(), at + 2);
    case Set::Macro:
        return at + 1;
    }
    return at + 1;
}

// Sizes are in halves of the normal one: at middle size (36 + 2) * 1 / 2 = 19. The minimum of 1
// matters because CSI can set sizes to 0 and other methods divide by the result.
int CaptionScreen::cellWidth() const
{
    return std::max(1, (_charWidth + _hSpacing) * _widthHalves / 2);
}

int CaptionScreen::cellHeight() const
{
    return std::max(1, (_charHeight + _vSpacing) * _heightHalves / 2);
}

// The first row's pen lies one cell height below the area's top, using the size in force at the
// first output, not at the start of the statement.
void CaptionScreen::placeIfNeeded()
{
    if (_placed)
        return;
    _x = _areaX;
    _y = _areaY + cellHeight();
    _placed = true;
}

void CaptionScreen::writeSpace()
{
    write(U' ');
}

void CaptionScreen::write(char32_t character)
{
    placeIfNeeded();
    int count = 1;
    if (_repeat >= 0) {
        // Fills to the right edge: from x = 760 in a 960 area with cells of 19, 200 / 19 = 10
        // cells. This needs a placed pen.
        count = _repeat > 0 ? _repeat : std::max(1, (_areaX + _areaWidth - _x) / cellWidth());
        _repeat = -1;
    }
    count = std::min(count, kMaxRepeat);
    for (int i = 0; i < count; ++i) {
        CaptionCell cell;
        cell.character = character;
        cell.width = cellWidth();
        cell.height = cellHeight();
        cell.x = _x;
        // Measured up from the pen, so cells of different heights in a row share their bottom
        // edge.
        cell.y = _y - cell.height;
        cell.glyphWidth = _charWidth * _widthHalves / 2;
        cell.glyphHeight = _charHeight * _heightHalves / 2;
        cell.foreground = _foreground;
        cell.background = _background;
        cell.underline = _underline;
        // A cell written again is replaced.
        _cells.erase(std::remove_if(_cells.begin(), _cells.end(),
                                    [&](const CaptionCell& old) { return old.x == cell.x && old.y == cell.y; }),
                     _cells.end());
        // Past the limit the character is lost but the pen still advances, so the layout holds.
        if (_cells.size() < kMaxCells)
            _cells.push_back(cell);
        forward();
    }
}

// Wraps as soon as another cell would not fit. With cells of 19 in 960 the pen reaches 950 after
// the fiftieth, and 969 is too far, so it drops a row at once; with roll-up, filling the last row
// scrolls straight away.
void CaptionScreen::forward()
{
    _x += cellWidth();
    if (_x + cellWidth() > _areaX + _areaWidth)
        lineStart();
}

void CaptionScreen::backward()
{
    _x -= cellWidth();
    if (_x < _areaX) {
        // The last whole column of the row above: 960 / 19 = 50 columns, so x = 49 * 19 = 931.
        _x = _areaX + std::max(0, _areaWidth / cellWidth() - 1) * cellWidth();
        up();
    }
}

void CaptionScreen::lineStart()
{
    _x = _areaX;
    down();
}

// On a 540-high area with rows of 52 the last bottom edge is 520; the next, 572, is outside and
// either wraps to the top or scrolls. Scrolling moves cells by the current cell height, and the
// pen stays on the last row.
void CaptionScreen::down()
{
    const int height = cellHeight();
    _y += height;
    if (_y <= _areaY + _areaHeight)
        return;
    if (!_rollup) {
        _y = _areaY + height; // back to the first row
        return;
    }
    // Roll-up: every line moves up a row; what leaves the area goes.
    _y -= height;
    for (CaptionCell& cell : _cells)
        cell.y -= height;
    _cells.erase(std::remove_if(_cells.begin(), _cells.end(), [&](const CaptionCell& cell) { return cell.y < _areaY; }),
                 _cells.end());
}

void CaptionScreen::up()
{
    const int height = cellHeight();
    _y -= height;
    // Tests the top edge of the row. From the first of ten rows it goes to y = 10 * 52 = 520.
    if (_y - height < _areaY)
        _y = _areaY + std::max(1, _areaHeight / height) * height; // to the last row
}

std::string CaptionScreen::text() const
{
    // Sorted maps give reading order whatever order the cells were written in; keying by the
    // bottom edge keeps mixed sizes on one line.
    std::map<int, std::map<int, const CaptionCell*>> rows; // by bottom, then left
    for (const CaptionCell& cell : _cells)
        rows[cell.y + cell.height][cell.x] = &cell;
    std::string out;
    for (const auto& [bottom, row] : rows) {
        std::string line;
        int end = _areaX;
        for (const auto& [left, cell] : row) {
            // Cells passed over read as spaces, and so do blank ones.
            for (int gap = left - end; line.size() > 0 && gap >= cell->width; gap -= cell->width)
                line += ' ';
            appendUtf8(line, cell->character ? cell->character : U' ');
            end = left + cell->width;
        }
        // Trailing blanks go, and a row of nothing but blanks gives no line at all.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (line.empty())
            continue;
        if (!out.empty())
            out += '\n';
        out += line;
    }
    return out;
}
