#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One language of the caption management data.
struct CaptionLanguage {
    uint8_t tag = 0;              // 0..7; its statements come in data group tag + 1
    uint8_t displayMode = 0;      // DMF
    uint8_t displayCondition = 0; // DC, only for display modes 0xC..0xE
    std::string code;             // ISO 639-2
    uint8_t format = 0;           // writing format: 7 horizontal on 960x540, 9 on 720x480, ...
    uint8_t coding = 0;           // TCS: 0 the 8-bit code, 1 UCS
    uint8_t rollup = 0;           // 1: the lines roll up
};

struct CaptionDataUnit {
    uint8_t parameter = 0; // 0x20 statement body, 0x30/0x31 DRCS, ...
    std::vector<uint8_t> data;
};

// What one caption PES carries: a data group of caption management data or
// of one language's caption statement data.
struct CaptionDataGroup {
    uint8_t id = 0; // 0x00 (0x20) management, 0x01..0x08 (0x21..) language 1..8
    uint8_t version = 0;
    uint8_t linkNumber = 0;
    uint8_t lastLinkNumber = 0;
    uint8_t timeMode = 0; // TMD: 0 free, 1 real time, 2 offset time
    uint64_t time = 0;    // OTM or STM (36 bits of BCD), when the mode has one
    std::vector<CaptionLanguage> languages; // management data only
    std::vector<CaptionDataUnit> units;

    bool isManagement() const { return (id & 0x0F) == 0; }
    // 1..8: the language whose statement this is.
    int language() const { return id & 0x0F; }
};

// Reads the PES data of a caption PES (private stream 1, what follows the
// PES header): the synchronised PES data header, the data group with its
// CRC-16, the caption management or statement data and its data units. Every
// length is checked against what holds it.
class CaptionParser {
public:
    // False, with what was wrong in *error, when the data is no caption data
    // or is damaged.
    static bool parse(const uint8_t* data, size_t size, CaptionDataGroup* group, std::string* error);
    // The CRC-16 of a data group (ITU-T polynomial, initial value 0): 0 over
    // a whole group with its CRC.
    static uint16_t crc16(const uint8_t* data, size_t size);
};
