/* Text helpers. */
#ifndef RUDA_STRING_H
#define RUDA_STRING_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

/* *copy becomes a new copy of text, released with free or ruda_mem_free.
 * A null text gives RUDA_ERROR_INVALID_ARGUMENT and *copy null. */
int ruda_string_duplicate(char** copy, const char* text);

/* Converts length bytes of broadcast text in the named character set to a new
 * zero-terminated UTF-8 text in *utf8 (freed with ruda_mem_free). Names:
 * "ISO 8859-1" to "ISO 8859-15", "ISO 10646-1", "KSX1001-2004",
 * "GB-2312-1980", "UTF16-BE", "UTF-8". Leading character-set selector bytes
 * (a first byte below 0x20) are skipped; bytes that are not valid in the set
 * become U+FFFD. A name the system cannot convert (such as "ISO 8859-12")
 * answers RUDA_ERROR_NOT_FOUND and *utf8 null. */
int ruda_string_to_utf8(const char* charset, const uint8_t* bytes, size_t length, char** utf8);

RUDA_EXTERN_C_END

#endif
