#include "DictionaryHandler.h"

#include "LanguagePreference.h"
#include "ProgramFiles.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSet>
#include <QTranslator>

#include <utility>

namespace {

struct TranslationFile {
    const char* localeName;
    const char* file;
};

// Load order; the names are relative to the program's translations folder.
const TranslationFile kTranslationFiles[] = {
    {"en_US", "/orvik_en"}, {"fi_FI", "/orvik_fi"}, {"es_ES", "/orvik_es"},
    {"pt_BR", "/orvik_pt_br"}, {"de_DE", "/orvik_de"}, {"fr_FR", "/orvik_fr"},
    {"ja_JP", "/orvik_jp"}, {"it_IT", "/orvik_it"}, {"ru_RU", "/orvik_ru"},
};

// Withdrawn ISO 639-2 codes that QLocale does not know but that have an ISO 639-1 code.
const std::pair<const char*, const char*> kWithdrawnCodes[] = {{"bih", "bh"}, {"mol", "mo"}};

} // namespace

DictionaryHandler::DictionaryHandler() = default;

DictionaryHandler::~DictionaryHandler()
{
    // A translator removes itself from the application when it is deleted.
    qDeleteAll(translators);
    delete qtTranslator;
}

void DictionaryHandler::loadTranslations()
{
    const QString directory = ProgramFiles::translationsDirectory();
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
    // Another country's form of a language reads better than English:
    // Portuguese of Portugal gets the Brazilian texts.
    defaultLanguage = LanguagePreference(QProcessEnvironment::systemEnvironment()).pick(loadedLanguages);
    if (defaultLanguage.isEmpty())
        defaultLanguage = QStringLiteral("en_US");
    return defaultLanguage;
}

void DictionaryHandler::setLanguage(QString localeName)
{
    if (currentTranslator)
        QCoreApplication::removeTranslator(currentTranslator);
    QString installed = localeName;
    currentTranslator = translators.value(localeName);
    if (!currentTranslator) {
        installed = getDefaultLanguage();
        currentTranslator = translators.value(installed);
    }
    // The translator installed last is asked first: the program's own.
    loadQtTranslation(currentTranslator ? installed : QString());
    if (currentTranslator) {
        QCoreApplication::installTranslator(currentTranslator);
        // Dates, clocks and day names follow the interface language.
        QLocale::setDefault(QLocale(translators.key(currentTranslator)));
    }
}

void DictionaryHandler::loadQtTranslation(const QString& localeName)
{
    // Deleting a translator takes it out of the application.
    delete qtTranslator;
    qtTranslator = nullptr;
    if (localeName.isEmpty())
        return;
    // Qt's texts (dialog buttons, text-field menus) in the same language,
    // from Qt's own translations when they are installed.
    auto* translator = new QTranslator();
    if (translator->load(QLocale(localeName), QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qtTranslator = translator;
        QCoreApplication::installTranslator(qtTranslator);
    } else {
        delete translator;
    }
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
    QString name = locale.nativeLanguageName();
    if (name.isEmpty())
        name = QLocale::languageToString(locale.language());
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    QSet<QLocale::Territory> territories;
    for (const QLocale& match : QLocale::matchingLocales(locale.language(), QLocale::AnyScript, QLocale::AnyTerritory))
        territories.insert(match.territory());
    if (territories.size() >= 2) {
        const QString territory = locale.nativeTerritoryName();
        name += QStringLiteral(" (") + (territory.isEmpty() ? QLocale::territoryToString(locale.territory()) : territory) +
                QLatin1Char(')');
    }
    return name;
}
