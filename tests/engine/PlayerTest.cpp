#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "Canvas.h"
#include "Player.h"
#include "sys_activity.h"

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

TEST(Player, KeepsTheMachineAwakeEveryThirtySecondsWhileItExists)
{
    // One clock second lasts 5 ms: the ticks come 150 ms apart.
    CeClock::setTestClock(1000000, 5);
    unsigned long before = sys_activity_call_count();
    std::time_t start = CeClock::now();
    auto* player = new TestPlayer();
    ASSERT_TRUE(waitUntil([&] { return sys_activity_call_count() - before >= 3; }));
    EXPECT_GE(CeClock::now(), start + 90);
    delete player;
    unsigned long after = sys_activity_call_count();
    EXPECT_LE(after - before, 4u);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(sys_activity_call_count(), after) << "a deleted player still ticks";
    CeClock::useSystemClock();
}

TEST(Player, CreatedByTheContentsPlugin)
{
    TestBroadcastPlugin plugin;
    TestService service(1, &plugin, 1);
    // The test plug-in makes no players, nor does content without a plug-in.
    EXPECT_EQ(Player::createPlayer(&service, nullptr, nullptr), nullptr);
    TestService orphan(2, nullptr, 2);
    EXPECT_EQ(Player::createPlayer(&orphan, nullptr, nullptr), nullptr);
    EXPECT_EQ(Player::getPlayerType(&service), 0);

    TestPlayer player;
    Canvas canvas(reinterpret_cast<void*>(0x1234));
    player.setCanvas(&canvas);
    EXPECT_EQ(player.getCanvas()->getWindowId(), reinterpret_cast<void*>(0x1234));
    EXPECT_TRUE(player.pause(true));
    EXPECT_TRUE(player.play());
    EXPECT_EQ(player.getDuration(), 0);
}
