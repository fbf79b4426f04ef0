/* Standard Base64 (RFC 4648 alphabet, '=' padding). */
#ifndef RUDA_BASE64_H
#define RUDA_BASE64_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

/* The encoded size of length bytes (without a terminating zero). */
size_t ruda_base64_encoded_size(size_t length);
/* Encodes length bytes into output, not zero-terminated. *output_length holds
 * the room of output on entry and the encoded length on return;
 * RUDA_ERROR_TOO_LONG when the room is too small. */
int ruda_base64_encode_array(const unsigned char* bytes, size_t length, char* output, int* output_length);
/* Decodes length characters of text (whitespace around the text is ignored);
 * *output_length holds the room of output on entry and the decoded length on
 * return. RUDA_ERROR for text that is not Base64. */
int ruda_base64_decode(const char* text, size_t length, unsigned char* output, int* output_length);

RUDA_EXTERN_C_END

#endif
