/*
 * Removes and repairs rows of the SI database and brackets a channel scan. Removing a service
 * works from the child rows up to the program row, collects the child ids with idsOf first and
 * stops at the first statement that fails; removing a multiplex repeats this for its programs.
 * Purging, clean-up and naming run their statements straight on the tables. Work that changes rows
 * the getters may have cached ends by dropping the metadata caches. A scan runs between
 * ruda_mpeg2_scan_begin and ruda_mpeg2_scan_end, and the mark row left between them tells
 * ruda_mpeg2_drop_unfinished_scan that the scan was cut short.
 */
#include "mpeg2_si_maintenance.h"

#include <ctime>
#include <vector>

#include "mpeg2_si_metadata.h"
#include "mpeg2_si_sql.h"
#include "ruda_debug.h"
#include "ruda_time.h"

using namespace mpeg2_si;

namespace {

// In seconds, to match the start times it is compared with: at 1700086400 the oldest start kept is
// 1700000000.
constexpr int kEventLifetime = 86400;

// Copies the ids out, so the row set is gone before the caller deletes from the tables. An empty
// list means either no rows or a failed select; only ok tells them apart.
std::vector<int> idsOf(ruda_db_t* database, const Statement& select, bool* ok)
{
    std::vector<int> ids;
    Rows rows;
    *ok = rows.run(database, select);
    while (*ok && rows.next())
        ids.push_back(rows.integer("id"));
    return ids;
}

}

extern "C" {

// The order matters: subtitling rows are found through component ids and event texts through event
// ids, so the parents may go only after their children.
int ruda_mpeg2_remove_program(ruda_db_t* database, int program_id)
{
    if (!database)
        return 1;
    bool ok = true;
    if (execute(database, format("DELETE FROM program_text WHERE program_text.fk_program_id = '%d';", program_id)))
        return 1;
    for (int component : idsOf(database, format("SELECT * FROM component WHERE component.fk_program_id = '%d';",
                                                program_id),
                               &ok)) {
        if (execute(database, format("DELETE FROM component_subtitling WHERE "
                                     "component_subtitling.fk_component_id = '%d';",
                                     component)))
            return 1;
    }
    // A failed select gives an empty list and so skips the loop; without the test of ok the
    // components would go and leave their subtitling rows behind.
    if (!ok || execute(database, format("DELETE FROM component WHERE component.fk_program_id = '%d';", program_id)))
        return 1;
    for (int event : idsOf(database, format("SELECT * FROM events WHERE events.fk_program_id = '%d';", program_id),
                           &ok)) {
        if (execute(database, format("DELETE FROM events_text WHERE events_text.fk_events_id = '%d';", event)))
            return 1;
    }
    if (!ok || execute(database, format("DELETE FROM events WHERE events.fk_program_id = '%d';", program_id)) ||
        execute(database, format("DELETE FROM program WHERE program.id = '%d';", program_id)))
        return 1;
    ruda_mpeg2_metadata_drop_caches();
    return 0;
}

int ruda_mpeg2_remove_multiplex(ruda_db_t* database, int multiplex_id)
{
    if (!database)
        return 1;
    bool ok = true;
    for (int program : idsOf(database, format("SELECT * FROM program WHERE program.fk_multiplex_id = '%d';",
                                              multiplex_id),
                             &ok)) {
        // A failure leaves the multiplex row in place, so the removal can be called again and
        // still finds the remaining programs.
        if (ruda_mpeg2_remove_program(database, program) != 0)
            return 1;
    }
    if (!ok || execute(database, format("DELETE FROM multiplex WHERE multiplex.id = '%d';", multiplex_id)))
        return 1;
    return 0;
}

// The results of the statements are not passed on: 1 means only that there was no database.
int ruda_mpeg2_cleanup_database(ruda_db_t* database)
{
    if (!database)
        return 1;
    execute(database, "DELETE FROM program WHERE program.present = '0';");
    execute(database, "DELETE FROM component WHERE component.present = '0';");
    ruda_mpeg2_metadata_drop_caches();
    return 0;
}

int ruda_mpeg2_remove_old_events(ruda_db_t* database)
{
    if (!database)
        return 1;
    time_t now = 0;
    ruda_time_get_system_time(&now);
    long long oldest = static_cast<long long>(now) - kEventLifetime;
    // The texts go first, because the inner select finds them through the event rows that the next
    // statement deletes.
    execute(database, format("DELETE FROM events_text WHERE events_text.fk_events_id IN (SELECT events.id FROM events "
                             "WHERE events.start_time < '%lld');",
                             oldest));
    execute(database, format("DELETE FROM events WHERE events.start_time < '%lld';", oldest));
    ruda_mpeg2_metadata_drop_caches();
    return 0;
}

int ruda_mpeg2_fix_database(ruda_db_t* database, int multiplex_id)
{
    // Tested before the database, so multiplex -1 gives 1 even without one, while a null database
    // with another id gives 0.
    if (multiplex_id == -1)
        return 1;
    Rows multiplex;
    // Only a multiplex whose sdt_version is still -1 goes on; one with a stored version keeps its
    // names.
    if (!database ||
        !multiplex.run(database, format("SELECT * FROM multiplex WHERE multiplex.id = '%d';", multiplex_id)) ||
        !multiplex.next() || multiplex.integer("sdt_version") != -1)
        return 0;
    // Whole megahertz, the fraction dropped: 473142857 Hz and program number 32 give the name
    // "473_32".
    int megahertz = multiplex.integer("frequency") / 1000000;
    Rows programs;
    if (!programs.run(database, format("SELECT * FROM program WHERE program.fk_multiplex_id = '%d';", multiplex_id)))
        return 0;
    while (programs.next()) {
        int programId = programs.integer("id");
        int number = programs.integer("program_number");
        Rows texts;
        if (!texts.run(database, format("SELECT * FROM program_text WHERE program_text.fk_program_id = '%d';",
                                        programId)))
            continue;
        // Only the first text row is looked at. Without a row one is inserted; when its name is
        // empty, the update writes the placeholder to every text row of the program.
        if (!texts.next())
            execute(database, format("INSERT INTO program_text (fk_program_id, name, language_code) VALUES ('%d', "
                                     "'%d_%d', 'XXX');",
                                     programId, megahertz, number));
        else if (texts.isEmpty("name"))
            execute(database, format("UPDATE program_text SET name='%d_%d', language_code='XXX' WHERE "
                                     "program_text.fk_program_id='%d';",
                                     megahertz, number, programId));
    }
    ruda_mpeg2_metadata_drop_caches();
    return 0;
}

int ruda_mpeg2_scan_begin(ruda_db_t* database)
{
    if (!database)
        return 1;
    time_t now = 0;
    ruda_time_get_system_time(&now);
    // Old marks are cleared before the new one is inserted, so repeated beginnings do not pile up
    // rows.
    execute(database, "DELETE FROM scan_unfinished;");
    int failed = execute(database, format("INSERT INTO scan_unfinished (started) VALUES ('%lld');",
                                          static_cast<long long>(now)));
    // A search lists what the multiplexes list now: a service counts again
    // only once the PAT of its multiplex, read anew, names it. What the last
    // search or the watched channels left (a service withdrawn since, one read
    // into the wrong multiplex) is not counted and goes at the next clean-up.
    failed |= execute(database, "UPDATE program SET present = '0';");
    failed |= execute(database, "UPDATE multiplex SET pat_version = '-1';");
    ruda_mpeg2_metadata_drop_caches();
    ruda_db_save(database);
    return failed ? 1 : 0;
}

int ruda_mpeg2_scan_end(ruda_db_t* database)
{
    if (!database)
        return 1;
    int failed = execute(database, "DELETE FROM scan_unfinished;");
    ruda_db_save(database);
    return failed ? 1 : 0;
}

int ruda_mpeg2_drop_unfinished_scan(ruda_db_t* database)
{
    Rows marks;
    // A failed select counts as no mark, so a database that cannot answer is not emptied.
    if (!database || !marks.run(database, "SELECT * FROM scan_unfinished;") || !marks.next())
        return 0;
    ruda_debug_log("sitables: a scan was cut short; its half channel list is dropped and a new scan is needed");
    std::vector<std::string> tables;
    Rows names;
    // Reads the table names from SQLite's own catalogue, so a table added later is emptied too.
    // The scan_unfinished table is among them, which removes the mark along with the channel list.
    // SQLite's internal tables are left out.
    if (names.run(database, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%';")) {
        while (names.next())
            tables.push_back(names.text("name"));
    }
    for (const std::string& table : tables)
        execute(database, format("DELETE FROM \"%s\";", table.c_str()));
    ruda_db_save(database);
    ruda_mpeg2_metadata_drop_caches();
    return 1;
}

}
