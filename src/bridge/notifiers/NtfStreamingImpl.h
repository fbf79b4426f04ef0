#pragma once

#include <vector>

#include "NtfStreaming.h"

class Clip;
class Playlist;
class StreamingPluginHandler;

// Forwards the views' requests to the streaming handler; the two handle
// operations raise their signals on the thread that reports (the plug-in's).
class NtfStreamingImpl : public NtfStreaming {
    Q_OBJECT

public:
    explicit NtfStreamingImpl(StreamingPluginHandler* handler);

    void updatePlaylists() override;
    void updateCePlaylists() override;
    PlaylistObject* searchClips(QStringList const& keywords, PlaylistObject::PlaylistRole role) override;
    // Related videos: the object's title is the search word ("Orvik" when it has none).
    PlaylistObject* searchClips(MediaList* list, MediaObject* object, PlaylistObject::PlaylistRole role) override;
    QList<PlaylistObject*> getPlaylistsWithRole(PlaylistObject::PlaylistRole role) const override;

    virtual void handleRelatedContentUpdated(Playlist* playlist, std::vector<Clip*>* clips);
    virtual void handleSearchResultsUpdated(Playlist* playlist, std::vector<Clip*>* clips);

private:
    StreamingPluginHandler* _handler;
};
