/*
 * Plays blocks of 16-bit stereo samples through PulseAudio, ALSA or a silent sink that follows the
 * steady clock. AudioSink::open tries them in that order and hands back the first that opens, so
 * its caller gets a sink even on a machine without sound. The paced sinks aim at a buffer of 200
 * ms: once it is full, write holds its caller back, and latency tells how much of the written
 * sound is still ahead.
 */
#include "AudioSink.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <alsa/asoundlib.h>
#include <pulse/error.h>
#include <pulse/simple.h>

namespace {

const char* const kApplication = "Orvik TV";
const unsigned kDeviceBufferUs = 200000;
const size_t kChannels = 2;

class PulseSink : public AudioSink {
public:
    static std::unique_ptr<AudioSink> open(int rate, int channels)
    {
        pa_sample_spec spec{PA_SAMPLE_S16NE, static_cast<uint32_t>(rate), static_cast<uint8_t>(channels)};
        pa_buffer_attr attributes;
        // The value -1 leaves a field to the server's default. Only the target length is set: 200
        // ms at 48000 Hz are 9600 stereo frames of 4 bytes, 38400 bytes.
        attributes.maxlength = static_cast<uint32_t>(-1);
        attributes.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kDeviceBufferUs, &spec));
        attributes.prebuf = static_cast<uint32_t>(-1);
        attributes.minreq = static_cast<uint32_t>(-1);
        attributes.fragsize = static_cast<uint32_t>(-1);
        int error = 0;
        pa_simple* stream = pa_simple_new(nullptr, kApplication, PA_STREAM_PLAYBACK, nullptr, "Television", &spec,
                                          nullptr, &attributes, &error);
        if (!stream)
            return nullptr;
        return std::unique_ptr<AudioSink>(new PulseSink(stream, channels));
    }
    ~PulseSink() override { pa_simple_free(_stream); }
    bool write(const int16_t* samples, size_t frames) override
    {
        int error = 0;
        return pa_simple_write(_stream, samples, frames * _channels * sizeof(int16_t), &error) == 0;
    }
    double latency() override
    {
        int error = 0;
        pa_usec_t usec = pa_simple_get_latency(_stream, &error);
        return usec == static_cast<pa_usec_t>(-1) ? 0.0 : usec / 1e6;
    }
    void discard() override
    {
        int error = 0;
        pa_simple_flush(_stream, &error);
    }
    const char* name() const override { return "pulse"; }

private:
    PulseSink(pa_simple* stream, int channels) : _stream(stream), _channels(channels) {}
    pa_simple* _stream;
    int _channels;
};

class AlsaSink : public AudioSink {
public:
    static std::unique_ptr<AudioSink> open(int rate, int channels)
    {
        // A machine without a sound card is no error: keep alsa-lib quiet.
        snd_lib_error_set_handler(quiet);
        snd_pcm_t* pcm = nullptr;
        // Not blocking while opening, so that a busy device answers at once.
        if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
            return nullptr;
        // Back to blocking once the device is open, because write relies on snd_pcm_writei waiting
        // for room to pace playback.
        snd_pcm_nonblock(pcm, 0);
        if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(channels),
                               static_cast<unsigned>(rate), 1, kDeviceBufferUs) < 0) {
            snd_pcm_close(pcm);
            return nullptr;
        }
        return std::unique_ptr<AudioSink>(new AlsaSink(pcm, rate));
    }
    ~AlsaSink() override { snd_pcm_close(_pcm); }
    bool write(const int16_t* samples, size_t frames) override
    {
        // One call may take fewer frames than offered, so the loop goes on with the rest. samples
        // moves two values per frame, as the channels are interleaved.
        while (frames > 0) {
            snd_pcm_sframes_t done = snd_pcm_writei(_pcm, samples, frames);
            if (done < 0) {
                // An underrun after a pause or a slow start: start again.
                if (snd_pcm_recover(_pcm, static_cast<int>(done), 1) < 0)
                    return false;
                continue;
            }
            frames -= static_cast<size_t>(done);
            samples += static_cast<size_t>(done) * kChannels;
        }
        return true;
    }
    double latency() override
    {
        snd_pcm_sframes_t delay = 0;
        // The delay comes in frames: 4800 at 48000 Hz are 0.1 s. An error or a negative delay
        // counts as nothing left to hear.
        return snd_pcm_delay(_pcm, &delay) == 0 && delay > 0 ? static_cast<double>(delay) / _rate : 0.0;
    }
    void discard() override
    {
        // Dropping stops the device at once, and it takes no samples again until it is prepared.
        snd_pcm_drop(_pcm);
        snd_pcm_prepare(_pcm);
    }
    const char* name() const override { return "alsa"; }

private:
    static void quiet(const char*, int, const char*, int, const char*, ...) {}
    AlsaSink(snd_pcm_t* pcm, int rate) : _pcm(pcm), _rate(rate) {}
    snd_pcm_t* _pcm;
    int _rate;
};

// Hears nothing, at the pace of a device with a 200 ms buffer on the system
// clock (or at once, unpaced).
class NullSink : public AudioSink {
public:
    NullSink(int rate, bool paced) : _rate(rate), _paced(paced) {}
    bool write(const int16_t*, size_t frames) override
    {
        auto now = std::chrono::steady_clock::now();
        // The clock starts with the first write, and again after discard or after latency found
        // the buffer dry, so the time between is not counted as played.
        if (!_running) {
            _running = true;
            _origin = now;
            _written = 0;
        }
        _written += frames;
        if (!_paced)
            return true;
        // The moment, counted from _origin, when just 200 ms of the written sound are left. At
        // 48000 Hz, 14400 frames are 0.3 s, so the call returns 0.1 s after the origin; up to 9600
        // frames the result is not above 0 and nothing waits.
        double ahead = static_cast<double>(_written) / _rate - kDeviceBufferUs / 1e6;
        auto due = _origin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(ahead));
        if (due > now)
            std::this_thread::sleep_until(due);
        return true;
    }
    double latency() override
    {
        if (!_running || !_paced)
            return 0.0;
        double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - _origin).count();
        double left = static_cast<double>(_written) / _rate - played;
        if (left <= 0) {
            _running = false; // ran dry: the next write starts again
            return 0.0;
        }
        return left;
    }
    void discard() override { _running = false; }
    const char* name() const override { return "null"; }

private:
    int _rate;
    bool _paced;
    bool _running = false;
    std::chrono::steady_clock::time_point _origin;
    uint64_t _written = 0;
};

}

std::unique_ptr<AudioSink> AudioSink::open(const std::string& choice, int rate, bool paced)
{
    const int channels = static_cast<int>(kChannels);
    std::unique_ptr<AudioSink> sink;
    // Unpaced sound skips both devices whatever the choice, as they would hold it to real time. A
    // named output that fails gives way to the silent sink; only an empty choice tries both
    // devices.
    if (paced && (choice.empty() || choice == "pulse"))
        sink = PulseSink::open(rate, channels);
    if (!sink && paced && (choice.empty() || choice == "alsa"))
        sink = AlsaSink::open(rate, channels);
    if (!sink)
        sink.reset(new NullSink(rate, paced));
    return sink;
}
