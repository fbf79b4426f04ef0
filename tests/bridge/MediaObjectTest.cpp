/*
 * Checks MediaObject, the wrapper that answers for an engine item handed to init. The tests cover
 * the type code derived from the item, the fallback answers when there is none, the duration text,
 * and equality, marks and times. Some answers combine state kept in the object with state of the
 * engine item, so the tests change both sides and look at the result.
 */
#include "BridgeTestSupport.h"

#include "MediaObject.h"

#include <memory>

namespace {

FakeBroadcastPlugin plugin;

// The type code follows the engine item's kind and stream type.
TEST(MediaObject, TypeCodeFollowsTheEngineItem)
{
    FakeService service(&plugin, 1);
    FakeService radio(&plugin, 2, AvContent::STREAM_TYPE_AUDIO);
    FakeProgram video(&plugin, &service, 1000, 2000);
    FakeProgram audio(&plugin, &radio, 1000, 2000);
    // The stream type is set on the programme itself; the type code is then 18 instead of 17.
    audio.setStream(AvContent::STREAM_TYPE_AUDIO);
    FakeClip clip(&plugin);
    FakeRecording recording(&plugin, &service, 1000);
    FakeScheduling scheduling(&plugin, &service, 1000);
    FakePlaylist playlist(&plugin);

    // Expected codes are plain numbers, so a change of their values is noticed here. A clip and a
    // recording share 33, and a null item gives the NONE type.
    struct Case {
        AvContent* content;
        int type;
    } cases[] = {
        {nullptr, MediaObject::OBJECT_TYPE_NONE},
        {&service, 275},
        {&video, 17},
        {&audio, 18},
        {&clip, 33},
        {&recording, 33},
        {&scheduling, 276},
        {&playlist, 290},
    };
    for (const Case& c : cases) {
        // A new object for each case, so no type is left over from the one before.
        MediaObject object;
        object.init(c.content, 0);
        EXPECT_EQ(object.getType(), c.type) << (c.content ? c.content->getAvType() : -1);
    }
}

// Without an engine item every accessor answers its fallback and logs once.
TEST(MediaObject, FallbacksWithoutContent)
{
    MediaObject object;
    CriticalLog log;
    // Pairs an accessor's fallback with the text it logs. The texts have to match to the letter,
    // including the double blank after some colons and "getRecommendationsCount" for
    // getRecommendationCount.
    struct Case {
        std::function<bool()> check;
        const char* line;
    } cases[] = {
        {[&] { return object.getId() == -1; }, "Error : MediaObject::getId no AvContent set!"},
        {[&] { return object.getTitle().isEmpty(); }, "getTitle no AvContent set!"},
        {[&] { return object.getDuration() == 0; }, "getDuration no AvContent set!"},
        {[&] { return object.getDurationTimeString().isEmpty(); }, "getDurationTimeString no AvContent set!"},
        {[&] { return object.getLogoUri().isNull(); }, "Error :  MediaObject::getLogoUri no AvContent set!"},
        {[&] { return !object.isFavorite(); }, "Error :  MediaObject::isFavorite no AvContent set!"},
        {[&] { return !object.isProtected(); }, "Error :  MediaObject::isProtected no AvContent set!"},
        {[&] { return !object.isBlockedByParentalControl(); },
         "Error : MediaObject::isBlockedByParentalControl no AvContent set!"},
        {[&] { return object.getParentalRating() == -1; }, "Error :  MediaObject::getParentalRating no AvContent set!"},
        {[&] { return object.getRecommendationCount() == 0; },
         "Error :  MediaObject::getRecommendationsCount no AvContent set!"},
        {[&] { return !object.isReminded(); }, "Error :  MediaObject::isReminded no AvContent set!"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count of one belongs to this accessor alone.
        log.clear();
        EXPECT_TRUE(c.check()) << c.line;
        EXPECT_EQ(log.count(QString::fromLatin1(c.line)), 1) << c.line;
    }
    // These accessors give their fallback silently, unlike the ones in the table.
    log.clear();
    EXPECT_TRUE(object.getDescription().isEmpty());
    EXPECT_FALSE(object.isRecommended());
    EXPECT_FALSE(object.isActiveRecording());
    EXPECT_FALSE(object.isRecording());
    EXPECT_TRUE(log.lines().isEmpty());
}

// Durations past a day keep counting hours instead of wrapping at 24.
TEST(MediaObject, DurationTexts)
{
    // Below an hour the hour part is left out: 754 is 12 * 60 + 34, giving 12:34. The first part
    // is not padded, the later ones have two digits. 200000 is 55 hours (198000) plus 2000
    // seconds, which is 33:20.
    struct Case {
        int seconds;
        const char* text;
    } cases[] = {
        {59, "0:59"}, {754, "12:34"}, {3600, "1:00:00"}, {3725, "1:02:05"}, {86399, "23:59:59"},
        {90000, "25:00:00"}, {200000, "55:33:20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaObject::formatDuration(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(MediaObject, EqualityRecordedMarkAndTimes)
{
    FakeService service(&plugin, 1);
    FakeProgram program(&plugin, &service, 1000, 2000);
    MediaObject first;
    MediaObject second;
    first.init(&program, 0);
    // Another plug-in id on purpose: two objects over the same engine item are equal all the same.
    second.init(&program, 3);
    EXPECT_TRUE(first == second);

    // The engine's "Recorded" tag sets the local mark for good.
    program.addTag(Tag("Recorded", "Recorded"));
    EXPECT_TRUE(first.isRecorded());
    program.removeTag(Tag("Recorded", "Recorded"));
    EXPECT_TRUE(first.isRecorded());
    // With the tag gone, only an explicit reset takes the local mark away.
    first.setRecorded(false);
    EXPECT_FALSE(first.isRecorded());

    // The local recommended mark does not make the object recommended.
    first.setRecommended(true);
    EXPECT_FALSE(first.isRecommended());
    // The engine's count decides: two recommendations make the object recommended.
    program.setRecommendationsCount(2);
    EXPECT_TRUE(first.isRecommended());

    // Only recordings and timers have start and end times here.
    EXPECT_FALSE(first.getStartDateTime().isValid());
    EXPECT_TRUE(first.getStartTimeString("hh:mm").isEmpty());
    FakeRecording recording(&plugin, &service, 1700000000);
    MediaObject recorded;
    recorded.init(&recording, 0);
    EXPECT_EQ(recorded.getStartDateTime().toSecsSinceEpoch(), 1700000000);
    // The fake recording gets only a start time; its end lies 1800 seconds later.
    EXPECT_EQ(recorded.getEndDateTime().toSecsSinceEpoch(), 1700001800);
}

} // namespace
