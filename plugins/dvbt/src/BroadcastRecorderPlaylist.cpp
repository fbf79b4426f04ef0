/*
 * Sorts a recorder's clips into time windows: an item's start time is tested against the window,
 * and clips already inside are kept in start order or removed one at a time.
 */
#include "BroadcastRecorderPlaylist.h"

#include <algorithm>

#include "CeMutex.h"
#include "Recording.h"
#include "Scheduling.h"

namespace {

// The cast is unchecked, so a clip put in this playlist must be a RecordingClip.
std::time_t startOf(Clip* clip)
{
    return static_cast<RecordingClip*>(clip)->getStartTimeT();
}

bool sortClipsByTime(Clip* a, Clip* b)
{
    return startOf(a) < startOf(b);
}

}

BroadcastRecorderPlaylist::BroadcastRecorderPlaylist(unsigned int id, Plugin* plugin, long start, long end)
    : Playlist(id, plugin, 0)
    , _start(static_cast<int32_t>(start))
    , _end(static_cast<int32_t>(end))
{
    _streamType = STREAM_TYPE_VIDEO;
}

BroadcastRecorderPlaylist::~BroadcastRecorderPlaylist() = default;

void BroadcastRecorderPlaylist::releaseClips()
{
    // Fetches the list again each round, so the loop still ends properly if a removal changes more
    // than the one clip.
    for (;;) {
        std::vector<Clip*> clips = getClips();
        if (clips.empty())
            return;
        removeClip(clips.front());
    }
}

void BroadcastRecorderPlaylist::sortClips(SortMode mode)
{
    if (mode != SORT_MODE_NONE)
        return;
    CeMutexLocker lock(_mutex);
    // Stable, so clips with equal start times keep their order.
    std::stable_sort(_clips.begin(), _clips.end(), sortClipsByTime);
}

void BroadcastRecorderPlaylist::setChannelNumber(unsigned int number)
{
    _channelNumber = static_cast<int>(number);
}

bool BroadcastRecorderPlaylist::holds(long start) const
{
    // The special windows are tested first, since 0 and negative ends are markers here. With
    // 100/200, starts 101 to 199 are held; with 100/0, those up to 99.
    if (_start < 0 && _end < 0)
        return false;
    if (_start == 0 && _end == 0)
        return true;
    if (_end == 0)
        return start < _start;
    return _start < start && start < _end;
}

bool BroadcastRecorderPlaylist::belongsToThis(Recording* recording) const
{
    return recording && holds(static_cast<long>(recording->getStartTimeT()));
}

bool BroadcastRecorderPlaylist::belongsToThis(Scheduling* scheduling) const
{
    return scheduling && holds(static_cast<long>(scheduling->getStartTimeT()));
}
