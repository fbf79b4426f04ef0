/* The tables of the SI database. */
#ifndef MPEG2_SI_SCHEMA_H
#define MPEG2_SI_SCHEMA_H

#include "ruda_db.h"

RUDA_EXTERN_C_BEGIN

/* A layout that nothing creates: program with a source id, multiplex without
 * modulation and symbol rate, and a table of ATSC guide PIDs. */
extern const char* const mpeg2_schema[];
extern const int mpeg2_schema_num_tables;
int ruda_mpeg2_create_db(ruda_db_t* database);

/* Runs the count CREATE TABLE statements in order, then makes the indexes
 * that the handlers' and guide queries' lookups need; failures are ignored. */
int mpeg2_si_create_tables(ruda_db_t* database, const char* const* schema, int count);
/* Makes the tables that later versions added, where they are missing; run
 * whenever the provider takes a database. */
int mpeg2_si_add_tables(ruda_db_t* database);

RUDA_EXTERN_C_END

#endif
