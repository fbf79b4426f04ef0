/*
 * Shows video pictures in an existing X11 window, over its own connection to the X server. Opening
 * checks that the window takes 32-bit little-endian pixels and whether shared memory and the
 * render extension are there. For a picture, show reads pending events for the window's size or
 * end, fits the picture into the area, paints the bars and converts the pixels into an Image. With
 * render, a Surface holds the picture, and the server scales it and blends the overlay; otherwise
 * both happen here before sending. A closing round trip keeps the next picture from overwriting
 * pixels the server still reads.
 */
#include "VideoWindow.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "PictureConverter.h"
#include "PictureOverlay.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// Process-wide and read once, in open: a change reaches windows opened afterwards, while one
// already open keeps its way of drawing.
std::atomic<bool> g_serverScaling{true};

// Pixels of 4 bytes the server reads: shared with it when it can, else sent
// in requests.
struct Image {
    // Borrowed from VideoWindow::Private, which must release the image before it disconnects.
    xcb_connection_t* connection = nullptr;
    // Set when the server answers for the extension, cleared for good by the first segment that
    // cannot be made or attached.
    bool useShm = false;
    xcb_shm_seg_t segment = 0;
    int shmId = -1;
    // Points into the shared segment or into plain; shmId tells which, being -1 for plain.
    uint8_t* pixels = nullptr;
    std::vector<uint8_t> plain;
    int width = 0, height = 0;

    // Releases the segment, so an Image must not be copied: both copies would let go of the same
    // one.
    ~Image() { release(); }
    int stride() const { return width * 4; }
    void release()
    {
        if (segment && connection)
            xcb_shm_detach(connection, segment);
        segment = 0;
        // Only a shared segment is detached here; pixels in plain belong to the vector and go with
        // its clear.
        if (pixels && shmId >= 0)
            shmdt(pixels);
        pixels = nullptr;
        shmId = -1;
        plain.clear();
        width = height = 0;
    }
    // Makes room for w by h pixels and keeps the memory, old contents included, when the size is
    // unchanged. Both sizes must be positive: 0 by 0 equals the initial state, so it would return
    // with pixels still null.
    void make(int w, int h)
    {
        if (w == width && h == height)
            return;
        release();
        size_t size = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        if (useShm) {
            shmId = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
            if (shmId >= 0) {
                void* at = shmat(shmId, nullptr, 0);
                // Marked for removal now: it goes when both sides let go.
                shmctl(shmId, IPC_RMID, nullptr);
                if (at != reinterpret_cast<void*>(-1)) {
                    pixels = static_cast<uint8_t*>(at);
                    segment = xcb_generate_id(connection);
                    // The checked request and its reply make a round trip, so a refusal is known
                    // here and plain memory can take over. The server attaches by id after the
                    // segment was marked for removal, which Linux allows while this process is
                    // still attached.
                    xcb_void_cookie_t cookie =
                        xcb_shm_attach_checked(connection, segment, static_cast<uint32_t>(shmId), 0);
                    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
                        std::free(error);
                        segment = 0;
                        shmdt(pixels);
                        pixels = nullptr;
                    }
                }
            }
            // Covers all three failures: no segment, no mapping here, or a refusal by the server.
            if (!pixels) {
                useShm = false; // a remote server or no room: plain requests from now on
                shmId = -1;
            }
        }
        if (!pixels) {
            plain.assign(size, 0);
            pixels = plain.data();
        }
        width = w;
        height = h;
    }
    // The pixels to (x, y) of a drawable of that depth.
    void put(xcb_drawable_t drawable, xcb_gcontext_t gc, uint8_t depth, int x, int y) const
    {
        // The segment is tested as well, since useShm alone only says that sharing may be tried.
        if (useShm && segment) {
            // The 0 before the segment asks for no completion event, so the caller has to learn in
            // another way when the server has read the pixels. VideoWindow::show does it with a
            // round trip.
            xcb_shm_put_image(connection, drawable, gc, static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                              0, static_cast<uint16_t>(width), static_cast<uint16_t>(height), static_cast<int16_t>(x),
                              static_cast<int16_t>(y), depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
            return;
        }
        // Rows in requests within the server's limit.
        size_t limit = static_cast<size_t>(xcb_get_maximum_request_length(connection)) * 4;
        size_t rowBytes = static_cast<size_t>(width) * 4;
        // The limit comes in units of 4 bytes, and 64 bytes are left for the request's header.
        // With a limit of 262140 bytes and 1920 pixels a row (7680 bytes), 34 rows fit, so 1080
        // rows take 32 requests, the last with 26. At least one row is sent each time, or the loop
        // would not advance.
        int rows = static_cast<int>(std::max<size_t>(1, (limit - 64) / rowBytes));
        for (int top = 0; top < height; top += rows) {
            int count = std::min(rows, height - top);
            xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, static_cast<uint16_t>(width),
                          static_cast<uint16_t>(count), static_cast<int16_t>(x), static_cast<int16_t>(y + top), 0,
                          depth, static_cast<uint32_t>(rowBytes * static_cast<size_t>(count)),
                          pixels + rowBytes * static_cast<size_t>(top));
        }
    }
};

// A pixmap of the server's with a picture on it, remade on a change of size.
struct Surface {
    xcb_pixmap_t pixmap = 0;
    xcb_render_picture_t picture = 0;
    xcb_gcontext_t gc = 0;
    int width = 0, height = 0;

    // The connection is passed in because a Surface keeps none and has no destructor: its owner
    // must call this before disconnecting.
    void release(xcb_connection_t* connection)
    {
        if (picture)
            xcb_render_free_picture(connection, picture);
        if (gc)
            xcb_free_gc(connection, gc);
        if (pixmap)
            xcb_free_pixmap(connection, pixmap);
        pixmap = picture = gc = 0;
        width = height = 0;
    }
    // True when it was made anew.
    bool make(xcb_connection_t* connection, xcb_drawable_t like, uint8_t depth, xcb_render_pictformat_t format, int w,
              int h)
    {
        if (w == width && h == height)
            return false;
        release(connection);
        pixmap = xcb_generate_id(connection);
        xcb_create_pixmap(connection, depth, pixmap, like, static_cast<uint16_t>(w), static_cast<uint16_t>(h));
        // A graphics context serves only drawables of the depth it was made for, so the 24-bit
        // source and the 32-bit layer cannot share the window's.
        gc = xcb_generate_id(connection);
        const uint32_t noExposures = 0;
        xcb_create_gc(connection, gc, pixmap, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        picture = xcb_generate_id(connection);
        // Edge pixels stretch outwards, so a filtered edge does not fade.
        const uint32_t repeat = XCB_RENDER_REPEAT_PAD;
        xcb_render_create_picture(connection, picture, pixmap, format, XCB_RENDER_CP_REPEAT, &repeat);
        width = w;
        height = h;
        // Tells the caller that the transform and filter, which belong to the old render picture,
        // are gone and must be set again. The new pixmap's contents are undefined until pixels are
        // put there.
        return true;
    }
};

// The render extension's 16.16 fixed point: 0.703125, for a picture 720 wide shown 1024 wide,
// becomes 46080.
xcb_render_fixed_t fixedOf(double value)
{
    return static_cast<xcb_render_fixed_t>(std::lround(value * 65536.0));
}

}

struct VideoWindow::Private {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    uint8_t depth = 24;
    int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
    // The window's size, as its configure notices tell it; gone once destroyed.
    int windowWidth = 0, windowHeight = 0;
    // Stays true once set, so every later show returns false.
    bool gone = false;
    // The picture as converted for the window; with the render extension
    // at the picture's own size (the server scales it), else scaled here.
    Image image;
    PictureConverter converter;
    // Where the last picture went, so the bars are painted only on a change.
    int lastX = -1, lastY = -1, lastWidth = -1, lastHeight = -1, lastWindowWidth = -1, lastWindowHeight = -1;

    // The render extension: the server scales the picture and lays the
    // overlay over it.
    bool render = false;
    // The extension's first error code, assigned by the server; its own error numbers are added to
    // it.
    uint8_t renderErrors = 0;
    xcb_render_pictformat_t rgbFormat = 0, argbFormat = 0;
    xcb_render_picture_t windowPicture = 0;
    Surface source;
    // The size the transform on source was computed for; the picture's own size needs no record,
    // as a change of it remakes source.
    int scaledWidth = 0, scaledHeight = 0;
    // The overlay at the size shown, drawn again only when it changed.
    Image layerImage;
    Surface layer;
    // The overlay's version drawn into layer, meaningful only while layerDrawn is true.
    uint64_t layerVersion = 0;
    bool layerDrawn = false;

    ~Private()
    {
        // The images go first because detaching a segment needs the connection. Their own
        // destructors run after this body and find nothing left, so they do not touch the closed
        // connection.
        image.release();
        layerImage.release();
        if (connection) {
            source.release(connection);
            layer.release(connection);
            if (windowPicture)
                xcb_render_free_picture(connection, windowPicture);
            if (gc)
                xcb_free_gc(connection, gc);
            xcb_disconnect(connection);
        }
    }
    // The events of our connection: the window's configure and destroy
    // notices, and errors (a window gone under us is not ours to report).
    void takeEvents()
    {
        // Takes what has arrived without waiting. Each event is allocated by xcb and freed at the
        // end of the round.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            // The top bit only marks events sent by another client; without the mask those would
            // match no type.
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
                // Type 0 is an error from a request sent unchecked, as the drawing requests are. A
                // bad window, drawable or render picture is taken to mean that the window was
                // destroyed before its notice was read.
                const uint8_t code = reinterpret_cast<xcb_generic_error_t*>(event)->error_code;
                gone = gone || code == XCB_WINDOW || code == XCB_DRAWABLE ||
                       (render && code == renderErrors + XCB_RENDER_PICTURE);
            }
            std::free(event);
        }
    }
    // The render extension's formats for 24-bit pixmaps, 32-bit ones with
    // alpha and the window's visual; false when one is missing.
    bool startRender(xcb_visualid_t visual)
    {
        // This reply belongs to xcb's cache and is not freed, unlike the replies further down.
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_render_id);
        if (!extension || !extension->present)
            return false;
        renderErrors = extension->first_error;
        xcb_render_query_version_reply_t* version = xcb_render_query_version_reply(
            connection, xcb_render_query_version(connection, XCB_RENDER_MAJOR_VERSION, XCB_RENDER_MINOR_VERSION),
            nullptr);
        // Transforms and filters came with 0.6.
        bool recent = version && (version->major_version > 0 || version->minor_version >= 6);
        std::free(version);
        if (!recent)
            return false;
        xcb_render_query_pict_formats_reply_t* formats =
            xcb_render_query_pict_formats_reply(connection, xcb_render_query_pict_formats(connection), nullptr);
        if (!formats)
            return false;
        xcb_render_pictformat_t windowFormat = 0;
        for (auto it = xcb_render_query_pict_formats_formats_iterator(formats); it.rem;
             xcb_render_pictforminfo_next(&it)) {
            const xcb_render_pictforminfo_t& info = *it.data;
            const xcb_render_directformat_t& direct = info.direct;
            // Red at bit 16, green at 8 and blue at 0 lie in memory as B, G, R on a little-endian
            // server, the order the converter and the overlay write.
            if (info.type != XCB_RENDER_PICT_TYPE_DIRECT || direct.red_shift != 16 || direct.red_mask != 0xff ||
                direct.green_shift != 8 || direct.green_mask != 0xff || direct.blue_shift != 0 ||
                direct.blue_mask != 0xff)
                continue;
            if (info.depth == 24 && direct.alpha_mask == 0)
                rgbFormat = info.id;
            else if (info.depth == 32 && direct.alpha_shift == 24 && direct.alpha_mask == 0xff)
                argbFormat = info.id;
        }
        for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats); screen.rem;
             xcb_render_pictscreen_next(&screen)) {
            for (auto depthAt = xcb_render_pictscreen_depths_iterator(screen.data); depthAt.rem;
                 xcb_render_pictdepth_next(&depthAt)) {
                for (auto v = xcb_render_pictdepth_visuals_iterator(depthAt.data); v.rem;
                     xcb_render_pictvisual_next(&v)) {
                    // The window's picture must have the format of the window's own visual, which
                    // need not be one of the two pixmap formats found above.
                    if (v.data->visual == visual)
                        windowFormat = v.data->format;
                }
            }
        }
        std::free(formats);
        if (!rgbFormat || !argbFormat || !windowFormat)
            return false;
        windowPicture = xcb_generate_id(connection);
        xcb_render_create_picture(connection, windowPicture, window, windowFormat, 0, nullptr);
        return true;
    }
    // The picture at its own size into the source pixmap, scaled by the
    // server into (x, y, width, height) of the window.
    void composePicture(int x, int y, int width, int height)
    {
        // The image must already hold the converted picture: its size decides that of the pixmap,
        // which is refilled for every picture.
        const bool made = source.make(connection, window, 24, rgbFormat, image.width, image.height);
        image.put(source.pixmap, source.gc, 24, 0, 0);
        if (made || width != scaledWidth || height != scaledHeight) {
            // Maps the window's pixels to the picture's.
            xcb_render_transform_t transform{fixedOf(static_cast<double>(image.width) / width), 0, 0, 0,
                                             fixedOf(static_cast<double>(image.height) / height), 0, 0, 0,
                                             fixedOf(1)};
            xcb_render_set_picture_transform(connection, source.picture, transform);
            static const char kFilter[] = "bilinear";
            xcb_render_set_picture_filter(connection, source.picture, sizeof kFilter - 1, kFilter, 0, nullptr);
            scaledWidth = width;
            scaledHeight = height;
        }
        // SRC replaces what the window showed there, without blending.
        xcb_render_composite(connection, XCB_RENDER_PICT_OP_SRC, source.picture, 0, windowPicture, 0, 0, 0, 0,
                             static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(width),
                             static_cast<uint16_t>(height));
    }
    // The overlay over the picture: drawn into a layer of the size shown
    // when it changed, laid over by the server.
    void composeOverlay(PictureOverlay* overlay, int x, int y, int width, int height)
    {
        // Forgetting the layer here makes an overlay that comes back be drawn anew, even at the
        // same version and size.
        if (!overlay || overlay->empty()) {
            layerDrawn = false;
            return;
        }
        // Read before drawing: if the version moves on meanwhile, it differs from layerVersion at
        // the next picture and the layer is drawn again.
        const uint64_t version = overlay->version();
        if (!layerDrawn || version != layerVersion || layerImage.width != width || layerImage.height != height) {
            layerImage.make(width, height);
            // Zero is fully transparent in premultiplied pixels. Without it the previous overlay
            // would show through, since make keeps the memory at an unchanged size.
            std::memset(layerImage.pixels, 0, static_cast<size_t>(layerImage.stride()) * static_cast<size_t>(height));
            overlay->draw(layerImage.pixels, width, height, layerImage.stride(),
                          PictureOverlay::Pixels::PremultipliedBgra);
            layer.make(connection, window, 32, argbFormat, width, height);
            layerImage.put(layer.pixmap, layer.gc, 32, 0, 0);
            layerVersion = version;
            layerDrawn = true;
        }
        // OVER blends by the layer's alpha onto what the window holds, so composePicture has to
        // come first. It is repeated for every picture, which has just covered the last overlay.
        xcb_render_composite(connection, XCB_RENDER_PICT_OP_OVER, layer.picture, 0, windowPicture, 0, 0, 0, 0,
                             static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(width),
                             static_cast<uint16_t>(height));
    }
};

// Returns null when the window cannot be used. From here on each early return destroys d, whose
// destructor closes the connection.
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
    // Image stores 4 bytes a pixel, blue first, and does no swapping or packing, so other layouts
    // are refused.
    if (!thirtyTwoBits || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || (d->depth != 24 && d->depth != 32))
        return nullptr;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(d->connection, xcb_get_window_attributes(d->connection, window), nullptr);
    if (!attributes)
        return nullptr;
    const xcb_visualid_t visual = attributes->visual;
    std::free(attributes);
    d->window = window;
    d->gc = xcb_generate_id(d->connection);
    // Values must follow the order of the mask's bits: the foreground comes before the exposures.
    const uint32_t values[] = {0 /* black */, 0 /* no exposure events */};
    xcb_create_gc(d->connection, d->gc, window, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    // Its size comes with its configure notices: no round trip per picture.
    const uint32_t notices = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Event masks are kept per client, so this leaves alone what other clients selected on the
    // window.
    xcb_change_window_attributes(d->connection, window, XCB_CW_EVENT_MASK, &notices);
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(d->connection, &xcb_shm_id);
    if (shm && shm->present) {
        xcb_shm_query_version_reply_t* version =
            xcb_shm_query_version_reply(d->connection, xcb_shm_query_version(d->connection), nullptr);
        // Only says that the extension answers; whether a segment can really be shared shows in
        // Image::make.
        d->image.useShm = d->layerImage.useShm = version != nullptr;
        std::free(version);
    }
    d->image.connection = d->layerImage.connection = d->connection;
    d->render = g_serverScaling && d->startRender(visual);
    return std::unique_ptr<VideoWindow>(new VideoWindow(std::move(d)));
}

VideoWindow::VideoWindow(std::unique_ptr<Private> p) : d(std::move(p)) {}

// Defined here because destroying the unique_ptr needs the complete Private.
VideoWindow::~VideoWindow() = default;

// Takes effect at the next show. Nothing is locked, so it must not run at the same time as show.
void VideoWindow::setArea(int x, int y, int width, int height)
{
    d->areaX = x;
    d->areaY = y;
    d->areaWidth = width;
    d->areaHeight = height;
}

bool VideoWindow::sharedMemory() const
{
    // Before the first picture this tells only that sharing will be tried; it turns false if the
    // attempt fails.
    return d->image.useShm;
}

bool VideoWindow::serverScaling() const
{
    return d->render;
}

void VideoWindow::setServerScaling(bool allowed)
{
    g_serverScaling = allowed;
}

// False means that the window or the connection is gone; a picture that is empty or cannot be
// converted is skipped and still returns true.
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
    // An area without a size stands for the whole window and follows its resizing.
    if (areaWidth <= 0 || areaHeight <= 0) {
        areaX = areaY = 0;
        areaWidth = windowWidth;
        areaHeight = windowHeight;
    }
    // The picture's shape on screen: its pixels times their aspect.
    double aspect = static_cast<double>(frame->width) / frame->height;
    if (frame->sample_aspect_ratio.num > 0 && frame->sample_aspect_ratio.den > 0)
        aspect *= static_cast<double>(frame->sample_aspect_ratio.num) / frame->sample_aspect_ratio.den;
    // Fits to the full width first, then to the height if that is too tall. A 720x576 picture with
    // 16:15 pixels has the aspect 1.333: in 1920x1080 the width would need 1440 rows, so it
    // becomes 1440x1080 at x = 240.
    int width = areaWidth;
    int height = static_cast<int>(width / aspect + 0.5);
    if (height > areaHeight) {
        height = areaHeight;
        width = static_cast<int>(height * aspect + 0.5);
    }
    // Rounded down to even, 853 to 852. The minimum of 2 keeps zero out of the image sizes and the
    // transform's divisions.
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
        // The bars are top, bottom, left and right. In the 1440x1080 example the first two have no
        // height and the others are 240 wide, at 0 and 1680. Negative sizes were cut to 0, as they
        // would wrap to huge ones in 16 bits.
        xcb_poly_fill_rectangle(d->connection, d->window, d->gc, 4, bars);
        d->lastX = x;
        d->lastY = y;
        d->lastWidth = width;
        d->lastHeight = height;
        d->lastWindowWidth = windowWidth;
        d->lastWindowHeight = windowHeight;
    }
    // The server scales up and down to half; further down bilinear
    // sampling would skip pixels, so the scaler here takes the picture.
    if (d->render && 2 * width >= frame->width && 2 * height >= frame->height) {
        // A picture 1920 wide comes this way down to a shown width of 960. Growing or shrinking
        // the window past that point switches branches, and make then changes the image's size.
        d->image.make(frame->width, frame->height);
        if (!d->converter.convert(frame, AV_PIX_FMT_BGR0, frame->width, frame->height, d->image.pixels,
                                  d->image.stride(), SWS_BILINEAR))
            return true;
        d->composePicture(x, y, width, height);
        d->composeOverlay(overlay, x, y, width, height);
    } else {
        d->image.make(width, height);
        if (!d->converter.convert(frame, AV_PIX_FMT_BGR0, width, height, d->image.pixels, d->image.stride(),
                                  SWS_BILINEAR))
            return true;
        // The overlay goes into the pixels before they are sent, so picture and captions appear
        // together.
        if (overlay)
            overlay->draw(d->image.pixels, width, height, d->image.stride(), PictureOverlay::Pixels::Bgrx);
        d->image.put(d->window, d->gc, d->depth, x, y);
    }
    // The server has read the shared pixels once it answers; the next
    // picture may then overwrite them.
    xcb_get_input_focus_reply_t* sync =
        xcb_get_input_focus_reply(d->connection, xcb_get_input_focus(d->connection), nullptr);
    std::free(sync);
    // The round trip also brought in any errors from this picture's requests, so a window
    // destroyed during drawing is noticed in this call.
    d->takeEvents();
    return !d->gone && !xcb_connection_has_error(d->connection);
}
