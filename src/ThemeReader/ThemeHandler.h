#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>

class AbstractViewControl;
class LogoLookup;
class Properties;
class ThemeConf;

// The one entry point to the theme directory: parsed property files and logo
// lookups, each made once per name and shared until cleanup(), and the view
// controls' theme configurations. getPropertiesFile and getLogoDatabase may
// be called from any thread (each holds its own mutex for the whole call);
// everything else runs on the GUI thread.
class ThemeHandler {
public:
    using LogoLookupFactory = std::function<LogoLookup*()>;

    static ThemeHandler* getInstance();
    static void cleanup();

    // Never null; a missing file gives an empty Properties. Owned by the cache.
    Properties* getPropertiesFile(QString fileName);
    // Never null; its root is the theme directory + the name. Owned by the cache.
    LogoLookup* getLogoDatabase(QString directoryName);
    // How new logo lookups are made (the engine's logo database in the program).
    static void setLogoLookupFactory(LogoLookupFactory factory);

    // A new configuration owned by the caller; null for a null file.
    ThemeConf* createThemeConf(Properties* configuration);
    void setThemeConfigurations(QList<AbstractViewControl*> controls);
    void findViewConfiguration(Properties* mainConfiguration, QHash<QString, QString>& target, QString configurationKey);

    virtual ~ThemeHandler();

private:
    ThemeHandler();
    static QString themeDirectory();
    void checkThemeDirectory(const QString& directory);

    ThemeConf* _defaultConf = nullptr;
    QMutex _propertiesMutex;
    QMutex _logoDatabaseMutex;
    QHash<QString, QString> _viewConfKeys;
    bool _themeDirectoryChecked = false;
    // Every configuration handed to a view control; they stay valid until
    // cleanup(), when the views have stopped.
    QList<ThemeConf*> _configurations;

    static ThemeHandler* _instance;
    static QHash<QString, Properties*> _propertiesFiles;
    static QHash<QString, LogoLookup*> _logoDatabase;
    static LogoLookupFactory _logoLookupFactory;
};
