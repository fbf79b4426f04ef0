// The file reader: plays a transport-stream file in 188-byte pieces, in an
// endless loop, on its own thread.
#include <cstring>

#include "mh_element_build.h"
#include "ruda_debug.h"
#include "ruda_file.h"
#include "ruda_mem.h"
#include "ruda_mh_elements.h"
#include "ruda_mhcontrol.h"
#include "ruda_thread.h"

namespace {

// Builds a source element whose start hook launches a thread that opens the file named in the open
// parameters and offers it downstream piece by piece as byte-stream packets. The hooks and the
// thread share one FileReader, whose stop flag ends a loop that otherwise rewinds at the end of
// the file. Stop only raises the flag; close raises it too, waits for the thread and then frees
// the state.
const size_t kReadSize = 188;
uint32_t s_inputTypes[] = {MH_DATATYPE_FILE};
uint32_t s_outputTypes[] = {MH_DATATYPE_BYTESTREAM};

struct FileReader {
    // Raised by stop and close and never cleared, so an element plays for one run; the thread
    // polls it between reads and while an offer waits.
    volatile int stop;
    int started;
    ruda_file_t file;
    // Borrowed, not copied: the thread takes the path from it and uses that path in its log lines
    // for as long as it runs.
    mh_open_params* params;
    uint8_t buffer[kReadSize];
    ruda_thread_t thread;
    mh_element* element;
};

void* readerThread(void* argument)
{
    auto* state = static_cast<FileReader*>(argument);
    const char* path = state->params->text;
    if (ruda_file_open(&state->file, path, "r") != RUDA_OK) {
        ruda_debug_log("file reader: cannot open %s", path);
        return nullptr;
    }
    // Tells an empty file from the end of one that has played. Without it an empty file would be
    // read and rewound forever without a pause.
    bool hadData = false;
    while (!state->stop) {
        size_t length = 0;
        int result = ruda_file_read(&state->file, state->buffer, kReadSize, &length);
        if (result == RUDA_OK && length > 0) {
            hadData = true;
            // The packet takes the length really read, so with full reads a 400-byte file gives
            // packets of 188, 188 and 24 bytes before the rewind.
            mh_packet* packet = mediahandler_packet_new(MH_DATATYPE_BYTESTREAM, length);
            if (!packet)
                break;
            std::memcpy(packet->buffer, state->buffer, length);
            // The stop flag goes along so that a consumer that takes nothing cannot hold the
            // thread past a stop.
            if (!mh::offerUntilDelivered(state->element, packet, &state->stop, 50))
                break;
            continue;
        }
        if (result != RUDA_OK && result != RUDA_ERROR_END) {
            ruda_debug_log("file reader: cannot read %s", path);
            break;
        }
        if (!hadData) {
            ruda_debug_log("file reader: %s is empty", path);
            break;
        }
        // The end of the file: play it again from the start.
        if (ruda_file_seek(&state->file, 0) != RUDA_OK) {
            ruda_debug_log("file reader: cannot rewind %s", path);
            break;
        }
    }
    ruda_file_close(&state->file);
    return nullptr;
}

int readerStart(void* data, mh_element*)
{
    auto* state = static_cast<FileReader*>(data);
    if (!state || state->started)
        return 1;
    state->started = 1;
    if (ruda_thread_create(&state->thread, readerThread, state) != RUDA_OK) {
        ruda_debug_log("file reader: no thread");
        return 1;
    }
    return 0;
}

int readerStop(void* data, mh_element*)
{
    static_cast<FileReader*>(data)->stop = 1;
    return 0;
}

int readerClose(void* data, mh_element*)
{
    auto* state = static_cast<FileReader*>(data);
    // The flag must be up before the join, as the endless loop would otherwise keep the join
    // waiting; the state is freed last because the thread works in it.
    state->stop = 1;
    if (state->thread)
        ruda_thread_join(&state->thread, nullptr);
    ruda_mem_free(state);
    return 0;
}

int readerInit(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    if (!out || !params)
        return 1;
    // Zeroed memory gives stop, started and thread their initial values, which lets close skip the
    // join when start never ran.
    auto* state = static_cast<FileReader*>(ruda_mem_calloc(sizeof(FileReader)));
    if (!state)
        return 1;
    state->params = params;
    mh::Hooks hooks;
    hooks.start = readerStart;
    hooks.stop = readerStop;
    hooks.close = readerClose;
    if (mh::buildElement(&state->element, ruda_mh_filereader_get_capabilities, hooks, state, params, callbacks) != 0) {
        ruda_mem_free(state);
        return 1;
    }
    *out = state->element;
    return 0;
}

}

extern "C" int ruda_mh_filereader_get_capabilities(mh_capabilities* capabilities)
{
    capabilities->kind = MH_KIND_FILE_SOURCE;
    capabilities->input_types = s_inputTypes;
    capabilities->input_count = 0;
    capabilities->output_types = s_outputTypes;
    capabilities->output_count = 1;
    capabilities->single_instance = 0;
    capabilities->init = readerInit;
    return 0;
}
