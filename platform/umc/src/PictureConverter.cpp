/*
 * Scales a decoded picture and converts it to a packed pixel format with libswscale, writing into
 * the caller's buffer. The scaler is kept between calls and reused while sizes, formats and
 * scaling flags stay the same. The colour matrix and range are worked out from each frame and
 * remembered beside it.
 */
#include "PictureConverter.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// The JPEG formats are full-range YUV by name; the scaler wants their plain
// twins with the range said apart.
AVPixelFormat withoutRangeInName(AVPixelFormat format, bool* fullRange)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        *fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        *fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        *fullRange = true;
        return AV_PIX_FMT_YUV444P;
    default:
        // The flag is left alone here, so a range the frame itself declares still counts.
        return format;
    }
}

}

PictureConverter::~PictureConverter()
{
    sws_freeContext(_scaler);
}

int PictureConverter::matrixOf(const AVFrame* frame)
{
    switch (frame->colorspace) {
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_FCC:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_SMPTE240M:
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return frame->colorspace;
    default:
        // Without a usable matrix in the frame, the height decides: 1080 lines give BT.709, 576
        // give SMPTE 170M.
        return frame->height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    }
}

// The buffer must have room for height rows of stride bytes.
bool PictureConverter::convert(const AVFrame* frame, AVPixelFormat format, int width, int height, uint8_t* pixels,
                               int stride, int scaling)
{
    bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    AVPixelFormat source = withoutRangeInName(static_cast<AVPixelFormat>(frame->format), &fullRange);
    SwsContext* scaler = sws_getCachedContext(_scaler, frame->width, frame->height, source, width, height, format,
                                              scaling, nullptr, nullptr, nullptr);
    if (!scaler) {
        _scaler = nullptr; // the old one went with the failed attempt
        return false;
    }
    int matrix = matrixOf(frame);
    if (scaler != _scaler || matrix != _matrix || fullRange != _fullRange) {
        _scaler = scaler;
        _matrix = matrix;
        _fullRange = fullRange;
        // Contrast and saturation are 16.16 fixed point, so 1 << 16 is a factor of one.
        const int* coefficients = sws_getCoefficients(matrix);
        // RGB out is always full range; brightness, contrast and saturation untouched.
        sws_setColorspaceDetails(_scaler, coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    }
    // Only the first plane is set, so the target format must keep all its components in one plane.
    uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    sws_scale(_scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    return true;
}
