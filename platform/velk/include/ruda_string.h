/* Text helpers. */
#ifndef RUDA_STRING_H
#define RUDA_STRING_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

/* *copy becomes a new copy of text, released with free or ruda_mem_free.
 * A null text gives RUDA_ERROR_INVALID_ARGUMENT and *copy null. */
int ruda_string_duplicate(char** copy, const char* text);

RUDA_EXTERN_C_END

#endif
