#include "VideoWindow.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "PictureConverter.h"
#include "PictureOverlay.h"

extern "C" {
#include <libswscale/swscale.h>
}

struct VideoWindow::Private {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    uint8_t depth = 24;
    int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
    // The window's size, as its configure notices tell it; gone once destroyed.
    int windowWidth = 0, windowHeight = 0;
    bool gone = false;
    // The scaled picture: shared with the server, or sent in requests.
    bool useShm = false;
    xcb_shm_seg_t segment = 0;
    int shmId = -1;
    uint8_t* pixels = nullptr;
    std::vector<uint8_t> plain;
    int imageWidth = 0, imageHeight = 0;
    PictureConverter converter;
    // Where the last picture went, so the bars are painted only on a change.
    int lastX = -1, lastY = -1, lastWidth = -1, lastHeight = -1, lastWindowWidth = -1, lastWindowHeight = -1;

    ~Private()
    {
        releaseImage();
        if (connection) {
            if (gc)
                xcb_free_gc(connection, gc);
            xcb_disconnect(connection);
        }
    }
    void releaseImage()
    {
        if (segment && connection)
            xcb_shm_detach(connection, segment);
        segment = 0;
        if (pixels && shmId >= 0)
            shmdt(pixels);
        pixels = nullptr;
        shmId = -1;
        plain.clear();
        imageWidth = imageHeight = 0;
    }
    bool makeImage(int width, int height)
    {
        if (width == imageWidth && height == imageHeight)
            return true;
        releaseImage();
        size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        if (useShm) {
            shmId = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
            if (shmId >= 0) {
                void* at = shmat(shmId, nullptr, 0);
                // Marked for removal now: it goes when both sides let go.
                shmctl(shmId, IPC_RMID, nullptr);
                if (at != reinterpret_cast<void*>(-1)) {
                    pixels = static_cast<uint8_t*>(at);
                    segment = xcb_generate_id(connection);
                    xcb_void_cookie_t cookie = xcb_shm_attach_checked(connection, segment, static_cast<uint32_t>(shmId), 0);
                    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
                        std::free(error);
                        segment = 0;
                        shmdt(pixels);
                        pixels = nullptr;
                    }
                }
            }
            if (!pixels) {
                useShm = false; // a remote server or no room: plain requests from now on
                shmId = -1;
            }
        }
        if (!pixels) {
            plain.assign(size, 0);
            pixels = plain.data();
        }
        imageWidth = width;
        imageHeight = height;
        return true;
    }
    // The events of our connection: the window's configure and destroy
    // notices, and errors (a window gone under us is not ours to report).
    void takeEvents()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_CONFIGURE_NOTIFY) {
                const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                if (configure->window == window) {
                    windowWidth = configure->width;
                    windowHeight = configure->height;
                }
            } else if (type == XCB_DESTROY_NOTIFY) {
                gone = gone || reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window;
            } else if (type == 0) {
                const uint8_t code = reinterpret_cast<xcb_generic_error_t*>(event)->error_code;
                gone = gone || code == XCB_WINDOW || code == XCB_DRAWABLE;
            }
            std::free(event);
        }
    }
    void putPlain(int x, int y)
    {
        // Rows in requests within the server's limit.
        size_t limit = static_cast<size_t>(xcb_get_maximum_request_length(connection)) * 4;
        size_t rowBytes = static_cast<size_t>(imageWidth) * 4;
        int rows = static_cast<int>(std::max<size_t>(1, (limit - 64) / rowBytes));
        for (int top = 0; top < imageHeight; top += rows) {
            int count = std::min(rows, imageHeight - top);
            xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<uint16_t>(imageWidth),
                          static_cast<uint16_t>(count), static_cast<int16_t>(x), static_cast<int16_t>(y + top), 0,
                          depth, static_cast<uint32_t>(rowBytes * static_cast<size_t>(count)),
                          pixels + rowBytes * static_cast<size_t>(top));
        }
    }
};

std::unique_ptr<VideoWindow> VideoWindow::open(uint32_t window)
{
    if (window == 0)
        return nullptr;
    auto d = std::make_unique<Private>();
    d->connection = xcb_connect(nullptr, nullptr);
    if (!d->connection || xcb_connection_has_error(d->connection))
        return nullptr;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(d->connection, xcb_get_geometry(d->connection, window), nullptr);
    if (!geometry)
        return nullptr;
    d->depth = geometry->depth;
    d->windowWidth = geometry->width;
    d->windowHeight = geometry->height;
    xcb_window_t root = geometry->root;
    std::free(geometry);
    // Never the desktop itself, whatever id was handed over.
    if (window == root)
        return nullptr;
    bool thirtyTwoBits = false;
    const xcb_setup_t* setup = xcb_get_setup(d->connection);
    for (xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
         xcb_format_next(&format)) {
        if (format.data->depth == d->depth)
            thirtyTwoBits = format.data->bits_per_pixel == 32;
    }
    if (!thirtyTwoBits || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || (d->depth != 24 && d->depth != 32))
        return nullptr;
    d->window = window;
    d->gc = xcb_generate_id(d->connection);
    const uint32_t values[] = {0 /* black */, 0 /* no exposure events */};
    xcb_create_gc(d->connection, d->gc, window, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    // Its size comes with its configure notices: no round trip per picture.
    const uint32_t notices = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(d->connection, window, XCB_CW_EVENT_MASK, &notices);
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(d->connection, &xcb_shm_id);
    if (shm && shm->present) {
        xcb_shm_query_version_reply_t* version =
            xcb_shm_query_version_reply(d->connection, xcb_shm_query_version(d->connection), nullptr);
        d->useShm = version != nullptr;
        std::free(version);
    }
    return std::unique_ptr<VideoWindow>(new VideoWindow(std::move(d)));
}

VideoWindow::VideoWindow(std::unique_ptr<Private> p) : d(std::move(p)) {}

VideoWindow::~VideoWindow() = default;

void VideoWindow::setArea(int x, int y, int width, int height)
{
    d->areaX = x;
    d->areaY = y;
    d->areaWidth = width;
    d->areaHeight = height;
}

bool VideoWindow::sharedMemory() const
{
    return d->useShm;
}

bool VideoWindow::show(const AVFrame* frame, PictureOverlay* overlay)
{
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return true;
    d->takeEvents();
    if (d->gone)
        return false;
    const int windowWidth = d->windowWidth;
    const int windowHeight = d->windowHeight;
    int areaX = d->areaX, areaY = d->areaY, areaWidth = d->areaWidth, areaHeight = d->areaHeight;
    if (areaWidth <= 0 || areaHeight <= 0) {
        areaX = areaY = 0;
        areaWidth = windowWidth;
        areaHeight = windowHeight;
    }
    // The picture's shape on screen: its pixels times their aspect.
    double aspect = static_cast<double>(frame->width) / frame->height;
    if (frame->sample_aspect_ratio.num > 0 && frame->sample_aspect_ratio.den > 0)
        aspect *= static_cast<double>(frame->sample_aspect_ratio.num) / frame->sample_aspect_ratio.den;
    int width = areaWidth;
    int height = static_cast<int>(width / aspect + 0.5);
    if (height > areaHeight) {
        height = areaHeight;
        width = static_cast<int>(height * aspect + 0.5);
    }
    width = std::max(2, width & ~1);
    height = std::max(2, height & ~1);
    int x = areaX + (areaWidth - width) / 2;
    int y = areaY + (areaHeight - height) / 2;
    if (x != d->lastX || y != d->lastY || width != d->lastWidth || height != d->lastHeight ||
        windowWidth != d->lastWindowWidth || windowHeight != d->lastWindowHeight) {
        // Black bars around the picture, within the area.
        xcb_rectangle_t bars[4] = {
            {static_cast<int16_t>(areaX), static_cast<int16_t>(areaY), static_cast<uint16_t>(areaWidth),
             static_cast<uint16_t>(std::max(0, y - areaY))},
            {static_cast<int16_t>(areaX), static_cast<int16_t>(y + height), static_cast<uint16_t>(areaWidth),
             static_cast<uint16_t>(std::max(0, areaY + areaHeight - y - height))},
            {static_cast<int16_t>(areaX), static_cast<int16_t>(y), static_cast<uint16_t>(std::max(0, x - areaX)),
             static_cast<uint16_t>(height)},
            {static_cast<int16_t>(x + width), static_cast<int16_t>(y),
             static_cast<uint16_t>(std::max(0, areaX + areaWidth - x - width)), static_cast<uint16_t>(height)}};
        xcb_poly_fill_rectangle(d->connection, d->window, d->gc, 4, bars);
        d->lastX = x;
        d->lastY = y;
        d->lastWidth = width;
        d->lastHeight = height;
        d->lastWindowWidth = windowWidth;
        d->lastWindowHeight = windowHeight;
    }
    if (!d->makeImage(width, height))
        return true;
    if (!d->converter.convert(frame, AV_PIX_FMT_BGR0, width, height, d->pixels, width * 4, SWS_BILINEAR))
        return true;
    if (overlay)
        overlay->draw(d->pixels, width, height, width * 4, 4);
    if (d->useShm && d->segment) {
        xcb_shm_put_image(d->connection, d->window, d->gc, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                          0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height), static_cast<int16_t>(x),
                          static_cast<int16_t>(y), d->depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, d->segment, 0);
    } else {
        d->putPlain(x, y);
    }
    // The server has read the shared pixels once it answers; the next
    // picture may then overwrite them.
    xcb_get_input_focus_reply_t* sync =
        xcb_get_input_focus_reply(d->connection, xcb_get_input_focus(d->connection), nullptr);
    std::free(sync);
    d->takeEvents();
    return !d->gone && !xcb_connection_has_error(d->connection);
}
