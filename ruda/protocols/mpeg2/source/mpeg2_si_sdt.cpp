// SDT: service names and scrambling.
#include "mpeg2_si_descriptors.h"
#include "mpeg2_si_metadata.h"
#include "mpeg2_si_rows.h"
#include "mpeg2_si_section.h"
#include "mpeg2_si_sql.h"
#include "mpeg2_si_tables.h"
#include "ruda_debug.h"

using namespace mpeg2_si;

namespace {

// Owns the lists that the descriptor parsers fill for one service. The destructor clears both on
// each way out of the loop body, the early breaks included.
struct NameList {
    ruda_list_t names{};
    ruda_list_t components{};
    ~NameList()
    {
        ruda_list_clear(&names);
        ruda_list_clear(&components);
    }
};

}

extern "C" {

// Finds or makes the multiplex row first, because the service rows hang on its id. Each service is
// then written as it is parsed, so a failure halfway leaves the earlier ones stored and answers 1.
int ruda_mpeg2_handle_sdt(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length,
                          velk_section_filter* filter)
{
    LongSection sdt;
    if (!database || !info || length <= 7 || !readLongSection(section, length, &sdt))
        return 1;
    // A ts_id of -1 means not yet known: the first SDT to arrive then sets it, and later ones must
    // match.
    if (info->ts_id != -1 && info->ts_id != sdt.extension)
        return 0; // another transport stream's services
    SiReader in = sdt.body;
    int onId = in.u16();
    in.u8(); // reserved
    if (in.failed())
        return 1;
    info->ts_id = sdt.extension;
    info->on_id = onId;
    int tuned = mpeg2_multiplex_info_tuned_frequency(info);
    int multiplexId = -1;
    if (_search_multiplex(database, -1, -1, info->ts_id, -1, tuned, &multiplexId) == 0) {
        if (_update_multiplex(database, multiplexId, info->network_id, -1, info->ts_id, info->on_id, -1, nullptr, 0,
                              -1) != 0)
            return 1;
    } else if (_insert_multiplex(database, info->network_id, -1, info->ts_id, info->on_id, tuned, info->bandwidth,
                                 info->modulation, info->symbol_rate, nullptr, 0, -1, &multiplexId) != 0) {
        return 1;
    }
    info->multiplex_id = multiplexId;

    bool failed = false;
    // Five bytes are the fixed part of a service entry: id (2), flags (1), status with loop length
    // (2).
    while (in.left() >= 5) {
        int serviceId = in.u16();
        in.u8(); // EIT flags
        // For example 0x9023 has bit 0x1000 set, so the service is scrambled, and its descriptor
        // loop takes 0x023 = 35 bytes.
        uint16_t status = in.u16();
        bool scrambled = status & 0x1000;
        uint16_t loopLength = status & 0x0FFF;
        if (loopLength > in.left()) {
            ruda_debug_log_category(RUDA_DEBUG_WARNING, "sitables: SDT of transport stream %d: the descriptors of "
                                                        "service %d run past the section",
                                    info->ts_id, serviceId);
            failed = true;
            break;
        }
        // Taken before the check for service 0, so that the continue resumes at the next service
        // entry.
        SiReader loop = in.sub(loopLength);
        if (serviceId == 0)
            continue;
        NameList found;
        bool dataService = false;
        while (loop.left() >= 2) {
            uint8_t tag = loop.u8();
            uint8_t size = loop.u8();
            const uint8_t* payload = loop.bytes(size);
            // A descriptor longer than its loop ends this service's descriptors only; the names
            // found before it are still stored.
            if (!payload)
                break;
            if (tag == 0x48) {
                _handle_service_descriptor(payload, size, &found.names);
                // 0xC0, a data service: how ISDB-T announces a one-segment service.
                dataService = dataService || (size >= 1 && payload[0] == 0xC0);
            }
            else if (tag == 0x5D)
                _handle_multilingual_service_name_descriptor(payload, size, &found.names);
            else if (tag == 0x50)
                _handle_component_descriptor(payload, size, &found.components);
        }
        int programId = -1;
        int result = 0;
        if (ruda_mpeg2_search_program(database, multiplexId, serviceId, &programId) == 0)
            result = ruda_mpeg2_update_program(database, programId, -1, -1, -1, -1, &found.names, scrambled ? 1 : -1,
                                               -1, -1, -1);
        else
            result = _insert_program(database, multiplexId, serviceId, -1, &found.names, scrambled ? 1 : 0, 0,
                                     &programId);
        if (result != 0) {
            failed = true;
            break;
        }
        // Must follow the insert or update above: the mark looks the service up by its number and
        // fails without a row.
        if (dataService)
            mpeg2_si_mark_partial_reception(database, multiplexId, serviceId);
    }
    // Done before the failure check, since rows may have changed even when a later service failed.
    ruda_mpeg2_metadata_drop_caches();
    if (failed)
        return 1;
    // Reached only on success, so a failed section stays unmarked. The version is written once the
    // whole table is in: with lastNumber 1, section 0 alone leaves sdt_version as it was.
    markSection(filter, sdt.number);
    if (allSectionsMarked(filter, sdt.lastNumber))
        execute(database, RowValues().number("sdt_version", sdt.version).update("multiplex", multiplexId));
    return 0;
}

}
