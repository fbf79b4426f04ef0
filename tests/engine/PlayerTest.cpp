/*
 * Checks what a player does by merely existing, and how one is obtained from a content's plug-in.
 * The first two tests point the D-Bus variables at a private or an unreachable bus, speed up the
 * test clock, and then watch the activity counter and the fake idle service while a player lives
 * and after it is deleted. The last test follows a creation request from the static Player
 * functions to the plug-in and back. The environment and the clock have to be set before the
 * player is created, and the system clock is restored afterwards.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "Canvas.h"
#include "Player.h"
#include "PlayerListener.h"
#include "PrivateDbus.h"
#include "sys_activity.h"

#include <stdlib.h>

#include <tuple>

namespace {

class TestPlayer : public Player {
public:
    bool start(bool) override { return true; }
    bool stop() override { return true; }
    void setSize(unsigned int, unsigned int) override {}
    void setVolume(unsigned char) override {}
    unsigned char getVolume() override { return 0; }
    void setMute(bool) override {}
    bool isMuted() override { return false; }
};

}

TEST(Player, HoldsTheDesktopsIdleInhibitorWhileItExists)
{
    PrivateDbus bus;
    ASSERT_TRUE(bus.running());
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/orvik/system", 1);
    FakeIdleInhibitService screenSaver(bus.address(), FakeIdleInhibitService::SCREEN_SAVER);
    ASSERT_TRUE(screenSaver.serving());

    // One clock second lasts 5 ms: the ticks come 150 ms apart.
    CeClock::setTestClock(1000000, 5);
    // The counter belongs to the process, so the test compares differences from this baseline and
    // not absolute values.
    unsigned long before = sys_activity_call_count();
    std::time_t start = CeClock::now();
    auto* player = new TestPlayer();
    ASSERT_TRUE(screenSaver.waitActive(1));
    ASSERT_TRUE(waitUntil([&] { return sys_activity_call_count() - before >= 3; }));
    // 150 ms between ticks at 5 ms a clock second makes 30 clock seconds, so three ticks take at
    // least 90.
    EXPECT_GE(CeClock::now(), start + 90);
    EXPECT_EQ(screenSaver.active(), 1);
    delete player;
    unsigned long after = sys_activity_call_count();
    // Three ticks were seen above; the bound leaves room for one more that fires before the
    // deletion is done.
    EXPECT_LE(after - before, 4u);
    // Deleting the player stops its ticks and lets the screen blank again.
    EXPECT_TRUE(screenSaver.waitActive(0));
    // Longer than two tick periods of 150 ms, so a timer that outlived the player would show up in
    // the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(sys_activity_call_count(), after) << "a deleted player still ticks";
    // Several ticks went by, yet there is one Inhibit and one UnInhibit: the inhibitor is held for
    // the player's lifetime and not renewed by ticks.
    EXPECT_EQ(screenSaver.calls(), (std::vector<std::string>{"Inhibit Orvik TV/Playing television", "UnInhibit 1"}));
    CeClock::useSystemClock();
}

TEST(Player, WithoutADesktopServiceItStillPlays)
{
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvik/session", 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/orvik/system", 1);
    CeClock::setTestClock(1000000, 5);
    unsigned long before = sys_activity_call_count();
    auto* player = new TestPlayer();
    ASSERT_TRUE(waitUntil([&] { return sys_activity_call_count() - before >= 1; }));
    // With neither bus reachable the ticks still come, but no inhibitor is held.
    EXPECT_EQ(sys_activity_inhibited(), 0);
    EXPECT_TRUE(player->start(false));
    delete player;
    CeClock::useSystemClock();
}

TEST(Player, CreatedByTheContentsPlugin)
{
    // A plug-in that makes players, and remembers what it was asked for.
    class PlayingPlugin : public TestBroadcastPlugin {
    public:
        Player* createPlayer(AvContent* content, void* window, PlayerListener* listener) override
        {
            asked = {content, window, listener};
            made = new TestPlayer();
            made->setContent(content);
            return made;
        }
        int getPlayerType(AvContent*) override { return 7; }
        std::tuple<AvContent*, void*, PlayerListener*> asked{};
        Player* made = nullptr;
    };
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvik/session", 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/orvik/system", 1);
    PlayingPlugin plugin;
    TestService service(1, &plugin, 1);
    PlayerListener listener;
    // An arbitrary non-null handle, which the test compares but never dereferences.
    void* window = reinterpret_cast<void*>(0x1234);
    Player* player = Player::createPlayer(&service, window, &listener);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player, plugin.made);
    EXPECT_EQ(plugin.asked, std::make_tuple(static_cast<AvContent*>(&service), window, &listener));
    EXPECT_EQ(Player::getPlayerType(&service), 7);
    // The plug-in keeps a plain pointer in made, so the test has to delete the player it received.
    delete player;

    // A plug-in that does not play, and content without a plug-in, make none.
    TestBroadcastPlugin silent;
    TestService other(2, &silent, 2);
    EXPECT_EQ(Player::createPlayer(&other, window, &listener), nullptr);
    EXPECT_EQ(Player::getPlayerType(&other), 0);
    TestService orphan(3, nullptr, 3);
    EXPECT_EQ(Player::createPlayer(&orphan, nullptr, nullptr), nullptr);
    EXPECT_EQ(Player::getPlayerType(&orphan), 0);

    TestPlayer local;
    Canvas canvas(window);
    local.setCanvas(&canvas);
    EXPECT_EQ(local.getCanvas()->getWindowId(), window);
    // TestPlayer does not override these three, so the results are the inherited defaults.
    EXPECT_TRUE(local.pause(true));
    EXPECT_TRUE(local.play());
    EXPECT_EQ(local.getDuration(), 0);
}
