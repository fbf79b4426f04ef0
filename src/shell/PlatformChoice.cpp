#include "PlatformChoice.h"

namespace {

// Qt's option, with one dash or two, followed by its value.
bool namesPlatform(const QStringList& arguments)
{
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("-platform") || arguments.at(i) == QLatin1String("--platform"))
            return true;
    }
    return false;
}

} // namespace

PlatformChoice PlatformChoice::choose(const QStringList& arguments, const QProcessEnvironment& environment)
{
    PlatformChoice choice;
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty() || namesPlatform(arguments)) {
        choice.reason = Reason::UserChoice;
        return choice;
    }
    if (!waylandSession(environment)) {
        choice.reason = Reason::NoWayland;
        return choice;
    }
    if (environment.value(QStringLiteral("DISPLAY")).isEmpty()) {
        choice.reason = Reason::NoXServer;
        return choice;
    }
    choice.reason = Reason::XWayland;
    choice.platform = QStringLiteral("xcb");
    return choice;
}

bool PlatformChoice::waylandSession(const QProcessEnvironment& environment)
{
    // Qt takes its Wayland platform when the session says it is a Wayland one,
    // and a desktop's clients find the compositor through WAYLAND_DISPLAY.
    return !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
           environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
}
