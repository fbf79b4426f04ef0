/* The XML sidecar beside each recording's transport-stream file: it repeats
 * the recording's rows so that "recorder.dat" can be rebuilt from the
 * recordings path. */
#ifndef RECORDER_XML_PARSER_H
#define RECORDER_XML_PARSER_H

#include "ruda_db.h"

RUDA_EXTERN_C_BEGIN

/* Writes (replaces) the sidecar of the recording; 0 written, 1 not. */
int ruda_recorder_export_recording_to_xml(ruda_db_t* database, uint32_t handle);
/* Adds the recording a sidecar describes, unless it is in the database
 * already; 0 imported or present, 1 otherwise (logged). */
int ruda_recorder_import_recording_from_xml(ruda_db_t* database, const char* path);
/* Imports every sidecar under the recordings path; 1 when that path is not
 * set. */
int ruda_recorder_build_database(ruda_db_t* database);

RUDA_EXTERN_C_END

#endif
