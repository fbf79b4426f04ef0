#pragma once

#include <cstdint>
#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

class PictureOverlay;

// Shows pictures in an X11 window of another client (the playback widget's
// native window) through XCB, with the shared-memory extension when the
// server has it: scaled into a rectangle of the window with the picture's
// aspect ratio kept and black bars around it. With the render extension the
// server scales the picture (on a real display, its graphics card) and lays
// the overlay over it; without, both are done here.
class VideoWindow {
public:
    // Null when there is no X server, no such window or a window whose
    // pixels are not 32 bits.
    static std::unique_ptr<VideoWindow> open(uint32_t window);
    ~VideoWindow();
    VideoWindow(const VideoWindow&) = delete;
    VideoWindow& operator=(const VideoWindow&) = delete;

    // Where in the window the picture goes; an empty rectangle means the
    // whole window.
    void setArea(int x, int y, int width, int height);
    // False once the window is gone. The overlay, if any, is drawn over
    // the picture at the size shown.
    bool show(const AVFrame* frame, PictureOverlay* overlay = nullptr);
    bool sharedMemory() const;
    bool serverScaling() const;
    // Whether windows opened from now on may leave the scaling to the server.
    static void setServerScaling(bool allowed);

private:
    struct Private;
    explicit VideoWindow(std::unique_ptr<Private> p);
    std::unique_ptr<Private> d;
};
