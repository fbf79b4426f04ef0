/*
 * Remembers in memory which EIT sections were already taken and which events are stored, so that a
 * repeated section is recognised without a database query. Both collections are rebuilt from the
 * events table by the reset functions and then extended while sections are handled: a section is
 * looked up first and recorded with its version once its events are stored. Separately, each
 * program gets a change number that clients poll to learn whether its events changed. The
 * remaining functions are small queries and updates on the event, program and component tables.
 */
#include "mpeg2_si_events_state.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_set>

#include "mpeg2_si_sql.h"

using namespace mpeg2_si;

namespace {

using SectionKey = std::tuple<int, int, int, int, int>; // ts id, original network id, service id, table id, section
using EventKey = std::tuple<int, int, int, int, int>;   // ts id, original network id, service id, event id, start

// The standard library has no hash for tuples. Each part is mixed in by xor and multiplication, so
// the same numbers in another order hash differently. A collision only costs time, as the set
// still compares whole keys.
struct EventKeyHash {
    size_t operator()(const EventKey& key) const
    {
        uint64_t h = 1469598103934665603ull;
        for (int part : {std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key), std::get<4>(key)})
            h = (h ^ static_cast<uint32_t>(part)) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

struct EventsState {
    // Held by ruda_mpeg2_events_reset_state while it rebuilds both collections.
    std::mutex rebuild;
    // The last version taken of each section; a newer version replaces it under the same key.
    std::map<SectionKey, int> versions;
    // Every event stored, added to for each event of a section: a hash set,
    // as a week of guide is thousands of them.
    std::unordered_set<EventKey, EventKeyHash> events;
};

EventsState& state()
{
    static EventsState instance;
    return instance;
}

// Read by the guide's client on its own thread, hence a lock of their own.
struct EventsVersions {
    std::mutex lock;
    // One counter shared by all programs. It is raised before use, so 0 is free to mean that no
    // change was noted.
    uint32_t last = 0;
    // Keyed by database as well, because equal program ids in two databases are different
    // programs.
    std::map<std::pair<ruda_db_t*, int>, uint32_t> programs;
};

EventsVersions& eventsVersions()
{
    static EventsVersions instance;
    return instance;
}

}

extern "C" {

// Makes the first call of state(), which constructs the shared instance.
int _init_program_event_state(void)
{
    state();
    return 0;
}

int _reset_eit_subtable_versions_state(ruda_db_t* database)
{
    EventsState& s = state();
    // Cleared before anything can fail: without a database, or after a failed query, nothing
    // counts as known and sections are simply taken again.
    s.versions.clear();
    if (!database)
        return 0;
    Rows rows;
    if (!rows.run(database, "SELECT multiplex.ts_id AS ts_id, multiplex.on_id AS on_id, program.program_number AS "
                            "service_id, events.table_id AS table_id, events.section_number AS section_number, "
                            "events.eit_version AS eit_version FROM multiplex JOIN program ON program.fk_multiplex_id "
                            "= multiplex.id JOIN events ON events.fk_program_id = program.id ORDER BY multiplex.id, "
                            "program.id, events.id;"))
        return 1;
    // Events of one section share a key, so the row with the highest event row id decides its
    // version; this is what the ORDER BY is for. Sections that left no event rows are not restored
    // and will be handled once more.
    while (rows.next()) {
        SectionKey key{rows.integer("ts_id"), rows.integer("on_id"), rows.integer("service_id"),
                       rows.integer("table_id"), rows.integer("section_number")};
        // Drops the table id from the top byte: 0x50000007 becomes 7, the form in which sections
        // are compared.
        s.versions[key] = rows.integer("eit_version") & 0x1F;
    }
    return 0;
}

int _reset_program_event_state(ruda_db_t* database)
{
    EventsState& s = state();
    s.events.clear();
    if (!database)
        return 0;
    Rows rows;
    if (!rows.run(database, "SELECT multiplex.ts_id AS ts_id, multiplex.on_id AS on_id, program.program_number AS "
                            "service_id, events.event_id AS event_id, events.start_time AS start_time FROM multiplex "
                            "JOIN program ON program.fk_multiplex_id = multiplex.id JOIN events ON "
                            "events.fk_program_id = program.id;"))
        return 1;
    while (rows.next())
        s.events.emplace(rows.integer("ts_id"), rows.integer("on_id"), rows.integer("service_id"),
                         rows.integer("event_id"), rows.integer("start_time"));
    return 0;
}

int ruda_mpeg2_events_reset_state(ruda_db_t* database)
{
    // Both rebuilds run under one lock, and the second runs even if the first failed; either
    // failure gives 1.
    std::lock_guard<std::mutex> lock(state().rebuild);
    int versions = _reset_eit_subtable_versions_state(database);
    int events = _reset_program_event_state(database);
    return versions || events ? 1 : 0;
}

int ruda_mpeg2_events_init_state(ruda_db_t* database)
{
    _init_program_event_state();
    return ruda_mpeg2_events_reset_state(database);
}

int ruda_mpeg2_events_section_known(int ts_id, int on_id, int service_id, int table_id, int section_number, int version)
{
    const auto& versions = state().versions;
    auto found = versions.find(SectionKey{ts_id, on_id, service_id, table_id, section_number});
    // Another version under the same key means new content, so it counts as not known.
    return found != versions.end() && found->second == version ? 1 : 0;
}

void ruda_mpeg2_events_record_section(int ts_id, int on_id, int service_id, int table_id, int section_number,
                                      int version)
{
    state().versions[SectionKey{ts_id, on_id, service_id, table_id, section_number}] = version;
}

// Tests and records in one step, so a second call with the same values answers 1. As it records
// before anything is stored, the EIT handler uses the two separate functions, which lets a failed
// section be retried.
int ruda_mpeg2_events_up_to_date(int ts_id, int on_id, int service_id, int table_id, int section_number, int version)
{
    if (ruda_mpeg2_events_section_known(ts_id, on_id, service_id, table_id, section_number, version))
        return 1;
    ruda_mpeg2_events_record_section(ts_id, on_id, service_id, table_id, section_number, version);
    return 0;
}

int ruda_mpeg2_events_update_state(int ts_id, int on_id, int service_id, int event_id, int start_time)
{
    // An event already in the set is left as it is.
    state().events.emplace(ts_id, on_id, service_id, event_id, start_time);
    return 0;
}

void ruda_mpeg2_events_changed(ruda_db_t* database, int program_id)
{
    EventsVersions& v = eventsVersions();
    std::lock_guard<std::mutex> lock(v.lock);
    // After changes to programs 5, 9 and 5 the numbers are 3 for program 5 and 2 for program 9. A
    // client only has to compare a number with the one it saw last.
    v.programs[{database, program_id}] = ++v.last;
}

// Fills versions[i] for program_ids[i], so both arrays need room for count entries. All are read
// under one lock and thus belong to the same moment; a program without a noted change gets 0.
int ruda_mpeg2_program_events_versions_get(ruda_db_t* database, const int* program_ids, int count,
                                           uint32_t* versions)
{
    if (!database || !program_ids || !versions || count < 0)
        return 1;
    EventsVersions& v = eventsVersions();
    std::lock_guard<std::mutex> lock(v.lock);
    for (int i = 0; i < count; ++i) {
        auto found = v.programs.find({database, program_ids[i]});
        versions[i] = found != v.programs.end() ? found->second : 0;
    }
    return 0;
}

int _search_event_by_start_time(ruda_db_t* database, int program_id, int start_time, int* id)
{
    if (id)
        *id = -1;
    Rows rows;
    if (!database || !rows.run(database, format("SELECT * FROM events WHERE events.fk_program_id = '%d' AND "
                                                "events.start_time = '%d';",
                                                program_id, start_time)))
        return 1;
    // Only a single match is accepted. With none or several events at that start time the answer
    // is 1 and *id stays -1.
    if (rows.count() != 1 || !rows.next())
        return 1;
    if (id)
        *id = rows.integer("id");
    return 0;
}

// A failed query also answers 0, just as if no program were marked absent.
int _programs_removed(ruda_db_t* database)
{
    Rows rows;
    if (!database || !rows.run(database, "SELECT * FROM program WHERE program.present = '0';"))
        return 0;
    return rows.count() > 0 ? 1 : 0;
}

int _reset_programs(ruda_db_t* database, int multiplex_id)
{
    // The rows are kept and only marked absent. Broadcast versions run from 0 to 31, so a stored
    // -1 equals none of them.
    return execute(database, format("UPDATE program SET present = '0', pmt_version = '-1' WHERE "
                                    "program.fk_multiplex_id = '%d';",
                                    multiplex_id)) == RUDA_OK
               ? 0
               : 1;
}

int _reset_components(ruda_db_t* database, int program_id)
{
    // Marks the program's components absent without deleting their rows.
    return execute(database, format("UPDATE component SET present = '0' WHERE component.fk_program_id = '%d';",
                                    program_id)) == RUDA_OK
               ? 0
               : 1;
}

}
