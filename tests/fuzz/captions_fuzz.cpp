// Fuzz target of the closed captions: the input is the data of a caption
// PES, taken by a decoder (read, its language chosen, its statements run
// and drawn over a small picture); it is also sent as the statement body of
// a well-made PES, so that its codes get past the CRC, and run as
// statement codes on a screen of its own and drawn.
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "CaptionDecoder.h"
#include "CaptionParser.h"
#include "CaptionRenderer.h"
#include "CaptionScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Damaged data is logged once per decoder, and each input has its own:
    // a line per input would cost more than the input.
    static bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    static CaptionRenderer renderer;
    std::vector<uint8_t> picture(64 * 36 * 4);

    std::vector<uint8_t> wrapped{0x80, 0xFF, 0xF0, 0x01 << 2, 0, 0};
    const size_t body = 1 + 3 + 5 + size;
    wrapped.insert(wrapped.end(), {uint8_t(body >> 8), uint8_t(body), 0x3F, uint8_t((size + 5) >> 16),
                                   uint8_t((size + 5) >> 8), uint8_t(size + 5), 0x1F, 0x20, uint8_t(size >> 16),
                                   uint8_t(size >> 8), uint8_t(size)});
    wrapped.insert(wrapped.end(), data, data + size);
    uint16_t crc = CaptionParser::crc16(wrapped.data() + 3, wrapped.size() - 3);
    wrapped.insert(wrapped.end(), {uint8_t(crc >> 8), uint8_t(crc)});

    CaptionDecoder decoder;
    decoder.setLanguage("eng");
    decoder.take(data, size, 0.0);
    decoder.take(wrapped.data(), wrapped.size(), 0.5);
    decoder.take(data, size, 0.5);
    for (double time : {0.0, 0.5, 7.0, 20.0})
        decoder.advance(time);
    decoder.draw(picture.data(), 64, 36, 64 * 4, PictureOverlay::Pixels::PremultipliedBgra);

    CaptionScreen screen;
    const std::vector<uint8_t> codes(data, data + size);
    double wait = 0;
    for (size_t at = 0; at < codes.size();)
        at = screen.run(codes, at, &wait);
    renderer.draw(screen, picture.data(), 48, 27, 48 * 3, PictureOverlay::Pixels::Rgb);
    (void)screen.text();
    return 0;
}
