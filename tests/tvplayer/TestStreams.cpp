/*
 * Encodes a plain coloured picture and a sine tone into an MPEG transport stream in memory, and
 * offers helpers that save results and measure sound. TestStream::make opens the encoders, writes
 * the header, then feeds whichever stream is behind in time. After each frame, drainInto passes
 * the finished packets to the muxer, whose output collect appends to the returned vector. The
 * encoders have to be flushed before the trailer is written, or their last packets would be lost.
 */
#include "TestStreams.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace {

// FFmpeg reports failure as a negative number, so zero and positive results pass.
void check(int result, const char* what)
{
    if (result < 0)
        throw std::runtime_error(std::string("making a test stream: ") + what);
}

// The muxer's write callback: opaque is the vector make hands over, and returning size says that
// every byte was taken.
int collect(void* opaque, uint8_t* buffer, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(opaque);
    out->insert(out->end(), buffer, buffer + size);
    return size;
}

// Owns the codec context only. The stream belongs to the muxer and goes with it; a context left
// null is fine to free.
struct Encoder {
    AVCodecContext* context = nullptr;
    AVStream* stream = nullptr;
    ~Encoder() { avcodec_free_context(&context); }
};

void drainInto(Encoder& encoder, AVFormatContext* muxer, AVPacket* packet)
{
    // One frame may yield no packet or several. The loop stops when the encoder wants more input
    // or, after a flush, has nothing left.
    while (avcodec_receive_packet(encoder.context, packet) == 0) {
        // Encoders count in pictures or samples, the muxer in its own ticks: at 1/25 against
        // 1/90000, picture 2 becomes 7200.
        av_packet_rescale_ts(packet, encoder.context->time_base, encoder.stream->time_base);
        packet->stream_index = encoder.stream->index;
        // The muxer takes over the packet's data and leaves it blank, so the same packet serves
        // the next round.
        check(av_interleaved_write_frame(muxer, packet), "write");
    }
}

}

std::vector<uint8_t> TestStream::make() const
{
    av_log_set_level(AV_LOG_ERROR); // the encoders' reports are noise in a test's output
    std::vector<uint8_t> out;
    AVFormatContext* muxer = nullptr;
    check(avformat_alloc_output_context2(&muxer, nullptr, "mpegts", nullptr), "muxer");
    if (latm)
        av_opt_set(muxer->priv_data, "mpegts_flags", "latm", 0);
    const int bufferSize = 188 * 64;
    auto* buffer = static_cast<uint8_t*>(av_malloc(bufferSize));
    // The 1 makes this a writing context. It has no seek callback, so output arrives strictly in
    // order, as appending needs.
    muxer->pb = avio_alloc_context(buffer, bufferSize, 1, &out, nullptr, collect, nullptr);
    Encoder picture, sound;
    if (video != AV_CODEC_ID_NONE) {
        const AVCodec* codec = avcodec_find_encoder(video);
        check(codec ? 0 : -1, "video encoder");
        picture.context = avcodec_alloc_context3(codec);
        picture.context->width = width;
        picture.context->height = height;
        picture.context->pix_fmt = AV_PIX_FMT_YUV420P;
        picture.context->time_base = AVRational{1, 25};
        picture.context->framerate = AVRational{25, 1};
        picture.context->gop_size = 25;
        // Without B pictures, packets leave the encoder in display order.
        picture.context->max_b_frames = 0;
        picture.context->bit_rate = 400000;
        if (video == AV_CODEC_ID_H264)
            av_opt_set(picture.context->priv_data, "preset", "ultrafast", 0);
        check(avcodec_open2(picture.context, codec, nullptr), "video open");
        picture.stream = avformat_new_stream(muxer, nullptr);
        // Copied after the open, because opening fills in codec data that the stream's description
        // needs.
        avcodec_parameters_from_context(picture.stream->codecpar, picture.context);
        picture.stream->time_base = AVRational{1, 90000};
    }
    if (audio != AV_CODEC_ID_NONE) {
        const AVCodec* codec = avcodec_find_encoder(audio);
        check(codec ? 0 : -1, "audio encoder");
        sound.context = avcodec_alloc_context3(codec);
        sound.context->sample_rate = rate;
        // The filling loop below handles planar float and otherwise assumes interleaved 16-bit, so
        // an encoder whose first format is another one needs a branch there.
        sound.context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&sound.context->ch_layout, &stereo);
        sound.context->bit_rate = 128000;
        sound.context->time_base = AVRational{1, rate};
        check(avcodec_open2(sound.context, codec, nullptr), "audio open");
        sound.stream = avformat_new_stream(muxer, nullptr);
        avcodec_parameters_from_context(sound.stream->codecpar, sound.context);
        sound.stream->time_base = AVRational{1, 90000};
    }
    check(avformat_write_header(muxer, nullptr), "header");
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int pictures = picture.context ? static_cast<int>(seconds * 25) : 0;
    int64_t samples = static_cast<int64_t>(seconds * rate);
    int64_t soundAt = 0;
    // With 48000 Hz and 1024-sample frames, picture 0 goes first, then two sound frames (to 0.043
    // s), then picture 1 at 0.04 s. Sound goes in whole frames, so 2 seconds take 94 of them,
    // 96256 samples rather than 96000.
    for (int index = 0; index < pictures || (sound.context && soundAt < samples);) {
        // Whichever stream is behind goes next, as a broadcast interleaves them.
        bool pictureNext = picture.context && index < pictures &&
                           (!sound.context || soundAt >= samples || index / 25.0 <= double(soundAt) / rate);
        if (pictureNext) {
            // The encoder may still hold the previous picture, so each one gets a fresh buffer.
            // This also clears the fields, which is why they are set again every time.
            av_frame_unref(frame);
            frame->format = AV_PIX_FMT_YUV420P;
            frame->width = width;
            frame->height = height;
            check(av_frame_get_buffer(frame, 0), "picture");
            // RGB to limited-range YUV, with 0.5 added to round: 200, 40, 40 gives y 91, u 104, v
            // 198.
            int y = static_cast<int>(16 + 0.257 * red + 0.504 * green + 0.098 * blue + 0.5);
            int u = static_cast<int>(128 - 0.148 * red - 0.291 * green + 0.439 * blue + 0.5);
            int v = static_cast<int>(128 + 0.439 * red - 0.368 * green - 0.071 * blue + 0.5);
            // Rows are stepped by linesize, which may exceed the width because of padding. The two
            // colour planes have half the size in both directions.
            for (int row = 0; row < height; ++row)
                std::fill_n(frame->data[0] + row * frame->linesize[0], width, static_cast<uint8_t>(y));
            for (int row = 0; row < height / 2; ++row) {
                std::fill_n(frame->data[1] + row * frame->linesize[1], width / 2, static_cast<uint8_t>(u));
                std::fill_n(frame->data[2] + row * frame->linesize[2], width / 2, static_cast<uint8_t>(v));
            }
            frame->pts = index++;
            check(avcodec_send_frame(picture.context, frame), "encode picture");
            drainInto(picture, muxer, packet);
            if (!sound.context)
                continue;
        } else if (!sound.context) {
            break;
        } else {
            // A frame_size of 0 means the encoder takes any length, so 1152 is used.
            int size = sound.context->frame_size > 0 ? sound.context->frame_size : 1152;
            av_frame_unref(frame);
            frame->format = sound.context->sample_fmt;
            frame->nb_samples = size;
            frame->sample_rate = rate;
            av_channel_layout_copy(&frame->ch_layout, &sound.context->ch_layout);
            check(av_frame_get_buffer(frame, 0), "sound");
            for (int i = 0; i < size; ++i) {
                // The phase runs from the start of the stream, not of the frame; otherwise the
                // tone would jump at frame borders and its measured pitch would be off.
                double value = amplitude * std::sin(2 * M_PI * tone * double(soundAt + i) / rate);
                if (frame->format == AV_SAMPLE_FMT_FLTP) {
                    // Planar float keeps each channel in its own plane, so both get the same
                    // value.
                    reinterpret_cast<float*>(frame->data[0])[i] = static_cast<float>(value);
                    reinterpret_cast<float*>(frame->data[1])[i] = static_cast<float>(value);
                } else { // interleaved 16-bit
                    auto* s16 = reinterpret_cast<int16_t*>(frame->data[0]);
                    s16[2 * i] = s16[2 * i + 1] = static_cast<int16_t>(value * 32767);
                }
            }
            frame->pts = soundAt;
            soundAt += size;
            check(avcodec_send_frame(sound.context, frame), "encode sound");
            drainInto(sound, muxer, packet);
        }
    }
    for (Encoder* encoder : {&picture, &sound}) {
        if (!encoder->context)
            continue;
        // A null frame tells the encoder that no more input comes, so it releases what it still
        // holds.
        avcodec_send_frame(encoder->context, nullptr);
        drainInto(*encoder, muxer, packet);
    }
    check(av_write_trailer(muxer), "trailer");
    av_frame_free(&frame);
    av_packet_free(&packet);
    // Freed through the context, since FFmpeg may have replaced the buffer allocated above. The
    // trailer has already flushed its contents into out.
    av_freep(&muxer->pb->buffer);
    avio_context_free(&muxer->pb);
    avformat_free_context(muxer);
    return out;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// Returns false if there is no PNG encoder, rgb is shorter than width * height * 3 bytes, or
// encoding fails.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!codec || rgb.size() < size_t(width) * size_t(height) * 3)
        return false;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_RGB24;
    context->time_base = AVRational{1, 25};
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool written = false;
    if (avcodec_open2(context, codec, nullptr) == 0) {
        frame->format = AV_PIX_FMT_RGB24;
        frame->width = width;
        frame->height = height;
        if (av_frame_get_buffer(frame, 0) == 0) {
            for (int row = 0; row < height; ++row)
                std::copy_n(rgb.data() + size_t(row) * width * 3, size_t(width) * 3,
                            frame->data[0] + size_t(row) * frame->linesize[0]);
            if (avcodec_send_frame(context, frame) == 0 && avcodec_receive_packet(context, packet) == 0) {
                writeFile(path, std::vector<uint8_t>(packet->data, packet->data + packet->size));
                written = true;
            }
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return written;
}

// Zero counts as positive, so touching it from above is no crossing. Fewer than two sample frames
// or a rate of 0 or less gives 0.
double toneFrequency(const std::vector<int16_t>& stereo, int rate)
{
    size_t frames = stereo.size() / 2;
    if (frames < 2 || rate <= 0)
        return 0;
    size_t crossings = 0;
    for (size_t i = 1; i < frames; ++i)
        crossings += (stereo[2 * i - 2] < 0) != (stereo[2 * i] < 0);
    // A sine crosses zero twice per period: 4000 crossings in 96000 frames at 48000 Hz are 2000
    // periods in 2 seconds, 1000 Hz.
    return crossings / 2.0 / (static_cast<double>(frames) / rate);
}

// Takes both channels together, and gives 0 for no sound. A full sine of amplitude 0.5 comes to
// about 11585, its peak of 16383 divided by the square root of 2.
double rms(const std::vector<int16_t>& stereo)
{
    if (stereo.empty())
        return 0;
    double sum = 0;
    for (int16_t sample : stereo)
        sum += double(sample) * sample;
    return std::sqrt(sum / stereo.size());
}
