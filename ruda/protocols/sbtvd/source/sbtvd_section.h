/* One received section into the SI database. */
#ifndef SBTVD_SECTION_H
#define SBTVD_SECTION_H

#include "mpeg2_si_tables.h"

RUDA_EXTERN_C_BEGIN

/* Hands the section to the handler of its table: -1, or the changed row id
 * that the NIT and EIT handlers answer. Sections that are too short, longer
 * than their buffer, or fail their CRC are skipped with a log line. */
int ruda_sbtvd_store_section(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length,
                             int receiver_word, velk_section_filter* filter);
/* The same for a section the demultiplexer delivered: it passed the CRC
 * check there, which is not repeated. */
int ruda_sbtvd_store_demuxed_section(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section,
                                     int length, int receiver_word, velk_section_filter* filter);
/* Each kind of fault is logged once per table id; each start of the provider
 * logs its own first ones again. */
void ruda_sbtvd_section_faults_reset(void);

RUDA_EXTERN_C_END

#endif
