// Builds closed captions as Brazilian broadcasts carry them (ARIB STD-B24
// as ABNT NBR 15606-1 adapts it): a synchronised PES of private stream 1
// holding one data group of caption management or caption statement data,
// whose data units carry statement text in the 8-bit code with its control
// codes. Each structure is written field by field in the order the decoder
// layer's CaptionParser reads it, and CaptionText writes the codes that
// CaptionScreen interprets, so that a mismatch shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TsBuilder.h"

namespace tsbuilder {

// CRC-16 of a caption data group (ITU-T polynomial, initial value 0).
uint16_t crc16(const uint8_t* data, size_t length);

// One language of the caption management data.
struct CaptionLanguage {
    uint8_t tag = 0;              // 0..7; its statements come in data group tag + 1
    uint8_t displayMode = 0;      // DMF: 0 shown on reception
    uint8_t displayCondition = 0; // written only for display modes 0xC..0xE
    std::string code = "por";     // ISO 639-2
    uint8_t format = 7;           // 7 horizontal on a 960x540 plane, 9 on 720x480
    uint8_t coding = 0;           // TCS: 0 the 8-bit code
    uint8_t rollup = 0;           // 1: the lines roll up
};

constexpr uint8_t kCaptionStatementBody = 0x20; // data unit parameter

Bytes captionDataUnit(uint8_t parameter, const Bytes& data);
// Caption management data: time control mode 0 (free) unless given; the
// offset time (36 bits of BCD) is written for mode 2.
Bytes captionManagementData(const std::vector<CaptionLanguage>& languages, const Bytes& dataUnits = {},
                            uint8_t timeMode = 0, uint64_t offsetTime = 0);
// Caption statement data: the presentation time (36 bits) is written for
// time control modes 1 and 2.
Bytes captionStatementData(const Bytes& dataUnits, uint8_t timeMode = 0, uint64_t time = 0);
// A data group: id 0x00 management, 0x01..0x08 statements of language 1..8
// (0x20.. for group B), with its CRC-16.
Bytes captionDataGroup(uint8_t id, const Bytes& data, uint8_t version = 0);
// The PES data of a synchronised PES (data identifier 0x80, private stream
// id 0xFF, no private header bytes) around a data group.
Bytes captionPesData(const Bytes& dataGroup);
// The PES (private stream 1) with its presentation time.
Bytes captionPes(uint64_t pts, const Bytes& dataGroup);
// The data component descriptor (0xFD) of a caption stream in the PMT: data
// component 0x0008 with its additional caption information (display mode,
// timing).
Bytes captionComponentDescriptor(uint8_t displayMode = 0, uint8_t timing = 1);

// Statement text in the 8-bit code as ABNT NBR 15606-1 sets it up for Latin
// captions: G0 and G1 the alphanumeric set, G2 the Latin extension, G3 the
// special characters; GL holds G0 and GR G2 until a locking shift says
// otherwise. text() writes each character from the set it is in: by GL or
// GR where the set is invoked there, else by a single shift (SS2, SS3).
class CaptionText {
public:
    enum Size { Small, Middle, Normal, Tiny, DoubleHeight, DoubleWidth, DoubleSize }; // SSZ, MSZ, NSZ, SZX
    enum Shift { LS0, LS1, LS2, LS3, LS1R, LS2R, LS3R };
    // Final bytes of the sets' designations.
    static constexpr uint8_t kAlphanumeric = 0x4A, kLatinExtension = 0x4B, kSpecial = 0x4C;

    CaptionText& clearScreen();                    // CS
    CaptionText& position(int row, int column);    // APS
    CaptionText& coordinates(int x, int y);        // ACPS: the cell's bottom-left, on the plane
    CaptionText& newLine();                        // APR
    CaptionText& forward(int cells);               // APF, PAPF
    CaptionText& foreground(int colour);           // BKF..WHF for 0..7, else COL
    CaptionText& background(int colour);           // COL
    CaptionText& palette(int palette);             // COL 0x20
    CaptionText& size(Size size);
    CaptionText& underline(bool on);               // STL, SPL
    CaptionText& repeat(int count, const std::string& utf8Character); // RPC; 0 to the end of the line
    CaptionText& wait(int tenths);                 // TIME: the rest comes that much later
    CaptionText& format(int writingFormat);        // SWF
    CaptionText& displayArea(int x, int y, int width, int height); // SDP and SDF
    CaptionText& characterSize(int width, int height);             // SSM
    CaptionText& spacing(int horizontal, int vertical);            // SHS and SVS
    CaptionText& invoke(Shift shift);              // a locking shift
    CaptionText& designate(int buffer, uint8_t finalByte); // ESC ( F .. ESC + F: G0..G3
    // Characters of the three sets and spaces; anything else throws.
    CaptionText& text(const std::string& utf8);
    CaptionText& raw(const Bytes& bytes);

    const Bytes& bytes() const { return _bytes; }
    // The text as one statement-body data unit.
    Bytes unit() const { return captionDataUnit(kCaptionStatementBody, _bytes); }

    // The code (0x21..0x7E) of a character in a set by its final byte; 0
    // when the set has none.
    static uint8_t codeIn(uint8_t finalByte, char32_t character);

private:
    CaptionText& csi(const std::vector<int>& parameters, uint8_t final);
    Bytes _bytes;
    uint8_t _sets[4] = {kAlphanumeric, kAlphanumeric, kLatinExtension, kSpecial};
    int _left = 0, _right = 2;
};
}
