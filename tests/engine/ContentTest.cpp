/*
 * Checks the content item classes on their own: defaults, tags, keywords, reference counts and the
 * links between recordings, schedulings and programmes. Small subclasses supply the required
 * overrides and fill inherited members, so most items need no plug-in. Only the test of parental
 * blocking starts the engine, because the limit is an engine setting while the rating belongs to
 * the item.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Clip.h"
#include "EngineTestSupport.h"
#include "ParentalControl.h"
#include "Recording.h"
#include "Scheduling.h"

namespace {

// The schedule state is fixed: isScheduled() answers false whatever setScheduled() was given. Id
// 77 is what getContentId() is later compared with.
class TestRecording : public Recording {
public:
    TestRecording() : Recording(nullptr, 77, AV_TYPE_RECORDING) {}
    bool isScheduled() override { return false; }
    void setScheduled(bool) override {}
    void fillMetadata() override {}
};

class TestScheduling : public Scheduling {
public:
    TestScheduling() : Scheduling(nullptr, 78, AV_TYPE_SCHEDULING) {}
    void fillMetadata() override {}
};

class TestClip : public Clip {
public:
    TestClip(unsigned int id, Plugin* plugin, std::string keywords = std::string()) : Clip(id, plugin, AV_TYPE_CLIP)
    {
        // The members are inherited, so they are filled in the body after the base constructor has
        // run.
        _keywords = std::move(keywords);
        _streamingUrlHttp = "http://clip";
    }
};

}

TEST(AvContent, FreshItemDefaults)
{
    AvContent item(5, nullptr, AvContent::AV_TYPE_NONE);
    AvContent other(5, nullptr, AvContent::AV_TYPE_CLIP);
    // Items with the same id count as equal even though their types differ; the object id below is
    // what tells them apart.
    EXPECT_TRUE(item == other);
    // Object ids are handed out one after another, so no other item may be created between these
    // two.
    EXPECT_EQ(other.getObjectId(), item.getObjectId() + 1);
    EXPECT_EQ(item.getTitle(), "");
    EXPECT_EQ(item.getName(), "");
    EXPECT_EQ(item.getUri(), "");
    EXPECT_EQ(item.getLogoUri(), "");
    EXPECT_EQ(item.getDescription(), "");
    EXPECT_EQ(item.getParentalRating()->getValue(), -1);
    EXPECT_TRUE(item.isPlayable());
    EXPECT_TRUE(item.getPersistence());
    EXPECT_FALSE(item.isPlaying());
    EXPECT_EQ(item.getStreamType(), AvContent::STREAM_TYPE_NONE);
    EXPECT_TRUE(item.getTags().empty());
    EXPECT_FALSE(item.isBlockedByParentalControl());
    EXPECT_EQ(item.getType(), 0);
    item.setName("News");
    // Only the name was set, and the title follows it.
    EXPECT_EQ(item.getTitle(), "News");
    // A plain TEST has no fixture to free the engine. An instance left behind would be returned by
    // a later startEngine(), without that test's directories.
    ContentEngine::freeInstance();
}

TEST_F(EngineTest, ParentalBlockingAtAndAroundTheLimit)
{
    ContentEngine* engine = startEngine();
    // An item is blocked when the control is enabled and its rating is at least the limit: with
    // limit 14, ratings 14 and 18 are blocked and 12 is not. Limit 0 blocks rating 0 but not -1,
    // the value of an item without a rating.
    struct Case {
        bool enabled;
        int limit;
        int rating;
        bool blocked;
    } cases[] = {
        {true, 18, 18, true}, {true, 18, 16, false}, {true, 14, 14, true}, {true, 14, 12, false},
        {true, 14, 18, true}, {true, 0, 0, true},    {true, 0, 18, true},  {true, 0, -1, false},
        {true, 18, -1, false}, {false, 14, 18, false}, {false, 0, 0, false},
    };
    AvContent item(1, nullptr, AvContent::AV_TYPE_PROGRAM);
    // The same item serves all cases, so the answer must be worked out anew from the current
    // settings at each call.
    for (const Case& c : cases) {
        setParentalControl(engine, c.enabled, c.limit);
        item.getParentalRating()->setValue(c.rating);
        EXPECT_EQ(item.isBlockedByParentalControl(), c.blocked)
            << "enabled " << c.enabled << " limit " << c.limit << " rating " << c.rating;
    }
}

TEST(AvContent, TagsStayUniqueById)
{
    AvContent item(1, nullptr, AvContent::AV_TYPE_NONE);
    item.addTag(Tag("a", "first"));
    item.addTag(Tag("b", "B"));
    // Adding an id that is already present replaces the name and keeps the tag's place at the
    // front.
    item.addTag(Tag("a", "second"));
    std::vector<Tag*> tags = item.getTags();
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0]->getId(), "a");
    EXPECT_EQ(tags[0]->getName(), "second");

    Tag external("c", "C");
    item.addTags({&external});
    EXPECT_TRUE(item.hasTag(Tag("c", "other name")));
    // Removing an unknown id changes nothing. Of the three tags a, b and c only the first is then
    // removed, which leaves two.
    item.removeTag(Tag("x", ""));
    item.removeTag(Tag("a", ""));
    EXPECT_FALSE(item.hasTag("a"));
    EXPECT_EQ(item.getTags().size(), 2u);

    Tag z("z", ""), m("m", ""), b("b", "");
    // The names are all alike, so the sorted order can come only from the ids.
    std::vector<Tag*> sorted = Tag::sortTags({&z, &m, &b});
    EXPECT_EQ(sorted, (std::vector<Tag*>{&b, &m, &z}));
}

TEST(Clip, KeywordsAreCutAtEveryComma)
{
    // A text with n commas gives n + 1 keywords: "news," yields "news" and an empty one, and an
    // empty text yields a single empty keyword. Blanks around a keyword are kept.
    struct Case {
        std::string text;
        std::vector<std::string> keywords;
    } cases[] = {
        {"", {""}},
        {"news", {"news"}},
        {"news,sport", {"news", "sport"}},
        {"news,", {"news", ""}},
        {" a , b", {" a ", " b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TestClip(1, nullptr, c.text).getKeywords(), c.keywords) << c.text;
}

TEST(Clip, ReferencesUrisAndPlaceholders)
{
    TestBroadcastPlugin plugin;
    TestClip clip(1, &plugin);
    clip.referenceAdd();
    clip.referenceAdd();
    clip.referenceAdd();
    // Three references were added, so only the third removal, which brings the count to 0, answers
    // true.
    EXPECT_FALSE(clip.referenceRemove({}));
    EXPECT_FALSE(clip.referenceRemove({}));
    EXPECT_TRUE(clip.referenceRemove({}));
    EXPECT_EQ(clip.getReferenceCount(), 0);
    EXPECT_EQ(clip.getUri(Clip::URI_TYPE_HTTP), clip.getStreamingUrlHttp());
    EXPECT_EQ(clip.getUri(static_cast<Clip::UriType>(7)), "");
    EXPECT_FALSE(clip.isEmptyClip());
    // This clip has a URL like the other one but no plug-in, and it counts as empty.
    EXPECT_TRUE(TestClip(2, nullptr).isEmptyClip());
    EXPECT_EQ(clip.getType(), 2);
}

TEST(Recording, DefaultsTargetsAndDates)
{
    TestRecording recording;
    EXPECT_FALSE(recording.isActive());
    EXPECT_EQ(recording.getTargetService(), nullptr);
    EXPECT_EQ(recording.getTargetServiceName(), "");
    EXPECT_EQ(recording.getStartTimeT(), 0);
    EXPECT_EQ(recording.getContentId(), recording.getId());
    EXPECT_EQ(recording.getAvType(), AvContent::AV_TYPE_RECORDING);
    recording.setStartTime("2012-05-14T11:48:00Z");
    // Only a start time has been set, and asking for the end date returns that same text.
    EXPECT_EQ(recording.getDate(AvContent::DATE_TYPE_END), "2012-05-14T11:48:00Z");

    AvContent programme(1, nullptr, AvContent::AV_TYPE_PROGRAM);
    AvContent absent(2, nullptr, AvContent::AV_TYPE_PROGRAM);
    recording.addTargetProgram(&programme);
    // Adding a programme twice keeps one entry, and removing one that was never added has no
    // effect.
    recording.addTargetProgram(&programme);
    recording.removeTargetProgram(&absent);
    EXPECT_EQ(*recording.getTargetPrograms(), std::vector<AvContent*>{&programme});

    TestScheduling scheduling;
    EXPECT_EQ(scheduling.getTargetRecording(), nullptr);
    scheduling.setTargetRecording(&recording);
    EXPECT_EQ(scheduling.getTargetRecording(), &recording);
    // A text that is no date comes back as it was given, so the value is kept without parsing;
    // here the start time also answers for the published date.
    scheduling.setStartTime("s");
    EXPECT_EQ(scheduling.getDate(AvContent::DATE_TYPE_PUBLISHED), "s");
}
