/*
 * Passes an engine playlist's update on to the owner. The mutex stays locked through the whole
 * refresh, so detach cannot return while the owner is still in use.
 */
#include "PlaylistObjectListener.h"

#include "Playlist.h"
#include "PlaylistObject.h"

PlaylistObjectListener::PlaylistObjectListener(PlaylistObject* owner) : _owner(owner) {}

void PlaylistObjectListener::notifyPlaylistUpdated(Playlist* playlist)
{
    QMutexLocker locker(&_mutex);
    if (_owner && playlist && static_cast<AvContent*>(playlist) == _owner->getAvContent())
        _owner->updateClips();
}

void PlaylistObjectListener::notifyPlaylistError(Playlist*, std::string, int) {}

void PlaylistObjectListener::detach()
{
    QMutexLocker locker(&_mutex);
    _owner = nullptr;
}
