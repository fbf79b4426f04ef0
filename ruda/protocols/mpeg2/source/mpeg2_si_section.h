// The parts of a section that every handler reads, and the section map of a
// section filter.
#pragma once

#include "mpeg2_si_reader.h"
#include "velk_interface.h"

namespace mpeg2_si {

// A section with the long syntax: the header fields and a reader over the
// bytes between the header and the CRC_32.
struct LongSection {
    uint8_t tableId = 0;
    uint16_t sectionLength = 0;
    uint16_t extension = 0;
    uint8_t version = 0;
    uint8_t number = 0;
    uint8_t lastNumber = 0;
    size_t totalLength = 0; // section_length + 3
    SiReader body;
};

// False when the section is too short or its section_length runs past length.
bool readLongSection(const uint8_t* section, int length, LongSection* out);

// The filter's map of section numbers received (a null filter keeps none).
void markSection(velk_section_filter* filter, uint8_t number);
// True when sections 0 to last are marked; without a filter, only a table of
// one section counts as complete.
bool allSectionsMarked(const velk_section_filter* filter, uint8_t last);

}
