#include "mpeg2_si_schema.h"

#include <string>

namespace {

// Every lookup of a handler or a guide query is by a parent's id; without
// these a week of guide makes each lookup walk every event.
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS program_by_multiplex ON program (fk_multiplex_id);",
    "CREATE INDEX IF NOT EXISTS program_text_by_program ON program_text (fk_program_id);",
    "CREATE INDEX IF NOT EXISTS component_by_program ON component (fk_program_id);",
    "CREATE INDEX IF NOT EXISTS component_subtitling_by_component ON component_subtitling (fk_component_id);",
    "CREATE INDEX IF NOT EXISTS events_by_program ON events (fk_program_id, event_id);",
    "CREATE INDEX IF NOT EXISTS events_by_start ON events (start_time);",
    "CREATE INDEX IF NOT EXISTS events_text_by_event ON events_text (fk_events_id);",
};

// What ISDB-T broadcasts add to a multiplex: its delivery descriptor (area
// code, guard interval, transmission mode, frequencies in Hz separated by
// commas) and the local time offset of its TOT (seconds east of UTC, NULL
// until one came). A table of its own, so that databases made before it
// only gain it.
const char* const kAdditions[] = {
    "CREATE TABLE IF NOT EXISTS multiplex_terrestrial (id UNSIGNED INTEGER AUTOINCREMENT,fk_multiplex_id UNSIGNED "
    "INTEGER,area_code UNSIGNED INTEGER,guard_interval UNSIGNED INTEGER,transmission_mode UNSIGNED "
    "INTEGER,frequencies TEXT,local_time_offset INTEGER);",
    "CREATE INDEX IF NOT EXISTS multiplex_terrestrial_by_multiplex ON multiplex_terrestrial (fk_multiplex_id);",
    // And to a service: 1 for a partial-reception (one-segment) service, as
    // the NIT's partial reception descriptor or the SDT's service type 0xC0
    // marks it.
    "CREATE TABLE IF NOT EXISTS program_terrestrial (id UNSIGNED INTEGER AUTOINCREMENT,fk_program_id UNSIGNED "
    "INTEGER,partial_reception UNSIGNED INTEGER);",
    "CREATE INDEX IF NOT EXISTS program_terrestrial_by_program ON program_terrestrial (fk_program_id);",
    // A row while a scan runs (see ruda_mpeg2_scan_begin).
    "CREATE TABLE IF NOT EXISTS scan_unfinished (started INTEGER);",
    // The guide's window of time: each service's events by start time.
    "CREATE INDEX IF NOT EXISTS events_by_program_start ON events (fk_program_id, start_time);",
    // A service by its number in a multiplex, as each EIT section asks
    // (the number first: lookups by the multiplex alone keep their index).
    "CREATE INDEX IF NOT EXISTS program_by_number ON program (program_number, fk_multiplex_id);",
};

void run(ruda_db_t* database, const char* statement)
{
    ruda_db_result_t* result = nullptr;
    ruda_db_execute(database, statement, &result);
    ruda_db_result_free(result);
}

}

extern "C" {

const char* const mpeg2_schema[] = {
    "CREATE TABLE state (id UNSIGNED INTEGER AUTOINCREMENT,fk_component_id UNSIGNED INTEGER,frequency UNSIGNED "
    "INTEGER,handle UNSIGNED INTEGER,psisi_timestamp INTEGER,time_offset INTEGER,file_location TEXT);",
    "CREATE TABLE program (id UNSIGNED INTEGER AUTOINCREMENT,fk_multiplex_id UNSIGNED INTEGER,program_number "
    "UNSIGNED INTEGER,pmt_pid UNSIGNED INTEGER,pcr_pid UNSIGNED INTEGER,service_type UNSIGNED "
    "INTEGER,logical_channel_number UNSIGNED INTEGER,channel_id TEXT,pmt_version UNSIGNED INTEGER,present UNSIGNED "
    "INTEGER,free_ca_mode UNSIGNED INTEGER,parental_rating UNSIGNED INTEGER,source_id UNSIGNED INTEGER);",
    "CREATE TABLE program_text (id UNSIGNED INTEGER AUTOINCREMENT,fk_program_id UNSIGNED INTEGER,language_code "
    "TEXT,name TEXT,provider_name TEXT);",
    "CREATE TABLE component_subtitling (id UNSIGNED INTEGER AUTOINCREMENT,fk_component_id UNSIGNED "
    "INTEGER,language_code TEXT,subtitling_type UNSIGNED INTEGER,composition_page_id UNSIGNED "
    "INTEGER,ancillary_page_id UNSIGNED INTEGER);",
    "CREATE TABLE component (id UNSIGNED INTEGER AUTOINCREMENT,fk_program_id UNSIGNED INTEGER,component_tag UNSIGNED "
    "INTEGER,pid UNSIGNED INTEGER,stream_type UNSIGNED INTEGER,component_type UNSIGNED INTEGER,audio_type UNSIGNED "
    "INTEGER,present UNSIGNED INTEGER,language_code TEXT,description TEXT);",
    "CREATE TABLE multiplex (id UNSIGNED INTEGER AUTOINCREMENT,frequency UNSIGNED INTEGER,bandwidth UNSIGNED "
    "INTEGER,nw_id UNSIGNED INTEGER,cell_id UNSIGNED INTEGER,ts_id UNSIGNED INTEGER,on_id UNSIGNED "
    "INTEGER,eit_timestamp INTEGER,psi_timestamp INTEGER,pat_version UNSIGNED INTEGER,sdt_version UNSIGNED "
    "INTEGER,nit_version UNSIGNED INTEGER,quality UNSIGNED INTEGER,is_valid UNSIGNED INTEGER,mgt_version UNSIGNED "
    "INTEGER,vct_pid UNSIGNED INTEGER);",
    "CREATE TABLE multiplex_text (id UNSIGNED INTEGER AUTOINCREMENT,fk_multiplex_id UNSIGNED INTEGER,language_code "
    "TEXT,network_name TEXT);",
    "CREATE TABLE events (id UNSIGNED INTEGER AUTOINCREMENT,fk_program_id UNSIGNED INTEGER,event_id UNSIGNED "
    "INTEGER,start_time INTEGER,end_time INTEGER,parental_rating UNSIGNED INTEGER,running_status UNSIGNED "
    "INTEGER,eit_version UNSIGNED INTEGER,section_number UNSIGNED INTEGER,table_id UNSIGNED INTEGER);",
    "CREATE TABLE events_text (id UNSIGNED INTEGER AUTOINCREMENT,fk_events_id UNSIGNED INTEGER,language_code "
    "TEXT,name TEXT,description TEXT);",
    "CREATE TABLE atsc_mgt (id UNSIGNED INTEGER AUTOINCREMENT,fk_multiplex_id UNSIGNED INTEGER,eit_pid UNSIGNED "
    "INTEGER,ett_pid  UNSIGNED INTEGER,rtt_pid UNSIGNED INTEGER);",
};

const int mpeg2_schema_num_tables = 10;

int mpeg2_si_create_tables(ruda_db_t* database, const char* const* schema, int count)
{
    // Also run on a database made before: only the missing tables are made.
    const std::string create = "CREATE TABLE ";
    for (int i = 0; i < count; ++i) {
        std::string statement = schema[i];
        if (statement.compare(0, create.size(), create) == 0)
            statement.insert(create.size(), "IF NOT EXISTS ");
        run(database, statement.c_str());
    }
    for (const char* index : kIndexes)
        run(database, index);
    return mpeg2_si_add_tables(database);
}

int mpeg2_si_add_tables(ruda_db_t* database)
{
    for (const char* statement : kAdditions)
        run(database, statement);
    return 0;
}

int ruda_mpeg2_create_db(ruda_db_t* database)
{
    return mpeg2_si_create_tables(database, mpeg2_schema, mpeg2_schema_num_tables);
}

}
