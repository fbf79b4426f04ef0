#ifndef WINDOWCOMPOSITING_H
#define WINDOWCOMPOSITING_H

// Whether the windowing system blends translucent windows over others. On
// X11 that takes a compositing manager; without one a translucent window
// shows black where it is clear.
namespace WindowCompositing {
bool available();
}

#endif
