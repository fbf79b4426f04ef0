/* Keeping the SI database usable: removing services and multiplexes with
 * their rows, dropping what left the broadcast, purging old events, naming
 * services of a multiplex without a complete SDT. Provider task only. */
#ifndef MPEG2_SI_MAINTENANCE_H
#define MPEG2_SI_MAINTENANCE_H

#include "ruda_db.h"

RUDA_EXTERN_C_BEGIN

/* 0, or 1 when a statement fails (the later ones are then skipped). */
int ruda_mpeg2_remove_program(ruda_db_t* database, int program_id);
int ruda_mpeg2_remove_multiplex(ruda_db_t* database, int multiplex_id);
/* Deletes programs and components that are no longer present. */
int ruda_mpeg2_cleanup_database(ruda_db_t* database);
/* Deletes events that started more than a day ago, with their texts. */
int ruda_mpeg2_remove_old_events(ruda_db_t* database);
/* Gives every service of a multiplex whose SDT never completed a placeholder
 * name "<MHz>_<program number>"; 1 for multiplex -1, else 0. */
int ruda_mpeg2_fix_database(ruda_db_t* database, int multiplex_id);

/* A scan marks the database while it runs, so that a scan that was killed is
 * found at the next open: ruda_mpeg2_drop_unfinished_scan then empties every
 * table (no channel list rather than a half one) and answers 1; else 0. The
 * beginning also makes every service absent and every PAT unread, so that the
 * scan lists only the services the multiplexes it finds list now. */
int ruda_mpeg2_scan_begin(ruda_db_t* database);
int ruda_mpeg2_scan_end(ruda_db_t* database);
int ruda_mpeg2_drop_unfinished_scan(ruda_db_t* database);

RUDA_EXTERN_C_END

#endif
