#pragma once

#include <cstdint>

// Something drawn over a session's pictures as they are shown (captions).
class PictureOverlay {
public:
    // The pixels drawn into: the window's picture (B, G, R, X), a layer of
    // its own composed over the picture by the X server (B, G, R, A with the
    // colours premultiplied; transparent where nothing is drawn), or the
    // probe's picture (R, G, B).
    enum class Pixels { Bgrx, PremultipliedBgra, Rgb };

    virtual ~PictureOverlay() = default;
    // The picture of that time (seconds on the session's timeline) is shown
    // next; called on the picture thread for every picture.
    virtual void advance(double time) = 0;
    // Draws over a picture's pixels.
    virtual void draw(uint8_t* pixels, int width, int height, int stride, Pixels layout) = 0;
    // Changes whenever what draw would draw may have changed.
    virtual uint64_t version() const = 0;
    // True while draw would draw nothing.
    virtual bool empty() const = 0;
};
