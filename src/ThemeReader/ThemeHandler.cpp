/*
 * Caches theme files and logo lookups by name and gives each view control its theme configuration.
 * The main properties file names one configuration file per view plus a default, and each
 * configuration file names a layout file and a fonts file, all loaded through the same cache. The
 * caches are static while their mutexes belong to the single instance, so cleanup() has to run
 * once no other thread uses either. Setting configurations goes from a control's object name to a
 * configuration key, then to a file name, then to a ThemeConf owned here.
 */
#include "ThemeHandler.h"

#include "AbstractViewControl.h"
#include "LogoLookup.h"
#include "Logging.h"
#include "Properties.h"
#include "ThemeConf.h"
#include "VariableHandler.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace {

const char* const kSource = "src/ThemeReader/ThemeHandler";

// Configuration keys of "theme-conf-main.properties", in the order they are read.
const char* const kConfigurationKeys[] = {
    "program-guide-conf", "extras-view-conf", "video-catalog-conf", "maintenance-view-conf",
    "streaming-playback-view-conf", "search-view-conf", "settings-view-conf", "broadcast-playback-view-conf",
    "rec-view-conf",
};

// Bytes are read as Latin-1, so a UTF-8 entry with characters beyond ASCII would come out as
// several wrong characters.
QString stringOf(Properties* file, const char* key)
{
    return QString::fromLatin1(file->getString(key, "").c_str());
}

} // namespace

ThemeHandler* ThemeHandler::_instance = nullptr;
QHash<QString, Properties*> ThemeHandler::_propertiesFiles;
QHash<QString, LogoLookup*> ThemeHandler::_logoDatabase;
// Static like the caches, so it can be set before the instance exists; cleanup() leaves it in
// place.
ThemeHandler::LogoLookupFactory ThemeHandler::_logoLookupFactory;

// Creation takes no lock, so the first call has to be finished before other threads ask for the
// instance.
ThemeHandler* ThemeHandler::getInstance()
{
    if (!_instance)
        _instance = new ThemeHandler();
    return _instance;
}

ThemeHandler::ThemeHandler()
{
    // Maps a view's object name to its key in the main file. findViewConfiguration() searches this
    // table backwards by value, so a value may appear once only, and each entry of
    // kConfigurationKeys needs a row here.
    _viewConfKeys.insert(QStringLiteral("orvik-program-guide-view-control"), QStringLiteral("program-guide-conf"));
    _viewConfKeys.insert(QStringLiteral("orvik-extras-view-control"), QStringLiteral("extras-view-conf"));
    _viewConfKeys.insert(QStringLiteral("orvik-video-catalog-view-control"), QStringLiteral("video-catalog-conf"));
    _viewConfKeys.insert(QStringLiteral("orvik-maintenance-view-control"), QStringLiteral("maintenance-view-conf"));
    _viewConfKeys.insert(QStringLiteral("orvik-video-playback-view-control"), QStringLiteral("streaming-playback-view-conf"));
    _viewConfKeys.insert(QStringLiteral("orvik-search-view-control"), QStringLiteral("search-view-conf"));
    _viewConfKeys.insert(QStringLiteral("orvik-settings-view-control"), QStringLiteral("settings-view-conf"));
    _viewConfKeys.insert(QStringLiteral("orvik-broadcast-playback-view-control"), QStringLiteral("broadcast-playback-view-conf"));
    // The recordings view too, so that every view of the program gets at
    // least the default configuration.
    _viewConfKeys.insert(QStringLiteral("orvik-rec-view-control"), QStringLiteral("rec-view-conf"));
}

ThemeHandler::~ThemeHandler()
{
    qDeleteAll(_configurations);
}

QString ThemeHandler::themeDirectory()
{
    return VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString();
}

// Its caller getPropertiesFile() holds _propertiesMutex, which also guards the flag. The flag is
// set before the test, so a bad directory is reported once per instance and not for each file.
void ThemeHandler::checkThemeDirectory(const QString& directory)
{
    if (_themeDirectoryChecked)
        return;
    _themeDirectoryChecked = true;
    const QFileInfo info(directory);
    if (!info.isDir() || !info.isReadable()) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__,
                       "theme directory \"%s\" is not a readable directory; theme values take their defaults",
                       qUtf8Printable(directory));
    }
}

Properties* ThemeHandler::getPropertiesFile(QString fileName)
{
    QMutexLocker locker(&_propertiesMutex);
    Properties* properties = _propertiesFiles.value(fileName);
    if (properties)
        return properties;
    const QString directory = themeDirectory();
    checkThemeDirectory(directory);
    // The names are simply joined, so the directory must end with a separator. Creating and
    // inserting under the lock keeps two threads from each making an object for the same name.
    properties = new Properties(directory + fileName);
    _propertiesFiles.insert(fileName, properties);
    return properties;
}

LogoLookup* ThemeHandler::getLogoDatabase(QString directoryName)
{
    QMutexLocker locker(&_logoDatabaseMutex);
    LogoLookup* lookup = _logoDatabase.value(directoryName);
    if (lookup)
        return lookup;
    if (_logoLookupFactory)
        lookup = _logoLookupFactory();
    // Covers both an unset factory and one that returned null, so the setPath() call below has an
    // object to work on.
    if (!lookup)
        lookup = new LogoLookup();
    lookup->setPath((themeDirectory() + directoryName).toStdString());
    _logoDatabase.insert(directoryName, lookup);
    return lookup;
}

// Affects lookups made afterwards; those already cached stay as they are. No lock is taken, so set
// it before other threads ask for logos.
void ThemeHandler::setLogoLookupFactory(LogoLookupFactory factory)
{
    _logoLookupFactory = factory;
}

ThemeConf* ThemeHandler::createThemeConf(Properties* configuration)
{
    if (!configuration) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "createThemeConf() - invalid properties");
        return nullptr;
    }
    const QString name = stringOf(configuration, "configuration-name");
    // getPropertiesFile() locks the non-recursive _propertiesMutex, so this method must not be
    // called while that mutex is held.
    Properties* layout = getPropertiesFile(stringOf(configuration, "theme-conf-layout"));
    Properties* fonts = getPropertiesFile(stringOf(configuration, "theme-conf-fonts"));
    ThemeConf* conf = new ThemeConf(name);
    conf->loadLayout(layout);
    conf->loadFonts(fonts);
    return conf;
}

void ThemeHandler::findViewConfiguration(Properties* mainConfiguration, QHash<QString, QString>& target,
                                         QString configurationKey)
{
    if (!mainConfiguration)
        return;
    // With "streaming-playback-view-conf" as the key, the file name found is stored under
    // "orvik-video-playback-view-control", the name the control itself carries.
    const QString file = QString::fromLatin1(mainConfiguration->getString(configurationKey.toStdString(), "").c_str());
    if (!file.isEmpty())
        target.insert(_viewConfKeys.key(configurationKey), file);
}

void ThemeHandler::setThemeConfigurations(QList<AbstractViewControl*> controls)
{
    Properties* mainConfiguration = getPropertiesFile(QStringLiteral("theme-conf-main.properties"));

    // _defaultConf is set in both branches: getPropertiesFile() never returns null, so
    // createThemeConf() does not take its error path. Without a default file the views get a named
    // configuration with no layout or fonts loaded.
    const QString defaultFile = stringOf(mainConfiguration, "default-conf");
    if (!defaultFile.isEmpty())
        _defaultConf = createThemeConf(getPropertiesFile(defaultFile));
    else
        _defaultConf = new ThemeConf(QStringLiteral("uninitilized_default_theme"));
    _configurations.append(_defaultConf);

    QHash<QString, QString> viewFiles;
    for (const char* key : kConfigurationKeys)
        findViewConfiguration(mainConfiguration, viewFiles, QLatin1String(key));

    QHash<QString, ThemeConf*> configurations;
    for (auto it = _viewConfKeys.constBegin(); it != _viewConfKeys.constEnd(); ++it) {
        const QString file = viewFiles.value(it.key());
        // Views without a file of their own share the default pointer. It was appended to
        // _configurations once, before the loop, so the destructor deletes it once.
        ThemeConf* conf = _defaultConf;
        if (!file.isEmpty()) {
            conf = createThemeConf(getPropertiesFile(file));
            _configurations.append(conf);
        }
        configurations.insert(it.key(), conf);
    }

    for (AbstractViewControl* control : controls) {
        if (!control)
            continue;
        // Matching is by exact object name. A control with an unlisted name is logged and its
        // setThemeConf() is not called.
        ThemeConf* conf = configurations.value(control->objectName());
        if (conf)
            control->setThemeConf(conf);
        else
            errPrintfStyle(msSinceStart(), kSource, __LINE__, "theme not found for view: \"%s\"",
                           qUtf8Printable(control->objectName()));
    }
}

// The static maps outlive the instance, so they are cleared after their objects are deleted;
// otherwise a later getInstance() would hand out dangling pointers. Deleting the instance frees
// the configurations, so views must no longer use them.
void ThemeHandler::cleanup()
{
    qDeleteAll(_propertiesFiles);
    _propertiesFiles.clear();
    qDeleteAll(_logoDatabase);
    _logoDatabase.clear();
    delete _instance;
    _instance = nullptr;
}
