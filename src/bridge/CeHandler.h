#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <string>
#include <vector>

#include "FFProgram.h"
#include "Plugin.h"
#include "PlaylistObject.h"
#include "Program.h"

class AbstractNotifier;
class AbstractPlayerControl;
class AbstractPluginCfgObject;
class AbstractPluginHandler;
class AvContent;
class BroadCastPluginHandler;
class ContentEngine;
class FFServices;
class InputPluginHandler;
class MediaListGroup;
class MediaObject;
class NtfBroadcastFindImpl;
class NtfReminder;
class NtfSettingsImpl;
class NtfUpdateImpl;
class Playlist;
class PlaylistGroupCollection;
class RecorderHandler;
class Service;
class SocialMediaPluginHandler;
class StreamingPluginHandler;
class UIOptionGroup;
class UIOptionGroupHandler;

// The GUI's only owner of the content engine. It creates the engine, wraps
// each engine plug-in in a handler of its kind and from then on is the
// controller's way to the engine: the content groups and configuration
// objects that every view control is given, the player control of a media
// object, channel scans, the last shown service and the orderly shut-down.
// Everything here runs on the GUI thread; the broadcast plug-ins' callbacks
// arrive here already queued.
//
// Plug-in index: media objects, the channel model and the recorder's
// objects all carry the plug-in's position in the engine's plug-in list
// (the handler's getPluginId()), and getPlayerControl finds the handler by
// it, also when an earlier plug-in got no handler.
class CeHandler : public QObject {
    Q_OBJECT

public:
    CeHandler();
    // Frees the handlers, notifiers, models and configuration objects, and
    // the engine last. Call quit first.
    ~CeHandler() override;

    // Creates the engine and registers the controller's option groups; always true.
    bool initialize(QList<UIOptionGroup*> groups);
    // False only without an engine (no initialize).
    bool loadPlugins();

    QList<MediaListGroup*>* getContent() { return &_content; }
    QList<AbstractPluginCfgObject*>* getPluginConfigurations() { return &_configurations; }
    NtfUpdateImpl* getUpdateNotifier() { return _updateNotifier; }
    RecorderHandler* getRecorderHandler();
    // For type 1 the broadcast plug-in's state (the cached one without a
    // broadcast handler: 2 at first); 1 for any other type.
    int getPluginState(Plugin::PluginType type);
    AbstractPlayerControl* getPlayerControl(MediaObject* media);
    // Empty while a scan is being started or runs.
    std::vector<Service*> getServices();
    QList<FFProgram*> findPrograms(QString text);
    PlaylistObject* createPlaylistObject(Playlist* playlist, PlaylistObject::PlaylistRole role);
    bool discover(std::string locationFile);
    bool discoverCancel();
    void setIsDiscovering(bool discovering) { _discovering = discovering; }
    bool isDiscovering() const { return _discovering; }
    bool isClosing() const { return _closing; }
    void setLastShownService(MediaObject* object);
    Service* getLastShownService();
    void prepareQuit();
    void quit();

    ContentEngine* getEngine() const { return _engine; }
    FFServices* getServicesGroup() const { return _services; }
    PlaylistGroupCollection* getPlaylistCollection() const { return _playlistCollection; }
    const QList<AbstractPluginHandler*>& getHandlers() const { return _handlers; }
    QList<BroadCastPluginHandler*> getBroadcastHandlers() const { return _broadcastHandlers; }
    StreamingPluginHandler* getStreamingHandler() const { return _streamingHandler; }
    QList<SocialMediaPluginHandler*> getSocialMediaHandlers() const { return _socialHandlers; }
    InputPluginHandler* getInputHandler() const { return _inputHandler; }
    UIOptionGroupHandler* getOptionGroupHandler() const { return _optionGroupHandler; }
    NtfReminder* getReminderNotifier() const { return _reminderNotifier; }
    PlaylistObject* getFavoritesPlaylist() const { return _favorites; }

    // The engine's version text once initialize ran; the start screen shows it.
    QString versionString = QStringLiteral("CE Version");

signals:
    void signal_pluginContentUpdated(void* data);
    void signal_stop();
    void signal_streamingPlaybackStopped();
    void signal_loadDefaultLogo(PlaylistObject* object);
    void signal_pluginActiveNoDB();
    // A configuration object's notifiers changed after loading; the view
    // controls get the list again.
    void signal_configurationsUpdated();

public slots:
    void slot_notifyServiceUpdate(Plugin* plugin, std::vector<Service*>* services);
    void slot_notifyProgramUpdate(Plugin* plugin, Service* service, TdProgramsList* programs);
    void slot_notifyReminder(Plugin* plugin, AvContent* content);
    void slot_eventUpdate();
    void slot_PluginStateChanged(Plugin* plugin, int oldState, int newState);
    void slot_streamingPlaybackStopped();
    void slot_saveSettings();
    void slot_loadDefaultLogo(PlaylistObject* object);

private:
    AbstractPluginHandler* createBroadcastPluginHandler(int index, Plugin* plugin);
    AbstractPluginHandler* createStreamingPluginHandler(int index, Plugin* plugin);
    AbstractPluginHandler* createSocialMediaPluginHandler(int index, Plugin* plugin);
    AbstractPluginHandler* createInputPluginHandler(int index, Plugin* plugin);
    AbstractPluginCfgObject* createConfiguration(Plugin* plugin, int type, QList<AbstractNotifier*>* notifiers);
    void loadOptions();
    // The engine index of the plug-in's handler; -1 when none.
    int indexOf(Plugin* plugin);
    void readDirectories();

    ContentEngine* _engine = nullptr;
    QByteArray _dataDir;
    QByteArray _libDir;
    std::vector<Plugin*> _plugins;
    QList<AbstractPluginHandler*> _handlers;
    QList<BroadCastPluginHandler*> _broadcastHandlers;
    QList<SocialMediaPluginHandler*> _socialHandlers;
    StreamingPluginHandler* _streamingHandler = nullptr;
    InputPluginHandler* _inputHandler = nullptr;
    // Handlers in no list of their kind: a broadcast handler that could not
    // initialise, a streaming handler that a later one replaced.
    QList<AbstractPluginHandler*> _otherHandlers;
    FFServices* _services = nullptr;
    PlaylistGroupCollection* _playlistCollection = nullptr;
    QList<MediaListGroup*> _content;
    QList<AbstractPluginCfgObject*> _configurations;
    QList<AbstractNotifier*> _applicationNotifiers;
    NtfReminder* _reminderNotifier = nullptr;
    NtfBroadcastFindImpl* _findNotifier = nullptr;
    NtfSettingsImpl* _settingsNotifier = nullptr;
    NtfUpdateImpl* _updateNotifier = nullptr;
    UIOptionGroupHandler* _optionGroupHandler = nullptr;
    PlaylistObject* _favorites = nullptr;
    QPixmap _favoriteIcon;
    int _serviceCount = 0;
    bool _discovering = false;
    bool _closing = false;
    int _cachedState = Plugin::PLUGIN_OFFLINE;
};
