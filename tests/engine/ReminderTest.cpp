#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DbRows.h"
#include "EngineTestSupport.h"
#include "PluginListener.h"
#include "Reminder.h"

namespace {

class ReminderListener : public PluginListener {
public:
    void notifyReminder(Plugin*, AvContent* content) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        reminded.emplace_back(content, CeClock::now());
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reminded.size();
    }
    std::vector<std::pair<AvContent*, std::time_t>> taken()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reminded;
    }

    std::mutex mutex;
    std::vector<std::pair<AvContent*, std::time_t>> reminded;
};

class ReminderTest : public EngineTest {
protected:
    void start(unsigned millisecondsPerSecond)
    {
        CeClock::setTestClock(1000000, millisecondsPerSecond);
        startEngine();
        plugin.addListener(&listener);
    }
    void TearDown() override
    {
        plugin.removeListener(&listener);
        EngineTest::TearDown();
    }
    // The stored reminder flag of the programme, or "" without a row.
    std::string storedFlag(Program* program)
    {
        std::string flag;
        for (const std::string& row :
             dbRows(dataDir.file("ce_db.dat"), "SELECT reminder FROM avcontent WHERE content_id = '" +
                                                   std::to_string(program->getId()) +
                                                   "' AND plugin_id = 'test_broadcast';"))
            flag += row;
        return flag;
    }

    TestBroadcastPlugin plugin;
    ReminderListener listener;
};

}

TEST_F(ReminderTest, ArmingFollowsTheLeadTimeAndTheStoredRow)
{
    start(1000);
    std::time_t now = CeClock::now();
    TestProgram soon(1, &plugin, now + 5 * 60);
    TestProgram later(2, &plugin, now + 60 * 60);
    TestProgram unset(3, &plugin, now + 60 * 60);

    EXPECT_FALSE(soon.startsAfterReminderLead());
    EXPECT_TRUE(later.startsAfterReminderLead());
    EXPECT_FALSE(soon.setReminder(true));
    EXPECT_FALSE(soon.hasReminder());
    EXPECT_EQ(storedFlag(&soon), "0");

    EXPECT_TRUE(later.setReminder(true));
    EXPECT_TRUE(later.hasReminder());
    EXPECT_EQ(storedFlag(&later), "1");
    EXPECT_FALSE(later.addReminder());
    EXPECT_EQ(storedFlag(&later), "1");
    EXPECT_TRUE(later.setReminder(false));
    EXPECT_FALSE(later.hasReminder());
    EXPECT_EQ(storedFlag(&later), "0");

    EXPECT_TRUE(unset.setReminder(false));
    EXPECT_EQ(storedFlag(&unset), "0");
    EXPECT_EQ(listener.count(), 0u);
}

// The reminder thread lives on after its engine: the next engine's lead
// time holds.
TEST_F(ReminderTest, TheNextEngineSetsItsLeadTime)
{
    start(1000);
    EXPECT_EQ(Reminder::getInstance()->getOffset(), 600);
    ASSERT_TRUE(ContentEngine::getInstance()->setProperty("system.reminder_notification_time", "5"));
    restartEngine();
    EXPECT_EQ(Reminder::getInstance()->getOffset(), 300);
}

TEST_F(ReminderTest, FiresTheLeadTimeBeforeTheStart)
{
    // One clock second lasts 2 ms: the ten-minute lead passes in 1.2 s.
    start(2);
    std::time_t now = CeClock::now();
    TestProgram programme(1, &plugin, now + 15 * 60);
    ASSERT_TRUE(programme.setReminder(true));
    ASSERT_TRUE(waitUntil([&] { return listener.count() == 1; }));
    std::time_t remindedAt = listener.taken()[0].second;
    EXPECT_GE(remindedAt, now + 5 * 60);
    EXPECT_LE(remindedAt, now + 5 * 60 + 100);
    EXPECT_FALSE(programme.hasReminder());
    EXPECT_EQ(storedFlag(&programme), "0");
}

TEST_F(ReminderTest, ProgrammeWithinTheLeadIsRemindedAfterASecond)
{
    start(20);
    std::time_t now = CeClock::now();
    TestProgram programme(1, &plugin, now + 5 * 60);
    ASSERT_TRUE(Reminder::getInstance()->addReminder(&programme));
    ASSERT_TRUE(waitUntil([&] { return listener.count() == 1; }));
    EXPECT_GE(listener.taken()[0].second, now + 1);
    EXPECT_LE(listener.taken()[0].second, now + 15);
}

TEST_F(ReminderTest, EarlierProgrammeAddedDuringAWaitFiresFirst)
{
    start(10);
    std::time_t now = CeClock::now();
    TestProgram late(1, &plugin, now + 3600);
    TestProgram early(2, &plugin, now + 600 + 30);
    ASSERT_TRUE(late.setReminder(true));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(early.setReminder(true));
    ASSERT_TRUE(waitUntil([&] { return listener.count() == 1; }));
    EXPECT_EQ(listener.taken()[0].first, &early);
    EXPECT_TRUE(late.setReminder(false));
}

TEST_F(ReminderTest, RemovedReminderDoesNotFire)
{
    start(10);
    // Due a second from now: room for a loaded machine to remove it first.
    TestProgram programme(1, &plugin, CeClock::now() + 600 + 100);
    ASSERT_TRUE(programme.setReminder(true));
    ASSERT_TRUE(programme.setReminder(false));
    // Well past the time it would have fired.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_EQ(listener.count(), 0u);
}

TEST_F(ReminderTest, OnlyProgrammesAndEachEntryOnce)
{
    start(20);
    Reminder* reminder = Reminder::getInstance();
    EXPECT_EQ(reminder->getOffset(), 600);
    TestService service(9, &plugin, 1);
    EXPECT_FALSE(reminder->addReminder(&service));
    EXPECT_FALSE(reminder->removeReminder(&service));

    TestProgram programme(1, &plugin, CeClock::now() + 600 + 1);
    ASSERT_TRUE(reminder->addReminder(&programme));
    ASSERT_TRUE(reminder->addReminder(&programme));
    ASSERT_TRUE(waitUntil([&] { return listener.count() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(listener.count(), 2u);
}

// A programme that its plug-in deletes leaves the reminder thread's list.
TEST_F(ReminderTest, DeletedProgrammeIsNotReminded)
{
    start(10);
    {
        TestProgram programme(1, &plugin, CeClock::now() + 600 + 20);
        ASSERT_TRUE(programme.setReminder(true));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(listener.count(), 0u);
}

// A programme deleted just as its reminder falls due is either reminded
// before it goes or not at all; its deletion waits for a running delivery.
TEST_F(ReminderTest, DeletingAProgrammeWhileItIsRemindedIsSafe)
{
    // Reads the programme it is handed: a delivery to a deleted programme is
    // a use after free that AddressSanitizer reports.
    class ReadingListener : public PluginListener {
    public:
        void notifyReminder(Plugin*, AvContent* content) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            ids.push_back(content->getId());
            EXPECT_EQ(content->getAvType(), AvContent::AV_TYPE_PROGRAM);
        }
        std::vector<unsigned int> taken()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return ids;
        }
        std::mutex mutex;
        std::vector<unsigned int> ids;
    } reading;
    start(1);
    plugin.addListener(&reading);
    for (int i = 0; i < 20; ++i) {
        auto* programme = new TestProgram(static_cast<unsigned int>(i), &plugin, CeClock::now() + 600 + 2);
        ASSERT_TRUE(Reminder::getInstance()->addReminder(programme));
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + 100 * i));
        delete programme;
    }
    // Whatever was reminded was reminded once, and nothing comes after the
    // programmes are gone (their due times are long past by then).
    std::vector<unsigned int> ids = reading.taken();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(reading.taken(), ids);
    std::vector<unsigned int> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a programme reminded twice";
    for (unsigned int id : ids)
        EXPECT_LT(id, 20u);
    plugin.removeListener(&reading);
}

// A programme armed again from its stored row (after a restart) whose start
// is within the lead time, not yet begun, is reminded at once; one that has
// begun is not armed and its row goes.
TEST_F(ReminderTest, ARearmedReminderWithinTheLeadTimeComesAtOnce)
{
    // Ten real milliseconds an engine second: the programme starts 3 s from now.
    start(10);
    std::time_t now = CeClock::now();
    TestProgram soon(31, &plugin, now + 5 * 60, "Jornal");
    TestProgram begun(32, &plugin, now - 60, "Novela");
    ContentEngine::getInstance()->dbInsertReminder(&soon, true);
    ContentEngine::getInstance()->dbInsertReminder(&begun, true);
    EXPECT_TRUE(soon.rearmReminder());
    EXPECT_TRUE(soon.rearmReminder()) << "armed once";
    EXPECT_FALSE(begun.rearmReminder());
    EXPECT_EQ(storedFlag(&begun), "0");
    ASSERT_TRUE(waitUntil([&] { return listener.count() >= 1; }, 5000));
    std::vector<std::pair<AvContent*, std::time_t>> reminded = listener.taken();
    ASSERT_EQ(reminded.size(), 1u);
    EXPECT_EQ(reminded[0].first, &soon);
    EXPECT_LT(reminded[0].second, soon.getStartTimeT()) << "at once, not at the programme's start";
    EXPECT_EQ(soon.getReminderTimeT(), soon.getStartTimeT() - 600);
}
