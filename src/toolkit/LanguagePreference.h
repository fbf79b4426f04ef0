#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The languages the user asked for through the environment, read as gettext
// reads them: the locale of messages is LC_ALL, else LC_MESSAGES, else LANG;
// in any locale but "C" (and "POSIX") a LANGUAGE list replaces it, most
// wanted first.
class LanguagePreference {
public:
    explicit LanguagePreference(const QProcessEnvironment& environment);

    // Locale names without codeset or modifier ("pt_BR", "es"), in order.
    QStringList languages() const { return wanted; }
    // The first wanted language among `available` (locale names such as
    // "pt_BR"): the same name, else another country's form of its language,
    // before the next wanted one. Empty when none is available.
    QString pick(const QStringList& available) const;

private:
    QStringList wanted;
};
