/*
 * Turns seconds, dates and times into text for the interface language. duration splits a number of
 * seconds into units and joins the two largest; timeLeft and startsIn put their translated words
 * around its result. The format overloads first let resolveFormat replace the theme's placeholder
 * words and then hand the finished pattern to the default QLocale, so that locale has to be set
 * beforehand.
 */
#include "TimeTexts.h"

#include <QLocale>

namespace {

// The units keep the ids (and their context) the programme progress has
// always translated; each call names them for the translation refresh.
QString days(qint64 count)
{
    // The number fills %n and also lets the translation pick its singular or plural form.
    return QCoreApplication::translate("ProgressInfoAreaLogic", "program.info.starts.days%n", nullptr, int(count));
}

QString hours(qint64 count)
{
    return QCoreApplication::translate("ProgressInfoAreaLogic", "program.info.starts.hours%n", nullptr, int(count));
}

QString minutes(qint64 count)
{
    return QCoreApplication::translate("ProgressInfoAreaLogic", "program.info.starts.minutes%n", nullptr, int(count));
}

QString seconds(qint64 count)
{
    return QCoreApplication::translate("ProgressInfoAreaLogic", "program.info.starts.seconds%n", nullptr, int(count));
}

struct FormatWord {
    const char* word;
    const char* id;
    const char* english;
};

// No word is part of another.
const FormatWord kFormatWords[] = {
    {"NUMERICDAY", QT_TRANSLATE_NOOP("TimeTexts", "date.format.numericday"), "MM/dd"},
    {"SHORTDAY", QT_TRANSLATE_NOOP("TimeTexts", "date.format.shortday"), "ddd d"},
    {"LONGDAY", QT_TRANSLATE_NOOP("TimeTexts", "date.format.longday"), "dddd, MMMM d"},
    {"LONGDATE", QT_TRANSLATE_NOOP("TimeTexts", "date.format.longdate"), "MMMM d, yyyy"},
};

} // namespace

QString TimeTexts::duration(qint64 total)
{
    if (total < 0)
        return QString();
    // Each remainder is cut, not rounded: 100000 s gives d = 1, h = 13600 / 3600 = 3 and m = 2800
    // / 60 = 46, shown as days and hours without the minutes. 86700 s gives d = 1 and h = 0, so
    // only the day is shown and the 5 minutes are dropped.
    const qint64 d = total / 86400;
    const qint64 h = total % 86400 / 3600;
    const qint64 m = total % 3600 / 60;
    if (d > 0)
        return h > 0 ? days(d) + QLatin1Char(' ') + hours(h) : days(d);
    if (h > 0)
        return m > 0 ? hours(h) + QLatin1Char(' ') + minutes(m) : hours(h);
    if (m > 0)
        return minutes(m);
    return seconds(total);
}

QString TimeTexts::timeLeft(qint64 total)
{
    // duration gives an empty string for a negative total, but without this check the words around
    // it would still appear.
    if (total < 0)
        return QString();
    return QCoreApplication::translate("ProgressInfoAreaLogic", "program.info.timeleft%1").arg(duration(total));
}

QString TimeTexts::startsIn(qint64 total)
{
    if (total < 0)
        return QString();
    return QCoreApplication::translate("ProgressInfoAreaLogic", "program.info.startsin") + duration(total);
}

QString TimeTexts::resolveFormat(const QString& themeFormat)
{
    QString resolved = themeFormat;
    // In US English "LONGDAY SYSTEM" becomes "LONGDAY h:mm AP" here and "dddd, MMMM d h:mm AP"
    // after the loop.
    resolved.replace(QLatin1String("SYSTEM"), QLocale().timeFormat(QLocale::ShortFormat));
    for (const FormatWord& word : kFormatWords) {
        if (!resolved.contains(QLatin1String(word.word)))
            continue;
        // Without a translation installed the id comes back: English then.
        QString format = tr(word.id);
        if (format == QLatin1String(word.id))
            format = QString::fromLatin1(word.english);
        resolved.replace(QLatin1String(word.word), format);
    }
    return resolved;
}

QString TimeTexts::format(const QDate& date, const QString& themeFormat)
{
    return QLocale().toString(date, resolveFormat(themeFormat));
}

QString TimeTexts::format(const QTime& time, const QString& themeFormat)
{
    return QLocale().toString(time, resolveFormat(themeFormat));
}

QString TimeTexts::format(const QDateTime& dateTime, const QString& themeFormat)
{
    return QLocale().toString(dateTime, resolveFormat(themeFormat));
}
