// What the filters with a thread of their own share: the thread, the one
// input stream it pops from and the closing flag.
#pragma once

#include "mediahandler.h"
#include "mh_element_build.h"
#include "ruda_thread.h"

namespace mh {

class ThreadedFilter {
public:
    virtual ~ThreadedFilter() = default;

    // Builds the element over the kind's capability record; the element owns
    // the filter from then on (its close deletes it). 1 when it cannot be made.
    static int build(mh_element** out, ThreadedFilter* filter, mh_capabilities_function capabilities,
                     mh_open_params* params, mh_control_callbacks* callbacks);

protected:
    // Runs once on the thread, before the loop: false ends the thread.
    virtual bool begin() { return true; }
    // Handles one packet taken from the input stream (and releases it);
    // false ends the thread.
    virtual bool handle(mh_packet* packet) = 0;
    // At start, before the thread: what the element's open parameters say.
    virtual void prepare() {}
    // When the input stream is made: its data type picks what the stream is.
    virtual void streamAdded(uint32_t datatype) {}

    mh_element* m_element = nullptr;
    volatile int m_closing = 0;
    unsigned m_idleMs = 100; // the wait while no input stream is there

private:
    static void* run(void* argument);
    static int start(void* data, mh_element* element);
    static int close(void* data, mh_element* element);
    static int addStream(mh_element* element, mh_inputstream* stream, uint32_t datatype);

    ruda_thread_t m_thread = nullptr;
    bool m_started = false;
    mh_inputstream* volatile m_input = nullptr;
};

}
