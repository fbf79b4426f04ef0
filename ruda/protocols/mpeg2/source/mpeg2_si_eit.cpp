// EIT: programme events with their names, descriptions and ratings.
#include <cstring>
#include <string>

#include "mpeg2_si_descriptors.h"
#include "mpeg2_si_events_state.h"
#include "mpeg2_si_metadata.h"
#include "mpeg2_si_rows.h"
#include "mpeg2_si_section.h"
#include "mpeg2_si_sql.h"
#include "mpeg2_si_tables.h"
#include "ruda_debug.h"
#include "ruda_mem.h"

using namespace mpeg2_si;

namespace {

// Tables of the transport stream being received may rewrite stored events;
// those of other transport streams only add.
bool describesActualStream(int tableId)
{
    return tableId == 0x4E || (tableId >= 0x50 && tableId <= 0x5F);
}

bool isEitTable(int tableId)
{
    return tableId == 0x4E || tableId == 0x4F || (tableId >= 0x50 && tableId <= 0x6F);
}

// A duration of all ones: not known when the event is described (live).
constexpr uint32_t kUndefinedDuration = 0xFFFFFF;

struct EventDescriptors {
    ruda_list_t texts{};
    ruda_list_t ratings{};
    ruda_list_t components{};
    ~EventDescriptors()
    {
        ruda_list_clear(&texts);
        ruda_list_clear(&ratings);
        ruda_list_clear(&components);
    }
};

struct EventRow {
    int eventId;
    int64_t start;
    int64_t end;
    int rating;
    int runningStatus;
    int eitVersion;
    int sectionNumber;
    int tableId;
};

// A BCD duration of hours (up to 99), minutes and seconds.
bool bcdDuration(uint32_t bcd, int64_t* seconds)
{
    int digits[6];
    for (int i = 0; i < 6; ++i) {
        digits[i] = static_cast<int>((bcd >> (20 - 4 * i)) & 0x0F);
        if (digits[i] > 9)
            return false;
    }
    *seconds = (digits[0] * 10 + digits[1]) * 3600 + (digits[2] * 10 + digits[3]) * 60 + digits[4] * 10 + digits[5];
    return true;
}

std::string language3(const mpeg2_event_text_element* text)
{
    return plain(std::string(text->language, strnlen(text->language, 3)).c_str());
}

// An event's texts in one language.
struct EventTexts {
    std::string language, name, description;
};

EventTexts textsOf(const mpeg2_event_text_element* text)
{
    EventTexts texts;
    texts.language = language3(text);
    char* utf8 = ruda_mpeg2_event_name(text);
    texts.name = utf8 && utf8[0] ? plain(utf8) : "";
    ruda_mem_free(utf8);
    utf8 = ruda_mpeg2_event_description(text);
    texts.description = plain(utf8);
    ruda_mem_free(utf8);
    return texts;
}

// Replaces the text in the element's language, or adds it.
bool storeText(ruda_db_t* database, int eventsId, const EventTexts& texts, bool replace)
{
    const std::string& language = texts.language;
    const std::string& name = texts.name;
    const std::string& description = texts.description;
    if (replace) {
        Rows rows;
        if (!rows.run(database, format("SELECT * FROM events_text WHERE events_text.fk_events_id = '%d' AND "
                                       "events_text.language_code = '%s';",
                                       eventsId, language.c_str())))
            return false;
        if (rows.next())
            return execute(database, RowValues()
                                         .text("name", name)
                                         .text("description", description)
                                         .update("events_text", rows.integer("id"))) == 0;
    }
    RowValues values;
    values.number("fk_events_id", eventsId)
        .text("language_code", language)
        .text("name", name)
        .text("description", description);
    return insertRow(database, "events_text", values, nullptr) == 0;
}

// Stores one event in each of its languages; -1 on a database failure, 1 when
// a row was inserted or rewritten, else 0.
int storeEvent(ruda_db_t* database, int programId, const EventRow& row, const ruda_list_t* texts)
{
    int changed = 0;
    for (auto* text = static_cast<const mpeg2_event_text_element*>(ruda_list_first(texts)); text;
         text = static_cast<const mpeg2_event_text_element*>(ruda_list_next(text))) {
        EventTexts texts = textsOf(text);
        if (texts.name.empty())
            continue; // no title at all: not offered
        // Each side of the OR on an index of its own, not a walk of the
        // service's events.
        Rows known;
        if (!known.run(database, format("SELECT id FROM events WHERE (events.fk_program_id = '%d' AND "
                                        "events.event_id = '%d') OR (events.fk_program_id = '%d' AND "
                                        "events.start_time = '%lld') ORDER BY events.id;",
                                        programId, row.eventId, programId, static_cast<long long>(row.start))))
            return -1;
        int eventsId = -1;
        while (known.next())
            eventsId = known.integer("id");
        if (eventsId == -1) {
            RowValues values;
            values.number("fk_program_id", programId)
                .number("event_id", row.eventId)
                .number("start_time", row.start)
                .number("end_time", row.end)
                .number("parental_rating", row.rating)
                .number("running_status", row.runningStatus)
                .number("eit_version", row.eitVersion)
                .number("section_number", row.sectionNumber)
                .number("table_id", row.tableId);
            if (insertRow(database, "events", values, &eventsId) != 0 || !storeText(database, eventsId, texts, false))
                return -1;
            changed = 1;
        } else if (describesActualStream(row.tableId)) {
            if (ruda_mpeg2_update_event(database, eventsId, row.eventId, static_cast<int>(row.start),
                                        static_cast<int>(row.end), row.rating, row.runningStatus, row.eitVersion,
                                        row.sectionNumber, row.tableId) != 0 ||
                !storeText(database, eventsId, texts, true))
                return -1;
            changed = 1;
        }
    }
    return changed;
}

}

extern "C" {

int ruda_mpeg2_update_event(ruda_db_t* database, int events_id, int event_id, int start_time, int end_time,
                            int parental_rating, int running_status, int eit_version, int section_number,
                            int table_id)
{
    return execute(database, RowValues()
                                 .number("event_id", event_id)
                                 .number("start_time", start_time)
                                 .number("end_time", end_time)
                                 .number("parental_rating", parental_rating)
                                 .number("running_status", running_status)
                                 .number("eit_version", eit_version)
                                 .number("section_number", section_number)
                                 .number("table_id", table_id)
                                 .update("events", events_id)) == RUDA_OK
               ? 0
               : 1;
}

int ruda_mpeg2_handle_eit(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length)
{
    if (!database || !info || !section || length < 3 || !isEitTable(section[0]))
        return -1;
    const uint8_t tableId = section[0];
    int result = -1;
    int at = 0;
    while (length - at >= 3 && section[at] == tableId) {
        LongSection eit;
        if (!readLongSection(section + at, length - at, &eit))
            break;
        at += static_cast<int>(eit.totalLength);
        SiReader in = eit.body;
        int tsId = in.u16();
        int onId = in.u16();
        in.u8(); // segment last section number
        in.u8(); // last table id
        if (in.failed())
            break;
        int serviceId = eit.extension;

        int multiplexId = -1;
        if (_search_multiplex(database, -1, -1, tsId, onId, -1, &multiplexId) != 0 &&
            (tableId > 0x5F ||
             _search_multiplex(database, -1, -1, -1, -1, mpeg2_multiplex_info_tuned_frequency(info), &multiplexId) != 0))
            return -1;
        if (ruda_mpeg2_events_section_known(tsId, onId, serviceId, tableId, eit.number, eit.version))
            return result;
        int programId = -1;
        if (ruda_mpeg2_search_program(database, multiplexId, serviceId, &programId) != 0)
            return -1;

        bool changed = false;
        while (in.left() >= 12) {
            EventRow row{};
            row.eventId = in.u16();
            uint16_t mjd = in.u16();
            uint32_t startBcd = static_cast<uint32_t>(in.u8()) << 16 | in.u16();
            uint32_t durationBcd = static_cast<uint32_t>(in.u8()) << 16 | in.u16();
            uint16_t status = in.u16();
            SiReader loop = in.sub(status & 0x0FFF);
            if (in.failed()) {
                ruda_debug_log_category(RUDA_DEBUG_WARNING, "sitables: EIT 0x%02X of service %d: an event's "
                                                            "descriptors run past the section",
                                        tableId, serviceId);
                break;
            }
            int64_t duration = 0;
            if (mpeg2_si_mjd_bcd_to_time(mjd, startBcd, &row.start) != 0)
                continue; // start unknown or not decimal
            if (durationBcd == kUndefinedDuration)
                row.end = MPEG2_SI_UNKNOWN_END; // a live event: its end is not known yet
            else if (bcdDuration(durationBcd, &duration))
                row.end = row.start + duration;
            else
                continue;
            row.runningStatus = status >> 13;
            row.eitVersion = tableId << 24 | eit.version;
            row.sectionNumber = eit.number;
            row.tableId = tableId;

            EventDescriptors found;
            while (loop.left() >= 2) {
                uint8_t tag = loop.u8();
                uint8_t size = loop.u8();
                const uint8_t* payload = loop.bytes(size);
                if (!payload)
                    break;
                if (tag == 0x4D)
                    _handle_short_event_descriptor(payload, size, &found.texts);
                else if (tag == 0x4E)
                    _handle_extended_event_descriptor(payload, size, &found.texts);
                else if (tag == 0x55)
                    _handle_parental_rating_descriptor(payload, size, &found.ratings);
                else if (tag == 0x50)
                    _handle_component_descriptor(payload, size, &found.components);
            }
            if (!ruda_list_first(&found.texts))
                continue; // an event without any text is not offered
            auto* lastRating = reinterpret_cast<mpeg2_parental_rating_element*>(found.ratings.tail);
            row.rating = lastRating ? lastRating->rating : 0;
            int stored = storeEvent(database, programId, row, &found.texts);
            if (stored < 0) {
                ruda_mpeg2_metadata_drop_caches();
                return -1; // the version stays unrecorded: the section is taken again
            }
            changed = changed || stored == 1;
            ruda_mpeg2_events_update_state(tsId, onId, serviceId, row.eventId, static_cast<int>(row.start));
        }
        ruda_mpeg2_events_record_section(tsId, onId, serviceId, tableId, eit.number, eit.version);
        ruda_mpeg2_metadata_drop_caches();
        result = changed ? programId : -1;
    }
    return result;
}

}
