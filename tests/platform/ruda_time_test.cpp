#include <cstring>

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
