#pragma once

// Whether the desktop shows translucent windows over others. On X11 that
// takes a compositing manager; without one a translucent overlay covers the
// video in black, and the overlay has to be masked down to its views.
class ScreenCompositing {
public:
    // True on X11 when a compositing manager owns the screen's selection, and
    // on every other platform.
    static bool translucentWindowsShown();
};
