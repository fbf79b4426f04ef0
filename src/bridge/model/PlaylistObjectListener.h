#pragma once

#include <QMutex>

#include <string>

#include "PlaylistListener.h"

class PlaylistObject;

// Hears of changes of a playlist object's engine playlist, on the thread
// that changed it, and has the playlist object refresh itself.
class PlaylistObjectListener : public PlaylistListener {
public:
    explicit PlaylistObjectListener(PlaylistObject* owner);

    void notifyPlaylistUpdated(Playlist* playlist) override;
    void notifyPlaylistError(Playlist* playlist, std::string message, int code) override;

    // Forgets the owner; waits for a refresh that runs now to return.
    void detach();

private:
    QMutex _mutex;
    PlaylistObject* _owner;
};
