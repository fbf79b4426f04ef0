#pragma once

#include <QList>
#include <QPointer>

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
    // Deletes every playlist object, after the aggregated groups, which hold
    // the same objects, have let go of them.
    void clearList() override;
    void addPlaylistGroup(PlaylistGroup* group);
    void waitForUpdaterStop();

protected slots:
    void slot_listUpdated(MediaList* list);
    void slot_containedListUpdated(MediaListGroup* group, MediaList* list);
    void slot_objectInserted(MediaList* list, MediaObject* object);
    void slot_objectIsToRemoved(MediaList* list, MediaObject* object);

private:
    // A group may go before the collection (its handler deleted it).
    QList<QPointer<PlaylistGroup>> _groups;
};
