/*
 * Turns bytes into base64 text and back through OpenSSL's block functions. Both directions take
 * the output's capacity in *output_length and replace it with the count written. They work in a
 * temporary string first, because OpenSSL writes more than the caller made room for: a terminating
 * zero when encoding, the padding positions when decoding. The caller's buffer is touched only
 * after the conversion has succeeded.
 */
#include "ruda_base64.h"

#include <cctype>
#include <openssl/evp.h>
#include <string>

extern "C" {

size_t ruda_base64_encoded_size(size_t length)
{
    // Every started group of 3 bytes takes 4 characters: 4 bytes give (4 + 2) / 3 * 4 = 8. No
    // terminator is counted.
    return (length + 2) / 3 * 4;
}

int ruda_base64_encode_array(const unsigned char* bytes, size_t length, char* output, int* output_length)
{
    if ((!bytes && length > 0) || !output || !output_length || *output_length < 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    size_t needed = ruda_base64_encoded_size(length);
    // The second test also catches a length so large that the size above wrapped round, and keeps
    // the cast to int in range.
    if (needed > static_cast<size_t>(*output_length) || length > 0x3fffffff)
        return RUDA_ERROR_TOO_LONG;
    // EVP_EncodeBlock writes a terminating zero that the caller did not ask room for.
    std::string encoded(needed + 1, '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&encoded[0]), bytes, static_cast<int>(length));
    std::copy(encoded.begin(), encoded.begin() + written, output);
    *output_length = written;
    return RUDA_OK;
}

int ruda_base64_decode(const char* text, size_t length, unsigned char* output, int* output_length)
{
    if (!text || !output || !output_length || *output_length < 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // White space is dropped at the two ends only; what remains must be whole groups of 4
    // characters.
    size_t begin = 0, end = length;
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        begin++;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        end--;
    size_t count = end - begin;
    if (count % 4 != 0 || count > 0x7ffffff0)
        return RUDA_ERROR;
    if (count == 0) {
        *output_length = 0;
        return RUDA_OK;
    }
    // Reading two characters back is in range, since count is at least 4 here. "QQ==" has padding
    // 2, so 4 / 4 * 3 - 2 = 1 byte is handed out.
    size_t padding = (text[end - 1] == '=') + (text[end - 2] == '=');
    size_t decodedSize = count / 4 * 3 - padding;
    if (decodedSize > static_cast<size_t>(*output_length))
        return RUDA_ERROR_TOO_LONG;
    // The block decoder writes the padding positions as zero bytes as well.
    std::string decoded(count / 4 * 3, '\0');
    int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&decoded[0]),
                                  reinterpret_cast<const unsigned char*>(text + begin), static_cast<int>(count));
    if (written < 0)
        return RUDA_ERROR;
    std::copy(decoded.begin(), decoded.begin() + static_cast<long>(decodedSize), output);
    *output_length = static_cast<int>(decodedSize);
    return RUDA_OK;
}

}
