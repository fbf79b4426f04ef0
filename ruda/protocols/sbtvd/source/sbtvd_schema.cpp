/*
 * Defines the tables of the guide database and creates them in one call. The statements stand in
 * an array that ruda_sbtvd_create_db hands, with its length, to the shared MPEG-2 table builder.
 * Tables refer to each other through fk_ columns: programs to a multiplex, components and events
 * to a program, and texts to what they name.
 */
#include "sbtvd_schema.h"

#include "mpeg2_si_maintenance.h"
#include "mpeg2_si_schema.h"

extern "C" {

// Each comma ends one statement; the literals between commas join into a single string, so a lost
// comma would merge two tables. Getters read columns by name: parental_rating must stay in both
// program and events for the rating text.
const char* const sbtvd_schema[] = {
    "CREATE TABLE state (id UNSIGNED INTEGER AUTOINCREMENT,fk_component_id UNSIGNED INTEGER,frequency UNSIGNED "
    "INTEGER,handle UNSIGNED INTEGER,psisi_timestamp INTEGER,time_offset INTEGER,file_location TEXT);",
    "CREATE TABLE program (id UNSIGNED INTEGER AUTOINCREMENT,fk_multiplex_id UNSIGNED INTEGER,program_number "
    "UNSIGNED INTEGER,pmt_pid UNSIGNED INTEGER,pcr_pid UNSIGNED INTEGER,service_type UNSIGNED "
    "INTEGER,logical_channel_number UNSIGNED INTEGER,channel_id TEXT,pmt_version UNSIGNED INTEGER,present UNSIGNED "
    "INTEGER,free_ca_mode UNSIGNED INTEGER,parental_rating UNSIGNED INTEGER);",
    "CREATE TABLE program_text (id UNSIGNED INTEGER AUTOINCREMENT,fk_program_id UNSIGNED INTEGER,language_code "
    "TEXT,name TEXT,provider_name TEXT);",
    "CREATE TABLE component_subtitling (id UNSIGNED INTEGER AUTOINCREMENT,fk_component_id UNSIGNED "
    "INTEGER,language_code TEXT,subtitling_type UNSIGNED INTEGER,composition_page_id UNSIGNED "
    "INTEGER,ancillary_page_id UNSIGNED INTEGER);",
    "CREATE TABLE component (id UNSIGNED INTEGER AUTOINCREMENT,fk_program_id UNSIGNED INTEGER,component_tag UNSIGNED "
    "INTEGER,pid UNSIGNED INTEGER,stream_type UNSIGNED INTEGER,component_type UNSIGNED INTEGER,audio_type UNSIGNED "
    "INTEGER,present UNSIGNED INTEGER,language_code TEXT,description TEXT);",
    "CREATE TABLE multiplex (id UNSIGNED INTEGER AUTOINCREMENT,frequency UNSIGNED INTEGER,bandwidth UNSIGNED "
    "INTEGER,modulation INTEGER,symbolrate INTEGER,nw_id UNSIGNED INTEGER,cell_id UNSIGNED INTEGER,ts_id UNSIGNED "
    "INTEGER,on_id UNSIGNED INTEGER,eit_timestamp INTEGER,psi_timestamp INTEGER,pat_version UNSIGNED "
    "INTEGER,sdt_version UNSIGNED INTEGER,nit_version UNSIGNED INTEGER,quality UNSIGNED INTEGER,is_valid UNSIGNED "
    "INTEGER,mgt_version UNSIGNED INTEGER,vct_pid UNSIGNED INTEGER);",
    "CREATE TABLE multiplex_text (id UNSIGNED INTEGER AUTOINCREMENT,fk_multiplex_id UNSIGNED INTEGER,language_code "
    "TEXT,network_name TEXT);",
    "CREATE TABLE events (id UNSIGNED INTEGER AUTOINCREMENT,fk_program_id UNSIGNED INTEGER,event_id UNSIGNED "
    "INTEGER,start_time INTEGER,end_time INTEGER,parental_rating UNSIGNED INTEGER,running_status UNSIGNED "
    "INTEGER,eit_version UNSIGNED INTEGER,section_number UNSIGNED INTEGER,table_id UNSIGNED INTEGER);",
    "CREATE TABLE events_text (id UNSIGNED INTEGER AUTOINCREMENT,fk_events_id UNSIGNED INTEGER,language_code "
    "TEXT,name TEXT,description TEXT);",
};

// Must equal the number of statements above, as the builder is told the length only through this
// value.
const int sbtvd_schema_num_tables = 9;

int ruda_sbtvd_create_db(ruda_db_t* database)
{
    int result = mpeg2_si_create_tables(database, sbtvd_schema, sbtvd_schema_num_tables);
    // Runs whether or not the tables were created, and after that attempt; the caller learns only
    // the result of the creation.
    ruda_mpeg2_drop_unfinished_scan(database);
    return result;
}

}
