#pragma once

#include <QByteArray>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRecursiveMutex>
#include <QStringList>

#include <atomic>
#include <string>
#include <vector>

#include "AbstractPluginHandler.h"
#include "PlaylistListener.h"
#include "PlaylistObject.h"
#include "StreamingPluginListener.h"

class AbstractPlayerControl;
class AvContent;
class NtfStreamingImpl;
class Playlist;
class PlaylistGroup;
class StreamingPlayerControl;

// The GUI's partner of one streaming plug-in: the playlist group
// "StreamingPlaylistGroup" with the favourites, recommended, search and
// related-video playlists, clip searches, and the player control of
// streamed clips. The plug-in reports on its threads and engine playlists on
// the thread that changes them; the playlist model posts what must happen in
// the GUI thread itself. The search mutex makes a search and the reports of
// search and related playlists exclusive; it lets the same thread in again,
// so a plug-in may report from inside the search call. Lock order: search
// mutex, playlist update mutex, list mutex.
class StreamingPluginHandler : public AbstractPluginHandler, public StreamingPluginListener, public PlaylistListener {
    Q_OBJECT

public:
    StreamingPluginHandler(Plugin* plugin, QByteArray dataDir, QByteArray libDir);
    ~StreamingPluginHandler() override;

    void quit() override;
    QList<AbstractNotifier*>* getNotifiers() override;
    virtual bool init(int index);
    virtual bool start();
    virtual void updatePlaylists();

    PlaylistGroup* getPlaylistsPtr() { return _playlists; }
    AbstractPlayerControl* getPlayerControl(AvContent* content);
    PlaylistObject* searchClips(QStringList const& keywords, PlaylistObject::PlaylistRole role);
    QList<PlaylistObject*> getPlaylistsWithRole(PlaylistObject::PlaylistRole role) const;
    void addPlaylist(PlaylistObject* playlist);
    void updateCePlaylists();
    void stopListeningCePlaylistUpdates();
    Playlist* getCustomPlaylist(QString const& name) const;
    bool isActive() const { return _active; }
    PlaylistObject* getLastResult() const { return _lastResult; }

    // Plug-in threads.
    void notifySearchClips(Plugin* plugin, Playlist* result) override;
    void notifyPlaylistUpdate(Plugin* plugin, Playlist* playlist, int first, int second,
                              std::vector<Clip*>* clips) override;
    void notifyClipPlayingEnded(Plugin* plugin, Clip* clip) override;
    void notifyClipCreated(Plugin* plugin, Clip* clip, std::string uri, bool created) override;
    // Threads that change an engine playlist.
    void notifyPlaylistUpdated(Playlist* playlist) override;
    void notifyPlaylistError(Playlist* playlist, std::string message, int code) override;
    using StreamingPluginListener::notifyPlaylistError;

signals:
    void signal_streamingPlaybackStopped();

private:
    // Stops the player when a clip of the playlist plays; GUI thread.
    void stopPlaybackOf(PlaylistObject* playlist);
    PlaylistObject* makeSpecialPlaylist(Playlist* playlist, PlaylistObject::PlaylistRole role);

    std::atomic<bool> _active{false};
    int _index = -1;
    Plugin* _plugin;
    QByteArray _dataDir;
    QByteArray _libDir;
    StreamingPlayerControl* _playerControl = nullptr;
    QList<AbstractNotifier*> _notifiers;
    PlaylistGroup* _playlists = nullptr;
    NtfStreamingImpl* _notifier = nullptr;
    QRecursiveMutex _searchMutex;
    QPixmap _providerLogo;
    // Deleted by the next search; at the end the playlist collection
    // deletes it with every other playlist object.
    QPointer<PlaylistObject> _lastResult;
};
