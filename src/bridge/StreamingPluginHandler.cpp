/*
 * Connects one streaming plug-in to the playlist group, player control and notifier that the GUI
 * uses. After init() has registered the listener and start() has initialised the plug-in, content
 * arrives by two routes: searchClips() asks a provider directly, while plug-in reports and engine
 * playlist changes both end in notifyPlaylistUpdate(). That method finds the group's object by the
 * engine's id and lets its role decide whether the notifier is told as well. The active flag gates
 * both routes, and the search mutex keeps a result from being deleted while a report is still
 * using it.
 */
#include "StreamingPluginHandler.h"

#include "BridgeMetaTypes.h"
#include "Logging.h"
#include "NtfPlayerStatus.h"
#include "NtfStreamingImpl.h"
#include "Playlist.h"
#include "PlaylistGroup.h"
#include "Provider.h"
#include "StreamingPlayerControl.h"
#include "StreamingPlugin.h"
#include "VariableHandler.h"

namespace {

const char* const kSource = "src/bridge/StreamingPluginHandler";

// Separates the favourites and playlist-order roles from the others: updateCePlaylists() refreshes
// just these, the handler stops listening to them at the end, and searchClips() refuses them as a
// target.
bool isEnginePlaylistRole(PlaylistObject::PlaylistRole role)
{
    return role == PlaylistObject::ROLE_FAVORITES || role == PlaylistObject::ROLE_PLAYLIST_ORDER;
}

} // namespace

// The plug-in is only remembered here; it learns of the handler in init(). The notifier list
// borrows its pointers, and the destructor deletes the owners.
StreamingPluginHandler::StreamingPluginHandler(Plugin* plugin, QByteArray dataDir, QByteArray libDir)
    : _plugin(plugin), _dataDir(dataDir), _libDir(libDir)
{
    registerBridgeMetaTypes();
    _notifier = new NtfStreamingImpl(this);
    _playlists = new PlaylistGroup();
    _playlists->setTitle(QStringLiteral("StreamingPlaylistGroup"));
    _playerControl = new StreamingPlayerControl();
    _notifiers.append(_playerControl->getPlayerNotifier());
    _notifiers.append(_notifier);
}

StreamingPluginHandler::~StreamingPluginHandler()
{
    // The order matters: the plug-in and the engine playlists must drop this listener while the
    // group still exists, because stopListeningCePlaylistUpdates() walks the group to find them.
    // Only then are the objects that a report would touch deleted.
    quit();
    stopListeningCePlaylistUpdates();
    delete _playerControl;
    delete _playlists;
    delete _notifier;
}

bool StreamingPluginHandler::init(int index)
{
    // The index is kept even when the plug-in turns out not to be a streaming one; it is later
    // passed to the playlist objects and to each content update.
    _index = index;
    auto* streaming = dynamic_cast<StreamingPlugin*>(_plugin);
    if (!streaming)
        return false;
    streaming->addStreamingPluginListener(this, "");
    return true;
}

void StreamingPluginHandler::quit()
{
    if (auto* streaming = dynamic_cast<StreamingPlugin*>(_plugin))
        streaming->removeStreamingPluginListener(this);
    _active = false;
}

QList<AbstractNotifier*>* StreamingPluginHandler::getNotifiers()
{
    return &_notifiers;
}

// Asks the plug-in for a playlist by name alone, with an empty keyword list. Any plug-in not
// called exactly "YouTube" gives null, which makeSpecialPlaylist() accepts, so start() needs no
// case of its own for it.
Playlist* StreamingPluginHandler::getCustomPlaylist(QString const& name) const
{
    auto* streaming = dynamic_cast<StreamingPlugin*>(_plugin);
    if (!streaming || streaming->getName() != "YouTube")
        return nullptr;
    return streaming->search(name.toStdString(), std::vector<std::string>());
}

PlaylistObject* StreamingPluginHandler::makeSpecialPlaylist(Playlist* playlist, PlaylistObject::PlaylistRole role)
{
    if (!playlist)
        return nullptr;
    auto* object = new PlaylistObject();
    object->init(playlist, _index);
    object->setDefaultLogo(object, _providerLogo);
    object->role = role;
    _playlists->insertList(object);
    return object;
}

bool StreamingPluginHandler::start()
{
    // Set before the plug-in is initialised, since notifyPlaylistUpdate() drops whatever is
    // reported while the flag is false.
    _active = true;
    if (!_plugin || !_plugin->init(_dataDir.constData(), _libDir.constData()))
        return false;
    Playlist* lastSearch = getCustomPlaylist(tr("contentengine.playlist.lastsearch"));
    Playlist* related = getCustomPlaylist(tr("extras.tab.relatedvideos"));
    QString theme =
        VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString();
    // The path below brings its own slash: "themes/dark/" becomes
    // "themes/dark/channelicons/youtube-logo.png", without a doubled separator. The logo has to be
    // loaded before the two special playlists are made, because each takes it as its default at
    // that moment.
    if (theme.endsWith(QLatin1Char('/')))
        theme.chop(1);
    _providerLogo = QPixmap(theme + QStringLiteral("/channelicons/youtube-logo.png"));
    makeSpecialPlaylist(lastSearch, PlaylistObject::ROLE_LAST_SEARCH);
    makeSpecialPlaylist(related, PlaylistObject::ROLE_RELATED_VIDEOS);
    _playlists->setDefaultLogo(_playlists, _providerLogo);
    return true;
}

AbstractPlayerControl* StreamingPluginHandler::getPlayerControl(AvContent*)
{
    return _playerControl;
}

// A playlist without a current object is left alone, so the signal goes out only after the player
// was told to stop and the current object was cleared.
void StreamingPluginHandler::stopPlaybackOf(PlaylistObject* playlist)
{
    if (!playlist || !playlist->getCurrentObject())
        return;
    _playerControl->stop();
    playlist->clearCurrentObject();
    emit signal_streamingPlaybackStopped();
}

// Returns the playlist object filled by the search, or null. An inactive handler or an empty
// keyword list leaves the previous result untouched; every later null return comes after that
// result has been deleted, so callers must not hold on to the old pointer.
PlaylistObject* StreamingPluginHandler::searchClips(QStringList const& keywords, PlaylistObject::PlaylistRole role)
{
    if (!_active || keywords.isEmpty())
        return nullptr;
    QMutexLocker locker(&_searchMutex);
    if (PlaylistObject* previous = _lastResult.data()) {
        // Stopped before it goes, so neither the player nor a view keeps it.
        stopPlaybackOf(previous);
        // Taken out of the group before deletion, so that no lookup by id or role can still find
        // the object.
        _playlists->removeObject(previous);
        delete previous;
    }
    _lastResult = nullptr;
    if (role == PlaylistObject::ROLE_DEFAULT || isEnginePlaylistRole(role)) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "searchClips() - playlist role not applicable");
        return nullptr;
    }
    // Other playlists with the requested role, such as the one start() created, may also have a
    // clip playing, so they are stopped before the new search.
    for (PlaylistObject* playlist : _playlists->getPlaylistsWithRole(role))
        stopPlaybackOf(playlist);
    std::vector<std::string> words;
    words.reserve(size_t(keywords.size()));
    for (const QString& keyword : keywords)
        words.push_back(keyword.toStdString());
    auto* streaming = dynamic_cast<StreamingPlugin*>(_plugin);
    const std::vector<Provider*> providers = streaming ? streaming->getProviders() : std::vector<Provider*>();
    if (providers.empty() || !providers.front())
        return nullptr;
    // The first keyword also serves as the search name: "jazz", "live" is passed as "jazz" with
    // the list {"jazz", "live"}. The check for empty keywords above guarantees that a first word
    // exists.
    Playlist* playlist = providers.front()->search(words.front(), words);
    if (!playlist)
        return nullptr;
    std::vector<Clip*> clips = playlist->getClips();
    _playlists->updateContent(playlist, &clips, _index);
    // The result is whatever object the group holds under the engine playlist's id after the
    // update. If there is none, or it is not a playlist object, _lastResult stays null.
    auto* result = qobject_cast<PlaylistObject*>(_playlists->getObjectWithId(int(playlist->getObjectId())));
    if (!result)
        return nullptr;
    // The role is set before fetching, because a report arriving from inside fetchClips() is
    // dispatched by it and would otherwise take the branch of the object's earlier role.
    result->role = role;
    result->fetchClips();
    _lastResult = result;
    return result;
}

QList<PlaylistObject*> StreamingPluginHandler::getPlaylistsWithRole(PlaylistObject::PlaylistRole role) const
{
    return _playlists->getPlaylistsWithRole(role);
}

void StreamingPluginHandler::addPlaylist(PlaylistObject* playlist)
{
    if (!playlist)
        return;
    _playlists->insertList(playlist);
    // Listening lets later changes of the engine playlist come in through notifyPlaylistUpdated().
    // Content that is not an engine playlist is still added to the group, but without a listener.
    if (auto* engine = dynamic_cast<Playlist*>(playlist->getAvContent()))
        engine->addListener(this, "");
}

void StreamingPluginHandler::updatePlaylists()
{
    updateCePlaylists();
}

// Pushes the current clips of the favourites and playlist-order lists through the same path as an
// engine callback, so a manual refresh and a reported change have the same effect.
void StreamingPluginHandler::updateCePlaylists()
{
    if (!_active) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__,
                       "updateCePlaylists() - playlist update callback received while handler not active!");
        return;
    }
    for (int i = 0; i < _playlists->getSize(); ++i) {
        PlaylistObject* playlist = _playlists->getPlaylistAt(i);
        if (playlist && isEnginePlaylistRole(playlist->role))
            notifyPlaylistUpdated(playlist->getPlaylist());
    }
}

void StreamingPluginHandler::stopListeningCePlaylistUpdates()
{
    for (int i = 0; i < _playlists->getSize(); ++i) {
        PlaylistObject* playlist = _playlists->getPlaylistAt(i);
        if (playlist && isEnginePlaylistRole(playlist->role) && playlist->getPlaylist())
            playlist->getPlaylist()->removeListener(this);
    }
}

// The listener interfaces require these four, but the events change nothing here.
void StreamingPluginHandler::notifySearchClips(Plugin*, Playlist*) {}
void StreamingPluginHandler::notifyClipPlayingEnded(Plugin*, Clip*) {}
void StreamingPluginHandler::notifyClipCreated(Plugin*, Clip*, std::string, bool) {}
void StreamingPluginHandler::notifyPlaylistError(Playlist*, std::string, int) {}

// Runs on the reporting thread. The plug-in and the two numbers are ignored, which is why
// notifyPlaylistUpdated() can pass null and zeros; the playlist and its clip list are required.
void StreamingPluginHandler::notifyPlaylistUpdate(Plugin*, Playlist* playlist, int, int, std::vector<Clip*>* clips)
{
    if (!_active)
        return;
    if (!playlist) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "notifyPlaylistUpdate() - null playlist");
        return;
    }
    if (!clips) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "notifyPlaylistUpdate() - null clip list");
        return;
    }
    // Held while the object is looked up: only a search deletes playlist
    // objects, and only search and related-video ones, under this lock.
    QMutexLocker locker(&_searchMutex);
    MediaObject* object = _playlists->getObjectWithId(int(playlist->getObjectId()));
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "notifyPlaylistUpdate() - unknown media object");
        return;
    }
    auto* playlistObject = qobject_cast<PlaylistObject*>(object);
    if (!playlistObject) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "notifyPlaylistUpdate() - invalid media object");
        return;
    }
    // Cleared before the role is examined, so the pending state ends even for a role that is only
    // logged below.
    playlistObject->setFetchPending(false);
    switch (playlistObject->role) {
    case PlaylistObject::ROLE_DEFAULT:
    case PlaylistObject::ROLE_FAVORITES:
    case PlaylistObject::ROLE_PLAYLIST_ORDER:
        // A search does not delete objects of these roles, so the lock is not needed during the
        // update. If the report came from inside a search on this thread, this gives back one
        // level only and the search still holds the mutex.
        locker.unlock();
        _playlists->updateContent(playlist, clips, _index);
        break;
    case PlaylistObject::ROLE_RELATED_VIDEOS:
        // The lock is kept until the notifier has finished, and the group is updated first, so the
        // notifier announces content that the group already has.
        _playlists->updateContent(playlist, clips, _index);
        _notifier->handleRelatedContentUpdated(playlist, clips);
        break;
    case PlaylistObject::ROLE_LAST_SEARCH:
        _playlists->updateContent(playlist, clips, _index);
        _notifier->handleSearchResultsUpdated(playlist, clips);
        break;
    default:
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "notifyPlaylistUpdate() - unknown playlist role");
        break;
    }
}

void StreamingPluginHandler::notifyPlaylistUpdated(Playlist* playlist)
{
    if (!_active) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__,
                       "notifyPlaylistUpdated() - playlist update callback received while handler not active!");
        return;
    }
    if (!playlist)
        return;
    // The local vector outlives the synchronous call below, which receives a pointer to it.
    std::vector<Clip*> clips = playlist->getClips();
    notifyPlaylistUpdate(nullptr, playlist, 0, 0, &clips);
}
