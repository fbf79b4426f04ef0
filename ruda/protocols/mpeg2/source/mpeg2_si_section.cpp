/*
 * Checks and splits long-syntax sections, tracks which sections of a table have arrived, and
 * converts broadcast dates. A handler calls readLongSection() first, reads the body, and marks the
 * section once its rows are stored; allSectionsMarked() then tells whether the table is complete.
 */
#include "mpeg2_si_section.h"

#include "mpeg2_si_tables.h"

namespace mpeg2_si {

bool readLongSection(const uint8_t* section, int length, LongSection* out)
{
    if (!section || length < 12)
        return false;
    SiReader in(section, static_cast<size_t>(length));
    out->tableId = in.u8();
    out->sectionLength = in.length12();
    out->totalLength = out->sectionLength + 3u;
    // Nine is the least: five header bytes after the length field and four of CRC, which leaves an
    // empty body.
    if (out->sectionLength < 9 || out->totalLength > static_cast<size_t>(length))
        return false;
    out->extension = in.u16();
    uint8_t versionByte = in.u8();
    out->version = (versionByte >> 1) & 0x1F;
    out->number = in.u8();
    out->lastNumber = in.u8();
    out->body = SiReader(section + 8, out->totalLength - 8 - 4);
    return !in.failed();
}

void markSection(velk_section_filter* filter, uint8_t number)
{
    // One bit per section: number 10 is bit 2 of byte 1.
    if (filter)
        filter->section_map[number / 8] |= static_cast<uint8_t>(1u << (number % 8));
}

bool allSectionsMarked(const velk_section_filter* filter, uint8_t last)
{
    if (!filter)
        return last == 0;
    // The counter is wider than last: a uint8_t would wrap at 255 and never end the loop.
    for (unsigned number = 0; number <= last; ++number) {
        if (!(filter->section_map[number / 8] & (1u << (number % 8))))
            return false;
    }
    return true;
}

}

extern "C" {

int mpeg2_multiplex_info_tuned_frequency(const mpeg2_multiplex_info* info)
{
    if (!info || info->frequency == -1)
        return -1;
    return info->frequency + info->tune_offset;
}

int mpeg2_si_mjd_bcd_to_time(uint16_t mjd, uint32_t bcd_time, int64_t* seconds)
{
    int digits[6];
    for (int i = 0; i < 6; ++i) {
        digits[i] = static_cast<int>((bcd_time >> (20 - 4 * i)) & 0x0F);
        if (digits[i] > 9)
            return 1;
    }
    int hours = digits[0] * 10 + digits[1];
    int minutes = digits[2] * 10 + digits[3];
    int secs = digits[4] * 10 + digits[5];
    if (hours > 23 || minutes > 59 || secs > 60)
        return 1;
    // Day 40587 is 1970-01-01, so day 40588 at 0x013000 gives 86400 + 5400 = 91800.
    if (seconds)
        *seconds = (static_cast<int64_t>(mjd) - 40587) * 86400 + hours * 3600 + minutes * 60 + secs;
    return 0;
}

}
