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

/* Lower-cases a zero-terminated UTF-8 text in place: the ASCII letters and the
 * Latin letters from U+00C0 to U+017E (those whose small form has the same
 * length); other characters and bytes that are no valid UTF-8 stay as they are. */
int ruda_utf8_to_lower(char* text);

RUDA_EXTERN_C_END

#endif
