#include "CommandLineOptions.h"

#include "VariableHandler.h"

#include <QCoreApplication>

namespace {

// The rendering switches the variable table reads from the command line.
const char* const kSwitchesWithValue[] = {"-CACHEMODE", "-VIEWPORTUPDATE", "-SWIPECHANNELMODE"};
const char* const kSwitches[] = {"-OPENGL", "-NOVIDEO", "-FFIMAGE", "-SMOOTH"};
const char kLettersWithValue[] = "cpdltu";

// The option letter of "-x" in either case, or 0.
char optionLetter(const QString& argument)
{
    if (argument.size() != 2 || argument.at(0) != QLatin1Char('-'))
        return 0;
    const char letter = argument.at(1).toLower().toLatin1();
    for (const char* known = kLettersWithValue; *known; ++known) {
        if (letter == *known)
            return letter;
    }
    return 0;
}

bool isRequest(const QString& argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h")
        || argument == QLatin1String("--version");
}

bool isOneOf(const QString& argument, const char* const* names, int count)
{
    const QString upper = argument.toUpper();
    for (int i = 0; i < count; ++i) {
        if (upper == QLatin1String(names[i]))
            return true;
    }
    return false;
}

} // namespace

CommandLineOptions CommandLineOptions::parse(const QStringList& arguments, const QString& defaultDataDirectory)
{
    CommandLineOptions options;
    QString organisation;
    QString application;

    // The first argument is the program itself and never matches an option.
    for (int i = 0; i + 1 < arguments.size(); ++i) {
        const QString& value = arguments.at(i + 1);
        switch (i == 0 ? 0 : optionLetter(arguments.at(i))) {
        case 'c':
            organisation = value;
            break;
        case 'p':
            application = value;
            break;
        case 'd':
            options.dataDirectory = value;
            break;
        case 'l':
            options.libraryDirectory = value;
            break;
        case 't':
            options.themeDirectory = VariableHandler::fullPath(value);
            break;
        case 'u':
            if (!value.isEmpty())
                options.message = value;
            break;
        default:
            continue;
        }
        ++i; // the value is not read as an option, also when it is empty
    }

    if (!organisation.isEmpty())
        options.organisation = organisation;
    if (!application.isEmpty())
        options.application = application;
    if (options.dataDirectory.isEmpty()) {
        options.dataDirectory = defaultDataDirectory.isEmpty() ? QCoreApplication::applicationDirPath()
                                                               : defaultDataDirectory;
    }
    if (options.libraryDirectory.isEmpty())
        options.libraryDirectory = VariableHandler::fullPath(QStringLiteral("./"));
    if (options.themeDirectory.isEmpty())
        options.themeDirectory = VariableHandler::fullPath(QStringLiteral("./themes/default/"));
    // Theme file names are appended as they are. The separator on this system
    // is "/", also for a directory given without one.
    if (!options.themeDirectory.endsWith(QLatin1Char('/')) && !options.themeDirectory.endsWith(QLatin1Char('\\')))
        options.themeDirectory += QLatin1Char('/');
    return options;
}

CommandLineOptions::Request CommandLineOptions::request(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (isRequest(argument))
            return argument == QLatin1String("--version") ? Request::Version : Request::Help;
        // A value is never taken for a request: "-u --help" is a message.
        if (optionLetter(argument) || isOneOf(argument, kSwitchesWithValue, std::size(kSwitchesWithValue)))
            ++i;
    }
    return Request::Run;
}

QString CommandLineOptions::check(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool needsValue =
            optionLetter(argument) || isOneOf(argument, kSwitchesWithValue, std::size(kSwitchesWithValue));
        if (needsValue) {
            if (i + 1 >= arguments.size())
                return QStringLiteral("option %1 needs a value").arg(argument);
            ++i;
        } else if (!isOneOf(argument, kSwitches, std::size(kSwitches)) && !isRequest(argument)) {
            return argument.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option %1").arg(argument)
                                                         : QStringLiteral("unexpected argument %1").arg(argument);
        }
    }
    return QString();
}

QString CommandLineOptions::helpText(const QString& program)
{
    return QStringLiteral("Usage: %1 [options]\n"
                          "  -c <name>        organisation of the settings (default \"Velk Technologies\")\n"
                          "  -p <name>        application of the settings and the running instance (default \"VelkView\")\n"
                          "  -d <directory>   data directory, made when missing (default: the per-user data folder)\n"
                          "  -l <directory>   library directory with the plug-ins (default: the program's folder)\n"
                          "  -t <directory>   theme directory (default: themes/default/ beside the program)\n"
                          "  -u <message>     message handed to a running instance (default \"Wake up!\")\n"
                          "  -CACHEMODE <mode>          item cache: ITEMCOORDINATECACHE or DEVICECOORDINATECACHE\n"
                          "  -VIEWPORTUPDATE <mode>     SMARTVIEWPORTUPDATE, MINIMALVIEWPORTUPDATE, BOUNDINGRECTVIEWPORTUPDATE or NOVIEWPORTUPDATE\n"
                          "  -SWIPECHANNELMODE <mode>   LEFTNEXT or RIGHTNEXT: which swipe goes to the next channel\n"
                          "  -OPENGL          accepted and kept; no effect in this version\n"
                          "  -NOVIDEO         accepted and kept; no effect in this version\n"
                          "  -FFIMAGE         accepted and kept; no effect in this version\n"
                          "  -SMOOTH          accepted and kept; no effect in this version\n"
                          "  -h, --help       show these options and end\n"
                          "  --version        show the version and end\n")
        .arg(program);
}
