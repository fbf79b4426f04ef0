#pragma once

#include <atomic>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "OptionListener.h"
#include "Plugin.h"
#include "Pool.h"

class AudienceMonitor;
class AvContent;
class CeMutex;
class Clip;
class OptionGroup;
class OptionHandler;
class ParentalControlOption;
class Playlist;
class Program;
class PropertyListener;
class Provider;
class Service;
class Tag;
class Updater;
struct ruda_db;

// Fixed texts of this build.
struct BuildVersion {
    std::string buildTime;
    std::string buildId;
    std::string platform;
    std::string timestamp;
};

// The process-wide facade of the content engine: its property database
// "ce_db.dat", its options, the loaded content plug-ins, the built-in
// playlists and the content queries over the plug-ins.
class ContentEngine {
public:
    struct AvProperties {
        std::string audioLanguage;
        std::string subtitleLanguage;
        std::string videoQuality;
        std::string subtitleMode;
    };

    // Forwards option changes to the engine.
    class CeOptionListener : public OptionListener {
    public:
        explicit CeOptionListener(ContentEngine* engine) : _engine(engine) {}
        virtual ~CeOptionListener() {}
        void optionChanged(Option* option) override;

    private:
        ContentEngine* _engine;
    };

    // Ids of the built-in playlists.
    enum {
        FAVORITE_PLAYLIST_ID = 1000,
        RECOMMENDED_PLAYLIST_ID = 1001,
        DOWNLOADS_PLAYLIST_ID = 1002,
        PREVIEW_PLAYLIST_ID = 1003
    };

    // Life cycle. The first call with directories creates and opens the
    // engine; later calls return it. Without an instance, the call without
    // arguments makes a bare engine (no database, options or plug-ins).
    static ContentEngine* getInstance(const char* libraryDir, const char* dataDir);
    static ContentEngine* getInstance();
    // The instance, or null when there is none; never makes one. For code on
    // other threads that must not bring a bare engine into being.
    static ContentEngine* currentInstance();
    // Closes pools, options, resource loaders and plug-ins; once only.
    void close();
    static void freeInstance();

    // Properties of "ce_db.dat".
    std::string getProperty(std::string key);
    bool setProperty(std::string key, std::string value);
    std::string getSystemProperty(std::string key);
    bool setSystemProperty(std::string key, std::string value);
    bool initializeProperty(std::string key, std::string value);
    std::vector<std::string> getPropertyKeys();
    std::vector<std::string> getSystemPropertyKeys();
    // The text is matched anywhere in the written key. A null listener is ignored.
    void addPropertyListener(std::string keyText, PropertyListener* listener);
    // Every registration of the listener; for a listener that goes away.
    void removePropertyListener(PropertyListener* listener);

    // Options.
    std::vector<OptionGroup*>* getOptions();
    bool addOptionGroup(OptionGroup* group);
    bool loadOptionValues(OptionGroup* group);
    bool storeOptionValues();
    void loadPluginOptions();
    bool getParentalControlStatus(int* age);
    void optionChanged(Option* option);

    // Plug-ins.
    std::vector<Plugin*> loadPlugins();
    std::vector<Plugin*> loadPlugins(const char* libraryDir, const char* dataDir);
    std::vector<Plugin*> getPlugins(const char* libraryDir, const char* dataDir);
    std::vector<Plugin*> getPlugins();
    std::vector<Plugin*> getPluginsOfType(Plugin::PluginType type);
    Plugin* findPlugin(std::string id);
    void closePlugins();
    void update();
    void flush();
    std::vector<Plugin*> loadStaticLibraries();

    // Services for other parts.
    Updater* getUpdater();
    AudienceMonitor* getAudienceMonitor();
    void notifyFileSizeChanged(std::string name);
    Pool* createPool(Plugin* plugin, poolType type);
    void flushPools(bool close);
    BuildVersion* getVersion();
    static std::string getVersionString();
    std::string getTime(bool utc);
    std::time_t getTimeI(bool utc);
    AvProperties getProperties();
    void tokenize(std::string text, std::vector<std::string>* out, std::string delimiters);
    std::vector<std::string> loadProfileNames(std::string directory);

    // Services of the active broadcast plug-ins, in channel order.
    std::vector<Service*> getServices(std::vector<Plugin*> plugins, std::vector<std::string> tags);
    std::vector<Service*> sortServices(std::vector<Service*> services, bool unused, bool audioLast);
    Service* getFirstService();
    void setLastShownService(Service* service);
    Service* getLastShownService();

    // Playlists of the active streaming plug-ins and the built-ins.
    std::vector<Playlist*> getPlaylists(std::vector<Plugin*> plugins, std::vector<std::string> tags);
    Playlist* getPlaylist(std::string name);
    std::vector<Playlist*> getPlaylists(std::vector<Tag*> tags);
    void setLastShownPlaylist(Playlist* playlist);
    Playlist* getLastShownPlaylist();
    void setLastShownClip(Clip* clip);
    Clip* getLastShownClip();
    std::string createFriendlyUri(std::string uri);

    // Catalogue and provider tags (owned by their playlists).
    std::vector<Tag*> getTags(std::string text);
    std::vector<Tag*> getCatalogs();
    std::vector<Tag*> getProviders();
    std::vector<Provider*> getProviderObjects();

    // Favourite programmes, by title.
    bool isFavoriteProgram(Program* program);
    void setFavoriteProgram(Program* program, bool on);
    std::vector<Program*> getFavoritePrograms();

    // Stored programme reminders.
    void dbInsertReminder(AvContent* content, bool on);
    void removeReminders(Plugin* plugin);
    // The plug-in's programmes are about to go (a channel search): they
    // leave the reminded list; their stored rows stay for updateReminders.
    void forgetReminders(Plugin* plugin);
    // Arms the plug-in's stored reminders whose programmes it holds now;
    // called again as programmes arrive, each is armed once.
    std::vector<AvContent*>* updateReminders(Plugin* plugin);
    bool isReminder(AvContent* content);
    void dbDeleteAvcontent(unsigned int contentId);

    ContentEngine(const ContentEngine&) = delete;
    ContentEngine& operator=(const ContentEngine&) = delete;

private:
    ContentEngine();
    ~ContentEngine();

    void open(const char* libraryDir, const char* dataDir);
    void createTables(bool created);
    void registerOwnOptions();
    std::string readProperty(const char* table, const std::string& key);
    bool writeProperty(const char* table, const std::string& key, const std::string& value);
    void notifyPropertyListeners(const std::string& key, const std::string& value);
    void loadFavoriteTitles();
    std::vector<Playlist*> streamingPlaylists();
    std::vector<Playlist*> builtInPlaylistsForTags();
    void restoreFavorite(Playlist* playlist);

    AvProperties _avProperties;
    std::vector<Plugin*> _plugins;
    std::vector<AvContent*> _reminders;
    Playlist* _favoritePlaylist;
    Playlist* _recommendedPlaylist;
    Playlist* _downloadsPlaylist;
    Playlist* _previewPlaylist;
    Playlist* _lastShownPlaylist;
    std::vector<Pool*> _clipPools;
    std::vector<Pool*> _listPools;
    std::vector<std::string> _favoriteTitles;
    bool _favoriteTitlesLoaded;
    bool _closed;
    Updater* _updater;
    OptionHandler* _optionHandler;
    // Set on the GUI thread, read by players and views on any thread.
    std::atomic<bool> _parentalControlEnabled;
    std::atomic<int> _parentalAge;
    CeMutex* _pluginMutex;
    AudienceMonitor* _audienceMonitor;
    ruda_db* _db;
    CeOptionListener* _optionListener;
    std::vector<std::pair<std::string, PropertyListener*>> _propertyListeners;
    CeMutex* _propertyListenerMutex;
    // The engine's own option group and its parental-control group.
    OptionGroup* _ownOptions;
    ParentalControlOption* _parentalOption;

    // Read by other threads through currentInstance.
    static std::atomic<ContentEngine*> _instance;
    static CeMutex* _favoriteMutex;
    // Guards the reminded list: armed from the plug-in's threads.
    static CeMutex* _reminderMutex;
    static BuildVersion buildVersion;
    // Once set, getPlaylist no longer restores the favourite mark of this
    // engine's built-ins; each new engine clears it.
    static bool _favoriteRestoreDone;
};
