// The stream sink: pushes elementary-stream units (video and audio, with
// their time stamps) into its own decoder in elementary-stream mode, one
// receive thread per input stream.
#include <algorithm>
#include <atomic>
#include <vector>

#include "mediahandler.h"
#include "ruda_debug.h"
#include "ruda_mem.h"
#include "ruda_thread.h"
#include "ruda_time.h"
#include "umc_sink.h"
#include "umc_sink_decoder.h"

// What the sink offers as input through its capabilities. The length 10 is repeated by hand as
// input_count, so both must change together, and a new type also needs a case in streamCode to get
// its own code.
uint32_t _umc_stream_intypes[10] = {
    MH_DATATYPE_H264_VIDEO, MH_DATATYPE_MPEG2_VIDEO,  MH_DATATYPE_MPEG_AUDIO,  0x10001,
    MH_DATATYPE_AAC_AUDIO,  MH_DATATYPE_MPEG4_VIDEO,  MH_DATATYPE_LATM_AUDIO, MH_DATATYPE_LATM_CONFIG,
    0xF00000,               MH_DATATYPE_RTP_DYNAMIC,
};
uint32_t _umc_stream_outtypes[1] = {0};

namespace {

struct StreamSink;

// One input stream's thread with its arguments. add_stream creates it and the sink's list owns it;
// remove_stream or close takes it off the list, and endReceiver joins the thread before deleting
// it.
struct Receiver {
    ruda_thread_t thread = nullptr;
    // Read once per round of the receive loop, so a batch already taken is still pushed to its
    // end.
    volatile int stop = 0;
    mh_inputstream* stream = nullptr;
    StreamSink* sink = nullptr;
};

// The sink's whole state, made by init and deleted by close. The same pointer serves as the
// element's data and as the state of the hooks it installs, which is how every entry point finds
// its decoder.
struct StreamSink {
    volatile int stop = 0;
    mh_element* element = nullptr;
    // Tick of the last diagnostics, shared by all receive threads and therefore atomic.
    std::atomic<uint64_t> lastStatistics{0};
    // Null when no session could be created; start and close check for that.
    umc_session* decoder = nullptr;
    // Guards the receivers list. Joins happen after it is released, so a slow thread does not hold
    // up other callers.
    ruda_mutex_t receiversMutex{};
    std::vector<Receiver*> receivers;
    // Each sink's own: sinks of other controllers start their own decoders.
    int initialized = 0;
    // Lets a repeated start call reach the session only once.
    int started = 0;
};

// Counted in the units of ruda_time_get_tick.
const uint64_t kStatisticsInterval = 500;
// The most packets one pop can take, and the size of the array it fills.
const size_t kBatchRoom = 64;

// The decoder's stream code for a data type; a code with low bits set is video.
uint32_t streamCode(uint32_t datatype)
{
    switch (datatype) {
    case MH_DATATYPE_MPEG2_VIDEO:
        return UMC_STREAM_MPEG2_VIDEO;
    case MH_DATATYPE_H264_VIDEO:
        return UMC_STREAM_H264_VIDEO;
    case MH_DATATYPE_MPEG4_VIDEO:
        return UMC_STREAM_MPEG4_VIDEO;
    case MH_DATATYPE_MPEG_AUDIO:
        return UMC_STREAM_MPEG_AUDIO;
    case MH_DATATYPE_AAC_AUDIO:
        return UMC_STREAM_AAC_AUDIO;
    case MH_DATATYPE_LATM_AUDIO:
        return UMC_STREAM_LATM_AUDIO;
    case MH_DATATYPE_LATM_CONFIG:
        return UMC_STREAM_LATM_CONFIG;
    case MH_DATATYPE_BYTESTREAM:
        return UMC_STREAM_BYTESTREAM;
    default:
        return UMC_STREAM_UNKNOWN;
    }
}

// Moves packets from one stream to the shared decoder until its receiver's stop flag is set. Each
// round pops a batch, pushes every packet in order with its time stamp, releases it, and then may
// write diagnostics.
void* _umc_stream_input_data_receive_threadroutine(void* argument)
{
    auto* receiver = static_cast<Receiver*>(argument);
    StreamSink* sink = receiver ? receiver->sink : nullptr;
    if (!sink || !sink->element)
        return nullptr;
    // What the depacketiser queued while the decoder was busy is taken at once.
    mh_packet* batch[kBatchRoom];
    while (!receiver->stop) {
        if (!receiver->stream) {
            ruda_time_sleep(100);
            continue;
        }
        size_t count = mediahandler_pop_batch(receiver->stream, batch, kBatchRoom, 1);
        if (count == 0) {
            // A closed stream answers at once; wait for the stop in steps.
            ruda_time_sleep(10);
            continue;
        }
        for (size_t i = 0; i < count; ++i) {
            mh_packet* packet = batch[i];
            uint32_t code = streamCode(packet->datatype);
            // The low 16 bits choose the call: any bit set there means video, none means audio. An
            // unmapped type is pushed too, under UMC_STREAM_UNKNOWN.
            if (code & 0xFFFF)
                umc_session_push_videodata(sink->decoder, code, packet->data, packet->length, packet->time_stamp);
            else
                umc_session_push_audiodata(sink->decoder, code, packet->data, packet->length, packet->time_stamp);
            // Comes after the push, which still needs the packet's data pointer.
            mediahandler_packet_release(packet);
        }
        uint64_t tick = ruda_time_get_tick();
        // With a last log at tick 1000, tick 1500 is still too early and 1501 logs. The check is
        // reached only after a non-empty batch, so an idle stream writes nothing.
        if (tick - sink->lastStatistics.load() > kStatisticsInterval) {
            sink->lastStatistics.store(tick);
            umcsink::logDiagnostics(sink->decoder);
        }
    }
    return nullptr;
}

// Runs on the client's thread (ruda_mhcontrol_size_set).
int _umc_stream_input_video_size_set(mh_hook* hook, int width, int height)
{
    auto* state = hook ? static_cast<StreamSink*>(hook->state) : nullptr;
    // A missing state is reported as 1 here, while the volume hook answers 0 for it.
    if (!state)
        return 1;
    return umcsink::resizeDecoder(state->decoder, state->element->output_settings, width, height);
}

// Runs on the client's thread (ruda_mhcontrol_volume_set).
int _umc_stream_input_volume_set(mh_hook* hook, int volume)
{
    auto* state = hook ? static_cast<StreamSink*>(hook->state) : nullptr;
    return state ? umcsink::setDecoderVolume(state->decoder, state->element->output_settings, volume) : 0;
}

int _umc_stream_input_start(void* data, mh_element*)
{
    auto* state = static_cast<StreamSink*>(data);
    if (state->decoder && !state->started) {
        state->started = 1;
        umc_session_start(state->decoder);
    }
    return 0;
}

// Raises the stop flags without waiting. The receivers stay in the list, and their threads are
// joined later by remove_stream or close.
int _umc_stream_input_stop(void* data, mh_element*)
{
    auto* state = static_cast<StreamSink*>(data);
    state->stop = 1;
    ruda_mutex_lock(&state->receiversMutex);
    for (Receiver* receiver : state->receivers)
        receiver->stop = 1;
    ruda_mutex_unlock(&state->receiversMutex);
    return 0;
}

void endReceiver(Receiver* receiver)
{
    receiver->stop = 1;
    // The flag must be set before the join, or the loop would not end; the delete must follow it,
    // because the thread reads the receiver until it returns.
    if (receiver->thread)
        ruda_thread_join(&receiver->thread, nullptr);
    delete receiver;
}

// The order matters: the receive threads end first because they push into the decoder, then the
// session goes, then the mutex and the state that holds them all.
int _umc_stream_input_close(void* data, mh_element*)
{
    auto* state = static_cast<StreamSink*>(data);
    state->stop = 1;
    ruda_mutex_lock(&state->receiversMutex);
    std::vector<Receiver*> receivers;
    // Empties the shared list under the lock and leaves the joining to the local copy.
    receivers.swap(state->receivers);
    ruda_mutex_unlock(&state->receiversMutex);
    for (Receiver* receiver : receivers)
        endReceiver(receiver);
    if (state->decoder)
        umc_session_delete(state->decoder);
    ruda_mutex_destroy(&state->receiversMutex);
    state->initialized = 0;
    state->started = 0;
    delete state;
    return 0;
}

int _umc_stream_input_add_stream(mh_element* element, mh_inputstream* stream, uint32_t)
{
    auto* state = static_cast<StreamSink*>(element->data);
    auto* receiver = new Receiver;
    receiver->stream = stream;
    receiver->sink = state;
    // Held across thread creation and listing, so remove_stream and close cannot look between the
    // two and miss a running thread. The receiver's fields are filled earlier because the thread
    // reads them at once.
    ruda_mutex_lock(&state->receiversMutex);
    if (ruda_thread_create(&receiver->thread, _umc_stream_input_data_receive_threadroutine, receiver) == RUDA_OK) {
        state->receivers.push_back(receiver);
    } else {
        ruda_debug_log("umc stream sink: no receive thread");
        delete receiver;
    }
    ruda_mutex_unlock(&state->receiversMutex);
    return 0;
}

int _umc_stream_input_remove_stream(mh_element* element, mh_inputstream* stream)
{
    auto* state = static_cast<StreamSink*>(element->data);
    std::vector<Receiver*> ended;
    ruda_mutex_lock(&state->receiversMutex);
    // Goes through the whole list, since a stream added twice has two receivers. erase returns the
    // next position, so the iterator advances only in the other branch.
    for (auto it = state->receivers.begin(); it != state->receivers.end();) {
        if ((*it)->stream == stream) {
            ended.push_back(*it);
            it = state->receivers.erase(it);
        } else {
            ++it;
        }
    }
    ruda_mutex_unlock(&state->receiversMutex);
    // Each join may wait for a batch in progress, which is why the lock is already released.
    for (Receiver* receiver : ended)
        endReceiver(receiver);
    return 0;
}

// Builds the state, then the element, then the hooks and the decoder. The element comes before the
// last two because the output settings they use are reached through it.
int _umc_stream_input_init(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    if (!out || !params)
        return 1;
    auto* state = new StreamSink;
    if (ruda_mutex_init(&state->receiversMutex) != RUDA_OK) {
        ruda_debug_log("umc stream sink: no mutex");
        delete state;
        return 1;
    }
    mediahandler_initparams* init = mediahandler_new_initparams();
    mh_capabilities capabilities{};
    ruda_umc_stream_input_get_capabilities(&capabilities);
    // Starts as failure, so missing init parameters and a failed create share one cleanup path.
    int made = 1;
    if (init) {
        init->capabilities = &capabilities;
        init->start = _umc_stream_input_start;
        init->stop = _umc_stream_input_stop;
        init->close = _umc_stream_input_close;
        init->add_stream = _umc_stream_input_add_stream;
        init->remove_stream = _umc_stream_input_remove_stream;
        init->data = state;
        made = mediahandler_create(&state->element, init, params, callbacks);
        mediahandler_delete_initparams(init);
    }
    if (made != 0) {
        ruda_mutex_destroy(&state->receiversMutex);
        delete state;
        return 1;
    }
    mh_output_settings* settings = state->element->output_settings;
    umcsink::installHooks(settings, _umc_stream_input_volume_set, _umc_stream_input_video_size_set, state);
    // This call reports success as 1, unlike the mutex and element calls above. Without a session
    // the sink is still handed out, with a null decoder.
    if (umc_session_create(&state->decoder) == 1 && state->decoder) {
        state->initialized = 1;
        umcsink::fillDecoder(state->decoder, settings, UMC_MODE_PUSH_ES);
        // Set after fillDecoder, which covers only the fields both sinks share.
        state->decoder->bytestream_input = 0;
        if (settings) {
            state->decoder->audio_only = settings->audio_only;
            state->decoder->video_only = settings->video_only;
        }
    } else {
        ruda_debug_log("umc stream sink: no decoder session");
        state->decoder = nullptr;
    }
    *out = state->element;
    return 0;
}

}

// Also called by init to describe the element it creates. The type lists are global arrays, so the
// pointers stay valid after the call.
extern "C" int ruda_umc_stream_input_get_capabilities(mh_capabilities* capabilities)
{
    capabilities->kind = MH_KIND_SINK;
    capabilities->input_types = _umc_stream_intypes;
    capabilities->input_count = 10;
    capabilities->output_types = _umc_stream_outtypes;
    capabilities->output_count = 1;
    capabilities->single_instance = 1;
    capabilities->init = _umc_stream_input_init;
    return 0;
}
