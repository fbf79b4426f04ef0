#include "DictionaryHandler.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSet>
#include <QTranslator>

#include <utility>

namespace {

struct TranslationFile {
    const char* localeName;
    const char* file;
};

// Load order; the names are relative to the application directory.
const TranslationFile kTranslationFiles[] = {
    {"en_US", "/translations/orvik_en"}, {"fi_FI", "/translations/orvik_fi"},
    {"es_ES", "/translations/orvik_es"}, {"pt_BR", "/translations/orvik_pt_br"},
    {"de_DE", "/translations/orvik_de"}, {"fr_FR", "/translations/orvik_fr"},
    {"ja_JP", "/translations/orvik_jp"}, {"it_IT", "/translations/orvik_it"},
    {"ru_RU", "/translations/orvik_ru"},
};

// Withdrawn ISO 639-2 codes that QLocale does not know but that have an ISO 639-1 code.
const std::pair<const char*, const char*> kWithdrawnCodes[] = {{"bih", "bh"}, {"mol", "mo"}};

} // namespace

DictionaryHandler::DictionaryHandler() = default;

DictionaryHandler::~DictionaryHandler()
{
    // A translator removes itself from the application when it is deleted.
    qDeleteAll(translators);
}

void DictionaryHandler::loadTranslations()
{
    const QString directory = QCoreApplication::applicationDirPath();
    for (const TranslationFile& entry : kTranslationFiles)
        loadTranslation(directory + QLatin1String(entry.file), QLatin1String(entry.localeName));
}

bool DictionaryHandler::loadTranslation(QString file, QString localeName)
{
    QTranslator* translator = new QTranslator();
    if (!translator->load(file)) {
        delete translator;
        return false;
    }
    loadedLanguages.append(localeName);
    delete translators.value(localeName);
    translators.insert(localeName, translator);
    return true;
}

QString DictionaryHandler::getDefaultLanguage()
{
    defaultLanguage = QLocale::system().name();
    if (!translators.contains(defaultLanguage))
        defaultLanguage = QStringLiteral("en_US");
    return defaultLanguage;
}

void DictionaryHandler::setLanguage(QString localeName)
{
    if (currentTranslator)
        QCoreApplication::removeTranslator(currentTranslator);
    currentTranslator = translators.value(localeName);
    if (!currentTranslator)
        currentTranslator = translators.value(getDefaultLanguage());
    if (currentTranslator)
        QCoreApplication::installTranslator(currentTranslator);
}

QString DictionaryHandler::iso6392toiso6391(QString code)
{
    const QString lower = code.toLower();
    // Both the bibliographic and the terminology forms (fre and fra, chi and zho).
    const QLocale::Language language = QLocale::codeToLanguage(lower, QLocale::ISO639Part2);
    if (language != QLocale::AnyLanguage) {
        const QString shortCode = QLocale::languageToCode(language, QLocale::ISO639Part1);
        return shortCode.isEmpty() ? lower : shortCode;
    }
    for (const auto& withdrawn : kWithdrawnCodes) {
        if (lower == QLatin1String(withdrawn.first))
            return QLatin1String(withdrawn.second);
    }
    return lower;
}

QString DictionaryHandler::getLongLanguageName(QString code)
{
    const QString converted = code.size() == 3 ? iso6392toiso6391(code) : code;
    const QLocale locale(converted);
    if (locale == QLocale::c())
        return code;
    QString name = QLocale::languageToString(locale.language());
    QSet<QLocale::Territory> territories;
    for (const QLocale& match : QLocale::matchingLocales(locale.language(), QLocale::AnyScript, QLocale::AnyTerritory))
        territories.insert(match.territory());
    if (territories.size() >= 2)
        name += QStringLiteral(" (") + QLocale::territoryToString(locale.territory()) + QLatin1Char(')');
    return name;
}
