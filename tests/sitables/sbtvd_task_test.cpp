/*
 * Runs the provider task end to end against a fake receiver: a test scans, delivers broadcast
 * sections built in memory, then checks the reported events, the stored data and the calls the
 * receiver recorded. The fixture prepares and registers the shared receiver before the middleware
 * starts. After that a scan fills the database, startProvider makes the provider run, and only
 * then can feeds be opened. Results arrive asynchronously, so tests poll or wait for an event
 * before they look, and they change the receiver's fields under its mutex once the middleware is
 * up.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ProviderHarness.h"
#include "SiDatabase.h"
#include "TsBuilder.h"
#include "ruda_manager.h"
#include "sbtvd_task.h"
#include "velk_attribute.h"
#include "velk_property.h"

using namespace tsbuilder;

namespace {

// In hertz, like the frequencies given to a scan.
constexpr uint32_t kBandwidth = 6000000;
// Transport stream, network and TV service all carry the number 0x0401, so in a builder call its
// position tells which one is meant. The TV service's PMT is on kPmtPid and the radio service's on
// the next PID, 0x01F1.
constexpr uint16_t kTs = 0x0401, kNetwork = 0x0401, kPmtPid = 0x01F0;

// Descriptors simply follow one another in a table, so several for one stream or event are passed
// as a single byte string, in the order given.
Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The tables of a multiplex: a TV service with two sound languages and
// subtitles, and a radio service.
struct SampleTables {
    // The PIDs named here must match those used in deliver. Program 0 is the PAT's entry for the
    // network table, hence 0x10.
    Bytes patSection = pat(kTs, {{0, 0x10}, {0x0401, kPmtPid}, {0x0402, kPmtPid + 1}});
    // Four streams give the TV service four feeds, and the tests index them in this order: video
    // 0x111, Portuguese sound 0x112, English sound 0x113, subtitles 0x114.
    Bytes tvPmt = pmt(0x0401, 0x111,
                      {{0x1B, 0x111, streamIdentifierDescriptor(0x00)},
                       {0x0F, 0x112, joined({streamIdentifierDescriptor(0x10), languageDescriptor("por")})},
                       {0x0F, 0x113, joined({streamIdentifierDescriptor(0x11), languageDescriptor("eng")})},
                       {0x06, 0x114, joined({streamIdentifierDescriptor(0x30), subtitlingDescriptor({{"por", 0x10, 1, 1}})})}});
    // With a sound stream alone, this service shows how feeds behave when there is no video to
    // open first.
    Bytes radioPmt = pmt(0x0402, 0x121, {{0x11, 0x121, languageDescriptor("por")}});
    Bytes sdtSection = sdt(kTs, kNetwork,
                           {{0x0401, false, serviceDescriptor(0x01, "Orvik", latin("Orvik Notícias"))},
                            {0x0402, false, serviceDescriptor(0x02, "Orvik", latin("Rádio Orvik"))}});
    // Channel numbers 1 and 2. A later test sends this table again with version 1 to move the TV
    // service to channel 5.
    Bytes nitSection = nit(kNetwork, networkNameDescriptor("Rede Orvik"),
                           {{kTs, kNetwork, logicalChannelDescriptor({{0x0401, 1}, {0x0402, 2}})}});

    // The PAT goes first because it names the PIDs on which the two PMTs arrive.
    void deliver(FakeReceiver& receiver) const
    {
        receiver.deliver(patSection, 0x0000);
        receiver.deliver(tvPmt, kPmtPid);
        receiver.deliver(radioPmt, kPmtPid + 1);
        receiver.deliver(sdtSection, 0x0011);
        receiver.deliver(nitSection, 0x0010);
    }
};

// Each test gets a new middleware, but the receiver is a single instance shared by them all, so
// what one test set or recorded must be wiped before the next.
class SbtvdTask : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.reset();
        // The only frequency with a signal. A scan entry of 473000000 is tuned 1/7 MHz higher,
        // 473000000 + 142857 = 473142857, so the tuned value has to stand here and not the nominal
        // one.
        fake.locking = {473142857};
        // The record must be registered before the middleware is built, since the wait below
        // expects it to find the receiver as it starts.
        ruda_manager_register_interface(VELK_INTERFACE_RECEIVER, fake.makeRecord());
        middleware = std::make_unique<Middleware>(libraryDir.path());
        ASSERT_TRUE(middleware->events.waitFor(VELK_EVENT_FRONTEND_FOUND)) << "the receiver was attached";
    }
    void TearDown() override { middleware.reset(); }

    // Scans 473 MHz, where the sample tables are delivered.
    void scanSample()
    {
        auto* reply = middleware->scan({{473000000, kBandwidth}});
        ASSERT_NE(reply, nullptr);
        ASSERT_EQ(reply->failed, 0);
        // One section filter means that the tune has locked and the task is listening. Sections
        // delivered earlier would have no filter to reach.
        ASSERT_TRUE(eventually([&] { return fake.filterCount() == 1; }));
        SampleTables().deliver(fake);
        // The scan has stored its results by the time it reports the end, so callers can start the
        // provider straight away.
        ASSERT_TRUE(middleware->events.waitFor(VELK_EVENT_DISCOVER_FINISHED));
    }

    // Copies the getter's array into a vector and frees the original with ruda_mem_free. The
    // return code is not looked at, so a getter that finds nothing gives an empty vector, which
    // lets a test poll until rows appear. The copied objects keep their owner pointer.
    std::vector<velk_esg_object> objects(int (*get)(const velk_esg_object*, velk_esg_object**, int*),
                                         const velk_esg_object& of)
    {
        velk_esg_object* array = nullptr;
        int count = 0;
        get(&of, &array, &count);
        std::vector<velk_esg_object> out(array, array + count);
        ruda_mem_free(array);
        return out;
    }
    std::vector<velk_esg_object> services()
    {
        velk_esg_object* array = nullptr;
        int count = 0;
        velk_services_get(&middleware->provider, &array, &count);
        std::vector<velk_esg_object> out(array, array + count);
        ruda_mem_free(array);
        return out;
    }
    std::string name(const velk_esg_object& object)
    {
        char* text = nullptr;
        velk_attribute_get_str(&object, VELK_ATTRIBUTE_NAME, &text);
        std::string out = text ? text : "<none>";
        ruda_mem_free(text);
        return out;
    }

    FakeReceiver& fake = FakeReceiver::instance();
    // Declared before the middleware, which uses its path. Members are destroyed in reverse order,
    // so the directory outlives the middleware.
    ProviderOnlyLibraryDir libraryDir;
    std::unique_ptr<Middleware> middleware;
};

// Three frequencies, three outcomes: 473 MHz locks and delivers tables, 479 MHz tunes without a
// signal, and 485 MHz is refused by the receiver.
TEST_F(SbtvdTask, AScanReportsEveryFrequencyAndGoesOnAfterARefusedTune)
{
    {
        std::lock_guard<std::mutex> lock(fake.mutex);
        fake.refusing = {485142857};
    }
    auto* reply = middleware->scan({{473000000, kBandwidth}, {479000000, kBandwidth}, {485000000, kBandwidth}});
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->provider_type, VELK_PROVIDER_TYPE_SBTVD);
    EXPECT_EQ(reply->failed, 0);
    // Only 473 MHz locks, so this filter belongs to the first frequency and the tables are stored
    // under it.
    ASSERT_TRUE(eventually([&] { return fake.filterCount() == 1; }));
    SampleTables().deliver(fake);
    ASSERT_TRUE(middleware->events.waitFor(VELK_EVENT_DISCOVER_FINISHED)) << "a refused tune does not stop the scan";

    auto progress = middleware->events.of(VELK_EVENT_DISCOVER_PROGRESS);
    ASSERT_EQ(progress.size(), 3u);
    // The share of frequencies done, rounded down: 1 * 100 / 3 = 33, 2 * 100 / 3 = 66, 3 * 100 / 3
    // = 100. The event carries the nominal frequency, not the tuned one with its offset.
    const uint32_t percents[] = {33, 66, 100}, frequencies[] = {473000000, 479000000, 485000000};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(progress[i].u.discover.progress, percents[i]);
        EXPECT_EQ(progress[i].u.discover.frequency, frequencies[i]);
    }
    ASSERT_EQ(progress[0].u.discover.count, 2u);
    EXPECT_STREQ(progress[0].u.discover.names[0], "Orvik Notícias");
    EXPECT_STREQ(progress[0].u.discover.names[1], "Rádio Orvik");
    // The refused frequency is in the list too: the receiver records the request before its
    // outcome matters.
    EXPECT_EQ(fake.tuned(), (std::vector<uint32_t>{473142857, 479142857, 485142857}));
    EXPECT_EQ(fake.filterCount(), 0u) << "the section filter went with the frequency";

    ASSERT_TRUE(middleware->startProvider());
    char* encoding = nullptr;
    EXPECT_EQ(ruda_manager_get_provider_attribute(middleware->provider.id, VELK_PROPERTY_CHAR_ENCODING, &encoding),
              RUDA_OK);
    EXPECT_STREQ(encoding, "UTF-8");
    ruda_mem_free(encoding);
    ruda_db_t* db = middleware->database();
    ruda_db_result_t* result = nullptr;
    ASSERT_EQ(ruda_db_execute(db, "SELECT * FROM multiplex;", &result), RUDA_OK);
    int rows = 0;
    ruda_db_result_num_rows(result, &rows);
    EXPECT_EQ(rows, 1) << "no row for the frequencies without signal";
    // The result starts before its first row, so a step is needed before a column can be read.
    ASSERT_EQ(ruda_db_result_next_row(result), RUDA_OK);
    int valid = 0, frequency = 0;
    ruda_db_result_get_int(result, "is_valid", &valid);
    ruda_db_result_get_int(result, "frequency", &frequency);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(frequency, 473142857);
    ruda_db_result_free(result);
}

// First come plans given as explicit lists, filtered or rejected, then the two ways to ask for the
// whole band.
TEST_F(SbtvdTask, FrequencyPlans)
{
    {
        std::lock_guard<std::mutex> lock(fake.mutex);
        fake.locking.clear(); // no signal anywhere: each frequency ends at its tune
    }
    // Entries are pairs of frequency and bandwidth. The tuned list holds what this one scan must
    // ask of the receiver, offset included.
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> entries;
        int failed;
        std::vector<uint32_t> tuned;
    } cases[] = {
        {"only the UHF band at 6 MHz", {{469000000, kBandwidth}, {470000000, kBandwidth}, {884000000, kBandwidth},
                                        {885000000, kBandwidth}, {500000000, 8000000}},
         0, {470142857, 884142857}},
        {"a full band of another width", {{0, 8000000}}, 1, {}},
        {"nothing left", {{100000000, kBandwidth}}, 1, {}},
    };
    for (const Case& c : cases) {
        middleware->events.clear();
        // The receiver's list grows over all cases, so the position is noted here and only what
        // comes after it is compared.
        size_t before = fake.tuned().size();
        auto* reply = middleware->scan(c.entries);
        ASSERT_NE(reply, nullptr) << c.what;
        EXPECT_EQ(reply->failed, c.failed) << c.what;
        // A rejected plan starts no scan, so the test does not wait for an end.
        if (c.failed == 0) {
            ASSERT_TRUE(middleware->events.waitFor(VELK_EVENT_DISCOVER_FINISHED)) << c.what;
        }
        std::vector<uint32_t> tuned = fake.tuned();
        EXPECT_EQ(std::vector<uint32_t>(tuned.begin() + static_cast<long>(before), tuned.end()), c.tuned) << c.what;
    }

    // An empty list and frequency 0 at 6 MHz mean the same full band.
    for (auto entries : {std::vector<std::pair<uint32_t, uint32_t>>{}, {{0, kBandwidth}}}) {
        middleware->events.clear();
        auto* reply = middleware->scan(entries);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->failed, 0);
        ASSERT_TRUE(middleware->events.waitFor(VELK_EVENT_DISCOVER_FINISHED))
            << middleware->events.of(VELK_EVENT_DISCOVER_PROGRESS).size() << " frequencies done";
        auto progress = middleware->events.of(VELK_EVENT_DISCOVER_PROGRESS);
        // One channel each 6 MHz, both ends included: (881 - 473) / 6 + 1 = 69.
        ASSERT_EQ(progress.size(), 69u) << "473 to 881 MHz";
        // Percentages round down over 69 frequencies: 1 * 100 / 69 = 1, 3 * 100 / 69 = 4, 68 * 100
        // / 69 = 98, and only the last reaches 100.
        EXPECT_EQ(progress[0].u.discover.progress, 1u);
        EXPECT_EQ(progress[2].u.discover.progress, 4u);
        EXPECT_EQ(progress[67].u.discover.progress, 98u);
        EXPECT_EQ(progress[68].u.discover.progress, 100u);
        EXPECT_EQ(progress[68].u.discover.frequency, 881000000u);
    }
}

// Follows the streams added and removed as feeds open and close. The tables a feed needs are
// shared, so what a close removes depends on what else is still open.
TEST_F(SbtvdTask, FeedsOpenAndClose)
{
    scanSample();
    velk_esg_object feed{VELK_OBJECT_FEED, 1, nullptr};
    EXPECT_EQ(velk_feeds_open(&feed, 1, 0), VELK_ERROR_INVALID_ARGUMENT) << "an object without an owner";
    ASSERT_TRUE(middleware->startProvider());

    std::vector<velk_esg_object> found = services();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(name(found[0]), "Orvik Notícias");
    std::vector<velk_esg_object> feeds = objects(velk_esg_object_feeds_get, found[0]);
    ASSERT_EQ(feeds.size(), 4u);
    // The order of the PMT's streams: the first feed is the video, the second the Portuguese
    // sound.
    const velk_esg_object video = feeds[0], portuguese = feeds[1];
    using Pes = FakeReceiver::Pes;

    EXPECT_EQ(velk_feeds_open(&video, 1, 7), VELK_OK);
    EXPECT_EQ(fake.tuned().back(), 473142857u) << "tuned to the feed's multiplex";
    // Each entry holds a PID, the id of the feed it was added for, and 1 for the feed's own stream
    // or 0 for a table. The video brings the PAT on PID 0 and its service's PMT along, both under
    // the video's id.
    EXPECT_EQ(fake.pesAdded, (std::vector<Pes>{{0x111, video.id, 1}, {0, video.id, 0}, {kPmtPid, video.id, 0}}));
    size_t tunes = fake.tuned().size();
    EXPECT_EQ(velk_feeds_open(&portuguese, 1, 8), VELK_OK);
    EXPECT_EQ(fake.tuned().size(), tunes) << "already on that multiplex";
    EXPECT_EQ(fake.pesAdded.back(), (Pes{0x112, portuguese.id, 1})) << "sound needs no PAT or PMT";

    EXPECT_EQ(velk_feeds_close(&video, 1, 7), VELK_OK);
    EXPECT_EQ(fake.pesRemoved, (std::vector<Pes>{{0x111, video.id, 1}, {kPmtPid, video.id, 0}}))
        << "the PAT stays while another stream is open";
    EXPECT_EQ(velk_feeds_close(&portuguese, 1, 8), VELK_OK);
    // The PAT was added under the video's id and is removed under it, although the video itself
    // was closed before.
    EXPECT_EQ(fake.pesRemoved.back(), (Pes{0, video.id, 0})) << "the PAT goes with the last stream";
    // All four additions are now undone: video, PMT, sound and PAT.
    EXPECT_EQ(fake.pesRemoved.size(), 4u);

    // A feed that is not open is closed already: the caller still hears so.
    uint64_t start = ruda_time_get_tick();
    EXPECT_EQ(velk_feeds_close(&video, 1, 9), VELK_OK);
    // A quick answer shows that the task replied and the call did not run into its time limit.
    EXPECT_LT(ruda_time_get_tick() - start, 2000u);

    // The radio service: its sound stream with the PAT and the PMT.
    std::vector<velk_esg_object> radio = objects(velk_esg_object_feeds_get, found[1]);
    ASSERT_EQ(radio.size(), 1u);
    // The TV service's sound added its own stream alone, but in a service without video the sound
    // has to bring the PAT and its PMT itself.
    EXPECT_EQ(velk_feeds_open(radio.data(), 1, 0), VELK_OK);
    // The list still holds the four additions made for the TV service, so only the last three are
    // compared.
    EXPECT_EQ(std::vector<Pes>(fake.pesAdded.end() - 3, fake.pesAdded.end()),
              (std::vector<Pes>{{0x121, radio[0].id, 1}, {0, radio[0].id, 0}, {kPmtPid + 1, radio[0].id, 0}}));

    // A receiver that refuses the streams: the request fails and nothing is kept.
    auto refuse = [&](bool refused) {
        // The task reads this flag while the test runs, so it is switched under the receiver's
        // mutex.
        std::lock_guard<std::mutex> lock(fake.mutex);
        fake.refusePes = refused;
    };
    refuse(true);
    EXPECT_EQ(velk_feeds_open(&portuguese, 1, 0), VELK_ERROR);
    refuse(false);
    size_t removed = fake.pesRemoved.size();
    // The close succeeds as for any feed that is not open. An unchanged removal count proves that
    // the failed open left no record behind.
    EXPECT_EQ(velk_feeds_close(&portuguese, 1, 0), VELK_OK);
    EXPECT_EQ(fake.pesRemoved.size(), removed) << "nothing of the refused request was open";
    // The owner is a valid one taken from the video feed, so the error comes from the unknown id
    // and is VELK_ERROR, not the invalid argument seen for a missing owner.
    velk_esg_object missing{VELK_OBJECT_FEED, 4242, video.owner};
    EXPECT_EQ(velk_feeds_open(&missing, 1, 0), VELK_ERROR) << "a feed without a stream";
}

// The receiver pulled out and plugged in again: the feeds open then are
// opened again once the provider runs again, each as its client opened it;
// one its client closed meanwhile stays closed.
TEST_F(SbtvdTask, FeedsOpenWhenTheReceiverWentAreOpenedAgainWhenItIsBack)
{
    scanSample();
    ASSERT_TRUE(middleware->startProvider());
    std::vector<velk_esg_object> feeds = objects(velk_esg_object_feeds_get, services()[0]);
    ASSERT_EQ(feeds.size(), 4u);
    const velk_esg_object video = feeds[0], portuguese = feeds[1], english = feeds[2];
    using Pes = FakeReceiver::Pes;
    // Three feeds with different last arguments. Each close has to pass the same value as its
    // open.
    ASSERT_EQ(velk_feeds_open(&video, 1, 7), VELK_OK);
    ASSERT_EQ(velk_feeds_open(&portuguese, 1, 8), VELK_OK);
    ASSERT_EQ(velk_feeds_open(&english, 1, 9), VELK_OK);

    // Posts the report of the receiver coming or going straight to the task. The lambda must
    // return void, because a failing ASSERT_EQ returns without a value.
    auto presence = [](int present) {
        auto* report = static_cast<velk_msg_receiver_present*>(
            ruda_msg_alloc(VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT, sizeof(velk_msg_receiver_present)));
        report->present = present;
        ASSERT_EQ(ruda_msg_post(VELK_TASK_SBTVD, &report->header), RUDA_OK);
    };
    presence(0);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(fake.mutex);
        // Three feed streams, the PAT and the PMT make five.
        return fake.pesRemoved.size() == 5;
    })) << "the receiver's streams went with it";
    EXPECT_EQ(velk_feeds_close(&english, 1, 9), VELK_OK) << "closed while the receiver is away";
    {
        std::lock_guard<std::mutex> lock(fake.mutex);
        // Cleared before the receiver returns, so that what follows holds only the streams opened
        // again.
        fake.pesAdded.clear();
    }
    presence(1);
    // The returned receiver is not enough: the feeds come back only when the provider has been
    // started again.
    ASSERT_TRUE(middleware->startProvider());
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(fake.mutex);
        // Video, PAT, PMT and Portuguese sound. The English sound would make a fifth, but it was
        // closed in the meantime.
        return fake.pesAdded.size() == 4;
    }));
    EXPECT_EQ(fake.tuned().back(), 473142857u) << "tuned to their multiplex again";
    std::lock_guard<std::mutex> lock(fake.mutex);
    EXPECT_EQ(fake.pesAdded, (std::vector<Pes>{{0x111, video.id, 1}, {0, video.id, 0}, {kPmtPid, video.id, 0},
                                               {0x112, portuguese.id, 1}}));
}

// A watched channel whose signal went (the driver reports the lock lost, or a
// tune finds none) is tuned again with its feeds every few seconds until it
// locks: the picture comes back without a key press. A locked one is left
// alone.
TEST_F(SbtvdTask, AChannelWhoseSignalWentIsTunedAgainUntilItLocks)
{
    scanSample();
    ASSERT_TRUE(middleware->startProvider());
    std::vector<velk_esg_object> feeds = objects(velk_esg_object_feeds_get, services()[0]);
    ASSERT_EQ(feeds.size(), 4u);
    const velk_esg_object video = feeds[0];
    ASSERT_EQ(velk_feeds_open(&video, 1, 7), VELK_OK);
    // The scan and the feed's open have tuned already, so later counts are taken relative to this
    // one.
    const size_t tunedOnce = fake.tuned().size();
    int offset = 0;
    // Moves the clock one past the watch period. The offset is a running total, so each call lands
    // beyond the next due time and allows one more round.
    auto watchRuns = [&] {
        offset += SBTVD_SIGNAL_WATCH_PERIOD + 1;
        ruda_time_set_offset(offset);
    };
    watchRuns();
    // Nothing can be waited for when the expected result is no action, so the task gets a moment
    // of real time to act wrongly.
    ruda_time_sleep(300);
    EXPECT_EQ(fake.tuned().size(), tunedOnce) << "a locked channel is not tuned again";

    // The antenna goes: the driver tells the lost lock as a tune report.
    {
        std::lock_guard<std::mutex> lock(fake.mutex);
        // Emptied before the lost lock is reported, so that the retries find no signal either.
        fake.locking.clear();
        fake.pesAdded.clear();
    }
    auto* lost = static_cast<velk_msg_tune_response*>(
        ruda_msg_alloc(VELK_MSG_MPEG2_DMX_TUNE_RESPONSE, sizeof(velk_msg_tune_response)));
    lost->frequency = 473142857;
    ASSERT_EQ(ruda_msg_post(VELK_TASK_SBTVD, &lost->header), RUDA_OK);
    // Two rounds show that a failed retry does not end the watch, and that one period gives
    // exactly one tune.
    for (size_t attempt = 1; attempt <= 2; ++attempt) {
        watchRuns();
        ASSERT_TRUE(eventually([&] { return fake.tuned().size() == tunedOnce + attempt; }, 10000)) << attempt;
        EXPECT_EQ(fake.tuned().back(), 473142857u);
    }
    using Pes = FakeReceiver::Pes;
    // The antenna is back: the next try locks, with the feed's streams.
    {
        std::lock_guard<std::mutex> lock(fake.mutex);
        fake.locking = {473142857};
        // Dropping what the failed tries recorded lets the three streams counted below belong to
        // the successful one.
        fake.pesAdded.clear();
    }
    watchRuns();
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(fake.mutex);
        // Two failed tries and this one make three. Both conditions are read under one lock, as
        // the streams are added after the tune.
        return fake.tunes.size() == tunedOnce + 3 && fake.pesAdded.size() == 3;
    }, 10000));
    {
        std::lock_guard<std::mutex> lock(fake.mutex);
        EXPECT_EQ(fake.pesAdded, (std::vector<Pes>{{0x111, video.id, 1}, {0, video.id, 0}, {kPmtPid, video.id, 0}}));
    }
    watchRuns();
    ruda_time_sleep(300);
    EXPECT_EQ(fake.tuned().size(), tunedOnce + 3) << "locked again: left alone";
    EXPECT_EQ(velk_feeds_close(&video, 1, 7), VELK_OK);
}

// The database is filled and the owner is valid, so the one thing lacking is startProvider.
TEST_F(SbtvdTask, FeedsCannotBeOpenedBeforeTheProviderRuns)
{
    scanSample();
    ruda_db_t* db = nullptr;
    ruda_manager_provider* providers = nullptr;
    int count = 0;
    ruda_manager_get_providers(&providers, &count);
    ASSERT_EQ(count, 1);
    ruda_manager_get_provider(providers[0].id, nullptr, &db);
    ruda_mem_free(providers);
    void** records = nullptr;
    ruda_manager_get_interfaces(VELK_INTERFACE_ESG, &records, &count);
    // The owner is put together by hand from the guide interface's record and the provider's
    // database. Only the array of records was allocated for the caller, so it can be freed while
    // the record stays in use.
    velk_object_owner owner{VELK_OWNER_PROVIDER, records[0], db};
    ruda_mem_free(records);
    velk_esg_object feed{VELK_OBJECT_FEED, 1, &owner};
    uint64_t start = ruda_time_get_tick();
    EXPECT_EQ(velk_feeds_open(&feed, 1, 0), VELK_ERROR);
    EXPECT_LT(ruda_time_get_tick() - start, 2000u) << "answered, not left to time out";
}

// Sends changed tables while a feed keeps the multiplex tuned, and checks that values read back
// are new and that the changes are reported in the monitor's rounds.
TEST_F(SbtvdTask, NewGuideVersionsAreReadBackAndReported)
{
    scanSample();
    ASSERT_TRUE(middleware->startProvider());
    std::vector<velk_esg_object> found = services();
    ASSERT_EQ(found.size(), 2u);
    std::vector<velk_esg_object> feeds = objects(velk_esg_object_feeds_get, found[0]);
    ASSERT_EQ(velk_feeds_open(feeds.data(), 1, 0), VELK_OK); // tunes and watches the multiplex
    // The scan took its filter away when it left the frequency, so a filter now means that the
    // running provider is listening.
    ASSERT_TRUE(eventually([&] { return fake.filterCount() == 1; }));

    const int64_t start = 1767268800; // 2026-01-01 12:00 as broadcast
    // Event number, start and length stay the same between calls. A second call with a higher
    // version therefore changes the title of an existing event and does not add another.
    auto presentEvent = [&](const std::string& title, uint8_t version) {
        return eit(0x4E, 0x0401, kTs, kNetwork, 0, 1,
                   {{11, start, 3600, 4,
                     joined({shortEventDescriptor("por", latin(title), latin("Notícias do dia")),
                             parentalRatingDescriptor({{"BRA", 2}})})}},
                   version);
    };
    fake.deliver(presentEvent("Jornal", 0), 0x0012);
    std::vector<velk_esg_object> events;
    // The event's row and its texts are written one after the other.
    ASSERT_TRUE(eventually([&] {
        events = objects(velk_program_events_get, found[0]);
        return events.size() == 1 && name(events[0]) == "Jornal";
    }));
    int begins = 0;
    EXPECT_EQ(velk_attribute_get_int(&events[0], VELK_ATTRIBUTE_START_TIME, &begins), VELK_OK);
    EXPECT_EQ(begins, start + 3 * 3600) << "broadcast local time (UTC-3) as UTC";
    char* rating = nullptr;
    // The broadcast carried level 2 for Brazil, which reads back as the age 10.
    EXPECT_EQ(velk_attribute_get_str(&events[0], VELK_ATTRIBUTE_PARENTAL_RATING, &rating), VELK_OK);
    EXPECT_STREQ(rating, "10");
    ruda_mem_free(rating);
    velk_esg_object* none = nullptr;
    // Starts at -1 to show that the getter writes 0 itself when the service has no events.
    int count = -1;
    EXPECT_EQ(velk_program_events_get(&found[1], &none, &count), VELK_ERROR_NO_ITEMS);
    EXPECT_EQ(count, 0);

    fake.deliver(presentEvent("Jornal da Noite", 1), 0x0012);
    // Reads through the object fetched before the change, so the event's row must have kept its
    // id.
    EXPECT_TRUE(eventually([&] { return name(events[0]) == "Jornal da Noite"; })) << "no stale cached name";
    fake.deliver(nit(kNetwork, networkNameDescriptor("Rede Orvik"),
                     {{kTs, kNetwork, logicalChannelDescriptor({{0x0401, 5}, {0x0402, 2}})}}, 1),
                 0x0010);
    int channel = 0;
    EXPECT_TRUE(eventually([&] {
        velk_attribute_get_int(&found[0], VELK_ATTRIBUTE_CHANNEL_NUMBER, &channel);
        return channel == 5;
    }));

    // The monitor's next round reports both.
    middleware->events.clear();
    ruda_time_set_offset(11);
    ASSERT_TRUE(middleware->events.waitFor(VELK_EVENT_PROGRAMS_CHANGED));
    auto changed = middleware->events.of(VELK_EVENT_PROGRAMS_CHANGED);
    EXPECT_EQ(changed[0].u.programs_changed.provider_id, middleware->provider.id);
    // Two versions of the event arrived for one service, and it is listed once.
    ASSERT_EQ(changed[0].u.programs_changed.count, 1);
    EXPECT_EQ(static_cast<uint32_t>(changed[0].u.programs_changed.service_ids[0]), found[0].id);
    ASSERT_TRUE(middleware->events.waitFor(VELK_EVENT_SERVICES_CHANGED));
    EXPECT_EQ(middleware->events.of(VELK_EVENT_SERVICES_CHANGED)[0].u.services_changed.provider_id,
              middleware->provider.id);

    // More than 32 services changed: the report names none.
    std::vector<PatEntry> programs;
    // 0x0500 up to 0x0527 are 40 services, with PMT PIDs 0x300 to 0x327.
    for (uint16_t service = 0x0500; service < 0x0528; ++service)
        programs.push_back({service, static_cast<uint16_t>(0x300 + service - 0x0500)});
    // The PAT precedes the events so that the services are known when their events arrive. Its
    // version is 1 because version 0 was already received.
    fake.deliver(pat(kTs, programs, 1), 0x0000);
    for (const PatEntry& entry : programs)
        fake.deliver(eit(0x4E, entry.programNumber, kTs, kNetwork, 0, 1,
                         {{1, start, 600, 4, shortEventDescriptor("por", "x", "")}}),
                     0x0012);
    middleware->events.clear();
    ruda_time_set_offset(23);
    ASSERT_TRUE(middleware->events.waitFor(VELK_EVENT_PROGRAMS_CHANGED));
    // A count of 0 in this report means too many services to name, not that nothing changed.
    EXPECT_EQ(middleware->events.of(VELK_EVENT_PROGRAMS_CHANGED)[0].u.programs_changed.count, 0);
}

// Sends the requests a running provider must still answer, then measures how fast it stops.
TEST_F(SbtvdTask, StopsQuicklyWhileRunningAndAnswersResetsAndCancels)
{
    scanSample();
    ASSERT_TRUE(middleware->startProvider());
    ruda_manager_expectation* finished = nullptr;
    ruda_manager_expectation* cancelled = nullptr;
    // Both expectations are registered before the request is posted, so neither report can slip by
    // unseen.
    ruda_manager_expect_report(VELK_MSG_PROVIDER_DISCOVER_FINISHED_EVENT, nullptr, nullptr, &finished);
    ruda_manager_expect_report(VELK_MSG_PROVIDER_DISCOVER_CANCEL_RESPONSE, nullptr, nullptr, &cancelled);
    ruda_msg_post(VELK_TASK_SBTVD, static_cast<ruda_message*>(
                                       ruda_msg_alloc(VELK_MSG_PROVIDER_DISCOVER_CANCEL_REQUEST, sizeof(ruda_message))));
    ruda_message* report = nullptr;
    EXPECT_EQ(ruda_manager_wait_report(finished, 3000, &report), RUDA_OK) << "a cancel while running still reports";
    ruda_mem_free(report);
    // Set to null after the free, so that a second wait that times out leaves nothing to be freed
    // twice.
    report = nullptr;
    EXPECT_EQ(ruda_manager_wait_report(cancelled, 3000, &report), RUDA_OK);
    ruda_mem_free(report);

    EXPECT_NE(middleware->ask<ruda_message>(
                  static_cast<ruda_message*>(ruda_msg_alloc(VELK_MSG_PROVIDER_RESET_REQUEST, sizeof(ruda_message))),
                  VELK_MSG_PROVIDER_RESET_RESPONSE),
              nullptr);
    ASSERT_TRUE(middleware->startProvider()) << "reset left it idle, ready to start again";

    // The capture must exist before the stop to catch what is logged during it.
    LogCapture log;
    uint64_t start = ruda_time_get_tick();
    middleware->stop();
    EXPECT_LT(ruda_time_get_tick() - start, 3000u);
    EXPECT_FALSE(log.contains("did not stop"));
    EXPECT_EQ(fake.detached, 1);
}

}
