#pragma once

#include <cstdint>

#include "Playlist.h"

class Recording;
class Scheduling;

// A recorder playlist: the items whose start lies in its window.
// Windows: both ends negative holds nothing, 0/0 everything, s/0 what starts
// before s, s/e what starts strictly between s and e.
class BroadcastRecorderPlaylist : public Playlist {
public:
    BroadcastRecorderPlaylist(unsigned int id, Plugin* plugin, long start, long end);
    ~BroadcastRecorderPlaylist() override;

    // Removes clip by clip, so the playlist's listeners hear each removal.
    void releaseClips() override;
    // Mode 0 sorts by start time, earliest first; others keep the order.
    void sortClips(SortMode mode) override;
    virtual void setChannelNumber(unsigned int number);

    int getStartTime() const { return _start; }
    void setStartTime(int start) { _start = start; }
    int getEndTime() const { return _end; }
    void setEndTime(int end) { _end = end; }
    bool belongsToThis(Recording* recording) const;
    bool belongsToThis(Scheduling* scheduling) const;
    // The window test on a start time.
    bool holds(long start) const;

private:
    int32_t _start;
    int32_t _end;
};
