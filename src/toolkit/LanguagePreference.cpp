/*
 * Reads the locale variables once, in the constructor, into an ordered list of wanted names, which
 * pick() then matches against the names on offer. Every wanted name passes through
 * withoutCodeset() first, so a comparison with a plain "pt_BR" can succeed.
 */
#include "LanguagePreference.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// "pt_BR.UTF-8@euro" -> "pt_BR".
QString withoutCodeset(const QString& name)
{
    const qsizetype end = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    return end < 0 ? name : name.left(end);
}

} // namespace

LanguagePreference::LanguagePreference(const QProcessEnvironment& environment)
{
    QString locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = environment.value(QLatin1String(variable));
        if (!locale.isEmpty())
            break;
    }
    const QString name = withoutCodeset(locale);
    // The C locale shows the untranslated texts whatever LANGUAGE says; its
    // UTF-8 form does not count as "C".
    if (locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX"))
        return;
    for (const QString& entry : environment.value(QStringLiteral("LANGUAGE")).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        wanted.append(withoutCodeset(entry));
    // The locale itself counts only when LANGUAGE yielded nothing: LANG=de_DE.UTF-8 with
    // LANGUAGE=es:pt_BR gives es and pt_BR, without de_DE.
    if (wanted.isEmpty() && !name.isEmpty())
        wanted.append(name);
}

QString LanguagePreference::pick(const QStringList& available) const
{
    for (const QString& language : wanted) {
        if (available.contains(language))
            return language;
        // QLocale turns a name it does not know into the C locale. Such an entry is passed over,
        // or it would match any candidate that is just as unknown.
        const QLocale locale(language);
        if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
            continue;
        for (const QString& candidate : available) {
            if (QLocale(candidate).language() == locale.language())
                return candidate;
        }
    }
    return QString();
}
