/*
 * Keeps an ordered clip list, its listeners and the timing of its refreshes. Adding or removing a
 * clip changes the list and the clip's reference under the mutex, then calls the listeners after
 * the mutex is released. checkNew starts a refresh through fetchNew; its end is reported by
 * notifyPlaylistUpdated or notifyPlaylistError, and releaseClips swaps the waiting clips in. The
 * engine's built-in playlists take a path of their own for sorting and for the favourite mark.
 */
#include "Playlist.h"

#include <algorithm>

#include "CeClock.h"
#include "CeMutex.h"
#include "CeResourceLoader.h"
#include "Clip.h"
#include "ContentEngine.h"
#include "PlaylistListener.h"
#include "Provider.h"
#include "StreamingPlugin.h"

namespace {

const std::time_t refreshInterval = 600;

enum class BuiltIn { None, Favorite, Recommended, Downloads };

// The engine's built-ins are known by their names; the GUI renames them to
// translated titles, so an engine-made playlist (no plug-in) is also known by
// its built-in id.
BuiltIn builtInKind(Playlist* playlist, const std::string& name)
{
    if (name == "contentengine.playlist.favorite")
        return BuiltIn::Favorite;
    if (name == "contentengine.playlist.recommended")
        return BuiltIn::Recommended;
    if (name == "contentengine.playlist.downloads")
        return BuiltIn::Downloads;
    if (playlist->getPlugin())
        return BuiltIn::None;
    switch (playlist->getId()) {
    case ContentEngine::FAVORITE_PLAYLIST_ID:
        return BuiltIn::Favorite;
    case ContentEngine::RECOMMENDED_PLAYLIST_ID:
        return BuiltIn::Recommended;
    case ContentEngine::DOWNLOADS_PLAYLIST_ID:
        return BuiltIn::Downloads;
    default:
        return BuiltIn::None;
    }
}

const char* favoriteProperty(BuiltIn kind)
{
    switch (kind) {
    case BuiltIn::Favorite:
        return "favorite.favorite_playlist";
    case BuiltIn::Recommended:
        return "favorite.recommended_playlist";
    case BuiltIn::Downloads:
        return "favorite.downloads_playlist";
    case BuiltIn::None:
        break;
    }
    return nullptr;
}

StreamingPlugin* streamingOwner(Playlist* playlist)
{
    Plugin* plugin = playlist->getPlugin();
    if (!plugin || plugin->getType() != Plugin::STREAMING_PLUGIN)
        return nullptr;
    // The cast is unchecked: it relies on every plug-in that reports STREAMING_PLUGIN deriving
    // from StreamingPlugin.
    return static_cast<StreamingPlugin*>(plugin);
}

}

Playlist::Playlist(unsigned int id, Plugin* plugin, unsigned int capacity)
    : AvContent(id, plugin, AV_TYPE_PLAYLIST)
    , _mutex(new CeMutex())
    , _hasMore(false)
    , _lastCheck(0)
    , _previousCheck(0)
    , _capacity(capacity)
    , _custom(false)
    , _fetchPending(false)
{
    _contentType = 2;
    // This avoids reallocations and sets no limit; addClipToFront is where clips are dropped to
    // fit the capacity.
    if (capacity > 0)
        _clips.reserve(capacity);
}

Playlist::~Playlist()
{
    delete _mutex;
}

bool Playlist::hasResource(int kind)
{
    return getResource(kind) != nullptr;
}

Resource* Playlist::getResource(int kind)
{
    // Only kind 0 has an answer, tried in this order: the playlist's own logo, the first clip's
    // resource, the provider's logo.
    if (kind != 0)
        return nullptr;
    if (!_logoUri.empty())
        return CeResourceLoader::getResource(_logoUri, 0);
    Clip* first = nullptr;
    {
        CeMutexLocker lock(_mutex);
        if (!_clips.empty())
            first = _clips.front();
    }
    if (first && first->hasResource(0))
        return first->getResource(0);
    if (_provider && !_provider->getLogoUri().empty())
        return CeResourceLoader::getResource(_provider->getLogoUri(), 0);
    return nullptr;
}

std::string Playlist::getLogoUri() { return _logoUri; }
void Playlist::setLogoUri(std::string logoUri) { _logoUri = std::move(logoUri); }

bool Playlist::isFavorite()
{
    // For a built-in playlist the engine property alone decides; the tag is read only for ordinary
    // ones.
    if (const char* key = favoriteProperty(builtInKind(this, _name)))
        return ContentEngine::getInstance()->getProperty(key) == "true";
    return hasTag("catalog.favorite");
}

void Playlist::setFavorite(bool on, long)
{
    Tag favorite("catalog.favorite", "Favorite Playlists");
    if (on)
        addTag(favorite);
    else
        removeTag(favorite);
    if (const char* key = favoriteProperty(builtInKind(this, _name)))
        ContentEngine::getInstance()->setProperty(key, on ? "true" : "false");
}

bool Playlist::appendClip(Clip* clip)
{
    if (!clip || std::find(_clips.begin(), _clips.end(), clip) != _clips.end())
        return false;
    // The first playlist with a tag id containing "provider" becomes the clip's original one;
    // later playlists leave it as it is.
    if (!clip->getOriginalPlaylist()) {
        for (Tag* tag : _tags) {
            if (tag->getId().find("provider") != std::string::npos) {
                clip->setOriginalPlaylist(this);
                break;
            }
        }
    }
    clip->referenceAdd();
    _clips.push_back(clip);
    // Runs on each append, so a built-in list is in order after every clip. sortClips locks the
    // mutex again, which works because it is recursive.
    sortForBuiltIn();
    return true;
}

void Playlist::sortForBuiltIn()
{
    switch (builtInKind(this, _name)) {
    case BuiltIn::Favorite:
        sortClips(SORT_MODE_FAVORITED);
        break;
    case BuiltIn::Downloads:
        sortClips(SORT_MODE_DOWNLOADED);
        break;
    default:
        break;
    }
}

void Playlist::tellUpdated()
{
    std::vector<PlaylistListener*> listeners;
    {
        CeMutexLocker lock(_mutex);
        // Copied so that the listeners run outside this lock and may add or remove listeners
        // without disturbing the loop.
        listeners = _listeners;
    }
    for (PlaylistListener* listener : listeners) {
        if (listener)
            listener->notifyPlaylistUpdated(this);
    }
}

bool Playlist::addClip(Clip* clip)
{
    {
        CeMutexLocker lock(_mutex);
        if (!appendClip(clip))
            return false;
    }
    tellUpdated();
    return true;
}

void Playlist::addClips(std::vector<Clip*> clips)
{
    {
        CeMutexLocker lock(_mutex);
        for (Clip* clip : clips)
            appendClip(clip);
    }
    // Sent even when every clip was null or listed already, unlike addClip, which returns before
    // notifying.
    tellUpdated();
}

std::vector<Clip*> Playlist::getClips()
{
    CeMutexLocker lock(_mutex);
    return _clips;
}

void Playlist::freeClips() {}

void Playlist::setKeywords(std::vector<std::string> keywords) { _keywords = std::move(keywords); }
void Playlist::setExclusionKeywords(std::vector<std::string> keywords) { _exclusionKeywords = std::move(keywords); }
std::vector<std::string> Playlist::getKeywords() { return _keywords; }
std::vector<std::string> Playlist::getExclusionKeywords() { return _exclusionKeywords; }
void Playlist::cancelAllGetClips() {}

void Playlist::removeClip(Clip* clip)
{
    {
        CeMutexLocker lock(_mutex);
        auto found = std::find(_clips.begin(), _clips.end(), clip);
        if (found == _clips.end())
            return;
        _clips.erase(found);
        clip->referenceRemove({});
    }
    tellUpdated();
}

void Playlist::notifyPlaylistError(std::string message, int code)
{
    std::vector<PlaylistListener*> listeners;
    {
        CeMutexLocker lock(_mutex);
        _fetchPending = false;
        // Undoes the time stamp set by checkNew. With a last check at 1000 and a failed fetch
        // begun at 1700, _lastCheck returns to 1000, so a check at 1701 fetches again instead of
        // waiting until after 2300.
        _lastCheck = _previousCheck;
        listeners = _listeners;
    }
    for (PlaylistListener* listener : listeners) {
        if (listener)
            listener->notifyPlaylistError(this, message, code);
    }
}

void Playlist::notifyPlaylistUpdated()
{
    {
        CeMutexLocker lock(_mutex);
        _fetchPending = false;
    }
    tellUpdated();
}

std::vector<Clip*> Playlist::getClips2(int first, int count)
{
    CeMutexLocker lock(_mutex);
    // The sum is taken as size_t, where two non-negative ints cannot overflow. With 5 clips, first
    // 3 and count 2 give the last two; first 3 and count 3 give an empty list.
    if (first < 0 || count < 0 || static_cast<size_t>(first) + static_cast<size_t>(count) > _clips.size())
        return {};
    return std::vector<Clip*>(_clips.begin() + first, _clips.begin() + first + count);
}

int Playlist::getSize()
{
    CeMutexLocker lock(_mutex);
    return static_cast<int>(_clips.size());
}

bool Playlist::hasMore()
{
    CeMutexLocker lock(_mutex);
    return _hasMore;
}

void Playlist::loadMore()
{
    CeMutexLocker lock(_mutex);
    // Stamping the check time holds back the next refresh: checkNew then starts none for 600
    // seconds.
    _lastCheck = CeClock::now();
}

void Playlist::releaseClips()
{
    CeMutexLocker lock(_mutex);
    // The waiting clips are held while the current ones let go, so a clip on
    // both lists never drops to no reference on the way.
    std::vector<Clip*> waiting = _newClips;
    for (Clip* clip : waiting)
        clip->referenceAdd();
    for (Clip* clip : _clips)
        clip->referenceRemove({});
    _clips.clear();
    _hasMore = true;
    // appendClip skips a clip that occurs twice among the waiting ones and puts built-in lists in
    // order.
    for (Clip* clip : waiting)
        appendClip(clip);
    _newClips.clear();
    for (Clip* clip : waiting)
        clip->referenceRemove({});
}

void Playlist::release()
{
    if (StreamingPlugin* owner = streamingOwner(this))
        owner->release(this);
}

bool Playlist::isCustom() { return _custom; }

void Playlist::sortClips(SortMode mode)
{
    CeMutexLocker lock(_mutex);
    if (mode == SORT_MODE_FAVORITED) {
        // The sort is stable: clips with equal times, such as 0, keep their order. Times 5, 9 and
        // 0 become 9, 5, 0.
        std::stable_sort(_clips.begin(), _clips.end(),
                         [](Clip* a, Clip* b) { return a->getFavoritedTime() > b->getFavoritedTime(); });
    } else if (mode == SORT_MODE_DOWNLOADED) {
        std::stable_sort(_clips.begin(), _clips.end(),
                         [](Clip* a, Clip* b) { return a->getDownloadedTime() > b->getDownloadedTime(); });
    }
}

bool Playlist::hasNew()
{
    CeMutexLocker lock(_mutex);
    return !_newClips.empty();
}

void Playlist::save()
{
    setPersistence(true);
    if (StreamingPlugin* owner = streamingOwner(this))
        owner->addPlaylist(this);
}

void Playlist::halt() {}
void Playlist::fetchNew() {}

void Playlist::setHasMore(bool more)
{
    CeMutexLocker lock(_mutex);
    _hasMore = more;
}

void Playlist::setCustom(bool custom) { _custom = custom; }

int Playlist::indexOf(Clip* clip)
{
    CeMutexLocker lock(_mutex);
    auto found = std::find(_clips.begin(), _clips.end(), clip);
    return found == _clips.end() ? -1 : static_cast<int>(found - _clips.begin());
}

bool Playlist::addClipToFront(Clip* clip)
{
    {
        CeMutexLocker lock(_mutex);
        if (!clip || std::find(_clips.begin(), _clips.end(), clip) != _clips.end())
            return false;
        if (_capacity > 0) {
            // One place is freed for the new clip: with capacity 3 and 3 clips, the loop drops one
            // because 3 > 2, and the insert brings the count back to 3. The outer test keeps
            // _capacity - 1 from wrapping round when the capacity is 0.
            while (_clips.size() > _capacity - 1) {
                _clips.back()->referenceRemove({});
                _clips.pop_back();
            }
        }
        clip->referenceAdd();
        _clips.insert(_clips.begin(), clip);
        // In a favourites or downloads list, sorting may move the new clip away from the front.
        sortForBuiltIn();
    }
    tellUpdated();
    return true;
}

bool Playlist::checkNew()
{
    CeMutexLocker lock(_mutex);
    if (_fetchPending)
        return true;
    std::time_t now = CeClock::now();
    // A gap of exactly 600 seconds is still too short: after a check at 1000, a call at 1600
    // returns false and one at 1601 fetches. _lastCheck starts at 0, which makes the first call
    // fetch on a normal clock.
    if (now - _lastCheck <= refreshInterval)
        return false;
    _newClips.clear();
    _previousCheck = _lastCheck;
    _lastCheck = now;
    // Set before fetchNew, so a fetch that reports its end from inside that call clears the flag;
    // set afterwards, it would stay true with no fetch running.
    _fetchPending = true;
    fetchNew();
    return true;
}

void Playlist::addListener(PlaylistListener* listener, std::string filter)
{
    CeMutexLocker lock(_mutex);
    if (!listener || std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end())
        return;
    _listeners.push_back(listener);
    _listenerFilters.push_back(std::move(filter));
}

void Playlist::removeListener(PlaylistListener* listener)
{
    CeMutexLocker lock(_mutex);
    auto found = std::find(_listeners.begin(), _listeners.end(), listener);
    if (found == _listeners.end())
        return;
    // Worked out before the erase, which invalidates found. The filter at the same index has to go
    // too, or the two lists fall out of step.
    size_t at = static_cast<size_t>(found - _listeners.begin());
    _listeners.erase(found);
    _listenerFilters.erase(_listenerFilters.begin() + static_cast<long>(at));
}

bool Playlist::comparePlaylists(Playlist* a, Playlist* b)
{
    return a->getTitle() < b->getTitle();
}

std::vector<Playlist*> Playlist::sortPlaylists(std::vector<Playlist*> playlists)
{
    // The vector is a copy, so the caller's list keeps its order. Playlists with equal titles may
    // come out in any order.
    std::sort(playlists.begin(), playlists.end(), &Playlist::comparePlaylists);
    return playlists;
}
