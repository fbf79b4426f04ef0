#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TsReader.h"
#include "umc_probe.h"
#include "umc_session.h"

namespace {

// What a session keeps of its input; the rest is only counted.
const size_t kKeptBytes = 32u << 20;

struct Unit {
    bool video;
    uint32_t code;
    double timeStamp;
    std::vector<uint8_t> bytes;
};

std::mutex g_registryMutex;
std::vector<umc_session*>& registry()
{
    static std::vector<umc_session*> sessions;
    return sessions;
}
unsigned g_created = 0;

// File reading pace: 1 the stream's own rate, n times that, 0 as fast as possible.
std::atomic<double> g_fileSpeed{-1.0};

double fileSpeed()
{
    double speed = g_fileSpeed.load();
    if (speed < 0) {
        const char* setting = std::getenv("ORVIK_UMC_FILE_SPEED");
        speed = setting ? std::max(0.0, std::atof(setting)) : 1.0;
        g_fileSpeed = speed;
    }
    return speed;
}

// How long a pushed transport stream may stay without a packet after start
// before the session reports an error (no signal); longer than a tune may take.
std::atomic<unsigned> g_inputTimeoutMs{15000};

const size_t kFileChunk = 64 * TsReader::kPacketSize;
const size_t kProbeBytes = 2u << 20;

}

struct umc_session_state {
    mutable std::mutex mutex;
    bool started = false;
    bool paused = false;
    int fullscreen = 0;
    int position = 0;
    uint64_t streamBytes = 0;
    std::vector<uint8_t> stream;
    size_t unitCount = 0;
    size_t unitBytesKept = 0;
    std::vector<Unit> units;
    uint64_t counters[3] = {};
    uint64_t errors[2] = {};
    std::string text;

    // Transport-stream input, pushed or read from the file.
    TsReader reader;
    bool reportedStart = false;
    bool reportedError = false;

    // File mode: a reading thread, the file's length in time and bytes, and
    // the seek it is asked for.
    std::thread fileThread;
    std::condition_variable wake;
    bool stopping = false;
    int duration = 0;
    long long fileSize = 0;
    int seekBase = 0;
    long long seekOffset = -1;
    bool filePackets = false; // the file's head holds packets
};

namespace {

umc_session_state* stateOf(const umc_session* session)
{
    return session ? session->state : nullptr;
}

void report(umc_session* session, int status)
{
    if (session->status_callback)
        session->status_callback(status);
    if (session->status_report)
        session->status_report(session, status, session->status_user);
}

// Seconds between the first and the last time stamp of a file, from its
// first and last 2 MiB.
int fileDuration(std::FILE* file, long long size, bool* packets)
{
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<long long>(size, kProbeBytes)));
    TsReader head;
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(buffer.data(), 1, buffer.size(), file) != buffer.size())
        return 0;
    head.take(buffer.data(), buffer.size());
    *packets = head.packets() > 0;
    if (!head.hasClock())
        return 0;
    if (size <= static_cast<long long>(kProbeBytes))
        return static_cast<int>(head.seconds());
    uint64_t first = head.lastClock() - static_cast<uint64_t>(head.seconds() * 90000.0 + 0.5);
    TsReader tail;
    if (std::fseek(file, static_cast<long>(size - static_cast<long long>(kProbeBytes)), SEEK_SET) != 0 ||
        std::fread(buffer.data(), 1, buffer.size(), file) != buffer.size())
        return 0;
    tail.take(buffer.data(), buffer.size());
    if (!tail.hasClock())
        return 0;
    uint64_t span = (tail.lastClock() + (uint64_t{1} << 33) - first) % (uint64_t{1} << 33);
    // A file whose clock jumps has no length that its time stamps can tell.
    if (span > uint64_t{24} * 3600 * 90000)
        return 0;
    return static_cast<int>(span / 90000);
}

// Where the file mode's position stands: the last seek plus the time read since.
int filePosition(const umc_session_state* state)
{
    int position = state->seekBase + static_cast<int>(state->reader.seconds());
    return state->duration > 0 ? std::min(position, state->duration) : position;
}

// Reads the file at the stream's pace (fileSpeed) until its end, a stop or
// data that is not a transport stream, honouring pause and seek.
void readFile(umc_session* session)
{
    umc_session_state* state = session->state;
    std::FILE* file = std::fopen(session->file_path ? session->file_path : "", "rb");
    if (!file) {
        report(session, UMC_STATUS_ERROR);
        return;
    }
    report(session, UMC_STATUS_STARTED);
    std::vector<uint8_t> chunk(kFileChunk);
    auto wallBase = std::chrono::steady_clock::now();
    double mediaBase = 0;
    int ending = UMC_STATUS_STOPPED;
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
        bool wasPaused = state->paused;
        state->wake.wait(lock, [&] { return state->stopping || !state->paused; });
        if (state->stopping) {
            ending = -1;
            break;
        }
        if (wasPaused || state->seekOffset >= 0) {
            if (state->seekOffset >= 0) {
                std::fseek(file, static_cast<long>(state->seekOffset), SEEK_SET);
                state->seekOffset = -1;
            }
            wallBase = std::chrono::steady_clock::now();
            mediaBase = state->reader.seconds();
        }
        lock.unlock();
        size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
        lock.lock();
        if (got == 0) {
            // A seek may have skipped every packet; a file without any is no stream.
            if (state->reader.packets() == 0 && !state->filePackets)
                ending = UMC_STATUS_ERROR;
            break;
        }
        if (state->seekOffset >= 0)
            continue; // read before the seek
        state->reader.take(chunk.data(), got);
        state->counters[0] += got;
        if (state->reader.notTransportStream()) {
            ending = UMC_STATUS_ERROR;
            break;
        }
        double speed = fileSpeed();
        if (speed > 0) {
            auto due = wallBase + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>((state->reader.seconds() - mediaBase) / speed));
            state->wake.wait_until(lock, due, [&] { return state->stopping || state->seekOffset >= 0; });
        }
    }
    if (ending == UMC_STATUS_ERROR)
        state->reportedError = true;
    lock.unlock();
    std::fclose(file);
    if (ending >= 0)
        report(session, ending);
}

// A pushed transport stream that brings no packet in time is an error.
void watchInput(umc_session* session)
{
    umc_session_state* state = session->state;
    std::unique_lock<std::mutex> lock(state->mutex);
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_inputTimeoutMs.load());
    if (state->wake.wait_until(lock, due, [&] { return state->stopping || state->reportedStart; }) ||
        state->reportedError)
        return;
    state->reportedError = true;
    lock.unlock();
    report(session, UMC_STATUS_ERROR);
}

int pushUnit(umc_session* session, bool video, uint32_t code, const uint8_t* bytes, size_t length, double timeStamp)
{
    umc_session_state* state = stateOf(session);
    if (!state || (!bytes && length > 0))
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    state->unitCount++;
    state->counters[video ? 1 : 2]++;
    if (state->unitBytesKept + length <= kKeptBytes) {
        state->unitBytesKept += length;
        state->units.push_back({video, code, timeStamp, std::vector<uint8_t>(bytes, bytes + length)});
    }
    return 1;
}

}

extern "C" {

int umc_session_create(umc_session** out)
{
    if (!out)
        return 0;
    auto* session = new umc_session{};
    session->state = new umc_session_state;
    session->buffer_size = UMC_DEFAULT_BUFFER_SIZE;
    session->volume = 255;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    registry().push_back(session);
    g_created++;
    *out = session;
    return 1;
}

int umc_session_start(umc_session* session)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->started)
        return 1;
    state->started = true;
    state->paused = session->pause == 1;
    if (session->mode == UMC_MODE_PUSH_TS && (session->status_callback || session->status_report)) {
        state->fileThread = std::thread(watchInput, session);
        return 1;
    }
    if (session->mode != UMC_MODE_FILE)
        return 1;
    // The file's length is known before anyone asks; a file that cannot be
    // read is reported by the reading thread.
    if (std::FILE* file = std::fopen(session->file_path ? session->file_path : "", "rb")) {
        std::fseek(file, 0, SEEK_END);
        state->fileSize = std::max(0L, std::ftell(file));
        state->duration = fileDuration(file, state->fileSize, &state->filePackets);
        std::fclose(file);
    }
    if (session->start_position > 0) {
        int target = state->duration > 0 ? std::min(session->start_position, state->duration) : 0;
        state->seekBase = target;
        if (state->duration > 0)
            state->seekOffset = state->fileSize * target / state->duration / TsReader::kPacketSize *
                                static_cast<long long>(TsReader::kPacketSize);
    }
    state->fileThread = std::thread(readFile, session);
    return 1;
}

int umc_session_delete(umc_session* session)
{
    if (!session)
        return 0;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        auto& sessions = registry();
        sessions.erase(std::remove(sessions.begin(), sessions.end(), session), sessions.end());
    }
    if (umc_session_state* state = session->state) {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->stopping = true;
        }
        state->wake.notify_all();
        if (state->fileThread.joinable())
            state->fileThread.join();
    }
    delete session->state;
    delete session;
    return 1;
}

int umc_session_push_write(umc_session* session, const uint8_t* bytes, size_t length)
{
    umc_session_state* state = stateOf(session);
    if (!state || (!bytes && length > 0))
        return 0;
    int status = -1;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->streamBytes += length;
        state->counters[0] += length;
        size_t room = kKeptBytes - state->stream.size();
        state->stream.insert(state->stream.end(), bytes, bytes + std::min(room, length));
        if (state->reader.take(bytes, length) > 0 && state->started && !state->reportedStart) {
            state->reportedStart = true;
            status = UMC_STATUS_STARTED;
            state->wake.notify_all();
        } else if (state->reader.notTransportStream() && !state->reportedError) {
            state->reportedError = true;
            status = UMC_STATUS_ERROR;
        }
    }
    if (status >= 0)
        report(session, status);
    return 1;
}

int umc_session_push_videodata(umc_session* session, uint32_t code, const uint8_t* bytes, size_t length,
                               double time_stamp)
{
    return pushUnit(session, true, code, bytes, length, time_stamp);
}

int umc_session_push_audiodata(umc_session* session, uint32_t code, const uint8_t* bytes, size_t length,
                               double time_stamp)
{
    return pushUnit(session, false, code, bytes, length, time_stamp);
}

int umc_session_set_ids(umc_session* session, int video_pid, int audio_pid, int subtitle_pid)
{
    if (!session)
        return 0;
    if (video_pid != -1)
        session->video_pid = static_cast<uint32_t>(video_pid);
    if (audio_pid != -1)
        session->audio_pid = static_cast<uint32_t>(audio_pid);
    if (subtitle_pid != -1)
        session->subtitle_pid = static_cast<uint32_t>(subtitle_pid);
    return 1;
}

int umc_session_setvolume(umc_session* session, int volume)
{
    if (!session)
        return 0;
    session->volume = volume;
    return 1;
}

int umc_session_resize_display(umc_session* session, int x, int y, int width, int height)
{
    if (!session)
        return 0;
    session->x = x;
    session->y = y;
    session->width = width;
    session->height = height;
    return 1;
}

int umc_session_set_fullscreen(umc_session* session, int flag)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    state->fullscreen = flag;
    return 1;
}

int umc_session_setposition(umc_session* session, int position)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    if (session->mode != UMC_MODE_FILE || !state->started) {
        state->position = position;
        return 1;
    }
    int target = std::max(0, state->duration > 0 ? std::min(position, state->duration) : 0);
    state->seekBase = target;
    state->seekOffset = state->duration > 0 ? state->fileSize * target / state->duration /
                                                  TsReader::kPacketSize * static_cast<long long>(TsReader::kPacketSize)
                                            : 0;
    state->reader.restartClock();
    state->reader.dropPartial();
    state->position = target;
    state->wake.notify_all();
    return 1;
}

int umc_session_pause(umc_session* session)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    state->paused = true;
    return 1;
}

int umc_session_resume(umc_session* session)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return 0;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->paused = false;
    }
    state->wake.notify_all();
    return 1;
}

int umc_session_getduration(umc_session* session, int* out)
{
    umc_session_state* state = stateOf(session);
    if (!state || !out)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    *out = session->mode == UMC_MODE_FILE ? state->duration : static_cast<int>(state->reader.seconds());
    return 1;
}

int umc_session_getposition(umc_session* session, int* out)
{
    umc_session_state* state = stateOf(session);
    if (!state || !out)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    if (session->mode == UMC_MODE_FILE)
        *out = state->started ? filePosition(state) : state->position;
    else
        *out = state->reader.hasClock() ? static_cast<int>(state->reader.seconds()) : state->position;
    return 1;
}

int umc_session_get_counters(umc_session* session, const uint64_t** values, int* count)
{
    umc_session_state* state = stateOf(session);
    if (!state || !values || !count)
        return 0;
    *values = state->counters;
    *count = 3;
    return *count;
}

int umc_session_get_errors(umc_session* session, const uint64_t** values, int* count)
{
    umc_session_state* state = stateOf(session);
    if (!state || !values || !count)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    state->errors[0] = state->reader.skippedBytes();
    state->errors[1] = state->reader.transportErrors();
    *values = state->errors;
    *count = 2;
    return *count;
}

int umc_session_get_counterstring(umc_session* session, const char** text, int index)
{
    static const char* const names[] = {"transport-stream bytes", "video units", "audio units"};
    umc_session_state* state = stateOf(session);
    if (!state || !text || index < 0 || index >= 3)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    state->text = std::string(names[index]) + ": " + std::to_string(state->counters[index]);
    *text = state->text.c_str();
    return 1;
}

int umc_session_get_errorstring(umc_session* session, const char** text, int index)
{
    static const char* const names[] = {"bytes skipped to find a packet", "packets marked in error"};
    umc_session_state* state = stateOf(session);
    if (!state || !text || index < 0 || index >= 2)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    uint64_t value = index == 0 ? state->reader.skippedBytes() : state->reader.transportErrors();
    state->text = std::string(names[index]) + ": " + std::to_string(value);
    *text = state->text.c_str();
    return 1;
}

size_t umc_probe_session_count(void)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return registry().size();
}

umc_session* umc_probe_session(size_t index)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return index < registry().size() ? registry()[index] : nullptr;
}

unsigned umc_probe_sessions_created(void)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return g_created;
}

int umc_probe_is_started(const umc_session* session)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->started ? 1 : 0;
}

int umc_probe_fullscreen(const umc_session* session)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->fullscreen;
}

uint64_t umc_probe_stream_bytes(const umc_session* session)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->streamBytes;
}

size_t umc_probe_stream_copy(const umc_session* session, uint8_t* out, size_t size)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    size_t count = std::min(size, state->stream.size());
    if (out && count > 0)
        std::memcpy(out, state->stream.data(), count);
    return state->stream.size();
}

size_t umc_probe_unit_count(const umc_session* session)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->unitCount;
}

void umc_probe_units(const umc_session* session, umc_probe_unit_visitor visitor, void* user)
{
    umc_session_state* state = stateOf(session);
    if (!state || !visitor)
        return;
    std::lock_guard<std::mutex> lock(state->mutex);
    for (const Unit& unit : state->units) {
        umc_probe_unit seen{unit.video ? 1 : 0, unit.code, unit.timeStamp, unit.bytes.data(), unit.bytes.size()};
        visitor(&seen, user);
    }
}

uint64_t umc_probe_pid_packets(const umc_session* session, uint16_t pid)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->reader.packets(pid);
}

size_t umc_probe_pids(const umc_session* session, uint16_t* out, size_t size)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    size_t count = 0;
    for (const auto& entry : state->reader.packetsByPid()) {
        if (out && count < size)
            out[count] = entry.first;
        ++count;
    }
    return count;
}

void umc_probe_set_file_speed(double factor)
{
    g_fileSpeed = factor < 0 ? -1.0 : factor;
}

void umc_probe_set_input_timeout(unsigned milliseconds)
{
    g_inputTimeoutMs = milliseconds;
}

void umc_probe_reset(umc_session* session)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return;
    std::lock_guard<std::mutex> lock(state->mutex);
    state->streamBytes = 0;
    state->stream.clear();
    state->unitCount = 0;
    state->unitBytesKept = 0;
    state->units.clear();
    state->reader = TsReader();
}

}
