#pragma once

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

class AudioSink;
class PictureOverlay;
class VideoWindow;
struct SwrContext;

// Decodes the units of one session and presents them: a decoding thread
// turns units into pictures and sound, a sound thread plays the sound and
// keeps the clock, a picture thread shows each picture when the clock
// reaches it. Without sound (or when it is late) the clock runs on the
// system clock.
class Playback {
public:
    // An elementary-stream unit with its time on the session's timeline
    // (90 kHz, AV_NOPTS_VALUE when unknown).
    struct Unit {
        bool video = false;
        uint16_t pid = 0;
        AVCodecID codec = AV_CODEC_ID_NONE; // none: told by the unit's bytes
        bool config = false;                // the codec's configuration, not media
        bool latm = false;                  // LATM payloads whose configuration travels apart
        int64_t time = AV_NOPTS_VALUE;
        bool corrupt = false; // bytes of it were lost on the way
        std::vector<uint8_t> bytes;
    };

    struct Options {
        // Bytes of units waiting to be decoded (the session's buffer size).
        size_t unitBytes = 0x1D6000;
        // Pictures decoded at once (ElementaryDecoder::open).
        int pictureThreads = 0;
        // Pace of the clock: 1 real time, n times that, 0 no waiting at all.
        double speed = 1.0;
        // Sound output: "" the sound server, else the sound card, else none.
        std::string audio;
        uint32_t window = 0;
        int x = 0, y = 0, width = 0, height = 0;
        int volume = 255;
        bool paused = false;
        // The first picture was shown; called on the picture thread.
        std::function<void()> firstPicture;
        // Units came but nothing could be decoded from them; called once,
        // on the decoding thread.
        std::function<void()> undecodable;
        // Drawn over every picture shown (captions), and over lastPicture.
        std::shared_ptr<PictureOverlay> overlay;
    };

    // What tests read of it.
    struct Counts {
        uint64_t units = 0;
        uint64_t unitsDropped = 0;
        uint64_t pictures = 0;        // decoded
        uint64_t picturesShown = 0;
        int pictureThreads = 0; // of the picture decoder at its last picture
        uint64_t picturesLate = 0;    // dropped for being late
        uint64_t soundFrames = 0;     // decoded sample frames
        uint64_t soundFramesOut = 0;  // sample frames handed to the output
        uint64_t soundLate = 0;       // sound blocks dropped for being late
        uint64_t decodeErrors = 0;
        int firstPictureMs = -1;      // from the start to the first picture shown
        int rate = 0;                 // of the sound output
        bool window = false;          // pictures go to a window
        bool sharedMemory = false;
        bool serverScaling = false;
        std::string audioOutput;
    };

    explicit Playback(Options options);
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Takes a unit. With wait, blocks while the queue is full (a file
    // reader); without, drops the unit then (a live push). False when
    // dropped or stopping.
    bool push(Unit&& unit, bool wait, uint64_t generation);
    // The same for units in a row, taken under one lock (their bytes are
    // moved out).
    bool push(std::vector<Unit>& units, bool wait, uint64_t generation);
    // Changes with every flush: units collected before one are dropped.
    uint64_t generation() const;
    // The input ended: what is buffered is decoded and played out.
    void endOfInput();
    // Waits until everything taken was played out after endOfInput, or the
    // playback stops or is flushed; true when played out.
    bool waitUntilPlayedOut();
    // Forgets every unit, picture and sound not yet played (a seek).
    void flush();
    // Paused, the first picture after the start or a flush is still shown,
    // and then held.
    void setPaused(bool paused);
    // A picture was shown since the start or the last flush.
    bool shownSinceFlush() const { return _shownSinceFlush; }
    void setVolume(int volume);
    void setArea(int x, int y, int width, int height);

    // Seconds of the timeline reached by the clock; -1 before the first
    // picture or sound.
    double position() const;
    Counts counts() const;
    // The last picture shown, as 24-bit RGB at its own size with the
    // overlay drawn over it; false when none.
    bool lastPicture(std::vector<uint8_t>* rgb, int* width, int* height) const;
    // Sample values (stereo, interleaved) of the last second handed to the
    // output, volume applied.
    std::vector<int16_t> recentSound() const;

private:
    struct Picture {
        AVFrame* frame;
        double time;
        uint64_t generation;
    };
    struct Sound {
        std::vector<int16_t> samples; // stereo, interleaved, volume not applied
        int rate;
        double time;
        uint64_t generation;
    };
    struct Slot;

    void decodeLoop();
    void soundLoop();
    void pictureLoop();
    void decodeUnit(Slot& slot, Unit& unit);
    void feed(Slot& slot, uint16_t pid, AVCodecID codec, const std::vector<uint8_t>& config, const uint8_t* data,
              size_t size, int64_t time, bool corrupt);
    void drainSlot(Slot& slot);
    void takePicture(AVFrame* frame);
    void takeSound(Slot& slot, AVFrame* frame);
    void drainDecoders();
    void keepRecent(const Sound& sound);
    double clockNow(std::chrono::steady_clock::time_point at) const; // mutex held
    void setClock(double media);                                      // mutex held
    void wakeAll();                                                   // mutex held
    bool stale(uint64_t generation) const { return generation != _generation || _stopping; }

    Options _options;
    std::chrono::steady_clock::time_point _begun;
    mutable std::mutex _mutex;
    // Each thread, and each kind of waiter, has its own: a change wakes only
    // who waits for it.
    std::condition_variable _decodeWake;  // units or the input's end for the decoding thread
    std::condition_variable _inputRoom;   // room for units
    std::condition_variable _outputRoom;  // room for pictures or sound
    std::condition_variable _pictureWake; // pictures, or the clock moved
    std::condition_variable _soundWake;   // sound, or the clock moved
    std::condition_variable _idle;        // something finished (played out?)
    bool _stopping = false;
    // Pictures or sound blocks queued before their thread is woken: one when
    // the clock runs; as fast as it decodes, a few at a time, since nothing
    // waits for them then.
    size_t _wakeEvery = 1;
    std::atomic<uint64_t> _generation{0}; // read without the lock between units of a batch
    bool _paused = false;
    int _volume = 255;

    std::deque<Unit> _units;
    size_t _unitBytes = 0;
    bool _inputFull = false; // a reader waits until the decoder took half
    bool _inputEnded = false;
    bool _drained = false;
    bool _decoderBusy = false;
    bool _pictureBusy = false;
    bool _areaChanged = false;
    double _sinkLatency = 0;
    double _lastShownTime = NAN;
    double _lastSoundTime = NAN;
    uint64_t _decodeErrors = 0;
    uint64_t _decodingGeneration = 0; // decoding thread only
    std::deque<Picture> _pictures;
    std::deque<Sound> _sounds;
    double _soundQueued = 0; // seconds
    bool _soundPlaying = false;

    // The clock: media time at a wall time, running at the speed unless paused.
    bool _anchored = false;
    double _clockMedia = 0;
    std::chrono::steady_clock::time_point _clockWall;
    std::chrono::steady_clock::time_point _firstPictureReady;
    bool _waitingForSound = false;
    // Read without the lock by a paused file's reader.
    std::atomic<bool> _shownSinceFlush{false};
    bool _soundDecoding = false; // a sound decoder was opened

    Counts _counts;
    uint64_t _framesSeen = 0; // pictures and sound blocks decoded since the start
    uint64_t _unitsDecoded = 0;
    bool _undecodableReported = false;
    AVFrame* _shown = nullptr;
    mutable std::mutex _recentMutex; // the last second of sound, apart from the main lock
    std::vector<int16_t> _recent;
    size_t _recentAt = 0;
    bool _recentFull = false;

    std::unique_ptr<Slot> _videoSlot;
    std::unique_ptr<Slot> _audioSlot;
    std::unique_ptr<VideoWindow> _windowOut; // used on the picture thread only
    std::thread _decodeThread;
    std::thread _soundThread;
    std::thread _pictureThread;
};
