#pragma once

#include <QList>

#include "PlaylistGroup.h"

// One playlist group that mirrors several others, so that the views see
// every playlist in one list. Playlists entering or leaving an aggregated
// group enter or leave the collection at once, on the same thread.
class PlaylistGroupCollection : public PlaylistGroup {
    Q_OBJECT

public:
    PlaylistGroupCollection();
    ~PlaylistGroupCollection() override;

    void startListUpdates() override;
    void addPlaylistGroup(PlaylistGroup* group);
    void waitForUpdaterStop();

protected slots:
    void slot_listUpdated(MediaList* list);
    void slot_containedListUpdated(MediaListGroup* group, MediaList* list);
    void slot_objectInserted(MediaList* list, MediaObject* object);
    void slot_objectIsToRemoved(MediaList* list, MediaObject* object);

private:
    QList<PlaylistGroup*> _groups;
};
