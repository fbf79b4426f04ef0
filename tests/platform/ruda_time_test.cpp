#include <chrono>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ruda_time.h"

namespace {

TEST(RudaTime, DateTimeTextIsUtc)
{
    struct Case {
        time_t t;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00"},
        {1336996085, "2012-05-14T11:48:05"},
        {2208988800, "2040-01-01T00:00:00"}, // after 2038
    };
    for (const Case& c : cases) {
        char text[22];
        EXPECT_EQ(ruda_time_to_date_time_str(c.t, text, sizeof text), RUDA_OK);
        EXPECT_STREQ(text, c.text);
    }
    char small[10] = "x";
    EXPECT_EQ(ruda_time_to_date_time_str(0, small, sizeof small), RUDA_ERROR_TOO_LONG);
    EXPECT_STREQ(small, "");
}

// Both directions around midnight, the turn of a month, a year and a leap
// day: each text reads back to the second it was made from.
TEST(RudaTime, DateTimeTextsReadBackAcrossDays)
{
    struct Case {
        time_t t;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00"},
        {86399, "1970-01-01T23:59:59"},
        {86400, "1970-01-02T00:00:00"},
        {951782399, "2000-02-28T23:59:59"},
        {951782400, "2000-02-29T00:00:00"}, // a leap day of a century year
        {951868800, "2000-03-01T00:00:00"},
        {1798761599, "2026-12-31T23:59:59"},
        {1798761600, "2027-01-01T00:00:00"},
        {2208988800, "2040-01-01T00:00:00"},
    };
    for (const Case& c : cases) {
        char text[RUDA_DATE_TIME_STR_SIZE];
        ASSERT_EQ(ruda_time_to_date_time_str(c.t, text, sizeof text), RUDA_OK);
        EXPECT_STREQ(text, c.text);
        time_t back = -1;
        ASSERT_EQ(ruda_time_from_date_time_str(c.text, &back), RUDA_OK) << c.text;
        EXPECT_EQ(back, c.t) << c.text;
        back = -1;
        ASSERT_EQ(ruda_time_from_date_time_str((std::string(c.text) + "Z").c_str(), &back), RUDA_OK) << c.text;
        EXPECT_EQ(back, c.t) << c.text << "Z";
    }
}

TEST(RudaTime, TextsThatAreNoDateTimeAreRefused)
{
    const char* refused[] = {
        "",
        "Z",
        "2026-12-16",
        "2026-12-16 20:00:00",
        "2026-12-16T20:00",
        "2026-12-16T20:00:00ZZ",
        "2026-12-16T20:00:00+03",
        "2026-13-01T00:00:00",
        "2026-04-31T00:00:00",
        "2026-02-29T00:00:00", // not a leap year
        "2026-12-16T24:00:00",
        "2026-12-16T20:60:00",
        "2026-12-16T20:00:60",
        "unknown_program_time",
    };
    for (const char* text : refused) {
        time_t t = 1234;
        EXPECT_EQ(ruda_time_from_date_time_str(text, &t), RUDA_ERROR_INVALID_ARGUMENT) << text;
        EXPECT_EQ(t, 1234) << text;
    }
    time_t t = 0;
    EXPECT_EQ(ruda_time_from_date_time_str(nullptr, &t), RUDA_ERROR_INVALID_ARGUMENT);
}

TEST(RudaTime, TickIsMonotonicAndSleepWaits)
{
    uint64_t before = ruda_time_get_tick();
    ruda_time_sleep(20);
    uint64_t after = ruda_time_get_tick();
    EXPECT_GE(after - before, 19u);
    time_t now = 0;
    EXPECT_EQ(ruda_time_get_system_time(&now), RUDA_OK);
    EXPECT_GT(now, 1700000000);
}

}

// The system time turns its second with the clock that timed waits use: a
// wait until the next second finds that second come (no spinning until a
// coarser clock catches up).
TEST(RudaTime, SystemTimeTurnsWithTheClockOfTimedWaits)
{
    using std::chrono::system_clock;
    ruda_time_set_offset(0);
    const auto end = system_clock::now() + std::chrono::milliseconds(1100);
    int behind = 0;
    while (system_clock::now() < end) {
        const time_t clock = system_clock::to_time_t(system_clock::now());
        time_t now = 0;
        ASSERT_EQ(ruda_time_get_system_time(&now), RUDA_OK);
        behind += now < clock;
    }
    EXPECT_EQ(behind, 0);
}
