// The plug-in over a provider whose guide the test sets (FakeGuide): the
// receiver report, the service list and its order, scans by location,
// programme updates and programme-change notifications, queries, options
// and properties. The engine clock runs 50 ms to the second.
#include <algorithm>
#include <memory>

#include "FakeGuide.h"
#include "ContentEngine.h"
#include "Device.h"
#include "LogCapture.h"
#include "Option.h"
#include "OptionGroup.h"
#include "ProgramImpl.h"
#include "ServiceImpl.h"
#include "TvPluginHarness.h"
#include "ruda_mem.h"
#include "velk_fake_device.h"
#include "velk_property.h"

namespace {

using tvtest::PluginLog;
using tvtest::PluginRun;

// 2027-01-01T00:00:00: programmes run across midnight.
constexpr std::time_t kNow = 1798761600;
// The rate lets real waits be short: a programme ending 24 engine seconds after the start is over
// in 1.2 real seconds. Ten engine minutes would still take 30 real seconds, so tests that need a
// much later time set the clock forward instead of waiting.
constexpr unsigned kSecondMs = 50;

// Reads a property back from the middleware as text. A failed read and a null value both give
// "<unset>", so a comparison fails with a readable message instead of building a string from a
// null pointer.
std::string property(int id)
{
    char* value = nullptr;
    std::string out = velk_property_get(nullptr, id, &value) == VELK_OK && value ? value : "<unset>";
    // The buffer belongs to the caller once the getter returns. It is freed after its text has
    // been copied into out, never before.
    ruda_mem_free(value);
    return out;
}

// The fixture for one plug-in over one FakeGuide. A test calls start(), fills the guide, then
// calls receiverFound(), at which point the plug-in reads the services and picks its state. To
// play a restart a test resets run and calls start() again: the library and data directories stay,
// the plug-in and the guide are new.
class TvPluginTest : public ::testing::Test {
protected:
    // The configuration and location files must be in place before start(), which loads the
    // plug-in that reads them. Sample lists two frequencies, which is where the scan count of 2 in
    // the tests comes from; Full Scan lists none.
    void SetUp() override
    {
        CeClock::setTestClock(kNow, kSecondMs);
        library.write("scan_conf.txt", "lang:por\nlang:eng\n");
        library.write("locations/fullscan.txt", "COUNTRY:Full Scan\nFLAG:fullscan.png\n");
        library.write("locations/sample.txt", "COUNTRY:Sample\nFLAG:br.png\n473000000 6000000\n521000000 6000000\n");
    }
    // The run ends first, so the plug-in shuts down while the guide it queries still exists. The
    // clock is shared by the whole process and goes back to system time last, so that the next
    // test does not inherit this one's.
    void TearDown() override
    {
        run.reset();
        guide.reset();
        CeClock::useSystemClock();
    }

    void start()
    {
        run = std::make_unique<PluginRun>(library, data.path());
        ASSERT_NE(run->plugin, nullptr) << "the engine loaded libtvplugin";
        ASSERT_TRUE(run->init());
        // The new guide is empty and comes after init(), so services have to be added after
        // start() and before the receiver is reported. A guide left empty is what leads to
        // PLUGIN_ACTIVE_NO_DB.
        guide = std::make_unique<FakeGuide>();
    }
    // The pointer is read from the current run each time, so after a restart this gives the new
    // plug-in. A pointer kept from before run.reset() must not be used.
    BroadcastPluginImpl* plugin() { return run->plugin; }
    PluginLog& log() { return run->log; }
    // The receiver is reported and the plug-in settles in the state.
    void receiverFound(int state)
    {
        // The event is handled asynchronously, so the state is awaited through the listener log
        // rather than read straight after sending.
        PluginRun::send(VELK_EVENT_FRONTEND_FOUND);
        ASSERT_TRUE(log().waitForState(state)) << "states so far: " << log().states().size();
    }
    // At kNow both Jornal (from 1800 s before to 1800 s after) and Esporte (600 s either way) are
    // running, and Filme follows Jornal without a gap. The second service sits on a frequency of
    // its own, which the conflict checks in ProgrammeQueries rely on.
    void addTwoServicesWithAGuide()
    {
        guide->addService({1, "Orvik HD", 1, {1}});
        guide->addService({2, "TV Sul", 5, {1}, 521000000});
        guide->addEvent({101, 1, kNow - 1800, kNow + 1800, "Jornal", "As not\xC3\xAD" "cias da noite", "12"});
        guide->addEvent({102, 1, kNow + 1800, kNow + 5400, "Filme", "Uma aventura", "14"});
        guide->addEvent({201, 2, kNow - 600, kNow + 600, "Esporte", "Futebol ao vivo", ""});
    }
    Option* option(const std::string& id)
    {
        // The plug-in offers a single option group, as OptionsAndPropertiesReachTheMiddleware
        // asserts, so index 0 reaches all its options.
        return (*plugin()->getOptions())[0]->getOption(id);
    }

    // The two directories are declared ahead of run and live for the whole test. What one run
    // stores under data is there for the next start(), which is how the reminder tests can follow
    // a reminder through a restart.
    tvtest::PluginLibrary library;
    TempDir data;
    std::unique_ptr<PluginRun> run;
    std::unique_ptr<FakeGuide> guide;
};

// A one-segment service comes after the full-segment services of its number,
// whatever its name or id: it was the first channel played after a search.
TEST_F(TvPluginTest, ServicesComeInChannelOrderAndTheRadioLast)
{
    start();
    // By name "A Cinco 1seg" would come before "Canal Cinco" on the same number 5, and it is also
    // added first. Its place behind that service can therefore come from nothing but the
    // partialReception flag.
    FakeGuide::Service handheld{8, "A Cinco 1seg", 5, {1}};
    handheld.partialReception = true;
    guide->addService(handheld);
    guide->addService({1, "Canal Cinco", 5, {1}});
    guide->addService({2, "Canal Tres", 3, {1}});
    // Zeta and Alfa share number 7 and are added in reverse order, so the name has to settle which
    // comes first.
    guide->addService({3, "Zeta", 7, {1}});
    guide->addService({4, "Alfa", 7, {1}});
    // The radio has the lowest number of all, 1, and must still end the list: the kind of service
    // weighs more than its number.
    guide->addService({5, "R\xC3\xA1" "dio Um", 1, {2}});
    guide->addService({6, "Dados", 9, {}});      // neither television nor radio
    guide->addService({7, "Misto", 8, {1, 2}}); // both: listed twice
    receiverFound(Plugin::PLUGIN_ACTIVE);
    // With services already in the guide the plug-in becomes active at once, without passing
    // through PLUGIN_ACTIVE_NO_DB or a scan.
    EXPECT_EQ(log().states(), (std::vector<int>{Plugin::PLUGIN_ACTIVE}));
    std::vector<Service*> services = plugin()->getServices();
    EXPECT_EQ(tvtest::namesOf(services), (std::vector<std::string>{"Canal Tres", "Canal Cinco", "A Cinco 1seg", "Alfa",
                                                                  "Zeta", "Misto", "Misto", "R\xC3\xA1" "dio Um"}));
    EXPECT_EQ(services[0]->getChannelNumber(), 3);
    EXPECT_EQ(services.back()->getStreamType(), AvContent::STREAM_TYPE_AUDIO);
    // Entries 5 and 6 are the two listings of Misto, number 8. Both stand before the radio on
    // number 1; a listing sorted as radio would have come after it.
    EXPECT_EQ(services[5]->getId(), services[6]->getId());
    EXPECT_EQ(plugin()->getService("Alfa"), services[3]);
    EXPECT_EQ(plugin()->getService("Nenhum"), nullptr);
    EXPECT_EQ(guide->task().countOf(VELK_MSG_PROVIDER_START_REQUEST), 1);
}

// A bare service for the sorter test: it fills in the three fields the sorter's cases vary and has
// no programmes, so no engine, guide or provider is needed.
class FixedService : public Service {
public:
    FixedService(int channel, StreamType type, std::string name) : Service(0, nullptr)
    {
        _channelNumber = channel;
        _streamType = type;
        _name = std::move(name);
    }
    std::vector<Program*> getPrograms(bool) override { return {}; }
};

TEST(LogicalChannelNumberOrder, TypesFirstThenNumbersThenNames)
{
    using S = AvContent::StreamType;
    // Each row gives two services and what the sorter must answer for A against B. Video comes
    // before audio and audio before none, so video 9 precedes audio 1. Within a type the number
    // decides, then the name. Two equal services answer false, as a strict ordering requires;
    // several rows are repeated with the sides swapped to check both directions.
    struct Case {
        int channelA;
        S typeA;
        const char* nameA;
        int channelB;
        S typeB;
        const char* nameB;
        // The rows with -1 pin down a difference between types. For video the number is compared
        // signed, so -1 comes before 2. For type none it is compared unsigned, where a 32-bit -1
        // is 4294967295 and comes after 3.
        bool aFirst;
    } cases[] = {
        {3, S::STREAM_TYPE_VIDEO, "x", 5, S::STREAM_TYPE_VIDEO, "x", true},
        {5, S::STREAM_TYPE_VIDEO, "x", 3, S::STREAM_TYPE_VIDEO, "x", false},
        {7, S::STREAM_TYPE_VIDEO, "Alfa", 7, S::STREAM_TYPE_VIDEO, "Beta", true},
        {7, S::STREAM_TYPE_VIDEO, "Beta", 7, S::STREAM_TYPE_VIDEO, "Alfa", false},
        {7, S::STREAM_TYPE_VIDEO, "Alfa", 7, S::STREAM_TYPE_VIDEO, "Alfa", false},
        {-1, S::STREAM_TYPE_VIDEO, "x", 2, S::STREAM_TYPE_VIDEO, "x", true}, // signed numbers
        {1, S::STREAM_TYPE_AUDIO, "x", 9, S::STREAM_TYPE_VIDEO, "x", false},
        {9, S::STREAM_TYPE_VIDEO, "x", 1, S::STREAM_TYPE_AUDIO, "x", true},
        {2, S::STREAM_TYPE_AUDIO, "x", 1, S::STREAM_TYPE_NONE, "x", true},
        {1, S::STREAM_TYPE_NONE, "x", 2, S::STREAM_TYPE_AUDIO, "x", false},
        {2, S::STREAM_TYPE_NONE, "b", 3, S::STREAM_TYPE_NONE, "a", true},
        {-1, S::STREAM_TYPE_NONE, "x", 3, S::STREAM_TYPE_NONE, "x", false}, // unsigned numbers
    };
    for (const Case& c : cases) {
        FixedService a(c.channelA, c.typeA, c.nameA);
        FixedService b(c.channelB, c.typeB, c.nameB);
        EXPECT_EQ(BroadcastPluginImpl::logicalChannelNumberSorter(&a, &b), c.aFirst)
            << c.channelA << "/" << c.typeA << "/" << c.nameA << " before " << c.channelB << "/" << c.typeB << "/"
            << c.nameB;
    }
}

// No services: a scan is asked for and starts once a location is chosen; its
// reports reach the listeners while it runs, its end makes the plug-in active.
TEST_F(TvPluginTest, WithoutServicesTheChosenLocationIsScanned)
{
    start();
    receiverFound(Plugin::PLUGIN_ACTIVE_NO_DB);
    EXPECT_EQ(guide->task().countOf(VELK_MSG_PROVIDER_DISCOVER_START_REQUEST), 0) << "no location yet";

    // Setting the option chooses the location but starts nothing. The request below passes an
    // empty name, which means the location chosen here.
    option("settings.option.id.location")->setValue(std::string("Sample"));
    ASSERT_TRUE(plugin()->requestDiscover("", true));
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_DISCOVERING));
    // The receiver-ready report may come late: it does not start the scan over.
    EXPECT_TRUE(plugin()->requestDiscover("RECEIVER_READY", true));
    EXPECT_EQ(guide->task().countOf(VELK_MSG_PROVIDER_DISCOVER_START_REQUEST), 1);
    velk_msg_discover_start_request scan = guide->task().lastScan();
    // This has to be fatal, because the next lines index the entries. Their order is that of the
    // lines in sample.txt.
    ASSERT_EQ(scan.count, 2);
    EXPECT_EQ(scan.entries[0].frequency, 473000000u);
    EXPECT_EQ(scan.entries[1].frequency, 521000000u);
    EXPECT_EQ(scan.entries[1].bandwidth, 6000000u);

    // The reported frequency differs slightly from the 473000000 that was asked for. The listeners
    // must get the reported figure, as the check on the first report shows.
    guide->task().reportProgress(50, 473142857, {"Orvik HD"});
    // The services enter the guide while the scan runs: late enough that the start found none, and
    // early enough to be there when the finished scan makes the plug-in read its services.
    addTwoServicesWithAGuide();
    guide->task().reportProgress(100, 521142857, {"TV Sul"});
    guide->task().reportFinished();
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_ACTIVE));
    std::vector<PluginLog::Entry> reports = log().entries(PluginLog::Discover);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_FALSE(reports[0].finished);
    EXPECT_EQ(reports[0].progress, 50u);
    EXPECT_EQ(reports[0].frequency, 473142857u);
    // The middleware names every service found so far; each report names
    // only those it adds, so that the listeners' sum is the number found.
    EXPECT_EQ(reports[0].names, (std::vector<std::string>{"Orvik HD"}));
    EXPECT_EQ(reports[1].names, (std::vector<std::string>{"TV Sul"}));
    EXPECT_EQ(reports[1].found, 1u);
    EXPECT_TRUE(reports[2].finished);
    EXPECT_TRUE(reports[2].successful);
    EXPECT_EQ(reports[2].progress, 100u);
    // The closing report adds no service of its own, so the sum comes to 1 + 1 + 0 = 2. A listener
    // that adds up the reports would count too many if this one repeated the total.
    EXPECT_EQ(reports[2].found, 0u);
    EXPECT_EQ(reports[0].found + reports[1].found + reports[2].found, 2u);
    EXPECT_EQ(log().states(), (std::vector<int>{Plugin::PLUGIN_ACTIVE_NO_DB, Plugin::PLUGIN_DISCOVERING,
                                                Plugin::PLUGIN_ACTIVE}));
    EXPECT_EQ(tvtest::namesOf(plugin()->getServices()), (std::vector<std::string>{"Orvik HD", "TV Sul"}));
}

TEST_F(TvPluginTest, ALocationChosenBeforeTheReceiverIsScannedWhenItComes)
{
    start();
    // The answer is true although nothing is sent yet: the plug-in keeps the location until there
    // is a receiver to scan with.
    EXPECT_TRUE(plugin()->requestDiscover("Sample", true));
    EXPECT_EQ(guide->task().countOf(VELK_MSG_PROVIDER_DISCOVER_START_REQUEST), 0) << "no receiver yet";
    // The remembered request takes the plug-in into the scan as soon as the receiver is reported,
    // where the test without a prior request ends in PLUGIN_ACTIVE_NO_DB.
    receiverFound(Plugin::PLUGIN_DISCOVERING);
    EXPECT_EQ(guide->task().lastScan().count, 2);
    // Asking again during the scan answers true, yet the request count below stays at 1.
    EXPECT_TRUE(plugin()->discover("Sample", true)) << "a running scan is left alone";
    EXPECT_EQ(guide->task().countOf(VELK_MSG_PROVIDER_DISCOVER_START_REQUEST), 1);
    guide->task().reportFinished();
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_ACTIVE)) << "a scan that found nothing ends active all the same";
    EXPECT_TRUE(plugin()->getServices().empty());

    // The receiver goes and comes back: still no services, so the location is
    // scanned again, with the provider that the finished scan started stopped
    // first (the middleware refuses a scan while it runs).
    PluginRun::send(VELK_EVENT_FRONTEND_LOST);
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_OFFLINE));
    receiverFound(Plugin::PLUGIN_DISCOVERING);
    EXPECT_EQ(guide->task().countOf(VELK_MSG_PROVIDER_DISCOVER_START_REQUEST), 2);
}

// The user's scan request belongs to the plug-in that heard it: one made
// after a closed plug-in (the next engine of the process) scans only when its
// own user asks.
TEST_F(TvPluginTest, ALaterPlugInWaitsForItsOwnUsersScanRequest)
{
    start();
    EXPECT_TRUE(plugin()->requestDiscover("Sample", true));
    receiverFound(Plugin::PLUGIN_DISCOVERING);
    // The plug-in is closed in the middle of its scan, with the user's request still on record.
    // The run goes before the guide, as in TearDown().
    run.reset();
    guide.reset();

    // The data directory is the same as before, but the plug-in and the guide are new, so a
    // request counted below can come from the second plug-in alone.
    start();
    receiverFound(Plugin::PLUGIN_ACTIVE_NO_DB);
    // The receiver's report has been handled whole.
    ASSERT_EQ(ruda_manager_wait_client_events(5000), 0);
    EXPECT_EQ(guide->task().countOf(VELK_MSG_PROVIDER_DISCOVER_START_REQUEST), 0);
    EXPECT_EQ(plugin()->getState(), Plugin::PLUGIN_ACTIVE_NO_DB);
}

TEST_F(TvPluginTest, AnUnknownLocationWithoutAnEarlierChoiceScansTheWholeBand)
{
    start();
    receiverFound(Plugin::PLUGIN_ACTIVE_NO_DB);
    EXPECT_TRUE(plugin()->requestDiscover("Atlantis", true));
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_DISCOVERING));
    // No location file names Atlantis and nothing was chosen before. The request then carries no
    // frequency entries, which stands for the whole band; a scan of Sample would carry 2.
    EXPECT_EQ(guide->task().lastScan().count, 0);
}

// A scan the middleware refuses leaves the plug-in as it was: active, its
// provider running again, its services and programme updates in place.
TEST_F(TvPluginTest, ARefusedScanAnswersFalseAndLeavesThePluginAsItWas)
{
    start();
    addTwoServicesWithAGuide();
    receiverFound(Plugin::PLUGIN_ACTIVE);
    // The pointers are kept, not just the names. The comparison after the refusal thus shows that
    // the very same service objects are still in use and were not rebuilt.
    std::vector<Service*> before = plugin()->getServices();
    // Both services' first updates must be out before the log is cleared further down, or a late
    // one could pass for the announcement of the new event.
    ASSERT_TRUE(log().waitForCount(PluginLog::ProgramUpdate, 2));

    // The refusal stays in force after the first request: the second one near the end of this test
    // is refused as well, without setting this again.
    guide->task().refuseScans = 1;
    LogCapture capture;
    EXPECT_FALSE(plugin()->requestDiscover("Sample", true));
    EXPECT_TRUE(capture.contains("the middleware refused the scan of 2 frequencies"));
    EXPECT_EQ(plugin()->getState(), Plugin::PLUGIN_ACTIVE);
    EXPECT_EQ(log().states(), (std::vector<int>{Plugin::PLUGIN_ACTIVE})) << "no state was left";
    // The order is the point here: the running provider is stopped before the scan is requested,
    // and after the refusal it is started again. Without the last request the services would stay
    // listed but the guide would no longer be refreshed.
    EXPECT_EQ(guide->task().requests(),
              (std::vector<int>{VELK_MSG_PROVIDER_START_REQUEST, VELK_MSG_PROVIDER_STOP_REQUEST,
                                VELK_MSG_PROVIDER_DISCOVER_START_REQUEST, VELK_MSG_PROVIDER_START_REQUEST}));
    EXPECT_EQ(plugin()->getServices(), before);
    EXPECT_EQ(plugin()->getServices()[0]->getName(), "Orvik HD") << "the services are read as before";

    // Programme updates go on: a new event is announced.
    log().clear();
    guide->addEvent({103, 1, kNow + 5400, kNow + 9000, "Madrugada", "", ""});
    PluginRun::send(VELK_EVENT_PROGRAMS_CHANGED);
    ASSERT_TRUE(log().waitForCount(PluginLog::ProgramUpdate, 1));
    EXPECT_FALSE(plugin()->discover("Sample", true)) << "the same for a scan by name";
    EXPECT_EQ(plugin()->getState(), Plugin::PLUGIN_ACTIVE);
}

TEST_F(TvPluginTest, ARefusedScanWithoutServicesStaysWithoutServices)
{
    start();
    guide->task().refuseScans = 1;
    PluginRun::send(VELK_EVENT_FRONTEND_FOUND);
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_ACTIVE_NO_DB));
    EXPECT_FALSE(plugin()->requestDiscover("Sample", true));
    EXPECT_EQ(plugin()->getState(), Plugin::PLUGIN_ACTIVE_NO_DB);
    // Without services the provider was not running when the scan was asked for, so there is
    // nothing to start again after the refusal, unlike in the test above.
    EXPECT_EQ(guide->task().countOf(VELK_MSG_PROVIDER_START_REQUEST), 0);
}

// New programmes go out one service per interval; a refresh that finds only
// known events says nothing; a new event is announced alone.
// A reminder set in the guide is armed again after a restart and after a
// channel search, once the programme comes again.
TEST_F(TvPluginTest, AReminderSurvivesARestartAndAChannelSearch)
{
    // Looks the programme up afresh on every poll. It is missing until the guide has been read
    // again, and the object from before a restart or a scan is not the one that comes back.
    auto armedAgain = [&] {
        return log().waitUntil([&] {
            Program* film = plugin()->getProgram(102);
            return film && film->hasReminder();
        });
    };
    start();
    addTwoServicesWithAGuide();
    receiverFound(Plugin::PLUGIN_ACTIVE);
    // A reminder is set on the programme object, so the guide has to be read first; being active
    // does not yet mean that the programmes are there.
    ASSERT_TRUE(log().waitUntil([&] { return plugin()->getProgram(102) != nullptr; }));
    ASSERT_TRUE(plugin()->getProgram(102)->setReminder(true));

    run.reset();
    start();
    // The same events under the same numbers, so this test can keep asking for 102. The next test
    // covers a guide whose numbers change.
    addTwoServicesWithAGuide();
    receiverFound(Plugin::PLUGIN_ACTIVE);
    EXPECT_TRUE(armedAgain()) << "after the restart";

    option("settings.option.id.location")->setValue(std::string("Sample"));
    ASSERT_TRUE(plugin()->requestDiscover("", true));
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_DISCOVERING));
    EXPECT_EQ(plugin()->getProgram(102), nullptr) << "the scan drops the programmes";
    guide->task().reportProgress(100, 473142857, {"Orvik HD", "TV Sul"});
    guide->task().reportFinished();
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_ACTIVE));
    EXPECT_TRUE(armedAgain()) << "after the channel search";
    EXPECT_TRUE(ContentEngine::getInstance()->isReminder(plugin()->getProgram(102)));
    EXPECT_TRUE(plugin()->getProgram(102)->setReminder(false));
}

// The guide a channel search builds numbers its programmes anew: a kept
// reminder follows its own programme (service, start and title), never the
// number it had, which may now belong to another programme; one whose
// programme is gone (its channel, or its time on that channel taken by
// another) is dropped with a line in the log, and stays dropped.
TEST_F(TvPluginTest, AReminderKeptThroughASearchFiresOnlyForItsOwnProgramme)
{
    // Answers false both for a programme without a reminder and for one that is not loaded. A
    // check that expects false therefore needs a wait first that proves the programme is there.
    auto reminded = [&](int id) {
        Program* program = plugin()->getProgram(id);
        return program && program->hasReminder();
    };
    start();
    addTwoServicesWithAGuide();
    guide->addEvent({103, 1, kNow + 5400, kNow + 9000, "Novela", "Cap\xC3\xADtulo 12", "12"});
    guide->addEvent({202, 2, kNow + 3600, kNow + 7200, "Debate", "Pol\xC3\xADtica", ""});
    receiverFound(Plugin::PLUGIN_ACTIVE);
    // Waits for a programme of each service, since the services' guides are read one by one and
    // the loop below uses programmes of both.
    ASSERT_TRUE(log().waitUntil([&] { return plugin()->getProgram(202) && plugin()->getProgram(103); }));
    for (int id : {102, 103, 202})
        ASSERT_TRUE(plugin()->getProgram(id)->setReminder(true)) << id;

    // The search's guide: the film under another number, its old number on
    // a cooking show; the soap's time taken by a rerun; TV Sul gone.
    auto rebuiltGuide = [&] {
        // How the three reminders fare: Filme keeps service 1, its start and its title, so its
        // reminder moves from 102 to 305. Novela's slot at kNow + 5400 now holds Reprise. Debate
        // keeps its number, start and title but sits on service 3 instead of 2, so it is not the
        // same programme.
        guide->clear();
        guide->addService({1, "Orvik HD", 1, {1}});
        guide->addService({3, "Rede Norte", 9, {1}, 521000000});
        guide->addEvent({101, 1, kNow - 1800, kNow + 1800, "Jornal", "", "12"});
        guide->addEvent({305, 1, kNow + 1800, kNow + 5400, "Filme", "Uma aventura", "14"});
        guide->addEvent({306, 1, kNow + 5400, kNow + 9000, "Reprise", "", "10"});
        guide->addEvent({102, 1, kNow + 9000, kNow + 10800, "Culin\xC3\xA1ria", "", ""});
        guide->addEvent({202, 3, kNow + 3600, kNow + 7200, "Debate", "Pol\xC3\xADtica", ""});
    };
    LogCapture lines;
    option("settings.option.id.location")->setValue(std::string("Sample"));
    ASSERT_TRUE(plugin()->requestDiscover("", true));
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_DISCOVERING));
    // The guide is swapped while the scan runs, after the old programmes were dropped and before
    // the end of the scan makes the plug-in read the services again.
    rebuiltGuide();
    guide->task().reportProgress(100, 473142857, {"Orvik HD", "Rede Norte"});
    guide->task().reportFinished();
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_ACTIVE));
    ASSERT_TRUE(log().waitUntil([&] { return reminded(305); })) << "the film under its new number";
    // Two lines are due, one for Novela and one for Debate. Once both are there the reminders have
    // been sorted out, so the checks below that expect false do not pass merely for being early.
    ASSERT_TRUE(log().waitUntil([&] { return lines.count("engine: the reminder of") >= 2; }));
    EXPECT_FALSE(reminded(102)) << "the cooking show that took the film's number";
    EXPECT_FALSE(reminded(306));
    EXPECT_FALSE(reminded(202)) << "the same number on another channel";
    // The line gives the start as plain seconds: kNow + 5400 is 1798767000.
    EXPECT_TRUE(lines.contains("the reminder of \"Novela\" on Orvik HD at " + std::to_string(kNow + 5400) +
                               " is dropped: the guide shows another programme at its time"));
    EXPECT_TRUE(lines.contains("the reminder of \"Debate\" on TV Sul at " + std::to_string(kNow + 3600) +
                               " is dropped: its channel is no longer there"));

    // Through a restart on the same guide: the same, and no dropped one back.
    run.reset();
    // A second capture holds the lines from the restart onwards, apart from the two dropped
    // reminders already logged during the search.
    LogCapture again;
    start();
    rebuiltGuide();
    receiverFound(Plugin::PLUGIN_ACTIVE);
    ASSERT_TRUE(log().waitUntil([&] { return reminded(305); }));
    // Both programmes must be loaded before the next checks, because reminded() is also false for
    // a programme that is not there yet.
    ASSERT_TRUE(log().waitUntil([&] { return plugin()->getProgram(102) && plugin()->getProgram(202); }));
    EXPECT_FALSE(reminded(102));
    EXPECT_FALSE(reminded(202));
    // Silence shows that the dropped reminders were removed from what is stored. Had they been
    // kept, they would be examined and logged again at this start.
    EXPECT_FALSE(again.contains("the reminder of"));
    EXPECT_TRUE(plugin()->getProgram(305)->setReminder(false));
}

TEST_F(TvPluginTest, ProgrammeUpdatesGoOutOneServiceAtATime)
{
    start();
    addTwoServicesWithAGuide();
    guide->addService({3, "Sul Educa\xC3\xA7\xC3\xA3o", 6, {1}, 521000000});
    guide->addEvent({301, 3, kNow, kNow + 3600, "Aula", "", "10"});
    // Seconds long enough that a busy machine's late timer thread does not
    // deliver two deadlines at once.
    CeClock::setTestClock(kNow, 200);
    receiverFound(Plugin::PLUGIN_ACTIVE);
    // Counts programmes and not updates, because one update carries several programmes of a
    // service: two for Orvik HD and one each for TV Sul and Sul Educação make 4.
    ASSERT_TRUE(log().waitUntil([&] {
        std::vector<PluginLog::Entry> updates = log().entries(PluginLog::ProgramUpdate);
        size_t programmes = 0;
        for (const PluginLog::Entry& update : updates)
            programmes += update.programs.size();
        return programmes >= 4;
    })) << "every programme is announced";
    // The times logged are engine seconds, and the check below allows one second of slack. If the
    // first update came at second 10, the third may come at 11 but not at 10.
    std::vector<PluginLog::Entry> updates = log().entries(PluginLog::ProgramUpdate);
    std::vector<Service*> services = plugin()->getServices();
    ASSERT_GE(updates.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(updates[i].service, services[i]) << "in queue order, which is channel order";
    // One interval apart: the deadlines are; a late timer thread may deliver
    // two at once, but never ahead of their deadlines (the first may be late).
    for (size_t i = 1; i < updates.size(); ++i)
        EXPECT_GE(updates[i].at + 1, updates[0].at + static_cast<std::time_t>(i)) << i;
    std::vector<Program*> first = services[0]->getPrograms(true);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]->getTitle(), "Jornal");
    // The start is given in UTC: kNow is midnight, and 1800 seconds later it is 00:30.
    EXPECT_EQ(first[1]->getStartTime(), "2027-01-01T00:30:00Z");
    EXPECT_EQ(first[0]->getStartTimeT(), kNow - 1800);
    EXPECT_EQ(first[0]->getParentalRating()->getValue(), 12);
    EXPECT_EQ(plugin()->getProgram(102), first[1]);
    EXPECT_EQ(plugin()->getPrograms().size(), 4u);

    // The number sent so far is taken as the baseline instead of a fixed 3, as a refresh may have
    // split a service's programmes over more updates.
    size_t sent = log().entries(PluginLog::ProgramUpdate).size();
    const int queries[3] = {guide->eventQueries(1), guide->eventQueries(2), guide->eventQueries(3)};
    // The first event comes with an unchanged guide and the second with one new programme.
    // Together they must produce a single update.
    PluginRun::send(VELK_EVENT_PROGRAMS_CHANGED);
    guide->addEvent({202, 2, kNow + 600, kNow + 4200, "Debate", "", ""});
    PluginRun::send(VELK_EVENT_PROGRAMS_CHANGED);
    ASSERT_TRUE(log().waitForCount(PluginLog::ProgramUpdate, sent + 1));
    // Waits 300 ms for an update that must not come. At 200 ms to the second that is one and a
    // half intervals, long enough for a wrongly queued one to show up.
    EXPECT_FALSE(log().waitForCount(PluginLog::ProgramUpdate, sent + 2, 300)) << "the known events say nothing";
    PluginLog::Entry last = log().entries(PluginLog::ProgramUpdate).back();
    EXPECT_EQ(last.service, services[1]);
    ASSERT_EQ(last.programs.size(), 1u);
    EXPECT_EQ(last.programs[0]->getTitle(), "Debate");
    // A pass reads only the service whose events version moved.
    EXPECT_EQ(guide->eventQueries(1), queries[0]);
    EXPECT_GT(guide->eventQueries(2), queries[1]);
    EXPECT_EQ(guide->eventQueries(3), queries[2]);
}

// After a quiet spell the next deadline would lie in the past, where the
// timer drops it: the update is sent all the same, a second later.
TEST_F(TvPluginTest, AnUpdateQueuedAfterAQuietSpellIsStillSent)
{
    start();
    addTwoServicesWithAGuide();
    receiverFound(Plugin::PLUGIN_ACTIVE);
    ASSERT_TRUE(log().waitForCount(PluginLog::ProgramUpdate, 2));
    // Moves the clock ten minutes on at the same rate, so the deadline that would follow the last
    // update now lies far in the past.
    CeClock::setTestClock(CeClock::now() + 600, kSecondMs);
    guide->addEvent({103, 1, kNow + 5400, kNow + 9000, "Madrugada", "", ""});
    std::time_t queued = CeClock::now();
    PluginRun::send(VELK_EVENT_PROGRAMS_CHANGED);
    ASSERT_TRUE(log().waitForCount(PluginLog::ProgramUpdate, 3, 5000));
    // Twenty engine seconds are one real second at this rate, which leaves room for a slow
    // machine. The 5000 ms wait above would alone allow a hundred.
    EXPECT_LE(log().entries(PluginLog::ProgramUpdate).back().at, queued + 20) << "soon, not at the old deadline";
}

// The watch of a service: the current programme at once, then each end and
// start at its time; back-to-back programmes are announced one second apart
// instead of stopping the watch.
TEST_F(TvPluginTest, ProgrammeChangesFollowTheGuide)
{
    start();
    guide->addService({1, "Orvik HD", 1, {1}});
    // Antes and Logo depois touch at kNow + 6, while six seconds lie between Logo depois and Mais
    // tarde. So both a start that falls on an end and a start after a gap are covered.
    guide->addEvent({1, 1, kNow - 60, kNow + 6, "Antes", "", ""});
    guide->addEvent({2, 1, kNow + 6, kNow + 12, "Logo depois", "", ""});
    guide->addEvent({3, 1, kNow + 18, kNow + 24, "Mais tarde", "", ""});
    CeClock::setTestClock(kNow, kSecondMs); // the start took some clock seconds
    receiverFound(Plugin::PLUGIN_ACTIVE);
    ASSERT_TRUE(log().waitForCount(PluginLog::ProgramEnded, 3, 30000));
    struct Seen {
        int kind;
        std::string title;
        std::time_t at;
    };
    std::vector<Seen> seen;
    // The log is read one kind at a time, so the entries have to be merged and put in order of
    // time before the sequence can be compared.
    for (PluginLog::Kind kind : {PluginLog::CurrentProgram, PluginLog::ProgramStarted, PluginLog::ProgramEnded}) {
        for (const PluginLog::Entry& entry : log().entries(kind))
            seen.push_back({kind, entry.program->getTitle(), entry.at});
    }
    // The sort is stable so that entries of the same second keep the order in which they were
    // collected: current, started, ended.
    std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.at < b.at; });
    std::vector<std::pair<int, std::string>> order;
    for (const Seen& s : seen)
        order.emplace_back(s.kind, s.title);
    EXPECT_EQ(order, (std::vector<std::pair<int, std::string>>{
                         {PluginLog::CurrentProgram, "Antes"},
                         {PluginLog::ProgramEnded, "Antes"},
                         {PluginLog::ProgramStarted, "Logo depois"},
                         {PluginLog::ProgramEnded, "Logo depois"},
                         {PluginLog::ProgramStarted, "Mais tarde"},
                         {PluginLog::ProgramEnded, "Mais tarde"},
                     }));
    // The checks below index up to entry 4, so the count must be fatal here.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_GE(seen[1].at, kNow + 6);
    // Antes ends at kNow + 6 and Logo depois starts at that same second. The end takes the
    // deadline at 6 and the start moves to 7.
    EXPECT_GE(seen[2].at, kNow + 7) << "the start equal to the end just announced comes a second later";
    EXPECT_GE(seen[4].at, kNow + 18);
    // The start after the gap is due at kNow + 18 and is not pushed back by the earlier one-second
    // shift. Three engine seconds, 150 ms, are allowed for a late timer.
    EXPECT_LE(seen[4].at, kNow + 21);
}

TEST_F(TvPluginTest, AFailingGuideQuerySkipsOnlyItsService)
{
    start();
    addTwoServicesWithAGuide();
    // Service 1 fails with an ordinary error, service 3 below with the code for having no items.
    // Both end up with an empty programme list, and neither may keep TV Sul from getting its own.
    guide->failEvents(1, 1);
    guide->addService({3, "Vazio", 9, {1}});
    guide->failEvents(3, VELK_ERROR_NO_ITEMS);
    LogCapture capture;
    receiverFound(Plugin::PLUGIN_ACTIVE);
    // Updates without programmes are passed over. The one that ends the wait can come from TV Sul
    // alone, as the queries for the other two services fail.
    ASSERT_TRUE(log().waitUntil([&] {
        for (const PluginLog::Entry& update : log().entries(PluginLog::ProgramUpdate)) {
            if (!update.programs.empty())
                return true;
        }
        return false;
    }));
    EXPECT_TRUE(capture.contains("RUDA_ASSERT failed! velk_program_events_get Failed in BroadcastPluginImpl"));
    std::vector<Service*> services = plugin()->getServices();
    EXPECT_TRUE(services[0]->getPrograms(true).empty());
    EXPECT_EQ(services[1]->getPrograms(true).size(), 1u);
    EXPECT_TRUE(services[2]->getPrograms(true).empty());
}

TEST_F(TvPluginTest, ProgrammeQueries)
{
    start();
    addTwoServicesWithAGuide();
    receiverFound(Plugin::PLUGIN_ACTIVE);
    ASSERT_TRUE(log().waitUntil([&] { return plugin()->getPrograms().size() == 3; }));
    std::vector<Service*> services = plugin()->getServices();

    EXPECT_EQ(services[0]->getCurrentProgram()->getTitle(), "Jornal");
    EXPECT_EQ(static_cast<ServiceImpl*>(services[0])->getNextProgram()->getTitle(), "Filme");
    EXPECT_EQ(services[0]->getParentalRating()->getValue(), 12) << "the current programme's rating";
    EXPECT_EQ(services[0]->getPrograms(false).size(), 2u);
    // Jornal ends at kNow + 1800. At exactly that second it still counts, giving 2; one second
    // later it does not, giving 1. The clock runs on from the value set, so the query follows
    // directly.
    CeClock::setTestClock(kNow + 1800, kSecondMs);
    EXPECT_EQ(services[0]->getPrograms(false).size(), 2u) << "a programme that ends this second still counts";
    CeClock::setTestClock(kNow + 1801, kSecondMs);
    EXPECT_EQ(services[0]->getPrograms(false).size(), 1u);
    // Back to kNow, so that Jornal is the current programme again for the title checks at the end.
    CeClock::setTestClock(kNow, kSecondMs);

    // One matching word is enough, and capitals do not matter, accented ones included: the first
    // word matches "notícias" in Jornal's description, the second "Futebol" in Esporte's. The
    // results go by start, 1800 s before kNow ahead of 600 s before.
    std::vector<Program*> found = plugin()->search({"NOT\xC3\x8D" "CIAS", "futebol"});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->getTitle(), "Jornal") << "by start time";
    EXPECT_EQ(found[1]->getTitle(), "Esporte");
    // The result follows the start times and not the order of the titles asked for. A title that
    // no programme has is skipped.
    std::vector<Program*> titled = plugin()->getProgramsWithTitles({"Filme", "Jornal", "Nada"});
    ASSERT_EQ(titled.size(), 2u);
    EXPECT_EQ(titled[0]->getTitle(), "Jornal");
    EXPECT_EQ(titled[1]->getTitle(), "Filme");

    // The two services are on different frequencies, so playing one rules out the other. Marking
    // the first as playing makes the second unplayable until a null service lifts it.
    EXPECT_EQ(plugin()->getConflicting(services[0]), (std::vector<Service*>{services[1]}));
    plugin()->setPlayableStatus(services[0]);
    EXPECT_FALSE(services[1]->isPlayable());
    plugin()->setPlayableStatus(nullptr);
    EXPECT_TRUE(services[1]->isPlayable());

    // The title changes in the guide without an event, so the plug-in goes on answering from the
    // programmes it has read. flush() makes it read them again.
    guide->setTitle(101, "Jornal da Noite");
    EXPECT_EQ(services[0]->getCurrentProgram()->getTitle(), "Jornal") << "kept until a flush";
    plugin()->flush();
    EXPECT_EQ(services[0]->getCurrentProgram()->getTitle(), "Jornal da Noite");
    EXPECT_EQ(plugin()->getProgram(999), nullptr);
}

TEST_F(TvPluginTest, StatisticsAndPlayerEventsReachTheListeners)
{
    start();
    // Zeroed, so battery_level is 0 in the first figures that reach the listeners, and these
    // report it as 100. A level that is set, such as 42, is passed on as it is.
    velk_event_data statistics{};
    statistics.id = VELK_EVENT_STATISTICS;
    statistics.u.statistics.frequency = 473142857;
    statistics.u.statistics.quality = 80;
    PluginRun::send(statistics); // not active: dropped
    addTwoServicesWithAGuide();
    receiverFound(Plugin::PLUGIN_ACTIVE);
    PluginRun::send(statistics);
    statistics.u.statistics.battery_level = 42;
    PluginRun::send(statistics);
    // Five events go out but four player entries are awaited: the change of feeds is no player
    // event.
    for (int id : {VELK_EVENT_PLAYER_STARTED, VELK_EVENT_PLAYER_STOPPED, VELK_EVENT_PLAYER_ERROR,
                   VELK_EVENT_PLAYER_SESSION_STOPPED, VELK_EVENT_FEEDS_CHANGED})
        PluginRun::send(id);
    ASSERT_TRUE(log().waitForCount(PluginLog::Player, 4));
    std::vector<PluginLog::Entry> figures = log().entries(PluginLog::Statistics);
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(figures[0].quality, 80);
    EXPECT_EQ(figures[0].battery, 100) << "a desktop machine's battery";
    EXPECT_EQ(figures[1].battery, 42);
    std::vector<PluginLog::Entry> players = log().entries(PluginLog::Player);
    EXPECT_TRUE(players[0].started);
    // A stop is told by both flags being false, and the stopped session below looks the same to
    // the listeners.
    EXPECT_FALSE(players[1].started || players[1].error);
    EXPECT_TRUE(players[2].error);
    EXPECT_FALSE(players[3].started || players[3].error);

    PluginRun::send(VELK_EVENT_FRONTEND_LOST);
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_OFFLINE));
}

// Options: the guide, sound and subtitle languages of "scan_conf.txt", the
// locations of the location files; their values reach the middleware.
TEST_F(TvPluginTest, OptionsAndPropertiesReachTheMiddleware)
{
    start();
    std::vector<OptionGroup*>* groups = plugin()->getOptions();
    ASSERT_EQ(groups->size(), 1u);
    EXPECT_EQ((*groups)[0]->getId(), "BC_PLUGIN_OPTIONS");
    std::vector<std::string> ids;
    for (Option* member : *(*groups)[0]->getOptions())
        ids.push_back(member->getId());
    EXPECT_EQ(ids, (std::vector<std::string>{"settings.option.id.hide.radio", "settings.option.id.hide.protected",
                                             "settings.option.id.enable.subtitles", "settings.option.id.esg.language",
                                             "settings.option.id.audio.language",
                                             "settings.option.id.subtitle.language", "settings.option.id.location"}));
    Option* audio = option("settings.option.id.audio.language");
    // The first "lang:" line of scan_conf.txt gives the default, and the lines' order is the order
    // in which the values are offered.
    EXPECT_EQ(audio->getValue(), "por");
    EXPECT_EQ(*audio->getPossibleStringValuesList(), (std::vector<std::string>{"por", "eng"}));
    EXPECT_EQ(plugin()->getPreferredAudioLanguage(), "por");
    EXPECT_EQ(*option("settings.option.id.location")->getPossibleStringValuesList(),
              (std::vector<std::string>{"Full Scan", "Sample"}));
    EXPECT_EQ(plugin()->getCountriesAndFlags(),
              (std::map<std::string, std::string>{{"Full Scan", "fullscan.png"}, {"Sample", "br.png"}}));

    // These values are in the middleware before the test has set any option, so they come from the
    // plug-in's own start.
    struct Case {
        int property;
        const char* value;
    } cases[] = {
        {VELK_PROPERTY_ESG_LANGUAGE, "por"},       {VELK_PROPERTY_AUDIO_LANGUAGE, "por"},
        {VELK_PROPERTY_SUBTITLE_LANGUAGE, "por"},  {VELK_PROPERTY_RECORD_ALL_AUDIO_CHANNELS, "true"},
        {VELK_PROPERTY_HIDE_PROTECTED, "true"},    {VELK_PROPERTY_HIDE_RADIO, "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(property(c.property), c.value) << c.property;

    option("settings.option.id.hide.radio")->setValue(true);
    // The text is wrapped in std::string because a bare literal would rather convert to bool where
    // overloads take both, as the call above with true suggests.
    option("settings.option.id.esg.language")->setValue(std::string("eng"));
    option("settings.option.id.subtitle.language")->setValue(std::string("eng"));
    EXPECT_EQ(property(VELK_PROPERTY_HIDE_RADIO), "true");
    EXPECT_EQ(property(VELK_PROPERTY_ESG_LANGUAGE), "eng");
    EXPECT_EQ(property(VELK_PROPERTY_SUBTITLE_LANGUAGE), "eng");
    plugin()->esgUpdateEnable(false);
    EXPECT_EQ(property(VELK_PROPERTY_ESG_UPDATE), "false");

    ContentEngine* engine = ContentEngine::getInstance();
    // Engine properties reach the plug-in by key. The cases show that the key needs the plug-in's
    // prefix, that the text within it picks the property, and that a key with another prefix
    // changes nothing.
    engine->setProperty("plugin.broadcast.receiver_address", "192.168.0.7");
    EXPECT_EQ(property(VELK_PROPERTY_RECEIVER_ADDRESS), "192.168.0.7");
    engine->setProperty("plugin.broadcast.esg_update", "true");
    EXPECT_EQ(property(VELK_PROPERTY_ESG_UPDATE), "true");
    engine->setProperty("plugin.broadcast.receiver_address.esg_update", "10.0.0.1");
    EXPECT_EQ(property(VELK_PROPERTY_RECEIVER_ADDRESS), "10.0.0.1");
    EXPECT_EQ(property(VELK_PROPERTY_ESG_UPDATE), "true") << "a key with both texts sets the address only";
    engine->setProperty("other.receiver_address", "1.2.3.4");
    EXPECT_EQ(property(VELK_PROPERTY_RECEIVER_ADDRESS), "10.0.0.1");
}

TEST_F(TvPluginTest, WithoutScanConfTheBuiltInLanguagesAreOffered)
{
    // SetUp() has written the file, so it is removed here, before start() loads the plug-in that
    // would read it.
    std::filesystem::remove(library.path() + "/scan_conf.txt");
    LogCapture capture;
    start();
    Option* esg = option("settings.option.id.esg.language");
    // The built-in default is not the first language on offer, which is "aar" below; with a
    // scan_conf.txt the default is the file's first one.
    EXPECT_EQ(esg->getValue(), "fin");
    std::vector<std::string>* offered = esg->getPossibleStringValuesList();
    ASSERT_EQ(offered->size(), 188u);
    EXPECT_EQ(offered->front(), "aar");
    EXPECT_EQ(std::count(offered->begin(), offered->end(), "deu"), 2) << "repeats kept";
    EXPECT_TRUE(capture.contains("scan_conf.txt; the guide languages are the built-in ones"));
}

// Junk, too many entries and a name used twice: each file says what it can,
// with a log line for the rest.
TEST_F(TvPluginTest, BadLocationFilesAreReadAsFarAsTheyGo)
{
    std::string many = "COUNTRY:Muitos\nFLAG:br.png\n";
    // 130 entries are two more than the 128 a location holds, hence the 2 in the log line and the
    // count of 128 in the scan request further down.
    for (int i = 0; i < 130; ++i)
        many += std::to_string(473 + i) + " 6\n";
    library.write("locations/many.txt", many);
    // The first line lacks its colon and still names the location, since "Lixo" appears in the
    // list below. The bad lines after it are logged without the file being given up.
    library.write("locations/junk.txt", "COUNTRY Lixo\n\n#473000000 6000000\nab\n12345\nsem numero\n"
                                        "473000000 6000000 7\n\xFF\xFE\x01\n");
    // This file's name sorts after sample.txt, so its "Sample" is the repeated one and the flag
    // br.png stays.
    library.write("locations/zz-sample-again.txt", "COUNTRY:Sample\nFLAG:other.png\n599000000 6000000\n");
    // Neither this file, which has no .txt ending, nor the directory below, which has one, adds a
    // location to the list.
    library.write("locations/readme", "COUNTRY:Not a location file\n");
    std::filesystem::create_directory(library.path() + "/locations/dir.txt");
    LogCapture capture;
    start();
    EXPECT_EQ(*option("settings.option.id.location")->getPossibleStringValuesList(),
              (std::vector<std::string>{"Full Scan", "Lixo", "Muitos", "Sample"}));
    EXPECT_EQ(plugin()->getCountriesAndFlags()["Sample"], "br.png") << "the first file with the name";
    EXPECT_TRUE(capture.contains("2 entries past the 128th are ignored"));
    EXPECT_TRUE(capture.contains("\"sem numero\" is not all numbers"));
    EXPECT_TRUE(capture.contains("\"12345\" is no frequency entry"));
    EXPECT_TRUE(capture.contains("names \"Sample\" again; the first file with that name is kept"));

    receiverFound(Plugin::PLUGIN_ACTIVE_NO_DB);
    ASSERT_TRUE(plugin()->requestDiscover("Muitos", true));
    EXPECT_EQ(guide->task().lastScan().count, 128);
    // Cancelling takes the same way out as finishing: a last report marked finished, then the
    // active state. After that a second cancel answers false.
    ASSERT_TRUE(plugin()->discover_cancel());
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_ACTIVE)) << "a cancelled scan ends like any other";
    EXPECT_TRUE(log().entries(PluginLog::Discover).back().finished);
    EXPECT_FALSE(plugin()->discover_cancel()) << "nothing to cancel any more";
}

TEST_F(TvPluginTest, DevicesAreMadeOnceFromTheMiddlewaresRecords)
{
    // The fake's device list is shared by the process, so it is emptied before use and again at
    // the end, and other tests start without this receiver.
    velk_fake_device_clear();
    // The second argument is a bit mask of requests, so the request's number is shifted into its
    // bit.
    velk_fake_device_add("Orvik receiver", 1u << VELK_DEVICE_REQUEST_LIST_RECEIVERS);
    EXPECT_TRUE(BroadcastPluginImpl::getInstance()->getDevices().empty()) << "before init";
    start();
    // Asking the library for its plug-in again gives the object the engine already holds, not a
    // second one.
    EXPECT_EQ(ce_init(), plugin()) << "one plug-in object";
    std::vector<Device*> devices = plugin()->getDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]->getName(), "Orvik receiver");
    // The vectors hold pointers, so equality means that the same Device objects come back and are
    // not made anew at each call.
    EXPECT_EQ(plugin()->getDevices(), devices);
    velk_fake_device_clear();
}

}
