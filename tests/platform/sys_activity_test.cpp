/*
 * Checks that the screen is kept awake while holds are open, using a private D-Bus daemon and a
 * fake inhibitor service instead of the desktop's own. Bus addresses are passed through the
 * environment, so a test first points both at nothing and then sets the ones it wants before the
 * first hold. Holds are counted, and a tick through UpdateSystemActivity tries again for a service
 * that was absent. Two short tests cover the version record and a function with C linkage.
 */
#include <stdlib.h>

#include <gtest/gtest.h>

#include "PrivateDbus.h"
#include "sys_activity.h"
#include "velk_version.h"

namespace {

// Neither bus answers: nothing is held, and nothing fails.
void noBuses()
{
    // The final 1 lets setenv replace an address that is already set. The change lasts for the
    // whole process, so it also wipes what an earlier test has left.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvik/session", 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/orvik/system", 1);
}

TEST(SysActivity, WithoutABusNothingIsHeldAndNothingFails)
{
    noBuses();
    // The counter outlives a test, so only the difference counts: two ticks add 2, and the hold
    // adds nothing.
    unsigned long before = sys_activity_call_count();
    EXPECT_EQ(sys_activity_hold("Playing"), 0);
    EXPECT_EQ(UpdateSystemActivity(OverallAct), 0);
    EXPECT_EQ(UpdateSystemActivity(OverallAct), 0);
    EXPECT_EQ(sys_activity_call_count(), before + 2);
    EXPECT_EQ(sys_activity_inhibited(), 0);
    sys_activity_release();
    sys_activity_release(); // more releases than holds change nothing
    EXPECT_EQ(sys_activity_inhibited(), 0);
}

TEST(SysActivity, TheScreenSaverInhibitorIsHeldWhileHoldsAreOpen)
{
    PrivateDbus bus;
    ASSERT_TRUE(bus.running());
    noBuses();
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    FakeIdleInhibitService screenSaver(bus.address(), FakeIdleInhibitService::SCREEN_SAVER);
    ASSERT_TRUE(screenSaver.serving());

    EXPECT_EQ(sys_activity_hold("Playing TV"), 1);
    EXPECT_EQ(sys_activity_hold("Second player"), 1);
    EXPECT_EQ(screenSaver.active(), 1);
    EXPECT_EQ(sys_activity_inhibited(), 1);
    EXPECT_EQ(UpdateSystemActivity(OverallAct), 0);
    sys_activity_release();
    // The first release only lowers the number of holds from 2 to 1; the service hears of the last
    // one.
    EXPECT_EQ(screenSaver.active(), 1) << "one hold is still open";
    sys_activity_release();
    // Waits for the count to fall instead of reading it at once, so the service has time to handle
    // the release.
    EXPECT_TRUE(screenSaver.waitActive(0));
    EXPECT_EQ(sys_activity_inhibited(), 0);
    // Two holds and a tick make a single Inhibit, which carries the text of the first hold.
    EXPECT_EQ(screenSaver.calls(), (std::vector<std::string>{"Inhibit Orvik TV/Playing TV", "UnInhibit 1"}));
}

TEST(SysActivity, AServiceThatComesLaterIsUsedAtTheNextTick)
{
    PrivateDbus bus;
    ASSERT_TRUE(bus.running());
    noBuses();
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    // The 0 says that nothing is inhibited yet, but the hold stays open and the tick below acts on
    // it.
    EXPECT_EQ(sys_activity_hold("Playing"), 0);
    FakeIdleInhibitService screenSaver(bus.address(), FakeIdleInhibitService::SCREEN_SAVER);
    ASSERT_TRUE(screenSaver.serving());
    UpdateSystemActivity(OverallAct);
    EXPECT_EQ(screenSaver.active(), 1);
    EXPECT_EQ(sys_activity_inhibited(), 1);
    sys_activity_release();
    EXPECT_TRUE(screenSaver.waitActive(0));
}

TEST(SysActivity, LogindsIdleInhibitorStandsInForTheScreenSaver)
{
    PrivateDbus bus;
    ASSERT_TRUE(bus.running());
    noBuses();
    // The session bus offers no screen saver; the system bus has logind.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    // One private bus plays both parts. Only logind is served on it, so the screen saver is not
    // found there.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str(), 1);
    FakeIdleInhibitService logind(bus.address(), FakeIdleInhibitService::LOGIND);
    ASSERT_TRUE(logind.serving());
    EXPECT_EQ(sys_activity_hold("Playing"), 1);
    EXPECT_EQ(logind.active(), 1);
    EXPECT_EQ(logind.calls(), (std::vector<std::string>{"Inhibit idle/Orvik TV/Playing/block"}));
    sys_activity_release();
    EXPECT_TRUE(logind.waitActive(0));
}

TEST(VelkVersion, ReportsBuildIdVersionAndStamp)
{
    velk_version_info info{};
    ASSERT_EQ(velk_version_info_get(&info), VELK_OK);
    EXPECT_NE(std::string(info.build_id).find('_'), std::string::npos);
    EXPECT_FALSE(std::string(info.version).empty());
    // "YYYYMMDDTHHMMZ"
    std::string stamp = info.build_date;
    // Stops the test before the indexing below: 8 date digits put T at index 8, and 4 time digits
    // put Z at 13.
    ASSERT_EQ(stamp.size(), 14u);
    EXPECT_EQ(stamp[8], 'T');
    EXPECT_EQ(stamp[13], 'Z');
    EXPECT_NE(velk_version_info_get(nullptr), VELK_OK);
}

}

// C linkage makes the linker look for the plain, unmangled name.
extern "C" int headers_from_c_duplicate(void);

TEST(PlatformHeaders, UsableFromC)
{
    EXPECT_EQ(headers_from_c_duplicate(), 1);
}
