/*
 * Paints the cells of a caption screen into a caller's pixel buffer, stretching the screen's plane
 * to the buffer's size. The constructor opens a bold sans-serif face; draw() then goes over the
 * cells twice, boxes first, characters and underlines second. Characters come from glyph(), which
 * rasterises through the one FreeType face and keeps the coverage maps in a cache. Every pixel
 * written passes through Target::blend(), which clips it and mixes it by layout. Without a font,
 * boxes and underlines are still drawn. Neither the face nor the cache is locked, so a renderer
 * serves one thread at a time.
 */
#include "CaptionRenderer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

extern "C" {
#include <libavutil/log.h>
}

#include "CaptionScreen.h"

namespace {

// At this size the cache is emptied whole. A new picture size brings new keys for the same
// characters, so without a limit it would keep growing.
const size_t kMaxGlyphs = 1024;
// The em of a character against the height of its box: a character of 36
// dots is a font of 36 pixels; accents and descenders reach into the
// cell's spacing.
const double kEmOfBox = 1.0;

// The system's bold sans-serif font, looked up once.
const std::string& fontFile(int* index)
{
    // The flag guards both statics, so renderers built on several threads share one lookup. A
    // failed lookup is not repeated: the name stays empty, which the constructor takes as having
    // no font.
    static std::once_flag once;
    static std::string file;
    static int faceIndex = 0;
    std::call_once(once, [] {
        // A configuration of its own, let go once the file is known: the
        // program's other users of fontconfig keep theirs.
        FcConfig* config = FcInitLoadConfigAndFonts();
        FcPattern* pattern = config ? FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:bold")) : nullptr;
        if (pattern) {
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            FcPattern* match = FcFontMatch(config, pattern, &result);
            FcChar8* path = nullptr;
            // path points into match, so it is copied before match is destroyed. In a font
            // collection FC_INDEX tells which face to open; without one faceIndex stays 0.
            if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
                file = reinterpret_cast<const char*>(path);
                FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex);
            }
            if (match)
                FcPatternDestroy(match);
            FcPatternDestroy(pattern);
        }
        if (config)
            FcConfigDestroy(config);
        if (file.empty())
            av_log(nullptr, AV_LOG_ERROR, "captions: no sans-serif font found; only their boxes are drawn\n");
    });
    *index = faceIndex;
    return file;
}

struct Target {
    uint8_t* pixels;
    int width, height, stride;
    PictureOverlay::Pixels layout;

    // Coverage scales the colour's alpha, and each channel moves that part of the way to the
    // colour: 200 towards 0 at alpha 128 loses 200 * 128 / 255 = 100 and becomes 100. Points
    // outside the picture are dropped here, so glyphs may hang over its edges.
    void blend(int x, int y, const CaptionColour& colour, int coverage) const
    {
        int alpha = colour.alpha * coverage / 255;
        if (alpha <= 0 || x < 0 || y < 0 || x >= width || y >= height)
            return;
        const bool rgb = layout == PictureOverlay::Pixels::Rgb;
        uint8_t* at = pixels + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(x) * (rgb ? 3 : 4);
        auto mix = [alpha](uint8_t& channel, uint8_t value) {
            channel = static_cast<uint8_t>(channel + (value - channel) * alpha / 255);
        };
        if (rgb) {
            mix(at[0], colour.red);
            mix(at[1], colour.green);
            mix(at[2], colour.blue);
            return;
        }
        // Premultiplied, the same mix is "over" for the colours and the alpha.
        mix(at[0], colour.blue);
        mix(at[1], colour.green);
        mix(at[2], colour.red);
        if (layout == PictureOverlay::Pixels::PremultipliedBgra)
            mix(at[3], 255);
    }
    // right and bottom are exclusive: boxes sharing an edge do not blend it twice, which would
    // show as a seam in half-transparent colours.
    void fill(int left, int top, int right, int bottom, const CaptionColour& colour) const
    {
        for (int y = std::max(0, top); y < std::min(height, bottom); ++y)
            for (int x = std::max(0, left); x < std::min(width, right); ++x)
                blend(x, y, colour, 255);
    }
};

}

// The face belongs to the library and has to go first. Both start null so that a Font whose setup
// stopped halfway can be deleted, as the constructor does.
struct CaptionRenderer::Font {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Font()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

CaptionRenderer::CaptionRenderer()
{
    int index = 0;
    const std::string& file = fontFile(&index);
    if (file.empty())
        return;
    auto* font = new Font;
    if (FT_Init_FreeType(&font->library) != 0 || FT_New_Face(font->library, file.c_str(), index, &font->face) != 0) {
        av_log(nullptr, AV_LOG_ERROR, "captions: the font %s cannot be read; only their boxes are drawn\n",
               file.c_str());
        delete font;
        return;
    }
    _font = font;
}

CaptionRenderer::~CaptionRenderer()
{
    delete _font;
}

// The pointer leads into the cache and holds until a later call empties it; draw() is done with
// one glyph before it asks for the next. Failures return null and are not cached, so they are
// tried again.
const CaptionRenderer::Glyph* CaptionRenderer::glyph(char32_t character, int pixelSize, int maxAdvance)
{
    auto key = std::make_tuple(character, pixelSize, maxAdvance);
    auto found = _glyphs.find(key);
    if (found != _glyphs.end())
        return &found->second;
    if (!_font)
        return nullptr;
    if (_glyphs.size() >= kMaxGlyphs)
        _glyphs.clear();
    FT_Face face = _font->face;
    FT_Set_Transform(face, nullptr, nullptr);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0 ||
        FT_Load_Char(face, character, FT_LOAD_DEFAULT) != 0)
        return nullptr;
    // Advances are in 1/64 pixel, and adding 32 rounds them: 1184 (18.5 pixels) gives 19.
    long advance = (face->glyph->advance.x + 32) >> 6;
    if (advance > maxAdvance) {
        // Wider than its cell (a half-width cell): squeezed to fit.
        FT_Matrix squeeze{static_cast<FT_Fixed>(0x10000L * maxAdvance / advance), 0, 0, 0x10000L};
        FT_Set_Transform(face, &squeeze, nullptr);
    }
    // Loaded again because the transform applies at load time. Embedded bitmaps are refused, as
    // only outlines can be squeezed.
    FT_Error error = FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP);
    FT_Set_Transform(face, nullptr, nullptr);
    if (error != 0)
        return nullptr;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    Glyph glyph;
    glyph.left = face->glyph->bitmap_left;
    glyph.top = face->glyph->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    glyph.coverage.assign(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height), 0);
    for (int y = 0; y < glyph.height; ++y) {
        // Rows in the bitmap are pitch bytes apart, which may be more than the width; the copy is
        // packed tight. Monochrome rows hold eight pixels a byte, leftmost in the top bit.
        const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < glyph.width; ++x) {
            uint8_t value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255
                                                                     : row[x];
            glyph.coverage[static_cast<size_t>(y) * static_cast<size_t>(glyph.width) + static_cast<size_t>(x)] =
                value;
        }
    }
    return &_glyphs.emplace(key, std::move(glyph)).first->second;
}

void CaptionRenderer::draw(const CaptionScreen& screen, uint8_t* pixels, int width, int height, int stride,
                           PictureOverlay::Pixels layout)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    const Target target{pixels, width, height, stride, layout};
    const double sx = static_cast<double>(width) / screen.planeWidth();
    const double sy = static_cast<double>(height) / screen.planeHeight();
    struct Box {
        int left, top, right, bottom;
    };
    // Edges are rounded, not widths, so neighbours meet exactly. At a scale of 4/3, cells at 0 and
    // 19, each 19 wide, share the edge at 25.
    auto boxOf = [&](const CaptionCell& cell) {
        return Box{static_cast<int>(std::lround(cell.x * sx)), static_cast<int>(std::lround(cell.y * sy)),
                   static_cast<int>(std::lround((cell.x + cell.width) * sx)),
                   static_cast<int>(std::lround((cell.y + cell.height) * sy))};
    };
    // Backgrounds first, so that no neighbour's box covers a character.
    for (const CaptionCell& cell : screen.cells()) {
        Box box = boxOf(cell);
        target.fill(box.left, box.top, box.right, box.bottom, cell.background);
    }
    for (const CaptionCell& cell : screen.cells()) {
        Box box = boxOf(cell);
        const double glyphWidth = cell.glyphWidth * sx;
        const double glyphHeight = cell.glyphHeight * sy;
        const int size = std::max(4, static_cast<int>(std::lround(glyphHeight * kEmOfBox)));
        // A sans-serif line's ascent and descent, as parts of the em.
        int ascent = static_cast<int>(std::lround(size * 0.93));
        int descent = static_cast<int>(std::lround(size * 0.24));
        const int boxTop = box.top + static_cast<int>(std::lround(((box.bottom - box.top) - glyphHeight) / 2));
        // For a 52-high box with 36-high characters at scale 1, boxTop is 8 down, ascent and
        // descent are 33 and 9, and the baseline falls at 8 - 3 + 33 = 38.
        const int baseline = boxTop + static_cast<int>(std::lround((glyphHeight - (ascent + descent)) / 2)) + ascent;
        if (cell.character && cell.character != U' ') {
            const int boxLeft = box.left + static_cast<int>(std::lround(((box.right - box.left) - glyphWidth) / 2));
            if (const Glyph* g = glyph(cell.character, size, std::max(1, static_cast<int>(std::lround(glyphWidth))))) {
                const int penX = boxLeft + static_cast<int>(std::lround((glyphWidth - g->advance) / 2));
                for (int y = 0; y < g->height; ++y)
                    for (int x = 0; x < g->width; ++x)
                        target.blend(penX + g->left + x, baseline - g->top + y, cell.foreground,
                                     g->coverage[static_cast<size_t>(y) * static_cast<size_t>(g->width) +
                                                 static_cast<size_t>(x)]);
            }
        }
        if (cell.underline) {
            // The line spans the whole box, not just the glyph, so underlined neighbours join up.
            const int top = baseline + std::max(1, descent / 2);
            target.fill(box.left, top, box.right, top + std::max(1, size / 14), cell.foreground);
        }
    }
}
