/* Texts of the service information: control and emphasis codes removed, the
 * character set taken from the leading selector bytes, converted to UTF-8. */
#ifndef MPEG2_SI_TEXT_H
#define MPEG2_SI_TEXT_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

/* The name of the character set that the text's first bytes select; every
 * text without a selector is ISO 8859-15. The name is a constant. */
const char* ruda_mpeg2_detect_char_encoding(const uint8_t* text, size_t length);

/* Removes control and emphasis codes from the bytes, in place, and reduces
 * *length by the bytes removed. Answers a new zeroed block of
 * 2 * length + 1001 bytes holding the cleaned bytes (ruda_mem_free), or null
 * for a null argument or exhausted memory. */
uint8_t* ruda_mpeg2_remove_emphasis(uint8_t* bytes, int* length);

/* A new UTF-8 text (ruda_mem_free) of length bytes of broadcast text:
 * cleaned, its character set detected, converted. A text that cannot be
 * converted gives an empty text (logged); null only without memory. */
char* ruda_mpeg2_text_to_utf8(const uint8_t* bytes, size_t length);

/* The same for a name (of a service, provider, network or programme): also
 * without the control characters that the conversion lets through (U+0000 to
 * U+001F, U+007F to U+009F), which a name shown on screen, stored and used in
 * file names must not hold. */
char* ruda_mpeg2_name_to_utf8(const uint8_t* bytes, size_t length);

/* Removes those control characters from a UTF-8 text, in place. */
void ruda_mpeg2_remove_control_characters(char* text);

/* The same for a description, which keeps its lines: a line feed stays, a
 * carriage return (alone or before a line feed) becomes one line feed, a tab
 * a blank; every other control character goes. In place. */
void ruda_mpeg2_clean_description(char* text);

RUDA_EXTERN_C_END

#endif
