/* Handle and result codes of the Velk API. */
#ifndef VELK_TYPES_H
#define VELK_TYPES_H

#include "ruda_types.h"

/* The middleware instance that velk_init fills; calls that do not need one take null. */
typedef struct velk_context* velk_handle;

typedef enum velk_return_code {
    VELK_OK = 0,
    VELK_ERROR = 1,                      /* failure, also no reply in time */
    VELK_ERROR_INVALID_ARGUMENT = 2,
    VELK_ERROR_NO_ITEMS = 5,
    VELK_ERROR_INSUFFICIENT_DISK_SPACE = 8,
    VELK_ERROR_CONFLICTING_TIMER = 9,
    VELK_ERROR_INVALID_TIME = 10,
    VELK_ERROR_NOT_FOUND = 45
} velk_return_code;

#endif
