/*
 * Answers questions about the stored services, events, components and multiplexes, given the ids
 * of their database rows. Many getters go through withProgram or withEvent, which lock a
 * process-wide cache of one row, fill it when another id is asked for, and run a small reader on
 * it; the others query the tables directly. The window query also leaves its event rows in the
 * event cache, so that the getters called next need no further query. Values leave through an
 * untyped pointer whose real type depends on the getter, and strings and arrays are new
 * allocations that pass to the caller. Code that changes the tables has to call
 * ruda_mpeg2_metadata_drop_caches, or the old values keep answering.
 */
#include "mpeg2_si_metadata.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "mpeg2_si_sql.h"
#include "mpeg2_si_tables.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_string.h"
#include "ruda_time.h"
#include "velk_attribute.h"
#include "velk_property.h"

using namespace mpeg2_si;

namespace {

// Bits of program.service_type and of the service filter word.
constexpr uint32_t kRadio = 1;
constexpr uint32_t kMpeg2Video = 2;
constexpr uint32_t kH264Video = 4;
// Has to stay bit 3: isListed shifts the filter right by three to compare this bit with
// free_ca_mode.
constexpr uint32_t kScrambled = 8;

// Time strings are handed out in blocks of this size.
constexpr size_t kTimeStringSize = 22;

// A set bit means shown, so 0xF hides nothing until a property asks for it. Atomic, because it is
// read and changed without a lock.
std::atomic<uint32_t> g_serviceFilter{0xF};

// One program's values, read once for a run of attribute reads on it.
struct ProgramCache {
    std::mutex lock;
    int id = 0; // 0: nothing cached
    int freeCaMode = 0;
    int serviceType = 0;
    int logicalChannelNumber = 0;
    int multiplexId = 0;
};

// One event's values and texts in the preferred language.
struct EventCache {
    std::mutex lock;
    int id = -1;
    long long start = 0;
    long long end = 0;       // MPEG2_SI_UNKNOWN_END: not known (a live event, the last of its service)
    // Tells a missing offset from an offset of 0; localOffset is 0 in both cases.
    bool hasLocalOffset = false;
    int localOffset = 0;     // seconds east of UTC of the times, as the broadcast's TOT gave it
    int rating = 0;
    std::string name;
    std::string description;
    // The language of the text row chosen for name and description.
    std::string language;
    // These two follow from the chosen texts being non-empty, so a stored "(null)" counts as no
    // name or no description.
    bool hasName = false;
    bool hasDescription = false;
    char startText[kTimeStringSize] = {};
    char endText[kTimeStringSize] = {};

    // Set once the text rows have been asked for, even if there were none, so that an event
    // without texts is not queried again for each text getter.
    bool textsLoaded = false;

    // The rows of the events that the last window query answered, so that a
    // guide reading their times and names asks the database no more.
    struct Row {
        long long start = 0;
        long long end = 0;
        int rating = 0;
        std::optional<int> localOffset;
        std::string name;
        std::string description;
        std::string language;
    };
    // Row ids mean something only within one database, so the window answers only for the handle
    // it was read from.
    ruda_db_t* windowDatabase = nullptr;
    std::unordered_map<int, Row> window;

    // The local time offset of each program's multiplex (none: its TOT sent
    // none), read once per program: a guide reads thousands of events of a
    // few dozen programs. Forgotten whenever the tables change.
    ruda_db_t* offsetsDatabase = nullptr;
    // A missing entry means not asked yet; an entry holding no value means asked, and the
    // multiplex has no offset.
    std::unordered_map<int, std::optional<int>> programOffsets;

    // Forgets the current event only. The window and the offsets stay, since this runs at every
    // change of event. The times, rating and offset need no clearing: both ways of filling the
    // cache overwrite them whenever they set an id.
    void reset()
    {
        id = -1;
        name.clear();
        description.clear();
        language.clear();
        hasName = hasDescription = textsLoaded = false;
    }
};

// A function-local static, built at the first call; C++ makes that construction happen once even
// when threads race for it.
ProgramCache& programCache()
{
    static ProgramCache cache;
    return cache;
}

EventCache& eventCache()
{
    static EventCache cache;
    return cache;
}

// Under the cache's lock: true when the program's values are cached. A row
// that does not exist leaves nothing cached, so no other program's values
// answer for it.
bool fillProgramCache(ProgramCache& cache, ruda_db_t* database, int id)
{
    // 0 marks an empty cache, so asking for id 0 must not count as a hit.
    if (cache.id == id && id != 0)
        return true;
    // Emptied before the query, so that a failure cannot leave the earlier program's values under
    // its id.
    cache.id = 0;
    Rows rows;
    if (!database || !rows.run(database, format("SELECT * FROM program WHERE program.id = '%d';", id)) || !rows.next())
        return false;
    cache.id = rows.integer("id");
    cache.freeCaMode = rows.integer("free_ca_mode");
    cache.serviceType = rows.integer("service_type");
    cache.logicalChannelNumber = rows.integer("logical_channel_number");
    cache.multiplexId = rows.integer("fk_multiplex_id");
    return true;
}

// At most three characters, the length of the codes it is compared with: "eng-GB" becomes "eng".
// Empty when the property cannot be read, which the callers take as no preference.
std::string preferredLanguage()
{
    char* text = nullptr;
    std::string language;
    if (ruda_manager_get_property(VELK_PROPERTY_ESG_LANGUAGE, &text) == RUDA_OK && text)
        language.assign(text, strnlen(text, 3));
    ruda_mem_free(text);
    return language;
}

// Under the event cache's lock: the local time offset of the program's
// multiplex, none when its TOT sent none.
std::optional<int> programLocalOffset(EventCache& cache, ruda_db_t* database, int programId)
{
    // Program ids of another database may be the same numbers, so the kept offsets go when the
    // handle changes.
    if (cache.offsetsDatabase != database) {
        cache.programOffsets.clear();
        cache.offsetsDatabase = database;
    }
    auto known = cache.programOffsets.find(programId);
    if (known != cache.programOffsets.end())
        return known->second;
    Rows rows;
    if (!rows.run(database, format("SELECT multiplex_terrestrial.local_time_offset AS local_time_offset FROM program "
                                   "JOIN multiplex_terrestrial ON multiplex_terrestrial.fk_multiplex_id = "
                                   "program.fk_multiplex_id WHERE program.id = '%d';",
                                   programId)))
        return std::nullopt; // not kept: the next read asks again
    std::optional<int> offset;
    // No terrestrial row and an empty column both mean no offset.
    if (rows.next() && !rows.isEmpty("local_time_offset"))
        offset = rows.integer("local_time_offset");
    // The absence of an offset is kept as well, which spares the query for the program's other
    // events.
    cache.programOffsets.emplace(programId, offset);
    return offset;
}

// The event's row; its texts are read when a text is asked for, since a guide
// reads the times of thousands of events and the names of few.
void setTimeTexts(EventCache& cache)
{
    ruda_time_to_date_time_str(static_cast<time_t>(cache.start), cache.startText, sizeof cache.startText);
    // With an unknown end, endText keeps whatever the previous event left there; the end time
    // getters test the end before they use it.
    if (cache.end != MPEG2_SI_UNKNOWN_END)
        ruda_time_to_date_time_str(static_cast<time_t>(cache.end), cache.endText, sizeof cache.endText);
}

// Looks in three places in turn: the event already cached, the rows of the last window query, then
// the database. Must be called with the cache's lock held. On failure nothing is cached.
bool fillEventCache(EventCache& cache, ruda_db_t* database, int id)
{
    if (cache.id == id && id != -1)
        return true;
    cache.reset();
    // The window is searched only for the database it came from; otherwise end() sends the call on
    // to the query.
    auto primed = cache.windowDatabase == database ? cache.window.find(id) : cache.window.end();
    if (primed != cache.window.end()) {
        const EventCache::Row& row = primed->second;
        cache.id = id;
        cache.start = row.start;
        cache.end = row.end;
        cache.rating = row.rating;
        cache.hasLocalOffset = row.localOffset.has_value();
        cache.localOffset = row.localOffset.value_or(0);
        cache.name = row.name;
        cache.description = row.description;
        cache.language = row.language;
        cache.hasName = !cache.name.empty();
        cache.hasDescription = !cache.description.empty();
        // The window query has already chosen the texts, so loadEventTexts has nothing left to do.
        cache.textsLoaded = true;
        setTimeTexts(cache);
        return true;
    }
    Rows event;
    if (!database || !event.run(database, format("SELECT * FROM events WHERE events.id = '%d';", id)) || !event.next())
        return false;
    cache.id = event.integer("id");
    cache.start = event.integer("start_time");
    cache.end = event.integer("end_time");
    cache.rating = event.integer("parental_rating");
    std::optional<int> offset = programLocalOffset(cache, database, event.integer("fk_program_id"));
    cache.hasLocalOffset = offset.has_value();
    cache.localOffset = offset.value_or(0);
    // The end is worked out here and not stored: with a live event starting at 1000 and others at
    // 1600 and 2200, it ends at 1600.
    if (cache.end == MPEG2_SI_UNKNOWN_END) {
        // A live event lasts until the service's next event, when one is known.
        Rows next;
        // MIN over no rows still returns one row, holding null, so it is the isEmpty test that
        // finds out there is no later event. The end then stays unknown.
        if (next.run(database, format("SELECT MIN(start_time) AS next_start FROM events WHERE events.fk_program_id = "
                                      "'%d' AND events.start_time > '%lld';",
                                      event.integer("fk_program_id"), cache.start)) &&
            next.next() && !next.isEmpty("next_start"))
            cache.end = next.integer("next_start");
    }
    // Comes last, since the end may only just have been replaced by the next event's start.
    setTimeTexts(cache);
    return true;
}

// Picks an event's name and description from its text rows in order: the
// first is the default, the first in the preferred language (any, without
// one) is taken.
class TextChoice {
public:
    explicit TextChoice(const std::string& preferred) : m_preferred(preferred) {}
    void offer(const std::string& language, const std::string& name, const std::string& description)
    {
        // Once a text in the wanted language has been taken, later rows cannot replace it.
        if (m_chosen)
            return;
        // The first three characters must equal the whole preferred code, so "po" does not match
        // "por". With "por" preferred and rows in eng, por, por, the eng row is taken as the
        // default, the first por row replaces it and the second is ignored.
        bool chosen = m_preferred.empty() || language.compare(0, 3, m_preferred) == 0;
        if (m_first || chosen) {
            m_name = name;
            m_description = description;
            m_language = language;
        }
        m_first = false;
        m_chosen = chosen;
    }
    // "(null)" stored for a missing text reads as none.
    std::string name() const { return m_name == "(null)" ? std::string() : m_name; }
    std::string description() const { return m_description == "(null)" ? std::string() : m_description; }
    // Given as stored, "(null)" included; ruda_mpeg2_program_event_language_get sorts that out.
    const std::string& language() const { return m_language; }

private:
    std::string m_preferred;
    std::string m_name, m_description, m_language;
    bool m_first = true;
    bool m_chosen = false;
};

// The first text is the default; the first in the preferred language (any,
// without one) is taken.
void loadEventTexts(EventCache& cache, ruda_db_t* database)
{
    // Relies on cache.id being filled in, and on the cache's lock being held, so it runs after
    // fillEventCache has succeeded.
    if (cache.textsLoaded)
        return;
    cache.textsLoaded = true;
    TextChoice choice(preferredLanguage());
    Rows texts;
    if (texts.run(database, format("SELECT * FROM events_text WHERE events_text.fk_events_id = '%d';", cache.id))) {
        while (texts.next())
            choice.offer(texts.text("language_code"), texts.text("name"), texts.text("description"));
    }
    cache.name = choice.name();
    cache.description = choice.description();
    cache.language = choice.language();
    cache.hasName = !cache.name.empty();
    cache.hasDescription = !cache.description.empty();
}

// A new string owned by whoever receives it. The event getters report a null copy as failure.
char* copyText(const std::string& text)
{
    char* copy = nullptr;
    ruda_string_duplicate(&copy, text.c_str());
    return copy;
}


// A new growing array of ids.
int handOut(const std::vector<int>& found, int** ids, int* count)
{
    *ids = nullptr;
    *count = 0;
    // Finding nothing is a success with a null array and a count of 0, so callers have to go by
    // the count and not by the pointer.
    if (found.empty())
        return 0;
    *ids = static_cast<int*>(ruda_mem_calloc(found.size() * sizeof(int)));
    if (!*ids)
        return 1;
    // The count is set only after the allocation succeeded, so a failed call leaves null and 0.
    std::memcpy(*ids, found.data(), found.size() * sizeof(int));
    *count = static_cast<int>(found.size());
    return 0;
}

// Clears the outputs before the query, so a failed select also leaves null and 0. The select must
// return a column called id.
int idsOf(ruda_db_t* database, const Statement& select, int** ids, int* count)
{
    if (!database || !ids || !count)
        return 1;
    *ids = nullptr;
    *count = 0;
    Rows rows;
    if (!rows.run(database, select))
        return 1;
    std::vector<int> found;
    while (rows.next())
        found.push_back(rows.integer("id"));
    return handOut(found, ids, count);
}

// The codes are packed three bytes each with nothing between them, in the order first seen: rows
// with eng, por, eng give "engpor" and a count of 2.
int languagesOf(ruda_db_t* database, const Statement& select, char** codes, int* count)
{
    if (!database || !codes || !count)
        return 1;
    *codes = nullptr;
    *count = 0;
    Rows rows;
    if (!rows.run(database, select))
        return 1;
    std::vector<std::string> found;
    while (rows.next()) {
        std::string code = rows.text("language_code").substr(0, 3);
        // Pads a short code with zero bytes, since the comparison and the copy below take exactly
        // three bytes from each.
        code.resize(3, '\0');
        bool known = false;
        for (const std::string& stored : found)
            known = known || std::memcmp(stored.data(), code.data(), 3) == 0;
        if (!known)
            found.push_back(code);
    }
    if (found.empty())
        return 0;
    *codes = static_cast<char*>(ruda_mem_calloc(found.size() * 3 + 1));
    if (!*codes)
        return 1;
    // The allocation has one byte more than the codes need, and as it is zeroed the buffer ends in
    // a zero.
    for (size_t i = 0; i < found.size(); ++i)
        std::memcpy(*codes + 3 * i, found[i].data(), 3);
    *count = static_cast<int>(found.size());
    return 0;
}

// Decides whether the filter lets a service through, for the service list as well as for
// ruda_mpeg2_service_is_playable.
bool isListed(uint32_t serviceType, uint32_t freeCaMode, uint32_t filter)
{
    // Every bit of the type must be allowed, and a type of 0 is never listed. With H.264 hidden
    // the filter is 0xB, so type 6, which has both video bits, gives 6 & 0xB = 2 and is left out.
    if (serviceType == 0 || (serviceType & filter) != serviceType)
        return false;
    // A free service passes whatever the bit says. For free_ca_mode 1, a filter of 0xF gives 15 >>
    // 3 = 1 and lists it, while 0x7 gives 0 and hides it. This needs the filter to have no bits
    // above bit 3.
    return freeCaMode == 0 || freeCaMode == filter >> 3;
}

// A value of the program's multiplex row; false without the rows.
bool multiplexValue(ruda_db_t* database, int programId, const char* column, int* value)
{
    // The column name goes into the statement as text, so it has to be a fixed name from the code.
    // The inner join gives no row when the program or its multiplex is missing, and the value is
    // then left untouched.
    Rows rows;
    if (!database ||
        !rows.run(database, format("SELECT multiplex.%s AS value FROM program JOIN multiplex ON multiplex.id = "
                                   "program.fk_multiplex_id WHERE program.id = '%d';",
                                   column, programId)) ||
        !rows.next())
        return false;
    *value = rows.integer("value");
    return true;
}

// On success the row set stands on the component's row, and the caller reads its columns from
// there.
bool componentRow(ruda_db_t* database, int id, Rows& rows)
{
    return database && rows.run(database, format("SELECT * FROM component WHERE component.id = '%d';", id)) &&
           rows.next();
}

// The reader runs while the lock is held, so it must not call anything that takes this cache's
// lock again: a std::mutex locked twice by one thread is undefined behaviour. Without a row the
// reader is not called and the result is 1.
template <typename Read>
int withProgram(ruda_db_t* database, int id, Read read)
{
    ProgramCache& cache = programCache();
    std::lock_guard<std::mutex> lock(cache.lock);
    if (!fillProgramCache(cache, database, id))
        return 1;
    read(cache);
    return 0;
}

// Works as withProgram does, but passes on the reader's own result, so that a getter can report a
// missing value of an existing event. The texts are loaded only on request, which spares readers
// of times a second query.
template <typename Read>
int withEvent(ruda_db_t* database, int id, Read read, bool texts = false)
{
    EventCache& cache = eventCache();
    std::lock_guard<std::mutex> lock(cache.lock);
    if (!fillEventCache(cache, database, id))
        return 1;
    if (texts)
        loadEventTexts(cache, database);
    return read(cache);
}

}

extern "C" {

// The service filter is not reset here; it keeps the bits the properties have set.
int ruda_mpeg2_metadata_init_state(void)
{
    ruda_mpeg2_metadata_drop_caches();
    return 0;
}

// Setting id to 0 is enough for the program cache, because the next fill reads all its values
// again. The inner block releases that lock before the event cache takes its own, so the two are
// not held together.
void ruda_mpeg2_metadata_drop_caches(void)
{
    {
        ProgramCache& cache = programCache();
        std::lock_guard<std::mutex> lock(cache.lock);
        cache.id = 0;
    }
    ruda_mpeg2_reset_event_cache();
}

// Goes further than EventCache::reset: the window rows and offsets are dropped too, since both
// were copied from tables that may have changed. windowDatabase can stay, as an empty window
// answers for no id.
int ruda_mpeg2_reset_event_cache(void)
{
    EventCache& cache = eventCache();
    std::lock_guard<std::mutex> lock(cache.lock);
    cache.reset();
    cache.programOffsets.clear();
    cache.window.clear();
    return 0;
}

uint32_t ruda_mpeg2_metadata_service_filter(void)
{
    return g_serviceFilter.load();
}

// The properties say hide while the bits say show, so the sense is turned round: hiding radio
// takes the filter from 0xF to 0xE. Only a hide value of 1 clears the bit; other values set it.
int ruda_mpeg2_metadata_update_service_filter(int property_id, int hide)
{
    uint32_t bit = 0;
    switch (property_id) {
    case VELK_PROPERTY_HIDE_MPEG2_VIDEO: bit = kMpeg2Video; break;
    case VELK_PROPERTY_HIDE_H264_VIDEO: bit = kH264Video; break;
    case VELK_PROPERTY_HIDE_PROTECTED: bit = kScrambled; break;
    case VELK_PROPERTY_HIDE_RADIO: bit = kRadio; break;
    // Other properties are not an error, so a caller may pass on any property change.
    default: return 0;
    }
    // Changing the bit in one atomic step keeps two threads that change different bits from
    // undoing each other's work.
    if (hide == 1)
        g_serviceFilter.fetch_and(~bit);
    else
        g_serviceFilter.fetch_or(bit);
    return 0;
}

int ruda_mpeg2_services_get(ruda_db_t* database, int** ids, int* count)
{
    if (!database || !ids || !count)
        return 1;
    *ids = nullptr;
    *count = 0;
    Rows rows;
    if (!rows.run(database, "SELECT * FROM program where program.present = 1;"))
        return 1;
    // Read once, so that one filter judges all rows even if a property changes meanwhile.
    uint32_t filter = g_serviceFilter.load();
    std::vector<int> found;
    while (rows.next()) {
        if (isListed(static_cast<uint32_t>(rows.integer("service_type")), static_cast<uint32_t>(rows.integer("free_ca_mode")),
                     filter))
            found.push_back(rows.integer("id"));
    }
    return handOut(found, ids, count);
}

// A program without events, or an unknown one, gives 0 and an empty list.
int ruda_mpeg2_program_events_get(ruda_db_t* database, int program_id, int** ids, int* count)
{
    // In the order of the index by program and event id, whichever index the
    // query would take.
    return idsOf(database,
                 format("SELECT * FROM events WHERE events.fk_program_id = '%d' ORDER BY events.event_id, events.id;",
                        program_id),
                 ids, count);
}

// Builds the window query for a number of programs. Parameters: ?1 and ?2 bound the window, ?3 is
// the shift for programs without an offset, and the program ids start at ?4. The text depends only
// on the two arguments, so each thread keeps its last one; the pointer holds until the same thread
// asks for another combination.
const char* ruda_mpeg2_program_events_window_sql(int program_count, int local_offsets)
{
    thread_local std::string sql;
    thread_local int madeFor = -1;
    // One number for both arguments: three programs give 7 with local offsets and 6 without.
    int key = program_count * 2 + (local_offsets ? 1 : 0);
    if (madeFor == key)
        return sql.c_str();
    std::string programs;
    // Numbers the placeholders from 4, after the three fixed parameters: two programs give "?4,
    // ?5".
    for (int i = 0; i < program_count; ++i)
        programs += (i ? ", ?" : "?") + std::to_string(i + 4);
    // A subquery rather than a join, so that a program without a terrestrial row still takes part,
    // with a null offset. COALESCE then falls back to ?3. With an offset of 3600, a window from
    // 1000 to 2000 is compared with stored times as 4600 to 5600. An earlier event of unknown end
    // counts as running only while no other has started: with no shift and a window from 1000, one
    // that began at 900 is dropped if another starts at 1000.
    const char* offset = "(SELECT multiplex_terrestrial.local_time_offset FROM multiplex_terrestrial WHERE "
                         "multiplex_terrestrial.fk_multiplex_id = program.fk_multiplex_id LIMIT 1)";
    // Stored times are the broadcast's: a bound in UTC plus the shift.
    std::string shift = local_offsets ? std::string("COALESCE(") + offset + ", ?3)" : std::string("?3");
    // The events that start in the window, and the one before it of each
    // program when it still runs at the window's start, both read by the
    // index on program and start time; then their rows and texts by id.
    sql = format("WITH chosen(pid, tot_offset, shift) AS (SELECT program.id, %s, %s FROM program WHERE program.id IN "
                 "(%s)), "
                 "found(id, pid, tot_offset) AS ("
                 "SELECT events.id, chosen.pid, chosen.tot_offset FROM chosen JOIN events ON events.fk_program_id = "
                 "chosen.pid AND events.start_time >= ?1 + chosen.shift AND events.start_time < ?2 + chosen.shift "
                 "WHERE events.end_time > ?1 + chosen.shift OR events.end_time = %d "
                 "UNION ALL "
                 "SELECT events.id, chosen.pid, chosen.tot_offset FROM chosen JOIN events ON events.id = (SELECT "
                 "earlier.id FROM events AS earlier WHERE earlier.fk_program_id = chosen.pid AND earlier.start_time < "
                 "?1 + chosen.shift ORDER BY earlier.start_time DESC LIMIT 1) "
                 "WHERE events.end_time > ?1 + chosen.shift OR (events.end_time = %d AND NOT EXISTS (SELECT 1 FROM "
                 "events AS later WHERE later.fk_program_id = chosen.pid AND later.start_time > events.start_time "
                 "AND later.start_time <= ?1 + chosen.shift))) "
                 "SELECT found.id AS id, found.pid AS program_id, found.tot_offset AS local_time_offset, "
                 "events.start_time AS start_time, events.end_time AS end_time, events.parental_rating AS "
                 "parental_rating, events_text.id AS text_id, events_text.language_code AS language_code, "
                 "events_text.name AS name, events_text.description AS description FROM found JOIN events ON "
                 "events.id = found.id LEFT JOIN events_text ON events_text.fk_events_id = found.id;",
                 offset, shift.c_str(), programs.c_str(), MPEG2_SI_UNKNOWN_END, MPEG2_SI_UNKNOWN_END)
              .sql;
    madeFor = key;
    return sql.c_str();
}

// Gives the ids grouped by program in the order of the request, then by start time. The
// per_program counts tell where the groups divide: counts of 2 and 1 mean that the first two ids
// belong to the first program and the third to the second.
int ruda_mpeg2_program_events_window_get(ruda_db_t* database, const int* program_ids, int program_count, int from,
                                         int to, int local_offsets, int absent_shift, int** ids, int* per_program,
                                         int* count)
{
    if (!database || !program_ids || program_count <= 0 || !ids || !count)
        return 1;
    *ids = nullptr;
    *count = 0;
    // Zeroed up front, so programs without events keep 0 and a failed query leaves no stale
    // counts.
    if (per_program)
        std::fill(per_program, per_program + program_count, 0);
    Statement query(ruda_mpeg2_program_events_window_sql(program_count, local_offsets));
    // The order of these pushes is the numbering in the statement: from is ?1, to is ?2,
    // absent_shift is ?3, and the programs follow from ?4.
    query.values.push_back({false, from, {}});
    query.values.push_back({false, to, {}});
    query.values.push_back({false, absent_shift, {}});
    std::map<int, size_t> order; // program id -> place in the request
    for (int i = 0; i < program_count; ++i) {
        query.values.push_back({false, program_ids[i], {}});
        // emplace keeps the first place of an id that is requested twice. The IN list yields that
        // program once, so its events are counted at the first place and the second stays at 0.
        order.emplace(program_ids[i], static_cast<size_t>(i));
    }
    Rows rows;
    if (!rows.run(database, query))
        return 1;
    struct Text {
        int id;
        std::string language, name, description;
    };
    struct Found {
        size_t place = 0;
        EventCache::Row row;
        std::vector<Text> texts;
    };
    // The left join repeats an event for each of its texts, and gives an event without texts one
    // row whose text columns are null. Keying by id folds the repeats together.
    std::map<int, Found> found; // by event id: one row per text
    while (rows.next()) {
        Found& event = found[rows.integer("id")];
        // No text kept yet means this is the event's first row; later rows repeat the same times
        // and rating and add only a text.
        if (event.texts.empty()) {
            event.place = order[rows.integer("program_id")];
            event.row.start = rows.integer("start_time");
            event.row.end = rows.integer("end_time");
            event.row.rating = rows.integer("parental_rating");
            if (!rows.isEmpty("local_time_offset"))
                event.row.localOffset = rows.integer("local_time_offset");
        }
        // A null text_id is the join's sign for an event without texts, not an empty text.
        if (!rows.isEmpty("text_id"))
            event.texts.push_back({rows.integer("text_id"), rows.text("language_code"), rows.text("name"),
                                   rows.text("description")});
    }

    // The rows answer the getters' next reads of these events.
    {
        // Asked for once for all events, and before taking the lock that the event getters of
        // other threads wait for.
        std::string language = preferredLanguage();
        EventCache& cache = eventCache();
        std::lock_guard<std::mutex> lock(cache.lock);
        // Replaces the earlier window rather than adding to it, so the cache holds no more than
        // one answer.
        cache.window.clear();
        cache.windowDatabase = database;
        for (auto& [id, event] : found) {
            if (event.row.end == MPEG2_SI_UNKNOWN_END)
                continue; // its end is the next event's start, read when asked
            // The query sets no order, but TextChoice takes the first row as its default; sorting
            // by row id makes that choice the same each time.
            std::sort(event.texts.begin(), event.texts.end(),
                      [](const Text& a, const Text& b) { return a.id < b.id; });
            TextChoice choice(language);
            for (const Text& text : event.texts)
                choice.offer(text.language, text.name, text.description);
            event.row.name = choice.name();
            event.row.description = choice.description();
            event.row.language = choice.language();
            cache.window.emplace(id, event.row);
        }
    }

    // The order of the answer. The row id comes last to settle events of one program that start at
    // the same time.
    struct Placed {
        size_t place;
        long long start;
        int id;
        bool operator<(const Placed& other) const
        {
            return std::tie(place, start, id) < std::tie(other.place, other.start, other.id);
        }
    };
    std::vector<Placed> placed;
    placed.reserve(found.size());
    for (const auto& [id, event] : found)
        placed.push_back({event.place, event.row.start, id});
    // The map runs by event id, so the grouping by program and start time comes from this sort
    // alone.
    std::sort(placed.begin(), placed.end());
    std::vector<int> events;
    events.reserve(placed.size());
    for (const Placed& event : placed) {
        events.push_back(event.id);
        // The place comes from the index in program_ids, so it stays within the caller's
        // program_count entries.
        if (per_program)
            per_program[event.place]++;
    }
    return handOut(events, ids, count);
}

// Components with present = 0 are left out here although their rows remain until
// ruda_mpeg2_cleanup_database deletes them.
int ruda_mpeg2_feeds_get(ruda_db_t* database, int, int program_id, int** ids, int* count)
{
    return idsOf(database,
                 format("SELECT * FROM component WHERE component.fk_program_id = '%d' AND component.present = '1';",
                        program_id),
                 ids, count);
}

// Two services conflict when their multiplexes have different frequencies. The multiplex ids are
// not compared, so two multiplex rows with the same frequency do not conflict.
int ruda_mpeg2_check_services_for_conflicts(ruda_db_t* database, int program_id, int other_program_id, int* conflict)
{
    if (!database || !conflict)
        return 1;
    int frequencies[2] = {0, 0};
    const int programs[2] = {program_id, other_program_id};
    for (int i = 0; i < 2; ++i) {
        Rows program;
        if (!program.run(database, format("SELECT * FROM program WHERE program.id = '%d';", programs[i])))
            return 1;
        // An unknown program is not an error: two unknown ones compare as 0 and 0 and do not
        // conflict, while one against a service on 474000000 does. A program whose multiplex row
        // is missing does fail the call.
        if (!program.next())
            continue; // counts as frequency 0
        Rows multiplex;
        if (!multiplex.run(database, format("SELECT * FROM multiplex WHERE multiplex.id = '%d';",
                                            program.integer("fk_multiplex_id"))) ||
            !multiplex.next())
            return 1;
        frequencies[i] = multiplex.integer("frequency");
    }
    *conflict = frequencies[0] != frequencies[1] ? 1 : 0;
    return 0;
}

// Covers the texts of all stored events, whichever program they belong to.
int ruda_mpeg2_available_esg_languages_get(ruda_db_t* database, char** codes, int* count)
{
    return languagesOf(database, "SELECT * FROM events_text;", codes, count);
}

// The stream types are in decimal here: 17 and 129 are the 0x11 and 0x81 of
// ruda_mpeg2_feed_type_get.
int ruda_mpeg2_available_audio_languages_get(ruda_db_t* database, char** codes, int* count)
{
    return languagesOf(database,
                       "SELECT * FROM component WHERE component.stream_type IN ('3', '4', '17', '129');", codes,
                       count);
}

int ruda_mpeg2_available_subtitle_languages_get(ruda_db_t* database, char** codes, int* count)
{
    return languagesOf(database, "SELECT * FROM component_subtitling;", codes, count);
}

int ruda_mpeg2_service_logo_filename_get(ruda_db_t*, int, void*)
{
    return 1;
}

// Reads the row itself and not the program cache, so the answer follows the table even before the
// caches are dropped.
int ruda_mpeg2_service_is_free(ruda_db_t* database, int id, void* value)
{
    Rows rows;
    if (!value || !database || !rows.run(database, format("SELECT * FROM program WHERE program.id = '%d';", id)) ||
        !rows.next())
        return 1;
    *static_cast<int*>(value) = rows.integer("free_ca_mode") == 0 ? 1 : 0;
    return 0;
}

int ruda_mpeg2_service_is_protected(ruda_db_t* database, int id, void* value)
{
    if (!value)
        return 1;
    return withProgram(database, id, [value](const ProgramCache& c) { *static_cast<int*>(value) = c.freeCaMode != 0; });
}

// Chooses among the service's text rows in a single pass: the candidates are gathered first and
// ranked only after the last row, since a better match may come late.
int ruda_mpeg2_service_name_get(ruda_db_t* database, int id, void* value)
{
    if (!value || !database)
        return 1;
    auto** out = static_cast<char**>(value);
    *out = nullptr;
    Rows rows;
    if (!rows.run(database, format("SELECT * FROM program_text WHERE program_text.fk_program_id = '%d';", id)))
        return 1;
    std::string language = preferredLanguage();
    std::string first, withoutLanguage, firstNonEmpty, inLanguage;
    bool any = false, haveWithout = false, haveInLanguage = false;
    while (rows.next()) {
        std::string name = rows.text("name");
        std::string code = rows.text("language_code");
        if (!any)
            first = name;
        any = true;
        // Takes each name until one is not empty, so it stays empty only when no row has a name.
        if (firstNonEmpty.empty())
            firstNonEmpty = name;
        // The first row in the preferred language wins, even when its name is empty.
        if (!language.empty() && !haveInLanguage && code.compare(0, 3, language) == 0 && !code.empty()) {
            inLanguage = name;
            haveInLanguage = true;
        }
        // Unlike the other candidates this one is overwritten, so the last row without a language
        // code counts.
        if (code.empty()) {
            withoutLanguage = name;
            haveWithout = true;
        }
    }
    // A service without text rows gives success and a null string, so callers must be ready for
    // null.
    if (!any)
        return 0;
    // With rows eng "B" and no code "A": no preference gives "B", the first row; a preference for
    // eng gives "B"; a preference for fra finds no match and gives "A", the row without a code.
    // Only if there were no such row would the first non-empty name be used.
    const std::string& chosen = language.empty() ? first
                                : haveInLanguage ? inLanguage
                                : haveWithout    ? withoutLanguage
                                                 : firstNonEmpty;
    *out = copyText(chosen);
    return 0;
}

// The result is an array because a service can have several types; here it holds one value, in a
// buffer that passes to the caller.
int ruda_mpeg2_service_type_get(ruda_db_t* database, int id, void* value)
{
    if (!value)
        return 1;
    int type = 0;
    if (withProgram(database, id, [&type](const ProgramCache& c) { type = c.serviceType; }) != 0)
        return 1;
    auto* array = static_cast<velk_int_array*>(value);
    array->values = static_cast<int32_t*>(ruda_mem_calloc(sizeof(int32_t)));
    if (!array->values)
        return 1;
    // A video bit outweighs the radio bit: type 5 (radio and H.264) gives 1, type 1 gives 2, and a
    // type with neither, such as 0, gives 0.
    array->values[0] = type > 0 && (type & (kMpeg2Video | kH264Video)) ? 1 : type == static_cast<int>(kRadio) ? 2 : 0;
    array->count = 1;
    return 0;
}

int ruda_mpeg2_service_source_get(ruda_db_t* database, int id, void* value)
{
    if (!value)
        return 1;
    return withProgram(database, id, [value](const ProgramCache& c) { *static_cast<int*>(value) = c.multiplexId; });
}

int ruda_mpeg2_logical_channel_number_get(ruda_db_t* database, int id, void* value)
{
    if (!value)
        return 1;
    return withProgram(database, id,
                       [value](const ProgramCache& c) { *static_cast<int*>(value) = c.logicalChannelNumber; });
}

// The quality belongs to the multiplex, so services on the same multiplex share one value.
int ruda_mpeg2_service_signal_quality_get(ruda_db_t* database, int id, void* value)
{
    return value && multiplexValue(database, id, "quality", static_cast<int*>(value)) ? 0 : 1;
}

// The network reported here is the multiplex's on_id column, not its nw_id.
int ruda_mpeg2_service_network_get(ruda_db_t* database, int id, void* value)
{
    return value && multiplexValue(database, id, "on_id", static_cast<int*>(value)) ? 0 : 1;
}

// The time is the stored one, as the broadcast gave it; ruda_mpeg2_program_event_local_offset_get
// gives the offset that goes with it.
int ruda_mpeg2_program_event_start_time_get(ruda_db_t* database, int id, void* value)
{
    if (!value)
        return 1;
    return withEvent(database, id, [value](const EventCache& c) {
        *static_cast<int*>(value) = static_cast<int>(c.start);
        return 0;
    });
}

int ruda_mpeg2_program_event_end_time_get(ruda_db_t* database, int id, void* value)
{
    if (!value)
        return 1;
    return withEvent(database, id, [value](const EventCache& c) {
        // Still unknown after the fill means that no later event of the service is stored either,
        // so there is no end to give.
        if (c.end == MPEG2_SI_UNKNOWN_END)
            return 1;
        *static_cast<int*>(value) = static_cast<int>(c.end);
        return 0;
    });
}

// The id given is the program_number of the broadcast, not the database row id that was passed in.
int ruda_mpeg2_service_id_get(ruda_db_t* database, int id, void* value)
{
    Rows rows;
    if (!value || !database || !rows.run(database, format("SELECT * FROM program WHERE program.id = '%d';", id)) ||
        !rows.next())
        return 1;
    *static_cast<int*>(value) = rows.integer("program_number");
    return 0;
}

int ruda_mpeg2_service_partial_reception_get(ruda_db_t* database, int id, void* value)
{
    constexpr int kServiceKindBits = 0x18; // ABNT NBR 15603: 11 is a partial-reception service
    Rows program;
    if (!value || !database ||
        !program.run(database, format("SELECT program_number FROM program WHERE program.id = '%d';", id)) ||
        !program.next())
        return 1;
    Rows marked;
    // Both bits must be set: 0x5C18 & 0x18 is 0x18 and counts as partial reception, 0x5C08 gives
    // 0x08 and does not. Only then is the program_terrestrial mark asked for, and a missing row or
    // a failed query there reads as not partial.
    bool partial = (program.integer("program_number") & kServiceKindBits) == kServiceKindBits ||
                   (marked.run(database, format("SELECT partial_reception FROM program_terrestrial WHERE "
                                                "program_terrestrial.fk_program_id = '%d';",
                                                id)) &&
                    marked.next() && marked.integer("partial_reception") == 1);
    *static_cast<int*>(value) = partial ? 1 : 0;
    return 0;
}

int ruda_mpeg2_program_event_local_offset_get(ruda_db_t* database, int id, void* value)
{
    if (!value)
        return 1;
    return withEvent(database, id, [value](const EventCache& c) {
        // Reported as a failure, so that the caller does not take a missing offset for UTC.
        if (!c.hasLocalOffset)
            return 1;
        *static_cast<int*>(value) = c.localOffset;
        return 0;
    });
}

// Copies the text that setTimeTexts made when the event was cached, so no formatting happens here.
int ruda_mpeg2_program_event_start_time_string_get(ruda_db_t* database, int id, void* value)
{
    if (!value)
        return 1;
    return withEvent(database, id, [value](const EventCache& c) {
        *static_cast<char**>(value) = copyText(c.startText);
        return *static_cast<char**>(value) ? 0 : 1;
    });
}

int ruda_mpeg2_program_event_end_time_string_get(ruda_db_t* database, int id, void* value)
{
    if (!value)
        return 1;
    return withEvent(database, id, [value](const EventCache& c) {
        // Needed before the copy, because endText may still hold an earlier event's end.
        if (c.end == MPEG2_SI_UNKNOWN_END)
            return 1;
        *static_cast<char**>(value) = copyText(c.endText);
        return *static_cast<char**>(value) ? 0 : 1;
    });
}

int ruda_mpeg2_program_event_name_get(ruda_db_t* database, int id, void* value)
{
    if (!value)
        return 1;
    return withEvent(
        database, id,
        [value](const EventCache& c) {
            // A missing name is a failure here, whereas ruda_mpeg2_service_name_get answers 0 with
            // a null string.
            if (!c.hasName)
                return 1;
            *static_cast<char**>(value) = copyText(c.name);
            return *static_cast<char**>(value) ? 0 : 1;
        },
        true);
}

// This is the language of the row that supplied the name and description. It differs from the
// preferred one when the first row was taken as the default.
int ruda_mpeg2_program_event_language_get(ruda_db_t* database, int id, void* value)
{
    if (!value)
        return 1;
    return withEvent(
        database, id,
        [value](const EventCache& c) {
            // As the short event descriptor gave it; none when it gave none.
            if (c.language.empty() || c.language == "(null)")
                return 1;
            *static_cast<char**>(value) = copyText(c.language);
            return *static_cast<char**>(value) ? 0 : 1;
        },
        true);
}

int ruda_mpeg2_program_event_description_get(ruda_db_t* database, int id, void* value)
{
    if (!value)
        return 1;
    return withEvent(
        database, id,
        [value](const EventCache& c) {
            if (!c.hasDescription)
                return 1;
            *static_cast<char**>(value) = copyText(c.description);
            return *static_cast<char**>(value) ? 0 : 1;
        },
        true);
}

int ruda_mpeg2_program_event_parental_rating_get(ruda_db_t* database, int id, void* value)
{
    Rows rows;
    if (!value || !database || !rows.run(database, format("SELECT * FROM events WHERE events.id = '%d';", id)) ||
        !rows.next())
        return 1;
    // A positive rating is stored as the age less three, as in the DVB parental rating descriptor:
    // 9 becomes "12". Zero and negative values become "0" and do not get the three added.
    int rating = rows.integer("parental_rating");
    *static_cast<char**>(value) = ruda_mpeg2_rating_string(rating > 0 ? rating + 3 : 0);
    return 0;
}

int ruda_mpeg2_service_parental_rating_get(ruda_db_t* database, int id, void* value)
{
    Rows rows;
    if (!value || !database || !rows.run(database, format("SELECT * FROM program WHERE program.id = '%d';", id)) ||
        !rows.next())
        return 1;
    // The same conversion as for events: 7 becomes "10" and 0 stays "0".
    int rating = rows.integer("parental_rating");
    *static_cast<char**>(value) = ruda_mpeg2_rating_string(rating > 0 ? rating + 3 : 0);
    return 0;
}

int ruda_mpeg2_feed_language_get(ruda_db_t* database, int id, void* value)
{
    Rows rows;
    // An empty language column is a failure rather than an empty string.
    if (!value || !componentRow(database, id, rows) || rows.isEmpty("language_code"))
        return 1;
    *static_cast<char**>(value) = copyText(rows.text("language_code"));
    return 0;
}

int ruda_mpeg2_feed_type_get(ruda_db_t* database, int id, void* value)
{
    Rows rows;
    if (!value || !componentRow(database, id, rows))
        return 1;
    // A stream type without a case is not an error: the call succeeds and reports the feed as
    // unknown.
    int type = VELK_FEED_UNKNOWN;
    switch (rows.integer("stream_type")) {
    case 0x02:
    case 0x1B: type = VELK_FEED_VIDEO; break;
    case 0x03:
    case 0x04:
    case 0x0F:
    case 0x11:
    case 0x81: type = VELK_FEED_AUDIO; break;
    // 0x06 is private PES data in MPEG-2 systems, the type DVB subtitles are carried in; a
    // component of this type is reported as a subtitle whatever it contains.
    case 0x06: type = VELK_FEED_SUBTITLE; break;
    case MPEG2_SI_PCR_STREAM_TYPE: type = VELK_FEED_CLOCK; break;
    default: break;
    }
    *static_cast<int*>(value) = type;
    return 0;
}

int ruda_mpeg2_feed_pid_get(ruda_db_t* database, int id, void* value)
{
    Rows rows;
    if (!value || !componentRow(database, id, rows))
        return 1;
    *static_cast<int*>(value) = rows.integer("pid");
    return 0;
}

// Follows the keys from the component to its program and on to the multiplex. Each output may be
// null when it is not wanted. The outputs are written as the steps succeed, so after a failure the
// earlier ones may already be set.
int ruda_mpeg2_get_feed_info(ruda_db_t* database, int component_id, int* pid, int* stream_type,
                             mpeg2_multiplex_info* multiplex, int* pmt_pid, int* audio_only)
{
    Rows component;
    if (!componentRow(database, component_id, component))
        return 1;
    if (pid)
        *pid = component.integer("pid");
    if (stream_type)
        *stream_type = component.integer("stream_type");
    int programId = component.integer("fk_program_id");
    int multiplexId = -1;
    // The reader only copies values out, so the lock is free again before the queries below. Audio
    // only means a type of exactly 1: a service of type 3, radio and MPEG-2 video, gives 0.
    if (withProgram(database, programId, [&](const ProgramCache& c) {
            multiplexId = c.multiplexId;
            if (audio_only)
                *audio_only = c.serviceType == static_cast<int>(kRadio) ? 1 : 0;
        }) != 0)
        return 1;
    // The PMT PID is not among the cached values, so the program row is read again, but only if it
    // is wanted.
    if (pmt_pid) {
        Rows program;
        if (!program.run(database, format("SELECT * FROM program WHERE program.id = '%d';", programId)) ||
            !program.next())
            return 1;
        *pmt_pid = program.integer("pmt_pid");
    }
    // Read even when the caller passes no multiplex, so a missing multiplex row fails the call in
    // either case.
    Rows rows;
    if (!rows.run(database, format("SELECT * FROM multiplex WHERE multiplex.id = '%d';", multiplexId)) || !rows.next())
        return 1;
    if (multiplex) {
        multiplex->frequency = rows.integer("frequency");
        multiplex->bandwidth = rows.integer("bandwidth");
        multiplex->modulation = rows.integer("modulation");
        multiplex->symbol_rate = rows.integer("symbolrate");
        multiplex->multiplex_id = rows.integer("id");
        // The identifiers are -1 when the column is empty, because 0 is a possible identifier.
        multiplex->network_id = rows.isEmpty("nw_id") ? -1 : rows.integer("nw_id");
        multiplex->ts_id = rows.isEmpty("ts_id") ? -1 : rows.integer("ts_id");
        multiplex->on_id = rows.isEmpty("on_id") ? -1 : rows.integer("on_id");
        multiplex->cell_id = rows.isEmpty("cell_id") ? -1 : rows.integer("cell_id");
        multiplex->tune_offset = 0;
    }
    return 0;
}

int ruda_mpeg2_feed_multiplex_id_get(ruda_db_t* database, int component_id, int* id)
{
    if (!id)
        return 1;
    // Only the multiplex part of the feed information is wanted, so the other outputs are passed
    // as null.
    mpeg2_multiplex_info info{};
    if (ruda_mpeg2_get_feed_info(database, component_id, nullptr, nullptr, &info, nullptr, nullptr) != 0) {
        *id = -1;
        return 1;
    }
    *id = info.multiplex_id;
    return 0;
}

// The frequency must match the stored one exactly, to the hertz; there is no tolerance. When
// several rows match, the first one returned is used.
int ruda_mpeg2_get_multiplex_id(ruda_db_t* database, int frequency, int* id)
{
    Rows rows;
    if (!id || !database ||
        !rows.run(database, format("SELECT * FROM multiplex WHERE multiplex.frequency = '%d';", frequency)) ||
        !rows.next())
        return 1;
    *id = rows.integer("id");
    return 0;
}

// Gives the caller a new array with one entry for each program row of the multiplex, present or
// not.
int ruda_mpeg2_get_pmt_pids(ruda_db_t* database, const mpeg2_multiplex_info* multiplex, mpeg2_pmt_pid_entry** entries,
                            uint16_t* count)
{
    if (!multiplex || !entries || !count)
        return 1;
    *entries = nullptr;
    *count = 0;
    int multiplexId = -1;
    // The multiplex is looked up by its frequency; the multiplex_id inside the structure is not
    // used.
    if (ruda_mpeg2_get_multiplex_id(database, multiplex->frequency, &multiplexId) != 0)
        return 1;
    Rows rows;
    // No programs is a failure here, unlike the id lists, which answer 0 with an empty array.
    if (!rows.run(database, format("SELECT * FROM program WHERE program.fk_multiplex_id = '%d';", multiplexId)) ||
        rows.count() == 0)
        return 1;
    *entries = static_cast<mpeg2_pmt_pid_entry*>(ruda_mem_calloc(sizeof(mpeg2_pmt_pid_entry) * rows.count()));
    if (!*entries)
        return 1;
    while (rows.next()) {
        // The array was sized from the same row set, so the growing count cannot run past its end.
        mpeg2_pmt_pid_entry& entry = (*entries)[(*count)++];
        entry.program_number = rows.integer("program_number");
        entry.pmt_pid = rows.integer("pmt_pid");
        entry.pmt_version = rows.integer("pmt_version");
    }
    return 0;
}

// Looks for the event's text in one particular language, without falling back to another as
// TextChoice does.
int ruda_mpeg2_search_event_description(ruda_db_t* database, int events_id, const char* language, int* text_id)
{
    Rows rows;
    // Only the first three characters count, on both sides of the comparison: "eng-GB" finds a row
    // with "eng". A null language is looked up as an empty code.
    std::string code = plain(std::string(language ? language : "", 0, 3).c_str());
    // Bad arguments, a failed query and a missing text all give the same result, so a caller
    // cannot tell them apart.
    if (!text_id || !database ||
        !rows.run(database, format("SELECT * FROM events_text WHERE events_text.fk_events_id = '%d' AND "
                                   "substr(events_text.language_code, 1, 3) = '%s';",
                                   events_id, code.c_str())) ||
        !rows.next())
        return VELK_ERROR_NOT_FOUND;
    *text_id = rows.integer("id");
    return 0;
}

// Translates the broadcast's event_id, which is looked up together with its program, into the row
// id the event getters take.
int ruda_mpeg2_search_event_by_id(ruda_db_t* database, int program_id, int event_id, int* id)
{
    Rows rows;
    if (!id || !database ||
        !rows.run(database, format("SELECT * FROM events WHERE events.fk_program_id = '%d' AND events.event_id = '%d';",
                                   program_id, event_id)) ||
        !rows.next())
        return 1;
    *id = rows.integer("id");
    return 0;
}

// Applies the filter as the service list does but does not look at present, so a service can be
// playable and still be missing from that list. An unknown service gives 0.
int ruda_mpeg2_service_is_playable(ruda_db_t* database, int id)
{
    bool listed = false;
    withProgram(database, id, [&listed](const ProgramCache& c) {
        listed = isListed(static_cast<uint32_t>(c.serviceType), static_cast<uint32_t>(c.freeCaMode),
                          g_serviceFilter.load());
    });
    return listed ? 1 : 0;
}

// The type must be radio and nothing else: type 1 gives 1, while type 9, which also has bit 3,
// gives 0. An unknown service keeps type 0 and gives 0.
int ruda_mpeg2_service_is_radio(ruda_db_t* database, int id)
{
    int type = 0;
    withProgram(database, id, [&type](const ProgramCache& c) { type = c.serviceType; });
    return type == static_cast<int>(kRadio) ? 1 : 0;
}

// One video bit is enough, whatever other bits are set, so a service of type 5 counts as
// television and not as radio.
int ruda_mpeg2_service_is_tv(ruda_db_t* database, int id)
{
    int type = 0;
    withProgram(database, id, [&type](const ProgramCache& c) { type = c.serviceType; });
    return type > 0 && (type & (kMpeg2Video | kH264Video)) ? 1 : 0;
}

int ruda_mpeg2_service_is_tv_or_radio(ruda_db_t* database, int id)
{
    return ruda_mpeg2_service_is_tv(database, id) || ruda_mpeg2_service_is_radio(database, id) ? 1 : 0;
}

char* ruda_mpeg2_rating_string(int value)
{
    // Room for any int, though ratings have at most three digits.
    auto* text = static_cast<char*>(ruda_mem_calloc(12));
    // A failed allocation gives null, which the rating getters hand on as their value while still
    // answering 0.
    if (text)
        std::snprintf(text, 12, "%d", value);
    return text;
}

int ruda_mpeg2_debug_init(void)
{
    return 0;
}

}
