#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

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
    std::string text;
};

namespace {

umc_session_state* stateOf(const umc_session* session)
{
    return session ? session->state : nullptr;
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
    state->started = true;
    state->paused = session->pause == 1;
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
    delete session->state;
    delete session;
    return 1;
}

int umc_session_push_write(umc_session* session, const uint8_t* bytes, size_t length)
{
    umc_session_state* state = stateOf(session);
    if (!state || (!bytes && length > 0))
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    state->streamBytes += length;
    state->counters[0] += length;
    size_t room = kKeptBytes - state->stream.size();
    state->stream.insert(state->stream.end(), bytes, bytes + std::min(room, length));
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
    state->position = position;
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
    std::lock_guard<std::mutex> lock(state->mutex);
    state->paused = false;
    return 1;
}

int umc_session_getduration(umc_session* session, int* out)
{
    if (!stateOf(session) || !out)
        return 0;
    *out = 0; // pushed streams have no duration
    return 1;
}

int umc_session_getposition(umc_session* session, int* out)
{
    umc_session_state* state = stateOf(session);
    if (!state || !out)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    *out = state->position;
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
    if (!stateOf(session) || !values || !count)
        return 0;
    *values = nullptr;
    *count = 0;
    return 0;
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
    return 0;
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
}

}
