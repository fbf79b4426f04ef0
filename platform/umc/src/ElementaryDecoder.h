#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

// Decodes one elementary stream (a video or an audio stream) on libavcodec:
// its units go through the codec's parser, when it has one, and come out as
// frames with their time stamps (90 kHz, AV_NOPTS_VALUE when unknown).
class ElementaryDecoder {
public:
    ElementaryDecoder() = default;
    ~ElementaryDecoder();
    ElementaryDecoder(const ElementaryDecoder&) = delete;
    ElementaryDecoder& operator=(const ElementaryDecoder&) = delete;

    // The codec of a PES payload, from its first bytes; AV_CODEC_ID_NONE when
    // they tell none of H.264, MPEG-2 or MPEG-4 video, AAC (ADTS or LATM) or
    // MPEG audio.
    static AVCodecID detect(bool video, const uint8_t* data, size_t size);

    // Opens the decoder (closing any before); config is the codec's
    // configuration (AAC's AudioSpecificConfig), when it travels apart.
    // A picture decoder decodes that many frames at once (0: one per core
    // and one more): each holds back the first picture by a frame when the
    // units come at the stream's pace, so a live stream wants few. Framed by
    // the parser, pictures up to standard definition decode in one thread,
    // weighed at each key frame.
    bool open(AVCodecID codec, const std::vector<uint8_t>& config = {}, int pictureThreads = 0);
    void close();
    bool isOpen() const { return _context != nullptr; }
    AVCodecID codec() const { return _codec; }

    // Decodes a unit; every frame it completes goes to onFrame (the frame is
    // the callee's to keep with av_frame_move_ref). A corrupt unit (bytes of
    // it were lost) goes to the codec marked so, and its error concealment
    // does what it can. Answers the frames made.
    int decode(const uint8_t* data, size_t size, int64_t pts, const std::function<void(AVFrame*)>& onFrame,
               bool corrupt = false);
    // Gives out the frames still held (at the end of the stream).
    int drain(const std::function<void(AVFrame*)>& onFrame);
    // Forgets what is buffered (after a seek or a gap).
    void flush();

    uint64_t errors() const { return _errors; }
    // The picture decoder's threads (0 while closed).
    int threads() const;

    // Pictures of at most this many pixels decode in one thread.
    static constexpr int64_t kOneThreadPixels = 720 * 576;

private:
    bool openContext(const AVCodec* decoder, const std::vector<uint8_t>& config, int pictureThreads);
    void weighThreads(const std::function<void(AVFrame*)>& onFrame, int* made);
    int receive(const std::function<void(AVFrame*)>& onFrame);

    AVCodecID _codec = AV_CODEC_ID_NONE;
    AVCodecContext* _context = nullptr;
    AVCodecParserContext* _parser = nullptr;
    AVPacket* _packet = nullptr;
    AVFrame* _frame = nullptr;
    std::vector<uint8_t> _padded; // a unit with the padding the parser reads past its end
    uint64_t _errors = 0;
    int _pictureThreads = 0; // as asked
    bool _oneThread = false;  // reopened in one thread for small pictures
    bool _weighThreads = false; // a picture decoder whose threads follow the pictures' size
};
