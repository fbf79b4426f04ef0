#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// Durations, clocks and dates as the interface language writes them, so that
// every screen says a time the same way: "1 h 46 min", "34 min left",
// "Starts in 34 min", "27 s"; clocks and day names in the form of the
// language the dictionary set (24-hour in Brazilian Portuguese).
class TimeTexts {
    Q_DECLARE_TR_FUNCTIONS(TimeTexts)

public:
    // A length of time in its two largest units: "27 s", "34 min",
    // "1 h 46 min", "2 h", "3 d 4 h". Empty for a negative number.
    static QString duration(qint64 seconds);
    // The time a running programme has left: "34 min left".
    static QString timeLeft(qint64 seconds);
    // The time until a programme starts: "Starts in 34 min".
    static QString startsIn(qint64 seconds);

    // A Qt date and time format of a theme, with the language's own forms
    // put in for these words: "SYSTEM" the short clock ("h:mm AP",
    // "HH:mm"), "LONGDAY" weekday, day and month ("dddd, MMMM d"),
    // "SHORTDAY" short weekday and day ("ddd d"), "NUMERICDAY" day and
    // month in figures ("MM/dd", "dd/MM"), "LONGDATE" day, month and year
    // ("MMMM d, yyyy").
    static QString resolveFormat(const QString& themeFormat);
    // Formatted with the language's day and month names.
    static QString format(const QDate& date, const QString& themeFormat);
    static QString format(const QTime& time, const QString& themeFormat);
    static QString format(const QDateTime& dateTime, const QString& themeFormat);
    // A clock time in the language's short form ("5:55 PM", "17:55").
    static QString clock(const QTime& time) { return format(time, QStringLiteral("SYSTEM")); }
    static QString clock(const QDateTime& time) { return clock(time.time()); }
};
