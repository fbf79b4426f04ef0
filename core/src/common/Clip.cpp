/*
 * Holds the data of one video clip: accessors over members that its plug-in fills, the favourite
 * mark and a count of the playlists that hold it. Setting the mark also adds the clip to the
 * engine's favourites playlist or takes it out. The count has its own mutex; the other members are
 * read without a lock.
 */
#include "Clip.h"

#include "CeClock.h"
#include "CeMutex.h"
#include "ContentEngine.h"
#include "Playlist.h"

Clip::Clip(unsigned int id, Plugin* plugin, AvType type)
    : AvContent(id, plugin, type)
    , _originalPlaylist(nullptr)
    , _rating(0)
    , _viewCount(0)
    , _referenceCount(0)
    , _mutex(new CeMutex())
{
    _contentType = 2;
    _duration = 0;
}

Clip::~Clip()
{
    delete _mutex;
}

std::string Clip::getDate(DateType) { return _date; }

void Clip::setFavorite(bool on, long time)
{
    // A stamp of 0 means "no favourite" to isFavorite, so a time of 0 is replaced by the present;
    // other times are kept as given.
    if (on)
        _favoritedTime = time != 0 ? time : static_cast<long>(CeClock::now());
    else
        _favoritedTime = 0;
    // The stamp is already set and holds even if no playlist is found. getInstance makes an engine
    // when there is none.
    Playlist* favorites = ContentEngine::getInstance()->getPlaylist("ce_playlist_favorite");
    if (!favorites)
        return;
    if (on)
        favorites->addClip(this);
    else
        favorites->removeClip(this);
}

bool Clip::isFavorite() { return _favoritedTime != 0; }
long Clip::getFavoritedTime() { return _favoritedTime; }
void Clip::setDownloadedTime(long time) { _downloadedTime = time; }
long Clip::getDownloadedTime() { return _downloadedTime; }
std::string Clip::getStringId() { return _stringId; }

// Parts are neither trimmed nor dropped when empty: "a,,b" gives "a", "" and "b", and an empty
// text gives one empty keyword.
std::vector<std::string> Clip::getKeywords()
{
    std::vector<std::string> keywords;
    size_t begin = 0;
    for (;;) {
        size_t comma = _keywords.find(',', begin);
        if (comma == std::string::npos) {
            keywords.push_back(_keywords.substr(begin));
            return keywords;
        }
        keywords.push_back(_keywords.substr(begin, comma - begin));
        begin = comma + 1;
    }
}

double Clip::getRating() { return _rating; }
std::string Clip::getUploader() { return _uploader; }
std::string Clip::getUploaderUri() { return _uploaderUri; }

std::string Clip::getUri(UriType type)
{
    switch (type) {
    case URI_TYPE_DEFAULT:
        return _defaultUri;
    case URI_TYPE_HTTP:
        return _streamingUrlHttp;
    case URI_TYPE_H263:
        return _streamingUrlH263;
    case URI_TYPE_MPEG4:
        return _streamingUrlMpeg4;
    }
    return std::string();
}

std::string Clip::getStreamingUrlH263() { return _streamingUrlH263; }
std::string Clip::getStreamingUrlMpeg4() { return _streamingUrlMpeg4; }
std::string Clip::getStreamingUrlHttp() { return _streamingUrlHttp; }
int Clip::getViewCount() { return _viewCount; }
void Clip::setOriginalPlaylist(Playlist* playlist) { _originalPlaylist = playlist; }
Playlist* Clip::getOriginalPlaylist() { return _originalPlaylist; }

void Clip::referenceAdd()
{
    CeMutexLocker lock(_mutex);
    _referenceCount++;
}

bool Clip::referenceRemove(std::vector<Playlist*>)
{
    CeMutexLocker lock(_mutex);
    // Count and test share one lock, so when several playlists let go at once, just the last gets
    // true.
    _referenceCount--;
    return _referenceCount == 0;
}

int Clip::getReferenceCount()
{
    CeMutexLocker lock(_mutex);
    return _referenceCount;
}
