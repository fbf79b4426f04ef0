#pragma once

#include <QHash>
#include <QList>

#include <vector>

#include "MediaListGroup.h"
#include "PlaylistObject.h"

class Clip;
class Playlist;

// A group of playlist objects sorted by their order number. It makes
// playlist objects for engine playlists (also on engine threads, moving them
// to the GUI thread) and gives them its default role. It deletes no
// playlist object: the collection's clearList does.
class PlaylistGroup : public MediaListGroup {
    Q_OBJECT

public:
    PlaylistGroup();
    ~PlaylistGroup() override;

    int getId() override;
    int getType() const override;
    bool updateList() override;
    void insertObject(MediaObject* object) override;
    void setCurrentObject(MediaObject* object) override;
    MediaObject* getCurrentObject() override;

    virtual void setPlaylistRoles(PlaylistObject::PlaylistRole role);
    virtual void insertList(PlaylistObject* playlist);
    virtual void setType(MediaObject::MediaObjectType type);
    virtual void setDefaultRole(PlaylistObject::PlaylistRole role);
    virtual PlaylistObject::PlaylistRole getDefaultRole();

    void createPlaylistObject(Playlist* playlist, int pluginId);
    // Any thread: the playlist object of the engine playlist refreshes itself.
    bool updateContent(Playlist* playlist, std::vector<Clip*>* clips, int pluginId);
    // Kept until the next update pass makes the missing playlist objects.
    void updateContent(std::vector<Playlist*> playlists, int pluginId);
    QList<PlaylistObject*> getPlaylistsWithRole(PlaylistObject::PlaylistRole role);
    PlaylistObject* getPlaylistAt(int index);

signals:
    void signal_updateLogo(PlaylistObject* playlist);

private slots:
    void slot_clipsUpdated(MediaList* list);
    void slot_clipsInserted(MediaList* list, MediaObject* object);
    void slot_updateLogo(PlaylistObject* playlist);

private:
    QHash<int, std::vector<Playlist*>*> _pendingPlaylists;
    MediaObject::MediaObjectType _type = OBJECT_TYPE_PLAYLIST_GROUP;
    PlaylistObject::PlaylistRole _defaultRole = PlaylistObject::ROLE_DEFAULT;
};
