#pragma once

#include <cstdint>

// Something drawn over a session's pictures as they are shown (captions).
class PictureOverlay {
public:
    virtual ~PictureOverlay() = default;
    // The picture of that time (seconds on the session's timeline) is shown
    // next; called on the picture thread for every picture.
    virtual void advance(double time) = 0;
    // Draws over a picture's pixels: 4 bytes each (B, G, R, X) in the
    // window, 3 (R, G, B) for the probe.
    virtual void draw(uint8_t* pixels, int width, int height, int stride, int bytesPerPixel) = 0;
};
