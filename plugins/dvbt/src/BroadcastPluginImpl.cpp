// The plug-in entry, the object's life (construction, init, close), its
// options and the properties it hands to the middleware.
#include "BroadcastPluginImpl.h"

#include <algorithm>

#include "BroadcastDataDirectory.h"
#include "BroadcastPlayer.h"
#include "BroadcastProvider.h"
#include "BroadcastRecorder.h"
#include "CeProperties.h"
#include "CeRecommendationUpdater.h"
#include "ContentEngine.h"
#include "Device.h"
#include "Option.h"
#include "OptionGroup.h"
#include "ProgramChangedNotifier.h"
#include "ProgramImpl.h"
#include "ServiceImpl.h"
#include "ruda_debug.h"
#include "ruda_mem.h"
#include "velk_device.h"
#include "velk_init.h"
#include "velk_player.h"
#include "velk_property.h"

namespace {

// Builds the plug-in object, starts the middleware, publishes the options and takes everything
// down again. Construction makes the helpers, init starts the middleware, then makes the recorder
// and the options, and only then lets updates in. A changed option travels from the option
// listener to optionChanged, which passes it to the middleware as a property, keeps it as a flag
// or picks a scan configuration, and then tells the current player. Closing stops event delivery
// and the worker threads before freeing what they use, and ends by deleting the object itself.
const char* const kOptionHideRadio = "settings.option.id.hide.radio";
const char* const kOptionHideProtected = "settings.option.id.hide.protected";
const char* const kOptionEnableSubtitles = "settings.option.id.enable.subtitles";
const char* const kOptionEsgLanguage = "settings.option.id.esg.language";
const char* const kOptionAudioLanguage = "settings.option.id.audio.language";
const char* const kOptionSubtitleLanguage = "settings.option.id.subtitle.language";
const char* const kOptionLocation = "settings.option.id.location";
const char* const kRecordAllAudio = "record.all.audio.channels";
const char* const kOptionOwner = "BC_PLUGIN_OPTIONS";

// The languages offered when "scan_conf.txt" names none (repeats as listed).
const char* const kBuiltInLanguages[] = {
    "aar", "abk", "afr", "sqi", "amh", "ara", "hye", "asm", "ave", "aym", "aze", "bak", "eus", "bel", "ben", "bih",
    "bis", "bod", "bos", "bre", "bul", "mya", "cat", "ces", "cha", "che", "zho", "chu", "chv", "cor", "cos", "cym",
    "ces", "dan", "deu", "ger", "dut", "dzo", "ell", "eng", "epo", "est", "eus", "fao", "fas", "fij", "fin", "fra",
    "fry", "kat", "deu", "gla", "gle", "glg", "glv", "ell", "grn", "guj", "hau", "heb", "her", "hin", "hmo", "hrv",
    "hun", "hye", "isl", "ido", "iku", "ile", "ina", "ind", "ipk", "isl", "ita", "jav", "jpn", "kal", "kan", "kas",
    "kat", "kaz", "khm", "kik", "kin", "kir", "kom", "kor", "kua", "kur", "lao", "lat", "lav", "lim", "lin", "lit",
    "ltz", "mkd", "mah", "mal", "mri", "mar", "msa", "mkd", "mlg", "mlt", "mol", "mon", "mri", "msa", "mya", "nau",
    "nav", "nbl", "nde", "ndo", "nep", "nld", "nor", "nno", "nob", "nya", "oci", "ori", "orm", "oss", "pan", "fas",
    "pli", "pol", "por", "pus", "que", "roh", "ron", "run", "rus", "sag", "san", "srp", "hrv", "sin", "slk", "slv",
    "sme", "smo", "sna", "snd", "som", "sot", "spa", "sqi", "srd", "srp", "ssw", "sun", "swa", "swe", "tah", "tam",
    "tat", "tel", "tgk", "tgl", "tha", "bod", "tir", "ton", "tsn", "tso", "tuk", "tur", "twi", "uig", "ukr", "urd",
    "uzb", "vie", "vol", "cym", "wln", "wol", "xho", "yid", "yor", "zha", "zho", "zul",
};
// Breaks the build when an entry is added or dropped without changing the count, so the list
// cannot shift unnoticed.
static_assert(sizeof kBuiltInLanguages / sizeof kBuiltInLanguages[0] == 188, "the built-in language list");

// Must also appear in the built-in list, because it is set as the value of options that offer just
// that list.
const char* const kDefaultLanguage = "fin";

}

// The same table drives registration in init and removal in close, so an id added here gets both.
// It also needs a case in onEvent, which ignores ids it does not know.
const int BroadcastPluginImpl::kEventIds[25] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                14, 15, 19, 22, 23, 24, 25, 32, 38, 39, 40, 41};

BroadcastPluginImpl* BroadcastPluginImpl::instance_ = nullptr;
std::atomic<bool> BroadcastPluginImpl::isOrderedByUI{false};

extern "C" Plugin* ce_init()
{
    return BroadcastPluginImpl::getInstance();
}

BroadcastPluginImpl* BroadcastPluginImpl::getInstance()
{
    if (!instance_)
        instance_ = new BroadcastPluginImpl;
    return instance_;
}

// The recorder, the notification timer and the options are not made here but in init, so they stay
// null until then; close has to cope with an object that was never initialised.
BroadcastPluginImpl::BroadcastPluginImpl()
    : _closing(false)
    , _subtitlesEnabled(false)
    , _handle(nullptr)
    , _serviceListValid(true)
    , _receiverReady(false)
    , _favorites(nullptr)
    , _notificationTimer(nullptr)
    , _nextNotificationTime(-1)
    , _optionGroup(nullptr)
    , _audioLanguageOption(nullptr)
    , _subtitleLanguageOption(nullptr)
    , _locationOption(nullptr)
    , _recommendationUpdater(nullptr)
    , _chosenConfiguration(nullptr)
    , _programChangedNotifier(nullptr)
    , _deviceRecords(nullptr)
    , _optionListener(nullptr)
    , _programUpdater(nullptr)
{
    // Offline from the start, without telling anyone.
    _state = PLUGIN_OFFLINE;
    _name = "Broadcast Plugin";
    _recommendationUpdater = new CeRecommendationUpdater(this, AvContent::AV_TYPE_PROGRAM);
    _optionListener = new BroadcastOptionListener(this);
    _programChangedNotifier = new ProgramChangedNotifier;
    _programUpdater = new ProgramUpdater(this);
}

// The scan configurations are owned by the map and freed here, after close has finished;
// _chosenConfiguration merely points at one of them.
BroadcastPluginImpl::~BroadcastPluginImpl()
{
    for (auto& entry : _scanConfigurations)
        delete entry.second;
}

Plugin::PluginType BroadcastPluginImpl::getType()
{
    return BROADCAST_PLUGIN;
}

std::string BroadcastPluginImpl::getName()
{
    return "Broadcast Plugin";
}

std::string BroadcastPluginImpl::getId()
{
    return "BC_PLUGIN";
}

// Lets the event callback drop events from the moment close has set the flag.
bool BroadcastPluginImpl::isClosing()
{
    CeMutexLocker lock(&_closingLock);
    return _closing;
}

bool BroadcastPluginImpl::init()
{
    {
        CeMutexLocker lock(&_pendingLock);
        // Clears any notification time left over, under the lock that guards the update queue.
        _nextNotificationTime = -1;
    }
    ContentEngine* engine = ContentEngine::getInstance();
    std::string dataDir = engine->getSystemProperty("system.data_directory");
    std::string libDir = engine->getSystemProperty("system.library_directory");
    return init(dataDir.c_str(), libDir.c_str());
}

bool BroadcastPluginImpl::init(const char* dataDir, const char* libDir)
{
    CeProperties configuration;
    configuration.setProperty("notification_interval", "1");
    configure(&configuration);

    _notificationTimer = new CeTimer;
    _notificationTimer->addTimerListener(this);

    ContentEngine* engine = ContentEngine::getInstance();
    // Stored before buildOptions runs, which reads this property back to find the scan
    // configuration files. A null directory is stored as an empty string.
    engine->setProperty("system.library_directory", libDir ? libDir : "");

    std::vector<velk_callback_entry> table;
    // Each id gets the same callback; it finds the plug-in through instance_ and ignores its user
    // pointer.
    for (int id : kEventIds)
        table.push_back(velk_callback_entry{id, &BroadcastPluginImpl::_mw_event});
    velk_client_info client{1, "Hello world!"};
    bool started = velk_init(&_handle, 0, dataDir ? dataDir : "", libDir ? libDir : "", table.data(),
                             static_cast<int>(table.size()), &client) == 0;
    // A failed start is logged and handed back as the return value; the set-up below still runs.
    if (!started)
        ruda_debug_log("BroadcastPlugin: the middleware did not start over %s and %s", dataDir ? dataDir : "(none)",
                       libDir ? libDir : "(none)");
    velk_player_init();

    // Made before updates are allowed, because a lost receiver is reported to it from the callback
    // thread.
    if (!_recorder)
        _recorder = new BroadcastRecorder(this);
    setVelkProperty(kRecordAllAudio, "true");
    buildOptions();
    engine->addPropertyListener("plugin.broadcast", this);
    // Everything the events touch exists now: let them come.
    velk_allow_updates(_handle);
    return started;
}

// The option joins the group, which shows it, and _ownedOptions, through which close deletes it.
// The listener is attached before the value is set, so a notification raised by setValue has
// somewhere to go.
Option* BroadcastPluginImpl::makeBooleanOption(const char* id, const char* description, bool value)
{
    auto* option = new Option;
    option->init(Option::BOOLEAN, Option::OPTION_CATEGORY_TELEVISION, kOptionOwner, id, description, false);
    option->addOptionListener(_optionListener);
    option->setValue(value);
    _optionGroup->addOption(option);
    _ownedOptions.push_back(option);
    return option;
}

// Unlike the boolean variant, this leaves the value and the group to buildOptions, because the
// possible languages are not known yet.
Option* BroadcastPluginImpl::makeLanguageOption(const char* id, const char* description)
{
    auto* option = new Option;
    option->init(Option::LANGUAGE, Option::OPTION_CATEGORY_LANGUAGE, kOptionOwner, id, description, false);
    option->addOptionListener(_optionListener);
    _ownedOptions.push_back(option);
    return option;
}

// Needs the option listener from the constructor and the library directory stored by init. The
// three language options share one list and one starting value, either from the configuration file
// or from the built-in table.
void BroadcastPluginImpl::buildOptions()
{
    _optionGroup = new OptionGroup;
    _optionGroup->init("BC_PLUGIN", kOptionOwner, "BroadcastPlugins options");
    makeBooleanOption(kOptionHideRadio, "settings.option.description.hide.radio", false);
    makeBooleanOption(kOptionHideProtected, "settings.option.description.hide.protected", true);
    makeBooleanOption(kOptionEnableSubtitles, "settings.option.description.enable.subtitles", true);

    Option* esg = makeLanguageOption(kOptionEsgLanguage, "settings.option.description.esg.language");
    _audioLanguageOption = makeLanguageOption(kOptionAudioLanguage, "settings.option.description.audio.language");
    _subtitleLanguageOption =
        makeLanguageOption(kOptionSubtitleLanguage, "settings.option.description.subtitle.language");
    std::string dataDir = broadcastDataDirectory(ContentEngine::getInstance()->getProperty("system.library_directory"));
    std::vector<std::string> languages;
    std::string language;
    if (loadEsgLanguages(dataDir + "/scan_conf.txt")) {
        languages = _esgLanguages;
        // Relies on loadEsgLanguages returning true only when it found at least one language;
        // front() on an empty list is undefined.
        language = languages.front();
    } else {
        languages.assign(std::begin(kBuiltInLanguages), std::end(kBuiltInLanguages));
        language = kDefaultLanguage;
    }
    for (Option* option : {esg, _audioLanguageOption, _subtitleLanguageOption}) {
        // The choices are set before the value, so the value is already among them: with the
        // built-in table, "fin" is picked from the listed codes.
        option->setPossibleStringValuesList(languages);
        option->setValue(language);
        _optionGroup->addOption(option);
    }

    _locationOption = new Option;
    _locationOption->init(Option::SCAN_CONFIGURATION, Option::OPTION_CATEGORY_TELEVISION, kOptionOwner,
                          kOptionLocation, "settings.option.description.location", false);
    _locationOption->addOptionListener(_optionListener);
    _ownedOptions.push_back(_locationOption);
    // Fills _locationNames, so it has to run before the names are given to the option.
    loadLocations();
    _locationOption->setPossibleStringValuesList(_locationNames);
    _optionGroup->addOption(_locationOption);
    _optionGroups.push_back(_optionGroup);
}

std::vector<OptionGroup*>* BroadcastPluginImpl::getOptions()
{
    return &_optionGroups;
}

// Looks the key up by its text and sends the value to the middleware; an unknown key does nothing.
// Properties marked for flushing also trigger flush, but only while the plug-in is offline, active
// or active without channels. For example, hiding radio during a scan sets the property and skips
// the flush, while a new audio language never flushes.
void BroadcastPluginImpl::setVelkProperty(const std::string& key, const std::string& value)
{
    struct Mapping {
        const char* key;
        int property;
        bool flush;
    };
    static const Mapping kMappings[] = {
        {kOptionEsgLanguage, VELK_PROPERTY_ESG_LANGUAGE, true},
        {kOptionAudioLanguage, VELK_PROPERTY_AUDIO_LANGUAGE, false},
        // The decoder picks the captions' language from what the stream carries.
        {kOptionSubtitleLanguage, VELK_PROPERTY_SUBTITLE_LANGUAGE, false},
        {kRecordAllAudio, VELK_PROPERTY_RECORD_ALL_AUDIO_CHANNELS, true},
        {kOptionHideProtected, VELK_PROPERTY_HIDE_PROTECTED, true},
        {kOptionHideRadio, VELK_PROPERTY_HIDE_RADIO, true},
    };
    for (const Mapping& mapping : kMappings) {
        if (key != mapping.key)
            continue;
        velk_property_set(_handle, mapping.property, value.c_str());
        PluginState state = getState();
        if (mapping.flush && (state == PLUGIN_OFFLINE || state == PLUGIN_ACTIVE || state == PLUGIN_ACTIVE_NO_DB))
            flush();
        return;
    }
}

void BroadcastPluginImpl::BroadcastOptionListener::optionChanged(Option* option)
{
    _plugin->optionChanged(option);
}

// The property or flag is updated first and the player told last, since playerOptionChanged reads
// the new values rather than receiving them.
void BroadcastPluginImpl::optionChanged(Option* option)
{
    if (!option)
        return;
    std::string id = option->getId();
    if (id == kOptionEsgLanguage || id == kOptionAudioLanguage || id == kOptionSubtitleLanguage) {
        setVelkProperty(id, option->getValue());
    } else if (id == kOptionHideProtected || id == kOptionHideRadio) {
        setVelkProperty(id, Option::boolToString(option));
    } else if (id == kOptionEnableSubtitles) {
        // Kept in the plug-in and not sent as a property: new players get it at construction, the
        // current one through playerOptionChanged.
        _subtitlesEnabled = option->getBooleanValue();
    } else if (id == kOptionLocation) {
        // Guards the chosen configuration. The lock ends with this branch, so it is not held when
        // the player lock is taken below.
        CeMutexLocker lock(&_discoverLock);
        auto known = _scanConfigurations.find(option->getValue());
        // An unknown location name leaves the earlier choice in place.
        if (known != _scanConfigurations.end())
            _chosenConfiguration = known->second;
    }
    playerOptionChanged(id);
}

void BroadcastPluginImpl::notifyPropertyChanged(std::string key, std::string value)
{
    // Matches part of the key, so a prefixed key works too. A key containing both names counts as
    // the receiver address.
    if (key.find("receiver_address") != std::string::npos)
        velk_property_set(_handle, VELK_PROPERTY_RECEIVER_ADDRESS, value.c_str());
    else if (key.find("esg_update") != std::string::npos)
        velk_property_set(_handle, VELK_PROPERTY_ESG_UPDATE, value.c_str());
}

void BroadcastPluginImpl::esgUpdateEnable(bool enable)
{
    velk_property_set(_handle, VELK_PROPERTY_ESG_UPDATE, enable ? "true" : "false");
}

void BroadcastPluginImpl::allowUpdates()
{
    velk_allow_updates(_handle);
}

std::string BroadcastPluginImpl::getPreferredAudioLanguage()
{
    // Empty until buildOptions has made the option, and again after close.
    return _audioLanguageOption ? _audioLanguageOption->getStringValue() : std::string();
}

std::string BroadcastPluginImpl::getPreferredSubtitleLanguage()
{
    return _subtitleLanguageOption ? _subtitleLanguageOption->getStringValue() : std::string();
}

// The first successful query fills a cache that later calls return. A failed or empty query is not
// cached, so the next call asks again. The devices stay owned by the plug-in; callers must not
// delete them.
std::vector<Device*> BroadcastPluginImpl::getDevices()
{
    if (!_handle)
        return {};
    if (_devices.empty()) {
        velk_device* records = nullptr;
        int count = 0;
        if (velk_device_get(_handle, &records, &count) != VELK_OK || count <= 0) {
            ruda_mem_free(records);
            return {};
        }
        // The devices point into the records: both live until close.
        ruda_mem_free(_deviceRecords);
        _deviceRecords = records;
        for (int i = 0; i < count; ++i)
            _devices.push_back(new Device(&records[i]));
    }
    return _devices;
}

Player* BroadcastPluginImpl::createPlayer(AvContent* content, void* window, PlayerListener* listener)
{
    auto* player = new BroadcastPlayer(this, content, window, listener, _subtitlesEnabled);
    CeMutexLocker lock(&_playerLock);
    // The newest player replaces the previous one as the target of option changes; the older one
    // is not stopped or deleted here.
    _currentPlayer = player;
    return player;
}

void BroadcastPluginImpl::forgetPlayer(BroadcastPlayer* player)
{
    CeMutexLocker lock(&_playerLock);
    // The comparison protects a newer player: if A is made, then B, destroying A leaves B current.
    if (_currentPlayer == player)
        _currentPlayer = nullptr;
}

// The current player follows the audio language and the subtitle options.
void BroadcastPluginImpl::playerOptionChanged(const std::string& id)
{
    // Held through the calls on the player, so forgetPlayer cannot complete in the middle of one.
    CeMutexLocker lock(&_playerLock);
    if (!_currentPlayer)
        return;
    if (id == kOptionAudioLanguage) {
        _currentPlayer->changeAudioLanguage(getPreferredAudioLanguage());
    } else if (id == kOptionEnableSubtitles) {
        _currentPlayer->enableSubtitles(_subtitlesEnabled);
    } else if (id == kOptionSubtitleLanguage && _subtitlesEnabled) {
        // No language is passed to the player here. Subtitles are switched off and on again, after
        // optionChanged has already set the new language property.
        _currentPlayer->enableSubtitles(false);
        _currentPlayer->enableSubtitles(true);
    }
}

int BroadcastPluginImpl::getPlayerType(AvContent*)
{
    return 0;
}

void BroadcastPluginImpl::update() {}

Recorder* BroadcastPluginImpl::getRecorder()
{
    return _recorder;
}

void BroadcastPluginImpl::updateFavoritePlaylist(Playlist* favorites)
{
    // Remembered even without a recorder, so that initializeRecorder can hand the list over later.
    _favorites = favorites;
    if (_recorder)
        _recorder->updateFavoritePlaylist(favorites);
}

void BroadcastPluginImpl::notifyPlayer(Plugin* plugin, bool started, bool error)
{
    // The listeners are called with the mutex held, so a slow listener delays whoever else needs
    // the list.
    CeMutexLocker lock(_listenerMutex);
    for (PluginListener* listener : _listeners)
        listener->notifyPlayer(plugin, started, error);
}

// Nothing may run into the plug-in's data once its parts are gone, so the
// threads that read it (the refresh pass, the timers) end before the
// middleware, whose databases they read, and before the objects they use.
void BroadcastPluginImpl::close()
{
    {
        CeMutexLocker lock(&_closingLock);
        // Set before anything is torn down, so callbacks that arrive from here on are dropped.
        _closing = true;
    }
    setState(PLUGIN_OFFLINE);
    // Needs the handle, so it comes before velk_deinit clears the way for setting it to null.
    for (int id : kEventIds)
        velk_callback_remove(_handle, id, &BroadcastPluginImpl::_mw_event, nullptr);
    ContentEngine::getInstance()->removePropertyListener(this);
    if (_recorder) {
        // Deactivated and deleted while the middleware is still running.
        _recorder->deactivate();
        delete _recorder;
        _recorder = nullptr;
    }

    _programUpdater->stopAndWait();
    // Null when init was never run, whereas the programme updater above exists from construction
    // on.
    if (_notificationTimer)
        _notificationTimer->stop();
    discardPendingUpdates();
    _programChangedNotifier->clear();

    delete _recommendationUpdater;
    _recommendationUpdater = nullptr;
    // Shut down in the reverse order of init, which started the players after the middleware
    // itself.
    velk_player_deinit();
    if (_handle)
        velk_deinit(_handle);
    _handle = nullptr;

    delete _programChangedNotifier;
    _programChangedNotifier = nullptr;
    delete _notificationTimer;
    _notificationTimer = nullptr;

    {
        CeMutexLocker lock(&_listLock);
        // The index is emptied first, so it holds no programme pointers while the services are
        // deleted.
        _programMap.clear();
        deleteServices();
    }
    // The list returned by getOptions is emptied before its group and options are deleted.
    _optionGroups.clear();
    for (Option* option : _ownedOptions)
        delete option;
    _ownedOptions.clear();
    delete _optionGroup;
    _optionGroup = nullptr;
    // These point at options just deleted; as null they make the language getters return an empty
    // string.
    _audioLanguageOption = _subtitleLanguageOption = _locationOption = nullptr;

    delete _programUpdater;
    _programUpdater = nullptr;
    // Deleted after the options, which were given this listener when they were made.
    delete _optionListener;
    _optionListener = nullptr;
    // Devices go before the records they point into.
    for (Device* device : _devices)
        delete device;
    _devices.clear();
    ruda_mem_free(_deviceRecords);
    _deviceRecords = nullptr;
    {
        CeMutexLocker lock(&_providerLock);
        for (BroadcastProvider* provider : _providers)
            delete provider;
        // Retired providers are released only here, together with the current ones, now that the
        // recorder is gone.
        for (BroadcastProvider* provider : _retiredProviders)
            delete provider;
        _providers.clear();
        _retiredProviders.clear();
    }

    // A plug-in made after this one (the next engine in the process) waits
    // for its own user's scan request.
    isOrderedByUI = false;
    // From here getInstance makes a new object instead of returning this one.
    if (instance_ == this)
        instance_ = nullptr;
    // Must stay the last statement: no member may be touched afterwards, and callers must drop
    // their pointer once close returns.
    delete this;
}
