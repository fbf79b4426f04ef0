/*
 * Starts the content engine, wraps its broadcast, streaming, social media and input plug-ins in
 * handlers, and feeds their notifications into the service list and playlist collection that the
 * GUI reads. The calls go initialize, loadPlugins, normal use, prepareQuit, quit, destructor. Each
 * started plug-in also gets a configuration object that gathers its notifiers. Two flags steer the
 * slots: _discovering holds back list updates while a scan runs, and _closing turns late
 * notifications into no-ops. A plug-in's position in the engine's list is its id and links media
 * objects to the handler that plays them.
 */
#include "CeHandler.h"

#include "BasePluginCfgObject.h"
#include "BridgeMetaTypes.h"
#include "BroadCastPluginHandler.h"
#include "BroadcastPlugin.h"
#include "BuildInfo.h"
#include "ContentEngine.h"
#include "EngineLogoLookup.h"
#include "FFProgram.h"
#include "FFService.h"
#include "FFServices.h"
#include "InputPluginHandler.h"
#include "Logging.h"
#include "NtfBroadcastFindImpl.h"
#include "NtfReminder.h"
#include "NtfSettingsImpl.h"
#include "NtfUpdateImpl.h"
#include "OptionGroup.h"
#include "Playlist.h"
#include "PlaylistGroupCollection.h"
#include "RecorderHandler.h"
#include "Resource.h"
#include "ScreenGeometryUtils.h"
#include "Service.h"
#include "SocialMediaPluginHandler.h"
#include "StreamingPluginHandler.h"
#include "SvgTool.h"
#include "UIOptionGroup.h"
#include "UIOptionGroupHandler.h"
#include "VariableHandler.h"

#include <QDir>
#include <QSet>

namespace {

const char* const kSource = "src/bridge/CeHandler";

// The length is passed explicitly, so a zero byte inside the text does not cut the result short.
QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.c_str(), int(text.size()));
}

} // namespace

CeHandler::CeHandler() : QObject(nullptr)
{
    // Queued signals can only carry argument types that Qt's meta-type system knows, so the
    // registration comes before the connections and before any plug-in can emit.
    registerBridgeMetaTypes();
    _optionGroupHandler = new UIOptionGroupHandler(nullptr);
    _reminderNotifier = new NtfReminder();
    _applicationNotifiers.append(_reminderNotifier);
    _findNotifier = new NtfBroadcastFindImpl(this);
    _applicationNotifiers.append(_findNotifier);
    _settingsNotifier = new NtfSettingsImpl();
    connect(_settingsNotifier, &NtfSettings::signal_saveSettings, this, &CeHandler::slot_saveSettings);
    _services = new FFServices(this);
    _playlistCollection = new PlaylistGroupCollection();
    // Every list update of the services lands in slot_eventUpdate, which reloads the recorder's
    // lists only if the number of services has changed.
    connect(_services, &MediaList::signal_listUpdated, this, &CeHandler::slot_eventUpdate);
    // Queued, so the logo is drawn from the event loop after createPlaylistObject has returned,
    // not in the middle of loading the plug-ins.
    connect(this, &CeHandler::signal_loadDefaultLogo, this, &CeHandler::slot_loadDefaultLogo, Qt::QueuedConnection);
    _content.append(_services);
    _content.append(_playlistCollection);
    // The application's own notifiers are offered through the same kind of configuration object as
    // a plug-in's, so readers of _configurations need no special case for them.
    auto* own = new BasePluginCfgObject();
    own->setName(QStringLiteral("CeHandler"));
    own->setPluginId(QStringLiteral("CeHandler"));
    own->setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION);
    for (AbstractNotifier* notifier : std::as_const(_applicationNotifiers))
        own->addNotifier(notifier);
    _configurations.append(own);
}

// Frees what quit has already stopped; it does not wait for the list updaters itself, so quit has
// to come first. The handlers go through the typed lists that own them, and the engine instance
// goes last because the handlers hold plug-in pointers obtained from it.
CeHandler::~CeHandler()
{
    delete _reminderNotifier;
    delete _settingsNotifier;
    delete _updateNotifier;
    delete _optionGroupHandler;
    // The recorders inside these handlers were given _services by setFFServicesGroup, so they are
    // deleted before the service list.
    qDeleteAll(_broadcastHandlers);
    _broadcastHandlers.clear();
    delete _services;
    _services = nullptr;
    qDeleteAll(_socialHandlers);
    _socialHandlers.clear();
    delete _inputHandler;
    _inputHandler = nullptr;
    delete _streamingHandler;
    _streamingHandler = nullptr;
    qDeleteAll(_otherHandlers);
    _otherHandlers.clear();
    // Only cleared: its entries are also held by the typed members or by _otherHandlers and were
    // deleted there. Deleting through this list as well would free them twice.
    _handlers.clear();
    _playlistCollection->clearList();
    delete _playlistCollection;
    qDeleteAll(_configurations);
    delete _findNotifier;
    if (_engine)
        ContentEngine::freeInstance();
}

// Keeps both paths as UTF-8 byte arrays, because the engine takes plain C strings and the handlers
// take QByteArray. loadPlugins calls this again, so the handlers get the values current at that
// time.
void CeHandler::readDirectories()
{
    VariableHandler* variables = VariableHandler::getInstance();
    _dataDir = variables->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_DATA_PATH"), false).toString().toUtf8();
    _libDir = variables->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_LIB_PATH"), false).toString().toUtf8();
}

// Must run before loadPlugins, which refuses to work without _engine. The engine is created first
// because the data directory and the option groups below depend on it.
bool CeHandler::initialize(QList<UIOptionGroup*> groups)
{
    readDirectories();
    _engine = ContentEngine::getInstance(_libDir.constData(), _dataDir.constData());
    EngineLogoLookup::install();
    const std::string dataDirectory = _engine->getSystemProperty("system.data_directory");
    // With no data directory reported, the resource working directory stays as it was. Otherwise a
    // directory such as "/data" gives "/data/resources", which is created before it is set.
    if (!dataDirectory.empty()) {
        const QString resources = fromUtf8(dataDirectory) + QStringLiteral("/resources");
        QDir().mkpath(resources);
        Resource::setWorkingDirectory(resources.toUtf8().toStdString());
    }
    for (UIOptionGroup* group : groups) {
        if (!group)
            continue;
        _optionGroupHandler->addUIOptionGroup(group);
        // A group without an engine counterpart is still registered for the GUI. For the others
        // the engine must know the group before it can load the stored values into it.
        if (OptionGroup* engineGroup = group->getOptionGroup()) {
            _engine->addOptionGroup(engineGroup);
            _engine->loadOptionValues(engineGroup);
        }
    }
    // The About page's release line: the program's version and build day.
    versionString = BuildInfo::releaseLine();
    return true;
}

// The caller appends the result to _configurations, whose entries the destructor deletes. A null
// notifier list gives an empty configuration; the broadcast path uses that and fills it
// afterwards.
AbstractPluginCfgObject* CeHandler::createConfiguration(Plugin* plugin, int type, QList<AbstractNotifier*>* notifiers)
{
    auto* configuration = new BasePluginCfgObject();
    configuration->setName(fromUtf8(plugin->getName()));
    configuration->setPluginId(fromUtf8(plugin->getId()));
    configuration->setPluginType(static_cast<AbstractPluginCfgObject::PluginType>(type));
    if (notifiers) {
        for (AbstractNotifier* notifier : std::as_const(*notifiers))
            configuration->addNotifier(notifier);
    }
    return configuration;
}

// Creates one handler per usable plug-in, then the parts that need all of them: the recommended
// playlist, the updater, the options and the favourites. A plug-in that fails to start is skipped
// and does not make the result false; only a missing engine does.
bool CeHandler::loadPlugins()
{
    if (!_engine) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "No content Engine loaded. Run CeHandler::initialize first!");
        return false;
    }
    readDirectories();
    _plugins = _engine->getPlugins();
    bool streamingSeen = false;
    for (size_t i = 0; i < _plugins.size(); ++i) {
        Plugin* plugin = _plugins[i];
        if (!plugin)
            continue;
        // The id is the position in the engine's list, not a running count of handlers. With the
        // entries plug-in, null, plug-in the two handlers get the ids 0 and 2, so gaps are normal
        // and an id must not be used as an index into _handlers.
        const int index = int(i);
        AbstractPluginHandler* handler = nullptr;
        switch (plugin->getType()) {
        case Plugin::BROADCAST_PLUGIN:
            handler = createBroadcastPluginHandler(index, plugin);
            break;
        case Plugin::STREAMING_PLUGIN:
            streamingSeen = true;
            handler = createStreamingPluginHandler(index, plugin);
            break;
        case Plugin::SOCIAL_MEDIA_PLUGIN:
            handler = createSocialMediaPluginHandler(index, plugin);
            break;
        case Plugin::INPUT_PLUGIN:
            handler = createInputPluginHandler(index, plugin);
            break;
        default:
            break;
        }
        if (!handler)
            continue;
        // Id and plug-in pointer are set only after the create method has returned, and indexOf
        // finds the handler only from here on. Code inside the create methods cannot rely on
        // either.
        handler->setPluginId(index);
        handler->setPluginPtr(plugin);
        _handlers.append(handler);
    }

    // The recommended playlist is shown only when a social media handler has started too, and it
    // needs the streaming handler to hold it. The check stands after the loop because the plug-ins
    // may come in any order.
    if (streamingSeen && !_socialHandlers.isEmpty() && _streamingHandler) {
        if (Playlist* recommended = _engine->getPlaylist("ce_playlist_recommended")) {
            recommended->setName(tr("contentengine.playlist.recommended").toUtf8().toStdString());
            _streamingHandler->addPlaylist(createPlaylistObject(recommended, PlaylistObject::ROLE_PLAYLIST_ORDER));
        }
    }

    _updateNotifier = new NtfUpdateImpl(_engine->getUpdater());
    _updateNotifier->setPackageFolder(
        NtfUpdateImpl::packageFolderOf(fromUtf8(_engine->getSystemProperty("system.data_directory"))));
    auto* updater = new BasePluginCfgObject();
    updater->setName(QStringLiteral("Updater"));
    updater->setPluginId(QStringLiteral("Updater"));
    updater->setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION);
    updater->addNotifier(_updateNotifier);
    _configurations.append(updater);

    // Runs after the plug-in loop, since it asks the engine for the plug-ins' options.
    loadOptions();

    // The favourites exist only once a streaming plug-in has started. A broadcast plug-in listed
    // before it was given _favorites too early, so each recorder gets the pointer again here, when
    // the order no longer matters.
    for (BroadCastPluginHandler* handler : std::as_const(_broadcastHandlers)) {
        handler->allowUpdates();
        if (RecorderHandler* recorder = handler->getRecorderHandler())
            recorder->setFavoritePlaylist(_favorites);
    }
    return true;
}

// A failed init still returns the handler, unconnected and without a configuration, so it keeps
// its id in _handlers. A failed start ends it and returns null. Only a fully started handler
// enters _broadcastHandlers, so the loops over that list never meet an unstarted one.
AbstractPluginHandler* CeHandler::createBroadcastPluginHandler(int index, Plugin* plugin)
{
    auto* handler = new BroadCastPluginHandler(plugin, _dataDir, _libDir);
    if (!handler->init(index)) {
        debugPrintfStyle(msSinceStart(), kSource, __LINE__, "Failed to initialize BroadCastPlugin");
        // Kept unstarted in the handler list only.
        _otherHandlers.append(handler);
        return handler;
    }
    // Connected before start, because the plug-in may report from its own threads as soon as it
    // runs, and a signal emitted without a receiver is lost.
    connect(handler, &BroadCastPluginHandler::signal_notifyServiceUpdate, this, &CeHandler::slot_notifyServiceUpdate);
    connect(handler, &BroadCastPluginHandler::signal_notifyProgramUpdate, this, &CeHandler::slot_notifyProgramUpdate);
    connect(handler, &BroadCastPluginHandler::signal_notifyReminder, this, &CeHandler::slot_notifyReminder);
    connect(handler, &BroadCastPluginHandler::signal_notifyPluginStateChanged, this,
            &CeHandler::slot_PluginStateChanged);
    if (!handler->start()) {
        debugPrintfStyle(msSinceStart(), kSource, __LINE__, "Failed to start BroadCastPlugin");
        handler->quit();
        delete handler;
        return nullptr;
    }
    AbstractPluginCfgObject* configuration =
        createConfiguration(plugin, AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST, nullptr);
    // The handler's notifiers, then the recorder's; again whenever the
    // handler's change (a Wi-Fi receiver control that opens later).
    auto fillConfiguration = [handler, configuration] {
        // A copy, because removeNotifier changes the list that getNotifiers points to while the
        // loop is still walking through it.
        const QList<AbstractNotifier*> previous = *configuration->getNotifiers();
        for (AbstractNotifier* notifier : previous)
            configuration->removeNotifier(notifier);
        for (AbstractNotifier* notifier : std::as_const(*handler->getNotifiers()))
            configuration->addNotifier(notifier);
        if (RecorderHandler* recorder = handler->getRecorderHandler()) {
            for (AbstractNotifier* notifier : std::as_const(*recorder->getNotifiers()))
                configuration->addNotifier(notifier);
        }
    };
    // Filled once directly, since notifiers that were added during start came before the
    // connection below existed.
    fillConfiguration();
    // The lambda keeps plain pointers to handler and configuration. The connection ends when the
    // handler is destroyed, and the destructor deletes the configurations after the broadcast
    // handlers, so both pointers are valid whenever it runs.
    connect(handler, &BroadCastPluginHandler::signal_notifiersChanged, this, [this, fillConfiguration] {
        fillConfiguration();
        if (!_closing)
            emit signal_configurationsUpdated();
    });
    // The recorder gets the service list before loadPlaylists runs. Its recordings and schedules
    // join _content, but only the recordings are added to the playlist collection.
    if (RecorderHandler* recorder = handler->getRecorderHandler()) {
        recorder->setFFServicesGroup(_services);
        _content.append(recorder->getRecordingsPtr());
        _content.append(recorder->getSchedulingsPtr());
        recorder->loadPlaylists();
        _playlistCollection->addPlaylistGroup(recorder->getRecordingsPtr());
        recorder->setFavoritePlaylist(_favorites);
    }
    _configurations.append(configuration);
    _broadcastHandlers.append(handler);
    return handler;
}

// Init and start share one failure path that quits and deletes the handler. On success this also
// creates the favourites playlist, which the recorders receive later in loadPlugins.
AbstractPluginHandler* CeHandler::createStreamingPluginHandler(int index, Plugin* plugin)
{
    auto* handler = new StreamingPluginHandler(plugin, _dataDir, _libDir);
    const bool initialised = handler->init(index);
    if (!initialised || !handler->start()) {
        debugPrintfStyle(msSinceStart(), kSource, __LINE__,
                         initialised ? "Failed to start StreamingPlugin" : "Failed to initialize StreamingPlugin");
        handler->quit();
        delete handler;
        return nullptr;
    }
    // A later streaming plug-in's handler takes the place of an earlier one.
    if (_streamingHandler)
        _otherHandlers.append(_streamingHandler);
    _streamingHandler = handler;
    if (Playlist* favorite = _engine->getPlaylist("ce_playlist_favorite")) {
        favorite->setName(tr("contentengine.playlist.favorite").toUtf8().toStdString());
        _favorites = createPlaylistObject(favorite, PlaylistObject::ROLE_FAVORITES);
        handler->addPlaylist(_favorites);
    }
    _configurations.append(
        createConfiguration(plugin, AbstractPluginCfgObject::PLUGIN_TYPE_STREAMING, handler->getNotifiers()));
    _playlistCollection->addPlaylistGroup(handler->getPlaylistsPtr());
    connect(handler, &StreamingPluginHandler::signal_streamingPlaybackStopped, this,
            &CeHandler::slot_streamingPlaybackStopped);
    return handler;
}

// Init returns a position inside the handler, and a negative one means failure. That position is
// passed on to start and is unrelated to the id that loadPlugins assigns.
AbstractPluginHandler* CeHandler::createSocialMediaPluginHandler(int, Plugin* plugin)
{
    auto* handler = new SocialMediaPluginHandler(_dataDir, _libDir);
    const int position = handler->init(plugin);
    if (position < 0 || !handler->start(unsigned(position))) {
        debugPrintfStyle(msSinceStart(), kSource, __LINE__,
                         position < 0 ? "Failed to initialize SocialMediaPlugin" : "Failed to start SocialMediaPlugin");
        handler->quit();
        delete handler;
        return nullptr;
    }
    _configurations.append(
        createConfiguration(plugin, AbstractPluginCfgObject::PLUGIN_TYPE_SOCIAL_MEDIA, handler->getNotifiers()));
    _socialHandlers.append(handler);
    return handler;
}

// All input plug-ins share one handler, created for the first of them; each plug-in then takes its
// own position in it.
AbstractPluginHandler* CeHandler::createInputPluginHandler(int, Plugin* plugin)
{
    const bool created = !_inputHandler;
    if (created)
        _inputHandler = new InputPluginHandler(_dataDir, _libDir);
    const int position = _inputHandler->init(plugin);
    if (position < 0 || !_inputHandler->start(unsigned(position))) {
        debugPrintfStyle(msSinceStart(), kSource, __LINE__,
                         position < 0 ? "Failed to initialize InputPlugin" : "Failed to start InputPlugin");
        // Deleted only if this call created it. An existing handler already serves an earlier
        // input plug-in and must survive the failure of a later one.
        if (created) {
            _inputHandler->quit();
            delete _inputHandler;
            _inputHandler = nullptr;
        }
        return nullptr;
    }
    _configurations.append(
        createConfiguration(plugin, AbstractPluginCfgObject::PLUGIN_TYPE_INPUT, _inputHandler->getNotifiers()));
    return _inputHandler;
}

// Publishes the settings notifier and wraps each engine option group for the GUI. The plug-in
// options are loaded first, so their groups are present when getOptions is read.
void CeHandler::loadOptions()
{
    auto* settings = new BasePluginCfgObject();
    settings->setName(QStringLiteral("settingsCfgObject"));
    settings->setPluginId(QStringLiteral("settingsCfgObject"));
    settings->setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION);
    _settingsNotifier->version = BuildInfo::releaseLine();
    settings->addNotifier(_settingsNotifier);
    _configurations.append(settings);

    _engine->loadPluginOptions();
    if (std::vector<OptionGroup*>* groups = _engine->getOptions()) {
        // The loop works on a copy of the pointers, so a change to the engine's vector while
        // groups are being wrapped cannot invalidate the iteration.
        const std::vector<OptionGroup*> engineGroups = *groups;
        for (OptionGroup* group : engineGroups) {
            auto* wrapper = new UIOptionGroup(this);
            wrapper->init(group);
            // The controller's own group is registered already.
            if (!_optionGroupHandler->addUIOptionGroup(wrapper))
                delete wrapper;
        }
    }
    _settingsNotifier->setOptionGroupHandler(_optionGroupHandler);
}

RecorderHandler* CeHandler::getRecorderHandler()
{
    return _broadcastHandlers.isEmpty() ? nullptr : _broadcastHandlers.first()->getRecorderHandler();
}

// Answers for the first broadcast handler only; other plug-in types report PLUGIN_FAILED. Without
// a broadcast handler the last state stored in _cachedState is returned, which
// slot_PluginStateChanged also writes.
int CeHandler::getPluginState(Plugin::PluginType type)
{
    if (type != Plugin::BROADCAST_PLUGIN)
        return Plugin::PLUGIN_FAILED;
    if (!_broadcastHandlers.isEmpty())
        _cachedState = _broadcastHandlers.first()->getPluginState();
    return _cachedState;
}

// Translates the plug-in pointer of a notification into the id given in loadPlugins. A null or
// unknown plug-in gives -1, which callers must check before they update the service list.
int CeHandler::indexOf(Plugin* plugin)
{
    for (AbstractPluginHandler* handler : std::as_const(_handlers)) {
        if (handler && plugin && handler->getPluginPtr() == plugin)
            return handler->getPluginId();
    }
    return -1;
}

// Looks for the handler by plug-in id first and falls back to the kind of content only if no
// handler has that id. An id of -1 always takes the fallback, since loadPlugins numbers from 0.
AbstractPlayerControl* CeHandler::getPlayerControl(MediaObject* media)
{
    if (!media)
        return nullptr;
    const int id = media->getPluginId();
    for (AbstractPluginHandler* handler : std::as_const(_handlers)) {
        if (!handler || handler->getPluginId() != id || !handler->getPluginPtr())
            continue;
        // The handler of that plug-in answers; no fallback follows.
        switch (handler->getPluginPtr()->getType()) {
        case Plugin::BROADCAST_PLUGIN:
            if (auto* broadcast = qobject_cast<BroadCastPluginHandler*>(handler))
                return broadcast->getPlayerControl(media->getAvContent());
            return nullptr;
        case Plugin::STREAMING_PLUGIN:
            if (auto* streaming = qobject_cast<StreamingPluginHandler*>(handler))
                return streaming->getPlayerControl(media->getAvContent());
            return nullptr;
        default:
            return nullptr;
        }
    }
    AvContent* content = media->getAvContent();
    if (!content)
        return nullptr;
    // Without a matching id, services, programmes and recordings go to the first broadcast
    // handler, and playlists and clips to the current streaming handler.
    switch (content->getAvType()) {
    case AvContent::AV_TYPE_SERVICE:
    case AvContent::AV_TYPE_PROGRAM:
    case AvContent::AV_TYPE_RECORDING:
        return _broadcastHandlers.isEmpty() ? nullptr : _broadcastHandlers.first()->getPlayerControl(content);
    case AvContent::AV_TYPE_PLAYLIST:
    case AvContent::AV_TYPE_CLIP:
        return _streamingHandler ? _streamingHandler->getPlayerControl(content) : nullptr;
    default:
        return nullptr;
    }
}

// Empty during a scan, so a caller that ends a scan has to clear _discovering before it asks for
// the new list.
std::vector<Service*> CeHandler::getServices()
{
    if (_discovering || !_engine)
        return {};
    std::vector<Plugin*> plugins;
    for (BroadCastPluginHandler* handler : std::as_const(_broadcastHandlers))
        plugins.push_back(handler->getPluginPtr());
    return _engine->getServices(plugins, {});
}

// Collects the hits of all broadcast plug-ins and then turns them into the GUI's programme objects
// through the service list.
QList<FFProgram*> CeHandler::findPrograms(QString text)
{
    if (_closing)
        return {};
    // The whole text is one search word.
    const std::vector<std::string> words{text.toUtf8().toStdString()};
    std::vector<Program*> programs;
    for (BroadCastPluginHandler* handler : std::as_const(_broadcastHandlers)) {
        auto* broadcast = dynamic_cast<BroadcastPlugin*>(handler->getPluginPtr());
        if (!broadcast)
            continue;
        const std::vector<Program*> found = broadcast->search(words);
        programs.insert(programs.end(), found.begin(), found.end());
    }
    // Checked again because a quit may have begun while the plug-ins were searching, and quit
    // clears the service list that the next line would use.
    if (_closing)
        return {};
    return _services->getFFPrograms(programs);
}

PlaylistObject* CeHandler::createPlaylistObject(Playlist* playlist, PlaylistObject::PlaylistRole role)
{
    if (!playlist) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "addPlaylist() - invalid playlist");
        return nullptr;
    }
    auto* object = new PlaylistObject();
    object->init(playlist, -1);
    object->role = role;
    object->moreContentEnabled = false;
    // The role is set before this signal, because the slot draws a logo only for the favourites
    // and ignores other playlists.
    emit signal_loadDefaultLogo(object);
    return object;
}

void CeHandler::slot_loadDefaultLogo(PlaylistObject* object)
{
    if (!object || object->role != PlaylistObject::ROLE_FAVORITES)
        return;
    // The file name is appended without a separator, so the theme path has to end with one.
    const QString file =
        VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString() +
        QStringLiteral("icons/icons.svg");
    const QSize size(int(ScreenGeometryUtils::getWidthFor(32)), int(ScreenGeometryUtils::getHeightFor(32)));
    _favoriteIcon = SvgTool::getInstance()->getIconPixmap(file, QStringLiteral("icon_favorite"), size);
    object->setDefaultLogo(object, _favoriteIcon);
}

// Empties everything that refers to the old services and then starts the scan on each broadcast
// handler. _discovering is set first, so notifications that arrive meanwhile do not refill the
// list; it is cleared by discoverCancel or by a plug-in becoming active.
bool CeHandler::discover(std::string locationFile)
{
    _discovering = true;
    emit signal_stop();
    for (BroadCastPluginHandler* handler : std::as_const(_broadcastHandlers)) {
        if (RecorderHandler* recorder = handler->getRecorderHandler())
            recorder->reset();
    }
    // The updater has to stand still before the list is cleared, otherwise it could work on
    // entries that are being removed.
    _services->waitForUpdaterStop();
    _services->clearList();
    // Makes the next filled list count as changed. If 40 services are found again after a scan,
    // slot_eventUpdate compares 40 with 0 and reloads the recorder's lists.
    _serviceCount = 0;
    bool result = true;
    for (int i = 0; i < _broadcastHandlers.size(); ++i) {
        debugPrintfStyle(msSinceStart(), kSource, __LINE__, "calling discover for broadcastpluginhandler %d", i);
        // The call stands to the left of &&, so each handler is asked even after an earlier one
        // failed. With the answers false and true, both run and the result is false.
        result = _broadcastHandlers.at(i)->discover(locationFile) && result;
    }
    // The scan has dropped the recorders' timers without a word; a timer a
    // recorder named in between is forgotten too.
    for (BroadCastPluginHandler* handler : std::as_const(_broadcastHandlers)) {
        if (RecorderHandler* recorder = handler->getRecorderHandler())
            recorder->reset();
    }
    return result;
}

bool CeHandler::discoverCancel()
{
    _discovering = false;
    bool result = true;
    for (int i = 0; i < _broadcastHandlers.size(); ++i) {
        debugPrintfStyle(msSinceStart(), kSource, __LINE__, "canceling discover for broadcastpluginhandler %d", i);
        result = _broadcastHandlers.at(i)->discoverCancel() && result;
    }
    return result;
}

// Stores the service only if the object is an FFService and its content really is a Service;
// anything else is ignored without a message.
void CeHandler::setLastShownService(MediaObject* object)
{
    if (!object || !_engine || object->getType() != MediaObject::OBJECT_TYPE_SERVICE)
        return;
    if (!qobject_cast<FFService*>(object))
        return;
    if (auto* service = dynamic_cast<Service*>(object->getAvContent()))
        _engine->setLastShownService(service);
}

Service* CeHandler::getLastShownService()
{
    return _engine ? _engine->getLastShownService() : nullptr;
}

// Only ends the listening for playlist updates; _closing stays false until quit.
void CeHandler::prepareQuit()
{
    if (_streamingHandler)
        _streamingHandler->stopListeningCePlaylistUpdates();
}

// Shuts down from the outside in: playlists, plug-in handlers, service list, engine. The engine
// closes last because the handlers still use its plug-ins while they quit.
void CeHandler::quit()
{
    debugPrintfStyle(msSinceStart(), kSource, __LINE__, "quit()");
    // Set before anything is torn down, so notifications already queued from plug-in threads
    // return early in their slots and do not touch lists that are being cleared.
    _closing = true;
    _playlistCollection->blockSignals(true);
    debugPrintfStyle(msSinceStart(), kSource, __LINE__, "stopping streaming playlist update");
    _playlistCollection->waitForUpdaterStop();
    debugPrintfStyle(msSinceStart(), kSource, __LINE__, "waiting for streaming playlist update");
    _playlistCollection->waitForUpdaterStop();
    _playlistCollection->clearList();
    for (int i = 0; i < _broadcastHandlers.size(); ++i) {
        debugPrintfStyle(msSinceStart(), kSource, __LINE__, "closing broadcastpluginhandler %d", i);
        _broadcastHandlers.at(i)->quit();
    }
    if (_streamingHandler) {
        debugPrintfStyle(msSinceStart(), kSource, __LINE__, "closing streamingpluginhandler");
        _streamingHandler->quit();
    }
    for (int i = 0; i < _socialHandlers.size(); ++i) {
        debugPrintfStyle(msSinceStart(), kSource, __LINE__, "closing socialmediapluginhandler %d", i);
        _socialHandlers.at(i)->quit();
    }
    if (_inputHandler) {
        debugPrintfStyle(msSinceStart(), kSource, __LINE__, "closing inputpluginhandler");
        _inputHandler->quit();
    }
    // Reaches the broadcast handlers whose init failed and the streaming handlers that a later one
    // replaced, which the loops above do not cover.
    for (AbstractPluginHandler* handler : std::as_const(_otherHandlers))
        handler->quit();
    _services->blockSignals(true);
    debugPrintfStyle(msSinceStart(), kSource, __LINE__, "stopping service list updates()");
    _services->waitForUpdaterStop();
    debugPrintfStyle(msSinceStart(), kSource, __LINE__, "waiting for services list update stop");
    _services->waitForUpdaterStop();
    _services->clearList();
    // Taken out of _handlers before the delete, so indexOf and getPlayerControl cannot meet a
    // dangling pointer. The destructor later finds null and does nothing for it.
    _handlers.removeAll(_streamingHandler);
    delete _streamingHandler;
    _streamingHandler = nullptr;
    if (_engine) {
        debugPrintfStyle(msSinceStart(), kSource, __LINE__, "closing contentengine");
        _engine->close();
        debugPrintfStyle(msSinceStart(), kSource, __LINE__, "ce closed");
    }
}

// An unknown plug-in skips the content update, but the list updates are started either way.
void CeHandler::slot_notifyServiceUpdate(Plugin* plugin, std::vector<Service*>* services)
{
    if (_closing || _discovering)
        return;
    const int index = indexOf(plugin);
    if (index >= 0)
        _services->updateContent(getServices(), services, index);
    _services->startListUpdates();
}

void CeHandler::slot_notifyProgramUpdate(Plugin* plugin, Service* service, TdProgramsList*)
{
    if (_closing || _discovering)
        return;
    const int index = indexOf(plugin);
    if (index >= 0)
        _services->updateContent(getServices(), nullptr, index);
    // A service that is not in the list needs no update pass; its programmes are picked up once
    // the service itself has been added.
    if (service && _services->contains(service->getObjectId())) {
        _services->setContentUpdated(service);
        _services->requestUpdatePass();
    }
}

void CeHandler::slot_PluginStateChanged(Plugin* plugin, int, int newState)
{
    if (_closing || !plugin || plugin->getType() != Plugin::BROADCAST_PLUGIN)
        return;
    _cachedState = newState;
    // Active without a database ends a scan too, but there are no services to load, so the GUI is
    // only told about it.
    if (newState == Plugin::PLUGIN_ACTIVE_NO_DB) {
        _discovering = false;
        emit signal_pluginActiveNoDB();
    } else if (newState == Plugin::PLUGIN_ACTIVE) {
        // Cleared before the update below, because getServices returns an empty list while a scan
        // is marked as running.
        _discovering = false;
        const int index = indexOf(plugin);
        if (index >= 0) {
            _services->updateContent(getServices(), nullptr, index);
            _services->startListUpdates();
        }
    }
}

// Reports the reminder once for each media object that owns the content, and builds a temporary
// programme only if there is none.
void CeHandler::slot_notifyReminder(Plugin* plugin, AvContent* content)
{
    debugPrintfStyle(msSinceStart(), kSource, __LINE__, "Got reminder notification for AvContent = %s",
                     content ? content->getTitle().c_str() : "");
    if (_closing || !plugin || plugin->getType() != Plugin::BROADCAST_PLUGIN)
        return;
    const QList<MediaObject*> objects = _services->findOwningMediaObject(content);
    for (MediaObject* object : objects) {
        if (!object)
            continue;
        debugPrintfStyle(msSinceStart(), kSource, __LINE__, "Found reminded MediaObject");
        _reminderNotifier->outputReminderEvent(object);
    }
    if (!objects.isEmpty() || !content)
        return;
    // Its channel's programmes have not reached the channel model yet (a
    // reminder armed again at a start): the reminder still comes. The
    // notifier's receivers live on this thread and read it at once.
    FFProgram reminded;
    // If the content cannot be turned into a programme, init returns false and no reminder is
    // shown.
    if (reminded.init(content, indexOf(plugin)))
        _reminderNotifier->outputReminderEvent(&reminded);
}

void CeHandler::slot_eventUpdate()
{
    if (_closing)
        return;
    // Only the number of services is compared. An update that leaves 40 services at 40 ends here,
    // which spares the recorder a reload on every list signal.
    const int size = _services->getSize();
    if (size == _serviceCount)
        return;
    _serviceCount = size;
    RecorderHandler* recorder = getRecorderHandler();
    // Recordings and schedules are loaded again now that the service list they were linked to has
    // changed. The content signal at the end goes out even without a recorder.
    if (recorder) {
        recorder->loadPlaylists();
        recorder->loadScheduled();
        PlaylistGroup* recordings = recorder->getRecordingsPtr();
        for (int i = 0; recordings && i < recordings->getSize(); ++i) {
            if (auto* playlist = qobject_cast<PlaylistObject*>(recordings->getObjectAt(i)))
                _playlistCollection->insertList(playlist);
        }
    }
    emit signal_pluginContentUpdated(nullptr);
}

void CeHandler::slot_streamingPlaybackStopped()
{
    emit signal_streamingPlaybackStopped();
}

// Does nothing before initialize has created the engine, since there is no store to write to yet.
void CeHandler::slot_saveSettings()
{
    if (_engine)
        _engine->storeOptionValues();
}
