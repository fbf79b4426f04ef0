#pragma once

#include <QString>

// The resources the program loads from the theme directory at start-up, and
// the two fonts compiled into it. A piece that does not load is logged and
// start-up goes on with what is there.
class ThemeResources {
public:
    // Registers the theme's "icons.rcc" (root path empty).
    static bool registerResources(const QString& themeDirectory);
    // Undoes registerResources at the end of the program.
    static void unregisterResources(const QString& themeDirectory);
    // Installs the theme's "style.qss" as the application's style sheet.
    static bool loadStyleSheet(const QString& themeDirectory);
    // Adds ":/DISTROB_.ttf" and ":/DISTRO__.ttf" (family "Open Sans", bold)
    // to the application fonts; returns how many loaded.
    static int loadApplicationFonts();
};
