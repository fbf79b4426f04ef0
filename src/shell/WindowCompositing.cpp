/*
 * Answers two questions about how the desktop presents the program's windows, both starting from
 * the Qt platform name. For blending it looks up the compositing selection's owner on the screen
 * named in DISPLAY; for the Wayland shell it combines the xcb platform with the session's
 * environment.
 */
#include "WindowCompositing.h"

#include "PlatformChoice.h"

#include <QGuiApplication>
#include <QProcessEnvironment>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace WindowCompositing {

bool available()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    // A compositing manager owns the selection _NET_WM_CM_S<screen>.
    int screen = 0;
    // The screen number follows a dot after the last colon: ":0.1" gives 1, ":0" gives 0, and the
    // dot in "my.host:0" is ignored.
    if (const char* display = std::getenv("DISPLAY")) {
        const std::string name(display);
        const auto dot = name.rfind('.');
        if (dot != std::string::npos && dot > name.rfind(':'))
            screen = std::atoi(name.c_str() + dot + 1);
    }
    const std::string selection = "_NET_WM_CM_S" + std::to_string(screen);
    // The argument 0 creates the name if it is missing, so without a manager the atom is valid but
    // has no owner.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(selection.size()), selection.c_str()), nullptr);
    // No reply here counts as blending, while a missing owner reply below counts as none.
    if (!atom)
        return true;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool managed = owner && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return managed;
}

bool throughWaylandShell()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           PlatformChoice::waylandSession(QProcessEnvironment::systemEnvironment());
}

} // namespace WindowCompositing
