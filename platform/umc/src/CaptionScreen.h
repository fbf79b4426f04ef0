#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CaptionColour {
    uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const CaptionColour& other) const
    {
        return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
    }
};

// One character cell written on the caption plane.
struct CaptionCell {
    char32_t character = U' '; // 0: a character of a set that is not drawn (a blank cell)
    int x = 0, y = 0;          // the cell's top-left on the plane
    int width = 0, height = 0; // the cell, its spacing included
    int glyphWidth = 0, glyphHeight = 0; // the character's box within it
    CaptionColour foreground, background;
    bool underline = false;
};

// Interprets caption statement bodies in the 8-bit code of ARIB STD-B24 as
// ABNT NBR 15606-1 sets it up for Latin captions: G0 and G1 hold the
// alphanumeric set, G2 the Latin extension and G3 the special characters
// (GL G0, GR G2; SS2, SS3 and the locking shifts reach the others), with the
// C0 and C1 controls for positions (APS, APR, APF, APB, APD, APU, PAPF,
// ACPS), screen and writing format (CS, SWF, SDF, SDP, SSM, SHS, SVS), sizes
// (SSZ, MSZ, NSZ, SZX; middle size unless told), colours (BKF..WHF, COL
// over the 128-colour table), underline (STL, SPL), repeat (RPC) and
// processing waits (TIME). Designations are followed; characters of sets
// other than those three leave blank cells. What is written is kept as
// cells on the plane of the writing format until cleared.
class CaptionScreen {
public:
    static const size_t kMaxCells = 2048;

    // Writing format 7: horizontal on a 960x540 plane.
    CaptionScreen() { reset(7, false); }

    // The character sets' final bytes in designations (ESC ( F and so on).
    static const uint8_t kAlphanumericSet = 0x4A;
    static const uint8_t kLatinExtensionSet = 0x4B;
    static const uint8_t kSpecialSet = 0x4C;

    // Clears the screen and sets every control back to its initial value
    // for the writing format (as caption management data does); rollup:
    // lines move up at the bottom of the display area instead of wrapping.
    void reset(int writingFormat, bool rollup);
    // A statement begins: the character sets and their invocation, colours,
    // palette, size and underline go back to their initial values; the
    // screen, position and layout stay.
    void beginStatement();
    // Runs statement-body codes from `from`. Answers where it stopped: the
    // size when all ran, or the byte after a processing wait, whose length
    // (seconds) goes to *wait.
    size_t run(const std::vector<uint8_t>& codes, size_t from, double* wait);
    void clear();

    const std::vector<CaptionCell>& cells() const { return _cells; }
    int planeWidth() const { return _planeWidth; }
    int planeHeight() const { return _planeHeight; }
    // The characters on the screen row by row, top first, each row's left
    // to right (cells passed over and blank ones as spaces), rows apart by
    // "\n"; trailing spaces left out.
    std::string text() const;

    // The colour of a palette's index as the 128-colour table gives it
    // (palette 0..7, index 0..15).
    static CaptionColour colour(int palette, int index);
    // A character of the Latin extension (0x21..0x7E, in GL or GR) or of the
    // special set (0x21..0x7E); 0 where the set has none.
    static char32_t latinExtension(uint8_t code);
    static char32_t special(uint8_t code);

private:
    enum class Set { Alphanumeric, LatinExtension, Special, OneByte, TwoByte, Macro };

    void setFormat(int writingFormat);
    void resetAttributes();
    size_t control(const std::vector<uint8_t>& codes, size_t at, double* wait);
    size_t escape(const std::vector<uint8_t>& codes, size_t at);
    size_t csi(const std::vector<uint8_t>& codes, size_t at);
    size_t character(const std::vector<uint8_t>& codes, size_t at);
    void write(char32_t character);
    void writeSpace();
    int cellWidth() const;
    int cellHeight() const;
    void placeIfNeeded();
    void forward();
    void backward();
    void down();
    void up();
    void lineStart();

    int _planeWidth = 960, _planeHeight = 540;
    int _areaX = 0, _areaY = 0, _areaWidth = 960, _areaHeight = 540;
    int _charWidth = 36, _charHeight = 36, _hSpacing = 2, _vSpacing = 16;
    bool _rollup = false;
    // Size as halves: 2 normal, 1 half (small, middle), 4 double.
    int _widthHalves = 1, _heightHalves = 2;
    CaptionColour _foreground, _background;
    int _palette = 0;
    bool _underline = false;
    int _repeat = -1; // RPC: the next character's count (0 to the line's end)
    Set _sets[4] = {Set::Alphanumeric, Set::Alphanumeric, Set::LatinExtension, Set::Special};
    int _left = 0, _right = 2, _singleShift = -1;
    bool _placed = false;
    int _x = 0, _y = 0; // the active position: the bottom-left of the next cell
    std::vector<CaptionCell> _cells;
};
