// The two ISMA elements: a key-stream source that emits nothing and an ISMA
// parser that passes payloads on undecrypted. Registered by a client, they
// stand in no slot of the module table.
#include <cstring>
#include <vector>

#include "mh_element_build.h"
#include "mh_threaded_filter.h"
#include "ruda_debug.h"
#include "ruda_isma.h"
#include "ruda_mh_elements.h"
#include "ruda_mhcontrol.h"

namespace {

// Defines two separate elements. The key source adds up its stored keys when it starts and
// remembers its input stream, but has no hook for arriving data. The parser is a threaded filter:
// each packet reaches handle, which drops short ones, strips a marked header by moving the data
// pointer, and sends the same packet on without a copy. Each has its own list of StoredKey
// entries; nothing is shared between them.
uint32_t s_keyInputTypes[] = {0};
uint32_t s_keyOutputTypes[] = {MH_DATATYPE_ISMA_KEYSTREAM};
uint32_t s_parserInputTypes[] = {MH_DATATYPE_ISMA_KEYSTREAM, MH_DATATYPE_RTP_H264_ENCRYPTED,
                                 MH_DATATYPE_RTP_MPEG4_AUDIO_ENCRYPTED, MH_DATATYPE_RTP_MPEG4_VIDEO_ENCRYPTED,
                                 MH_DATATYPE_RTP_MP4A_LATM_ENCRYPTED};
uint32_t s_parserOutputTypes[] = {MH_DATATYPE_H264_VIDEO, MH_DATATYPE_AAC_AUDIO, MH_DATATYPE_MPEG4_VIDEO,
                                  MH_DATATYPE_LATM_AUDIO};

// A key of fixed size with its indicator, whose length varies and is therefore kept in a vector.
struct StoredKey {
    uint8_t key[RUDA_ISMA_KEY_SIZE];
    std::vector<uint8_t> indicator;
};

struct KeyHandler {
    mh_element* element = nullptr;
    mh_inputstream* input = nullptr;
    std::vector<StoredKey> keys;
    size_t keyLength = 0;
    size_t keyCount = 0;
};

int keyHandlerStart(void* data, mh_element*)
{
    auto* state = static_cast<KeyHandler*>(data);
    // Counted afresh from zero, so a second start does not add to the first one's total. Two
    // stored keys give a keyCount of 2 and a keyLength of twice RUDA_ISMA_KEY_SIZE.
    state->keyLength = 0;
    for (const StoredKey& key : state->keys)
        state->keyLength += sizeof key.key;
    state->keyCount = state->keys.size();
    return 0;
}

int keyHandlerClose(void* data, mh_element*)
{
    delete static_cast<KeyHandler*>(data);
    return 0;
}

int keyHandlerAddStream(mh_element* element, mh_inputstream* stream, uint32_t)
{
    // One stream is remembered; a later one replaces it.
    static_cast<KeyHandler*>(element->data)->input = stream;
    return 0;
}

int keyHandlerInit(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    if (!out)
        return 1;
    // The state belongs to this function until the element is built: a failed build deletes it
    // here, and afterwards the close hook does.
    auto* state = new KeyHandler;
    mh::Hooks hooks;
    hooks.start = keyHandlerStart;
    hooks.close = keyHandlerClose;
    hooks.addStream = keyHandlerAddStream;
    if (mh::buildElement(&state->element, ruda_mh_ismakeyhandler_get_capabilities, hooks, state, params, callbacks) !=
        0) {
        delete state;
        return 1;
    }
    *out = state->element;
    return 0;
}

// Passes payloads on undecrypted; a marked first byte and the two lengths
// in its state (set by nothing) are skipped.
class IsmaParser : public mh::ThreadedFilter {
public:
    // Keeps the newest five keys.
    void keyReceived(const uint8_t* key, const uint8_t* indicator, size_t length)
    {
        StoredKey stored;
        // Reads exactly sizeof stored.key bytes, so the caller must supply a key of full size;
        // length covers the indicator alone.
        std::memcpy(stored.key, key, sizeof stored.key);
        stored.indicator.assign(indicator, indicator + length);
        // Appending at the back keeps the list in order of arrival, so the entry erased from the
        // front once the limit is passed is the oldest.
        m_keys.push_back(stored);
        if (m_keys.size() > RUDA_ISMA_MAX_KEYS_PER_STREAM)
            m_keys.erase(m_keys.begin());
    }

protected:
    bool handle(mh_packet* packet) override
    {
        // Anything under nine bytes is dropped, marked or not, which also means the first byte can
        // be read below.
        if (packet->length < 9) {
            mediahandler_packet_release(packet);
            return true;
        }
        // The top bit of the first byte marks a header. With both lengths at 0 the skip is 1, so a
        // marked packet of 10 bytes goes on with 9; an unmarked one goes on whole.
        if (packet->data[0] & 0x80) {
            size_t skip = 1 + m_firstLength + m_secondLength;
            // Checked before the subtraction, since an unsigned length would wrap to a huge value.
            // A skip equal to the length is allowed and leaves an empty payload.
            if (skip > packet->length) {
                mediahandler_packet_release(packet);
                return true;
            }
            packet->data += skip;
            packet->length -= skip;
        }
        // Delivery adds the consumers' references; this element's goes either way.
        m_element->output_to_next(m_element, packet);
        mediahandler_packet_release(packet);
        return true;
    }

private:
    std::vector<StoredKey> m_keys;
    size_t m_firstLength = 0;
    size_t m_secondLength = 0;
};

// The new filter is handed straight to build; nothing here keeps or frees it.
int parserInit(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    return mh::ThreadedFilter::build(out, new IsmaParser, ruda_mh_ismaparser_get_capabilities, params, callbacks);
}

}

extern "C" {

int ruda_mh_ismakeyhandler_get_capabilities(mh_capabilities* capabilities)
{
    capabilities->kind = MH_KIND_ISMA_KEY_SOURCE;
    capabilities->input_types = s_keyInputTypes;
    capabilities->input_count = 1;
    capabilities->output_types = s_keyOutputTypes;
    capabilities->output_count = 1;
    capabilities->single_instance = 0;
    capabilities->init = keyHandlerInit;
    return 0;
}

int ruda_mh_ismaparser_get_capabilities(mh_capabilities* capabilities)
{
    capabilities->kind = MH_KIND_ISMA_PARSER;
    capabilities->input_types = s_parserInputTypes;
    capabilities->input_count = 5;
    capabilities->output_types = s_parserOutputTypes;
    capabilities->output_count = 4;
    capabilities->single_instance = 0;
    capabilities->init = parserInit;
    return 0;
}

}
