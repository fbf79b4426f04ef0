/*
 * Passes pictures through until the first interlaced one, then runs them through a libavfilter
 * graph of a buffer source, bwdif and a buffer sink. take feeds the graph and pull empties its
 * sink into the callback. When the size or pixel format changes, the old graph is drained first,
 * so its pictures come out before those of the new shape; the next interlaced picture builds
 * another.
 */
#include "Deinterlacer.h"

#include <cstdio>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

Deinterlacer::~Deinterlacer()
{
    reset();
    av_frame_free(&_out);
}

// Freeing the graph frees its filter contexts as well, so _source and _sink are only nulled.
// _failed stays set: after a failed build, later pictures pass through without another attempt.
void Deinterlacer::reset()
{
    avfilter_graph_free(&_graph);
    _source = nullptr;
    _sink = nullptr;
    _width = _height = 0;
    _format = -1;
}

bool Deinterlacer::build(const AVFrame* frame)
{
    reset();
    _graph = avfilter_graph_alloc();
    if (!_graph)
        return false;
    _graph->nb_threads = _threads;
    char arguments[256];
    AVRational aspect = frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : AVRational{1, 1};
    std::snprintf(arguments, sizeof arguments, "video_size=%dx%d:pix_fmt=%d:time_base=1/90000:pixel_aspect=%d/%d",
                  frame->width, frame->height, frame->format, aspect.num, aspect.den);
    AVFilterContext* deinterlace = nullptr;
    bool built =
        avfilter_graph_create_filter(&_source, avfilter_get_by_name("buffer"), "in", arguments, nullptr, _graph) >= 0 &&
        avfilter_graph_create_filter(&deinterlace, avfilter_get_by_name("bwdif"), "deinterlace",
                                     "mode=send_frame:parity=auto:deint=interlaced", nullptr, _graph) >= 0 &&
        avfilter_graph_create_filter(&_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, _graph) >=
            0 &&
        avfilter_link(_source, 0, deinterlace, 0) >= 0 && avfilter_link(deinterlace, 0, _sink, 0) >= 0 &&
        avfilter_graph_config(_graph, nullptr) >= 0;
    if (!built) {
        reset();
        return false;
    }
    _width = frame->width;
    _height = frame->height;
    _format = frame->format;
    return true;
}

void Deinterlacer::take(AVFrame* frame, const Output& out)
{
    bool changed = frame->width != _width || frame->height != _height || frame->format != _format;
    if (_graph && changed)
        drain(out);
    if (!_graph && (!frame->interlaced_frame || _failed)) {
        out(frame);
        return;
    }
    if (!_graph && !build(frame)) {
        // No filter here: the picture as it is rather than none.
        _failed = true;
        out(frame);
        return;
    }
    // On success the graph takes over the frame's references; on failure they are still the
    // frame's and are dropped here.
    if (av_buffersrc_add_frame(_source, frame) < 0) {
        av_frame_unref(frame);
        return;
    }
    pull(out);
}

void Deinterlacer::drain(const Output& out)
{
    if (!_graph)
        return;
    // A null frame marks the end of input, which makes bwdif release its last picture. A graph
    // past its end accepts nothing more, hence the reset.
    if (av_buffersrc_add_frame(_source, nullptr) >= 0)
        pull(out);
    reset();
}

void Deinterlacer::pull(const Output& out)
{
    if (!_out && !(_out = av_frame_alloc()))
        return;
    while (av_buffersink_get_frame(_sink, _out) >= 0) {
        out(_out);
        av_frame_unref(_out);
    }
}
