// The recorder's calendar and playlists in a fixed time zone (Brasília time
// without daylight saving), around the ends of months and years.
#include <cstdlib>
#include <ctime>

#include "RecorderHarness.h"

namespace {

// Pins the process to one time zone and checks the recorder's date arithmetic and the time windows
// of its playlists against dates built with the C library in that same zone. The fixture sets the
// zone before the harness starts and puts it back after the harness has stopped. Tests that build
// playlists move the middleware's clock first, start the recorder, read the windows, then move the
// clock past midnight and call refresh() to see what shifts. The zone string means three hours
// behind UTC with no summer rule, so a day here is 86400 seconds.
const char* const kZone = "BRT3";

// Takes calendar numbers as people write them and shifts them to what struct tm wants: January
// 2026 becomes month 0, year 126. The -1 lets mktime decide about daylight saving from the zone,
// so the result depends on TZ and is valid here only after SetUp.
std::time_t local(int year, int month, int day, int hour = 0, int minute = 0)
{
    struct tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_isdst = -1;
    return mktime(&parts);
}

class ZoneTest : public BroadcastRecorderTest {
protected:
    void SetUp() override
    {
        const char* zone = std::getenv("TZ");
        m_hadZone = zone != nullptr;
        // Copied before setenv, which may overwrite the storage getenv points to.
        if (zone)
            m_zone = zone;
        setenv("TZ", kZone, 1);
        // The C library has to reread TZ before the harness's SetUp runs, so that nothing there
        // computes in the machine's own zone.
        tzset();
        BroadcastRecorderTest::SetUp();
    }
    void TearDown() override
    {
        // The harness shuts down while the test zone still holds; the environment is restored
        // afterwards.
        BroadcastRecorderTest::TearDown();
        if (m_hadZone)
            setenv("TZ", m_zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // The middleware's clock reads that instant from now on.
    void setNow(std::time_t at)
    {
        // The offset is a difference from the unshifted clock. Without this reset, a second call
        // in one test would measure from the already shifted time and land wrong.
        ruda_time_set_offset(0);
        m_offset = static_cast<int64_t>(at) - currentTime();
        ruda_time_set_offset(m_offset);
    }
    // An unchecked cast: pass it playlists that the recorder made, nothing else.
    static BroadcastRecorderPlaylist* own(Playlist* playlist) { return static_cast<BroadcastRecorderPlaylist*>(playlist); }

    // Tells an unset TZ from an empty one, as the two are restored differently.
    bool m_hadZone = false;
    std::string m_zone;
};

TEST_F(ZoneTest, CalendarOfTheDay)
{
    struct Case {
        int year, month, day;
        int weeks;
    };
    // The expected values follow the day of the month, not the weekday: (day - 1) / 7 + 2. Day 7
    // gives 2, day 8 gives 3, day 28 gives 5 and day 29 gives 6. It is also the number of week
    // playlists in use in the next test: six on 30 January, two on 1 February.
    const Case weeks[] = {{2026, 1, 1, 2},  {2026, 1, 7, 2},  {2026, 1, 8, 3},  {2026, 2, 14, 3},
                          {2026, 2, 28, 5}, {2024, 2, 29, 6}, {2026, 3, 30, 6}, {2026, 12, 31, 6}};
    for (const Case& c : weeks)
        EXPECT_EQ(BroadcastRecorder::getWeeksThisMonth(local(c.year, c.month, c.day, 23, 59)), c.weeks)
            << c.year << "-" << c.month << "-" << c.day;

    // 23:59 here is 02:59 UTC on 1 April, so a calculation in UTC would give the wrong day and,
    // below, the wrong month.
    EXPECT_EQ(BroadcastRecorder::getStartOfDay(local(2026, 3, 31, 23, 59)), local(2026, 3, 31));
    EXPECT_EQ(BroadcastRecorder::getStartOfMonth(local(2026, 3, 31, 23, 59)), local(2026, 3, 1));
    EXPECT_EQ(BroadcastRecorder::getStartOfMonth(local(2026, 1, 1, 0, 1)), local(2026, 1, 1));
    // Wednesday 16 December 2026: Sunday the 13th; Saturday 2 January 2027: Sunday 27 December.
    EXPECT_EQ(BroadcastRecorder::getStartOfWeek(local(2026, 12, 16, 12)), local(2026, 12, 13));
    EXPECT_EQ(BroadcastRecorder::getStartOfWeek(local(2027, 1, 2, 23, 59)), local(2026, 12, 27));

    const long day = 86400;
    EXPECT_EQ(BroadcastRecorder::getSecondsInMonth(1, 124), 29 * day) << "February 2024";
    EXPECT_EQ(BroadcastRecorder::getSecondsInMonth(1, 126), 28 * day) << "February 2026";
    // Months count from 0 and years from 1900. A month outside 0 to 11 rolls into the neighbouring
    // year: -1 of 2026 is December 2025, 12 of 2025 is January 2026.
    EXPECT_EQ(BroadcastRecorder::getSecondsInMonth(-1, 126), 31 * day) << "December 2025";
    EXPECT_EQ(BroadcastRecorder::getSecondsInMonth(12, 125), 31 * day) << "January 2026";
    EXPECT_EQ(BroadcastRecorder::calculateSecondsInMonths(0, -1, 126), 31 * day) << "the month before January";
    // A negative count adds up the months before the given one: from April (3), two back are 29 +
    // 31 = 60 days. A count of 0, below, gives the month itself.
    EXPECT_EQ(BroadcastRecorder::calculateSecondsInMonths(3, -2, 124), 60 * day) << "February and March 2024";
    EXPECT_EQ(BroadcastRecorder::calculateSecondsInMonths(1, 0, 124), 29 * day);
}

// Built on the 30th (six weeks back reach into the month) and refreshed on
// the 1st of the next month: the months keep their positions and no week
// playlist is written over.
TEST_F(ZoneTest, RecordingPlaylistsAroundAMonthEnd)
{
    setNow(local(2026, 1, 30, 12));
    startBroadcastRecorder();
    std::vector<Playlist*> lists = m_recorder->getRecordings();
    EXPECT_EQ(names(lists),
              (std::vector<std::string>{
                  "recordings.playlist.weeks.this", "recordings.playlist.weeks.one", "recordings.playlist.weeks.two",
                  "recordings.playlist.weeks.three", "recordings.playlist.weeks.four", "recordings.playlist.weeks.five",
                  "recordings.playlist.month.december", "recordings.playlist.month.november",
                  "recordings.playlist.month.october", "recordings.playlist.month.september",
                  "recordings.playlist.month.august", "recordings.playlist.month.july", "recordings.playlist.month.june",
                  "recordings.playlist.month.may", "recordings.playlist.month.april", "recordings.playlist.month.march",
                  "recordings.playlist.month.february", "recordings.playlist.older"}));
    // Fatal, because the checks below index up to 17: six weeks, eleven months and "older".
    ASSERT_EQ(lists.size(), 18u);
    EXPECT_EQ(own(lists[0])->getStartTime(), local(2026, 1, 25));
    EXPECT_EQ(own(lists[0])->getEndTime(), local(2026, 2, 1));
    // Five weeks before Sunday 25 January: 35 days back is 21 December.
    EXPECT_EQ(own(lists[5])->getStartTime(), local(2025, 12, 21));
    EXPECT_EQ(own(lists[6])->getStartTime(), local(2025, 12, 1));
    EXPECT_EQ(own(lists[6])->getEndTime(), local(2026, 1, 1));
    EXPECT_EQ(own(lists[16])->getStartTime(), local(2025, 2, 1));
    EXPECT_EQ(own(lists[16])->getEndTime(), local(2025, 3, 1));
    // "Older" runs backwards, from one second before the earliest month down to 0, so its start is
    // greater than its end.
    EXPECT_EQ(own(lists[17])->getStartTime(), local(2025, 2, 1) - 1);
    EXPECT_EQ(own(lists[17])->getEndTime(), 0);
    for (Playlist* playlist : lists)
        EXPECT_TRUE(playlist->hasTag("Recorded")) << playlist->getName();
    // A week and its month overlap: the week holds the 27 December; "older"
    // what started before February 2025, and a start of 0.
    EXPECT_TRUE(own(lists[5])->holds(local(2025, 12, 27, 20)));
    EXPECT_TRUE(own(lists[17])->holds(local(2025, 1, 31, 23, 59)));
    EXPECT_FALSE(own(lists[17])->holds(local(2025, 2, 1, 0, 1)));
    EXPECT_TRUE(own(lists[17])->holds(0));
    EXPECT_FALSE(own(lists[0])->holds(local(2026, 1, 25))) << "the window start is no member";

    // 1 February 2026 is a Sunday, so a new week and a new month begin together.
    setNow(local(2026, 2, 1, 0, 0) + 30);
    m_recorder->refresh();
    lists = m_recorder->getRecordings();
    ASSERT_EQ(lists.size(), 18u);
    EXPECT_EQ(lists[0]->getName(), "recordings.playlist.weeks.this");
    EXPECT_EQ(own(lists[0])->getStartTime(), local(2026, 2, 1));
    EXPECT_EQ(own(lists[1])->getStartTime(), local(2026, 1, 25));
    // Two weeks are in use now; the other four slots stay in the list, parked with a start of -1.
    // 20 January would fall in the window of slot 2 (18 to 25 January) if that were still filled.
    for (int i = 2; i < 6; ++i) {
        EXPECT_EQ(own(lists[i])->getStartTime(), -1) << i;
        EXPECT_FALSE(own(lists[i])->holds(local(2026, 1, 20))) << i;
    }
    EXPECT_EQ(lists[6]->getName(), "recordings.playlist.month.january");
    EXPECT_EQ(own(lists[6])->getStartTime(), local(2026, 1, 1));
    EXPECT_EQ(own(lists[6])->getEndTime(), local(2026, 2, 1));
    EXPECT_EQ(lists[16]->getName(), "recordings.playlist.month.march");
    EXPECT_EQ(lists[17]->getName(), "recordings.playlist.older");
    EXPECT_EQ(own(lists[17])->getStartTime(), local(2025, 3, 1) - 1);
}

TEST_F(ZoneTest, SchedulingPlaylistsByDayMoveAtMidnight)
{
    // Saturday 31 October 2026.
    setNow(local(2026, 10, 31, 22));
    startBroadcastRecorder();
    std::vector<Playlist*> days = m_recorder->getSchedulings();
    ASSERT_EQ(days.size(), 8u);
    EXPECT_EQ(names(days), (std::vector<std::string>{"schedulings.playlist.all", "schedulings.playlist.saturday",
                                                     "schedulings.playlist.sunday", "schedulings.playlist.monday",
                                                     "schedulings.playlist.tuesday", "schedulings.playlist.wednesday",
                                                     "schedulings.playlist.thursday", "schedulings.playlist.friday"}));
    EXPECT_EQ(days[0]->getChannelNumber(), 7);
    // The number follows the position in the list, not the weekday; the all-playlist takes 7,
    // after the days' 0 to 6.
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(days[i]->getChannelNumber(), i - 1);
    EXPECT_EQ(own(days[2])->getStartTime(), local(2026, 11, 1));
    EXPECT_EQ(own(days[2])->getEndTime(), local(2026, 11, 2));
    unsigned firstId = days[0]->getId();
    EXPECT_EQ(firstId, 99000u + 18 + 1) << "after the eighteen recording playlists";

    ServiceImpl* cinco = service(kCinco);
    // Exactly at Monday 00:00: in no day playlist, in the all-playlist.
    Scheduling* atMidnight = m_recorder->record(cinco, local(2026, 11, 2), local(2026, 11, 2, 1));
    ASSERT_NE(atMidnight, nullptr) << m_recorder->getLastError();
    EXPECT_EQ(holding(days, atMidnight), std::vector<std::string>{"schedulings.playlist.all"});
    // Recorded second but starting first, so the order checked below cannot come from insertion.
    Scheduling* sunday = m_recorder->record(cinco, local(2026, 11, 1, 20), local(2026, 11, 1, 21));
    ASSERT_NE(sunday, nullptr);
    EXPECT_EQ(holding(days, sunday), (std::vector<std::string>{"schedulings.playlist.all", "schedulings.playlist.sunday"}));
    // The all-playlist is sorted by start, earliest first.
    EXPECT_EQ(days[0]->getClips(), (std::vector<Clip*>{sunday, atMidnight}));

    setNow(local(2026, 11, 1, 0, 0) + 5);
    m_recorder->refresh();
    // The list is deliberately not fetched again: refresh() renames and moves the existing
    // playlist objects, and pointers held from before it stay usable.
    EXPECT_EQ(names(days), (std::vector<std::string>{"schedulings.playlist.all", "schedulings.playlist.sunday",
                                                     "schedulings.playlist.monday", "schedulings.playlist.tuesday",
                                                     "schedulings.playlist.wednesday", "schedulings.playlist.thursday",
                                                     "schedulings.playlist.friday", "schedulings.playlist.saturday"}));
    EXPECT_EQ(own(days[0])->getStartTime(), 0);
    EXPECT_EQ(holding(days, sunday), (std::vector<std::string>{"schedulings.playlist.all", "schedulings.playlist.sunday"}));
    EXPECT_EQ(days[1]->getChannelNumber(), 0) << "channel numbers stay";

    // Deactivated and activated again: the schedulings come back from the
    // engine, the day playlists are new.
    m_recorder->deactivate();
    EXPECT_TRUE(m_recorder->getSchedulings().empty());
    ASSERT_TRUE(m_recorder->activate(m_velk, m_provider.record()));
    std::vector<Playlist*> again = m_recorder->getSchedulings();
    ASSERT_EQ(again.size(), 8u);
    // Ids run on instead of starting over: the first eight took 99019 to 99026, so the new
    // all-playlist gets 99027.
    EXPECT_EQ(again[0]->getId(), firstId + 8);
    EXPECT_EQ(m_recorder->getScheduled().size(), 2u);
    EXPECT_EQ(again[0]->getClips().size(), 2u);
}

}
