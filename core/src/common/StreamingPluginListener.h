/*
 * Declares the callbacks through which a streaming plug-in reports searches, playlist changes and
 * clip events, with empty bodies so that a listener overrides only what it needs.
 */
#pragma once

#include <string>
#include <vector>

#include "PluginListener.h"

// The callbacks pass clips and playlists by pointer only; an override that looks inside them must
// include their headers.
class Clip;
class Playlist;

// What a streaming plug-in reports; vectors passed by pointer stay the plug-in's.
class StreamingPluginListener : public PluginListener {
public:
    virtual void notifySearchClips(Plugin* plugin, Playlist* result) {}
    virtual void notifySearchPlaylists(Plugin* plugin, int first, int second, std::vector<Playlist*>* playlists) {}
    virtual void notifyPlaylistUpdate(Plugin* plugin, Playlist* playlist, int first, int second,
                                      std::vector<Clip*>* clips) {}
    virtual void notifyImageLoaded(Plugin* plugin, Clip* clip) {}
    virtual void notifyClipPlayingEnded(Plugin* plugin, Clip* clip) {}
    virtual void notifyPlaylistError(Plugin* plugin, Playlist* playlist, std::string message, int code) {}
    virtual void notifyClipCreated(Plugin* plugin, Clip* clip, std::string uri, bool created) {}
};
