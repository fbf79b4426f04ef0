// The recorder's playlists: schedulings by day, recordings by week, month and
// "older", and the local-time calendar they are built from.
#include <cstdlib>

#include "BroadcastRecorder.h"
#include "BroadcastRecorderPlaylist.h"
#include "Recording.h"
#include "Scheduling.h"

// Indexed by tm_wday, so Sunday has to stay first.
const char* const BroadcastRecorder::scheduling_playlist_names_day[7] = {
    "schedulings.playlist.sunday",   "schedulings.playlist.monday", "schedulings.playlist.tuesday",
    "schedulings.playlist.wednesday", "schedulings.playlist.thursday", "schedulings.playlist.friday",
    "schedulings.playlist.saturday"};
// Indexed by how many weeks back the playlist lies, 0 being the current week.
const char* const BroadcastRecorder::recording_playlist_names_week[6] = {
    "recordings.playlist.weeks.this",  "recordings.playlist.weeks.one",  "recordings.playlist.weeks.two",
    "recordings.playlist.weeks.three", "recordings.playlist.weeks.four", "recordings.playlist.weeks.five"};
// Indexed by tm_mon, January being 0.
const char* const BroadcastRecorder::recording_playlist_names_month[12] = {
    "recordings.playlist.month.january",   "recordings.playlist.month.february", "recordings.playlist.month.march",
    "recordings.playlist.month.april",     "recordings.playlist.month.may",      "recordings.playlist.month.june",
    "recordings.playlist.month.july",      "recordings.playlist.month.august",   "recordings.playlist.month.september",
    "recordings.playlist.month.october",   "recordings.playlist.month.november", "recordings.playlist.month.december"};
// Also the mark by which refreshPlaylists recognises the one scheduling playlist whose window must
// not move.
const char* const BroadcastRecorder::SCHEDULINGS_ALL = "schedulings.playlist.all";
const char* const BroadcastRecorder::RECORDINGS_OLDER = "recordings.playlist.older";

namespace {

// A nominal day. Local days last 23 or 25 hours when the clocks change, so sums made with it are
// brought back to a midnight afterwards.
const long kDay = 86400;
const long kWeek = 7 * kDay;
const int kDayPlaylists = 7;
// Week positions: this week and five back, the most a month's days reach.
const int kWeekPositions = 6;
// Eleven past months: with a twelfth, the current month's name would appear again for last year.
const int kMonthPlaylists = 11;
// The number after the day playlists, which take 0 to 6.
const unsigned kAllChannelNumber = 7;

// localtime_r fills the caller's struct, so threads do not share the static buffer of localtime.
struct tm localOf(std::time_t time)
{
    struct tm parts {};
    localtime_r(&time, &parts);
    return parts;
}

std::time_t midnightOf(std::time_t time)
{
    struct tm parts = localOf(time);
    parts.tm_hour = parts.tm_min = parts.tm_sec = 0;
    // The flag from localOf belongs to the given time; on a day when the clocks change, midnight
    // may differ. -1 makes mktime work it out for midnight itself.
    parts.tm_isdst = -1;
    return mktime(&parts);
}

// The 1st 00:00 of the month; months outside 0-11 roll into other years.
std::time_t firstOfMonth(int month, int year)
{
    struct tm parts {};
    parts.tm_mday = 1;
    parts.tm_mon = month;
    parts.tm_year = year;
    parts.tm_isdst = -1;
    return mktime(&parts);
}

}

// ---- calendar ----

std::time_t BroadcastRecorder::getStartOfDay(std::time_t now)
{
    return midnightOf(now);
}

// Weeks begin on Sunday: on a Wednesday tm_wday is 3, so three days are taken off before cutting
// to midnight.
std::time_t BroadcastRecorder::getStartOfWeek(std::time_t now)
{
    return midnightOf(now - localOf(now).tm_wday * kDay);
}

// Goes back tm_mday - 1 days: from the 15th, 14 days back is the 1st.
std::time_t BroadcastRecorder::getStartOfMonth(std::time_t now)
{
    return midnightOf(now - localOf(now).tm_mday * kDay + kDay);
}

// Measured between two local month starts, so a clock change counts: a 31-day month that loses an
// hour gives 2674800 seconds, not 2678400.
long BroadcastRecorder::getSecondsInMonth(int month, int year)
{
    return static_cast<long>(firstOfMonth(month + 1, year) - firstOfMonth(month, year));
}

// A negative n sums the n months before first and leaves first out; otherwise the sum runs from
// first to first + n, both included. With first 2 (March), n = -2 adds January and February, while
// n = 0 adds March alone.
long BroadcastRecorder::calculateSecondsInMonths(int first, int n, int year)
{
    long sum = 0;
    if (n < 0) {
        for (int k = n; k <= -1; ++k)
            sum += getSecondsInMonth(first + k, year);
    } else {
        for (int k = 0; k <= n; ++k)
            sum += getSecondsInMonth(first + k, year);
    }
    return sum;
}

// Counts the week positions needed to reach back to the 1st, whatever weekday it fell on: day 8
// gives 14 / 7 + 1 = 3, the current week and two before it.
int BroadcastRecorder::getWeeksThisMonth(std::time_t now)
{
    int day = localOf(now).tm_mday;
    return (day + 6) / 7 + 1;
}

// ---- single playlists ----

BroadcastRecorderPlaylist* BroadcastRecorder::newPlaylist(long start, long end)
{
    // Ids come from one counter shared by scheduling and recording playlists, so the two sets do
    // not overlap.
    return new BroadcastRecorderPlaylist(++_playlistId, _owner, start, end);
}

// Offset 0 is today. The name follows the weekday of the computed start, not the offset.
BroadcastRecorderPlaylist* BroadcastRecorder::getDayPlaylist(int offset, int days)
{
    // Midnight of the day, so days that a clock change lengthens or shortens count once.
    std::time_t start = midnightOf(getStartOfDay(now()) + offset * kDay + kDay / 2);
    // The extra half day aims at noon, so an hour gained or lost still lands on the intended date
    // before the cut to midnight.
    std::time_t end = midnightOf(start + days * kDay + kDay / 2);
    BroadcastRecorderPlaylist* playlist = newPlaylist(static_cast<long>(start), static_cast<long>(end));
    playlist->setName(scheduling_playlist_names_day[localOf(start).tm_wday]);
    return playlist;
}

// Sets a window of b weeks starting a weeks from the current one; a is 0 or negative here. For a =
// -2 the window opens two Sundays before this week's and takes the name at index 2.
void BroadcastRecorder::getWeekPlaylist(BroadcastRecorderPlaylist* playlist, int a, int b)
{
    std::time_t start = midnightOf(getStartOfWeek(now()) + a * kWeek + kDay / 2);
    std::time_t end = midnightOf(start + b * kWeek + kDay / 2);
    playlist->setStartTime(static_cast<int>(start));
    playlist->setEndTime(static_cast<int>(end));
    playlist->setName(recording_playlist_names_week[std::abs(a) % kWeekPositions]);
}

// Works out the month from sums of real month lengths. In March with a = -1, the sum is February's
// length, so the start is 1 March less that, 1 February. In January the same call asks for month
// -1, which mktime turns into December of the year before.
void BroadcastRecorder::getMonthPlaylist(BroadcastRecorderPlaylist* playlist, int a, int b)
{
    struct tm today = localOf(now());
    long seconds = calculateSecondsInMonths(today.tm_mon, a, today.tm_year);
    std::time_t start = getStartOfMonth(now()) + (a > 0 ? seconds : -seconds);
    struct tm first = localOf(start);
    // Uses the month and year of the computed start, which may lie in an earlier year than today.
    // With b = 1 the second argument is 0, which adds exactly that one month.
    std::time_t end = start + calculateSecondsInMonths(first.tm_mon, b - 1, first.tm_year);
    playlist->setStartTime(static_cast<int>(start));
    playlist->setEndTime(static_cast<int>(end));
    playlist->setName(recording_playlist_names_month[first.tm_mon]);
}

// Needs the month playlists in place with their windows set, because the limit comes from the last
// and earliest of them. The end of 0 selects the "before start" kind of window.
void BroadcastRecorder::setOlderWindow(BroadcastRecorderPlaylist* older)
{
    BroadcastRecorderPlaylist* lastMonth = _recordingPlaylists[kWeekPositions + kMonthPlaylists - 1];
    older->setName(RECORDINGS_OLDER);
    older->setStartTime(lastMonth->getStartTime() - 1);
    older->setEndTime(0);
}

// ---- sets ----

void BroadcastRecorder::buildSchedulingPlaylists()
{
    // A 0/0 window holds every scheduling, so those starting beyond the seven days still appear
    // here.
    BroadcastRecorderPlaylist* all = newPlaylist(0, 0);
    all->setName(SCHEDULINGS_ALL);
    all->setChannelNumber(kAllChannelNumber);
    _schedulingPlaylists.push_back(all);
    for (int i = 0; i < kDayPlaylists; ++i) {
        BroadcastRecorderPlaylist* day = getDayPlaylist(i, 1);
        day->setChannelNumber(static_cast<unsigned>(i));
        _schedulingPlaylists.push_back(day);
    }
    _schedulingPlaylistsBuilt = true;
    // Sorted before placing, so clips are added and announced in time order.
    sortSchedulings();
    for (Scheduling* scheduling : _schedulings)
        updatePlaylists(scheduling);
}

// Six week positions always (the weeks a month's 29th to 31st reach), so the
// months sit at the same positions however the set was built or refreshed.
void BroadcastRecorder::buildRecordingPlaylists()
{
    int weeks = getWeeksThisMonth(now());
    for (int i = 0; i < kWeekPositions; ++i) {
        // Starts with the window that holds nothing. Positions beyond this month's weeks keep it
        // and stay empty until a refresh gives them a week.
        BroadcastRecorderPlaylist* week = newPlaylist(-1, -1);
        if (i < weeks)
            getWeekPlaylist(week, -i, 1);
        week->addTag(_recorded);
        _recordingPlaylists.push_back(week);
    }
    // Begins with last month, as the week positions already reach back to the 1st of the current
    // one.
    for (int k = 1; k <= kMonthPlaylists; ++k) {
        BroadcastRecorderPlaylist* month = newPlaylist(-1, -1);
        getMonthPlaylist(month, -k, 1);
        month->addTag(_recorded);
        _recordingPlaylists.push_back(month);
    }
    BroadcastRecorderPlaylist* older = newPlaylist(0, 0);
    // Must come before the recordings are placed: with its first 0/0 window this playlist would
    // accept any recording.
    setOlderWindow(older);
    older->addTag(_recorded);
    _recordingPlaylists.push_back(older);
    _recordingPlaylistsBuilt = true;
    for (Recording* recording : _recordings)
        updatePlaylists(recording);
}

// The playlists are deleted here, so pointers to them handed out earlier become invalid.
void BroadcastRecorder::deleteSchedulingPlaylists()
{
    for (auto it = _schedulingPlaylists.rbegin(); it != _schedulingPlaylists.rend(); ++it)
        delete *it;
    _schedulingPlaylists.clear();
    _schedulingPlaylistsBuilt = false;
}

// ---- placement ----

void BroadcastRecorder::updatePlaylists(Scheduling* scheduling)
{
    // No early return: a scheduling belongs both in the "all" playlist and in the playlist of its
    // day.
    for (BroadcastRecorderPlaylist* playlist : _schedulingPlaylists) {
        if (!playlist->belongsToThis(scheduling))
            continue;
        playlist->addClip(scheduling);
        playlist->sortClips(Playlist::SORT_MODE_NONE);
        sendNotifyPlaylistUpdated(playlist, {scheduling});
    }
}

void BroadcastRecorder::updatePlaylists(Recording* recording)
{
    // Stops at the first match, so the order weeks, months, older decides. A recording from the
    // 30th of last month that falls in a week window goes there and not into the month as well.
    for (BroadcastRecorderPlaylist* playlist : _recordingPlaylists) {
        if (!playlist->belongsToThis(recording))
            continue;
        if (playlist->indexOf(recording) < 0)
            playlist->addClip(recording);
        sendNotifyPlaylistUpdated(playlist, {recording});
        return;
    }
}

void BroadcastRecorder::removeScheduling(Scheduling* scheduling)
{
    // Looks for the clip itself rather than testing the window, so it is found even if its start
    // time or the window has changed since it was added.
    for (BroadcastRecorderPlaylist* playlist : _schedulingPlaylists) {
        if (playlist->indexOf(scheduling) < 0)
            continue;
        playlist->removeClip(scheduling);
        playlist->sortClips(Playlist::SORT_MODE_NONE);
        sendNotifyPlaylistUpdated(playlist, {});
    }
}

void BroadcastRecorder::removeRecordingFromPlaylists(Recording* recording)
{
    for (BroadcastRecorderPlaylist* playlist : _recordingPlaylists) {
        if (playlist->indexOf(recording) >= 0)
            playlist->removeClip(recording);
    }
}

// ---- daily refresh ----

void BroadcastRecorder::refresh()
{
    // Held over both steps, so the lists cannot change between moving the windows and the check
    // that follows.
    CeMutexLocker lock(&_listLock);
    refreshPlaylists();
    checkImmediatelyStartingRecordings();
}

void BroadcastRecorder::refreshPlaylists()
{
    for (BroadcastRecorderPlaylist* playlist : _schedulingPlaylists) {
        // Moving 0/0 on by a day would turn "everything" into an ordinary window in January 1970.
        if (playlist->getName() == SCHEDULINGS_ALL)
            continue;
        // Moves the old window on by one day instead of computing it from the current time, so
        // each call counts as one day. Midnight plus 36 hours is about noon of the next day, which
        // midnightOf cuts back.
        std::time_t start = midnightOf(playlist->getStartTime() + kDay + kDay / 2);
        std::time_t end = midnightOf(playlist->getEndTime() + kDay + kDay / 2);
        playlist->setStartTime(static_cast<int>(start));
        playlist->setEndTime(static_cast<int>(end));
        playlist->releaseClips();
        playlist->setName(scheduling_playlist_names_day[localOf(start).tm_wday]);
        sendNotifyPlaylistUpdated(playlist, {});
    }
    sortSchedulings();
    for (Scheduling* scheduling : _schedulings)
        updatePlaylists(scheduling);

    // The code below indexes fixed positions: 6 weeks, 11 months and "older", 18 in all. Until
    // that set is built there is nothing to move.
    if (_recordingPlaylists.size() != static_cast<size_t>(kWeekPositions + kMonthPlaylists + 1))
        return;
    // All are emptied before any window changes, since a recording may move from a week to a month
    // and must not stay in both.
    for (BroadcastRecorderPlaylist* playlist : _recordingPlaylists) {
        playlist->releaseClips();
        sendNotifyPlaylistUpdated(playlist, {});
    }
    int weeks = getWeeksThisMonth(now());
    for (int i = 0; i < kWeekPositions; ++i) {
        BroadcastRecorderPlaylist* week = _recordingPlaylists[i];
        if (i < weeks) {
            getWeekPlaylist(week, -i, 1);
        } else {
            // As the month turns, fewer weeks are needed: on the 1st two positions are used and
            // the other four go back to holding nothing.
            week->setStartTime(-1);
            week->setEndTime(-1);
            week->setName("");
        }
        week->addTag(_recorded);
    }
    for (int k = 1; k <= kMonthPlaylists; ++k) {
        BroadcastRecorderPlaylist* month = _recordingPlaylists[kWeekPositions + k - 1];
        getMonthPlaylist(month, -k, 1);
        month->addTag(_recorded);
    }
    BroadcastRecorderPlaylist* older = _recordingPlaylists.back();
    // Runs after the month loop because it reads the new start of the last month.
    setOlderWindow(older);
    older->addTag(_recorded);
    for (Recording* recording : _recordings)
        updatePlaylists(recording);
}
