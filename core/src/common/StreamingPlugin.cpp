/*
 * Supplies neutral answers (null, false or no action) for the optional operations of a streaming
 * plug-in, so a derived class overrides what it supports. Listener registration does real work:
 * listeners and filters sit in two parallel vectors joined by index, so both must change together.
 */
#include "StreamingPlugin.h"

#include <algorithm>

StreamingPlugin::StreamingPlugin()
    : _count(20)
    , _firstFlag(false)
    , _secondFlag(false)
    , _firstNumber(0)
    , _secondNumber(0)
{
}

StreamingPlugin::~StreamingPlugin() = default;

Plugin::PluginType StreamingPlugin::getType() { return STREAMING_PLUGIN; }
Player* StreamingPlugin::createPlayer(AvContent*, void*, PlayerListener*) { return nullptr; }
bool StreamingPlugin::createClip(std::string, Playlist*) { return false; }
Clip* StreamingPlugin::createClip2(Pool::ClipData*) { return nullptr; }
Playlist* StreamingPlugin::createPlaylist(Pool::PlaylistData*) { return nullptr; }
Clip* StreamingPlugin::getClipFromPool(std::string) { return nullptr; }
void StreamingPlugin::removeClipFromPool(std::string) {}
void StreamingPlugin::searchForPlaylists(Tag, std::vector<std::string>) {}
Playlist* StreamingPlugin::search(std::string, Clip*) { return nullptr; }
Playlist* StreamingPlugin::search(std::string, std::vector<std::string>) { return nullptr; }
Playlist* StreamingPlugin::search(Playlist*, std::vector<std::string>) { return nullptr; }
// The pointer is appended as given, with no test for null or duplicates.
void StreamingPlugin::addPlaylist(Playlist* playlist) { _playlists.push_back(playlist); }
void StreamingPlugin::release(Playlist*) {}

void StreamingPlugin::addStreamingPluginListener(StreamingPluginListener* listener, std::string filter)
{
    if (!listener)
        return;
    _streamingListeners.push_back(listener);
    _streamingListenerFilters.push_back(std::move(filter));
}

void StreamingPlugin::removeStreamingPluginListener(StreamingPluginListener* listener)
{
    if (!listener)
        return;
    auto found = std::find(_streamingListeners.begin(), _streamingListeners.end(), listener);
    if (found == _streamingListeners.end())
        return;
    // The position is taken before the erase, which invalidates the iterator, and then selects the
    // filter to drop. With listeners A, B, A, removing A takes index 0 from both vectors and
    // leaves the later A with its own filter.
    auto at = found - _streamingListeners.begin();
    _streamingListeners.erase(found);
    _streamingListenerFilters.erase(_streamingListenerFilters.begin() + at);
}
