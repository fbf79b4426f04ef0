/*
 * Runs a filter's packet loop on a thread of its own. build() hooks the static start, close and
 * addStream functions into an element; start() launches run(), which idles until addStream()
 * supplies an input stream, then pops packets in batches and passes them to handle(). close() ends
 * the loop, joins the thread and deletes the filter.
 */
#include "mh_threaded_filter.h"

#include "ruda_debug.h"
#include "ruda_time.h"

namespace mh {

namespace {

const size_t kBatchRoom = 64;

}

int ThreadedFilter::build(mh_element** out, ThreadedFilter* filter, mh_capabilities_function capabilities,
                          mh_open_params* params, mh_control_callbacks* callbacks)
{
    // build() owns the filter from the call on, so each failure deletes it and the caller must
    // not.
    if (!out) {
        delete filter;
        return 1;
    }
    Hooks hooks;
    hooks.start = start;
    hooks.close = close;
    hooks.addStream = addStream;
    if (buildElement(&filter->m_element, capabilities, hooks, filter, params, callbacks) != 0) {
        delete filter;
        return 1;
    }
    *out = filter->m_element;
    return 0;
}

void* ThreadedFilter::run(void* argument)
{
    auto* filter = static_cast<ThreadedFilter*>(argument);
    if (!filter->begin())
        return nullptr;
    // What the producer queued while the thread was busy is taken at once.
    mh_packet* batch[kBatchRoom];
    while (!filter->m_closing) {
        mh_inputstream* input = filter->m_input;
        if (!input) {
            ruda_time_sleep(filter->m_idleMs);
            continue;
        }
        // 0: the producer closed the stream, or this element is stopping.
        size_t count = mediahandler_pop_batch(input, batch, kBatchRoom, 1);
        if (count == 0)
            break;
        // Ended inside the batch: what is left of it is given up.
        size_t next = 0;
        bool going = true;
        // next moves on before handle() returns, so a packet that ends the loop counts as handled
        // and is not released a second time below.
        while (next < count && going && !filter->m_closing)
            going = filter->handle(batch[next++]);
        for (size_t i = next; i < count; ++i)
            mediahandler_packet_release(batch[i]);
        if (!going)
            break;
    }
    return nullptr;
}

int ThreadedFilter::start(void* data, mh_element*)
{
    auto* filter = static_cast<ThreadedFilter*>(data);
    if (!filter || filter->m_started)
        return 1;
    filter->prepare();
    // Stays set even if no thread can be made, so a later start is refused.
    filter->m_started = true;
    if (ruda_thread_create(&filter->m_thread, run, filter) != RUDA_OK) {
        ruda_debug_log("pipeline: no thread for a filter");
        return 1;
    }
    return 0;
}

int ThreadedFilter::close(void* data, mh_element*)
{
    auto* filter = static_cast<ThreadedFilter*>(data);
    // The flag must be set before the join, or the loop would not know to stop; the filter is
    // deleted only after the thread has left it.
    filter->m_closing = 1;
    if (filter->m_thread)
        ruda_thread_join(&filter->m_thread, nullptr);
    delete filter;
    return 0;
}

int ThreadedFilter::addStream(mh_element* element, mh_inputstream* stream, uint32_t datatype)
{
    auto* filter = static_cast<ThreadedFilter*>(element->data);
    // Called before m_input is set, as the thread begins popping once it sees a stream.
    filter->streamAdded(datatype);
    filter->m_input = stream;
    return 0;
}

}
