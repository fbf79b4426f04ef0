/*
 * Walks the argument list in three separate static passes: check reports the first argument it
 * cannot place, request looks for help or version, and parse collects the values and fills in
 * defaults. They share no state, and CommandLineScan tells all three which options take a value.
 * The code of check and request makes no use of the application object, so they can run before it
 * exists; parse may ask Qt for the program's folder, which needs that object.
 */
#include "CommandLineOptions.h"

#include "CommandLineScan.h"
#include "ProgramFiles.h"
#include "VariableHandler.h"

#include <QCoreApplication>

namespace {

// Matches exactly and by case. check uses it as well, so what request answers is not reported as
// unknown.
bool isRequest(const QString& argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h")
        || argument == QLatin1String("--version");
}

// The options that Qt takes out of the command line when the application
// object is made (its own, its widgets' and the X11 platform's), with one
// dash or two. The command line is checked before that, so that a mistake
// is told also where no display can be opened.
const char* const kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
    "qwindowtitle", "title", "qwindowicon", "icon", "session", "qmljsdebugger", "style", "stylesheet",
    "display", "name", "visual",
};
const char* const kQtSwitches[] = {"reverse", "testability", "widgetcount", "nograb", "dograb"};
// Also given as "-name=value".
const char* const kQtOptionsWithJoinedValue[] = {"session", "qmljsdebugger", "style", "stylesheet"};

// 1 for a Qt option that takes the next argument, 0 for one that does
// not, -1 for an argument that is no Qt option.
int qtOptionArguments(const QString& argument)
{
    if (!argument.startsWith(QLatin1Char('-')))
        return -1;
    // Both "-platform" and "--platform" give "platform". A lone "-" leaves an empty name, which
    // matches no entry and ends as -1.
    const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    // Whole names are compared, so "-platform=xcb" is not found here. Its name "platform=xcb" has
    // no match in the joined list below either, which gives -1.
    for (const char* option : kQtOptionsWithValue) {
        if (name == QLatin1String(option))
            return 1;
    }
    for (const char* option : kQtSwitches) {
        if (name == QLatin1String(option))
            return 0;
    }
    // The "=" is part of the comparison: "-stylesheet=a.qss" fails on "style=" and matches
    // "stylesheet=". The value sits in the same argument, so the next one must not be skipped.
    for (const char* option : kQtOptionsWithJoinedValue) {
        if (name.startsWith(QLatin1String(option) + QLatin1Char('=')))
            return 0;
    }
    return -1;
}

} // namespace

CommandLineOptions CommandLineOptions::parse(const QStringList& arguments, const QString& defaultDataDirectory)
{
    CommandLineOptions options;
    // Kept apart from options so that an empty value cannot wipe the default name: an entry "-c"
    // with A, then one with an empty value, leaves the default, not A.
    QString organisation;
    QString application;

    // Read as the variable table reads it: the first argument is the program
    // itself, and a value is never taken for an option.
    for (const CommandLineScan::Entry& entry : CommandLineScan::scan(arguments)) {
        const QString& value = entry.value;
        // An empty -u is skipped, so unlike -c it leaves an earlier message in force. A -t value
        // is made a full path at once, while -d and -l values are kept as typed.
        if (entry.option == QLatin1String("-c"))
            organisation = value;
        else if (entry.option == QLatin1String("-p"))
            application = value;
        else if (entry.option == QLatin1String("-d"))
            options.dataDirectory = value;
        else if (entry.option == QLatin1String("-l"))
            options.libraryDirectory = value;
        else if (entry.option == QLatin1String("-t"))
            options.themeDirectory = VariableHandler::fullPath(value);
        else if (entry.option == QLatin1String("-u") && !value.isEmpty())
            options.message = value;
    }

    if (!organisation.isEmpty())
        options.organisation = organisation;
    if (!application.isEmpty())
        options.application = application;
    // Order of choice: the -d value, the directory handed in by the caller, then the program's own
    // folder. An empty -d value counts as not given.
    if (options.dataDirectory.isEmpty()) {
        options.dataDirectory = defaultDataDirectory.isEmpty() ? QCoreApplication::applicationDirPath()
                                                               : defaultDataDirectory;
    }
    // Only the default goes through fullPath; a directory given with -l stays as typed.
    if (options.libraryDirectory.isEmpty())
        options.libraryDirectory = VariableHandler::fullPath(ProgramFiles::defaultLibraryDirectory());
    if (options.themeDirectory.isEmpty())
        options.themeDirectory = VariableHandler::fullPath(ProgramFiles::defaultThemeDirectory());
    // Theme file names are appended as they are. The separator on this system
    // is "/", also for a directory given without one.
    if (!options.themeDirectory.endsWith(QLatin1Char('/')) && !options.themeDirectory.endsWith(QLatin1Char('\\')))
        options.themeDirectory += QLatin1Char('/');
    return options;
}

// The first request in the list wins: "--help --version" gives Help. An unknown argument does not
// stop the search, since reporting it is left to check.
CommandLineOptions::Request CommandLineOptions::request(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (isRequest(argument))
            return argument == QLatin1String("--version") ? Request::Version : Request::Help;
        // A value is never taken for a request: "-u --help" is a message.
        if (CommandLineScan::takesValue(CommandLineScan::optionOf(argument)))
            ++i;
    }
    return Request::Run;
}

// Stops at the first mistake. With "-platform xcb foo", the argument at i = 1 takes a value, xcb
// is stepped over, and i = 3 gives "unexpected argument foo".
QString CommandLineOptions::check(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const QString option = CommandLineScan::optionOf(argument);
        // The program's own options go before Qt's: the Qt tables are consulted only when optionOf
        // returns a null string. Otherwise -1 keeps the tests below from treating the argument as
        // a Qt option.
        const int qtArguments = option.isNull() ? qtOptionArguments(argument) : -1;
        if (CommandLineScan::takesValue(option) || qtArguments == 1) {
            // With the program name and "-d" alone, i is 1 and the size is 2, so 2 >= 2 reports
            // the missing value.
            if (i + 1 >= arguments.size())
                return QStringLiteral("option %1 needs a value").arg(argument);
            // Steps over the value unexamined, so "-d -x" passes with "-x" as the directory.
            ++i;
        } else if (option.isNull() && qtArguments < 0 && !isRequest(argument)) {
            return argument.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option %1").arg(argument)
                                                         : QStringLiteral("unexpected argument %1").arg(argument);
        }
    }
    // A null QString is also empty, which callers read as nothing wrong.
    return QString();
}

// The defaults named here are written out by hand and repeat the initialisers in
// CommandLineOptions, so a default changed there must be changed here too. The option list is
// likewise independent of the tables above.
QString CommandLineOptions::helpText(const QString& program)
{
    // %1 is the one placeholder. A literal percent sign followed by a digit would be read as
    // another marker by arg().
    return QStringLiteral("Usage: %1 [options]\n"
                          "  -c <name>        organisation of the settings (default \"Velk Technologies\")\n"
                          "  -p <name>        application of the settings and the running instance (default \"VelkView\")\n"
                          "  -d <directory>   data directory, made when missing (default: the per-user data folder)\n"
                          "  -l <directory>   library directory with the plug-ins (default: lib/orvik of the installation,\n"
                          "                   or the program's folder in a build tree)\n"
                          "  -t <directory>   theme directory (default: share/orvik/themes/default/ of the installation,\n"
                          "                   or themes/default/ beside the program in a build tree)\n"
                          "  -u <message>     message handed to a running instance (default \"Wake up!\")\n"
                          "  -CACHEMODE <mode>          item cache: ITEMCOORDINATECACHE or DEVICECOORDINATECACHE\n"
                          "  -VIEWPORTUPDATE <mode>     SMARTVIEWPORTUPDATE, MINIMALVIEWPORTUPDATE, BOUNDINGRECTVIEWPORTUPDATE or NOVIEWPORTUPDATE\n"
                          "  -SWIPECHANNELMODE <mode>   LEFTNEXT or RIGHTNEXT: which swipe goes to the next channel\n"
                          "  -OPENGL          accepted and kept; no effect in this version\n"
                          "  -NOVIDEO         accepted and kept; no effect in this version\n"
                          "  -FFIMAGE         accepted and kept; no effect in this version\n"
                          "  -SMOOTH          accepted and kept; no effect in this version\n"
                          "  -h, --help       show these options and end\n"
                          "  --version        show the version and end\n"
                          "Qt's own options (such as -platform <name> or -display <display>) are accepted too.\n"
                          "\n"
                          "Environment:\n"
                          "  ORVIK_TUNER=auto|dvb|virtual\n"
                          "      the tuner: auto (default) takes the first ISDB-T adapter of the kernel's DVB\n"
                          "      interface and the virtual stick when there is none; dvb only an adapter (looked\n"
                          "      for every second); virtual only the virtual stick\n"
                          "  ORVIK_DVB_ADAPTER=<folder>\n"
                          "      that adapter and no other, such as /dev/dvb/adapter1\n"
                          "  ORVIK_VIRTUAL_STICK=absent\n"
                          "      the virtual stick is not plugged in\n"
                          "  ORVIK_VIRTUAL_STICK_DIR=<folder>\n"
                          "      the transport-stream files the virtual stick plays, one per multiplex, named by\n"
                          "      the centre frequency in Hz (473142857.ts); default: the sample multiplexes\n"
                          "  ORVIK_VIRTUAL_STICK_SPEED=<n>\n"
                          "      the virtual stick's pace: 1 real time (default), n times faster, 0 as fast as possible\n"
                          "  ORVIK_UMC_AUDIO=pulse|alsa|null\n"
                          "      where sound goes: the sound server, the sound card or nowhere (default: the sound\n"
                          "      server, else the sound card)\n"
                          "  ORVIK_UMC_FILE_SPEED=<n>\n"
                          "      the pace of recordings played back: 1 real time (default), n times faster, 0 as\n"
                          "      fast as possible\n"
                          "  LANGUAGE=<list>, LC_ALL, LC_MESSAGES, LANG\n"
                          "      the language of the texts: the first of LANGUAGE's list (such as es:pt_BR) that\n"
                          "      the program has, else the locale's (LC_ALL, else LC_MESSAGES, else LANG); English\n"
                          "      otherwise. LANGUAGE is ignored in the C locale\n"
                          "  QT_QPA_PLATFORM=<name>\n"
                          "      Qt's platform. The picture shows only on xcb (X11), which the program takes by\n"
                          "      itself in a Wayland session (XWayland) unless this or -platform names another\n")
        .arg(program);
}
