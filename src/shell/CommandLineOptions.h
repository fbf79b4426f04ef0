#pragma once

#include <QString>
#include <QStringList>

// The values of the program's command line, with their defaults filled in:
//   -c organisation   -p application   -d data directory
//   -l library directory   -t theme directory   -u message for a running instance
// An option is read only when a value follows it; a later one replaces an
// earlier one. Option letters are read in either case, as the variable
// table reads them.
struct CommandLineOptions {
    QString organisation = QStringLiteral("Velk Technologies");
    QString application = QStringLiteral("VelkView");
    QString dataDirectory;
    QString libraryDirectory;
    // Always ends with a separator, so theme file names can be appended.
    QString themeDirectory;
    QString message = QStringLiteral("Wake up!");

    // defaultDataDirectory is the per-user data directory, or empty when it
    // neither exists nor could be made; the application directory stands in
    // for it then.
    static CommandLineOptions parse(const QStringList& arguments, const QString& defaultDataDirectory);

    // What a command line asks of the program before anything starts.
    enum class Request { Run, Help, Version };
    static Request request(const QStringList& arguments);
    // The first argument that is neither an option of the program or of Qt
    // nor the value of one, or names an option whose value is missing,
    // described for the user; empty when every argument is known.
    static QString check(const QStringList& arguments);
    // The options, one line each, and the environment variables read, for
    // "--help".
    static QString helpText(const QString& program);
};
