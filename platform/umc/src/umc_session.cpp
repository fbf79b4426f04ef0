#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "ElementaryDecoder.h"
#include "CaptionDecoder.h"
#include "PesAssembler.h"
#include "Playback.h"
#include "Timeline.h"
#include "TsReader.h"
#include "VideoWindow.h"
#include "ruda_ts.h"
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

// Where sound goes: "" the sound server, else the sound card, else nowhere;
// "null" nowhere. The environment's ORVIK_UMC_AUDIO sets it too.
std::mutex g_audioMutex;
std::string g_audioChoice;
bool g_audioChosen = false;

std::string audioChoice()
{
    std::lock_guard<std::mutex> lock(g_audioMutex);
    if (!g_audioChosen) {
        const char* setting = std::getenv("ORVIK_UMC_AUDIO");
        g_audioChoice = setting ? setting : "";
        g_audioChosen = true;
    }
    return g_audioChoice;
}

// Pictures go to the window handed over when it is an X window: on Qt's X11
// platform (the program names the platform it runs on), or in a program
// without Qt's platform setting. Other platforms' window ids name nothing on
// an X display (offscreen, minimal) or something else (Wayland).
bool windowsShown()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return !platform || !*platform || std::string(platform).rfind("xcb", 0) == 0;
}

// How long a pushed transport stream may stay without a packet after start
// before the session reports an error (no signal); longer than a tune may take.
std::atomic<unsigned> g_inputTimeoutMs{15000};

const size_t kFileChunk = 64 * TsReader::kPacketSize;
const uint8_t kPrivateStream1 = 0xBD;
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
    uint64_t errors[4] = {};
    std::string text;

    // Transport-stream input, pushed or read from the file: packets are
    // counted, the PES of the streams played put together and their time
    // stamps made one timeline; the units wait in `pending` until handed
    // to the playback outside the lock.
    TsReader reader;
    PesAssembler assembler{[this](PesUnit&& unit) { takePes(std::move(unit)); }};
    Timeline timeline;
    Timeline unitTimeline{0};
    uint32_t videoPid = 0; // chosen: the session's, or the first picture stream seen
    uint32_t audioPid = 0;
    // The closed captions of the subtitle PID, drawn over the pictures.
    std::shared_ptr<CaptionDecoder> captions = std::make_shared<CaptionDecoder>();
    std::vector<Playback::Unit> pending;
    uint64_t pendingGeneration = 0;
    std::unique_ptr<Playback> playback;
    umc_session* owner = nullptr;
    bool reportedStart = false;
    bool reportedError = false;
    uint64_t unitsTaken = 0;    // PES of the played streams put together
    bool waitingForData = false; // reported in error for bringing nothing: units would start it again
    bool inputWaitEnded = false; // a test ended the wait for input
    bool ended = false;

    void installSink()
    {
        reader.setPacketSink([this](const uint8_t* packet) {
            assembler.packet(packet, wanted(ruda_ts_pid(packet)));
        });
    }
    bool wanted(uint16_t pid) const
    {
        if (!playback || pid < 0x20 || pid == RUDA_TS_NULL_PID)
            return false;
        uint32_t video = owner->video_pid;
        uint32_t audio = owner->audio_pid;
        if (owner->subtitle_pid != 0 && pid == owner->subtitle_pid)
            return true;
        // A stream not named follows the first one of its kind.
        return pid == video || pid == audio || (video == 0 && (videoPid == 0 || pid == videoPid)) ||
               (audio == 0 && (audioPid == 0 || pid == audioPid));
    }
    void takePes(PesUnit&& pes)
    {
        if (owner->subtitle_pid != 0 && pes.pid == owner->subtitle_pid) {
            double time = pes.hasPts ? timeline.map(static_cast<int64_t>(pes.pts)) / double(Timeline::kClock) : NAN;
            captions->take(pes.payload.data(), pes.payload.size(), time);
            return;
        }
        bool video = pes.streamId >= 0xE0 && pes.streamId <= 0xEF;
        bool audio = pes.streamId >= 0xC0 && pes.streamId <= 0xDF;
        // Sound may come as private stream 1 (a stream copy writes LATM so):
        // the played sound PID's, or one whose bytes begin with a sound frame.
        if (pes.streamId == kPrivateStream1)
            audio = (pes.pid == owner->audio_pid && owner->audio_pid != 0) || (pes.pid == audioPid && audioPid != 0) ||
                    ElementaryDecoder::detect(false, pes.payload.data(), pes.payload.size()) != AV_CODEC_ID_NONE;
        if (!video && !audio)
            return;
        uint32_t named = video ? owner->video_pid : owner->audio_pid;
        uint32_t& chosen = video ? videoPid : audioPid;
        if (named != 0)
            chosen = named;
        else if (chosen == 0)
            chosen = pes.pid;
        if (pes.pid != chosen)
            return;
        ++unitsTaken;
        Playback::Unit unit;
        unit.video = video;
        unit.pid = pes.pid;
        unit.time = pes.hasPts ? timeline.map(static_cast<int64_t>(pes.pts)) : AV_NOPTS_VALUE;
        unit.corrupt = pes.corrupt;
        unit.bytes = std::move(pes.payload);
        if (pending.empty())
            pendingGeneration = playback->generation();
        pending.push_back(std::move(unit));
    }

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
    // When a file still being written was last measured (its length asked).
    std::chrono::steady_clock::time_point measured;
};

namespace {

// Hands the units put together to the playback; called without the session
// lock, since a file's reader waits here while the playback is full.
void handOver(umc_session_state* state, std::vector<Playback::Unit>& units, uint64_t generation, bool wait)
{
    state->playback->push(units, wait, generation);
    units.clear();
}

std::vector<Playback::Unit> takePending(umc_session_state* state, uint64_t* generation)
{
    std::vector<Playback::Unit> units;
    units.swap(state->pending);
    *generation = state->pendingGeneration;
    return units;
}

}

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
        return static_cast<int>(head.seconds() + 0.5);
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
    return static_cast<int>((span + 45000) / 90000);
}

// A file's size in bytes and its length in seconds, as it is now; false when
// it cannot be opened.
bool measureFile(const char* path, long long* size, int* duration, bool* packets)
{
    std::FILE* file = std::fopen(path ? path : "", "rb");
    if (!file)
        return false;
    std::fseek(file, 0, SEEK_END);
    *size = std::max(0L, std::ftell(file));
    *duration = fileDuration(file, *size, packets);
    std::fclose(file);
    return true;
}

// Where the file mode's position stands: the last seek plus the time played
// since; the duration once the file was played to its end.
int filePosition(const umc_session_state* state)
{
    int duration = state->duration;
    if (state->owner->growing_file)
        duration = std::max(duration, state->seekBase + static_cast<int>(state->reader.seconds()));
    if (state->ended)
        return duration;
    double played = state->playback ? state->playback->position() : -1;
    int position = state->seekBase + (played > 0 ? static_cast<int>(played) : 0);
    return duration > 0 ? std::min(position, duration) : position;
}

// Reads the file at the stream's pace (fileSpeed) until its end, a stop or
// data that is not a transport stream, honouring pause and seek; a file
// still being written is followed past its current end.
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
    int ending = UMC_STATUS_STOPPED;
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
        // Paused, the reader goes on until the picture where it stands shows.
        state->wake.wait(lock, [&] {
            return state->stopping || !state->paused || !state->playback->shownSinceFlush();
        });
        if (state->stopping) {
            ending = -1;
            break;
        }
        if (state->seekOffset >= 0) {
            std::fseek(file, static_cast<long>(state->seekOffset), SEEK_SET);
            state->seekOffset = -1;
        }
        lock.unlock();
        size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
        lock.lock();
        if (state->seekOffset >= 0)
            continue; // read before the seek
        if (got == 0) {
            if (session->growing_file && !state->stopping) {
                // Time-shift: the recorder is still writing; look again soon.
                std::clearerr(file);
                state->wake.wait_for(lock, std::chrono::milliseconds(100),
                                     [&] { return state->stopping || state->seekOffset >= 0; });
                continue;
            }
            // A seek may have skipped every packet; a file without any is no stream.
            if (state->reader.packets() == 0 && !state->filePackets) {
                ending = UMC_STATUS_ERROR;
                break;
            }
            state->assembler.finishAll();
            uint64_t generation = 0;
            std::vector<Playback::Unit> units = takePending(state, &generation);
            lock.unlock();
            handOver(state, units, generation, true);
            state->playback->endOfInput();
            bool playedOut = state->playback->waitUntilPlayedOut();
            lock.lock();
            if (playedOut || state->stopping)
                break;
            continue; // a seek came while the end was played out
        }
        state->reader.take(chunk.data(), got);
        state->counters[0] += got;
        if (state->reader.notTransportStream()) {
            ending = UMC_STATUS_ERROR;
            break;
        }
        uint64_t generation = 0;
        std::vector<Playback::Unit> units = takePending(state, &generation);
        lock.unlock();
        handOver(state, units, generation, true);
        lock.lock();
    }
    // One ending: after an error (nothing decodable) the end is not news.
    if (ending >= 0 && state->reportedError)
        ending = -1;
    if (ending == UMC_STATUS_ERROR)
        state->reportedError = true;
    if (ending == UMC_STATUS_STOPPED)
        state->ended = true;
    lock.unlock();
    std::fclose(file);
    if (ending >= 0)
        report(session, ending);
}

// A pushed transport stream whose played streams bring nothing in time is an
// error: no packet at all (no signal) or packets but no PES of its streams
// (a service whose PIDs stay empty). Data that comes later starts it again.
void watchInput(umc_session* session)
{
    umc_session_state* state = session->state;
    std::unique_lock<std::mutex> lock(state->mutex);
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_inputTimeoutMs.load());
    state->wake.wait_until(lock, due,
                           [&] { return state->stopping || state->unitsTaken > 0 || state->inputWaitEnded; });
    if (state->stopping || state->unitsTaken > 0 || state->reportedError)
        return;
    state->reportedError = true;
    state->waitingForData = true;
    lock.unlock();
    report(session, UMC_STATUS_ERROR);
}

// The decoder of a pushed unit's stream code; none for data that is no
// picture or sound stream.
bool unitCodec(uint32_t code, AVCodecID* codec, bool* latm, bool* config)
{
    *latm = false;
    *config = false;
    switch (code) {
    case UMC_STREAM_MPEG2_VIDEO:
        *codec = AV_CODEC_ID_MPEG2VIDEO;
        return true;
    case UMC_STREAM_MPEG4_VIDEO:
        *codec = AV_CODEC_ID_MPEG4;
        return true;
    case UMC_STREAM_H264_VIDEO:
        *codec = AV_CODEC_ID_H264;
        return true;
    case UMC_STREAM_AAC_AUDIO:
        *codec = AV_CODEC_ID_AAC;
        return true;
    case UMC_STREAM_LATM_AUDIO:
        *codec = AV_CODEC_ID_AAC;
        *latm = true;
        return true;
    case UMC_STREAM_LATM_CONFIG:
        *codec = AV_CODEC_ID_AAC;
        *latm = true;
        *config = true;
        return true;
    case UMC_STREAM_MPEG_AUDIO:
        *codec = AV_CODEC_ID_MP3; // the layer is told by the bytes
        return true;
    default:
        return false;
    }
}

// The error counts of the session (its lock held).
void readErrors(umc_session_state* state)
{
    state->errors[0] = state->reader.skippedBytes();
    state->errors[1] = state->reader.transportErrors();
    state->errors[2] = state->assembler.corruptPes();
    state->errors[3] = state->playback ? state->playback->counts().decodeErrors : 0;
}

int pushUnit(umc_session* session, bool video, uint32_t code, const uint8_t* bytes, size_t length, double timeStamp)
{
    umc_session_state* state = stateOf(session);
    if (!state || (!bytes && length > 0))
        return 0;
    Playback::Unit unit;
    uint64_t generation = 0;
    bool decode = false;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->unitCount++;
        state->counters[video ? 1 : 2]++;
        if (state->unitBytesKept + length <= kKeptBytes) {
            state->unitBytesKept += length;
            state->units.push_back({video, code, timeStamp, std::vector<uint8_t>(bytes, bytes + length)});
        }
        if (state->playback && length > 0 && unitCodec(code, &unit.codec, &unit.latm, &unit.config)) {
            decode = true;
            unit.video = video;
            // A configuration's time stamp is a mark, not a time.
            if (!unit.config && timeStamp >= 0)
                unit.time = state->unitTimeline.map(static_cast<int64_t>(timeStamp * Timeline::kClock + 0.5));
            unit.bytes.assign(bytes, bytes + length);
            generation = state->playback->generation();
        }
    }
    if (decode)
        state->playback->push(std::move(unit), false, generation);
    return 1;
}

}

extern "C" {

int umc_session_create(umc_session** out)
{
    if (!out)
        return 0;
    static std::once_flag quieter;
    std::call_once(quieter, [] {
        // FFmpeg's notes on every stream opened, and its reports on every
        // damaged macroblock of a weak signal, would flood the program's
        // log: damage is counted in the session's errors instead.
        if (av_log_get_level() == AV_LOG_INFO)
            av_log_set_level(AV_LOG_FATAL);
    });
    auto* session = new umc_session{};
    session->state = new umc_session_state;
    session->state->owner = session;
    session->state->installSink();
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
    Playback::Options options;
    options.speed = session->mode == UMC_MODE_FILE ? fileSpeed() : 1.0;
    // A file's units are there at once: every core may decode. Pushed ones,
    // and a growing file's last ones, come at the stream's pace, and each
    // frame decoded at once would hold the newest picture back by a frame.
    bool wholeFile = session->mode == UMC_MODE_FILE && !session->growing_file;
    options.pictureThreads = wholeFile ? 0 : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    // A buffer too small for one picture's units would stall nothing but
    // drop every unit: keep a floor.
    options.unitBytes = std::max<size_t>(session->buffer_size, 256u << 10);
    options.audio = audioChoice();
    options.window = windowsShown() ? static_cast<uint32_t>(session->display_target) : 0;
    options.x = session->x;
    options.y = session->y;
    options.width = session->width;
    options.height = session->height;
    options.volume = session->volume;
    options.paused = state->paused;
    options.firstPicture = [session] { report(session, UMC_STATUS_FIRST_PICTURE); };
    options.overlay = state->captions;
    options.undecodable = [session] {
        umc_session_state* state = session->state;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->reportedError)
                return;
            state->reportedError = true;
        }
        report(session, UMC_STATUS_ERROR);
    };
    state->playback = std::make_unique<Playback>(std::move(options));
    if (session->mode == UMC_MODE_PUSH_TS && (session->status_callback || session->status_report)) {
        state->fileThread = std::thread(watchInput, session);
        return 1;
    }
    if (session->mode != UMC_MODE_FILE)
        return 1;
    // The file's length is known before anyone asks; a file that cannot be
    // read is reported by the reading thread.
    measureFile(session->file_path, &state->fileSize, &state->duration, &state->filePackets);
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
        if (state->playback)
            state->playback->flush(); // lets a reader waiting on a full playback go
        if (state->fileThread.joinable())
            state->fileThread.join();
        state->playback.reset();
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
    std::vector<Playback::Unit> units;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->streamBytes += length;
        state->counters[0] += length;
        size_t room = kKeptBytes - state->stream.size();
        state->stream.insert(state->stream.end(), bytes, bytes + std::min(room, length));
        uint64_t unitsBefore = state->unitsTaken;
        bool packets = state->reader.take(bytes, length) > 0;
        if (packets && state->started && !state->reportedStart && !state->waitingForData) {
            state->reportedStart = true;
            status = UMC_STATUS_STARTED;
        } else if (state->reader.notTransportStream() && !state->reportedError) {
            state->reportedError = true;
            status = UMC_STATUS_ERROR;
        } else if (state->waitingForData && state->unitsTaken > unitsBefore) {
            // Reported for bringing nothing, the stream now brings data.
            state->waitingForData = false;
            state->reportedError = false;
            state->reportedStart = true;
            status = UMC_STATUS_STARTED;
        }
        if (state->unitsTaken > unitsBefore && unitsBefore == 0)
            state->wake.notify_all();
        units = takePending(state, &generation);
    }
    if (status >= 0)
        report(session, status);
    if (!units.empty())
        handOver(state, units, generation, false);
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
    std::unique_lock<std::mutex> lock;
    if (session->state)
        lock = std::unique_lock<std::mutex>(session->state->mutex);
    // A stream not named again is chosen anew from what comes.
    if (video_pid != -1 && session->state)
        session->state->videoPid = 0;
    if (audio_pid != -1 && session->state)
        session->state->audioPid = 0;
    if (video_pid != -1)
        session->video_pid = static_cast<uint32_t>(video_pid);
    if (audio_pid != -1)
        session->audio_pid = static_cast<uint32_t>(audio_pid);
    if (subtitle_pid != -1 && static_cast<uint32_t>(subtitle_pid) != session->subtitle_pid) {
        session->subtitle_pid = static_cast<uint32_t>(subtitle_pid);
        // Off, or another stream's: what was shown goes.
        if (session->state)
            session->state->captions->reset();
    }
    return 1;
}

int umc_session_set_subtitle_language(umc_session* session, const char* language)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return 0;
    state->captions->setLanguage(language ? language : "");
    return 1;
}

int umc_session_setvolume(umc_session* session, int volume)
{
    if (!session)
        return 0;
    session->volume = volume;
    if (umc_session_state* state = session->state) {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->playback)
            state->playback->setVolume(volume);
    }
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
    if (umc_session_state* state = session->state) {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->playback)
            state->playback->setArea(x, y, width, height);
    }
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

namespace {

// A file still being written (the time shift) reaches as far as it has grown
// by now, not as far as it had when it was opened, nor only as far as its
// reader got (a paused one stops at its picture): measured again, at most
// once in the interval, before the lock, which the reader and the playback
// wait for.
void measureGrowth(umc_session* session, umc_session_state* state, std::chrono::milliseconds interval)
{
    if (session->mode != UMC_MODE_FILE || !session->growing_file)
        return;
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (now - state->measured < interval)
            return;
        state->measured = now;
    }
    long long size = 0;
    int duration = 0;
    bool packets = false;
    if (!measureFile(session->file_path, &size, &duration, &packets))
        return;
    std::lock_guard<std::mutex> lock(state->mutex);
    if (duration > state->duration) {
        state->duration = duration;
        state->fileSize = size;
        state->filePackets = state->filePackets || packets;
    }
}

}

int umc_session_setposition(umc_session* session, int position)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return 0;
    measureGrowth(session, state, std::chrono::milliseconds(0));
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
    state->assembler.reset();
    state->timeline.restart();
    state->pending.clear();
    state->captions->reset();
    state->ended = false;
    if (state->playback)
        state->playback->flush();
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
    if (state->playback)
        state->playback->setPaused(true);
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
        if (state->playback)
            state->playback->setPaused(false);
    }
    state->wake.notify_all();
    return 1;
}

int umc_session_getduration(umc_session* session, int* out)
{
    umc_session_state* state = stateOf(session);
    if (!state || !out)
        return 0;
    // Asked twice a second while the time shift shows its bar.
    measureGrowth(session, state, std::chrono::seconds(1));
    std::lock_guard<std::mutex> lock(state->mutex);
    if (session->mode != UMC_MODE_FILE)
        *out = static_cast<int>(state->reader.seconds());
    else if (session->growing_file)
        *out = std::max(state->duration, state->seekBase + static_cast<int>(state->reader.seconds()));
    else
        *out = state->duration;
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
    readErrors(state);
    *values = state->errors;
    *count = 4;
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
    static const char* const names[] = {"bytes skipped to find a packet", "packets marked in error",
                                        "PES with lost or damaged packets", "decoding errors"};
    umc_session_state* state = stateOf(session);
    if (!state || !text || index < 0 || index >= 4)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    readErrors(state);
    state->text = std::string(names[index]) + ": " + std::to_string(state->errors[index]);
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

void umc_probe_end_input_wait(umc_session* session)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->inputWaitEnded = true;
    }
    state->wake.notify_all();
}

void umc_probe_set_audio_output(const char* choice)
{
    std::lock_guard<std::mutex> lock(g_audioMutex);
    g_audioChoice = choice ? choice : "";
    g_audioChosen = choice && *choice;
}

void umc_probe_set_server_scaling(int allowed)
{
    VideoWindow::setServerScaling(allowed != 0);
}

int umc_probe_get_playback(const umc_session* session, umc_probe_playback* out)
{
    umc_session_state* state = stateOf(session);
    if (!state || !out)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    *out = umc_probe_playback{};
    if (!state->playback)
        return 0;
    Playback::Counts counts = state->playback->counts();
    out->units = counts.units;
    out->units_dropped = counts.unitsDropped;
    out->pictures = counts.pictures;
    out->pictures_shown = counts.picturesShown;
    out->pictures_late = counts.picturesLate;
    out->sound_frames = counts.soundFrames;
    out->sound_frames_out = counts.soundFramesOut;
    out->decode_errors = counts.decodeErrors;
    out->first_picture_ms = counts.firstPictureMs;
    out->sound_rate = counts.rate;
    out->window = counts.window ? 1 : 0;
    out->shared_memory = counts.sharedMemory ? 1 : 0;
    out->server_scaling = counts.serverScaling ? 1 : 0;
    out->picture_threads = counts.pictureThreads;
    std::snprintf(out->sound_output, sizeof out->sound_output, "%s", counts.audioOutput.c_str());
    return 1;
}

size_t umc_probe_picture(const umc_session* session, uint8_t* rgb, size_t size, int* width, int* height)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return 0;
    std::vector<uint8_t> picture;
    int w = 0;
    int h = 0;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->playback || !state->playback->lastPicture(&picture, &w, &h))
            return 0;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (rgb)
        std::memcpy(rgb, picture.data(), std::min(size, picture.size()));
    return picture.size();
}

size_t umc_probe_caption_text(const umc_session* session, char* out, size_t size)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return 0;
    std::string text = state->captions->text();
    if (out && size > 0)
        std::snprintf(out, size, "%s", text.c_str());
    return text.size();
}

size_t umc_probe_sound(const umc_session* session, int16_t* out, size_t count)
{
    umc_session_state* state = stateOf(session);
    if (!state)
        return 0;
    std::vector<int16_t> sound;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->playback)
            sound = state->playback->recentSound();
    }
    if (out)
        std::memcpy(out, sound.data(), std::min(count, sound.size()) * sizeof(int16_t));
    return sound.size();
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
    state->installSink();
}

}
