// The push sink: writes transport-stream bytes into one decoder in
// transport-stream mode. The decoder is one per process: a push sink made
// while another one's decoder exists feeds nothing.
#include <mutex>

#include "mediahandler.h"
#include "ruda_debug.h"
#include "ruda_mem.h"
#include "ruda_time.h"
#include "umc_sink.h"
#include "umc_sink_decoder.h"

uint32_t _umc_push_intypes[2] = {MH_DATATYPE_MPEG2_TS, MH_DATATYPE_BYTESTREAM};
uint32_t _umc_push_outtypes[1] = {0};

namespace {

// Guards the two process-wide flags.
std::mutex g_decoderMutex;
int umc_initialized = 0; // the push decoder has been made
int umc_started = 0;     // the push decoder has been started

struct PushSink {
    volatile int stop;
    mh_element* element;
    umc_session* decoder; // null when another push sink's decoder is in use
};

// Runs on the client's thread (ruda_mhcontrol_size_set).
int _umc_push_input_video_size_set(mh_hook* hook, int width, int height)
{
    auto* state = hook ? static_cast<PushSink*>(hook->state) : nullptr;
    if (!state)
        return 1;
    return umcsink::resizeDecoder(state->decoder, state->element->output_settings, width, height);
}

// Runs on the client's thread (ruda_mhcontrol_volume_set).
int _umc_push_input_volume_set(mh_hook* hook, int volume)
{
    auto* state = hook ? static_cast<PushSink*>(hook->state) : nullptr;
    return state ? umcsink::setDecoderVolume(state->decoder, state->element->output_settings, volume) : 0;
}

int _umc_push_input_start(void* data, mh_element*)
{
    auto* state = static_cast<PushSink*>(data);
    std::lock_guard<std::mutex> lock(g_decoderMutex);
    if (state->decoder && !umc_started) {
        umc_started = 1;
        umc_session_start(state->decoder);
    }
    return 0;
}

// Runs on the thread of the element that pushed (file reader or UDP source).
int _umc_push_input_data_received(mh_element* element, mh_inputstream* stream)
{
    auto* state = static_cast<PushSink*>(element->data);
    mh_packet* packet = nullptr;
    if (element->pop_data(stream, &packet, 0) != 0)
        return 0;
    if (state->decoder)
        umc_session_push_write(state->decoder, packet->data, packet->length);
    mediahandler_packet_release(packet);
    return 0;
}

int _umc_push_input_close(void* data, mh_element*)
{
    auto* state = static_cast<PushSink*>(data);
    state->stop = 1;
    ruda_time_sleep(100);
    // Only the sink that made the decoder gives it up and frees the flags for
    // the next one.
    if (state->decoder) {
        std::lock_guard<std::mutex> lock(g_decoderMutex);
        umc_session_delete(state->decoder);
        umc_initialized = 0;
        umc_started = 0;
    }
    ruda_mem_free(state);
    return 0;
}

int _umc_push_input_add_stream(mh_element*, mh_inputstream*, uint32_t)
{
    return 0;
}

int _umc_push_input_remove_stream(mh_element*, mh_inputstream*)
{
    return 0;
}

int _umc_push_input_init(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    if (!out || !params)
        return 1;
    auto* state = static_cast<PushSink*>(ruda_mem_calloc(sizeof(PushSink)));
    mediahandler_initparams* init = mediahandler_new_initparams();
    mh_capabilities capabilities{};
    ruda_umc_push_input_get_capabilities(&capabilities);
    if (!state || !init) {
        ruda_mem_free(state);
        mediahandler_delete_initparams(init);
        return 1;
    }
    init->capabilities = &capabilities;
    init->start = _umc_push_input_start;
    init->close = _umc_push_input_close;
    init->data_received = _umc_push_input_data_received;
    init->add_stream = _umc_push_input_add_stream;
    init->remove_stream = _umc_push_input_remove_stream;
    init->data = state;
    int made = mediahandler_create(&state->element, init, params, callbacks);
    mediahandler_delete_initparams(init);
    if (made != 0) {
        ruda_mem_free(state);
        return 1;
    }
    mh_output_settings* settings = state->element->output_settings;
    umcsink::installHooks(settings, _umc_push_input_volume_set, _umc_push_input_video_size_set, state);
    {
        std::lock_guard<std::mutex> lock(g_decoderMutex);
        if (!umc_initialized) {
            umc_initialized = 1;
            if (umc_session_create(&state->decoder) == 1 && state->decoder) {
                umcsink::fillDecoder(state->decoder, settings, UMC_MODE_PUSH_TS);
                state->decoder->bytestream_input = params->input_datatype == MH_DATATYPE_BYTESTREAM ? 1 : 0;
            } else {
                ruda_debug_log("umc push sink: no decoder session");
                state->decoder = nullptr;
            }
        } else {
            ruda_debug_log("umc push sink: the transport-stream decoder is in use; this input is not shown");
        }
    }
    *out = state->element;
    return 0;
}

}

extern "C" int ruda_umc_push_input_get_capabilities(mh_capabilities* capabilities)
{
    capabilities->kind = MH_KIND_SINK;
    capabilities->input_types = _umc_push_intypes;
    capabilities->input_count = 2;
    capabilities->output_types = _umc_push_outtypes;
    capabilities->output_count = 1;
    capabilities->single_instance = 1;
    capabilities->init = _umc_push_input_init;
    return 0;
}
