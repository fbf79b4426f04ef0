#include "mediahandler.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "ruda_debug.h"
#include "ruda_mem.h"
#include "ruda_mhcontrol.h"
#include "ruda_thread.h"

// A queue of packets for one consumer. Producers push from their threads;
// one thread at a time pops. A waiting consumer sleeps until a push, the
// close of the stream or the stop of its element wakes it.
struct mh_stream_queue {
    std::mutex popMutex;
    std::mutex mutex;
    std::condition_variable condition;
    std::deque<mh_packet*> packets;
    bool closed = false;
    int waiting = 0; // consumers asleep on the condition
};

struct mh_element_core {
    mh_start_hook start = nullptr;
    mh_stop_hook stop = nullptr;
    mh_close_hook close = nullptr;
    mh_data_received_hook dataReceived = nullptr;
    mh_add_stream_hook addStream = nullptr;
    mh_remove_stream_hook removeStream = nullptr;
    void* data = nullptr;
    mh_capabilities capabilities{};
    std::vector<uint32_t> inputTypes;
    std::vector<uint32_t> outputTypes;
    std::vector<mh_inputstream*> outputs;   // input streams of the elements this one feeds
    std::vector<mh_inputstream*> ownInputs; // the streams this element consumes; freed with it
    uint32_t streamCounter = 0;
    mh_control_callbacks* callbacks = nullptr;
    std::atomic<bool> stopped{false};
    ruda_mutex_t mutex{};
    std::atomic<bool> routing{false};
};

namespace {

// Closes a stream and releases what is still queued on it.
void closeStream(mh_inputstream* stream)
{
    std::deque<mh_packet*> left;
    {
        std::lock_guard<std::mutex> lock(stream->queue->mutex);
        stream->queue->closed = true;
        left.swap(stream->queue->packets);
    }
    stream->queue->condition.notify_all();
    for (mh_packet* packet : left)
        mediahandler_packet_release(packet);
}

// Wakes the consumer waiting on the element's own input streams, once the
// element is stopped; called with the element's lock held.
void wakeOwnInputs(mh_element_core* core)
{
    for (mh_inputstream* stream : core->ownInputs) {
        { std::lock_guard<std::mutex> lock(stream->queue->mutex); }
        stream->queue->condition.notify_all();
    }
}

// Every change a waiting consumer looks for is signalled; the timed wait only
// bounds the cost of a wake-up that went astray.
const auto kLongestWait = std::chrono::seconds(1);

bool ownerStopped(const mh_inputstream* stream)
{
    return stream->owner && stream->owner->core->stopped.load();
}

// Waits under the queue lock until packets are queued:
// false when the stream is closed or its owner stopped.
bool waitForPackets(mh_inputstream* stream, std::unique_lock<std::mutex>& lock)
{
    mh_stream_queue* queue = stream->queue;
    while (queue->packets.empty()) {
        // An element being stopped or deleted stops waiting too, so that its
        // thread ends even when nothing closes the stream.
        if (queue->closed || ownerStopped(stream))
            return false;
        queue->waiting++;
        queue->condition.wait_for(lock, kLongestWait);
        queue->waiting--;
    }
    return true;
}

int baseGetCapabilities(mh_element* element, mh_capabilities** out)
{
    if (!element || !out)
        return 1;
    *out = &element->core->capabilities;
    return 0;
}

int baseGetInputTypes(mh_element* element, uint32_t** types, int* count)
{
    if (!element || !types || !count)
        return 1;
    *types = element->core->inputTypes.data();
    *count = static_cast<int>(element->core->inputTypes.size());
    return 0;
}

int baseGetOutputTypes(mh_element* element, uint32_t** types, int* count)
{
    if (!element || !types || !count)
        return 1;
    *types = element->core->outputTypes.data();
    *count = static_cast<int>(element->core->outputTypes.size());
    return 0;
}

int baseCreateInputStream(mh_element* element, mh_inputstream** out, uint32_t datatype)
{
    if (!element || !out)
        return 1;
    auto* stream = static_cast<mh_inputstream*>(ruda_mem_calloc(sizeof(mh_inputstream)));
    if (!stream)
        return 1;
    stream->queue = new mh_stream_queue;
    stream->owner = element;
    stream->datatype = datatype;
    mh_element_core* core = element->core;
    ruda_mutex_lock(&core->mutex);
    stream->number = core->streamCounter++;
    core->ownInputs.push_back(stream);
    *out = stream;
    if (core->addStream)
        core->addStream(element, stream, datatype);
    ruda_mutex_unlock(&core->mutex);
    return 0;
}

int basePushData(mh_inputstream* stream, mh_packet* packet)
{
    if (!stream)
        return 0;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(stream->queue->mutex);
        if (stream->queue->closed)
            return 1;
        stream->queue->packets.push_back(packet);
        wake = stream->queue->waiting > 0;
    }
    if (wake)
        stream->queue->condition.notify_one();
    mh_element* owner = stream->owner;
    if (owner && owner->core->dataReceived)
        owner->core->dataReceived(owner, stream);
    return 0;
}

int basePopData(mh_inputstream* stream, mh_packet** out, int wait)
{
    if (!stream || !out)
        return 1;
    mh_stream_queue* queue = stream->queue;
    std::lock_guard<std::mutex> popLock(queue->popMutex);
    std::unique_lock<std::mutex> lock(queue->mutex);
    for (;;) {
        if (!queue->packets.empty()) {
            *out = queue->packets.front();
            queue->packets.pop_front();
            return 0;
        }
        if (wait != 1 || !waitForPackets(stream, lock))
            return 1;
    }
}

// Pushes the packet into every open output stream of its data type. 0 when
// one took it; 1 when none did, with *typeKnown telling whether any output
// stream has the data type.
int deliver(mh_element* element, mh_packet* packet, bool* typeKnown)
{
    mh_element_core* core = element->core;
    ruda_mutex_lock(&core->mutex);
    if (core->stopped.load()) {
        ruda_mutex_unlock(&core->mutex);
        *typeKnown = true;
        return 1;
    }
    // The last consumer may free the packet while the loop below goes on.
    uint32_t datatype = packet->datatype;
    *typeKnown = false;
    int targets = 0;
    for (mh_inputstream* stream : core->outputs) {
        if (stream->datatype != datatype)
            continue;
        *typeKnown = true;
        if (stream->owner && stream->owner->push_data)
            targets++;
    }
    // Every consumer's reference is counted before the first push: a consumer
    // on another thread may be done with the packet before the next push. A
    // closed stream refuses its push, and its reference goes back below.
    int delivered = 0, refused = 0;
    __atomic_add_fetch(&packet->reference_count, targets, __ATOMIC_ACQ_REL);
    for (mh_inputstream* stream : core->outputs) {
        if (stream->datatype != datatype || !stream->owner || !stream->owner->push_data)
            continue;
        if (stream->owner->push_data(stream, packet) == 0)
            delivered++;
        else
            refused++;
    }
    ruda_mutex_unlock(&core->mutex);
    if (delivered > 0) {
        for (int i = 0; i < refused; ++i)
            mediahandler_packet_release(packet);
        return 0;
    }
    // Nothing took it: it stays with its producer, as it came.
    __atomic_sub_fetch(&packet->reference_count, refused, __ATOMIC_ACQ_REL);
    return 1;
}

int baseOutputToNext(mh_element* element, mh_packet* packet)
{
    if (!element || !packet || element->core->stopped.load())
        return 1;
    mh_element_core* core = element->core;
    bool typeKnown = false;
    if (deliver(element, packet, &typeKnown) == 0)
        return 0;
    // Ask the controller for a consumer of a new data type, without holding
    // the element's lock (the controller's lock comes first); the consumer it
    // links takes this packet, so that routing loses none.
    if (!typeKnown && !core->stopped.load() && !core->routing.exchange(true)) {
        int routed = 1;
        if (core->callbacks && core->callbacks->handle_new_stream)
            routed = core->callbacks->handle_new_stream(core->callbacks, element, packet->datatype);
        core->routing.store(false);
        if (routed == 0)
            return deliver(element, packet, &typeKnown);
    }
    return 1;
}

int baseAddOutputStream(mh_element* element, mh_inputstream* stream)
{
    if (!element || !stream)
        return 1;
    ruda_mutex_lock(&element->core->mutex);
    element->core->outputs.push_back(stream);
    ruda_mutex_unlock(&element->core->mutex);
    return 0;
}

int baseRemoveOutputStream(mh_element* element, mh_inputstream* stream)
{
    if (!element)
        return 1;
    ruda_mutex_lock(&element->core->mutex);
    auto& outputs = element->core->outputs;
    outputs.erase(std::remove(outputs.begin(), outputs.end(), stream), outputs.end());
    ruda_mutex_unlock(&element->core->mutex);
    return 0;
}

int baseStart(mh_element* element)
{
    if (!element || !element->core->start)
        return 1;
    return element->core->start(element->core->data, element);
}

int baseStop(mh_element* element)
{
    if (!element)
        return 1;
    mh_element_core* core = element->core;
    core->stopped.store(true);
    ruda_mutex_lock(&core->mutex);
    wakeOwnInputs(core);
    if (core->stop)
        core->stop(core->data, element);
    for (mh_inputstream* stream : core->outputs)
        closeStream(stream);
    core->outputs.clear();
    ruda_mutex_unlock(&core->mutex);
    return 1;
}

}

extern "C" {

mediahandler_initparams* mediahandler_new_initparams(void)
{
    return static_cast<mediahandler_initparams*>(ruda_mem_calloc(sizeof(mediahandler_initparams)));
}

void mediahandler_delete_initparams(mediahandler_initparams* params)
{
    ruda_mem_free(params);
}

int mediahandler_create(mh_element** out, mediahandler_initparams* params, mh_open_params* open_params,
                        mh_control_callbacks* callbacks)
{
    if (!out || !params)
        return 1;
    auto* core = new mh_element_core;
    if (ruda_mutex_init(&core->mutex) != RUDA_OK) {
        ruda_debug_log("mediahandler_create: no element mutex");
        delete core;
        return 1;
    }
    auto* element = static_cast<mh_element*>(ruda_mem_calloc(sizeof(mh_element)));
    if (!element) {
        ruda_mutex_destroy(&core->mutex);
        delete core;
        return 1;
    }
    if (const mh_capabilities* capabilities = params->capabilities) {
        core->capabilities = *capabilities;
        core->capabilities.link = mh_link{};
        if (capabilities->input_types)
            core->inputTypes.assign(capabilities->input_types, capabilities->input_types + capabilities->input_count);
        if (capabilities->output_types)
            core->outputTypes.assign(capabilities->output_types,
                                     capabilities->output_types + capabilities->output_count);
        core->capabilities.input_types = core->inputTypes.data();
        core->capabilities.output_types = core->outputTypes.data();
    }
    core->start = params->start;
    core->stop = params->stop;
    core->close = params->close;
    core->dataReceived = params->data_received;
    core->addStream = params->add_stream;
    core->removeStream = params->remove_stream;
    core->data = params->data;
    core->callbacks = callbacks;

    element->get_capabilities = baseGetCapabilities;
    element->get_inputdatatypes = baseGetInputTypes;
    element->get_outputdatatypes = baseGetOutputTypes;
    element->create_inputstream = baseCreateInputStream;
    element->push_data = basePushData;
    element->pop_data = basePopData;
    element->output_to_next = baseOutputToNext;
    element->add_outputstream = baseAddOutputStream;
    element->remove_outputstream = baseRemoveOutputStream;
    element->start = baseStart;
    element->stop = baseStop;
    element->open_params = open_params;
    if (callbacks && callbacks->pipeline && callbacks->pipeline->controller)
        element->output_settings = &callbacks->pipeline->controller->output;
    element->core = core;
    element->data = params->data;
    *out = element;
    return 0;
}

int mediahandler_delete(mh_element* element)
{
    if (!element)
        return 1;
    mh_element_core* core = element->core;
    core->stopped.store(true);
    ruda_mutex_lock(&core->mutex);
    wakeOwnInputs(core);
    ruda_mutex_unlock(&core->mutex);
    if (core->close)
        core->close(core->data, element);
    ruda_mutex_lock(&core->mutex);
    for (mh_inputstream* stream : core->outputs)
        closeStream(stream);
    core->outputs.clear();
    ruda_mutex_unlock(&core->mutex);
    // Its producers were stopped before (which took these streams out of
    // their output lists), so nothing pushes here any more.
    for (mh_inputstream* stream : core->ownInputs) {
        closeStream(stream);
        delete stream->queue;
        ruda_mem_free(stream);
    }
    ruda_mutex_destroy(&core->mutex);
    delete core;
    ruda_mem_free(element);
    return 0;
}

int mediahandler_inform_new_stream(mh_element* element, uint32_t datatype)
{
    if (!element || !element->core->callbacks || !element->core->callbacks->handle_new_stream)
        return 1;
    return element->core->callbacks->handle_new_stream(element->core->callbacks, element, datatype);
}

int mediahandler_request_new_stream(mh_element* element, uint32_t kind, const char* text, uint32_t datatype)
{
    if (!element || !element->core->callbacks || !element->core->callbacks->request_new_stream)
        return 1;
    return element->core->callbacks->request_new_stream(element->core->callbacks, element, kind, text, datatype);
}

int mediahandler_request_inputstream(mh_element* element, uint32_t kind, const char* text)
{
    if (!element || !element->core->callbacks || !element->core->callbacks->request_new_input)
        return 1;
    element->core->callbacks->request_new_input(element->core->callbacks, element, kind, text);
    return 0;
}

mh_packet* mediahandler_packet_new(uint32_t datatype, size_t size)
{
    auto* packet = static_cast<mh_packet*>(ruda_mem_calloc(sizeof(mh_packet)));
    if (!packet)
        return nullptr;
    packet->datatype = datatype;
    if (size > 0) {
        packet->buffer = static_cast<uint8_t*>(ruda_mem_realloc(nullptr, size));
        if (!packet->buffer) {
            ruda_mem_free(packet);
            return nullptr;
        }
        packet->buffer_size = size;
        packet->data = packet->buffer;
        packet->length = size;
    }
    return packet;
}

void mediahandler_packet_release(mh_packet* packet)
{
    if (!packet)
        return;
    if (__atomic_sub_fetch(&packet->reference_count, 1, __ATOMIC_ACQ_REL) <= 0) {
        ruda_mem_free(packet->buffer);
        ruda_mem_free(packet);
    }
}

int mediahandler_packet_move(mh_packet* from, mh_packet* to)
{
    if (!from || !to)
        return 1;
    size_t offset = from->data && from->buffer ? static_cast<size_t>(from->data - from->buffer) : 0;
    to->length = from->length;
    // References are only added before a packet is queued, so a sole holder
    // stays the sole holder.
    if (__atomic_load_n(&from->reference_count, __ATOMIC_ACQUIRE) <= 1) {
        to->buffer = from->buffer;
        to->buffer_size = from->buffer_size;
        to->data = to->buffer ? to->buffer + offset : from->data;
        ruda_mem_free(from);
        return 0;
    }
    int result = 0;
    to->buffer = from->buffer_size ? static_cast<uint8_t*>(ruda_mem_realloc(nullptr, from->buffer_size)) : nullptr;
    if (to->buffer) {
        std::memcpy(to->buffer, from->buffer, from->buffer_size);
        to->buffer_size = from->buffer_size;
        to->data = to->buffer + offset;
    } else {
        result = from->buffer_size ? 1 : 0;
        to->buffer_size = 0;
        to->data = nullptr;
        to->length = 0;
    }
    mediahandler_packet_release(from);
    return result;
}

mh_packet* mediahandler_packet_pass_on(mh_packet* packet, uint32_t datatype)
{
    if (!packet)
        return nullptr;
    // References are only added before a packet is queued, so a sole holder
    // stays the sole holder.
    if (__atomic_load_n(&packet->reference_count, __ATOMIC_ACQUIRE) <= 1) {
        packet->reference_count = 0;
        packet->datatype = datatype;
        return packet;
    }
    mh_packet* out = mediahandler_packet_new(datatype, 0);
    if (!out) {
        mediahandler_packet_release(packet);
        return nullptr;
    }
    if (mediahandler_packet_move(packet, out) != 0) {
        mediahandler_packet_release(out);
        return nullptr;
    }
    return out;
}

size_t mediahandler_pop_batch(mh_inputstream* stream, mh_packet** out, size_t room, int wait)
{
    if (!stream || !out || room == 0)
        return 0;
    mh_stream_queue* queue = stream->queue;
    std::lock_guard<std::mutex> popLock(queue->popMutex);
    std::unique_lock<std::mutex> lock(queue->mutex);
    if (queue->packets.empty() && (wait != 1 || !waitForPackets(stream, lock)))
        return 0;
    size_t count = std::min(room, queue->packets.size());
    std::copy(queue->packets.begin(), queue->packets.begin() + static_cast<std::ptrdiff_t>(count), out);
    queue->packets.erase(queue->packets.begin(), queue->packets.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
}

int mediahandler_stream_is_closed(mh_inputstream* stream)
{
    if (!stream)
        return 1;
    std::lock_guard<std::mutex> lock(stream->queue->mutex);
    return stream->queue->closed ? 1 : 0;
}

}
