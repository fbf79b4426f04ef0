#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "PictureOverlay.h"

class CaptionScreen;

// Draws a caption screen over the pixels of a picture as shown: its plane
// is stretched over the picture, each cell's background filled and its
// character drawn from the system's sans-serif font (fontconfig, FreeType)
// at the cell's size, blended by the colours' alpha.
class CaptionRenderer {
public:
    CaptionRenderer();
    ~CaptionRenderer();
    CaptionRenderer(const CaptionRenderer&) = delete;
    CaptionRenderer& operator=(const CaptionRenderer&) = delete;

    // Pixels in the layout given, rows stride apart.
    void draw(const CaptionScreen& screen, uint8_t* pixels, int width, int height, int stride,
              PictureOverlay::Pixels layout);

private:
    struct Glyph {
        int left = 0, top = 0; // from the pen on the baseline
        int width = 0, height = 0;
        int advance = 0;
        std::vector<uint8_t> coverage;
    };
    // The character at a pixel size, squeezed to at most maxAdvance wide.
    const Glyph* glyph(char32_t character, int pixelSize, int maxAdvance);

    struct Font;
    Font* _font = nullptr;
    std::map<std::tuple<char32_t, int, int>, Glyph> _glyphs;
};
