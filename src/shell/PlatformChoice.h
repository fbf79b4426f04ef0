#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The Qt platform the program asks for before its application object exists.
// The decoder draws the picture through XCB into the native window of the
// video widget, and it cannot draw into a Wayland surface: in a Wayland
// session the program asks for the X11 platform (XWayland), unless the user
// chose a platform (QT_QPA_PLATFORM, or Qt's -platform option).
struct PlatformChoice {
    enum class Reason {
        UserChoice,  // QT_QPA_PLATFORM or -platform: left as it is
        NoWayland,   // no Wayland session: Qt's own choice (X11)
        XWayland,    // a Wayland session with an X server: "xcb"
        NoXServer,   // a Wayland session without one: no picture can show
    };
    Reason reason = Reason::NoWayland;
    // The platform to ask for ("xcb"), or empty to leave the choice to Qt.
    QString platform;

    static PlatformChoice choose(const QStringList& arguments, const QProcessEnvironment& environment);
    // A Wayland session: the compositor's socket or the session type says so.
    static bool waylandSession(const QProcessEnvironment& environment);
};
