/* The PSI/SI table handlers: each turns one section (or, for the EIT, a run
 * of sections of one table) into rows of the SI database. They run on the
 * provider task's thread only. */
#ifndef MPEG2_SI_TABLES_H
#define MPEG2_SI_TABLES_H

#include "ruda_db.h"
#include "velk_interface.h"

RUDA_EXTERN_C_BEGIN

/* The stream type of the component that stands for a service's clock when
 * its PCR travels on a PID without an elementary stream (0 is reserved for
 * streams, so no stream has it). */
#define MPEG2_SI_PCR_STREAM_TYPE 0

/* The end_time of an event whose duration was not known (a live event). */
#define MPEG2_SI_UNKNOWN_END (-1)

/* What every handler knows of the multiplex being received. -1: none or not
 * yet known. The tuned frequency is frequency + tune_offset. */
typedef struct mpeg2_multiplex_info {
    int32_t owner;           /* travels with the PMT report and the services-changed event */
    int32_t frequency;       /* Hz as listed */
    int32_t tune_offset;     /* Hz */
    int32_t bandwidth;       /* Hz */
    int32_t locked;
    int32_t multiplex_id;    /* row id */
    int32_t network_id;
    int32_t cell_id;
    int32_t ts_id;
    int32_t on_id;
    int32_t modulation;
    int32_t symbol_rate;
    int32_t task_id;         /* where the PMT handler posts its report; 0: nowhere */
} mpeg2_multiplex_info;

/* Frequency and tune offset of the information as the stored frequency. */
int mpeg2_multiplex_info_tuned_frequency(const mpeg2_multiplex_info* info);

/* Each answers -1 unless stated. */
int ruda_mpeg2_handle_pat(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length);
int ruda_mpeg2_handle_pmt(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length,
                          int pid);
/* The multiplex row id, or -1 when the section was not taken. */
int ruda_mpeg2_handle_nit(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length,
                          int receiver_word, velk_section_filter* filter);
/* 1 on failure, else 0. */
int ruda_mpeg2_handle_sdt(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length,
                          velk_section_filter* filter);
/* The program row id when events were stored or rewritten, else -1. */
int ruda_mpeg2_handle_eit(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length);
/* 1 when the buffer's first section is an EIT section stored before with
 * its version (nothing to do for it), else 0. Reads no database. */
int ruda_mpeg2_eit_section_known(const uint8_t* section, int length);
int ruda_mpeg2_handle_tdt(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length);
/* Tables without a use here: answer 0. */
int ruda_mpeg2_handle_bit(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length);
int ruda_mpeg2_handle_cdt(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length);

/* The EIT handler's rewrite of a stored event. */
int ruda_mpeg2_update_event(ruda_db_t* database, int events_id, int event_id, int start_time, int end_time,
                            int parental_rating, int running_status, int eit_version, int section_number,
                            int table_id);

/* Seconds since the epoch of a Modified Julian Date and a BCD time of day;
 * 1 when the BCD digits are not valid. */
int mpeg2_si_mjd_bcd_to_time(uint16_t mjd, uint32_t bcd_time, int64_t* seconds);

/* TOT: the broadcast's time, and the local time offset of the received
 * multiplex's events where a local time offset descriptor gives one. */
int ruda_mpeg2_handle_tot(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length);

RUDA_EXTERN_C_END

#ifdef __cplusplus
#include "mpeg2_si_sql.h"

/* The multiplex's row of ISDB-T additions is written with these values (made
 * when missing); 1 on a database failure. */
int mpeg2_si_store_terrestrial(ruda_db_t* database, int multiplex_id, const mpeg2_si::RowValues& assignments);

/* Marks the service of that multiplex and number as a partial-reception
 * (one-segment) service; 1 when there is no such service or on a database
 * failure. */
int mpeg2_si_mark_partial_reception(ruda_db_t* database, int multiplex_id, int service_id);
#endif

#endif
