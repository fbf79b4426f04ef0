#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "AvContent.h"

class CeMutex;
class Clip;
class PlaylistListener;

// An ordered list of clips, guarded by its own (recursive) mutex. Every listed
// clip holds one playlist reference. Derived playlists fetch newer clips in
// fetchNew at most every 600 seconds.
class Playlist : public AvContent {
public:
    enum SortMode {
        SORT_MODE_NONE = 0,
        // Newest favourited first.
        SORT_MODE_FAVORITED = 2,
        // Newest downloaded first.
        SORT_MODE_DOWNLOADED = 4
    };

    // plugin may be null (the engine's built-in playlists); capacity 0 is unbounded.
    Playlist(unsigned int id, Plugin* plugin, unsigned int capacity);
    // Does not release the clips' references.
    virtual ~Playlist();

    bool hasResource(int kind) override;
    Resource* getResource(int kind) override;
    std::string getLogoUri() override;
    void setLogoUri(std::string logoUri) override;
    bool isFavorite() override;
    void setFavorite(bool on, long time) override;

    // False when the clip is listed already.
    virtual bool addClip(Clip* clip);
    // Adds each clip, then notifies once.
    virtual void addClips(std::vector<Clip*> clips);
    virtual std::vector<Clip*> getClips();
    virtual void freeClips();
    virtual void setKeywords(std::vector<std::string> keywords);
    virtual void setExclusionKeywords(std::vector<std::string> keywords);
    virtual std::vector<std::string> getKeywords();
    virtual std::vector<std::string> getExclusionKeywords();
    virtual void cancelAllGetClips();
    virtual void removeClip(Clip* clip);
    // The owner's report that a refresh failed; the next checkNew may fetch at once.
    virtual void notifyPlaylistError(std::string message, int code);
    // The owner's report that the list changed (and a refresh ended).
    virtual void notifyPlaylistUpdated();
    // A whole page or nothing.
    virtual std::vector<Clip*> getClips2(int first, int count);
    virtual int getSize();
    virtual bool hasMore();
    virtual void loadMore();
    // Swaps the fetched clips in for the current ones.
    virtual void releaseClips();
    virtual void release();
    virtual bool isCustom();
    virtual void sortClips(SortMode mode);
    virtual bool hasNew();
    virtual void save();
    virtual void halt();
    virtual void fetchNew();

    void setHasMore(bool more);
    void setCustom(bool custom);
    int indexOf(Clip* clip);
    // Inserts at the front, dropping clips from the end beyond the capacity.
    bool addClipToFront(Clip* clip);
    // True while a refresh is pending or when one was started now.
    bool checkNew();
    void addListener(PlaylistListener* listener, std::string filter);
    void removeListener(PlaylistListener* listener);
    bool operator<(const Playlist& other) const { return getId() < other.getId(); }
    bool operator==(const Playlist& other) const { return getId() == other.getId(); }

    // Byte order of the titles.
    static bool comparePlaylists(Playlist* a, Playlist* b);
    static std::vector<Playlist*> sortPlaylists(std::vector<Playlist*> playlists);

protected:
    // Appends without notification; the mutex is held.
    bool appendClip(Clip* clip);
    void sortForBuiltIn();
    void tellUpdated();

    CeMutex* _mutex;
    std::vector<Clip*> _clips;
    // Filled by derived playlists' refreshes.
    std::vector<Clip*> _newClips;
    bool _hasMore;
    std::time_t _lastCheck;
    std::time_t _previousCheck;
    std::vector<PlaylistListener*> _listeners;
    std::vector<std::string> _listenerFilters;
    std::vector<std::string> _keywords;
    std::vector<std::string> _exclusionKeywords;
    unsigned int _capacity;
    bool _custom;
    bool _fetchPending;
};
