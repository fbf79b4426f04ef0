/* Row operations shared by the table handlers. Each answers 0 on success
 * and 1 on failure or when nothing was found; -1 stands for "not given" in
 * ids, versions and frequencies, and for "any" in lookups. */
#ifndef MPEG2_SI_ROWS_H
#define MPEG2_SI_ROWS_H

#include "ruda_db.h"
#include "ruda_list.h"

RUDA_EXTERN_C_BEGIN

/* By frequency when one is given, else by ts id, else among all rows: the
 * first multiplex that matches every given key. */
int _search_multiplex(ruda_db_t* database, int network_id, int cell_id, int ts_id, int on_id, int frequency, int* id);
/* network_name: broadcast bytes (name_length of them), converted on storing. */
int _insert_multiplex(ruda_db_t* database, int network_id, int cell_id, int ts_id, int on_id, int frequency,
                      int bandwidth, int modulation, int symbol_rate, const uint8_t* network_name, int name_length,
                      int pat_version, int* id);
int _update_multiplex(ruda_db_t* database, int id, int network_id, int cell_id, int ts_id, int on_id, int frequency,
                      const uint8_t* network_name, int name_length, int pat_version);

int ruda_mpeg2_search_program(ruda_db_t* database, int multiplex_id, int program_number, int* id);
/* names: mpeg2_name_element list or null. */
int _insert_program(ruda_db_t* database, int multiplex_id, int program_number, int pmt_pid, const ruda_list_t* names,
                    int free_ca_mode, int present, int* id);
/* names: the program record (its first element) and the names to add; null
 * for none. Writes every other argument that is not -1 (present only when
 * 1); names are added in languages the program has none in, never rewritten. */
int ruda_mpeg2_update_program(ruda_db_t* database, int id, int multiplex_id, int program_number, int pmt_pid,
                              int pcr_pid, const ruda_list_t* names, int free_ca_mode, int pmt_version, int present,
                              int parental_rating);

/* A stream with a component tag is found by its tag and stream type (audio
 * type -1: any); a stream without one (tag -1) by its PID and stream type,
 * so that each untagged stream keeps a component of its own. */
int _search_component(ruda_db_t* database, int program_id, int stream_type, int pid, int tag, const char* language,
                      int audio_type, int unused, int* id);
/* 1 when the first component with the tag has another stream type or PID;
 * 0 (with its id) otherwise, when no component has the tag or an argument is -1. */
int _component_changed(ruda_db_t* database, int program_id, int stream_type, int tag, int pid, int* id);
/* subtitlings: mpeg2_subtitling_element list or null. */
int _insert_component(ruda_db_t* database, int program_id, int stream_type, int pid, int tag, const char* language,
                      int audio_type, const ruda_list_t* subtitlings, int* id);
int _update_component(ruda_db_t* database, int id, int stream_type, int pid, int tag, const char* language,
                      int audio_type, const ruda_list_t* subtitlings, int present);

RUDA_EXTERN_C_END

#endif
