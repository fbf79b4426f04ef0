// TDT (the broadcast's time) and the tables that are received but not used.
#include <ctime>

#include "mpeg2_si_reader.h"
#include "mpeg2_si_sql.h"
#include "mpeg2_si_tables.h"
#include "ruda_time.h"

using namespace mpeg2_si;

extern "C" {

int ruda_mpeg2_handle_tdt(ruda_db_t* database, mpeg2_multiplex_info*, const uint8_t* section, int length)
{
    if (!database || !section || length != 8)
        return -1;
    SiReader in(section + 3, 5);
    uint16_t mjd = in.u16();
    uint32_t bcd = static_cast<uint32_t>(in.u8()) << 16 | in.u16();
    int64_t broadcast = 0;
    if (in.failed() || mpeg2_si_mjd_bcd_to_time(mjd, bcd, &broadcast) != 0)
        return -1;
    time_t now = 0;
    ruda_time_get_system_time(&now);
    execute(database, format("UPDATE state SET time_offset = '%d';", static_cast<int>(now - broadcast)));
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
