/*
 * Makes one block of key stream by encrypting a counter block with AES-128; combining it with the
 * data is left to the caller. The key is set anew on each call, so the reused context ties no
 * thread to one key.
 */
#include "ruda_crypt.h"

#include <openssl/evp.h>

#include "ruda_debug.h"

extern "C" {

int ruda_crypt_isma_cipher(const uint8_t* counter, uint8_t* key_stream, const uint8_t* key)
{
    if (!counter || !key_stream || !key)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // A context per thread: the depacketisers of several streams cipher at once.
    thread_local struct Context {
        EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
        ~Context() { EVP_CIPHER_CTX_free(cipher); }
    } context;
    int written = 0;
    if (!context.cipher || EVP_EncryptInit_ex(context.cipher, EVP_aes_128_ecb(), nullptr, key, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.cipher, 0) != 1 ||
        EVP_EncryptUpdate(context.cipher, key_stream, &written, counter, RUDA_CRYPT_ISMA_BLOCK_SIZE) != 1 ||
        written != RUDA_CRYPT_ISMA_BLOCK_SIZE) {
        ruda_debug_log("ruda_crypt_isma_cipher: AES-128 failed");
        return RUDA_ERROR;
    }
    return RUDA_OK;
}

}
