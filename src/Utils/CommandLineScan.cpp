/*
 * Turns an argument list into option and value pairs. scan() walks the list once, asks optionOf()
 * for the normalised name and takesValue() whether the next argument belongs to it. Nothing is
 * stored between calls.
 */
#include "CommandLineScan.h"

namespace {

const char kLettersWithValue[] = "cpdltu";
const char* const kSwitchesWithValue[] = {"-CACHEMODE", "-VIEWPORTUPDATE", "-SWIPECHANNELMODE"};
const char* const kSwitches[] = {"-OPENGL", "-NOVIDEO", "-FFIMAGE", "-SMOOTH"};

} // namespace

QString CommandLineScan::optionOf(const QString& argument)
{
    // "-C" becomes "-c". An unknown letter ends here with a null text, since no switch name is two
    // characters long.
    if (argument.size() == 2 && argument.at(0) == QLatin1Char('-')) {
        const QChar letter = argument.at(1).toLower();
        for (const char* known = kLettersWithValue; *known; ++known) {
            if (letter == QLatin1Char(*known))
                return QStringLiteral("-") + letter;
        }
        return QString();
    }
    const QString upper = argument.toUpper();
    for (const char* name : kSwitchesWithValue) {
        if (upper == QLatin1String(name))
            return upper;
    }
    for (const char* name : kSwitches) {
        if (upper == QLatin1String(name))
            return upper;
    }
    return QString();
}

// Expects a result of optionOf(), not a raw argument: any two-character text counts as an option
// with a value.
bool CommandLineScan::takesValue(const QString& option)
{
    if (option.size() == 2)
        return !option.isNull();
    for (const char* name : kSwitchesWithValue) {
        if (option == QLatin1String(name))
            return true;
    }
    return false;
}

QList<CommandLineScan::Entry> CommandLineScan::scan(const QStringList& arguments)
{
    QList<Entry> entries;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString option = optionOf(arguments.at(i));
        if (option.isNull())
            continue;
        if (!takesValue(option)) {
            entries.append({option, QString()});
            continue;
        }
        // "prog -l -t -opengl" gives "-l" with the value "-t", then "-OPENGL" without one; a final
        // "-l" alone is dropped.
        if (i + 1 >= arguments.size())
            break;
        // Skipped as an option, also when empty.
        QString value = arguments.at(++i);
        // A null value means that the switch takes none, so a null argument is stored as an empty,
        // non-null text.
        if (value.isNull())
            value = QLatin1String("");
        entries.append({option, value});
    }
    return entries;
}
