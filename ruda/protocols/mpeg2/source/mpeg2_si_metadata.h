/* Service-guide queries: the slots of the provider's service-guide record
 * and the attribute getters behind them. They run on the reading client's
 * thread against the database that the provider task writes. Ids, texts and
 * arrays they hand out are new blocks that the caller frees (ruda_mem_free).
 * Getters answer 0 when they produced a value. */
#ifndef MPEG2_SI_METADATA_H
#define MPEG2_SI_METADATA_H

#include "mpeg2_si_tables.h"
#include "ruda_db.h"

RUDA_EXTERN_C_BEGIN

/* Makes the two one-entry caches (a program's and an event's values) ready. */
int ruda_mpeg2_metadata_init_state(void);
/* Forgets both caches: the provider task calls it after rewriting programs or
 * events, so that no reader gets values older than the database's. */
void ruda_mpeg2_metadata_drop_caches(void);
int ruda_mpeg2_reset_event_cache(void);

/* The service filter word: bit 1 radio, 2 MPEG-2 video, 4 H.264 video,
 * 8 scrambled services; a set bit shows them. Initially 0xF. */
uint32_t ruda_mpeg2_metadata_service_filter(void);
/* Property 12 drives bit 2, 13 bit 4, 14 bit 8, 15 bit 1; hide 1 clears the
 * bit, anything else sets it. */
int ruda_mpeg2_metadata_update_service_filter(int property_id, int hide);

/* Slots of the service-guide record. */
int ruda_mpeg2_services_get(ruda_db_t* database, int** ids, int* count);
int ruda_mpeg2_program_events_get(ruda_db_t* database, int program_id, int** ids, int* count);
/* The events of the programs that overlap [from, to): stored times shifted by
 * the multiplex's local time offset where local_offsets is 1 and its TOT gave
 * one, else by absent_shift (see velk_program_events_window_get). */
int ruda_mpeg2_program_events_window_get(ruda_db_t* database, const int* program_ids, int program_count, int from,
                                         int to, int local_offsets, int absent_shift, int** ids, int* per_program,
                                         int* count);
/* The text of that query for the number of programs (its values: from, to,
 * the shift, the program ids). */
const char* ruda_mpeg2_program_events_window_sql(int program_count, int local_offsets);
int ruda_mpeg2_feeds_get(ruda_db_t* database, int ignored, int program_id, int** ids, int* count);
int ruda_mpeg2_check_services_for_conflicts(ruda_db_t* database, int program_id, int other_program_id, int* conflict);
/* Distinct three-letter codes, back to back without separators, in order of
 * first appearance: of programme texts, of audio streams, of subtitles. */
int ruda_mpeg2_available_esg_languages_get(ruda_db_t* database, char** codes, int* count);
int ruda_mpeg2_available_audio_languages_get(ruda_db_t* database, char** codes, int* count);
int ruda_mpeg2_available_subtitle_languages_get(ruda_db_t* database, char** codes, int* count);

/* Attribute getters of services (group 0). */
int ruda_mpeg2_service_logo_filename_get(ruda_db_t* database, int id, void* value);
int ruda_mpeg2_service_is_free(ruda_db_t* database, int id, void* value);
int ruda_mpeg2_service_is_protected(ruda_db_t* database, int id, void* value);
int ruda_mpeg2_service_name_get(ruda_db_t* database, int id, void* value);
int ruda_mpeg2_service_type_get(ruda_db_t* database, int id, void* value);
int ruda_mpeg2_service_source_get(ruda_db_t* database, int id, void* value);
int ruda_mpeg2_logical_channel_number_get(ruda_db_t* database, int id, void* value);
int ruda_mpeg2_service_signal_quality_get(ruda_db_t* database, int id, void* value);
int ruda_mpeg2_service_network_get(ruda_db_t* database, int id, void* value);

/* Attribute getters of programme events (group 1), times as stored. */
int ruda_mpeg2_program_event_start_time_get(ruda_db_t* database, int id, void* value);
/* The service id (program_number) of a program row. */
int ruda_mpeg2_service_id_get(ruda_db_t* database, int id, void* value);
/* 1 for a partial-reception (one-segment) service: marked so by the NIT or
 * the SDT, or numbered so (bits 4 and 3 of an ISDB-T service id both set). */
int ruda_mpeg2_service_partial_reception_get(ruda_db_t* database, int id, void* value);
/* The local time offset (seconds east of UTC) that the TOT of the event's
 * multiplex gave; 1 when the broadcast sent none. */
int ruda_mpeg2_program_event_local_offset_get(ruda_db_t* database, int id, void* value);
int ruda_mpeg2_program_event_end_time_get(ruda_db_t* database, int id, void* value);
int ruda_mpeg2_program_event_start_time_string_get(ruda_db_t* database, int id, void* value);
int ruda_mpeg2_program_event_end_time_string_get(ruda_db_t* database, int id, void* value);
int ruda_mpeg2_program_event_name_get(ruda_db_t* database, int id, void* value);
int ruda_mpeg2_program_event_description_get(ruda_db_t* database, int id, void* value);
/* The language code of the event's text that name and description come from. */
int ruda_mpeg2_program_event_language_get(ruda_db_t* database, int id, void* value);
/* r + 3 for r > 0, else 0, as a decimal text. */
int ruda_mpeg2_program_event_parental_rating_get(ruda_db_t* database, int id, void* value);
int ruda_mpeg2_service_parental_rating_get(ruda_db_t* database, int id, void* value);

/* Attribute getters of feeds (group 6). */
int ruda_mpeg2_feed_language_get(ruda_db_t* database, int id, void* value);
int ruda_mpeg2_feed_type_get(ruda_db_t* database, int id, void* value);
int ruda_mpeg2_feed_pid_get(ruda_db_t* database, int id, void* value);

/* What opening a feed needs: its PID and stream type, the multiplex it lies
 * on (tune offset 0), its program's PMT PID and whether the program is audio
 * only. 0 when component, program and multiplex exist; the outputs are filled
 * as far as reached. */
int ruda_mpeg2_get_feed_info(ruda_db_t* database, int component_id, int* pid, int* stream_type,
                             mpeg2_multiplex_info* multiplex, int* pmt_pid, int* audio_only);
int ruda_mpeg2_feed_multiplex_id_get(ruda_db_t* database, int component_id, int* id);
int ruda_mpeg2_get_multiplex_id(ruda_db_t* database, int frequency, int* id);

/* One program of a multiplex as the PMT filters need it. */
typedef struct mpeg2_pmt_pid_entry {
    int32_t program_number;
    int32_t pmt_pid;
    int32_t pmt_version;
} mpeg2_pmt_pid_entry;
int ruda_mpeg2_get_pmt_pids(ruda_db_t* database, const mpeg2_multiplex_info* multiplex, mpeg2_pmt_pid_entry** entries,
                            uint16_t* count);

/* 0 and the events_text row in that language (first three characters), else 45. */
int ruda_mpeg2_search_event_description(ruda_db_t* database, int events_id, const char* language, int* text_id);
int ruda_mpeg2_search_event_by_id(ruda_db_t* database, int program_id, int event_id, int* id);

/* 1 or 0. */
int ruda_mpeg2_service_is_playable(ruda_db_t* database, int id);
int ruda_mpeg2_service_is_radio(ruda_db_t* database, int id);
int ruda_mpeg2_service_is_tv(ruda_db_t* database, int id);
int ruda_mpeg2_service_is_tv_or_radio(ruda_db_t* database, int id);

/* A new decimal text of a rating (ruda_mem_free). */
char* ruda_mpeg2_rating_string(int value);

/* Nothing is kept for debugging. */
int ruda_mpeg2_debug_init(void);

RUDA_EXTERN_C_END

#endif
