/*
 * Asks the X server, over Qt's own connection, who owns the compositing selection of screen 0.
 * With no application object or no X11 connection the answer is true; once connected, a failed
 * reply counts as no compositing.
 */
#include "ScreenCompositing.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

bool ScreenCompositing::translucentWindowsShown()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    // The first screen's selection; the program shows on the default screen.
    const QByteArray name = QByteArrayLiteral("_NET_WM_CM_S0");
    // The argument 1 means "only if it exists": a name nobody has interned comes back as
    // XCB_ATOM_NONE, which already rules out an owner.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()),
                              nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool composited = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return composited;
}
