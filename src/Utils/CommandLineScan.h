#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// How the program's command line is read. The start-up (its names and
// directories) and the variable table (its directories and rendering
// switches) both read it through here, so an argument means the same to
// both: option letters and switch names in either case, an option's value
// never read as an option, also when it is empty or looks like one.
class CommandLineScan {
public:
    struct Entry {
        // "-c", "-p", "-d", "-l", "-t" or "-u" (lower case), or a switch
        // name in capitals ("-CACHEMODE", "-OPENGL", ...).
        QString option;
        // The value that followed; null for a switch that takes none.
        QString value;
    };

    // The options of the list, in order; the first argument (the program)
    // never counts. An option that needs a value and has none is left out,
    // as is every argument that is no option.
    static QList<Entry> scan(const QStringList& arguments);

    // The option an argument names ("-c" ... "-u", or a switch in
    // capitals), or a null text.
    static QString optionOf(const QString& argument);
    static bool takesValue(const QString& option);
};
