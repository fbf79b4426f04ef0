#include "DictionaryHandler.h"

#include "ProgramFiles.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSet>
#include <QTranslator>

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

struct LanguageCode {
    const char* iso6392;
    const char* iso6391;
};

// ISO 639-2 terminology codes, plus the bibliographic "ger", that have an
// ISO 639-1 code.
const LanguageCode kLanguageCodes[] = {
    {"aar", "aa"}, {"abk", "ab"}, {"afr", "af"}, {"sqi", "sq"}, {"amh", "am"}, {"ara", "ar"}, {"hye", "hy"},
    {"asm", "as"}, {"ave", "ae"}, {"aym", "ay"}, {"aze", "az"}, {"bak", "ba"}, {"eus", "eu"}, {"bel", "be"},
    {"ben", "bn"}, {"bih", "bh"}, {"bis", "bi"}, {"bod", "bo"}, {"bos", "bs"}, {"bre", "br"}, {"bul", "bg"},
    {"mya", "my"}, {"cat", "ca"}, {"ces", "cs"}, {"cha", "ch"}, {"che", "ce"}, {"zho", "zh"}, {"chu", "cu"},
    {"chv", "cv"}, {"cor", "kw"}, {"cos", "co"}, {"cym", "cy"}, {"dan", "da"}, {"deu", "de"}, {"ger", "de"},
    {"nld", "nl"}, {"dzo", "dz"}, {"ell", "el"}, {"eng", "en"}, {"epo", "eo"}, {"est", "et"}, {"fao", "fo"},
    {"fas", "fa"}, {"fij", "fj"}, {"fin", "fi"}, {"fra", "fr"}, {"fry", "fy"}, {"kat", "ka"}, {"gla", "gd"},
    {"gle", "ga"}, {"glg", "gl"}, {"glv", "gv"}, {"grn", "gn"}, {"guj", "gu"}, {"hau", "ha"}, {"heb", "he"},
    {"her", "hz"}, {"hin", "hi"}, {"hmo", "ho"}, {"hrv", "hr"}, {"hun", "hu"}, {"isl", "is"}, {"ido", "io"},
    {"iku", "iu"}, {"ile", "ie"}, {"ina", "ia"}, {"ind", "id"}, {"ipk", "ik"}, {"ita", "it"}, {"jav", "jv"},
    {"jpn", "ja"}, {"kal", "kl"}, {"kan", "kn"}, {"kas", "ks"}, {"kaz", "kk"}, {"khm", "km"}, {"kik", "ki"},
    {"kin", "rw"}, {"kir", "ky"}, {"kom", "kv"}, {"kor", "ko"}, {"kua", "kj"}, {"kur", "ku"}, {"lao", "lo"},
    {"lat", "la"}, {"lav", "lv"}, {"lim", "li"}, {"lin", "ln"}, {"lit", "lt"}, {"ltz", "lb"}, {"mkd", "mk"},
    {"mah", "mh"}, {"mal", "ml"}, {"mri", "mi"}, {"mar", "mr"}, {"msa", "ms"}, {"mlg", "mg"}, {"mlt", "mt"},
    {"mol", "mo"}, {"mon", "mn"}, {"nau", "na"}, {"nav", "nv"}, {"nbl", "nr"}, {"nde", "nd"}, {"ndo", "ng"},
    {"nep", "ne"}, {"nor", "no"}, {"nno", "nn"}, {"nob", "nb"}, {"nya", "ny"}, {"oci", "oc"}, {"ori", "or"},
    {"orm", "om"}, {"oss", "os"}, {"pan", "pa"}, {"pli", "pi"}, {"pol", "pl"}, {"por", "pt"}, {"pus", "ps"},
    {"que", "qu"}, {"roh", "rm"}, {"ron", "ro"}, {"run", "rn"}, {"rus", "ru"}, {"sag", "sg"}, {"san", "sa"},
    {"srp", "sr"}, {"sin", "si"}, {"slk", "sk"}, {"slv", "sl"}, {"sme", "se"}, {"smo", "sm"}, {"sna", "sn"},
    {"snd", "sd"}, {"som", "so"}, {"sot", "st"}, {"spa", "es"}, {"srd", "sc"}, {"ssw", "ss"}, {"sun", "su"},
    {"swa", "sw"}, {"swe", "sv"}, {"tah", "ty"}, {"tam", "ta"}, {"tat", "tt"}, {"tel", "te"}, {"tgk", "tg"},
    {"tgl", "tl"}, {"tha", "th"}, {"tir", "ti"}, {"ton", "to"}, {"tsn", "tn"}, {"tso", "ts"}, {"tuk", "tk"},
    {"tur", "tr"}, {"twi", "tw"}, {"uig", "ug"}, {"ukr", "uk"}, {"urd", "ur"}, {"uzb", "uz"}, {"vie", "vi"},
    {"vol", "vo"}, {"wln", "wa"}, {"wol", "wo"}, {"xho", "xh"}, {"yid", "yi"}, {"yor", "yo"}, {"zha", "za"},
    {"zul", "zu"},
};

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
    const QLocale system = QLocale::system();
    defaultLanguage = system.name();
    if (translators.contains(defaultLanguage))
        return defaultLanguage;
    // Another country's form of the language reads better than English:
    // Portuguese of Portugal gets the Brazilian texts.
    for (const QString& loaded : loadedLanguages) {
        if (QLocale(loaded).language() == system.language()) {
            defaultLanguage = loaded;
            return defaultLanguage;
        }
    }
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
    for (const LanguageCode& entry : kLanguageCodes) {
        if (lower == QLatin1String(entry.iso6392))
            return QLatin1String(entry.iso6391);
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
