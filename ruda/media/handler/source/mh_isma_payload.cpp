/*
 * Strips the ISMACryp header off a payload and decrypts the rest in place, with the key found by
 * the header's key indicator.
 */
#include "mh_isma_payload.h"

namespace mh {

bool decryptSingleUnit(const ruda_isma_state& state, uint8_t** data, size_t* length, FaultLog& faults)
{
    mh_bitreader reader;
    mh_bitreader_init(&reader, *data, *length);
    ruda_isma_au_header header{};
    unsigned bits = 0;
    if (ruda_isma_parse_header(&state, &reader, 0, &header, &bits) != 0) {
        faults.note("isma: payload of %zu bytes shorter than its ISMACryp header; dropped", *length);
        return false;
    }
    *data += bits / 8;
    *length -= bits / 8;
    if (!header.encrypted)
        return true;
    uint8_t key[RUDA_ISMA_KEY_SIZE];
    // On this failure data and length have already moved past the header, so the caller cannot
    // retry with them.
    if (ruda_isma_get_key(header.key_indicator, state.key_indicator_length, key) != 0)
        return false;
    ruda_isma_decrypt(*data, *length, key, state.salt, header.iv);
    return true;
}

}
