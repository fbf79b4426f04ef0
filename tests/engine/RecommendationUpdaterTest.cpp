/*
 * Runs the recommendation updater against a broadcast owner with programmes and a streaming owner
 * that takes clip addresses. Social plug-ins, copied in as shared libraries before the engine
 * starts, supply counts and recommendations; the updater's worker thread turns them into programme
 * counts or createClip() calls on the owner. Since that work happens on another thread, the tests
 * poll with waitUntil() before they compare results. Jobs are accepted only between Start() and
 * Stop().
 */
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AccountManager.h"
#include "AccountSession.h"
#include "CeRecommendationUpdater.h"
#include "EngineTestSupport.h"
#include "MessagePostStatus.h"
#include "Playlist.h"
#include "Recommender.h"
#include "Resource.h"
#include "StreamingPlugin.h"
#include "fixtures/SocialFixture.h"

namespace {

using Recommendation = FixtureSocialPlugin::Recommendation;

// A streaming owner that refuses the addresses it is told to refuse.
class StreamingOwner : public BareStreamingPlugin {
public:
    bool createClip(std::string uri, Playlist* playlist) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls[uri]++;
        targets.push_back(playlist);
        // While refuse is set the address is counted but turned down, which is what makes the
        // updater try it again.
        return !refuse;
    }
    int callsOf(const std::string& uri)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // An address that was never offered is inserted with a count of 0, so asking for it is
        // harmless.
        return calls[uri];
    }

    // Guards the call records, which the updater's worker writes while the test thread reads the
    // counts.
    std::mutex mutex;
    std::map<std::string, int> calls;
    std::vector<Playlist*> targets;
    bool refuse = true;
};

class RecommendationUpdaterTest : public EngineTest {
protected:
    // One engine second lasts 20 real milliseconds, so waits measured in engine time pass quickly.
    void SetUp() override { CeClock::setTestClock(1700000000, 20); }

    void installSocialPlugins()
    {
        for (const char* name : {"social_a", "social_b"})
            std::filesystem::copy_file(std::string(ENGINE_FIXTURE_DIR) + "/" + name + ".so",
                                       libraryDir.file(std::string(name) + ".so"));
    }
    FixtureSocialPlugin* social(const std::string& id)
    {
        // The cast is unchecked: id must name one of the two installed fixture plug-ins.
        return static_cast<FixtureSocialPlugin*>(ContentEngine::getInstance()->findPlugin(id));
    }

    // A broadcast owner with programmes on two channels.
    void makeBroadcastOwner()
    {
        channelOne = std::make_unique<TestService>(1, &owner, 1, AvContent::STREAM_TYPE_VIDEO, "One");
        channelTwo = std::make_unique<TestService>(2, &owner, 2, AvContent::STREAM_TYPE_VIDEO, "Two");
        // The order fixes the positions in counts(): News on One, News on Two, Film on One, Quiz
        // on Two. The shared title and the shared channels let the tests tell matching by title
        // from matching by channel.
        const std::vector<std::pair<std::string, TestService*>> programs = {
            {"News", channelOne.get()}, {"News", channelTwo.get()}, {"Film", channelOne.get()},
            {"Quiz", channelTwo.get()}};
        for (const auto& entry : programs) {
            // The local list hides the member of the same name, so the member is reached through
            // this->.
            auto program = std::make_unique<TestProgram>(static_cast<unsigned int>(this->programs.size() + 1), &owner,
                                                         1700000000, entry.first);
            program->setService(entry.second);
            // Starts at 7 rather than 0 so that a count reset by the updater differs from one it
            // never touched.
            program->setRecommendationsCount(7);
            owner.addProgram(program.get());
            this->programs.push_back(std::move(program));
        }
        owner.setState(Plugin::PLUGIN_ACTIVE);
    }
    std::vector<int> counts()
    {
        std::vector<int> values;
        for (auto& program : programs)
            values.push_back(program->getRecommendationsCount());
        return values;
    }

    // Declared first and so destroyed last, after the services and programmes that point to it.
    TestBroadcastPlugin owner;
    std::unique_ptr<TestService> channelOne;
    std::unique_ptr<TestService> channelTwo;
    std::vector<std::unique_ptr<TestProgram>> programs;
};

}

TEST_F(RecommendationUpdaterTest, FullRefreshWithoutSocialPluginsClearsTheCounts)
{
    startEngine();
    makeBroadcastOwner();
    CeRecommendationUpdater updater(&owner, AvContent::AV_TYPE_PROGRAM);
    EXPECT_FALSE(updater.updateContentRecommendations({}, nullptr));
    EXPECT_FALSE(updater.IsStarted());
    ASSERT_TRUE(updater.Start());
    EXPECT_TRUE(updater.IsStarted());
    // No contents and no playlist ask for a full refresh, which here takes all four counts from 7
    // to 0. The same call is refused before Start() and after Stop().
    ASSERT_TRUE(updater.updateContentRecommendations({}, nullptr));
    EXPECT_TRUE(waitUntil([&] { return counts() == std::vector<int>{0, 0, 0, 0}; }));
    updater.Stop();
    EXPECT_FALSE(updater.updateContentRecommendations({}, nullptr));
}

// The programme updater and the scan's end may start the counter at once:
// the second start finds it running and leaves its worker alone.
TEST_F(RecommendationUpdaterTest, StartsFromTwoThreadsAtOnceLeaveOneWorker)
{
    startEngine();
    makeBroadcastOwner();
    CeRecommendationUpdater updater(&owner, AvContent::AV_TYPE_PROGRAM);
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> ready{0};
        auto start = [&] {
            ++ready;
            // Spins until both threads have arrived, so that the two Start() calls overlap as
            // closely as possible.
            while (ready < 2) {
            }
            updater.Start();
        };
        std::thread first(start);
        std::thread second(start);
        first.join();
        second.join();
        ASSERT_TRUE(updater.IsStarted()) << "round " << round;
        // Stopping in each round also shows that one updater can be started again and again.
        updater.Stop();
    }
    // After all the rounds a worker must still take a job and finish it.
    ASSERT_TRUE(updater.Start());
    ASSERT_TRUE(updater.updateContentRecommendations({}, nullptr));
    EXPECT_TRUE(waitUntil([&] { return counts() == std::vector<int>{0, 0, 0, 0}; }));
    updater.Stop();
}

TEST_F(RecommendationUpdaterTest, FullRefreshSumsTheCountsOfEverySocialPlugin)
{
    installSocialPlugins();
    startEngine();
    makeBroadcastOwner();
    // The counts are set before Start() because the logged-in plug-in triggers a refresh right
    // then. Counts go by title, so both News programmes get 2 + 3 = 5, Quiz gets 1 and Film, which
    // nobody recommends, gets 0.
    social("social_a")->setCount("News", 2);
    social("social_b")->setCount("News", 3);
    social("social_b")->setCount("Quiz", 1);
    // A plug-in that is logged in already asks for a full refresh at start.
    social("social_a")->setLoggedIn(true);
    CeRecommendationUpdater updater(&owner, AvContent::AV_TYPE_PROGRAM);
    updater.Start();
    EXPECT_EQ(social("social_a")->listenerCount(), 1u);
    EXPECT_TRUE(waitUntil([&] { return counts() == std::vector<int>{5, 5, 0, 1}; }));
    updater.Stop();
    // Start() registers one listener with the plug-in and Stop() must take it away again.
    EXPECT_EQ(social("social_a")->listenerCount(), 0u);
}

TEST_F(RecommendationUpdaterTest, FetchedRecommendersRaiseTheProgrammesTheyName)
{
    installSocialPlugins();
    startEngine();
    makeBroadcastOwner();
    struct Case {
        Recommendation recommendation;
        std::vector<int> counts;
    };
    // Title and channel must both match, and an empty one matches anything: "News" without a
    // channel raises both News programmes, and "One" without a title raises News and Film there.
    // With both empty nothing is raised.
    const std::vector<Case> cases = {
        {{"News", "Two", ""}, {0, 1, 0, 0}},
        {{"News", "", ""}, {1, 1, 0, 0}},
        {{"", "One", ""}, {1, 0, 1, 0}},
        {{"", "", ""}, {0, 0, 0, 0}},
        {{"Weather", "One", ""}, {0, 0, 0, 0}},
    };
    CeRecommendationUpdater updater(&owner, AvContent::AV_TYPE_PROGRAM);
    updater.Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recommendation.title + "/" + c.recommendation.channel);
        // Each case starts from zero, so counts left by the one before cannot add up.
        for (auto& program : programs)
            program->setRecommendationsCount(0);
        // The marker programme tells when the job has run.
        social("social_a")->fetch({c.recommendation, {"Quiz", "Two", ""}});
        // The marker comes last in the batch, so once Quiz has risen the recommendation under test
        // has been handled too.
        ASSERT_TRUE(waitUntil([&] { return programs[3]->getRecommendationsCount() > 0; }));
        std::vector<int> expected = c.counts;
        // Allows for the marker's own recommendation of Quiz.
        expected[3] += 1;
        EXPECT_EQ(counts(), expected);
    }
}

TEST_F(RecommendationUpdaterTest, LogOutDropsOnlyThatPluginsQueuedJobs)
{
    installSocialPlugins();
    startEngine();
    makeBroadcastOwner();
    // Enough programmes to keep the worker busy while the jobs queue behind.
    std::vector<AvContent*> contents;
    for (int i = 0; i < 40; ++i)
        contents.push_back(programs[2].get());
    // News comes after 40 Film entries, so its count of 4 shows that the long job ran to its end
    // in spite of the log-out.
    contents.push_back(programs[0].get());
    social("social_a")->setCount("News", 4);
    CeRecommendationUpdater updater(&owner, AvContent::AV_TYPE_PROGRAM);
    updater.Start();
    Playlist list(1, &owner, 0);
    ASSERT_TRUE(updater.updateContentRecommendations(contents, &list));
    // This job waits behind the long one. The log-out must come while it is still queued, or Quiz
    // would already have been raised.
    social("social_a")->fetch({{"Quiz", "", ""}});
    social("social_a")->logOut();
    EXPECT_TRUE(waitUntil([&] { return programs[0]->getRecommendationsCount() == 4; }));
    // Gives a job that was wrongly kept time to run; Quiz must still show its initial 7.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(programs[3]->getRecommendationsCount(), 7);
}

TEST_F(RecommendationUpdaterTest, RefusedClipAddressesAreTriedAgainAMinuteLater)
{
    // Replaces the clock from SetUp(): at 10 ms a second, the minute before a retry takes 0.6 s.
    CeClock::setTestClock(1700000000, 10);
    installSocialPlugins();
    startEngine();
    StreamingOwner streaming;
    CeRecommendationUpdater updater(&streaming, AvContent::AV_TYPE_CLIP);
    updater.Start();
    Playlist* recommended = ContentEngine::getInstance()->getPlaylist("ce_playlist_recommended");
    ASSERT_NE(recommended, nullptr);

    std::time_t fetched = CeClock::now();
    // The third entry has no address and must not reach the owner.
    social("social_b")->fetch({{"", "", "clip://1"}, {"", "", "clip://2"}, {"", "", ""}});
    ASSERT_TRUE(waitUntil([&] { return streaming.callsOf("clip://2") == 1; }));
    EXPECT_EQ(streaming.callsOf(""), 0);
    ASSERT_TRUE(waitUntil([&] { return streaming.callsOf("clip://1") == 2 && streaming.callsOf("clip://2") == 2; }));
    // Measured in engine seconds from just before the fetch, so an early second attempt would fail
    // here.
    EXPECT_GE(CeClock::now() - fetched, 60);
    // Fetched clips are offered for the engine's own list of recommended clips.
    EXPECT_EQ(streaming.targets.front(), recommended);

    // Tried once only; a later refusal arms the timer again.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(streaming.callsOf("clip://1"), 2);
    // This address comes in through a full refresh instead of a fetch; its second call shows that
    // the retry works for that path too.
    social("social_b")->setRecommendedClips({{"", "", "clip://3"}});
    updater.updateContentRecommendations({}, nullptr);
    ASSERT_TRUE(waitUntil([&] { return streaming.callsOf("clip://3") == 2; }));
}

TEST_F(RecommendationUpdaterTest, SocialMediaValuesAndAccounts)
{
    MessagePostStatus status("hello");
    EXPECT_EQ(status.getMessage(), "hello");
    EXPECT_EQ(status.getResponse(), "");
    EXPECT_EQ(status.getAvContent(), nullptr);

    // Built directly, without starting an engine or loading a library.
    FixtureSocialPlugin plugin("social");
    EXPECT_EQ(plugin.getType(), Plugin::SOCIAL_MEDIA_PLUGIN);
    EXPECT_TRUE(plugin.configure(nullptr));
    EXPECT_EQ(plugin.getUserName(), "");
    EXPECT_EQ(plugin.getUserId(), "");
    EXPECT_EQ(plugin.getUserImage(), "");
    EXPECT_TRUE(plugin.receiveMessages().empty());
    // The qualified name calls the base class's version, whatever the fixture overrides.
    EXPECT_TRUE(plugin.SocialMediaPlugin::sendRecommendation(nullptr, ""));

    SocialMediaPluginListener listener(AvContent::AV_TYPE_NONE);
    plugin.addSocialMediaPluginListener(nullptr);
    plugin.addSocialMediaPluginListener(&listener);
    plugin.addSocialMediaPluginListener(&listener);
    plugin.removeSocialMediaPluginListener(&listener);
    // Two registrations less one removal: removing takes off a single entry, and the null adds
    // none.
    EXPECT_EQ(plugin.listenerCount(), 1u);
    EXPECT_EQ(listener.obtainUserAuthorization("http://grant"), "");

    Recommender recommender(1, &plugin);
    recommender.userImageUri = "file:///srv/people/ana.jpg";
    EXPECT_TRUE(recommender.hasResource(0));
    EXPECT_FALSE(recommender.hasResource(1));
    EXPECT_EQ(recommender.getResource(1), nullptr);
    ASSERT_NE(recommender.getResource(0), nullptr);
    EXPECT_EQ(recommender.getResource(0)->getPath(), "/srv/people/ana.jpg");

    AccountManager manager;
    // The base account manager supports nothing: its calls return 0, null or an empty text, even
    // for null accounts.
    EXPECT_EQ(manager.getSupportedFeatures(), 0);
    EXPECT_EQ(manager.getCurrentSession(), nullptr);
    EXPECT_EQ(manager.readSavedSession(), nullptr);
    EXPECT_EQ(manager.createAccount("a"), 0);
    EXPECT_EQ(manager.deleteAccount(nullptr), 0);
    EXPECT_EQ(manager.changePassword(nullptr, "a", "b"), 0);
    EXPECT_EQ(manager.getAccountAttributes(), "");
    AccountSession session(&manager);
    EXPECT_EQ(session.getUserName(), "");
}
