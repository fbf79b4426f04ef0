#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QTranslator;

// Loads the program's translation files, knows which languages loaded,
// picks the default language from the system locale and switches the
// application's translator. GUI thread only.
class DictionaryHandler : public QObject {
    Q_OBJECT

public:
    DictionaryHandler();
    ~DictionaryHandler() override;

    // Loads every translation file of the program's translations folder
    // (ProgramFiles) that exists; missing ones are skipped silently.
    void loadTranslations();
    bool loadTranslation(QString file, QString localeName);
    QStringList getTranslations() const { return loadedLanguages; }
    QTranslator* getTranslator(QString localeName) const { return translators.value(localeName); }
    // The first language of the user's environment (LANGUAGE, LC_ALL,
    // LC_MESSAGES, LANG; see LanguagePreference) whose translation loaded,
    // or one of the same language, else "en_US".
    QString getDefaultLanguage();
    // Installs the locale's translator, or the default language's, with
    // Qt's own translation of that language.
    void setLanguage(QString localeName);

    // ISO 639-2 three-letter code to ISO 639-1; unknown codes come back lower-cased.
    static QString iso6392toiso6391(QString code);
    // The language's name in itself ("Português (Brasil)", "English (United
    // States)"), with its country when Qt knows several: a list of languages
    // reads alike in every interface language.
    static QString getLongLanguageName(QString code);

private:
    void loadQtTranslation(const QString& localeName);

    QHash<QString, QTranslator*> translators;
    QStringList loadedLanguages;
    QTranslator* currentTranslator = nullptr;
    // Qt's own texts in the installed language; null when Qt has none.
    QTranslator* qtTranslator = nullptr;
    QString defaultLanguage;
};
