// TDT (the broadcast's time) and the tables that are received but not used.
#include <cstring>
#include <ctime>

#include "mpeg2_si_reader.h"
#include "mpeg2_si_rows.h"
#include "mpeg2_si_sql.h"
#include "mpeg2_si_metadata.h"
#include "mpeg2_si_tables.h"
#include "ruda_debug.h"
#include "ruda_time.h"

using namespace mpeg2_si;

namespace {

// The time of a TDT or TOT: the state's time_offset becomes the system time
// minus it.
bool storeBroadcastTime(ruda_db_t* database, SiReader& in, int64_t* time = nullptr)
{
    uint16_t mjd = in.u16();
    uint32_t bcd = static_cast<uint32_t>(in.u8()) << 16 | in.u16();
    int64_t broadcast = 0;
    // Nothing is stored for a date that is cut short or not decimal, and the caller's time stays
    // untouched.
    if (in.failed() || mpeg2_si_mjd_bcd_to_time(mjd, bcd, &broadcast) != 0)
        return false;
    time_t now = 0;
    ruda_time_get_system_time(&now);
    // No WHERE: each row of state gets the offset. A system clock at 1000 and a broadcast time of
    // 990 store 10, so the broadcast's time is the system time minus the offset.
    execute(database, format("UPDATE state SET time_offset = '%d';", static_cast<int>(now - broadcast)));
    if (time)
        *time = broadcast;
    return true;
}

// Minutes of a BCD hhmm offset; -1 when not decimal.
int hoursMinutes(uint16_t bcd)
{
    // For example 0x0330 gives the digits 0, 3, 3, 0 and so 3 * 60 + 30 = 210 minutes.
    int digits[4];
    for (int i = 0; i < 4; ++i) {
        digits[i] = bcd >> (12 - 4 * i) & 0x0F;
        if (digits[i] > 9)
            return -1;
    }
    return (digits[0] * 10 + digits[1]) * 60 + digits[2] * 10 + digits[3];
}

}

extern "C" {

int ruda_mpeg2_handle_tdt(ruda_db_t* database, mpeg2_multiplex_info*, const uint8_t* section, int length)
{
    // A TDT has a fixed size: three header bytes and five of time, with no CRC.
    if (!database || !section || length != 8)
        return -1;
    SiReader in(section + 3, 5);
    storeBroadcastTime(database, in);
    return -1;
}

int ruda_mpeg2_handle_tot(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length)
{
    // Fourteen bytes are the least TOT: header (3), time (5), descriptor loop length (2) and CRC
    // (4).
    if (!database || !info || !section || length < 14)
        return -1;
    int total = ((section[1] & 0x0F) << 8 | section[2]) + 3;
    // Below 7 the subtraction for the reader would go negative and turn into a huge size.
    if (total > length || total < 7) {
        ruda_debug_log_category(RUDA_DEBUG_WARNING, "sitables: a TOT with a wrong length is dropped");
        return -1;
    }
    SiReader in(section + 3, static_cast<size_t>(total - 3 - 4));
    int64_t broadcast = 0;
    // The clock offset is stored before the descriptors are looked at, so a damaged loop does not
    // cost the time.
    if (!storeBroadcastTime(database, in, &broadcast))
        return -1;
    SiReader loop = in.sub(in.length12());
    bool found = false, brazil = false;
    int offset = 0;
    while (loop.left() >= 2 && !brazil) {
        uint8_t tag = loop.u8();
        // Taking the payload as a reader of its own moves the loop past the descriptor, whatever
        // its tag.
        SiReader payload = loop.sub(loop.u8());
        // Local time offset: 13 bytes per region; a Brazilian entry wins,
        // else the first one counts.
        while (tag == 0x58 && payload.left() >= 13 && !brazil) {
            // The reads up to next take 3 + 1 + 2 + 2 + 3 + 2 = 13 bytes, the size checked by the
            // loop condition.
            const uint8_t* country = payload.bytes(3);
            uint8_t polarity = payload.u8() & 0x01;
            uint16_t current = payload.u16();
            uint16_t changeMjd = payload.u16();
            uint32_t changeBcd = static_cast<uint32_t>(payload.u8()) << 16 | payload.u16();
            uint16_t next = payload.u16();
            int64_t change = 0;
            // Once the announced change has come, the next offset counts. A change time that is
            // not valid leaves the current one in use.
            bool changed = mpeg2_si_mjd_bcd_to_time(changeMjd, changeBcd, &change) == 0 && change <= broadcast;
            int minutes = hoursMinutes(changed ? next : current);
            // The region's bytes are already consumed, so continue goes on to the next region
            // instead of repeating this one.
            if (minutes < 0 || payload.failed())
                continue;
            brazil = country && std::memcmp(country, "BRA", 3) == 0;
            // Polarity 1 means behind UTC: 0x0300 with it gives -1 * 180 * 60 = -10800 seconds. A
            // later region replaces the first only when it is Brazilian.
            if (!found || brazil)
                offset = (polarity ? -1 : 1) * minutes * 60;
            found = true;
        }
    }
    // Without a multiplex row there is nothing to attach the offset to.
    if (!found || info->multiplex_id <= 0 || loop.failed())
        return -1;
    // A TOT comes every few seconds: the readers' caches go only when the
    // offset changes.
    Rows stored;
    // The isEmpty() check matters for offset 0: a NULL column could read as 0 and would pass for
    // an offset already stored.
    if (stored.run(database, format("SELECT local_time_offset FROM multiplex_terrestrial WHERE "
                                    "multiplex_terrestrial.fk_multiplex_id = '%d';",
                                    info->multiplex_id)) &&
        stored.next() && !stored.isEmpty("local_time_offset") && stored.integer("local_time_offset") == offset)
        return -1;
    mpeg2_si_store_terrestrial(database, info->multiplex_id, RowValues().number("local_time_offset", offset));
    ruda_mpeg2_metadata_drop_caches();
    return -1;
}


int ruda_mpeg2_handle_bit(ruda_db_t*, mpeg2_multiplex_info*, const uint8_t*, int)
{
    return 0;
}

int ruda_mpeg2_handle_cdt(ruda_db_t*, mpeg2_multiplex_info*, const uint8_t*, int)
{
    return 0;
}

}

int mpeg2_si_mark_partial_reception(ruda_db_t* database, int multiplex_id, int service_id)
{
    int programId = -1;
    if (!database || ruda_mpeg2_search_program(database, multiplex_id, service_id, &programId) != 0)
        return 1;
    Rows rows;
    if (!rows.run(database, format("SELECT id FROM program_terrestrial WHERE program_terrestrial.fk_program_id = '%d';",
                                   programId)))
        return 1;
    // An existing row is updated rather than joined by a second one, so repeated SDTs do not add
    // rows.
    if (rows.next())
        return execute(database, RowValues().number("partial_reception", 1).update("program_terrestrial",
                                                                                   rows.integer("id"))) == 0
                   ? 0
                   : 1;
    return insertRow(database, "program_terrestrial",
                     RowValues().number("fk_program_id", programId).number("partial_reception", 1), nullptr) == 0
               ? 0
               : 1;
}

int mpeg2_si_store_terrestrial(ruda_db_t* database, int multiplex_id, const mpeg2_si::RowValues& assignments)
{
    Rows rows;
    if (!database || multiplex_id <= 0 || assignments.empty() ||
        !rows.run(database, format("SELECT * FROM multiplex_terrestrial WHERE multiplex_terrestrial.fk_multiplex_id "
                                   "= '%d';",
                                   multiplex_id)))
        return 1;
    int id = -1;
    // A missing row is first made with its multiplex id alone; the update below then serves both
    // cases. It writes only the columns named in assignments, so values stored by other calls
    // stay.
    if (rows.next())
        id = rows.integer("id");
    else if (insertRow(database, "multiplex_terrestrial", RowValues().number("fk_multiplex_id", multiplex_id), &id) != 0)
        return 1;
    return execute(database, assignments.update("multiplex_terrestrial", id)) == 0
               ? 0
               : 1;
}
