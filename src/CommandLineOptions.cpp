#include "CommandLineOptions.h"

#include "VariableHandler.h"

#include <QCoreApplication>

CommandLineOptions CommandLineOptions::parse(const QStringList& arguments, const QString& defaultDataDirectory)
{
    CommandLineOptions options;
    QString organisation;
    QString application;

    // The first argument is the program itself and never matches an option.
    for (int i = 0; i + 1 < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        const QString& value = arguments.at(i + 1);
        if (option == QLatin1String("-c"))
            organisation = value;
        else if (option == QLatin1String("-p"))
            application = value;
        else if (option == QLatin1String("-d"))
            options.dataDirectory = value;
        else if (option == QLatin1String("-l"))
            options.libraryDirectory = value;
        else if (option == QLatin1String("-t"))
            options.themeDirectory = VariableHandler::fullPath(value);
        else if (option == QLatin1String("-u")) {
            if (!value.isEmpty())
                options.message = value;
        } else
            continue;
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
