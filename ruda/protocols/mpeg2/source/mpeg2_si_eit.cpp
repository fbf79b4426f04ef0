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
    // Sorts by table id: 0x4E carries the present and following events of the received stream,
    // 0x50 to 0x5F its schedule. storeEvent asks this before it rewrites a stored row.
    return tableId == 0x4E || (tableId >= 0x50 && tableId <= 0x5F);
}

// On top of the ids above, 0x4F and 0x60 to 0x6F carry the same two kinds of table for other
// transport streams.
bool isEitTable(int tableId)
{
    return tableId == 0x4E || tableId == 0x4F || (tableId >= 0x50 && tableId <= 0x6F);
}

// A duration of all ones: not known when the event is described (live).
constexpr uint32_t kUndefinedDuration = 0xFFFFFF;

// Owns the descriptor lists of one event. The handler makes a new one for each event, so no text
// or rating carries over, and the destructor frees the elements on every way out of the loop body.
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

// One event as it goes into the events table; start and end are in the seconds that
// mpeg2_si_mjd_bcd_to_time yields.
struct EventRow {
    int eventId;
    int64_t start;
    int64_t end;
    int rating;
    int runningStatus;
    // Holds the table id in the top byte and the section's version below it.
    int eitVersion;
    int sectionNumber;
    int tableId;
};

// A BCD duration of hours (up to 99), minutes and seconds.
bool bcdDuration(uint32_t bcd, int64_t* seconds)
{
    int digits[6];
    // Takes the six nibbles from the top down: 0x013000 gives 0, 1, 3, 0, 0, 0, that is 3600 +
    // 1800 = 5400 seconds.
    for (int i = 0; i < 6; ++i) {
        digits[i] = static_cast<int>((bcd >> (20 - 4 * i)) & 0x0F);
        // A nibble above 9 is not a decimal digit; the handler then leaves the event out and
        // *seconds stays as it was.
        if (digits[i] > 9)
            return false;
    }
    *seconds = (digits[0] * 10 + digits[1]) * 3600 + (digits[2] * 10 + digits[3]) * 60 + digits[4] * 10 + digits[5];
    return true;
}

std::string language3(const mpeg2_event_text_element* text)
{
    // The length is capped at three, so the code is cut correctly even if the four-byte field
    // holds no terminator.
    return plain(std::string(text->language, strnlen(text->language, 3)).c_str());
}

// An event's texts in one language.
struct EventTexts {
    std::string language, name, description;
};

// Both UTF-8 strings are new allocations that this function must free. The name getter falls back
// to the first line of the description, so an empty name here means that neither gave a title.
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
    // The lookup goes by event and language. A rewritten event that now comes in a further
    // language finds no row and falls through to the insert below, while its texts in other
    // languages stay untouched.
    if (replace) {
        Rows rows;
        if (!rows.run(database, Statement("SELECT id FROM events_text WHERE events_text.fk_events_id = ? AND "
                                          "events_text.language_code = ?;")
                                    .number(eventsId)
                                    .text(texts.language)))
            return false;
        if (rows.next())
            return execute(database, Statement("UPDATE events_text SET name = ?, description = ? WHERE "
                                               "events_text.id = ?;")
                                         .text(texts.name)
                                         .text(texts.description)
                                         .number(rows.integer("id"))) == 0;
    }
    // Nothing refers to the new text row afterwards, so its id is not asked for.
    return insertRow(database, "events_text",
                     Statement("INSERT INTO events_text (fk_events_id, language_code, name, description) VALUES "
                               "(?, ?, ?, ?);")
                         .number(eventsId)
                         .text(texts.language)
                         .text(texts.name)
                         .text(texts.description),
                     nullptr) == 0;
}

// The row of the event: the newest of those with its event id or its start
// time on the service, each looked up on an index of its own; -1 when none,
// -2 when the database failed.
int knownEvent(ruda_db_t* database, int programId, const EventRow& row)
{
    Rows known;
    // A lookup without a match gives null, which coalesce turns into -1 so that it cannot hide the
    // other one: rows 12 and 40 give 40, row 12 and none give 12, none at all gives -1. The
    // statement yields one row in any case, so a missing row counts as a database failure.
    if (!known.run(database, Statement("SELECT max(coalesce((SELECT max(id) FROM events WHERE "
                                       "events.fk_program_id = ?1 AND events.event_id = ?2), -1), "
                                       "coalesce((SELECT max(id) FROM events WHERE events.fk_program_id = ?1 AND "
                                       "events.start_time = ?3), -1)) AS id;")
                                 .number(programId)
                                 .number(row.eventId)
                                 .number(row.start)) ||
        !known.next())
        return -2;
    return known.integer("id");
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
        // Looked up again for each language, because the first one may just have inserted the
        // event. For a table of the received stream the second language then finds that row and
        // adds its text to it instead of creating a second event.
        int eventsId = knownEvent(database, programId, row);
        if (eventsId == -2)
            return -1;
        // A new event cannot have texts yet, so storeText is told to insert without searching.
        if (eventsId == -1) {
            if (insertRow(database, "events",
                          Statement("INSERT INTO events (fk_program_id, event_id, start_time, end_time, "
                                    "parental_rating, running_status, eit_version, section_number, table_id) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);")
                              .number(programId)
                              .number(row.eventId)
                              .number(row.start)
                              .number(row.end)
                              .number(row.rating)
                              .number(row.runningStatus)
                              .number(row.eitVersion)
                              .number(row.sectionNumber)
                              .number(row.tableId),
                          &eventsId) != 0 ||
                !storeText(database, eventsId, texts, false))
                return -1;
            changed = 1;
        } else if (describesActualStream(row.tableId)) {
            // The row may have been matched by its start time alone, so the event id is rewritten
            // with the rest; equally, a match by event id moves the event to its new time.
            if (ruda_mpeg2_update_event(database, eventsId, row.eventId, static_cast<int>(row.start),
                                        static_cast<int>(row.end), row.rating, row.runningStatus, row.eitVersion,
                                        row.sectionNumber, row.tableId) != 0 ||
                !storeText(database, eventsId, texts, true))
                return -1;
            // Set for every rewrite, without comparing old and new values.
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
    // The values fill the placeholders in the order of the calls, so the id of the row to change
    // comes last. The program and the texts of the event are not touched.
    return execute(database, Statement("UPDATE events SET event_id = ?, start_time = ?, end_time = ?, "
                                       "parental_rating = ?, running_status = ?, eit_version = ?, "
                                       "section_number = ?, table_id = ? WHERE events.id = ?;")
                                 .number(event_id)
                                 .number(start_time)
                                 .number(end_time)
                                 .number(parental_rating)
                                 .number(running_status)
                                 .number(eit_version)
                                 .number(section_number)
                                 .number(table_id)
                                 .number(events_id)) == RUDA_OK
               ? 0
               : 1;
}

// Lets a caller drop a repeated section without a database. It builds the same key as
// ruda_mpeg2_handle_eit, so the two must change together; anything that cannot be read answers 0,
// not known.
int ruda_mpeg2_eit_section_known(const uint8_t* section, int length)
{
    // The table id and the section length take up the first three bytes.
    if (!section || length < 3 || !isEitTable(section[0]))
        return 0;
    LongSection eit;
    if (!readLongSection(section, length, &eit))
        return 0;
    SiReader in = eit.body;
    int tsId = in.u16();
    int onId = in.u16();
    return !in.failed() &&
           ruda_mpeg2_events_section_known(tsId, onId, eit.extension, section[0], eit.number, eit.version);
}

// Answers the id of the program whose events changed, or -1 when nothing changed or something
// failed. A caller cannot tell these two apart from the result.
int ruda_mpeg2_handle_eit(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length)
{
    if (!database || !info || !section || length < 3 || !isEitTable(section[0]))
        return -1;
    const uint8_t tableId = section[0];
    int result = -1;
    int at = 0;
    // The buffer may hold several sections of one table back to back. The walk ends at a different
    // table id or when fewer than three bytes are left.
    while (length - at >= 3 && section[at] == tableId) {
        LongSection eit;
        // Without a readable header the start of the next section is unknown; the result of the
        // sections before is still returned.
        if (!readLongSection(section + at, length - at, &eit))
            break;
        at += static_cast<int>(eit.totalLength);
        SiReader in = eit.body;
        int tsId = in.u16();
        int onId = in.u16();
        // Both bytes must be consumed although their values are not needed, or the event loop
        // would start two bytes early.
        in.u8(); // segment last section number
        in.u8(); // last table id
        if (in.failed())
            break;
        int serviceId = eit.extension;
        // Most of a carousel is known: it is recognised before any lookup.
        if (ruda_mpeg2_events_section_known(tsId, onId, serviceId, tableId, eit.number, eit.version))
            return result;

        // The multiplex is searched by its two ids first. Only for table ids up to 0x5F may the
        // tuned frequency stand in for them; the higher ids describe other transport streams,
        // which the tuned frequency would not identify.
        int multiplexId = -1;
        if (_search_multiplex(database, -1, -1, tsId, onId, -1, &multiplexId) != 0 &&
            (tableId > 0x5F ||
             _search_multiplex(database, -1, -1, -1, -1, mpeg2_multiplex_info_tuned_frequency(info), &multiplexId) != 0))
            return -1;
        // Events need a program row to belong to. For an unknown service the section is not
        // recorded, so it is tried again when it is next broadcast.
        int programId = -1;
        if (ruda_mpeg2_search_program(database, multiplexId, serviceId, &programId) != 0)
            return -1;

        bool changed = false;
        // The fixed part of an event is 12 bytes: event id 2, date 2, start time 3, duration 3,
        // and 2 for status and loop length.
        while (in.left() >= 12) {
            EventRow row{};
            row.eventId = in.u16();
            uint16_t mjd = in.u16();
            uint32_t startBcd = static_cast<uint32_t>(in.u8()) << 16 | in.u16();
            uint32_t durationBcd = static_cast<uint32_t>(in.u8()) << 16 | in.u16();
            uint16_t status = in.u16();
            // The low 12 bits are the length of the descriptor loop, the top three the running
            // status: 0x8045 means status 4 and 69 bytes. The reader is past the whole event after
            // this, so each continue below goes on with the next one.
            SiReader loop = in.sub(status & 0x0FFF);
            // With a wrong length the next event cannot be located, so reading stops; events
            // stored before this one are kept.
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
            // Table 0x50 with version 7 becomes 0x50000007. _reset_eit_subtable_versions_state
            // takes the version back out with the mask 0x1F, so the low five bits must stay free
            // of anything else.
            row.eitVersion = tableId << 24 | eit.version;
            row.sectionNumber = eit.number;
            row.tableId = tableId;

            EventDescriptors found;
            while (loop.left() >= 2) {
                uint8_t tag = loop.u8();
                uint8_t size = loop.u8();
                const uint8_t* payload = loop.bytes(size);
                // The descriptor claims more bytes than the loop has left; what was gathered
                // before it is still used.
                if (!payload)
                    break;
                // The readers' answers are not looked at, so a malformed descriptor does not stop
                // the others from being read. Tags other than these four are passed over.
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
            // With several ratings the last one in the loop counts, and 0 stands for none. The
            // cast from the list's tail relies on link being the first member of the element.
            auto* lastRating = reinterpret_cast<mpeg2_parental_rating_element*>(found.ratings.tail);
            row.rating = lastRating ? lastRating->rating : 0;
            int stored = storeEvent(database, programId, row, &found.texts);
            // Earlier events or languages of this section may already have been written, so the
            // caches are dropped on this path too.
            if (stored < 0) {
                ruda_mpeg2_metadata_drop_caches();
                return -1; // the version stays unrecorded: the section is taken again
            }
            changed = changed || stored == 1;
            // Noted also when storeEvent changed nothing, since the event is then already in the
            // database.
            ruda_mpeg2_events_update_state(tsId, onId, serviceId, row.eventId, static_cast<int>(row.start));
        }
        // Recorded only after the event loop, since from here on the section is skipped until its
        // version changes. Recording it earlier would lose the events after a database failure.
        ruda_mpeg2_events_record_section(tsId, onId, serviceId, tableId, eit.number, eit.version);
        ruda_mpeg2_metadata_drop_caches();
        // The program's change number moves only for real inserts and rewrites, so a section that
        // added nothing does not make the guide read again.
        if (changed)
            ruda_mpeg2_events_changed(database, programId);
        // Each section overwrites the result, so with several in the buffer the last one handled
        // decides.
        result = changed ? programId : -1;
    }
    return result;
}

}
