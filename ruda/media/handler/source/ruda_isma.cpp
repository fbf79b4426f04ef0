/*
 * Keeps the ISMACryp keys of the open streams and decrypts access units with them. The descrambler
 * task, registered in ruda_isma_init(), opens stream entries and feeds keys through the callbacks,
 * and ruda_isma_get_key() searches those entries under the same lock. On the media side,
 * ruda_isma_parse_fmtp() sets the header layout that ruda_isma_parse_header() reads by; the IV it
 * yields and the salt then drive ruda_isma_decrypt().
 */
#include "ruda_isma.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "mh_fmtp.h"
#include "ruda_base64.h"
#include "ruda_crypt.h"
#include "ruda_debug.h"
#include "ruda_manager.h"
#include "ruda_mem.h"

// The middleware's message service, when the layer has one: the descrambler
// task is reached through it. Without it there is no task to register with.

namespace {

// Guards the key store and the count of failed lookups.
std::mutex g_keystoreLock;
// One entry per open stream, each with its own list of keys.
mh_list g_streamlist;
unsigned g_noKey = 0;

// The switch in ruda_isma_parse_fmtp() uses the positions in this table as case numbers, so the
// order here must not change alone.
const char* const kFmtpKeys[] = {
    "ISMACrypIVLength", "ISMACrypKeyIndicatorLength", "ISMACrypSalt", "ISMACrypSelectiveEncryption", "mode",
    "ISMACrypKeyIndicatorPerAU",
};

void sendEvent(int id)
{
    velk_event_data event{};
    event.id = id;
    ruda_manager_dispatch_client_event(&event, sizeof event);
}

void freeKeys(mh_list* keys)
{
    // Frees the link as if it were the whole record, which holds only while the link is the
    // record's first member. The caller must hold g_keystoreLock.
    while (keys->first) {
        mh_link* link = keys->first;
        mh_list_remove(keys, link);
        ruda_mem_free(link);
    }
}

uint64_t readIv(const uint8_t* iv)
{
    uint64_t value = 0;
    for (int i = 0; i < RUDA_ISMA_IV_SIZE; ++i)
        value = value << 8 | iv[i];
    return value;
}

void writeIv(uint64_t value, uint8_t* iv)
{
    for (int i = RUDA_ISMA_IV_SIZE - 1; i >= 0; --i) {
        iv[i] = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

// IV out = IV in + a + b, as 64-bit big-endian sums.
void calculateIv(const uint8_t* in, uint32_t a, uint32_t b, uint8_t* out)
{
    uint64_t value = readIv(in) + a;
    if (b)
        value += b;
    writeIv(value, out);
}

}

extern "C" {

int ruda_isma_init(void)
{
    auto* message = static_cast<velk_msg_descrambler_register_request*>(
        ruda_msg_alloc(VELK_MSG_DESCRAMBLER_REGISTER_REQUEST, sizeof(velk_msg_descrambler_register_request)));
    if (!message)
        return 0;
    message->init = _ismadescrambler_init_function_t;
    message->close = _ismadescrambler_close_function_t;
    message->key_callback = _ismafeed_keycallback_function_t;
    // Once posted, the message belongs to the descrambler task; only a failed post leaves it to be
    // freed here. Neither a missing message nor a failed post is reported to the caller, who gets
    // 0 in each case.
    if (ruda_msg_post(VELK_TASK_DESCRAMBLER, &message->header) != 0) {
        ruda_debug_log("isma: the descrambler task did not take the registration");
        ruda_mem_free(message);
    }
    return 0;
}

int ruda_isma_shutdown(void)
{
    return 0;
}

int ruda_drm_open_keystream(void)
{
    return 0;
}

int _ismadescrambler_init_function_t(uint32_t stream_id, ruda_isma_stream_entry** out)
{
    auto* entry = static_cast<ruda_isma_stream_entry*>(ruda_mem_calloc(sizeof(ruda_isma_stream_entry)));
    if (!entry || !out) {
        ruda_mem_free(entry);
        return 1;
    }
    entry->stream_id = stream_id;
    std::lock_guard<std::mutex> lock(g_keystoreLock);
    // From here on lookups can find the entry's keys. The pointer handed out stays valid until the
    // close callback frees the entry.
    mh_list_append(&g_streamlist, &entry->link);
    *out = entry;
    return 0;
}

int _ismadescrambler_close_function_t(ruda_isma_stream_entry* entry)
{
    if (!entry)
        return 0;
    std::lock_guard<std::mutex> lock(g_keystoreLock);
    freeKeys(&entry->keys);
    if (mh_list_remove(&g_streamlist, &entry->link) == 0)
        ruda_mem_free(entry);
    return 0;
}

int _ismafeed_keycallback_function_t(ruda_isma_stream_entry* entry, const ruda_isma_key_message* key)
{
    if (!entry || !key)
        return 0;
    // The indicator length comes with the message and sizes the copy below, so it is checked
    // against the field before anything is copied. Refused keys still return 0.
    if (key->key_indicator_length > sizeof key->key_indicator || key->key_length != RUDA_ISMA_KEY_SIZE) {
        ruda_debug_log("isma: key with indicator length %u and key length %u refused", key->key_indicator_length,
                       key->key_length);
        return 0;
    }
    auto* record = static_cast<ruda_isma_key*>(ruda_mem_calloc(sizeof(ruda_isma_key)));
    if (!record)
        return 0;
    std::memcpy(record->key, key->key, RUDA_ISMA_KEY_SIZE);
    std::memcpy(record->key_indicator, key->key_indicator, key->key_indicator_length);
    record->key_indicator_length = key->key_indicator_length;
    std::lock_guard<std::mutex> lock(g_keystoreLock);
    mh_list_append(&entry->keys, &record->link);
    // A stream keeps at most RUDA_ISMA_MAX_KEYS_PER_STREAM keys. The new one is appended first, so
    // the list is over the limit by one at most and dropping the oldest restores it.
    if (entry->keys.count > RUDA_ISMA_MAX_KEYS_PER_STREAM) {
        mh_link* oldest = entry->keys.first;
        mh_list_remove(&entry->keys, oldest);
        ruda_mem_free(oldest);
    }
    return 0;
}

int ruda_isma_parse_fmtp(ruda_isma_state* state, const char* fmtp)
{
    if (!state)
        return 1;
    std::memset(state, 0, sizeof *state);
    // The IV length that applies when the fmtp names none; the other fields start at zero.
    state->iv_length = 4;
    mh::FmtpTokens tokens(fmtp);
    std::string word, value;
    while (tokens.nextKey(&word)) {
        int key = mh::matchKey(word, kFmtpKeys, sizeof kFmtpKeys / sizeof kFmtpKeys[0]);
        // An unknown key is skipped without asking for its value, while a known key without a
        // value ends the parsing.
        if (key < 0)
            continue;
        if (!tokens.nextValue(&value))
            break;
        switch (key) {
        case 0:
            state->iv_length = static_cast<uint32_t>(mh::decimal(value));
            break;
        case 1:
            state->key_indicator_length = static_cast<uint32_t>(mh::decimal(value));
            break;
        case 2: {
            uint8_t salt[64] = {};
            int length = sizeof salt;
            // Decoded into a larger zeroed buffer, so a longer salt is cut to RUDA_ISMA_SALT_SIZE
            // and a shorter one is filled up with zeros. On a decoding error the salt stays all
            // zero and parsing goes on.
            if (ruda_base64_decode(value.c_str(), value.size(), salt, &length) == RUDA_OK)
                std::memcpy(state->salt, salt, RUDA_ISMA_SALT_SIZE);
            else
                ruda_debug_log("isma: salt \"%s\" is not base64", value.c_str());
            break;
        }
        case 3:
            state->selective_encryption = static_cast<int>(mh::decimal(value));
            break;
        case 5:
            state->key_indicator_per_au = static_cast<int>(mh::decimal(value));
            break;
        default:
            break;
        }
    }
    // Lengths beyond the header's fields cannot be read into them.
    if (state->iv_length > RUDA_ISMA_IV_SIZE || state->key_indicator_length > RUDA_ISMA_MAX_KEY_INDICATOR ||
        state->delta_iv_length > 4) {
        ruda_debug_log("isma: IV length %u or key-indicator length %u out of range; cut to the header fields",
                       state->iv_length, state->key_indicator_length);
        state->iv_length = state->iv_length > RUDA_ISMA_IV_SIZE ? RUDA_ISMA_IV_SIZE : state->iv_length;
        state->key_indicator_length = state->key_indicator_length > RUDA_ISMA_MAX_KEY_INDICATOR
                                          ? RUDA_ISMA_MAX_KEY_INDICATOR
                                          : state->key_indicator_length;
        state->delta_iv_length = 0;
        // The state has been cut to lengths the header parser can work with; 1 only tells that the
        // fmtp asked for more.
        return 1;
    }
    return 0;
}

void ruda_isma_header_follow(const ruda_isma_au_header* previous, uint32_t previous_size, ruda_isma_au_header* next)
{
    if (!previous || !next)
        return;
    // Prepares the header of the next unit in a packet: it inherits the IV and key indicator, and
    // au_offset takes the size of the unit before. ruda_isma_parse_header() adds that size to the
    // IV, so this must run before it for each unit after the first.
    std::memcpy(next->iv, previous->iv, sizeof next->iv);
    std::memcpy(next->key_indicator, previous->key_indicator, sizeof next->key_indicator);
    next->au_offset = previous_size;
}

int ruda_isma_parse_header(const ruda_isma_state* state, mh_bitreader* reader, uint32_t position,
                           ruda_isma_au_header* header, unsigned* bits)
{
    if (!state || !reader || !header)
        return 1;
    size_t start = reader->position;
    header->encrypted = 1;
    // With selective encryption a leading byte tells by its top bit whether the unit is encrypted.
    // The IV fields are read either way, which keeps the reader in step.
    if (state->selective_encryption) {
        if ((mh_bitreader_read(reader, 8) & 0x80) == 0)
            header->encrypted = 0;
    }
    if (position == 0) {
        std::memset(header->iv, 0, sizeof header->iv);
        // The IV is right-aligned: a 4-byte IV fills the last four bytes and the cleared ones
        // before it act as leading zeros. iv_length must not exceed RUDA_ISMA_IV_SIZE, or the
        // start would lie before the field.
        mh_bitreader_read_bytes(reader, header->iv + RUDA_ISMA_IV_SIZE - state->iv_length, state->iv_length);
        mh_bitreader_read_bytes(reader, header->key_indicator, state->key_indicator_length);
    } else {
        // Without delta bytes the IV just moves on by the previous unit's size: IV 1000 and 300
        // bytes give 1300.
        uint32_t delta = 0;
        for (uint32_t i = 0; i < state->delta_iv_length; ++i)
            delta = delta << 8 | mh_bitreader_read(reader, 8);
        // A later unit continues the byte stream of the one before it.
        calculateIv(header->iv, header->au_offset, delta, header->iv);
        if (state->key_indicator_per_au)
            mh_bitreader_read_bytes(reader, header->key_indicator, state->key_indicator_length);
    }
    if (bits)
        *bits = static_cast<unsigned>(reader->position - start);
    // The reader is checked once at the end, so on 1 the header fields may be partly filled and
    // must not be used.
    return reader->overrun ? 1 : 0;
}

int ruda_isma_get_key(const uint8_t* key_indicator, uint32_t key_indicator_length, uint8_t* key)
{
    if (!key || (key_indicator_length > 0 && !key_indicator))
        return 1;
    bool found = false, wasMissing = false, report = false;
    {
        std::lock_guard<std::mutex> lock(g_keystoreLock);
        for (mh_link* s = g_streamlist.first; s && !found; s = s->next) {
            auto* entry = reinterpret_cast<ruda_isma_stream_entry*>(s);
            for (mh_link* k = entry->keys.first; k && !found; k = k->next) {
                auto* record = reinterpret_cast<ruda_isma_key*>(k);
                // An indicator length of 0 matches only keys stored without an indicator. The
                // first match in list order wins, over all streams.
                if (record->key_indicator_length == key_indicator_length &&
                    (key_indicator_length == 0 ||
                     std::memcmp(record->key_indicator, key_indicator, key_indicator_length) == 0)) {
                    std::memcpy(key, record->key, RUDA_ISMA_KEY_SIZE);
                    found = true;
                }
            }
        }
        if (found) {
            // g_noKey counts the misses since the last hit, whichever stream they were for. A hit
            // clears it, so the available event goes out once after a gap and not on each lookup.
            wasMissing = g_noKey != 0;
            g_noKey = 0;
        } else {
            // Reports misses number 200, 400 and so on, which keeps a stream without a key from
            // sending an event per packet.
            report = ++g_noKey % 200 == 0;
        }
    }
    // Events are sent after the lock is released, so a handler that comes back to the key store
    // does not block on it.
    if (found && wasMissing)
        sendEvent(VELK_EVENT_ISMA_KEY_AVAILABLE);
    if (report)
        sendEvent(VELK_EVENT_ISMA_KEY_MISSING);
    return found ? 0 : 1;
}

int ruda_isma_decrypt(uint8_t* data, size_t length, const uint8_t* key, const uint8_t* salt, const uint8_t* iv)
{
    if ((!data && length > 0) || !key || !salt || !iv)
        return 1;
    uint8_t counter[16];
    std::memcpy(counter, salt, RUDA_ISMA_SALT_SIZE);
    // The IV is a byte offset into the key stream: the upper part selects the 16-byte block and
    // the low four bits the place in it. IV 35 starts in block 2 at byte 3.
    uint64_t offset = readIv(iv);
    writeIv(offset >> 4, counter + RUDA_ISMA_SALT_SIZE);
    size_t used = offset & 0x0F;
    uint8_t stream[16];
    if (length > 0 && ruda_crypt_isma_cipher(counter, stream, key) != RUDA_OK)
        return 1;
    for (size_t i = 0; i < length; ++i) {
        if (used == 16) {
            // Steps the counter as one 16-byte big-endian number: a byte that wraps to 0 carries
            // into the one before it, so ...00 FF becomes ...01 00.
            for (int b = 15; b >= 0 && ++counter[b] == 0; --b) {
            }
            if (ruda_crypt_isma_cipher(counter, stream, key) != RUDA_OK)
                return 1;
            used = 0;
        }
        // XOR in place, so the same call also encrypts. If the cipher fails at a later block, the
        // bytes before it have already been changed.
        data[i] ^= stream[used++];
    }
    return 0;
}

int ruda_isma_free_header_list(mh_list* list)
{
    // An empty list also gives 1, so the result tells whether there was anything to free.
    if (!list || !list->first)
        return 1;
    while (list->first) {
        mh_link* link = list->first;
        mh_list_remove(list, link);
        ruda_mem_free(link);
    }
    return 0;
}

}
