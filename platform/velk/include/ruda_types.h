/* Result codes and shared definitions of the Ruda platform layer. */
#ifndef RUDA_TYPES_H
#define RUDA_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define RUDA_EXTERN_C_BEGIN extern "C" {
#define RUDA_EXTERN_C_END }
#else
#define RUDA_EXTERN_C_BEGIN
#define RUDA_EXTERN_C_END
#endif

#if defined(__GNUC__)
#define RUDA_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define RUDA_PRINTF(fmt, args)
#endif

/* Every call answers 0 for success and a small positive code for failure. */
enum ruda_result {
    RUDA_OK = 0,
    RUDA_ERROR = 1,
    RUDA_ERROR_INVALID_ARGUMENT = 2,
    RUDA_ERROR_NO_MEMORY = 3,
    RUDA_ERROR_END = 4,          /* end of a file or of a directory walk */
    RUDA_ERROR_TOO_LONG = 6,     /* a text or path does not fit its buffer */
    RUDA_ERROR_TIMEOUT = 37,     /* a timed wait ended without a signal */
    RUDA_ERROR_NOT_FOUND = 45
};

#endif
