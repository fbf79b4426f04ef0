/* The SBTVD forms of the programme-event getters: the guide's times are
 * broadcast local time (UTC-3), handed out as UTC; ratings map to the
 * Brazilian age classes. */
#ifndef SBTVD_METADATA_H
#define SBTVD_METADATA_H

#include "ruda_db.h"
#include "velk_interface.h"

RUDA_EXTERN_C_BEGIN

/* Seconds added to the broadcast's local times. */
#define SBTVD_TIME_OFFSET 10800

int ruda_sbtvd_program_event_start_time_get(ruda_db_t* database, int id, void* value);
int ruda_sbtvd_program_event_end_time_get(ruda_db_t* database, int id, void* value);
int ruda_sbtvd_program_event_start_time_string_get(ruda_db_t* database, int id, void* value);
int ruda_sbtvd_program_event_end_time_string_get(ruda_db_t* database, int id, void* value);
/* (r AND 15) * 2 + 6 for a rating byte r > 1 ("10" to "18"), "0" otherwise. */
int ruda_sbtvd_program_event_parental_rating_get(ruda_db_t* database, int id, void* value);
int ruda_sbtvd_service_parental_rating_get(ruda_db_t* database, int id, void* value);

/* The events of the programs that overlap [from, to) in UTC, as the time
 * getters above answer them. */
int ruda_sbtvd_program_events_window_get(ruda_db_t* database, const int* program_ids, int program_count, int from,
                                         int to, int** ids, int* per_program, int* count);

/* Makes the provider's service-guide record and registers it (interface 2):
 * 1 for a null output, 5 without memory. */
int _init_esg_interface(velk_esg_interface** record);

RUDA_EXTERN_C_END

#endif
