/* The block cipher of the ISMACryp key stream. */
#ifndef RUDA_CRYPT_H
#define RUDA_CRYPT_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

#define RUDA_CRYPT_ISMA_BLOCK_SIZE 16
#define RUDA_CRYPT_ISMA_KEY_SIZE 16

/* Encrypts one 16-byte block (the counter block) with AES-128 under the
 * 16-byte key; the result is one block of key stream. */
int ruda_crypt_isma_cipher(const uint8_t* counter, uint8_t* key_stream, const uint8_t* key);

RUDA_EXTERN_C_END

#endif
