/* The middleware's log. */
#ifndef RUDA_DEBUG_H
#define RUDA_DEBUG_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

/* Log categories; the level is a mask of those written. */
enum ruda_debug_category {
    RUDA_DEBUG_ERROR = 1,
    RUDA_DEBUG_WARNING = 2,
    RUDA_DEBUG_INFO = 4,
    RUDA_DEBUG_TRACE = 64,
    RUDA_DEBUG_VERBOSE = 128
};

/* Sets the mask of written categories (-65: all but trace; -129: all but verbose). */
void ruda_debug_set_level(int level);
int ruda_debug_get_level(void);
/* Writes one line in the error category. */
void ruda_debug_log(const char* format, ...) RUDA_PRINTF(1, 2);
/* Writes one line in the given category when the level lets it through. */
void ruda_debug_log_category(int category, const char* format, ...) RUDA_PRINTF(2, 3);

/* Receives every written line in place of standard error (null restores it). */
typedef void (*ruda_debug_sink)(int category, const char* line, void* user);
void ruda_debug_set_sink(ruda_debug_sink sink, void* user);

RUDA_EXTERN_C_END

#endif
