#include "file_sink.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "recorder_msg.h"
#include "ruda_debug.h"
#include "ruda_file.h"
#include "ruda_mem.h"
#include "ruda_thread.h"
#include "velk_interface.h"
#include "velk_recorder.h"

namespace {

// Entries taken per read; the writer then works without the buffer's lock
// and writes their packets at once.
constexpr unsigned kReadBatch = 64;
constexpr off_t kPacketSize = 188;
constexpr size_t kGatherSize = kReadBatch * 188;

}

struct output_sink {
    uint32_t writer;
    ruda_thread_t thread = nullptr;
    char path[4096] = {}; // absolute
    ruda_ring_buffer_t* ring = nullptr;
    int running = 0; // atomic: cleared by the stopping thread
    // The writer's end is latched under the mutex, so that a stop that comes
    // after the writer ended on its own does not wait for a signal that is gone.
    std::mutex mutex;
    std::condition_variable endedSignal;
    bool ended = false;
    bool orphaned = false; // the stopper gave up waiting: the writer frees all
    uint8_t gathered[kGatherSize];
};

namespace {

constexpr unsigned kReadWaitMs = 3000;
constexpr auto kStopWait = std::chrono::milliseconds(5000);

void report(int id, int code, uint32_t writer)
{
    auto* message = static_cast<velk_msg_recorder_writer_report*>(ruda_msg_alloc(id, sizeof(velk_msg_recorder_writer_report)));
    if (!message)
        return;
    message->code = code;
    message->writer = writer;
    if (ruda_msg_post(VELK_TASK_RECORDER, &message->header) != RUDA_OK)
        ruda_mem_free(message);
}

void freeSink(output_sink* sink)
{
    if (sink->ring)
        ruda_ring_buffer_dealloc(sink->ring);
    delete sink;
}

bool reportWriteFailure(output_sink* sink)
{
    int error = errno;
    if (error == ENOSPC || error == EDQUOT)
        report(VELK_MSG_RECORDER_DEVICE_FULL_EVENT, 0, sink->writer);
    else
        report(VELK_MSG_RECORDER_SINK_ERROR_EVENT, VELK_RECORDER_ERROR_WRITE_FAILED, sink->writer);
    return false;
}

// Writes the copies of the entries, gathered into few writes, and frees
// them; false (reported to the task) once a write failed, after which
// nothing more is written.
bool writeEntries(output_sink* sink, ruda_file_t* file, delivery_block* blocks, unsigned count, bool writing)
{
    size_t gathered = 0;
    for (unsigned i = 0; i < count; ++i) {
        delivery_block& block = blocks[i];
        auto length = static_cast<size_t>(block.length > 0 ? block.length : 0);
        if (writing && block.copy && length > 0) {
            if (gathered + length > sizeof sink->gathered) {
                if (ruda_file_write(file, sink->gathered, gathered) != RUDA_OK)
                    writing = reportWriteFailure(sink);
                gathered = 0;
            }
            if (writing && length > sizeof sink->gathered) {
                if (ruda_file_write(file, block.copy, length) != RUDA_OK)
                    writing = reportWriteFailure(sink);
            } else if (writing) {
                std::memcpy(sink->gathered + gathered, block.copy, length);
                gathered += length;
            }
        }
        ruda_mem_free(block.copy);
        block.copy = nullptr;
    }
    if (writing && gathered > 0 && ruda_file_write(file, sink->gathered, gathered) != RUDA_OK)
        writing = reportWriteFailure(sink);
    return writing;
}

// A capture killed in the middle of a write leaves a part of a packet at the
// end of its file; what is appended after it would be out of step.
void cutToWholePackets(const char* path)
{
    struct stat status {};
    if (stat(path, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    off_t partial = status.st_size % kPacketSize;
    if (partial == 0)
        return;
    if (truncate(path, status.st_size - partial) == 0)
        ruda_debug_log("recorder: %s ended in a part of a packet; %lld bytes cut", path,
                       static_cast<long long>(partial));
    else
        ruda_debug_log("recorder: cannot cut the part of a packet at the end of %s: %s", path, std::strerror(errno));
}

void markEnded(output_sink* sink)
{
    bool freeHere = false;
    {
        std::lock_guard<std::mutex> lock(sink->mutex);
        sink->ended = true;
        freeHere = sink->orphaned;
    }
    sink->endedSignal.notify_all();
    if (freeHere) {
        ruda_thread_detach(&sink->thread);
        freeSink(sink);
    }
}

}

extern "C" {

void file_sink_free_delivery_block(void* entry)
{
    auto* block = static_cast<delivery_block*>(entry);
    ruda_mem_free(block->copy);
    *block = delivery_block{};
}

void* file_sink_thread(void* argument)
{
    auto* sink = static_cast<output_sink*>(argument);
    if (ruda_file_path_create(sink->path) != RUDA_OK) {
        ruda_debug_log("recorder: cannot make the directory of %s", sink->path);
        report(VELK_MSG_RECORDER_SINK_ERROR_EVENT, VELK_RECORDER_ERROR_DIRECTORY_NOT_CREATED, sink->writer);
        markEnded(sink);
        return nullptr;
    }
    // Appending: a capture started again after a restart goes on in the same
    // file, after its last whole packet.
    cutToWholePackets(sink->path);
    ruda_file_t file{};
    if (ruda_file_open(&file, sink->path, "a") != RUDA_OK) {
        report(VELK_MSG_RECORDER_SINK_ERROR_EVENT, VELK_RECORDER_ERROR_FILE_NOT_OPENED, sink->writer);
        markEnded(sink);
        return nullptr;
    }

    delivery_block blocks[kReadBatch];
    bool writing = true;
    while (__atomic_load_n(&sink->running, __ATOMIC_ACQUIRE) == 1) {
        int status = 0;
        int result = ruda_ring_buffer_read(sink->ring, blocks, kReadBatch, &status, kReadWaitMs);
        if (status != 0)
            break;
        if (result == RUDA_OK)
            writing = writeEntries(sink, &file, blocks, kReadBatch, writing);
    }
    // Stopped: what the buffer held at the stop still belongs to the recording.
    for (;;) {
        int status = 0;
        if (ruda_ring_buffer_read(sink->ring, blocks, kReadBatch, &status, 1) != RUDA_OK || status != 0)
            break;
        writing = writeEntries(sink, &file, blocks, kReadBatch, writing);
    }
    if (ruda_file_close(&file) != RUDA_OK && writing) {
        int error = errno;
        if (error == ENOSPC || error == EDQUOT)
            report(VELK_MSG_RECORDER_DEVICE_FULL_EVENT, 0, sink->writer);
        writing = false;
    }
    // A write that failed (a full disk) may have stored part of a packet: the
    // file ends on a whole one, whether or not a capture goes on in it.
    if (!writing)
        cutToWholePackets(sink->path);
    markEnded(sink);
    return nullptr;
}

int create_output_sink(const char* path, ruda_ring_buffer_t* ring, uint32_t writer, output_sink** sink)
{
    if (!path || !ring || !sink)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *sink = nullptr;
    auto* made = new (std::nothrow) output_sink;
    if (!made)
        return RUDA_ERROR_NO_MEMORY;
    made->writer = writer;
    std::snprintf(made->path, sizeof made->path, "%s", path);
    made->ring = ring;
    made->running = 1;
    if (ruda_thread_create(&made->thread, file_sink_thread, made) != RUDA_OK) {
        made->ring = nullptr; // still the caller's
        delete made;
        return RUDA_ERROR;
    }
    *sink = made;
    return RUDA_OK;
}

int destroy_output_sink(output_sink* sink)
{
    if (!sink)
        return RUDA_ERROR_INVALID_ARGUMENT;
    __atomic_store_n(&sink->running, 0, __ATOMIC_RELEASE);
    // An empty entry wakes a writer that waits for packets.
    delivery_block wake{};
    ruda_ring_buffer_write(sink->ring, &wake, 0, nullptr);
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(sink->mutex);
        ended = sink->endedSignal.wait_for(lock, kStopWait, [&] { return sink->ended; });
        if (!ended)
            sink->orphaned = true;
    }
    if (!ended) {
        ruda_debug_log("recorder: the writer of %s did not end in time; it ends on its own", sink->path);
        return RUDA_ERROR_TIMEOUT;
    }
    ruda_thread_join(&sink->thread, nullptr);
    freeSink(sink);
    return RUDA_OK;
}

}
