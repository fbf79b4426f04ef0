#pragma once

#include <atomic>
#include <ctime>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "BroadcastPlugin.h"
#include "CeMutex.h"
#include "CeThread.h"
#include "CeTimer.h"
#include "OptionListener.h"
#include "PluginListener.h"
#include "PropertyListener.h"
#include "velk_attribute.h"
#include "velk_callback.h"
#include "velk_discover.h"

class BroadcastPlayer;
class BroadcastProvider;
class BroadcastRecorder;
class CeRecommendationUpdater;
class Option;
class OptionGroup;
class ProgramChangedNotifier;
class ProgramImpl;
class ServiceImpl;
struct velk_device;

// The content engine's plug-in for ISDB-T reception through the middleware:
// start-up and shut-down, middleware events and the provider, channel scans
// by location, services and programmes, programme updates and programme-change
// notifications.
//
// Threads that enter it: the engine's caller (the GUI thread), the
// middleware's callback thread (_mw_event), the programme updater, and the
// threads of the notification timer and of the programme-change notifier.
// Locks, when nested, in this order: list lock, notifier lock, a service's
// lock, pending lock, listener lock. The discover lock is taken before any of
// them; the closing lock guards only the closing flag.
class BroadcastPluginImpl : public BroadcastPlugin, public PluginListener, public TimerListener, public PropertyListener {
public:
    class BroadcastOptionListener : public OptionListener {
    public:
        explicit BroadcastOptionListener(BroadcastPluginImpl* plugin) : _plugin(plugin) {}
        void optionChanged(Option* option) override;

    private:
        BroadcastPluginImpl* _plugin;
    };

    // Refreshes the programme lists on a thread of its own, one pass per start.
    class ProgramUpdater : public CeThread {
    public:
        explicit ProgramUpdater(BroadcastPluginImpl* owner) : _owner(owner) {}
        // Waits for a running pass.
        ~ProgramUpdater() override;
        void run(void* argument) override;
        void setEnabled(bool enabled);
        bool isEnabled() const { return _enabled; }
        // Starts a pass unless disabled; a request while one runs makes it run once more.
        void requestPass();
        // Disables and waits for a running pass to end.
        void stopAndWait();

    private:
        BroadcastPluginImpl* _owner;
        std::atomic<bool> _busy{false};
        std::atomic<bool> _again{false};
        std::atomic<bool> _enabled{true};
        CeMutex _stateLock;
        CeMutex _threadLock;
    };

    // One queued programme update: the service and a copy of its new programmes.
    struct UpdateData {
        Service* service;
        std::vector<Program*> programs;
    };

    // Made on the first call; the same object until close destroys it.
    static BroadcastPluginImpl* getInstance();

    void close() override;
    PluginType getType() override;
    std::string getName() override;
    std::string getId() override;
    bool init() override;
    bool init(const char* dataDir, const char* libDir) override;
    std::vector<OptionGroup*>* getOptions() override;
    Player* createPlayer(AvContent* content, void* window, PlayerListener* listener) override;
    int getPlayerType(AvContent* content) override;
    void update() override;
    void flush() override;
    bool discover(std::string name, bool incremental) override;
    bool discover_cancel() override;
    bool requestDiscover(std::string name, bool incremental) override;
    std::vector<Service*> getServices() override;
    std::vector<Program*> getPrograms() override;
    Program* getProgram(int id) override;
    std::vector<Program*> search(std::vector<std::string> words) override;
    Recorder* getRecorder() override;
    void setPlayableStatus(Service* service) override;
    void updateFavoritePlaylist(Playlist* favorites) override;
    void allowUpdates() override;
    std::map<std::string, std::string> getCountriesAndFlags() override;
    std::vector<Program*> getProgramsWithTitles(std::vector<std::string> titles) override;
    std::string getPreferredAudioLanguage() override;
    std::string getPreferredSubtitleLanguage() override;
    std::vector<Device*> getDevices() override;
    void esgUpdateEnable(bool enable) override;
    bool discover(const velk_scan_configuration* configuration, bool incremental) override;
    virtual std::vector<Service*> getConflicting(Service* service);

    // Faces of the listener interfaces.
    void notifyPlayer(Plugin* plugin, bool started, bool error) override;
    // Queues the update; the caller keeps its vector.
    void notifyProgramUpdate(Plugin* plugin, Service* service, std::vector<Program*>* programs) override;
    // The notification timer's thread: sends the oldest queued update.
    void timerExpired(CeTimer* timer, void* cookie) override;
    void notifyPropertyChanged(std::string key, std::string value) override;

    // The middleware's callback thread.
    static void _mw_event(velk_event_data* event, void* user);

    Service* getService(std::string name);
    void updateServiceList();
    // Starts a programme refresh pass.
    void updateProgramList();
    // One refresh pass on the caller's thread (the body of the updater's pass).
    void updatePrograms();

    // Attribute readers; a failed read gives "", 0, false or an empty list.
    static std::string getStringAttribute(const velk_esg_object* object, int attribute);
    static int getIntAttribute(const velk_esg_object* object, int attribute);
    static bool getBoolAttribute(const velk_esg_object* object, int attribute);
    static std::vector<int> getIntArrayAttribute(const velk_esg_object* object, int attribute);
    // The object's feeds; empty when the middleware cannot list them.
    static std::vector<velk_esg_object> getFeeds(const velk_esg_object* object);

    // "scan_conf.txt" and the location files.
    static void tokenize(std::string text, std::vector<std::string>* out, std::string delimiters);
    bool loadEsgLanguages(std::string path);
    std::vector<std::string> loadLocationFileNames();
    void loadScanConfiguration(std::string path);

    // Whether the logical-channel-number order puts a before b.
    static bool logicalChannelNumberSorter(Service* a, Service* b);
    // The age of a rating attribute: "L" 0, "10" to "18" their ages (content
    // letters after them are not ages), nothing -1 (not rated).
    static int parseParentalRating(const std::string& text);
    static bool sortProgramsByTime(Program* a, Program* b);

    static const int kEventIds[25];

    // A player being destroyed stops being the current one.
    void forgetPlayer(BroadcastPlayer* player);

private:
    friend class ProgramUpdater;
    friend class BroadcastPlayer;

    BroadcastPluginImpl();
    ~BroadcastPluginImpl() override;

    bool isClosing();
    void optionChanged(Option* option);
    void playerOptionChanged(const std::string& id);
    void setVelkProperty(const std::string& key, const std::string& value);
    void buildOptions();
    Option* makeBooleanOption(const char* id, const char* description, bool value);
    Option* makeLanguageOption(const char* id, const char* description);
    void loadLocations();

    // Middleware events and the provider (callback thread).
    void onEvent(velk_event_data* event);
    void receiverReady();
    bool fetchProviders();
    BroadcastProvider* firstProvider();
    bool init_provider();
    bool providerActivate(BroadcastProvider* provider);
    void initializeRecorder();
    void activationTail(bool afterScan);
    void scanProgress(velk_event_data* event);
    void scanFinished(velk_event_data* event);
    // The names a scan event adds to those reported before in this scan:
    // the middleware's events carry every name found so far, the listeners
    // add up what each report found.
    std::vector<std::string> newScanNames(const velk_event_data* event);

    // Services and programmes.
    std::vector<Service*> getMwServices();
    void deleteServices();

    // Programme updates.
    // True when the service's events were read through.
    void updateChangedPrograms(std::vector<Program*>* fresh);
    bool updateProgramList(ServiceImpl* service, std::vector<Program*>* fresh);
    void discardPendingUpdates();
    // After a refused scan: the watches and queued notifications that the
    // attempt dropped are made again, and a refresh pass runs.
    void resumeProgramUpdates();

    static BroadcastPluginImpl* instance_;
    // Set by the user's first scan request; cleared when the plug-in closes.
    static std::atomic<bool> isOrderedByUI;

    std::atomic<bool> _closing;
    CeMutex _closingLock;
    std::atomic<bool> _subtitlesEnabled;
    velk_handle _handle;
    std::map<int, ProgramImpl*> _programMap;
    // The events version each service was last read through at (list lock).
    std::map<ServiceImpl*, uint32_t> _eventsVersions;
    std::vector<BroadcastProvider*> _providers;
    // Providers replaced by a later fetch; the recorder may still name their records.
    std::vector<BroadcastProvider*> _retiredProviders;
    CeMutex _providerLock;
    bool _serviceListValid;
    std::atomic<bool> _receiverReady;
    CeMutex _listLock;
    std::vector<ServiceImpl*> _ownServices;
    Playlist* _favorites;

    CeTimer* _notificationTimer;
    std::list<UpdateData*> _pendingUpdates;
    CeMutex _pendingLock;
    std::time_t _nextNotificationTime;

    std::vector<std::string> _esgLanguages;
    OptionGroup* _optionGroup;
    std::vector<Option*> _ownedOptions;
    Option* _audioLanguageOption;
    Option* _subtitleLanguageOption;
    Option* _locationOption;
    CeRecommendationUpdater* _recommendationUpdater;

    std::vector<std::string> _locationNames;
    std::map<std::string, std::string> _countryFlags;
    std::map<std::string, velk_scan_configuration*> _scanConfigurations;
    velk_scan_configuration* _chosenConfiguration;
    CeMutex _discoverLock;
    // Names of the running scan already reported (its events' thread).
    std::atomic<unsigned> _scanNamesReported{0};

    ProgramChangedNotifier* _programChangedNotifier;
    std::vector<Device*> _devices;
    velk_device* _deviceRecords;
    BroadcastOptionListener* _optionListener;
    ProgramUpdater* _programUpdater;
    // The player most recently made; option changes reach it.
    BroadcastPlayer* _currentPlayer = nullptr;
    CeMutex _playerLock;
    // Made in init, deleted in close.
    BroadcastRecorder* _recorder = nullptr;
};

extern "C" Plugin* ce_init();
