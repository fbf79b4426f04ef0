#pragma once

#include <QString>

// Where the program's own files are. In a build tree they lie beside the
// program ("themes/default/", "translations/", plug-ins wherever -l says);
// an installed program finds them under its prefix: libraries and plug-ins
// in "lib/orvik", the theme and the translations in "share/orvik". The
// command line's -l and -t override the defaults.
class ProgramFiles {
public:
    // The default of -l: "./", the program's directory, in a build tree.
    static QString defaultLibraryDirectory();
    // The default of -t, with a final separator: "./themes/default/" in a
    // build tree.
    static QString defaultThemeDirectory();
    // The folder of the program's translation files, absolute.
    static QString translationsDirectory();
    // The prefix's data folder ("share/orvik") when the program runs
    // installed, else empty.
    static QString installedDataDirectory();
};
