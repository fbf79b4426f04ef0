/*
 * Runs the process-wide engine: it opens the database, loads plug-in libraries, keeps options,
 * properties and built-in playlists, and shuts them down in a fixed order. getInstance with
 * directories builds the engine and calls open, which sets up tables, system properties, options
 * and plug-ins in that sequence. close flushes the pools, stores the options and closes the
 * plug-ins; the destructor frees the rest and also copes with an engine that was not closed.
 * Property writes reach listeners through notifyPropertyListeners, and parental control changes
 * reach cached members through optionChanged.
 */
#include "ContentEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "AudienceMonitor.h"
#include "CeClock.h"
#include "CeDb.h"
#include "CeDirectory.h"
#include "CeMutex.h"
#include "CeOauth.h"
#include "CeOauth2.h"
#include "CeResourceLoader.h"
#include "Logger.h"
#include "OptionHandler.h"
#include "ParentalControlOption.h"
#include "Playlist.h"
#include "PropertyListener.h"
#include "Reminder.h"
#include "StringUtils.h"
#include "Updater.h"
#include "Version.h"
#include "ce_dll.h"
#include "ruda_library.h"
#include "ruda_db.h"
#include "ruda_debug.h"
#include "ruda_file.h"
#include "ruda_time.h"

// Atomic, because threads look the engine up without taking a lock.
std::atomic<ContentEngine*> ContentEngine::_instance{nullptr};
// Never freed: favourites may be asked for on other threads while the process ends.
// Never destroyed: threads may still take it while the process exits.
CeMutex* ContentEngine::_favoriteMutex = new CeMutex();
CeMutex* ContentEngine::_reminderMutex = new CeMutex();
bool ContentEngine::_favoriteRestoreDone = false;
BuildVersion ContentEngine::buildVersion = {
    "20120514T1148Z",
    "Orvik_TV_for_SBTVD-HD_Dedarid_-_pid_KX47RW",
    "macx",
    "20121106T070800Z",
};

namespace {

// readProperty and writeProperty join these names into the SQL text, as SQL has no parameter for a
// table name; keys and values are bound instead.
const char* const systemTable = "system_string_property";
const char* const stringTable = "string_property";

const char* const schema[] = {
    // A reminder's row keeps its programme's title, start (seconds since
    // 1970) and service, which name the programme in any later guide.
    "CREATE TABLE IF NOT EXISTS avcontent (entry_id UNSIGNED INTEGER AUTOINCREMENT, content_id TEXT, "
    "reminder UNSIGNED INTEGER, title TEXT, description TEXT, start_time TEXT, end_time TEXT, plugin_id TEXT, "
    "service TEXT);",
    "CREATE TABLE IF NOT EXISTS favorite_program (title TEXT, favorited_time INTEGER);",
    "CREATE TABLE IF NOT EXISTS last_shown_service (name TEXT);",
    "CREATE TABLE IF NOT EXISTS system_string_property (key TEXT, value TEXT);",
    "CREATE TABLE IF NOT EXISTS string_property (key TEXT, value TEXT);",
};

// createTables writes these through setProperty, so they land in string_property in spite of the
// "system." prefix, and getSystemProperty does not find them.
const std::pair<const char*, const char*> propertyDefaults[] = {
    {"system.player_volume", "100"},
    {"system.player_mute", "false"},
    // Minutes before a programme's start at which its reminder fires.
    {"system.reminder_notification_time", "10"},
    {"esg_language", "fin"},
};

}

void ContentEngine::CeOptionListener::optionChanged(Option* option)
{
    _engine->optionChanged(option);
}

ContentEngine::ContentEngine()
    : _favoritePlaylist(nullptr)
    , _recommendedPlaylist(nullptr)
    , _downloadsPlaylist(nullptr)
    , _previewPlaylist(nullptr)
    , _lastShownPlaylist(nullptr)
    , _favoriteTitlesLoaded(false)
    , _closed(false)
    , _updater(nullptr)
    , _optionHandler(nullptr)
    , _parentalControlEnabled(false)
    , _parentalAge(0)
    , _pluginMutex(nullptr)
    , _audienceMonitor(nullptr)
    , _db(nullptr)
    , _optionListener(nullptr)
    , _propertyListenerMutex(new CeMutex())
    , _ownOptions(nullptr)
    , _parentalOption(nullptr)
{
    // Given to three of the playlists below; the preview playlist does not get it.
    Tag personal("catalog.personal", "Personal");

    _favoritePlaylist = new Playlist(FAVORITE_PLAYLIST_ID, nullptr, 0);
    _favoritePlaylist->setName("contentengine.playlist.favorite");
    _recommendedPlaylist = new Playlist(RECOMMENDED_PLAYLIST_ID, nullptr, 50);
    _recommendedPlaylist->setName("contentengine.playlist.recommended");
    _downloadsPlaylist = new Playlist(DOWNLOADS_PLAYLIST_ID, nullptr, 50);
    _downloadsPlaylist->setName("contentengine.playlist.downloads");
    _previewPlaylist = new Playlist(PREVIEW_PLAYLIST_ID, nullptr, 50);
    _previewPlaylist->setName("contentengine.playlist.preview");
    _favoritePlaylist->addTag(personal);
    _recommendedPlaylist->addTag(personal);
    _downloadsPlaylist->addTag(personal);

    _optionHandler = new OptionHandler();
    // Must exist before open runs, since registerOwnOptions attaches it to the parental control
    // option.
    _optionListener = new CeOptionListener(this);
    _pluginMutex = new CeMutex();
    // The built-in playlists are new: their favourite marks are restored again.
    _favoriteRestoreDone = false;
    // A new engine takes downloads again after an earlier one closed the cache.
    CeResourceLoader::reopen();
}

ContentEngine::~ContentEngine()
{
    // Freed without close: the loaders' threads must end before what their
    // callbacks reach (playlists, this engine) goes.
    CeResourceLoader::close();
    CeOauth::closeStore();
    CeOauth2::closeStore();
    // close leaves the database open, so properties can be read and written until this point.
    if (_db) {
        ruda_db_save(_db);
        ruda_db_close(_db);
    }
    // The debug file was this engine's data directory's.
    Logger::setDataDir("");
    delete _optionHandler;
    delete _updater;
    delete _audienceMonitor;
    delete _pluginMutex;
    delete _optionListener;
    delete _propertyListenerMutex;
    // The option and its group were passed on by pointer in registerOwnOptions, but the engine
    // made both and frees them.
    delete _parentalOption;
    delete _ownOptions;
    delete _favoritePlaylist;
    delete _recommendedPlaylist;
    delete _downloadsPlaylist;
    delete _previewPlaylist;
    // close takes the pools off both lists, so these loops matter for an engine freed without it.
    for (Pool* pool : _listPools)
        delete pool;
    for (Pool* pool : _clipPools)
        delete pool;
}

ContentEngine* ContentEngine::getInstance(const char* libraryDir, const char* dataDir)
{
    // The directories count only for the call that makes the engine; when one exists they are
    // ignored.
    if (ContentEngine* existing = _instance.load())
        return existing;
    auto* engine = new ContentEngine();
    // Published before open, so that code reached from there, such as a plug-in's ce_init, gets
    // this engine from getInstance instead of making a second one.
    _instance = engine;
    engine->open(libraryDir ? libraryDir : "", dataDir ? dataDir : "");
    return engine;
}

// An engine made here is not opened: it has no database, so property reads give an empty text and
// writes give false, and it has no plug-ins until they are loaded by a separate call.
ContentEngine* ContentEngine::getInstance()
{
    if (!_instance.load())
        _instance = new ContentEngine();
    return _instance.load();
}

// Null when there is no engine; unlike getInstance, this does not make one.
ContentEngine* ContentEngine::currentInstance()
{
    return _instance.load();
}

void ContentEngine::open(const char* libraryDir, const char* dataDir)
{
    bool created = false;
    // With an empty data directory _db stays null, and the property methods then work without
    // storage.
    if (*dataDir)
        _db = ceDbOpen(std::string(dataDir) + "/ce_db.dat", &created);
    if (_db)
        createTables(created);
    // The reminder thread outlives engines: it takes this one's lead time.
    if (Reminder* reminder = Reminder::existingInstance()) {
        // The property is in minutes and the offset in seconds: "10" gives 600. A missing or
        // non-numeric value gives 0, as strtol finds no digits.
        long minutes = std::strtol(getProperty("system.reminder_notification_time").c_str(), nullptr, 10);
        reminder->changeOffset(static_cast<int>(minutes) * 60);
    }
    // Rewritten at each opening, because loadPlugins without arguments and getUpdater read the
    // directories back from here.
    setSystemProperty("system.library_directory", libraryDir);
    setSystemProperty("system.data_directory", dataDir);
    // The debug log "ce_debug.log" lies in the data directory.
    Logger::setDataDir(dataDir);
    _optionHandler->initialize(dataDir);
    registerOwnOptions();
    // Plug-ins come last, so that the database, the properties and the options are in place when
    // their ce_init runs.
    loadPlugins(libraryDir, dataDir);
}

void ContentEngine::createTables(bool created)
{
    // Tables are made also for a sound file that lacks them; defaults only
    // for a new file, so the user's values survive every later start.
    for (const char* statement : schema)
        ruda_db_execute(_db, statement, nullptr);
    // A file of an earlier version lacks the reminder's service.
    bool hasService = false;
    CeDbResult columns;
    if (ruda_db_execute(_db, "PRAGMA table_info(avcontent);", columns.out()) == RUDA_OK) {
        while (columns.next())
            hasService = hasService || columns.text("name") == "service";
    }
    if (!hasService)
        ruda_db_execute(_db, "ALTER TABLE avcontent ADD COLUMN service TEXT;", nullptr);
    ruda_db_save(_db);
    if (!created)
        return;
    for (const auto& entry : propertyDefaults)
        setProperty(entry.first, entry.second);
}

void ContentEngine::registerOwnOptions()
{
    _ownOptions = new OptionGroup();
    _ownOptions->init("ContentEngine", "ContentEngine", "ContentEngine general options");
    _parentalOption = new ParentalControlOption();
    _parentalOption->init("ContentEngine");
    // Attached before loadOptions, so that the listener is in place when stored values are read.
    _parentalOption->addOptionListener(_optionListener);
    _ownOptions->addOption(_parentalOption);
    _optionHandler->addOptionGroup(_ownOptions);
    _optionHandler->loadOptions();
}

void ContentEngine::close()
{
    // A second call does nothing.
    if (_closed)
        return;
    // Pools go first, while the plug-ins they were made for and the built-in playlists still
    // exist.
    flushPools(true);
    _optionHandler->storeOptions();
    // Set before closePlugins, so that findPlugin and getPluginsOfType no longer hand out plug-ins
    // that are about to close.
    _closed = true;
    CeResourceLoader::close();
    closePlugins();
    // After the plug-ins, which may store their tokens as they close.
    CeOauth::closeStore();
    CeOauth2::closeStore();
    delete _favoritePlaylist;
    delete _recommendedPlaylist;
    delete _downloadsPlaylist;
    delete _previewPlaylist;
    // Cleared because the destructor deletes the same four pointers again, which does nothing on
    // null.
    _favoritePlaylist = nullptr;
    _recommendedPlaylist = nullptr;
    _downloadsPlaylist = nullptr;
    _previewPlaylist = nullptr;
    _lastShownPlaylist = nullptr;
}

// Without an engine this has no effect, as deleting null does nothing. The next getInstance makes
// a new engine.
void ContentEngine::freeInstance()
{
    delete _instance.load();
    _instance = nullptr;
}

// No database, a failed query and an unknown key all give an empty text, so a caller cannot tell
// them from a stored empty value.
std::string ContentEngine::readProperty(const char* table, const std::string& key)
{
    if (!_db)
        return std::string();
    CeDbResult rows;
    if (ceDbExecute(_db, std::string("SELECT value FROM ") + table + " WHERE key = ?;", {key}, rows.out()) != RUDA_OK ||
        !rows.next())
        return std::string();
    return rows.text("value");
}

bool ContentEngine::writeProperty(const char* table, const std::string& key, const std::string& value)
{
    if (!_db)
        return false;
    // The tables declare key as plain TEXT without a unique constraint, so the database cannot
    // choose between insert and update itself; the row is looked up first.
    CeDbResult rows;
    if (ceDbExecute(_db, std::string("SELECT value FROM ") + table + " WHERE key = ?;", {key}, rows.out()) != RUDA_OK)
        return false;
    int written;
    if (rows.rowCount() > 0)
        written = ceDbExecute(_db, std::string("UPDATE ") + table + " SET value = ? WHERE key = ?;", {value, key});
    else
        written = ceDbExecute(_db, std::string("INSERT INTO ") + table + " (key, value) VALUES (?, ?);", {key, value});
    // A value that was not stored must not be reported as stored.
    if (written != RUDA_OK)
        return false;
    // Listeners hear of a value only after it has been written and saved, on the thread that set
    // it.
    ruda_db_save(_db);
    notifyPropertyListeners(key, value);
    return true;
}

void ContentEngine::notifyPropertyListeners(const std::string& key, const std::string& value)
{
    std::vector<std::pair<std::string, PropertyListener*>> listeners;
    {
        // The list is copied so that listeners run without the lock and may add or remove
        // listeners themselves. One removed during the round is still called from the copy.
        CeMutexLocker lock(_propertyListenerMutex);
        listeners = _propertyListeners;
    }
    for (const auto& entry : listeners) {
        // The registered text may stand anywhere in the key: "player" hears both
        // "system.player_volume" and "system.player_mute", and an empty text hears each key.
        if (key.find(entry.first) != std::string::npos)
            entry.second->notifyPropertyChanged(key, value);
    }
}

std::string ContentEngine::getProperty(std::string key)
{
    return readProperty(stringTable, key);
}

bool ContentEngine::setProperty(std::string key, std::string value)
{
    return writeProperty(stringTable, key, value);
}

std::string ContentEngine::getSystemProperty(std::string key)
{
    return readProperty(systemTable, key);
}

bool ContentEngine::setSystemProperty(std::string key, std::string value)
{
    return writeProperty(systemTable, key, value);
}

// Works just like setProperty: a value already stored is replaced, not kept.
bool ContentEngine::initializeProperty(std::string key, std::string value)
{
    return writeProperty(stringTable, key, value);
}

std::vector<std::string> ContentEngine::getPropertyKeys()
{
    return {};
}

std::vector<std::string> ContentEngine::getSystemPropertyKeys()
{
    return {};
}

void ContentEngine::addPropertyListener(std::string keyText, PropertyListener* listener)
{
    if (!listener)
        return;
    CeMutexLocker lock(_propertyListenerMutex);
    _propertyListeners.emplace_back(std::move(keyText), listener);
}

// Drops each entry of this listener, whatever key text it was registered with.
void ContentEngine::removePropertyListener(PropertyListener* listener)
{
    CeMutexLocker lock(_propertyListenerMutex);
    _propertyListeners.erase(std::remove_if(_propertyListeners.begin(), _propertyListeners.end(),
                                            [listener](const std::pair<std::string, PropertyListener*>& entry) {
                                                return entry.second == listener;
                                            }),
                             _propertyListeners.end());
}

std::vector<OptionGroup*>* ContentEngine::getOptions()
{
    return _optionHandler ? _optionHandler->getOptions() : nullptr;
}

bool ContentEngine::addOptionGroup(OptionGroup* group)
{
    return _optionHandler && _optionHandler->addOptionGroup(group);
}

bool ContentEngine::loadOptionValues(OptionGroup* group)
{
    return _optionHandler && _optionHandler->loadOptionValues(group);
}

bool ContentEngine::storeOptionValues()
{
    return _optionHandler && _optionHandler->storeOptions();
}

void ContentEngine::loadPluginOptions()
{
    for (Plugin* plugin : getPlugins()) {
        std::vector<OptionGroup*>* groups = plugin->getOptions();
        if (!groups)
            continue;
        for (OptionGroup* group : *groups) {
            // The group is registered first and then given its stored values.
            addOptionGroup(group);
            loadOptionValues(group);
        }
    }
}

// Answers from the members that optionChanged keeps, without asking the option. A caller that
// wants only the status may pass null for age.
bool ContentEngine::getParentalControlStatus(int* age)
{
    if (age)
        *age = _parentalAge;
    return _parentalControlEnabled;
}

void ContentEngine::optionChanged(Option* option)
{
    // Other options are ignored. The isOptionGroup test is also what makes the static_cast below
    // valid.
    if (!option || option->getId() != "contentengine.option.parentalcontrol.id" || !option->isOptionGroup())
        return;
    for (Option* member : *static_cast<OptionGroup*>(option)->getOptions()) {
        if (member->getId() == "contentengine.option.parentalcontrol.enabled.id")
            _parentalControlEnabled = member->getBooleanValue();
        else if (member->getId() == "contentengine.option.parentalcontrol.age.id")
            _parentalAge = member->getIntegerValue();
    }
}

std::vector<Plugin*> ContentEngine::loadPlugins()
{
    std::string libraryDir = getSystemProperty("system.library_directory");
    std::string dataDir = getSystemProperty("system.data_directory");
    return loadPlugins(libraryDir.c_str(), dataDir.c_str());
}

std::vector<Plugin*> ContentEngine::loadPlugins(const char* libraryDir, const char* dataDir)
{
    // Each load replaces the monitor, so a pointer from an earlier getAudienceMonitor call must
    // not be used after it.
    delete _audienceMonitor;
    _audienceMonitor = new AudienceMonitor();
    CeDirectory directory(libraryDir ? libraryDir : "");
    for (; directory.hasMore(); directory.next()) {
        if (!directory.isDll())
            continue;
        // Libraries without the entry (the middleware's plug-ins share the
        // directory) are never opened, so none of their code runs here.
        int exports = ruda_library_exports(directory.getFullPath().c_str(), "ce_init");
        if (exports < 0)
            ruda_debug_log_category(RUDA_DEBUG_INFO, "engine: %s is not a library; skipped",
                                    directory.getFullPath().c_str());
        // Just 1 means that the entry is there; the negative results logged above are skipped here
        // too.
        if (exports != 1)
            continue;
        void* library = nullptr;
        if (!ce_dll_open(directory.getFullPath().c_str(), &library)) {
            ruda_debug_log_category(RUDA_DEBUG_INFO, "engine: %s does not load", directory.getFullPath().c_str());
            continue;
        }
        void* entry = nullptr;
        Plugin* plugin = nullptr;
        // dlsym-style lookups give an untyped pointer; the cast fixes the contract that ce_init
        // takes nothing and returns a Plugin pointer, null when it has none to offer.
        if (ce_dll_sym(library, "ce_init", &entry))
            plugin = reinterpret_cast<Plugin* (*)()>(entry)();
        // A library that gave a plug-in stays open, since the plug-in's code lies in it; otherwise
        // nothing needs the library and it is closed.
        if (plugin)
            _plugins.push_back(plugin);
        else
            ce_dll_close(library);
    }
    directory.close();
    // Holds all the plug-ins the engine has at this point, those of earlier loads included.
    return _plugins;
}

// Loads the libraries in spite of its name; the overload without arguments only copies the present
// list.
std::vector<Plugin*> ContentEngine::getPlugins(const char* libraryDir, const char* dataDir)
{
    return loadPlugins(libraryDir, dataDir);
}

std::vector<Plugin*> ContentEngine::getPlugins()
{
    return _plugins;
}

std::vector<Plugin*> ContentEngine::getPluginsOfType(Plugin::PluginType type)
{
    std::vector<Plugin*> found;
    CeMutexLocker lock(_pluginMutex);
    // A closed engine gives none, even while closePlugins is still working through the list.
    if (_closed)
        return found;
    for (Plugin* plugin : _plugins) {
        if (plugin->getType() == type)
            found.push_back(plugin);
    }
    return found;
}

Plugin* ContentEngine::findPlugin(std::string id)
{
    CeMutexLocker lock(_pluginMutex);
    if (_closed)
        return nullptr;
    for (Plugin* plugin : _plugins) {
        if (plugin->getId() == id)
            return plugin;
    }
    return nullptr;
}

// Each plug-in is taken from the list under the lock and closed without it:
// a close joins the plug-in's threads, which may be waiting for the lock to
// ask for the plug-ins (they then get none, the engine being closed).
void ContentEngine::closePlugins()
{
    for (;;) {
        Plugin* plugin = nullptr;
        {
            CeMutexLocker lock(_pluginMutex);
            if (_plugins.empty())
                return;
            plugin = _plugins.front();
            // Taking the front entry closes plug-ins in the order they were loaded, and none
            // twice.
            _plugins.erase(_plugins.begin());
        }
        plugin->close();
    }
}

void ContentEngine::update()
{
    for (Plugin* plugin : getPlugins())
        plugin->update();
}

void ContentEngine::flush()
{
    for (Plugin* plugin : getPlugins())
        plugin->flush();
}

std::vector<Plugin*> ContentEngine::loadStaticLibraries()
{
    return std::vector<Plugin*>(1, nullptr);
}

// Made at the first call with the data directory stored by then, and kept until the engine is
// destroyed; later changes to that property do not reach it.
Updater* ContentEngine::getUpdater()
{
    if (!_updater)
        _updater = new Updater(getSystemProperty("system.data_directory"));
    return _updater;
}

// The device property is read again at each call, so the monitor follows its changes. The result
// is null until plug-ins have been loaded once.
AudienceMonitor* ContentEngine::getAudienceMonitor()
{
    if (_audienceMonitor)
        _audienceMonitor->setParameter("dev_id", getProperty("dev_id"));
    return _audienceMonitor;
}

void ContentEngine::notifyFileSizeChanged(std::string name)
{
    CeResourceLoader::resourceFileSizeChanged(name);
}

// The engine records the pool in the list for its type, which flushPools later walks. A type other
// than these two gives null and creates nothing.
Pool* ContentEngine::createPool(Plugin* plugin, poolType type)
{
    if (type != POOL_TYPE_CLIP && type != POOL_TYPE_LIST)
        return nullptr;
    Pool* pool = new Pool(plugin, type);
    (type == POOL_TYPE_CLIP ? _clipPools : _listPools).push_back(pool);
    return pool;
}

void ContentEngine::flushPools(bool close)
{
    if (close) {
        // List pools first: their closing decides which clips the clip pools keep.
        for (std::vector<Pool*>* pools : {&_listPools, &_clipPools}) {
            while (!pools->empty()) {
                // Taken off the list before it is closed. The loop holds no iterator, so a change
                // to the list during the close cannot break it.
                Pool* pool = pools->back();
                pools->pop_back();
                pool->close(true);
            }
        }
        return;
    }
    // Without close the pools stay listed and are only asked to save.
    for (Pool* pool : _listPools)
        pool->save(false);
    for (Pool* pool : _clipPools)
        pool->save(false);
}

BuildVersion* ContentEngine::getVersion()
{
    return &buildVersion;
}

std::string ContentEngine::getVersionString()
{
    return Version::getVersionString();
}

std::string ContentEngine::getTime(bool)
{
    // Starts as an empty text, which is what the caller gets if the conversion writes nothing.
    char text[RUDA_DATE_TIME_STR_SIZE] = "";
    ruda_time_to_date_time_str(CeClock::now(), text, sizeof text);
    return text;
}

std::time_t ContentEngine::getTimeI(bool)
{
    return CeClock::now();
}

ContentEngine::AvProperties ContentEngine::getProperties()
{
    _avProperties = {"dut", "fin", "HIGH", "OFF"};
    return _avProperties;
}

// The leading :: picks the free function; without it the name would resolve to this method, which
// would call itself without end.
void ContentEngine::tokenize(std::string text, std::vector<std::string>* out, std::string delimiters)
{
    ::tokenize(std::move(text), out, std::move(delimiters));
}

std::vector<std::string> ContentEngine::loadProfileNames(std::string directory)
{
    // A result other than 0 is taken as "not there": the directory is then created.
    if (ruda_file_exists(directory.c_str()) != 0) {
        ruda_file_path_create((directory + "/").c_str());
        ruda_file_t file{};
        // Opening for writing and closing at once leaves an empty file, so a newly made directory
        // already yields one name, "Global.location".
        if (ruda_file_open(&file, (directory + "/Global.location").c_str(), "w") == RUDA_OK)
            ruda_file_close(&file);
    }
    std::vector<std::string> names;
    for (CeDirectory walk(directory); walk.hasMore(); walk.next()) {
        // The text may stand anywhere in the name, so "Home.location.old" counts too. Names are
        // returned with their ending, and directories are left out.
        if (walk.isRegular() && walk.getName().find(".location") != std::string::npos)
            names.push_back(walk.getName());
    }
    return names;
}
