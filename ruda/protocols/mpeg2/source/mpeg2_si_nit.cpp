// NIT: network ids and names of the multiplexes, logical channel numbers.
#include <cstring>
#include <string>

#include "mpeg2_si_descriptors.h"
#include "mpeg2_si_metadata.h"
#include "mpeg2_si_rows.h"
#include "mpeg2_si_section.h"
#include "mpeg2_si_sql.h"
#include "mpeg2_si_tables.h"
#include "ruda_debug.h"
#include "ruda_mem.h"

using namespace mpeg2_si;

namespace {

// The version that makes the next NIT be taken whatever its own version.
constexpr int kTakeNextNit = 255;

// True only when the multiplex row holds this very version. A missing row, a failed query or an id
// that is not positive gives false, so the section is then processed rather than dropped.
bool nitAlreadyStored(ruda_db_t* database, int multiplexId, int version)
{
    if (multiplexId <= 0)
        return false;
    Rows rows;
    if (!rows.run(database, format("SELECT * FROM multiplex WHERE multiplex.id = '%d';", multiplexId)) || !rows.next())
        return false;
    int stored = rows.integer("nit_version");
    // The column's -1 means that no version was stored. A section's version has five bits, 0 to
    // 31, so a stored 255 stays 255 after the mask and matches none of them.
    return stored != -1 && (stored & 0xFF) == version;
}

// The entry's ISDB-T delivery descriptor, kept with the multiplex.
void storeIsdbtDelivery(ruda_db_t* database, int multiplexId, const uint8_t* descriptors, int length)
{
    SiReader loop(descriptors, static_cast<size_t>(length));
    while (loop.left() >= 2) {
        uint8_t tag = loop.u8();
        uint8_t size = loop.u8();
        const uint8_t* payload = loop.bytes(size);
        mpeg2_isdbt_delivery delivery;
        // The payload was read before this test, so skipping a foreign tag leaves the reader at
        // the next descriptor.
        if (!payload || tag != 0xFA || _handle_isdbt_delivery_system_descriptor(payload, size, &delivery) != 0)
            continue;
        // The list becomes one text column without a trailing comma: three values a, b and c give
        // "a,b,c", and a count of 0 gives an empty text.
        std::string frequencies;
        for (int i = 0; i < delivery.frequency_count; ++i)
            frequencies += (i ? "," : "") + std::to_string(delivery.frequencies[i]);
        mpeg2_si_store_terrestrial(database, multiplexId,
                                   RowValues()
                                       .number("area_code", delivery.area_code)
                                       .number("guard_interval", delivery.guard_interval)
                                       .number("transmission_mode", delivery.transmission_mode)
                                       .text("frequencies", frequencies));
        // The first descriptor that parses decides; later ones in the same loop are not read.
        return;
    }
}

// The entry's partial reception descriptor: the one-segment services of the
// transport stream, by service id.
void storePartialReception(ruda_db_t* database, int multiplexId, const uint8_t* descriptors, int length)
{
    SiReader loop(descriptors, static_cast<size_t>(length));
    while (loop.left() >= 2) {
        uint8_t tag = loop.u8();
        uint8_t size = loop.u8();
        const uint8_t* payload = loop.bytes(size);
        if (!payload || tag != 0xFB)
            continue;
        SiReader services(payload, size);
        // Service ids take two bytes each, so a payload of 5 bytes marks two services and its odd
        // last byte is ignored. Unlike the delivery descriptor, further 0xFB descriptors in the
        // loop count as well.
        while (services.left() >= 2)
            mpeg2_si_mark_partial_reception(database, multiplexId, services.u16());
    }
}

}

extern "C" {

// Takes one NIT section and returns the id of the received multiplex as info holds it, or -1 when
// the section is malformed, already stored or too early. Besides the database it changes info: the
// network id, and from the entries possibly the original network id and the multiplex id.
int ruda_mpeg2_handle_nit(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length,
                          int receiver_word, velk_section_filter* filter)
{
    LongSection nit;
    if (!database || !info || !readLongSection(section, length, &nit))
        return -1;
    if (nitAlreadyStored(database, info->multiplex_id, nit.version))
        return -1;
    // Set before the check below, so info keeps the network id even when the section is turned
    // away.
    info->network_id = nit.extension;
    if (info->ts_id == -1 || info->on_id == -1)
        return -1; // the PAT and the SDT come first

    SiReader in = nit.body;
    uint16_t networkLength = in.length12();
    const uint8_t* networkDescriptors = in.bytes(networkLength);
    char name[256] = {};
    int nameLength = 0;
    uint32_t networkFrequency = 0;
    int skip = 0;
    if (!networkDescriptors ||
        _handle_nit_descriptors(networkDescriptors, networkLength, receiver_word, name, sizeof name, &nameLength,
                                &networkFrequency, nullptr, &skip) != 0) {
        ruda_debug_log_category(RUDA_DEBUG_WARNING, "sitables: NIT of network %u: malformed network descriptors",
                                nit.extension);
        return -1;
    }

    int tuned = mpeg2_multiplex_info_tuned_frequency(info);
    bool takeAgain = false;
    SiReader streams = in.sub(in.length12());
    while (streams.left() >= 6) {
        int tsId = streams.u16();
        int onId = streams.u16();
        uint16_t loopLength = streams.length12();
        const uint8_t* descriptors = streams.bytes(loopLength);
        uint32_t frequency = 0;
        int entrySkip = 0;
        mpeg2_logical_channel* channels = nullptr;
        // A malformed entry ends the whole section. Rows written for earlier entries stay, but the
        // section is neither marked nor its version stored here.
        if (!descriptors || _handle_nit_descriptors(descriptors, loopLength, receiver_word, nullptr, 0, nullptr,
                                                    &frequency, &channels, &entrySkip) != 0) {
            ruda_mem_free(channels);
            ruda_debug_log_category(RUDA_DEBUG_WARNING, "sitables: NIT of network %u: malformed descriptors of "
                                                        "transport stream %d",
                                    nit.extension, tsId);
            return -1;
        }
        if (entrySkip) {
            ruda_mem_free(channels);
            continue;
        }
        int entryFrequency = tuned;
        // An entry without a frequency is taken to lie on the tuned one, and its original network
        // id is copied to info.
        if (frequency == 0)
            info->on_id = onId;
        else
            entryFrequency = static_cast<int>(frequency);
        int multiplexId = -1;
        if (_search_multiplex(database, -1, -1, tsId, onId, tuned, &multiplexId) == 0) {
            _update_multiplex(database, multiplexId, info->network_id, -1, -1, -1, -1,
                              reinterpret_cast<const uint8_t*>(name), nameLength, -1);
        } else if (entryFrequency == info->frequency &&
                   _insert_multiplex(database, info->network_id, -1, tsId, onId, entryFrequency, info->bandwidth,
                                     info->modulation, info->symbol_rate, reinterpret_cast<const uint8_t*>(name),
                                     nameLength, -1, &multiplexId) == 0) {
            info->multiplex_id = multiplexId;
        } else {
            // Resets whatever the failed search or insert left, because the steps below rely on -1
            // for "no row".
            multiplexId = -1;
        }
        // Channel numbers that found no row or could not be written ask for another pass over the
        // NIT.
        if (channels && (multiplexId == -1 || _update_program_logical_numbers(database, multiplexId, channels) != 0))
            takeAgain = true;
        if (multiplexId > 0) {
            storeIsdbtDelivery(database, multiplexId, descriptors, loopLength);
            storePartialReception(database, multiplexId, descriptors, loopLength);
        }
        ruda_mem_free(channels);
    }

    if (networkFrequency != 0) {
        int multiplexId = -1;
        // The -1 arguments leave the frequency as the only given key, and the update passes on
        // just the network id, with no name.
        if (_search_multiplex(database, -1, -1, -1, -1, static_cast<int>(networkFrequency), &multiplexId) == 0)
            _update_multiplex(database, multiplexId, info->network_id, -1, -1, -1, -1, nullptr, 0, -1);
    }
    ruda_mpeg2_metadata_drop_caches();

    markSection(filter, nit.number);
    if (info->multiplex_id > 0) {
        int version = takeAgain ? kTakeNextNit : nit.version;
        // The version waits until all sections are marked: with sections 0 and 1, storing it after
        // section 0 would make nitAlreadyStored reject section 1. A wanted repeat is written at
        // once, since 255 blocks nothing.
        if (takeAgain || allSectionsMarked(filter, nit.lastNumber))
            execute(database, RowValues().number("nit_version", version).update("multiplex", info->multiplex_id));
    }
    return info->multiplex_id;
}

}
