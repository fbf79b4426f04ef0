#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct SwsContext;

// Converts decoded pictures to RGB at a given size, with the colour matrix
// and range the picture says it has: a picture that says none is taken as
// HD (BT.709) from 720 lines on and as SD (BT.601) below, as broadcasts are
// made. Keeps its scaler between pictures of the same shape.
class PictureConverter {
public:
    PictureConverter() = default;
    ~PictureConverter();
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    // Writes the picture scaled to width x height into one plane of the
    // packed RGB format; false when the scaler cannot be made.
    bool convert(const AVFrame* frame, AVPixelFormat format, int width, int height, uint8_t* pixels, int stride,
                 int scaling);

    // The matrix a picture is converted with (an AVColorSpace).
    static int matrixOf(const AVFrame* frame);

private:
    SwsContext* _scaler = nullptr;
    int _matrix = -1;
    bool _fullRange = false;
};
