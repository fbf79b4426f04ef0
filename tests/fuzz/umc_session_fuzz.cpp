// Fuzz target of the decoder sessions: the input is a transport stream that
// a session reads as a file to its end, through every stage (packets, PES,
// codec detection, decoders, presentation), and that a second session takes
// pushed in 100-byte pieces.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "umc_probe.h"
#include "umc_session.h"

namespace {

std::mutex g_mutex;
std::condition_variable g_changed;
bool g_ended = false;

void onStatus(umc_session*, int status, void*)
{
    if (status != UMC_STATUS_STOPPED && status != UMC_STATUS_ERROR)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_ended = true;
    g_changed.notify_all();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        umc_probe_set_file_speed(0);
        umc_probe_set_audio_output("null");
        return true;
    }();
    (void)ready;
    char path[] = "/tmp/umc_fuzz_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        unlink(path);
        return 0;
    }
    close(fd);
    g_ended = false;
    umc_session* file = nullptr;
    umc_session_create(&file);
    file->mode = UMC_MODE_FILE;
    file->file_path = path;
    file->status_report = onStatus;
    umc_session_start(file);
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        if (!g_changed.wait_for(lock, std::chrono::seconds(30), [] { return g_ended; }))
            __builtin_trap(); // a file must end, one way or the other
    }
    umc_session_delete(file);
    unlink(path);

    umc_session* pushed = nullptr;
    umc_session_create(&pushed);
    pushed->mode = UMC_MODE_PUSH_TS;
    umc_session_start(pushed);
    for (size_t at = 0; at < size; at += 100)
        umc_session_push_write(pushed, data + at, size - at < 100 ? size - at : 100);
    umc_session_delete(pushed);
    return 0;
}
