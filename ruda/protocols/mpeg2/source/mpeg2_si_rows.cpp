/*
 * Searches, inserts and updates the multiplex, program and component rows, along with their name
 * and subtitling rows. A table handler typically searches first, then inserts or updates depending
 * on the answer, and passes the id it got on to the next level: multiplex to program, program to
 * component. Values are collected in a RowValues and turned into one statement, where -1 usually
 * means that a column is left alone. New rows start with table versions of -1, so that the first
 * table received differs from what is stored. No state is kept between calls; everything lives in
 * the database passed in.
 */
#include "mpeg2_si_rows.h"

#include <cstring>
#include <ctime>
#include <string>

#include "mpeg2_si_descriptors.h"
#include "mpeg2_si_sql.h"
#include "ruda_time.h"

using namespace mpeg2_si;

namespace {

// Starts from 0, so that is the result if the system call does not fill in a time.
long long now()
{
    time_t seconds = 0;
    ruda_time_get_system_time(&seconds);
    return static_cast<long long>(seconds);
}

// Cuts a code to three characters and turns null into an empty string. The text must be
// terminated, because its whole length is taken before the cut.
std::string language3(const char* language)
{
    return plain(std::string(language ? language : "", 0, 3).c_str());
}

// A null list gives a null element, so loops over an optional list simply run zero times.
template <typename Element>
const Element* firstElement(const ruda_list_t* list)
{
    return list ? static_cast<const Element*>(ruda_list_first(list)) : nullptr;
}

template <typename Element>
const Element* nextElement(const Element* element)
{
    return static_cast<const Element*>(ruda_list_next(element));
}

// Reads at most three bytes, so the field needs no terminator when all three are letters.
std::string languageOf(const mpeg2_name_element* element)
{
    return std::string(element->language, strnlen(element->language, 3));
}

// Stores each entry of the list for one component. With rewrite set, an entry whose language the
// component already has replaces that row, and other languages are added; rows in languages
// missing from the list are not touched. Without it every entry is inserted with no lookup, which
// suits a component that was only just created.
int writeSubtitlings(ruda_db_t* database, int componentId, const ruda_list_t* subtitlings, bool rewrite)
{
    for (auto* entry = firstElement<mpeg2_subtitling_element>(subtitlings); entry; entry = nextElement(entry)) {
        RowValues values;
        values.number("fk_component_id", componentId)
            .text("language_code", language3(entry->language))
            .number("subtitling_type", entry->subtitling_type)
            .number("composition_page_id", entry->composition_page_id)
            .number("ancillary_page_id", entry->ancillary_page_id);
        // -1 stands for no stored row, and then the entry is inserted.
        int existing = -1;
        if (rewrite) {
            Rows rows;
            if (!rows.run(database, format("SELECT * FROM component_subtitling WHERE "
                                           "component_subtitling.fk_component_id = '%d' AND "
                                           "component_subtitling.language_code = '%s';",
                                           componentId, language3(entry->language).c_str())))
                return 1;
            if (rows.next())
                existing = rows.integer("id");
        }
        int result = existing != -1 ? execute(database, values.update("component_subtitling", existing))
                                    : insertRow(database, "component_subtitling", values, nullptr);
        if (result != 0)
            return 1;
    }
    return 0;
}

}

extern "C" {

// The query narrows the rows by one key only, and the loop then checks all the given ones. With
// frequency 474000 and ts_id 5, the query returns the rows at 474000 and the first of them with
// ts_id 5 is taken. When nothing matches, *id keeps its old value, so callers must look at the
// result first.
int _search_multiplex(ruda_db_t* database, int network_id, int cell_id, int ts_id, int on_id, int frequency, int* id)
{
    if (!database || !id)
        return 1;
    Statement select;
    if (frequency != -1)
        select = Statement("SELECT id, nw_id, cell_id, ts_id, on_id, frequency FROM multiplex WHERE "
                           "multiplex.frequency = ?;")
                     .number(frequency);
    else if (ts_id != -1)
        select = Statement("SELECT id, nw_id, cell_id, ts_id, on_id, frequency FROM multiplex WHERE "
                           "multiplex.ts_id = ?;")
                     .number(ts_id);
    else
        select = "SELECT id, nw_id, cell_id, ts_id, on_id, frequency FROM multiplex;";
    Rows rows;
    if (!rows.run(database, select))
        return 1;
    // A wanted value of -1 matches any row, including one where the column was never set.
    auto matches = [&rows](const char* column, int wanted) { return wanted == -1 || rows.integer(column) == wanted; };
    while (rows.next()) {
        if (matches("nw_id", network_id) && matches("cell_id", cell_id) && matches("ts_id", ts_id) &&
            matches("on_id", on_id) && matches("frequency", frequency)) {
            *id = rows.integer("id");
            return 0;
        }
    }
    return 1;
}

// Adds the multiplex row and, if a name is given, its multiplex_text row. The caller's id is set
// only after both are stored.
int _insert_multiplex(ruda_db_t* database, int network_id, int cell_id, int ts_id, int on_id, int frequency,
                      int bandwidth, int modulation, int symbol_rate, const uint8_t* network_name, int name_length,
                      int pat_version, int* id)
{
    if (!database)
        return 1;
    RowValues values;
    const std::pair<const char*, int> optional[] = {{"frequency", frequency}, {"bandwidth", bandwidth},
                                                    {"nw_id", network_id},    {"cell_id", cell_id},
                                                    {"ts_id", ts_id},         {"on_id", on_id}};
    // Values not given are left out of the INSERT, so those columns get the table's default
    // instead of -1.
    for (const auto& column : optional) {
        if (column.second != -1)
            values.number(column.first, column.second);
    }
    values.number("modulation", modulation).number("symbolrate", symbol_rate).number("pat_version", pat_version);
    // No table has been stored for a new multiplex yet, and -1 differs from any real version
    // number.
    values.number("sdt_version", -1).number("nit_version", -1).number("mgt_version", -1);
    // The stamp is tied to a received PAT. ruda_mpeg2_handle_pat inserts with version -1 and gets
    // its stamp from the _update_multiplex call that follows.
    if (pat_version != -1)
        values.number("psi_timestamp", now());
    int newId = -1;
    if (insertRow(database, "multiplex", values, &newId) != 0)
        return 1;
    if (network_name && name_length > 0) {
        RowValues text;
        text.number("fk_multiplex_id", newId)
            .text("network_name", broadcastName(network_name, static_cast<size_t>(name_length)));
        if (insertRow(database, "multiplex_text", text, nullptr) != 0)
            return 1;
    }
    if (id)
        *id = newId;
    return 0;
}

// Writes only the values that are given. The PAT handler passes -1 for everything but the version,
// which changes just psi_timestamp and pat_version.
int _update_multiplex(ruda_db_t* database, int id, int network_id, int cell_id, int ts_id, int on_id, int frequency,
                      const uint8_t* network_name, int name_length, int pat_version)
{
    if (!database)
        return 1;
    RowValues values;
    const std::pair<const char*, int> optional[] = {
        {"nw_id", network_id}, {"cell_id", cell_id}, {"ts_id", ts_id}, {"on_id", on_id}, {"frequency", frequency}};
    for (const auto& column : optional) {
        if (column.second != -1)
            values.number(column.first, column.second);
    }
    if (pat_version != -1) {
        values.number("psi_timestamp", now());
        // 255 renews the timestamp but keeps the stored version, while -1 leaves both alone.
        if (pat_version != 255)
            values.number("pat_version", pat_version);
    }
    // With nothing to set there is no valid UPDATE to run, but a name may still have to be stored
    // below.
    if (!values.empty() && execute(database, values.update("multiplex", id)) != 0)
        return 1;
    if (network_name && name_length > 0) {
        // The name is kept: rewritten where the multiplex has one, else added.
        std::string name = broadcastName(network_name, static_cast<size_t>(name_length));
        Rows texts;
        if (!texts.run(database, format("SELECT * FROM multiplex_text WHERE multiplex_text.fk_multiplex_id = '%d';", id)))
            return 1;
        if (!texts.next())
            return insertRow(database, "multiplex_text",
                             RowValues().number("fk_multiplex_id", id).text("network_name", name), nullptr) == 0
                       ? 0
                       : 1;
        if (execute(database, format("UPDATE multiplex_text SET network_name = '%s' WHERE "
                                     "multiplex_text.fk_multiplex_id = '%d';",
                                     name.c_str(), id)) != 0)
            return 1;
    }
    return 0;
}

int ruda_mpeg2_search_program(ruda_db_t* database, int multiplex_id, int program_number, int* id)
{
    // Unlike in _search_multiplex, -1 does not mean any multiplex here: a program number is only
    // unique within one, so the lookup fails.
    if (!database || !id || multiplex_id == -1)
        return 1;
    Rows rows;
    if (!rows.run(database, Statement("SELECT id FROM program WHERE program.program_number = ? AND "
                                      "program.fk_multiplex_id = ?;")
                                .number(program_number)
                                .number(multiplex_id)))
        return 1;
    if (!rows.next())
        return 1;
    *id = rows.integer("id");
    return 0;
}

// Takes only the first element of names, for the service type and the name. Without names, as when
// the PAT or PMT handler calls it, the service type column is left out and no program_text row is
// made.
int _insert_program(ruda_db_t* database, int multiplex_id, int program_number, int pmt_pid, const ruda_list_t* names,
                    int free_ca_mode, int present, int* id)
{
    if (!database)
        return 1;
    const auto* first = firstElement<mpeg2_name_element>(names);
    RowValues values;
    values.number("fk_multiplex_id", multiplex_id).number("program_number", program_number).number("pmt_pid", pmt_pid);
    if (first)
        values.number("service_type", first->service_type);
    values.number("free_ca_mode", free_ca_mode);
    if (present == 1)
        values.number("present", 1);
    // The first PMT must differ from the stored version, or ruda_mpeg2_handle_pmt would take it
    // for a repeat and never store the streams.
    values.number("pmt_version", -1);
    int newId = -1;
    if (insertRow(database, "program", values, &newId) != 0)
        return 1;
    if (first && first->service_name_length > 0) {
        // This name is stored without a language code. ruda_mpeg2_update_program treats that as an
        // empty language, so a later name in "eng" is added beside it, while one with no language
        // is seen as already known.
        RowValues text;
        text.number("fk_program_id", newId)
            .text("name", broadcastName(first->service_name, static_cast<size_t>(first->service_name_length)));
        if (insertRow(database, "program_text", text, nullptr) != 0)
            return 1;
    }
    if (id)
        *id = newId;
    return 0;
}

// Works in two steps: one UPDATE of the program row from the arguments and the first element of
// names, then a pass over all elements, the first included, to add missing names.
int ruda_mpeg2_update_program(ruda_db_t* database, int id, int multiplex_id, int program_number, int pmt_pid,
                              int pcr_pid, const ruda_list_t* names, int free_ca_mode, int pmt_version, int present,
                              int parental_rating)
{
    if (!database)
        return 1;
    RowValues values;
    const std::pair<const char*, int> optional[] = {{"fk_multiplex_id", multiplex_id}, {"program_number", program_number},
                                                    {"pmt_pid", pmt_pid},              {"pcr_pid", pcr_pid},
                                                    {"free_ca_mode", free_ca_mode},    {"pmt_version", pmt_version}};
    for (const auto& column : optional) {
        if (column.second != -1)
            values.number(column.first, column.second);
    }
    // Only 1 is written; any other value leaves the flag as it is, so this function cannot mark a
    // program as absent.
    if (present == 1)
        values.number("present", 1);
    if (const auto* record = firstElement<mpeg2_name_element>(names)) {
        if (record->service_type != -1)
            values.number("service_type", record->service_type);
        // An empty channel_id keeps the stored one. The length is bounded by the field's size, in
        // case it is filled to the end with no terminator.
        if (record->channel_id[0])
            values.text("channel_id", plain(std::string(record->channel_id, strnlen(record->channel_id,
                                                                                       sizeof record->channel_id))
                                                  .c_str()));
        if (record->logical_channel_number != -1)
            values.number("logical_channel_number", record->logical_channel_number);
    }
    // 0 is written like any other rating; only -1 keeps the stored one.
    if (parental_rating != -1)
        values.number("parental_rating", parental_rating);
    if (!values.empty() && execute(database, values.update("program", id)) != 0)
        return 1;

    for (auto* name = firstElement<mpeg2_name_element>(names); name; name = nextElement(name)) {
        // Elements without a name are passed over, so the record from the PMT handler, whose name
        // length is 0, changes only the service type here.
        if (name->service_name_length <= 0)
            continue;
        std::string language = plain(languageOf(name).c_str());
        // A first name stored without any language counts as one without a language.
        Rows known;
        // Stored codes are compared by their first three characters, and a missing code counts as
        // empty. One hit is enough to keep the stored name and skip this one.
        if (!known.run(database, format("SELECT * FROM program_text WHERE program_text.fk_program_id = '%d' AND "
                                        "IFNULL(substr(program_text.language_code, 1, 3), '') = '%s';",
                                        id, language.c_str())))
            return 1;
        if (known.count() > 0)
            continue;
        RowValues text;
        text.number("fk_program_id", id)
            .text("language_code", language)
            .text("name", broadcastName(name->service_name, static_cast<size_t>(name->service_name_length)))
            .text("provider_name",
                  broadcastName(name->provider_name, static_cast<size_t>(name->provider_name_length)));
        if (insertRow(database, "program_text", text, nullptr) != 0)
            return 1;
    }
    return 0;
}

// Reads all components of the program and compares them here, taking the first that fits. The
// language is not compared, so a stream that only changes its language keeps its row and gets the
// new code through _update_component.
int _search_component(ruda_db_t* database, int program_id, int stream_type, int pid, int tag, const char*, int audio_type,
                      int, int* id)
{
    if (!database || !id)
        return 1;
    Rows rows;
    if (!rows.run(database, format("SELECT * FROM component WHERE component.fk_program_id = '%d';", program_id)))
        return 1;
    while (rows.next()) {
        if (rows.integer("component_tag") != tag || rows.integer("stream_type") != stream_type)
            continue;
        // An untagged stream is told apart by PID. For a tagged one the PID is ignored and the
        // audio type must agree: tag 3 stored with audio type 0 is not found when 1 is asked for,
        // and storeStream then inserts a new row.
        bool same = tag == -1 ? rows.integer("pid") == pid
                              : audio_type == -1 || rows.integer("audio_type") == audio_type;
        if (same) {
            *id = rows.integer("id");
            return 0;
        }
    }
    return 1;
}

// Compares the first row with this tag against the stream's type and PID. A failed query also
// answers 0, the same as unchanged.
int _component_changed(ruda_db_t* database, int program_id, int stream_type, int tag, int pid, int* id)
{
    if (!database || program_id == -1 || stream_type == -1 || tag == -1 || pid == -1)
        return 0;
    Rows rows;
    if (!rows.run(database, format("SELECT * FROM component WHERE component.fk_program_id = '%d' AND "
                                   "component.component_tag = '%d';",
                                   program_id, tag)) ||
        !rows.next())
        return 0;
    if (rows.integer("stream_type") != stream_type || rows.integer("pid") != pid)
        return 1;
    if (id)
        *id = rows.integer("id");
    return 0;
}

// All columns are written as given. An untagged stream is really stored with component_tag -1, and
// _search_component relies on that value to find it again.
int _insert_component(ruda_db_t* database, int program_id, int stream_type, int pid, int tag, const char* language,
                      int audio_type, const ruda_list_t* subtitlings, int* id)
{
    if (!database)
        return 1;
    RowValues values;
    values.number("fk_program_id", program_id)
        .number("component_tag", tag)
        .number("pid", pid)
        .number("stream_type", stream_type)
        .number("audio_type", audio_type)
        .number("present", 1)
        .text("language_code", language3(language));
    int newId = -1;
    if (insertRow(database, "component", values, &newId) != 0)
        return 1;
    // The component is new and has no subtitling rows yet, so the lookup for existing ones is left
    // out.
    if (writeSubtitlings(database, newId, subtitlings, false) != 0)
        return 1;
    if (id)
        *id = newId;
    return 0;
}

// Rewrites every column listed, so callers must pass the full set: here a tag or audio type of -1
// is stored, not skipped. Only present treats -1 specially and turns it into 1.
int _update_component(ruda_db_t* database, int id, int stream_type, int pid, int tag, const char* language,
                      int audio_type, const ruda_list_t* subtitlings, int present)
{
    if (!database)
        return 1;
    RowValues values;
    values.number("component_tag", tag)
        .number("pid", pid)
        .number("stream_type", stream_type)
        .number("audio_type", audio_type)
        .number("present", present == -1 ? 1 : present)
        .text("language_code", language3(language));
    if (execute(database, values.update("component", id)) != 0)
        return 1;
    // The component may already have subtitling rows, so they are matched by language to avoid
    // adding a second row on each update.
    return writeSubtitlings(database, id, subtitlings, true);
}

}
