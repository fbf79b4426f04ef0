/* The virtual tuner stick behind the chip library's calls: a folder of
 * transport-stream files, one per multiplex, named by the centre frequency in
 * Hz ("497142857.ts"). A tune within 500 kHz of a file's frequency locks and
 * the file's bytes flow, looping at the end; any other tune does not lock.
 *
 * Settings (environment, read when the library starts):
 *   ORVIK_VIRTUAL_STICK_DIR    the folder (default: "multiplexes" beside this library)
 *   ORVIK_VIRTUAL_STICK        "absent": no stick is plugged in
 *   ORVIK_VIRTUAL_STICK_SPEED  1 (default): the stream's own bit rate, from its PCR;
 *                              n: n times faster; 0: as fast as possible
 * The calls below override them at run time (tests). */
#ifndef SMS_VIRTUAL_STICK_H
#define SMS_VIRTUAL_STICK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Back to the settings: the stick plugged in, answering normally, and the
 * library's time scale 1. */
void sms_virtual_stick_reset(void);
/* The folder of multiplexes (null: the setting). Applies to the next tune. */
void sms_virtual_stick_set_folder(const char* folder);
/* Plugs the stick in (1) or pulls it out (0); a running library reports it. */
void sms_virtual_stick_set_present(int present);
/* Delivery speed: 1 the stream's bit rate, n times that, 0 as fast as possible. */
void sms_virtual_stick_set_speed(double factor);
/* The signal-to-noise figure reported while locked (default 24 dB). */
void sms_virtual_stick_set_snr(int snr);
/* With 1, tunes are answered without any lock or no-lock indication. */
void sms_virtual_stick_set_silent(int silent);
/* Each block of the stream is handed over that many milliseconds after it
 * was read (0, the default: at once), as by a data thread that a loaded
 * machine keeps waiting; a tune drops what it has not handed over yet. */
void sms_virtual_stick_set_lag(int milliseconds);
/* Waits on the library's events last scale times the time asked (tests use
 * small scales so that time-outs of seconds take milliseconds); the same as
 * sms_tuner_set_time_scale. */
void sms_virtual_stick_set_time_scale(double scale);
/* Bytes handed to the data callback since the library started. */
uint64_t sms_virtual_stick_bytes_delivered(void);

#ifdef __cplusplus
}
#endif

#endif
