#pragma once

#include <string>
#include <vector>

#include "Content.h"
#include "ParentalRating.h"
#include "Tag.h"

class Provider;

// Playable content: texts, URIs, rating, flags, tags and provider. The kinds
// (services, programmes, clips, playlists, recordings, schedulings) derive
// from it; plug-ins write the plain members directly.
class AvContent : public Content {
public:
    enum AvType {
        AV_TYPE_NONE = 0,
        AV_TYPE_SERVICE = 1,
        AV_TYPE_PROGRAM = 2,
        AV_TYPE_PLAYLIST = 3,
        AV_TYPE_CLIP = 4,
        AV_TYPE_RECORDING = 5,
        AV_TYPE_SCHEDULING = 6
    };

    enum StreamType {
        STREAM_TYPE_NONE = 0,
        STREAM_TYPE_VIDEO = 1,
        STREAM_TYPE_AUDIO = 2
    };

    enum DateType {
        DATE_TYPE_START = 0,
        DATE_TYPE_END = 1,
        DATE_TYPE_PUBLISHED = 2
    };

    AvContent(unsigned int id, Plugin* plugin, AvType type);
    virtual ~AvContent();

    AvType getAvType() const { return _avType; }
    int getChannelNumber() const { return _channelNumber; }
    int getLogicalNumber() const { return _logicalNumber; }
    bool operator<(const AvContent& other) const { return getId() < other.getId(); }
    bool operator==(const AvContent& other) const { return getId() == other.getId(); }

    virtual std::string getTitle();
    virtual std::string getDescription();
    virtual void setDescription(std::string description);
    virtual std::string getUri();
    virtual void setUri(std::string uri);
    virtual std::string getLogoUri();
    virtual void setLogoUri(std::string logoUri);
    virtual ParentalRating* getParentalRating();
    // Rated (not -1) at or above the user's age limit while parental control is on.
    virtual bool isBlockedByParentalControl();
    virtual bool isProtected();
    virtual bool isPlayable();
    virtual void setPlayable(bool playable);
    virtual bool isPlaying();
    virtual void setPlaying(bool playing);
    virtual std::vector<std::string> getGenres();
    virtual std::string getDate(DateType type);
    virtual StreamType getStreamType();
    virtual std::string getName();
    virtual void setName(std::string name);
    virtual void setPersistence(bool persistent);
    virtual bool getPersistence();
    virtual int getDuration();
    virtual void setFavorite(bool on, long time);
    virtual bool isFavorite();
    virtual long getFavoritedTime();
    virtual void setDownloadedTime(long time);
    virtual long getDownloadedTime();
    virtual void setRecommendationsCount(int count);
    virtual int getRecommendationsCount();
    // Keeps one copy per tag id: a tag with a listed id replaces that entry.
    virtual void addTag(Tag tag);
    virtual void addTags(std::vector<Tag*> tags);
    virtual void removeTag(Tag tag);
    virtual bool hasTag(std::string id);
    virtual bool hasTag(Tag tag);
    // The tags stay owned by the content.
    virtual std::vector<Tag*> getTags();
    virtual void setProvider(Provider* provider);
    virtual Provider* getProvider();

protected:
    AvType _avType;
    StreamType _streamType;
    std::string _uri;
    std::string _logoUri;
    // Also the title.
    std::string _name;
    std::string _description;
    ParentalRating* _parentalRating;
    bool _protected;
    int _channelNumber;
    int _logicalNumber;
    int _duration;
    std::vector<Tag*> _tags;
    Provider* _provider;
    long _favoritedTime;
    long _downloadedTime;
    bool _playable;
    bool _persistence;
    bool _playing;
    int _recommendationsCount;

private:
    AvContent(const AvContent&) = delete;
    AvContent& operator=(const AvContent&) = delete;
};
