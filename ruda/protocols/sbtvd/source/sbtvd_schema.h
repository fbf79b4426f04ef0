/* The tables of the SBTVD service database. */
#ifndef SBTVD_SCHEMA_H
#define SBTVD_SCHEMA_H

#include "ruda_db.h"

RUDA_EXTERN_C_BEGIN

extern const char* const sbtvd_schema[];
extern const int sbtvd_schema_num_tables;

/* Makes the tables a provider database lacks and drops the half channel
 * list of a scan that was cut short (the service-guide record's create_db);
 * failures are ignored, 0. */
int ruda_sbtvd_create_db(ruda_db_t* database);

RUDA_EXTERN_C_END

#endif
