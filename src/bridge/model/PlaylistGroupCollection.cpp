/*
 * Shows the playlists of several groups as one sorted list, sharing the groups' objects rather
 * than copying them. After addPlaylistGroup takes over the present contents, direct connections
 * carry later insertions, removals and updates across. Starting, stopping and clearing also reach
 * the member groups.
 */
#include "PlaylistGroupCollection.h"

PlaylistGroupCollection::PlaylistGroupCollection()
{
    setTitle(QStringLiteral("PlaylistGroupCollection"));
}

PlaylistGroupCollection::~PlaylistGroupCollection() = default;

void PlaylistGroupCollection::addPlaylistGroup(PlaylistGroup* group)
{
    if (!group || _groups.contains(group))
        return;
    _groups.append(group);
    group->lock();
    const QList<MediaObject*> objects = *group->getList();
    group->unlock();
    // Inserted from a copy after unlocking, so the group's lock is not held while this list
    // changes. A playlist whose id came with an earlier group is skipped.
    for (MediaObject* object : objects)
        insertObject(object);
    connect(group, &MediaList::signal_listUpdated, this, &PlaylistGroupCollection::slot_listUpdated,
            Qt::DirectConnection);
    connect(group, &MediaListGroup::signal_containedListUpdated, this,
            &PlaylistGroupCollection::slot_containedListUpdated, Qt::DirectConnection);
    connect(group, &MediaList::signal_objectInserted, this, &PlaylistGroupCollection::slot_objectInserted,
            Qt::DirectConnection);
    // Direct, so the collection lets go of the object before the group's removal goes on.
    connect(group, &MediaList::signal_objectIsToRemoved, this, &PlaylistGroupCollection::slot_objectIsToRemoved,
            Qt::DirectConnection);
}

void PlaylistGroupCollection::slot_objectInserted(MediaList* list, MediaObject* object)
{
    if (qobject_cast<PlaylistGroup*>(list) && qobject_cast<PlaylistObject*>(object))
        insertObject(object);
}

void PlaylistGroupCollection::slot_objectIsToRemoved(MediaList* list, MediaObject* object)
{
    if (qobject_cast<PlaylistGroup*>(list) && qobject_cast<PlaylistObject*>(object))
        removeObject(object);
}

void PlaylistGroupCollection::slot_containedListUpdated(MediaListGroup*, MediaList* list)
{
    // Names the collection as the sender, so listeners need not know the member groups.
    emit signal_containedListUpdated(this, list);
}

void PlaylistGroupCollection::slot_listUpdated(MediaList*)
{
    emit signal_listUpdated(this);
}

void PlaylistGroupCollection::waitForUpdaterStop()
{
    MediaListGroup::waitForUpdaterStop();
    for (const QPointer<PlaylistGroup>& group : std::as_const(_groups)) {
        // A group deleted elsewhere leaves a null QPointer and is skipped.
        if (group)
            group->waitForUpdaterStop();
    }
}

void PlaylistGroupCollection::startListUpdates()
{
    MediaListGroup::startListUpdates();
    for (const QPointer<PlaylistGroup>& group : std::as_const(_groups)) {
        if (group)
            group->startListUpdates();
    }
}

void PlaylistGroupCollection::clearList()
{
    // The groups must drop their pointers first, because the clearing below deletes the shared
    // playlist objects.
    for (const QPointer<PlaylistGroup>& group : std::as_const(_groups)) {
        if (group)
            group->forgetObjects();
    }
    PlaylistGroup::clearList();
}
