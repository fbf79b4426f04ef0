#ifndef WINDOWCOMPOSITING_H
#define WINDOWCOMPOSITING_H

// Whether the windowing system blends translucent windows over others. On
// X11 that takes a compositing manager; without one a translucent window
// shows black where it is clear.
namespace WindowCompositing {
bool available();
// Whether the program's X windows are shown by a Wayland compositor
// (XWayland): its shell then places each top-level window as it sees fit
// and may lay surfaces of its own between two of them (Weston's lays a black
// backdrop under every full-screen window).
bool throughWaylandShell();
}

#endif
