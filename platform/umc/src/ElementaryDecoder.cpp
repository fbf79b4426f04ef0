/*
 * Turns the bytes of one elementary stream into frames, and can guess the codec from the first
 * bytes. With a parser, decode cuts the input into coded frames, copies each into _packet and
 * sends it to the codec; without one, each unit goes in as a single packet. Either way receive
 * then collects what is ready. _packet and _frame are reused for every call, so a callback that
 * wants a frame must move its reference out. A stream without separate configuration may have its
 * codec context replaced at a key frame, when the picture size calls for another thread count.
 */
#include "ElementaryDecoder.h"

#include <algorithm>
#include <climits>

extern "C" {
#include <libavutil/mem.h>
}

ElementaryDecoder::~ElementaryDecoder()
{
    close();
}

AVCodecID ElementaryDecoder::detect(bool video, const uint8_t* data, size_t size)
{
    if (!data)
        return AV_CODEC_ID_NONE;
    if (video) {
        // The first start code that names a picture stream decides. MPEG-2's
        // picture header (00) and MPEG-4's video object (00..1F) share codes,
        // as do MPEG-2's extension and MPEG-4's visual object (B5): after a
        // picture header, B5 is MPEG-2's picture coding extension.
        bool pictureHeader = false;
        // Looks for 00 00 01 and judges the byte after it. For example 00 00 01 67 gives code
        // 0x67, whose top bit is clear and whose low five bits are 7, an H.264 sequence parameter
        // set. Data shorter than four bytes never enters the loop.
        for (size_t at = 0; at + 3 < size; ++at) {
            if (data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1)
                continue;
            uint8_t code = data[at + 3];
            if (code == 0xB3 || code == 0xB8 || (code == 0xB5 && pictureHeader))
                return AV_CODEC_ID_MPEG2VIDEO;
            if (code == 0x00) {
                pictureHeader = true;
                continue;
            }
            if (code == 0xB0 || code == 0xB5 || code == 0xB6 || (code >= 0x20 && code <= 0x2F && !pictureHeader))
                return AV_CODEC_ID_MPEG4;
            // H.264 keeps the top bit of this byte zero. After a picture header the test is off,
            // because MPEG-2 slice codes start at 01 and would pass for H.264 unit types.
            if (!(code & 0x80) && !pictureHeader) {
                int type = code & 0x1F;
                if (type == 7 || type == 9 || type == 1 || type == 5 || type == 6 || type == 8)
                    return AV_CODEC_ID_H264;
            }
        }
        return AV_CODEC_ID_NONE;
    }
    if (size < 3)
        return AV_CODEC_ID_NONE;
    // LOAS sync word (11 bits 0x2B7).
    if (data[0] == 0x56 && (data[1] & 0xE0) == 0xE0)
        return AV_CODEC_ID_AAC_LATM;
    // Eleven set bits are the MPEG audio sync, and the two layer bits count backwards: 1 is layer
    // III, 3 is layer I. So FF FB gives layer 1 and MP3, FF FD gives 2 and MP2, while FF F1 has
    // layer 0 and is ADTS.
    if (data[0] == 0xFF && (data[1] & 0xE0) == 0xE0) {
        int layer = (data[1] >> 1) & 0x3;
        if ((data[1] & 0xF6) == 0xF0)
            return AV_CODEC_ID_AAC; // ADTS: MPEG-2/4 with layer 0
        if (layer == 1)
            return AV_CODEC_ID_MP3;
        if (layer == 2)
            return AV_CODEC_ID_MP2;
        if (layer == 3)
            return AV_CODEC_ID_MP1;
    }
    return AV_CODEC_ID_NONE;
}

// On failure everything is released again and the object is left closed. _codec is set only on
// success. When no parser exists for the codec, _parser stays null and decode treats each unit as
// a whole packet.
bool ElementaryDecoder::open(AVCodecID codec, const std::vector<uint8_t>& config, int pictureThreads)
{
    close();
    const AVCodec* decoder = avcodec_find_decoder(codec);
    if (!decoder)
        return false;
    _packet = av_packet_alloc();
    _frame = av_frame_alloc();
    if (!_packet || !_frame || !openContext(decoder, config, pictureThreads)) {
        close();
        return false;
    }
    // Units without their configuration apart are framed by the parser.
    if (config.empty())
        _parser = av_parser_init(codec);
    _codec = codec;
    _pictureThreads = pictureThreads;
    _oneThread = false;
    // Only the parser tells key frames and picture sizes ahead of decoding, so without it the
    // thread count stays as asked. A request for one thread leaves nothing to weigh.
    _weighThreads = _parser && decoder->type == AVMEDIA_TYPE_VIDEO && pictureThreads != 1;
    return true;
}

bool ElementaryDecoder::openContext(const AVCodec* decoder, const std::vector<uint8_t>& config, int pictureThreads)
{
    _context = avcodec_alloc_context3(decoder);
    if (!_context)
        return false;
    if (!config.empty()) {
        // The codec may read past the end of its configuration, so zeroed padding follows it. The
        // context owns this buffer and frees it with itself, which is why it comes from
        // libavutil's allocator.
        _context->extradata = static_cast<uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (_context->extradata) {
            std::copy(config.begin(), config.end(), _context->extradata);
            _context->extradata_size = static_cast<int>(config.size());
        }
    }
    _context->pkt_timebase = AVRational{1, 90000};
    if (decoder->type == AVMEDIA_TYPE_VIDEO) {
        _context->thread_count = pictureThreads;
        _context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    if (avcodec_open2(_context, decoder, nullptr) < 0) {
        avcodec_free_context(&_context);
        return false;
    }
    return true;
}

// Pictures up to standard definition decode in one thread: handing each to a
// thread of its own costs more than it saves, and holds the newest back.
// Weighed at each key frame, so that a stream that grows to high definition
// gets its threads back; the frames the old decoder holds go out first.
void ElementaryDecoder::weighThreads(const std::function<void(AVFrame*)>& onFrame, int* made)
{
    // The parser has already read the key frame about to be sent, while the context may still hold
    // the previous size. 720x576 is 414720 pixels and counts as small; 1280x720 is 921600 and gets
    // the threads asked for.
    const int64_t width = _parser->width > 0 ? _parser->width : _context->width;
    const int64_t height = _parser->height > 0 ? _parser->height : _context->height;
    if (width <= 0 || height <= 0)
        return;
    const bool small = width * height <= kOneThreadPixels;
    if (small == _oneThread)
        return;
    _oneThread = small;
    const AVCodec* decoder = _context->codec;
    const int threads = _context->thread_count;
    // The thread count is fixed once a context is open, so the old one is drained and replaced.
    // _packet already holds the key frame and must not be touched here: decode sends it to the new
    // context. The empty configuration loses nothing, as a parser exists only when none was given.
    // If both attempts to open fail, _context is null and decode stops.
    avcodec_send_packet(_context, nullptr);
    *made += receive(onFrame);
    avcodec_free_context(&_context);
    if (!openContext(decoder, {}, small ? 1 : _pictureThreads))
        openContext(decoder, {}, threads);
}

int ElementaryDecoder::threads() const
{
    return _context ? _context->thread_count : 0;
}

// The libavcodec free calls null the pointers they are given, so closing twice is harmless; the
// parser's does not, so it is nulled by hand. The error count survives.
void ElementaryDecoder::close()
{
    if (_parser)
        av_parser_close(_parser);
    _parser = nullptr;
    avcodec_free_context(&_context);
    av_packet_free(&_packet);
    av_frame_free(&_frame);
    _codec = AV_CODEC_ID_NONE;
}

int ElementaryDecoder::decode(const uint8_t* data, size_t size, int64_t pts,
                              const std::function<void(AVFrame*)>& onFrame, bool corrupt)
{
    // libavcodec counts bytes in int.
    if (!_context || !data || size == 0 || size > static_cast<size_t>(INT_MAX / 2))
        return 0;
    int made = 0;
    if (!_parser) {
        av_packet_unref(_packet);
        // The packet gets its own reference-counted copy, since frame threads may still be reading
        // it after the caller's buffer is gone.
        if (av_new_packet(_packet, static_cast<int>(size)) < 0)
            return 0;
        std::copy(data, data + size, _packet->data);
        _packet->pts = pts;
        if (corrupt)
            _packet->flags |= AV_PKT_FLAG_CORRUPT;
        if (avcodec_send_packet(_context, _packet) < 0)
            ++_errors;
        return receive(onFrame);
    }
    // The parser wants padded input; units from outside are not.
    if (_padded.size() < size + AV_INPUT_BUFFER_PADDING_SIZE)
        _padded.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);
    std::copy(data, data + size, _padded.begin());
    std::fill_n(_padded.begin() + static_cast<std::ptrdiff_t>(size), AV_INPUT_BUFFER_PADDING_SIZE, 0);
    const uint8_t* at = _padded.data();
    int left = static_cast<int>(size);
    // One unit may hold several frames or only part of one. The parser answers how many bytes it
    // took and sets outSize once a frame is complete; an unfinished rest stays inside it for the
    // next call.
    while (left > 0) {
        uint8_t* out = nullptr;
        int outSize = 0;
        int used = av_parser_parse2(_parser, _context, &out, &outSize, at, left, pts, pts, 0);
        if (used < 0) {
            ++_errors;
            break;
        }
        at += used;
        left -= used;
        pts = AV_NOPTS_VALUE; // belongs to the first frame begun in this unit
        if (outSize > 0) {
            av_packet_unref(_packet);
            if (av_new_packet(_packet, outSize) < 0)
                break;
            std::copy(out, out + outSize, _packet->data);
            _packet->pts = _parser->pts;
            _packet->dts = _parser->dts;
            if (_parser->key_frame == 1) {
                _packet->flags |= AV_PKT_FLAG_KEY;
                if (_weighThreads) {
                    weighThreads(onFrame, &made);
                    if (!_context)
                        break;
                }
            }
            if (corrupt)
                _packet->flags |= AV_PKT_FLAG_CORRUPT;
            if (avcodec_send_packet(_context, _packet) < 0)
                ++_errors;
            made += receive(onFrame);
        }
        // Without progress in either input or output the loop would never end.
        if (used == 0 && outSize == 0)
            break;
    }
    return made;
}

int ElementaryDecoder::receive(const std::function<void(AVFrame*)>& onFrame)
{
    int made = 0;
    for (;;) {
        int result = avcodec_receive_frame(_context, _frame);
        // EAGAIN means the codec wants more input and EOF that it is fully drained; neither counts
        // as an error. Damaged frames are counted further down but still handed out.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            break;
        if (result < 0) {
            ++_errors;
            break;
        }
        if (_frame->decode_error_flags || (_frame->flags & AV_FRAME_FLAG_CORRUPT))
            ++_errors;
        _frame->pts = _frame->best_effort_timestamp;
        ++made;
        onFrame(_frame);
        // Harmless when the callback has moved the reference away, and needed when it has not, so
        // that _frame is empty for the next one.
        av_frame_unref(_frame);
    }
    return made;
}

int ElementaryDecoder::drain(const std::function<void(AVFrame*)>& onFrame)
{
    if (!_context)
        return 0;
    int made = 0;
    if (_parser) {
        uint8_t* out = nullptr;
        int outSize = 0;
        // Empty input tells the parser that the stream is over, which releases the last frame: it
        // had been waiting for the start of another to know its end.
        av_parser_parse2(_parser, _context, &out, &outSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        av_packet_unref(_packet);
        if (outSize > 0 && av_new_packet(_packet, outSize) == 0) {
            std::copy(out, out + outSize, _packet->data);
            _packet->pts = _parser->pts;
            if (avcodec_send_packet(_context, _packet) < 0)
                ++_errors;
            made += receive(onFrame);
        }
    }
    avcodec_send_packet(_context, nullptr);
    made += receive(onFrame);
    // After the null packet the codec refuses input until it is flushed, so this makes the decoder
    // usable again.
    flush();
    return made;
}

void ElementaryDecoder::flush()
{
    if (!_context)
        return;
    avcodec_flush_buffers(_context);
    // The parser has no flush of its own; a new one drops the partial frame.
    if (_parser) {
        av_parser_close(_parser);
        _parser = av_parser_init(_codec);
    }
}
