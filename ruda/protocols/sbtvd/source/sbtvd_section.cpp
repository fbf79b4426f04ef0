#include "sbtvd_section.h"

#include <atomic>

#include "ruda_debug.h"
#include "ruda_ts.h"

namespace {

// Each kind of fault is logged once per table id, so a broken stream does not
// flood the log.
std::atomic<uint32_t> g_logged[3][8];

enum Fault { kUnknownTable, kBadLength, kBadCrc };

// A section's rows are written in one transaction: a week of guide is
// thousands of statements, and committing each alone is what costs.
class Batch {
public:
    explicit Batch(ruda_db_t* database)
        : m_database(database), m_open(database && ruda_db_execute(database, "BEGIN;", nullptr) == RUDA_OK)
    {
    }
    ~Batch()
    {
        // A commit that fails (a full disk) leaves the transaction open, and
        // every later section would fail to begin its own: it is given up.
        if (m_open && ruda_db_execute(m_database, "COMMIT;", nullptr) != RUDA_OK)
            ruda_db_execute(m_database, "ROLLBACK;", nullptr);
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    ruda_db_t* m_database;
    bool m_open;
};

bool firstTime(Fault fault, uint8_t tableId)
{
    uint32_t bit = 1u << (tableId % 32);
    return !(g_logged[fault][tableId / 32].fetch_or(bit) & bit);
}

}

extern "C" {

void ruda_sbtvd_section_faults_reset(void)
{
    for (auto& fault : g_logged) {
        for (auto& tables : fault)
            tables = 0;
    }
}

int ruda_sbtvd_store_section(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length,
                             int receiver_word, velk_section_filter* filter)
{
    if (!section || length < 6)
        return -1;
    int sectionLength = (section[1] & 0x0F) << 8 | section[2];
    if (sectionLength <= length - 3 && !ruda_ts_section_crc_ok(section, static_cast<size_t>(sectionLength) + 3)) {
        if (firstTime(kBadCrc, section[0]))
            ruda_debug_log("sitables: a section of table 0x%02X fails its CRC (further ones are not logged)",
                           section[0]);
        return -1;
    }
    return ruda_sbtvd_store_demuxed_section(database, info, section, length, receiver_word, filter);
}

int ruda_sbtvd_store_demuxed_section(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section,
                                     int length, int receiver_word, velk_section_filter* filter)
{
    if (!section || length < 6)
        return -1;
    uint8_t tableId = section[0];
    int sectionLength = (section[1] & 0x0F) << 8 | section[2];
    if (sectionLength > length - 3) {
        if (firstTime(kBadLength, tableId))
            ruda_debug_log("sitables: a section of table 0x%02X claims %d bytes, %d came", tableId, sectionLength + 3,
                           length);
        return -1;
    }
    int pid = filter ? filter->pid : -1;
    // Most sections of a guide's carousel are stored already: one alone in
    // its buffer is dropped without a transaction.
    if (sectionLength + 3 == length && ruda_mpeg2_eit_section_known(section, length))
        return -1;
    Batch batch(database);
    switch (tableId) {
    case 0x00: ruda_mpeg2_handle_pat(database, info, section, length); return -1;
    case 0x02: ruda_mpeg2_handle_pmt(database, info, section, length, pid); return -1;
    case 0x40: return ruda_mpeg2_handle_nit(database, info, section, length, receiver_word, filter);
    case 0x42:
    case 0x46: ruda_mpeg2_handle_sdt(database, info, section, length, filter); return -1;
    case 0x70: ruda_mpeg2_handle_tdt(database, info, section, length); return -1;
    case 0x73: ruda_mpeg2_handle_tot(database, info, section, length); return -1;
    default:
        if (tableId == 0x4E || tableId == 0x4F || (tableId >= 0x50 && tableId <= 0x6F))
            return ruda_mpeg2_handle_eit(database, info, section, length);
        if (firstTime(kUnknownTable, tableId))
            ruda_debug_log_category(RUDA_DEBUG_INFO, "sitables: sections of table 0x%02X are not used", tableId);
        return -1;
    }
}

}
