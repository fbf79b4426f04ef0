/*
 * Turns engine playlists into playlist objects and keeps one object per engine id. Playlists
 * arrive one at a time through createPlaylistObject or updateContent, or as a vector that is
 * stored per plugin until updateList makes the objects still lacking. New objects get their role
 * and signal connections before insertObject sorts them in. Changes inside a playlist are passed
 * on as signal_containedListUpdated, while placeholder logos for newly made objects are set
 * through a signal so that this work happens in the group's thread.
 */
#include "PlaylistGroup.h"

#include "Logging.h"
#include "Playlist.h"

#include <QCoreApplication>

namespace {
const char* const kSource = "src/bridge/model/PlaylistGroup";
}

PlaylistGroup::PlaylistGroup() : MediaListGroup(nullptr)
{
    // A group made on an engine thread moves itself to the GUI thread, so that its queued slots
    // run there. Qt refuses to move an object that has a parent, hence the null parent above.
    if (QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread())
        moveToThread(QCoreApplication::instance()->thread());
    setTitle(QStringLiteral("PlaylistGroup"));
    // An automatic connection: emitted from another thread, the signal is queued and the pixmap
    // work runs in the GUI thread.
    connect(this, &PlaylistGroup::signal_updateLogo, this, &PlaylistGroup::slot_updateLogo);
}

PlaylistGroup::~PlaylistGroup()
{
    disconnect(this, &PlaylistGroup::signal_updateLogo, this, &PlaylistGroup::slot_updateLogo);
    // Frees the stored vectors only; the engine playlists they point to are not deleted.
    qDeleteAll(_pendingPlaylists);
}

int PlaylistGroup::getId() { return -1; }
int PlaylistGroup::getType() const { return _type; }
void PlaylistGroup::setType(MediaObject::MediaObjectType type) { _type = type; }
// Affects playlists added later; setPlaylistRoles changes those already in the group.
void PlaylistGroup::setDefaultRole(PlaylistObject::PlaylistRole role) { _defaultRole = role; }
PlaylistObject::PlaylistRole PlaylistGroup::getDefaultRole() { return _defaultRole; }

void PlaylistGroup::setPlaylistRoles(PlaylistObject::PlaylistRole role)
{
    QMutexLocker locker(_mutex);
    for (MediaObject* object : std::as_const(_objects)) {
        if (auto* playlist = qobject_cast<PlaylistObject*>(object))
            playlist->role = role;
    }
}

PlaylistObject* PlaylistGroup::getPlaylistAt(int index)
{
    return qobject_cast<PlaylistObject*>(getObjectAt(index));
}

// The result is a copy of the pointers made under the lock. The lock is gone on return, and the
// group still holds the objects.
QList<PlaylistObject*> PlaylistGroup::getPlaylistsWithRole(PlaylistObject::PlaylistRole role)
{
    QList<PlaylistObject*> found;
    QMutexLocker locker(_mutex);
    for (MediaObject* object : std::as_const(_objects)) {
        auto* playlist = qobject_cast<PlaylistObject*>(object);
        if (playlist && playlist->role == role)
            found.append(playlist);
    }
    return found;
}

// Falls back to the first object when nothing has been chosen, without storing that choice.
MediaObject* PlaylistGroup::getCurrentObject()
{
    if (MediaObject* current = MediaList::getCurrentObject())
        return current;
    return getObjectAt(0);
}

void PlaylistGroup::setCurrentObject(MediaObject* object)
{
    // The comparison uses the base class's stored object, not the fallback of getCurrentObject.
    // Otherwise choosing the first object while nothing is stored would look like no change and be
    // dropped. Null is ignored, so this call cannot clear the choice.
    if (!object || !contains(object->getId()) || MediaList::getCurrentObject() == object)
        return;
    storeCurrentObject(object);
}

void PlaylistGroup::insertObject(MediaObject* object)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "insertObject trying to insert NULL object");
        return;
    }
    // Duplicates are recognised by id, not by pointer: a second object for the same engine
    // playlist is not inserted.
    if (contains(object->getId()))
        return;
    insertOrdered(object, &PlaylistObject::lessThan, false, false);
}

void PlaylistGroup::insertList(PlaylistObject* playlist)
{
    // Checked before the connections are made, since connecting a playlist twice would report each
    // of its changes twice.
    if (!playlist || contains(playlist->getId()))
        return;
    if (playlist->role == PlaylistObject::ROLE_NONE)
        playlist->role = _defaultRole;
    // Marks the playlist so that the next update pass refreshes it, provided it is not locked.
    playlist->setContentUpdated(true);
    if (playlist->getDefaultLogo().isNull())
        playlist->setDefaultLogo(playlist, MediaList::getDefaultLogo());
    connect(playlist, &MediaList::signal_listUpdated, this, &PlaylistGroup::slot_clipsUpdated, Qt::DirectConnection);
    connect(playlist, &MediaList::signal_objectInserted, this, &PlaylistGroup::slot_clipsInserted);
    insertObject(playlist);
}

void PlaylistGroup::createPlaylistObject(Playlist* playlist, int pluginId)
{
    if (!playlist) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "createPlaylistObject() - invalid playlist");
        return;
    }
    if (contains(playlist->getObjectId()))
        return;
    auto* object = new PlaylistObject();
    // init must come before insertObject, which reads the object's id to find duplicates.
    object->init(playlist, pluginId);
    object->role = _defaultRole;
    object->setContentUpdated(false);
    connect(object, &MediaList::signal_listUpdated, this, &PlaylistGroup::slot_clipsUpdated, Qt::DirectConnection);
    insertObject(object);
    emit signal_updateLogo(object);
}

// The clip vector must not be null, but its contents are not read: the playlist object fetches its
// clips itself, and the result is what updateClips reports.
bool PlaylistGroup::updateContent(Playlist* playlist, std::vector<Clip*>* clips, int pluginId)
{
    if (!playlist) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "updateContent() - invalid playlist");
        return false;
    }
    if (!clips) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "updateContent() - invalid clip list");
        return false;
    }
    MediaList* list = getMediaList(playlist->getObjectId());
    if (!list) {
        createPlaylistObject(playlist, pluginId);
        // Looked up again because createPlaylistObject returns nothing.
        list = getMediaList(playlist->getObjectId());
    }
    auto* playlistObject = qobject_cast<PlaylistObject*>(list);
    if (!playlistObject)
        return false;
    return playlistObject->updateClips();
}

void PlaylistGroup::updateContent(std::vector<Playlist*> playlists, int pluginId)
{
    // A new vector replaces the one waiting for the same plugin; those of other plugins stay.
    // Deleting the null default is harmless.
    delete _pendingPlaylists.value(pluginId, nullptr);
    _pendingPlaylists.insert(pluginId, new std::vector<Playlist*>(std::move(playlists)));
}

// The vectors stay stored after the pass, so later passes go through them again and skip ids
// already present. Their playlist pointers must therefore stay valid until replaced. True means
// that at least one object was made.
bool PlaylistGroup::updateList()
{
    bool created = false;
    for (auto entry = _pendingPlaylists.constBegin(); entry != _pendingPlaylists.constEnd(); ++entry) {
        for (Playlist* playlist : *entry.value()) {
            if (!playlist || contains(playlist->getObjectId()))
                continue;
            createPlaylistObject(playlist, entry.key());
            created = true;
        }
    }
    return created;
}

// Connected directly, so it runs in whichever thread changed the playlist, and so do direct
// receivers of the signal it emits.
void PlaylistGroup::slot_clipsUpdated(MediaList* list)
{
    emit signal_containedListUpdated(this, list);
}

void PlaylistGroup::slot_clipsInserted(MediaList* list, MediaObject*)
{
    emit signal_containedListUpdated(this, list);
}

void PlaylistGroup::slot_updateLogo(PlaylistObject* playlist)
{
    // A playlist without a placeholder of its own shows the group's (the
    // recordings groups carry the recording icon).
    if (!playlist || !holds(playlist))
        return;
    if (playlist->getDefaultLogo().isNull())
        playlist->setDefaultLogo(playlist, MediaList::getDefaultLogo());
}
