#pragma once

#include <string>
#include <vector>

#include "AvContent.h"

class CeMutex;
class Playlist;

// A piece of streamed video, shared between playlists: it counts how many
// playlists hold it. Made and owned by a streaming plug-in, which fills the
// text members.
class Clip : public AvContent {
public:
    enum UriType {
        URI_TYPE_DEFAULT = 0,
        URI_TYPE_HTTP = 1,
        URI_TYPE_H263 = 2,
        URI_TYPE_MPEG4 = 3
    };

    Clip(unsigned int id, Plugin* plugin, AvType type);
    virtual ~Clip();

    // A placeholder without plug-in.
    bool isEmptyClip() const { return getPlugin() == nullptr; }
    bool isDownloadable() { return false; }
    bool download() { return false; }
    bool operator<(const Clip& other) const { return getId() < other.getId(); }
    bool operator==(const Clip& other) const { return getId() == other.getId(); }

    std::string getDate(DateType type) override;
    // On: stamps the time (now when 0) and joins the engine's favourites
    // playlist; off: clears it and leaves that playlist.
    void setFavorite(bool on, long time) override;
    bool isFavorite() override;
    long getFavoritedTime() override;
    void setDownloadedTime(long time) override;
    long getDownloadedTime() override;

    virtual std::string getStringId();
    // The keywords text cut at every comma.
    virtual std::vector<std::string> getKeywords();
    virtual double getRating();
    virtual std::string getUploader();
    virtual std::string getUploaderUri();
    virtual std::string getUri(UriType type);
    virtual std::string getStreamingUrlH263();
    virtual std::string getStreamingUrlMpeg4();
    virtual std::string getStreamingUrlHttp();
    virtual int getViewCount();
    virtual void setOriginalPlaylist(Playlist* playlist);
    virtual Playlist* getOriginalPlaylist();
    virtual void referenceAdd();
    // True when no playlist holds the clip any more.
    virtual bool referenceRemove(std::vector<Playlist*> playlists);
    virtual int getReferenceCount();

    using AvContent::getUri;

protected:
    Playlist* _originalPlaylist;
    std::string _stringId;
    std::string _keywords;
    double _rating;
    std::string _uploader;
    std::string _uploaderUri;
    std::string _defaultUri;
    std::string _streamingUrlH263;
    std::string _streamingUrlMpeg4;
    std::string _streamingUrlHttp;
    int _viewCount;
    int _referenceCount;
    std::string _date;
    CeMutex* _mutex;
};
