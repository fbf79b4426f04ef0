#include "CommandLineOptions.h"

#include "CommandLineScan.h"
#include "VariableHandler.h"

#include <QCoreApplication>

namespace {

bool isRequest(const QString& argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h")
        || argument == QLatin1String("--version");
}

} // namespace

CommandLineOptions CommandLineOptions::parse(const QStringList& arguments, const QString& defaultDataDirectory)
{
    CommandLineOptions options;
    QString organisation;
    QString application;

    // Read as the variable table reads it: the first argument is the program
    // itself, and a value is never taken for an option.
    for (const CommandLineScan::Entry& entry : CommandLineScan::scan(arguments)) {
        const QString& value = entry.value;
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
        if (CommandLineScan::takesValue(CommandLineScan::optionOf(argument)))
            ++i;
    }
    return Request::Run;
}

QString CommandLineOptions::check(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const QString option = CommandLineScan::optionOf(argument);
        if (CommandLineScan::takesValue(option)) {
            if (i + 1 >= arguments.size())
                return QStringLiteral("option %1 needs a value").arg(argument);
            ++i;
        } else if (option.isNull() && !isRequest(argument)) {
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
