/* Wall-clock time, a monotonic millisecond tick and sleeping. */
#ifndef RUDA_TIME_H
#define RUDA_TIME_H

#include <time.h>

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

/* Seconds since the epoch, moved by the offset of ruda_time_set_offset. */
int ruda_time_get_system_time(time_t* now);
/* Moves the middleware's system time by seconds from the real clock, so that
 * tests can let timeouts and timers fall due without waiting. */
void ruda_time_set_offset(int64_t seconds);
/* Milliseconds of a monotonic clock that starts at an arbitrary point. */
uint64_t ruda_time_get_tick(void);
int ruda_time_sleep(unsigned milliseconds);

/* Room for the text "YYYY-MM-DDTHH:MM:SS" and its terminating zero. */
#define RUDA_DATE_TIME_STR_SIZE 20
/* Writes the UTC date and time of t as "YYYY-MM-DDTHH:MM:SS"; an empty text and
 * RUDA_ERROR_TOO_LONG when the buffer is too small, RUDA_ERROR for a time that
 * cannot be converted. */
int ruda_time_to_date_time_str(time_t t, char* buffer, size_t size);
/* Reads a UTC text "YYYY-MM-DDTHH:MM:SS", optionally followed by "Z", into
 * *t. RUDA_ERROR_INVALID_ARGUMENT for any other text or a date or time that
 * does not exist (month 13, 31 April, hour 24); *t is then left alone. */
int ruda_time_from_date_time_str(const char* text, time_t* t);

RUDA_EXTERN_C_END

#endif
