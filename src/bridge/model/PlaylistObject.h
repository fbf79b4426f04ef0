#pragma once

#include <QMutex>

#include <atomic>

#include "ClipObject.h"
#include "MediaList.h"

class Clip;
class Playlist;
class PlaylistObjectListener;

// The media list over one engine playlist. Its role decides where new clips
// go and whether clips that left the engine playlist are dropped. Engine
// changes arrive on the engine's threads: there updateClips prunes under the
// update mutex and posts the filling to the GUI thread, where clip objects
// are made. Lock order: update mutex, then list mutex.
class PlaylistObject : public MediaList {
    Q_OBJECT

public:
    enum PlaylistRole {
        ROLE_NONE = 0,
        ROLE_DEFAULT = 1,
        ROLE_RELATED_VIDEOS = 2,
        ROLE_LAST_SEARCH = 3,
        ROLE_FAVORITES = 4,
        ROLE_PLAYLIST_ORDER = 5,
        ROLE_SORTED_ASCENDING = 6,
        ROLE_SORTED_DESCENDING = 7
    };

    // Lives in the GUI thread whatever thread makes it.
    PlaylistObject();
    ~PlaylistObject() override;

    bool init(AvContent* content, int pluginId) override;
    QString getTitle() override;
    bool isPlayable() override;
    int getOrderNumber() const override;
    bool updateList() override;
    void clearList() override;
    void insertObject(MediaObject* object) override;
    void setFavorite(MediaObject* object, bool on, bool flag) override;
    using MediaList::setFavorite;

    // Asks the engine for more clips, up to the fetch limit.
    virtual void fetchClips();

    Playlist* getPlaylist() const { return _playlist; }
    ClipObject* createClip(Clip* clip);
    void createAndInsertSorted(Clip* clip, bool ascending);
    // An index outside the list (a clip before it is missing, or the clip
    // left the engine playlist meanwhile) appends.
    void createAndInsertAt(Clip* clip, int index);
    void createClipAndInsertFirst(Clip* clip);
    // Any thread: drops clips that left the engine playlist and posts the fill.
    bool updateClips();
    bool isFetchPending() const { return _fetchPending; }
    void setFetchPending(bool pending) { _fetchPending = pending; }

    static bool lessThan(MediaObject* a, MediaObject* b);

    int fetchLimit = 50;
    PlaylistRole role = ROLE_NONE;

signals:
    void signal_updateLogo(ClipObject* clip);
    void signal_updateClips();

public slots:
    void slot_updateLogo(ClipObject* clip);
    bool slot_updateClips();

private:
    // The list mutex is held.
    void placeAt(ClipObject* clip, int index);
    // Takes the objects out of the list and has them deleted in the GUI thread.
    void dropObjects(const QList<MediaObject*>& objects);

    Playlist* _playlist = nullptr;
    std::atomic<bool> _fetchPending{false};
    QMutex _updateMutex;
    PlaylistObjectListener* _listener;
};
