#pragma once

#include <string>
#include <vector>

#include "Plugin.h"
#include "Pool.h"
#include "Tag.h"

class Clip;
class Playlist;
class Provider;
class StreamingPluginListener;

// A content plug-in of internet video (type 2): clips, playlists, searches
// and the providers (catalogues) it offers. The base takes no lock on its
// lists; a plug-in that notifies from other threads serialises that with
// registration itself.
class StreamingPlugin : public Plugin {
public:
    StreamingPlugin();
    virtual ~StreamingPlugin();

    PluginType getType() override;
    Player* createPlayer(AvContent* content, void* window, PlayerListener* listener) override;

    virtual std::vector<Playlist*> getPlaylists() = 0;
    // True when the plug-in accepted the URI.
    virtual bool createClip(std::string uri, Playlist* playlist);
    virtual Clip* createClip2(Pool::ClipData* data);
    virtual Playlist* createPlaylist(Pool::PlaylistData* data);
    virtual Clip* getClipFromPool(std::string id);
    virtual void removeClipFromPool(std::string id);
    // "" when the plug-in has no friendly form of the URI.
    virtual std::string createFriendlyUri(std::string uri) = 0;
    virtual void searchForPlaylists(Tag tag, std::vector<std::string> keywords);
    virtual std::vector<Provider*> getProviders() = 0;
    virtual Playlist* search(std::string text, Clip* clip);
    virtual Playlist* search(std::string text, std::vector<std::string> keywords);
    virtual Playlist* search(Playlist* playlist, std::vector<std::string> keywords);
    virtual void addPlaylist(Playlist* playlist);
    virtual void release(Playlist* playlist);

    // A null listener is ignored; the same listener may be added twice.
    void addStreamingPluginListener(StreamingPluginListener* listener, std::string filter);
    // Removes the first registration of the listener with its filter.
    void removeStreamingPluginListener(StreamingPluginListener* listener);

protected:
    std::vector<StreamingPluginListener*> _streamingListeners;
    std::vector<std::string> _streamingListenerFilters;
    // Announced with addPlaylist; not owned.
    std::vector<Playlist*> _playlists;
    // For derived plug-ins; the base never reads them.
    std::vector<std::string> _texts;
    int _count;
    bool _firstFlag;
    bool _secondFlag;
    int _firstNumber;
    int _secondNumber;
};
