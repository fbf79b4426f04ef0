#include "DictionaryHandler.h"
#include "LanguagePreference.h"
#include "TempDir.h"
#include "UiTestSupport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// The probe's answer in an environment of these locale variables only.
QString probeLanguage(const QList<std::pair<QString, QString>>& variables)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(QLatin1String(name));
    for (const auto& variable : variables)
        environment.insert(variable.first, variable.second);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(ORVIK_UI_PROBE), {"language"});
    if (!probe.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(probe.readAllStandardOutput());
}

TEST(DictionaryHandler, Iso6392Table)
{
    const std::pair<const char*, const char*> cases[] = {
        // Bibliographic and terminology forms alike.
        {"ENG", "en"}, {"ger", "de"}, {"deu", "de"}, {"fre", "fr"}, {"fra", "fr"}, {"chi", "zh"}, {"zho", "zh"},
        {"dut", "nl"}, {"nld", "nl"}, {"por", "pt"}, {"gre", "el"}, {"ell", "el"}, {"nob", "nb"}, {"zul", "zu"},
        // Withdrawn codes QLocale does not know.
        {"bih", "bh"}, {"mol", "mo"},
        // No ISO 639-1 code, or no language at all: the code lower-cased.
        {"fil", "fil"}, {"und", "und"}, {"XYZ", "xyz"}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(DictionaryHandler::iso6392toiso6391(c.first), c.second);
    }
}

TEST(DictionaryHandler, LongLanguageNames)
{
    EXPECT_EQ(DictionaryHandler::getLongLanguageName("xyz"), "xyz");
    // Each language by its own name, capitalised.
    EXPECT_EQ(DictionaryHandler::getLongLanguageName("fin"), "Suomi");
    // Portuguese is spoken in several countries: the country is named.
    EXPECT_TRUE(DictionaryHandler::getLongLanguageName("por").startsWith(QString::fromUtf8("Português (")));
    EXPECT_EQ(DictionaryHandler::getLongLanguageName("pt_BR"), QString::fromUtf8("Português (Brasil)"));
}

TEST(DictionaryHandler, LoadsTheBuiltTranslationsAndSwitchesLanguage)
{
    DictionaryHandler dictionary;
    dictionary.loadTranslations();
    EXPECT_EQ(dictionary.getTranslations(), (QStringList{"en_US", "pt_BR"}));
    ASSERT_NE(dictionary.getTranslator("pt_BR"), nullptr);
    EXPECT_EQ(dictionary.getTranslator("de_DE"), nullptr);

    dictionary.setLanguage("pt_BR");
    EXPECT_EQ(QCoreApplication::translate("ExternalStrings", "channelsearch.found%n", "", 3), "3 canais encontrados");
    // A language without a file falls back to the default one.
    dictionary.setLanguage("de_DE");
    const QString fallback = QCoreApplication::translate("ExternalStrings", "channelsearch.found%n", "", 1);
    EXPECT_NE(fallback, "channelsearch.found1");
    EXPECT_TRUE(fallback == "1 channel found" || fallback == "1 canal encontrado");
    dictionary.setLanguage("en_US");
    EXPECT_EQ(QCoreApplication::translate("CollectionView", "time.hoursago%n", "", 2), "2 hours ago");

    DictionaryHandler empty;
    EXPECT_FALSE(empty.loadTranslation("/nonexistent/orvik_en", "en_US"));
    EXPECT_TRUE(empty.getTranslations().isEmpty());
    EXPECT_EQ(empty.getDefaultLanguage(), "en_US");
}

// The locale's language, or the first available one of LANGUAGE's list,
// picks the program's translation, another country's form of it before
// English; Qt's own texts follow the language picked, not the system's.
TEST(DictionaryHandler, DefaultLanguageFollowsTheSystemLocale)
{
    const bool qtTranslated =
        QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qt_pt_BR.qm"));
    if (!qtTranslated && qEnvironmentVariable("CI") == QLatin1String("true"))
        FAIL() << "Qt's translations are missing (tools/install-deps installs them)";
    struct Case {
        const char* locale;
        const char* language;
        const char* cancel;
        const char* languageList = nullptr; // LANGUAGE
    };
    const Case cases[] = {
        {"pt_BR.UTF-8", "pt_BR", "Cancelar"}, {"pt_PT.UTF-8", "pt_BR", "Cancelar"}, {"pt", "pt_BR", "Cancelar"},
        {"en_US.UTF-8", "en_US", "Cancel"},   {"en_GB.UTF-8", "en_US", "Cancel"},  {"sv_SE.UTF-8", "en_US", "Cancel"},
        {"de_DE.UTF-8", "en_US", "Cancel"},
        // The first available language of the list, whatever the locale.
        {"en_US.UTF-8", "pt_BR", "Cancelar", "es:pt_BR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + (c.languageList ? c.languageList : ""));
        QList<std::pair<QString, QString>> variables{{"LC_ALL", c.locale}, {"LANG", c.locale}};
        if (c.languageList)
            variables.append(std::make_pair(QStringLiteral("LANGUAGE"), QString::fromLatin1(c.languageList)));
        const QString output = probeLanguage(variables);
        EXPECT_TRUE(output.contains("translations=en_US,pt_BR")) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("default=") + c.language + '\n')) << output.toStdString();
        if (qtTranslated)
            EXPECT_TRUE(output.contains(QStringLiteral("qt-cancel=") + c.cancel + '\n')) << output.toStdString();
    }
}

// The environment's languages in gettext's order: LANGUAGE's list (in any
// locale but C) before LC_ALL, LC_MESSAGES and LANG, each entry matched by
// its name, else by its language, before the next one.
TEST(DictionaryHandler, LanguageOfTheEnvironment)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, QString>> variables;
        const char* language; // "" for none
    };
    const QStringList available{"en_US", "pt_BR"};
    const Case cases[] = {
        {"nothing set", {}, ""},
        {"LANG", {{"LANG", "pt_BR.UTF-8"}}, "pt_BR"},
        {"another country", {{"LANG", "pt_PT.UTF-8"}}, "pt_BR"},
        {"a language without a file", {{"LANG", "sv_SE.UTF-8"}}, ""},
        {"LC_MESSAGES before LANG", {{"LC_MESSAGES", "pt_BR.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "pt_BR"},
        {"LC_ALL before LC_MESSAGES", {{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "pt_BR.UTF-8"}}, "en_US"},
        {"LANGUAGE: the first available", {{"LANGUAGE", "es:pt_BR"}, {"LANG", "en_US.UTF-8"}}, "pt_BR"},
        {"LANGUAGE before LC_ALL", {{"LANGUAGE", "pt_BR"}, {"LC_ALL", "en_US.UTF-8"}}, "pt_BR"},
        {"LANGUAGE in order", {{"LANGUAGE", "en:pt_BR"}, {"LANG", "pt_BR.UTF-8"}}, "en_US"},
        {"LANGUAGE by language", {{"LANGUAGE", "xx:pt"}, {"LANG", "en_US.UTF-8"}}, "pt_BR"},
        {"LANGUAGE with codesets and empty entries", {{"LANGUAGE", ":sr@latin:pt_BR.UTF-8:"}, {"LANG", "en_US.UTF-8"}},
         "pt_BR"},
        // The list replaces the locale: none of it is available.
        {"LANGUAGE without a file", {{"LANGUAGE", "de:fr"}, {"LANG", "pt_BR.UTF-8"}}, ""},
        {"empty LANGUAGE", {{"LANGUAGE", ""}, {"LANG", "pt_BR.UTF-8"}}, "pt_BR"},
        // The C locale ignores LANGUAGE; C.UTF-8 does not.
        {"LANGUAGE under C", {{"LANGUAGE", "pt_BR"}, {"LANG", "C"}}, ""},
        {"LANGUAGE under LC_ALL=C", {{"LANGUAGE", "pt_BR"}, {"LC_ALL", "C"}, {"LANG", "pt_BR.UTF-8"}}, ""},
        {"LANGUAGE under POSIX", {{"LANGUAGE", "pt_BR"}, {"LC_ALL", "POSIX"}}, ""},
        {"LANGUAGE under C.UTF-8", {{"LANGUAGE", "pt_BR"}, {"LANG", "C.UTF-8"}}, "pt_BR"},
        {"LANGUAGE without a locale", {{"LANGUAGE", "pt_BR"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment;
        for (const auto& variable : c.variables)
            environment.insert(variable.first, variable.second);
        EXPECT_EQ(LanguagePreference(environment).pick(available), QLatin1String(c.language))
            << LanguagePreference(environment).languages().join(':').toStdString();
    }
}

struct Message {
    QString context;
    QString source;
    // A translation not marked unfinished (nor obsolete).
    bool finished = false;
};

// The messages of a translation source, in order; none when it cannot be
// read or parsed whole.
QList<Message> messagesOf(const QString& path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            messages.append({context, xml.readElementText(), false});
        else if (xml.name() == QLatin1String("translation") && !messages.isEmpty())
            messages.last().finished = xml.attributes().value("type").isEmpty();
    }
    return xml.hasError() ? QList<Message>() : messages;
}

// Every id the code translates has a finished translation in the English and
// Brazilian Portuguese sources.
TEST(DictionaryHandler, TranslationSourcesCarryEveryIdOfTheCode)
{
    QSet<QString> used;
    // tr("id") and, for tables of ids, QT_TRANSLATE_NOOP("Context", "id").
    const QRegularExpression call(
        QStringLiteral("\\b(?:tr\\(|QT_TRANSLATE_NOOP\\(\"[^\"]*\",\\s*)\"([^\"]+)\""));
    QDirIterator sources(QStringLiteral(ORVIK_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        QFile file(sources.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        auto matches = call.globalMatch(QString::fromUtf8(file.readAll()));
        while (matches.hasNext())
            used.insert(matches.next().captured(1));
    }
    EXPECT_GE(used.size(), 24);

    for (const char* name : {"orvik_en.ts", "orvik_pt_br.ts"}) {
        SCOPED_TRACE(name);
        QSet<QString> translated;
        for (const Message& message : messagesOf(QStringLiteral(ORVIK_SOURCE_DIR "/translations/") + QLatin1String(name))) {
            if (message.finished)
                translated.insert(message.source);
        }
        ASSERT_FALSE(translated.isEmpty());
        for (const QString& id : used)
            EXPECT_TRUE(translated.contains(id)) << id.toStdString();
    }
}

// The refresh (the orvik_lupdate target: lupdate over every source of the
// program, dropping what no source names) loses no message: every id the
// program translates, also those that reach it from the engine and the
// plug-ins at run time, is named in a source.
TEST(DictionaryHandler, TheTranslationRefreshKeepsEveryMessage)
{
    TempDir copies;
    const QString directory = QString::fromStdString(copies.path());
    QStringList files;
    for (const char* name : {"orvik_en.ts", "orvik_pt_br.ts"}) {
        const QString copy = directory + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIK_SOURCE_DIR "/translations/") + QLatin1String(name), copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        files.append(copy);
    }
    QProcess lupdate;
    lupdate.start(QStringLiteral(ORVIK_LUPDATE), QStringList{QStringLiteral(ORVIK_SOURCE_DIR "/src"), "-extensions",
                                                             "cpp,h", "-no-obsolete", "-locations", "none", "-ts"} +
                                                     files);
    ASSERT_TRUE(lupdate.waitForFinished(30000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    for (const QString& copy : files) {
        SCOPED_TRACE(copy.toStdString());
        QSet<QString> after;
        for (const Message& message : messagesOf(copy))
            after.insert(message.context + QLatin1Char('|') + message.source);
        const QList<Message> before =
            messagesOf(QStringLiteral(ORVIK_SOURCE_DIR "/translations/") + QFileInfo(copy).fileName());
        ASSERT_FALSE(before.isEmpty());
        for (const Message& message : before) {
            EXPECT_TRUE(after.contains(message.context + QLatin1Char('|') + message.source))
                << "dropped by a refresh: " << message.context.toStdString() << " " << message.source.toStdString();
        }
    }
}

} // namespace
