/* What the EIT handler remembers between sections: the version of every
 * sub-table section it has stored, and every event it has stored. Both are
 * process-wide, rebuilt from the database when the provider starts running,
 * and touched by the provider task only. */
#ifndef MPEG2_SI_EVENTS_STATE_H
#define MPEG2_SI_EVENTS_STATE_H

#include "ruda_db.h"

RUDA_EXTERN_C_BEGIN

/* Initialises the lock, then rebuilds both records from the database (null:
 * both end empty). */
int ruda_mpeg2_events_init_state(ruda_db_t* database);
/* The same rebuild without initialising the lock. */
int ruda_mpeg2_events_reset_state(ruda_db_t* database);
int _init_program_event_state(void);
int _reset_eit_subtable_versions_state(ruda_db_t* database);
int _reset_program_event_state(ruda_db_t* database);

/* 1 when the section is known with that version; otherwise records the
 * version and answers 0. */
int ruda_mpeg2_events_up_to_date(int ts_id, int on_id, int service_id, int table_id, int section_number, int version);
/* The version stored for the section: 1 when known (same version), 0 when
 * unknown or another version. Does not record anything. */
int ruda_mpeg2_events_section_known(int ts_id, int on_id, int service_id, int table_id, int section_number,
                                    int version);
/* Records the section's version. */
void ruda_mpeg2_events_record_section(int ts_id, int on_id, int service_id, int table_id, int section_number,
                                      int version);
/* Records a stored event once. */
int ruda_mpeg2_events_update_state(int ts_id, int on_id, int service_id, int event_id, int start_time);

/* The program's events were stored or rewritten: its events version moves
 * on. Versions come from one process-wide count, so a version is never
 * handed out twice; a program whose events did not change since the process
 * started has version 0. Any thread may read them. */
void ruda_mpeg2_events_changed(ruda_db_t* database, int program_id);
/* The events version of each program (count entries); 0 on success. */
int ruda_mpeg2_program_events_versions_get(ruda_db_t* database, const int* program_ids, int count,
                                           uint32_t* versions);

/* The single event of the program starting then: 0 and its id, or 1 and -1. */
int _search_event_by_start_time(ruda_db_t* database, int program_id, int start_time, int* id);
/* 1 when some program has present = 0. */
int _programs_removed(ruda_db_t* database);
int _reset_programs(ruda_db_t* database, int multiplex_id);
int _reset_components(ruda_db_t* database, int program_id);

RUDA_EXTERN_C_END

#endif
