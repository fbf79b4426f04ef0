#include "Playback.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "AudioSink.h"
#include "Deinterlacer.h"
#include "ElementaryDecoder.h"
#include "PictureConverter.h"
#include "PictureOverlay.h"
#include "VideoWindow.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

using Clock = std::chrono::steady_clock;

// Decoded pictures and sound held ahead of the clock.
const size_t kMaxPictures = 12;
const double kMaxSoundQueued = 1.5;
// LATM payloads kept while their configuration is on its way (about 2 s).
const size_t kAwaitingConfig = 100;
// How long the first picture waits for sound to start the clock.
const auto kSoundWait = std::chrono::milliseconds(500);
// Off by more than this, sound is dropped or waited for; a picture this late is dropped.
const double kSoundSlack = 0.25;
const double kPictureLate = 0.08;
// A picture this far ahead of the clock means the stream jumped.
const double kJump = 5.0;
// Sound units of another codec in a row that make a stream change codec.
const int kSoundCodecChange = 2;
// How often a held picture is drawn again: the window's owner paints over
// it whenever the window is shown or uncovered.
const auto kHeldRedraw = std::chrono::milliseconds(250);
// Units without a single frame after which a stream counts as undecodable.
const uint64_t kUndecodableUnits = 200;

// Slice threads of the deinterlacer: as many as picture threads, at most 4.
int filterThreads(int pictureThreads)
{
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(pictureThreads > 0 ? pictureThreads : cores, 1, 4);
}

double seconds(int64_t ticks)
{
    return static_cast<double>(ticks) / 90000.0;
}

// Whether a picture unit holds where decoding can begin: H.264's sequence
// parameters or an IDR slice, MPEG-2's sequence header, MPEG-4's object
// layer. Decoding from elsewhere only makes errors until one comes.
bool startsDecoding(AVCodecID codec, const uint8_t* data, size_t size)
{
    for (size_t at = 0; at + 3 < size; ++at) {
        if (data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1)
            continue;
        uint8_t code = data[at + 3];
        if (codec == AV_CODEC_ID_H264 && ((code & 0x1F) == 7 || (code & 0x1F) == 5))
            return true;
        if (codec == AV_CODEC_ID_MPEG2VIDEO && code == 0xB3)
            return true;
        if (codec == AV_CODEC_ID_MPEG4 && (code == 0xB0 || (code >= 0x20 && code <= 0x2F)))
            return true;
    }
    return codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_MPEG2VIDEO && codec != AV_CODEC_ID_MPEG4;
}

bool adtsSync(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xF6) == 0xF0;
}

// The AudioSpecificConfig inside a LATM StreamMuxConfig of version 0: it
// follows 15 bits of framing fields, so it is shifted into whole bytes.
std::vector<uint8_t> latmAudioConfig(const std::vector<uint8_t>& mux)
{
    if (mux.size() < 3 || (mux[0] & 0x80))
        return {};
    std::vector<uint8_t> config;
    for (size_t at = 1; at + 1 < mux.size(); ++at)
        config.push_back(static_cast<uint8_t>(mux[at] << 7 | mux[at + 1] >> 1));
    return config;
}

// The payload of a LATM AudioMuxElement without its configuration: its
// length is a run of bytes added up until one below 255.
bool latmPayload(const std::vector<uint8_t>& element, const uint8_t** data, size_t* size)
{
    size_t length = 0;
    size_t at = 0;
    while (at < element.size()) {
        uint8_t byte = element[at++];
        length += byte;
        if (byte != 255)
            break;
    }
    if (length == 0 || length > element.size() - at)
        return false;
    *data = element.data() + at;
    *size = length;
    return true;
}

}

struct Playback::Slot {
    explicit Slot(int filterThreads = 1) : deinterlacer(filterThreads) {}
    ElementaryDecoder decoder;
    Deinterlacer deinterlacer; // pictures only
    bool video = false;
    uint16_t pid = 0;
    std::vector<uint8_t> config;
    bool reopen = false;
    SwrContext* resampler = nullptr;
    int resampledRate = 0;
    int resampledFormat = -1;
    AVChannelLayout resampledLayout{};
    double nextTime = NAN; // where the next frame without a time stamp goes
    bool waitingForStart = true; // no unit where decoding can begin came yet
    std::deque<Unit> held;       // sound units of another codec, until it is clear the stream changed
    // LATM payloads that came before their configuration, which a sender
    // may deliver on a stream of its own.
    std::deque<Unit> awaitingConfig;
    ~Slot()
    {
        swr_free(&resampler);
        av_channel_layout_uninit(&resampledLayout);
    }
};

Playback::Playback(Options options)
    : _options(std::move(options)),
      _begun(Clock::now()),
      _paused(_options.paused),
      _volume(std::clamp(_options.volume, 0, 255)),
      _videoSlot(new Slot(filterThreads(_options.pictureThreads))),
      _audioSlot(new Slot)
{
    _videoSlot->video = true;
    if (_options.speed == 0)
        _wakeEvery = 8;
    _decodeThread = std::thread(&Playback::decodeLoop, this);
    _soundThread = std::thread(&Playback::soundLoop, this);
    _pictureThread = std::thread(&Playback::pictureLoop, this);
}

Playback::~Playback()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        wakeAll();
    }
    _decodeThread.join();
    _soundThread.join();
    _pictureThread.join();
    for (Picture& picture : _pictures)
        av_frame_free(&picture.frame);
    av_frame_free(&_shown);
}

uint64_t Playback::generation() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _generation;
}

bool Playback::push(Unit&& unit, bool wait, uint64_t generation)
{
    std::vector<Unit> one;
    one.push_back(std::move(unit));
    return push(one, wait, generation);
}

bool Playback::push(std::vector<Unit>& units, bool wait, uint64_t generation)
{
    std::unique_lock<std::mutex> lock(_mutex);
    size_t limit = _options.unitBytes;
    bool all = true;
    for (Unit& unit : units) {
        bool room = _unitBytes + unit.bytes.size() <= limit || _units.empty();
        if (!room && wait) {
            // Full: the decoder gets going and this waits until it took half,
            // not for each unit it takes.
            _inputFull = true;
            _decodeWake.notify_one();
            _inputRoom.wait(lock, [&] { return stale(generation) || !_inputFull; });
            room = true;
        }
        if (stale(generation))
            return false;
        _counts.units++;
        if (!room) {
            _counts.unitsDropped++;
            all = false;
            continue;
        }
        _unitBytes += unit.bytes.size();
        _units.push_back(std::move(unit));
    }
    // Woken after the lock is let go, the decoder does not wait for it.
    lock.unlock();
    _decodeWake.notify_one();
    return all;
}

void Playback::endOfInput()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _inputEnded = true;
    _decodeWake.notify_one();
}

bool Playback::waitUntilPlayedOut()
{
    std::unique_lock<std::mutex> lock(_mutex);
    uint64_t generation = _generation;
    _idle.wait(lock, [&] {
        return stale(generation) || (_inputEnded && _drained && _units.empty() && !_decoderBusy &&
                                     _pictures.empty() && !_pictureBusy && _sounds.empty() && !_soundPlaying);
    });
    return !stale(generation);
}

void Playback::flush()
{
    std::lock_guard<std::mutex> lock(_mutex);
    ++_generation;
    _units.clear();
    _unitBytes = 0;
    _inputFull = false;
    for (Picture& picture : _pictures)
        av_frame_free(&picture.frame);
    _pictures.clear();
    _sounds.clear();
    _soundQueued = 0;
    _anchored = false;
    _waitingForSound = false;
    _inputEnded = false;
    _drained = false;
    _lastShownTime = NAN;
    _lastSoundTime = NAN;
    _shownSinceFlush = false;
    wakeAll();
}

void Playback::setPaused(bool paused)
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto now = Clock::now();
    if (paused && !_paused && _anchored)
        _clockMedia = clockNow(now);
    if (!paused && _paused)
        _clockWall = now;
    _paused = paused;
    wakeAll();
}

void Playback::setVolume(int volume)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _volume = std::clamp(volume, 0, 255);
}

void Playback::setArea(int x, int y, int width, int height)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _options.x = x;
    _options.y = y;
    _options.width = width;
    _options.height = height;
    _areaChanged = true;
}

double Playback::position() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_anchored)
        return clockNow(Clock::now());
    double reached = -1;
    if (!std::isnan(_lastShownTime))
        reached = _lastShownTime;
    if (!std::isnan(_lastSoundTime))
        reached = std::max(reached, _lastSoundTime);
    return reached;
}

Playback::Counts Playback::counts() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    Counts counts = _counts;
    counts.decodeErrors = _decodeErrors;
    return counts;
}

bool Playback::lastPicture(std::vector<uint8_t>* rgb, int* width, int* height) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_shown || !rgb || !width || !height)
        return false;
    *width = _shown->width;
    *height = _shown->height;
    rgb->assign(static_cast<size_t>(_shown->width) * static_cast<size_t>(_shown->height) * 3, 0);
    // The colours the window shows, at the picture's own size.
    PictureConverter converter;
    if (!converter.convert(_shown, AV_PIX_FMT_RGB24, _shown->width, _shown->height, rgb->data(), _shown->width * 3,
                           SWS_POINT))
        return false;
    if (_options.overlay)
        _options.overlay->draw(rgb->data(), _shown->width, _shown->height, _shown->width * 3,
                               PictureOverlay::Pixels::Rgb);
    return true;
}

std::vector<int16_t> Playback::recentSound() const
{
    std::lock_guard<std::mutex> lock(_recentMutex);
    std::vector<int16_t> out;
    out.reserve(_recent.size());
    if (_recentFull)
        out.insert(out.end(), _recent.begin() + static_cast<std::ptrdiff_t>(_recentAt), _recent.end());
    out.insert(out.end(), _recent.begin(), _recent.begin() + static_cast<std::ptrdiff_t>(_recentAt));
    return out;
}

void Playback::wakeAll()
{
    for (std::condition_variable* each : {&_decodeWake, &_inputRoom, &_outputRoom, &_pictureWake, &_soundWake, &_idle})
        each->notify_all();
}

double Playback::clockNow(Clock::time_point at) const
{
    if (!_anchored)
        return NAN;
    if (_paused)
        return _clockMedia;
    return _clockMedia + _options.speed * std::chrono::duration<double>(at - _clockWall).count();
}

void Playback::setClock(double media)
{
    _anchored = true;
    _clockMedia = media;
    _clockWall = Clock::now();
    _pictureWake.notify_one();
    _soundWake.notify_one();
}

// Decoding thread: units in, pictures and sound out.
void Playback::decodeLoop()
{
    uint64_t decodersGeneration = 0;
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        if (_units.empty()) {
            // Out of work: what was made so far goes out, however little.
            if (!_pictures.empty())
                _pictureWake.notify_one();
            if (!_sounds.empty())
                _soundWake.notify_one();
        }
        _decodeWake.wait(lock, [&] { return _stopping || !_units.empty() || (_inputEnded && !_drained); });
        if (_stopping)
            break;
        uint64_t generation = _generation;
        _decoderBusy = true;
        if (_units.empty()) {
            lock.unlock();
            _decodingGeneration = generation;
            drainDecoders();
            lock.lock();
            _drained = _generation == generation;
            _decoderBusy = false;
            _idle.notify_all();
            continue;
        }
        // A few units at a time: the lock changes hands less often, and
        // the reader has room meanwhile.
        std::vector<Unit> batch;
        size_t taken = 0;
        while (!_units.empty() &&
               (batch.empty() || taken + _units.front().bytes.size() <= _options.unitBytes / 4)) {
            taken += _units.front().bytes.size();
            batch.push_back(std::move(_units.front()));
            _units.pop_front();
        }
        _unitBytes -= taken;
        if (_inputFull && (_unitBytes <= _options.unitBytes / 2 || _units.empty())) {
            _inputFull = false;
            _inputRoom.notify_all();
        }
        lock.unlock();
        if (generation != decodersGeneration) {
            // A seek: what the decoders hold belongs to the old place.
            decodersGeneration = generation;
            _videoSlot->decoder.flush();
            _videoSlot->deinterlacer.reset();
            _audioSlot->decoder.flush();
            _audioSlot->awaitingConfig.clear();
            _audioSlot->held.clear();
            _videoSlot->nextTime = NAN;
            _audioSlot->nextTime = NAN;
            _videoSlot->waitingForStart = true;
        }
        _decodingGeneration = generation;
        for (Unit& unit : batch) {
            if (_generation.load() != generation)
                break; // flushed meanwhile
            decodeUnit(unit.video ? *_videoSlot : *_audioSlot, unit);
        }
        uint64_t errors = _videoSlot->decoder.errors() + _audioSlot->decoder.errors();
        lock.lock();
        _decodeErrors = errors;
        // Said before the decoder counts as idle, so that it comes before
        // the end of what was played.
        _unitsDecoded += batch.size();
        if (_unitsDecoded >= kUndecodableUnits && _framesSeen == 0 && !_undecodableReported) {
            _undecodableReported = true;
            if (_options.undecodable) {
                lock.unlock();
                _options.undecodable();
                lock.lock();
            }
        }
        _decoderBusy = false;
        // Played out needs every queue empty: a thread says so only when its own is.
        if (_units.empty())
            _idle.notify_all();
    }
}

void Playback::decodeUnit(Slot& slot, Unit& unit)
{
    if (unit.config) {
        if (unit.bytes != slot.config) {
            slot.config = unit.bytes;
            slot.reopen = true;
        }
        std::deque<Unit> waiting;
        waiting.swap(slot.awaitingConfig);
        for (Unit& early : waiting)
            decodeUnit(slot, early);
        return;
    }
    AVCodecID codec = unit.codec;
    std::vector<uint8_t> config;
    const uint8_t* data = unit.bytes.data();
    size_t size = unit.bytes.size();
    if (unit.latm) {
        // LATM with its configuration apart: plain AAC frames for the decoder.
        if (slot.config.empty()) {
            if (slot.awaitingConfig.size() < kAwaitingConfig)
                slot.awaitingConfig.push_back(std::move(unit));
            return;
        }
        config = latmAudioConfig(slot.config);
        if (config.empty() || !latmPayload(unit.bytes, &data, &size))
            return;
        codec = AV_CODEC_ID_AAC;
    } else if (codec == AV_CODEC_ID_AAC && !adtsSync(unit.bytes)) {
        // Raw AAC frames: their configuration comes first on the same stream.
        if (slot.config.empty() || (!slot.decoder.isOpen() && size <= 8 && unit.bytes != slot.config)) {
            if (size <= 8) {
                slot.config = unit.bytes;
                slot.reopen = true;
            }
            if (!slot.decoder.isOpen())
                return;
        }
        config = slot.config;
    } else if (codec == AV_CODEC_ID_MP3 || codec == AV_CODEC_ID_NONE) {
        // The bytes tell. The stream's open decoder keeps its codec unless
        // the stream plainly changed to another (a broadcaster may switch a
        // PID from MPEG-2 to H.264): an undamaged picture unit where another
        // codec's decoding begins, or sound units of another codec in a row,
        // held back until they are enough to tell.
        AVCodecID seen = ElementaryDecoder::detect(unit.video, data, size);
        if (slot.decoder.isOpen() && slot.pid == unit.pid && !slot.reopen) {
            AVCodecID current = slot.decoder.codec();
            bool other = seen != AV_CODEC_ID_NONE && seen != current && !unit.corrupt;
            if (other && !unit.video && slot.held.size() + 1 < kSoundCodecChange) {
                slot.held.push_back(std::move(unit));
                return;
            }
            codec = other && (!unit.video || startsDecoding(seen, data, size)) ? seen : current;
            std::deque<Unit> held;
            held.swap(slot.held);
            for (Unit& early : held)
                feed(slot, early.pid, codec, {}, early.bytes.data(), early.bytes.size(), early.time, early.corrupt);
        } else {
            codec = seen;
        }
        if (codec == AV_CODEC_ID_NONE)
            return;
    }
    feed(slot, unit.pid, codec, config, data, size, unit.time, unit.corrupt);
}

void Playback::feed(Slot& slot, uint16_t pid, AVCodecID codec, const std::vector<uint8_t>& config,
                    const uint8_t* data, size_t size, int64_t time, bool corrupt)
{
    if (!slot.decoder.isOpen() || slot.pid != pid || slot.reopen || slot.decoder.codec() != codec) {
        // A new codec or configuration within the stream: what the old
        // decoder holds is whole pictures and sound, given out first.
        if (slot.decoder.isOpen() && slot.pid == pid)
            drainSlot(slot);
        slot.reopen = false;
        slot.pid = pid;
        slot.held.clear();
        slot.nextTime = NAN;
        slot.waitingForStart = true;
        slot.deinterlacer.reset();
        if (!slot.decoder.open(codec, config, _options.pictureThreads))
            return;
        if (!slot.video) {
            std::lock_guard<std::mutex> lock(_mutex);
            _soundDecoding = true;
        }
    }
    if (slot.video && slot.waitingForStart) {
        if (!startsDecoding(codec, data, size))
            return;
        slot.waitingForStart = false;
    }
    slot.decoder.decode(
        data, size, time,
        [&](AVFrame* frame) {
            if (slot.video)
                slot.deinterlacer.take(frame, [&](AVFrame* whole) { takePicture(whole); });
            else
                takeSound(slot, frame);
        },
        corrupt);
}

void Playback::drainSlot(Slot& slot)
{
    if (!slot.video) {
        slot.decoder.drain([&](AVFrame* frame) { takeSound(slot, frame); });
        return;
    }
    Deinterlacer::Output picture = [&](AVFrame* frame) { takePicture(frame); };
    slot.decoder.drain([&](AVFrame* frame) { slot.deinterlacer.take(frame, picture); });
    slot.deinterlacer.drain(picture);
}

void Playback::drainDecoders()
{
    drainSlot(*_videoSlot);
    drainSlot(*_audioSlot);
}

void Playback::takePicture(AVFrame* decoded)
{
    Slot& slot = *_videoSlot;
    double time = decoded->pts != AV_NOPTS_VALUE ? seconds(decoded->pts) : slot.nextTime;
    if (std::isnan(time))
        time = 0;
    double duration = 0.04;
    if (decoded->pkt_duration > 0)
        duration = seconds(decoded->pkt_duration);
    slot.nextTime = time + duration;
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return;
    av_frame_move_ref(frame, decoded);
    uint64_t generation = _decodingGeneration;
    std::unique_lock<std::mutex> lock(_mutex);
    _counts.pictures++;
    _counts.pictureThreads = slot.decoder.threads();
    _framesSeen++;
    _outputRoom.wait(lock, [&] { return stale(generation) || _pictures.size() < kMaxPictures; });
    if (stale(generation)) {
        av_frame_free(&frame);
        return;
    }
    _pictures.push_back({frame, time, generation});
    bool wake = _pictures.size() >= _wakeEvery;
    lock.unlock();
    if (wake)
        _pictureWake.notify_one();
}

void Playback::takeSound(Slot& slot, AVFrame* frame)
{
    if (frame->nb_samples <= 0 || frame->sample_rate <= 0)
        return;
    AVChannelLayout layout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&layout, std::max(1, frame->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&layout, &frame->ch_layout);
    if (!slot.resampler || slot.resampledRate != frame->sample_rate || slot.resampledFormat != frame->format ||
        av_channel_layout_compare(&slot.resampledLayout, &layout) != 0) {
        swr_free(&slot.resampler);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&slot.resampler, &stereo, AV_SAMPLE_FMT_S16, frame->sample_rate, &layout,
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
            swr_init(slot.resampler) < 0) {
            swr_free(&slot.resampler);
            av_channel_layout_uninit(&layout);
            return;
        }
        slot.resampledRate = frame->sample_rate;
        slot.resampledFormat = frame->format;
        av_channel_layout_uninit(&slot.resampledLayout);
        av_channel_layout_copy(&slot.resampledLayout, &layout);
    }
    av_channel_layout_uninit(&layout);
    Sound sound;
    sound.rate = frame->sample_rate;
    int room = swr_get_out_samples(slot.resampler, frame->nb_samples);
    if (room <= 0)
        return;
    sound.samples.resize(static_cast<size_t>(room) * 2);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(sound.samples.data())};
    int made = swr_convert(slot.resampler, out, room, const_cast<const uint8_t**>(frame->extended_data),
                           frame->nb_samples);
    if (made <= 0)
        return;
    sound.samples.resize(static_cast<size_t>(made) * 2);
    double time = frame->pts != AV_NOPTS_VALUE ? seconds(frame->pts) : slot.nextTime;
    if (std::isnan(time))
        time = 0;
    double duration = static_cast<double>(made) / sound.rate;
    slot.nextTime = time + duration;
    sound.time = time;
    uint64_t generation = _decodingGeneration;
    sound.generation = generation;
    std::unique_lock<std::mutex> lock(_mutex);
    _counts.soundFrames += static_cast<uint64_t>(frame->nb_samples);
    _framesSeen++;
    _outputRoom.wait(lock, [&] { return stale(generation) || _soundQueued < kMaxSoundQueued; });
    if (stale(generation))
        return;
    _soundQueued += duration;
    _sounds.push_back(std::move(sound));
    bool wake = _sounds.size() >= _wakeEvery;
    lock.unlock();
    if (wake)
        _soundWake.notify_one();
}

// Sound thread: plays the sound and, on a device that keeps time, sets the clock.
void Playback::soundLoop()
{
    std::unique_ptr<AudioSink> sink;
    int sinkRate = 0;
    const double speed = _options.speed;
    // Only a device that plays in real time can keep the clock.
    const bool keepsTime = speed == 1.0;
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _soundWake.wait(lock, [&] { return _stopping || (!_sounds.empty() && !_paused); });
        if (_stopping)
            break;
        Sound sound = std::move(_sounds.front());
        _sounds.pop_front();
        double duration = static_cast<double>(sound.samples.size() / 2) / sound.rate;
        if (_soundQueued >= kMaxSoundQueued)
            _outputRoom.notify_one();
        _soundQueued -= duration;
        _soundPlaying = true;
        bool play = !stale(sound.generation);
        double latency = sink ? _sinkLatency : 0.0;
        while (play && speed > 0 && _anchored) {
            double ahead = sound.time - (clockNow(Clock::now()) + latency);
            if (ahead < -kSoundSlack) {
                _counts.soundLate++;
                play = false;
            } else if (ahead > kSoundSlack) {
                _soundWake.wait_for(lock, std::chrono::duration<double>(std::min(ahead / speed, 0.05)));
                play = !stale(sound.generation) && !_paused;
            } else {
                break;
            }
        }
        if (!play) {
            _soundPlaying = false;
            _idle.notify_all();
            continue;
        }
        int volume = _volume;
        lock.unlock();
        for (int16_t& sample : sound.samples)
            sample = static_cast<int16_t>(sample * volume / 255);
        if (!sink || sinkRate != sound.rate) {
            sink.reset();
            sink = AudioSink::open(_options.audio, sound.rate, keepsTime);
            sinkRate = sound.rate;
        }
        sink->write(sound.samples.data(), sound.samples.size() / 2);
        double nowLatency = sink->latency();
        keepRecent(sound);
        lock.lock();
        _sinkLatency = nowLatency;
        _counts.soundFramesOut += sound.samples.size() / 2;
        _counts.rate = sound.rate;
        _counts.audioOutput = sink->name();
        if (!stale(sound.generation)) {
            _lastSoundTime = sound.time + duration;
            if (keepsTime && !_paused)
                setClock(sound.time + duration - nowLatency);
            else if (!_anchored && speed > 0)
                setClock(sound.time);
        }
        _soundPlaying = false;
        if (_sounds.empty())
            _idle.notify_all();
    }
}

// Sound thread: the last second handed out, for the probe; apart from the
// main lock, which the other threads want meanwhile.
void Playback::keepRecent(const Sound& sound)
{
    std::lock_guard<std::mutex> lock(_recentMutex);
    size_t ring = static_cast<size_t>(sound.rate) * 2;
    if (_recent.size() != ring) {
        _recent.assign(ring, 0);
        _recentAt = 0;
        _recentFull = false;
    }
    for (int16_t sample : sound.samples) {
        _recent[_recentAt] = sample;
        if (++_recentAt == ring) {
            _recentAt = 0;
            _recentFull = true;
        }
    }
}

// Picture thread: shows each picture when the clock reaches it.
void Playback::pictureLoop()
{
    const double speed = _options.speed;
    if (_options.window) {
        _windowOut = VideoWindow::open(_options.window);
        std::lock_guard<std::mutex> lock(_mutex);
        _counts.window = _windowOut != nullptr;
        _counts.sharedMemory = _windowOut && _windowOut->sharedMemory();
        _counts.serverScaling = _windowOut && _windowOut->serverScaling();
        _areaChanged = true;
    }
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        auto ready = [&] { return _stopping || (!_pictures.empty() && (!_paused || !_shownSinceFlush)); };
        // Only a paused picture is redrawn on a timer; else sleep until woken
        // (a pause wakes this loop).
        if (!(_paused && _shown && _windowOut)) {
            _pictureWake.wait(lock, ready);
        } else if (!_pictureWake.wait_for(lock, kHeldRedraw, ready)) {
            if (_paused && _shown && _windowOut) {
                AVFrame* held = av_frame_clone(_shown);
                lock.unlock();
                if (held && !_windowOut->show(held))
                    _windowOut.reset();
                av_frame_free(&held);
                lock.lock();
            }
            continue;
        }
        if (_stopping)
            break;
        Picture& next = _pictures.front();
        // The first picture after a start or a seek is shown at once and held
        // until the clock reaches the next: a channel change shows its
        // picture as soon as there is one.
        if (speed > 0 && _shownSinceFlush) {
            auto now = Clock::now();
            if (!_anchored) {
                // Sound keeps the clock when there is some: give it a moment to start.
                if (!_waitingForSound) {
                    _waitingForSound = true;
                    _firstPictureReady = now;
                }
                bool soundComing = !_sounds.empty() || _soundPlaying || _soundDecoding;
                if (soundComing && now - _firstPictureReady < kSoundWait) {
                    _pictureWake.wait_for(lock, std::chrono::milliseconds(10));
                    continue;
                }
                setClock(next.time);
            }
            double ahead = next.time - clockNow(now);
            if (ahead > kJump) {
                setClock(next.time);
                ahead = 0;
            }
            if (ahead > 0.002) {
                _pictureWake.wait_for(lock, std::chrono::duration<double>(std::min(ahead / speed, 0.05)));
                continue;
            }
            if (ahead < -kPictureLate && _pictures.size() > 1) {
                av_frame_free(&next.frame);
                _pictures.pop_front();
                _counts.picturesLate++;
                _outputRoom.notify_one();
                _idle.notify_all();
                continue;
            }
        }
        Picture picture = next;
        bool wasFull = _pictures.size() >= kMaxPictures;
        _pictures.pop_front();
        _pictureBusy = true;
        bool areaChanged = _areaChanged;
        _areaChanged = false;
        int x = _options.x, y = _options.y, width = _options.width, height = _options.height;
        lock.unlock();
        if (wasFull)
            _outputRoom.notify_one();
        if (_options.overlay)
            _options.overlay->advance(picture.time);
        if (_windowOut) {
            if (areaChanged)
                _windowOut->setArea(x, y, width, height);
            if (!_windowOut->show(picture.frame, _options.overlay.get()))
                _windowOut.reset(); // the window is gone: pictures go nowhere from now on
        }
        lock.lock();
        AVFrame* before = _shown;
        _shown = picture.frame;
        _counts.picturesShown++;
        _shownSinceFlush = !stale(picture.generation);
        _lastShownTime = picture.time;
        bool first = _counts.firstPictureMs < 0;
        if (first)
            _counts.firstPictureMs =
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - _begun).count());
        _pictureBusy = false;
        if (_pictures.empty())
            _idle.notify_all();
        lock.unlock();
        av_frame_free(&before); // outside the lock: its buffers go back to the decoder's pool
        if (first && _options.firstPicture)
            _options.firstPicture();
        lock.lock();
    }
}
