#pragma once

#include <functional>

extern "C" {
#include <libavutil/frame.h>
}

struct AVFilterGraph;
struct AVFilterContext;

// Deinterlaces the pictures of one stream that say they are interlaced
// (1080i broadcasts), with libavfilter's bwdif: one picture out per picture
// in, each woven pair of fields made whole. Progressive pictures pass
// through untouched; once a stream has shown an interlaced picture, all its
// pictures go through the filter (which copies the progressive ones), so
// that none overtakes the one the filter holds back.
class Deinterlacer {
public:
    using Output = std::function<void(AVFrame*)>;

    // threads: the filter's slice threads.
    explicit Deinterlacer(int threads = 1) : _threads(threads) {}
    ~Deinterlacer();
    Deinterlacer(const Deinterlacer&) = delete;
    Deinterlacer& operator=(const Deinterlacer&) = delete;

    // Takes a decoded picture (its references are taken over); what is ready
    // goes to out, which may keep each frame with av_frame_move_ref.
    void take(AVFrame* frame, const Output& out);
    // Gives out the picture held back (at the end of the stream).
    void drain(const Output& out);
    // Forgets the picture held back (after a seek or a new stream).
    void reset();
    bool active() const { return _graph != nullptr; }

private:
    bool build(const AVFrame* frame);
    void pull(const Output& out);

    int _threads;
    AVFilterGraph* _graph = nullptr;
    AVFilterContext* _source = nullptr;
    AVFilterContext* _sink = nullptr;
    AVFrame* _out = nullptr;
    int _width = 0, _height = 0, _format = -1;
    bool _failed = false;
};
