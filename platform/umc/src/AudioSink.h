#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Where a session's sound goes: signed 16-bit interleaved stereo samples at
// the stream's rate. write blocks as a sound device does, so that it paces
// playback; latency says how much written sound is still to be heard.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual bool write(const int16_t* samples, size_t frames) = 0;
    // Seconds of written sound not yet heard.
    virtual double latency() = 0;
    // Drops what is not yet heard (pause, seek).
    virtual void discard() {}
    virtual const char* name() const = 0;

    // The sound server, else the sound card, else a sink that hears
    // nothing and keeps the system clock's pace; paced 0 makes that last
    // one take sound as fast as it comes. choice: "" any, "pulse",
    // "alsa" or "null".
    static std::unique_ptr<AudioSink> open(const std::string& choice, int rate, bool paced);
};
