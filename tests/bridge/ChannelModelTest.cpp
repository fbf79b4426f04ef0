#include "BridgeTestSupport.h"

#include "CeClock.h"
#include "FFProgram.h"
#include "FFService.h"
#include "FFServices.h"

#include <memory>

namespace {

using bridgetest::localTime;

class ChannelModelTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        model.waitForUpdaterStop();
        model.clearList();
        CeClock::useSystemClock();
    }

    FakeService* addService(int channel, AvContent::StreamType stream = AvContent::STREAM_TYPE_VIDEO,
                            std::string name = "")
    {
        services.push_back(std::make_unique<FakeService>(&plugin, channel, stream, name));
        return services.back().get();
    }

    FakeProgram* addProgram(FakeService* service, std::time_t start, std::time_t end)
    {
        programs.push_back(std::make_unique<FakeProgram>(&plugin, service, start, end));
        service->programs.push_back(programs.back().get());
        return programs.back().get();
    }

    std::vector<Service*> list(std::initializer_list<FakeService*> items) { return {items.begin(), items.end()}; }

    FakeBroadcastPlugin plugin;
    std::vector<std::unique_ptr<FakeService>> services;
    std::vector<std::unique_ptr<FakeProgram>> programs;
    FFServices model;
};

// Services of one number keep the plug-in's order: its full-segment service
// came after its one-segment copy, which was then the first channel played.
TEST_F(ChannelModelTest, ChannelOrderVideoByNumberThenAudio)
{
    FakeService* five = addService(5);
    FakeService* fiveNews = addService(5);
    FakeService* fiveOneSegment = addService(5);
    FakeService* two = addService(2);
    FakeService* radio = addService(1, AvContent::STREAM_TYPE_AUDIO);
    FakeService* unnumbered = addService(0);
    QSignalSpy updated(&model, &MediaList::signal_listUpdated);
    model.updateContent(list({five, radio, fiveNews, unnumbered, two, fiveOneSegment}), nullptr, 0);

    ASSERT_EQ(model.getSize(), 6);
    EXPECT_EQ(model.getService(0)->getService(), two);
    EXPECT_EQ(model.getService(1)->getService(), five);
    EXPECT_EQ(model.getService(2)->getService(), fiveNews);
    EXPECT_EQ(model.getService(3)->getService(), fiveOneSegment);
    // Channel 0 sorts with the audio services of number 0, after all video.
    EXPECT_EQ(model.getService(4)->getService(), unnumbered);
    EXPECT_EQ(model.getService(5)->getService(), radio);
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(model.getService(0)->getPluginId(), 0);
}

// A list of the same size with other services still brings the new ones in.
TEST_F(ChannelModelTest, MergeComparesServicesNotCounts)
{
    FakeService* one = addService(1);
    FakeService* two = addService(2);
    model.updateContent(list({one, two}), nullptr, 0);
    ASSERT_EQ(model.getSize(), 2);

    FakeService* three = addService(3);
    FakeService* four = addService(4);
    model.waitForUpdaterStop();
    model.updateContent(list({three, four}), nullptr, 0);
    // Nothing is removed; the two new services join.
    EXPECT_EQ(model.getSize(), 4);
    EXPECT_NE(model.getOwningMediaObject(three), nullptr);
    EXPECT_NE(model.getOwningMediaObject(four), nullptr);

    // Handing over the same list again creates nothing.
    model.waitForUpdaterStop();
    QSignalSpy updated(&model, &MediaList::signal_listUpdated);
    model.updateContent(list({three, four}), nullptr, 0);
    EXPECT_EQ(model.getSize(), 4);
    EXPECT_EQ(updated.count(), 0);
}

TEST_F(ChannelModelTest, NewServiceGetsItsProgrammesInTheSamePass)
{
    FakeService* service = addService(7);
    const std::time_t now = localTime(12, 0);
    FakeProgram* later = addProgram(service, now + 3600, now + 7200);
    FakeProgram* onAir = addProgram(service, now - 600, now + 3600);
    service->current = onAir;
    QSignalSpy contained(&model, &MediaListGroup::signal_containedListUpdated);
    model.updateContent(list({service}), nullptr, 2);

    FFService* object = model.getService(0);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->getSize(), 2);
    EXPECT_EQ(object->getProgram(0)->getAvContent(), onAir);
    EXPECT_EQ(object->getProgram(1)->getAvContent(), later);
    EXPECT_EQ(contained.count(), 1);
    // The current object moves to the engine's programme on air at the next merge.
    model.updateCurrentPrograms();
    EXPECT_EQ(object->getCurrentObject()->getAvContent(), onAir);

    // Engine programmes map to model objects; unknown ones are skipped.
    FakeService stranger(&plugin, 9);
    FakeProgram outside(&plugin, &stranger, now, now + 60);
    QList<FFProgram*> found = model.getFFPrograms({later, &outside, onAir});
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0]->getAvContent(), later);

    model.setCurrentService(&stranger);
    EXPECT_EQ(model.getCurrentService(), nullptr);
    model.setCurrentService(service);
    EXPECT_EQ(model.getCurrentService(), object);
}

// The programme on now moves on when it ends, not at the next update pass
// minutes later: the timer runs to the soonest end of the channels' programmes.
TEST_F(ChannelModelTest, TheProgrammeOnNowMovesOnWhenItEnds)
{
    const std::time_t now = localTime(12, 0);
    CeClock::setTestClock(now, 1000000);
    FakeService* news = addService(1);
    FakeService* films = addService(2);
    FakeProgram* first = addProgram(news, now - 600, now + 300);
    FakeProgram* second = addProgram(news, now + 300, now + 3600);
    FakeProgram* film = addProgram(films, now - 600, now + 5400);
    news->current = first;
    films->current = film;
    model.updateContent(list({news, films}), nullptr, 0);
    model.startListUpdates();
    FFService* channel = model.getService(0);
    ASSERT_EQ(channel->getCurrentObject()->getAvContent(), first);
    ASSERT_TRUE(model.onAirTimer()->isActive());
    EXPECT_EQ(model.onAirTimer()->interval(), 301 * 1000) << "the news ends first, counted to the second after";

    QSignalSpy moved(channel, &MediaList::signal_currentObjectChanged);
    CeClock::setTestClock(now + 301, 1000000);
    news->current = second;
    QMetaObject::invokeMethod(const_cast<QTimer*>(model.onAirTimer()), "timeout");
    EXPECT_EQ(channel->getCurrentObject()->getAvContent(), second);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(model.onAirTimer()->interval(), 3300 * 1000) << "to the end of the next news";

    // Once the updates stop the timer touches no channel.
    model.waitForUpdaterStop();
    news->current = first;
    QMetaObject::invokeMethod(const_cast<QTimer*>(model.onAirTimer()), "timeout");
    EXPECT_EQ(channel->getCurrentObject()->getAvContent(), second);
}

// A programme from 23:30 to 00:30 lasts an hour and plays until it ends.
TEST_F(ChannelModelTest, ProgrammeAcrossMidnight)
{
    FakeService* service = addService(3);
    const std::time_t start = localTime(23, 30);
    FakeProgram* late = addProgram(service, start, start + 3600);
    model.updateContent(list({service}), nullptr, 0);
    FFProgram* program = model.getService(0)->getProgram(0);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getAvContent(), late);
    EXPECT_EQ(program->getDurationTimeString(true), QStringLiteral("01:00"));
    EXPECT_EQ(program->getStartTimeString(true), QStringLiteral("23:30"));

    struct Case {
        int hour, minute, dayOffset;
        bool playing;
    } cases[] = {
        {23, 29, 0, false}, {23, 30, 0, true}, {23, 59, 0, true}, {0, 10, 1, true}, {0, 30, 1, false},
    };
    for (const Case& c : cases) {
        CeClock::setTestClock(localTime(c.hour, c.minute, c.dayOffset), 1000000);
        EXPECT_EQ(program->isPlaying(), c.playing) << c.hour << ":" << c.minute;
    }
}

TEST_F(ChannelModelTest, RecordedStateAndPlaceholderLogos)
{
    FakeService* service = addService(4, AvContent::STREAM_TYPE_VIDEO, "no such channel");
    FakeService* radio = addService(5, AvContent::STREAM_TYPE_AUDIO, "no such radio");
    const std::time_t now = localTime(10, 0);
    addProgram(service, now, now + 600);
    FakeProgram* next = addProgram(service, now + 600, now + 1200);
    model.updateContent(list({service, radio}), nullptr, 0);
    FFService* object = model.getService(0);
    ASSERT_NE(object, nullptr);

    // No programme on air: the first one counts as current; the next one's
    // timer makes the service recorded.
    EXPECT_FALSE(object->isRecorded());
    next->setScheduledForRecording(true);
    EXPECT_TRUE(object->isRecorded());

    // Without a channel logo the group supplies the stream type's placeholder.
    EXPECT_TRUE(object->getLogo(object, 0, 0).isNull());
    EXPECT_FALSE(model.getDefaultLogo(object, 0, 0).isNull());
    FFService* radioObject = model.getService(1);
    EXPECT_FALSE(model.getDefaultLogo(radioObject, 0, 0).isNull());
    EXPECT_NE(model.getDefaultLogo(object, 0, 0).toImage(), model.getDefaultLogo(radioObject, 0, 0).toImage());
}

} // namespace
