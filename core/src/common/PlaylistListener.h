#pragma once

#include <string>

class Playlist;

// What a playlist reports, on the thread that changed it.
class PlaylistListener {
public:
    virtual ~PlaylistListener() {}
    virtual void notifyPlaylistUpdated(Playlist* playlist) = 0;
    virtual void notifyPlaylistError(Playlist* playlist, std::string message, int code) = 0;
};
