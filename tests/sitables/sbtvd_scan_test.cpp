// The whole road over the virtual stick: the middleware loads the provider
// and the tuner driver from the library directory, a scan walks the sample
// multiplexes, and the service guide reads back what their tables said.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "MemorySampler.h"
#include "ProviderHarness.h"
#include "TempDir.h"
#include "TestChild.h"
#include "ruda_manager.h"
#include "ruda_msg.h"
#include "velk_msg.h"
#include "sms_virtual_stick.h"
#include "velk_attribute.h"
#include "velk_property.h"

namespace {

std::atomic<int> g_videoPackets{0};

void countPacket(const uint8_t* packet, int length, void*)
{
    if (length == 188 && packet[0] == 0x47 && ((packet[1] & 0x1F) << 8 | packet[2]) == 0x111)
        g_videoPackets++;
}

std::string textOf(const velk_esg_object& object, int attribute)
{
    char* text = nullptr;
    int result = velk_attribute_get_str(&object, attribute, &text);
    std::string out = result == VELK_OK && text ? text : "<none>";
    ruda_mem_free(text);
    return out;
}

int numberOf(const velk_esg_object& object, int attribute)
{
    int value = -1;
    EXPECT_EQ(velk_attribute_get_int(&object, attribute, &value), VELK_OK) << attribute;
    return value;
}

std::vector<velk_esg_object> listed(int (*get)(const velk_esg_object*, velk_esg_object**, int*),
                                    const velk_esg_object& of)
{
    velk_esg_object* array = nullptr;
    int count = 0;
    get(&of, &array, &count);
    std::vector<velk_esg_object> out(array, array + count);
    ruda_mem_free(array);
    return out;
}

// The samples as they are (188-byte packets), and with channel 14 as an
// ISDB-T capture gives it (204-byte packets).
class VirtualStickScan : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const std::string samples = ORVIK_SAMPLE_MULTIPLEX_DIR;
        fs::create_symlink(samples + "/" + GetParam() + "473142857.ts", folder.file("473142857.ts"));
        fs::create_symlink(samples + "/521142857.ts", folder.file("521142857.ts"));
        sms_virtual_stick_reset();
        sms_virtual_stick_set_folder(folder.path().c_str());
        sms_virtual_stick_set_speed(4);
        middleware = std::make_unique<Middleware>(ORVIK_LIBRARY_DIR);
        ruda_manager_set_property(VELK_PROPERTY_ESG_LANGUAGE, "por");
        ASSERT_TRUE(middleware->events.waitFor(VELK_EVENT_FRONTEND_FOUND, 1, 15000)) << "the stick was found";
    }
    void TearDown() override
    {
        middleware.reset();
        sms_virtual_stick_reset();
    }

    TempDir folder;
    std::unique_ptr<Middleware> middleware;
};

INSTANTIATE_TEST_SUITE_P(PacketSizes, VirtualStickScan, ::testing::Values("", "204-byte/"));

TEST_P(VirtualStickScan, ScansTheSampleMultiplexesAndReadsTheGuideBack)
{
    auto* reply = middleware->scan({{473000000, 6000000}, {599000000, 6000000}, {521000000, 6000000}});
    ASSERT_NE(reply, nullptr);
    ASSERT_EQ(reply->failed, 0);
    ASSERT_TRUE(middleware->events.waitFor(VELK_EVENT_DISCOVER_FINISHED, 1, 60000));
    auto progress = middleware->events.of(VELK_EVENT_DISCOVER_PROGRESS);
    ASSERT_EQ(progress.size(), 3u) << "one report per frequency";
    EXPECT_EQ(progress[0].u.discover.frequency, 473000000u);
    EXPECT_EQ(progress[1].u.discover.frequency, 599000000u);
    EXPECT_EQ(progress[2].u.discover.progress, 100u);
    auto finished = middleware->events.of(VELK_EVENT_DISCOVER_FINISHED)[0];
    std::vector<std::string> names;
    for (uint32_t i = 0; i < finished.u.discover.count; ++i)
        names.emplace_back(finished.u.discover.names[i]);
    EXPECT_EQ(names, (std::vector<std::string>{"Orvik HD", "Orvik Notícias", "Rádio Orvik", "Orvik 1seg", "TV Sul",
                                               "Sul Educação"}));

    ASSERT_TRUE(middleware->startProvider());
    auto rows = [&](const char* sql) {
        ruda_db_result_t* result = nullptr;
        EXPECT_EQ(ruda_db_execute(middleware->database(), sql, &result), RUDA_OK) << sql;
        int count = 0;
        ruda_db_result_num_rows(result, &count);
        ruda_db_result_free(result);
        return count;
    };
    EXPECT_EQ(rows("SELECT * FROM multiplex WHERE is_valid = '1' AND frequency IN ('473142857', '521142857');"), 2);
    EXPECT_EQ(rows("SELECT * FROM multiplex;"), 2);
    EXPECT_EQ(rows("SELECT * FROM program WHERE present = '1';"), 6);
    EXPECT_EQ(rows("SELECT * FROM program_text;"), 6);
    // Orvik Notícias' clock on a PID of its own is a feed of its own.
    EXPECT_EQ(rows("SELECT * FROM component WHERE present = '1';"), 14);
    EXPECT_EQ(rows("SELECT * FROM component WHERE stream_type = '0' AND pid = '511';"), 1);
    EXPECT_EQ(rows("SELECT * FROM multiplex_text WHERE network_name IN ('Rede Orvik', 'TV Sul');"), 2);
    EXPECT_EQ(rows("SELECT * FROM multiplex_terrestrial WHERE frequencies = '473142857' AND area_code = '1217' AND "
                   "guard_interval = '2' AND transmission_mode = '2';"),
              1);
    EXPECT_EQ(rows("SELECT * FROM component_subtitling WHERE language_code = 'por';"), 1);
    EXPECT_EQ(rows("SELECT * FROM state;"), 0);
    velk_esg_object* array = nullptr;
    int count = 0;
    ASSERT_EQ(velk_services_get(&middleware->provider, &array, &count), VELK_OK);
    std::vector<velk_esg_object> services(array, array + count);
    ruda_mem_free(array);
    // Every service of a multiplex has its remote control key.
    std::vector<std::pair<int, std::string>> byChannel;
    for (const velk_esg_object& service : services)
        byChannel.emplace_back(numberOf(service, VELK_ATTRIBUTE_CHANNEL_NUMBER), textOf(service, VELK_ATTRIBUTE_NAME));
    std::sort(byChannel.begin(), byChannel.end());
    EXPECT_EQ(byChannel, (std::vector<std::pair<int, std::string>>{{1, "Orvik 1seg"},
                                                                   {1, "Orvik HD"},
                                                                   {1, "Orvik Notícias"},
                                                                   {1, "Rádio Orvik"},
                                                                   {5, "Sul Educação"},
                                                                   {5, "TV Sul"}}));
    auto hd = std::find_if(services.begin(), services.end(),
                           [](const velk_esg_object& s) { return textOf(s, VELK_ATTRIBUTE_NAME) == "Orvik HD"; });
    ASSERT_NE(hd, services.end());
    auto radio = std::find_if(services.begin(), services.end(),
                              [](const velk_esg_object& s) { return textOf(s, VELK_ATTRIBUTE_NAME) == "Rádio Orvik"; });
    ASSERT_NE(radio, services.end());
    int* types = nullptr;
    int typeCount = 0;
    ASSERT_EQ(velk_attribute_get_array_int(&*radio, VELK_ATTRIBUTE_SERVICE_TYPES, &types, &typeCount), VELK_OK);
    ASSERT_EQ(typeCount, 1);
    EXPECT_EQ(types[0], 2) << "radio";
    ruda_mem_free(types);

    // Orvik HD: picture, two sound languages, subtitles.
    std::vector<velk_esg_object> feeds = listed(velk_esg_object_feeds_get, *hd);
    ASSERT_EQ(feeds.size(), 4u);
    std::vector<int> feedTypes;
    std::vector<std::string> languages;
    for (const velk_esg_object& feed : feeds) {
        feedTypes.push_back(numberOf(feed, VELK_ATTRIBUTE_FEED_TYPE));
        languages.push_back(textOf(feed, VELK_ATTRIBUTE_LANGUAGE));
    }
    EXPECT_EQ(feedTypes, (std::vector<int>{VELK_FEED_VIDEO, VELK_FEED_AUDIO, VELK_FEED_AUDIO, VELK_FEED_SUBTITLE}));
    EXPECT_EQ(languages, (std::vector<std::string>{"<none>", "por", "eng", "por"}));
    EXPECT_EQ(numberOf(feeds[0], VELK_ATTRIBUTE_STREAM_ID), 0x111);

    // Watching the picture: the stick's packets reach a push callback, and
    // the multiplex's guide is read meanwhile.
    void** records = nullptr;
    int recordCount = 0;
    ruda_manager_get_interfaces(VELK_INTERFACE_PUSH_SOURCE, &records, &recordCount);
    ASSERT_EQ(recordCount, 1);
    auto* source = static_cast<velk_push_source_interface*>(records[0]);
    ruda_mem_free(records);
    uint32_t videoFeed = feeds[0].id;
    g_videoPackets = 0;
    source->attach_push_callback(&videoFeed, 1, countPacket, nullptr);
    ASSERT_EQ(velk_feeds_open(&feeds[0], 1, 0), VELK_OK);
    EXPECT_TRUE(eventually([] { return g_videoPackets > 100; }, 10000)) << g_videoPackets;

    std::vector<velk_esg_object> events;
    ASSERT_TRUE(eventually([&] {
        events = listed(velk_program_events_get, *hd);
        return events.size() > 100;
    }, 30000)) << "a week of guide: " << events.size() << " events";
    int first = -1, firstEnd = -1;
    std::string withSynopsis, flagged;
    for (const velk_esg_object& event : events) {
        int start = numberOf(event, VELK_ATTRIBUTE_START_TIME);
        if (first == -1 || start < first) {
            first = start;
            firstEnd = numberOf(event, VELK_ATTRIBUTE_END_TIME);
        }
        if (textOf(event, VELK_ATTRIBUTE_NAME) == "Novela das Sete: Coração de Pedra") {
            withSynopsis = textOf(event, VELK_ATTRIBUTE_DESCRIPTION);
            EXPECT_EQ(textOf(event, VELK_ATTRIBUTE_PARENTAL_RATING), "12");
            EXPECT_EQ(textOf(event, VELK_ATTRIBUTE_LANGUAGE), "por") << "the short event descriptor's language";
        }
        if (textOf(event, VELK_ATTRIBUTE_NAME) == "Cinema Orvik: Cidade Sombria")
            flagged = textOf(event, VELK_ATTRIBUTE_PARENTAL_RATING);
    }
    EXPECT_EQ(first % 86400, 9 * 3600) << "the first programme begins at 06:00 in Brasília, 09:00 UTC";
    EXPECT_EQ(firstEnd - first, 90 * 60);
    EXPECT_EQ(withSynopsis.rfind("Helena procura o irmão desaparecido.\nElenco: Helena Prado, Otávio Reis, Marta "
                                 "Lins\nDireção: Carla Menezes\nHelena descobre que o irmão gêmeo",
                                 0),
              0u)
        << "the items and the synopsis after the short text: " << withSynopsis;
    EXPECT_EQ(flagged, "16 V") << "sixteen, for violence";
    EXPECT_NE(withSynopsis.find("Orquestra Sinfônica de São Paulo."), std::string::npos) << withSynopsis;

    // The watched multiplex's TOT gave Brasília's offset. On a loaded machine
    // the scan stays long enough on the other multiplex to read its TOT too.
    EXPECT_TRUE(eventually([&] {
        return rows("SELECT * FROM multiplex_terrestrial WHERE local_time_offset = '-10800';") >= 1;
    }, 10000));

    ASSERT_EQ(velk_feeds_close(&feeds[0], 1, 0), VELK_OK);
    source->detach_push_callback(&videoFeed, 1, countPacket, nullptr);
    ruda_manager_set_property(VELK_PROPERTY_ESG_LANGUAGE, nullptr);
}


// With the stick as fast as it can go, the sections queued for the provider
// stay bounded (the oldest give way), through a scan and while a feed is
// watched; memory stays under a fixed bound instead of growing without end.
TEST(VirtualStickAtFullSpeed, QueuesAndMemoryStayBoundedThroughAScanAndAWatchedFeed)
{
    namespace fs = std::filesystem;
    TempDir folder;
    fs::create_symlink(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/473142857.ts", folder.file("473142857.ts"));
    fs::create_symlink(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/521142857.ts", folder.file("521142857.ts"));
    sms_virtual_stick_reset();
    sms_virtual_stick_set_folder(folder.path().c_str());
    sms_virtual_stick_set_speed(0);
    auto middleware = std::make_unique<Middleware>(ORVIK_LIBRARY_DIR);
    ASSERT_TRUE(middleware->events.waitFor(VELK_EVENT_FRONTEND_FOUND, 1, 15000));

    // The largest queue and resident size seen.
    MemorySampler memory(VELK_TASK_SBTVD);
    auto* reply = middleware->scan({{473000000, 6000000}, {521000000, 6000000}});
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->failed, 0);
    EXPECT_TRUE(middleware->events.waitFor(VELK_EVENT_DISCOVER_FINISHED, 1, 40000));

    // Watching a picture meanwhile, as a recording does: the sections of the
    // whole multiplex keep coming for the guide.
    if (middleware->startProvider()) {
        velk_esg_object* array = nullptr;
        int count = 0;
        velk_services_get(&middleware->provider, &array, &count);
        std::vector<velk_esg_object> services(array, array + count);
        ruda_mem_free(array);
        EXPECT_FALSE(services.empty());
        if (!services.empty()) {
            std::vector<velk_esg_object> feeds = listed(velk_esg_object_feeds_get, services[0]);
            if (!feeds.empty()) {
                EXPECT_EQ(velk_feeds_open(&feeds[0], 1, 0), VELK_OK);
                std::this_thread::sleep_for(std::chrono::seconds(8));
                velk_feeds_close(&feeds[0], 1, 0);
            }
        }
    }
    memory.stop();
    const uint64_t dropped = ruda_msg_dropped(VELK_TASK_SBTVD);
    middleware.reset();
    sms_virtual_stick_reset();
    std::cout << "longest section queue " << memory.longestQueue() << ", dropped " << dropped << ", resident "
              << memory.beforeMb() << " -> " << memory.largestMb() << " MB\n";
    EXPECT_LE(memory.longestQueue(), 2048 + 64) << "sections waiting for the provider";
    // Generous: the sanitizer's quarantine alone keeps a few hundred MB.
    EXPECT_LT(memory.largestMb() - memory.beforeMb(), 1024) << "MB grown, " << memory.beforeMb() << " MB before";
}

// A search lists what the multiplexes list now. A service that an earlier
// search or the watched channels left in the database and that no PAT names
// (UHF 14's one-segment service stored on UHF 22, unnamed) was still present
// for the next search, which counted seven services for six; a service whose
// multiplex is no longer found goes as well.
TEST(VirtualStickSearchAgain, CountsOnlyTheServicesThePatsListNow)
{
    namespace fs = std::filesystem;
    TempDir folder;
    fs::create_symlink(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/473142857.ts", folder.file("473142857.ts"));
    fs::create_symlink(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/521142857.ts", folder.file("521142857.ts"));
    sms_virtual_stick_reset();
    sms_virtual_stick_set_folder(folder.path().c_str());
    sms_virtual_stick_set_speed(4);
    Middleware middleware(ORVIK_LIBRARY_DIR);
    ASSERT_TRUE(middleware.events.waitFor(VELK_EVENT_FRONTEND_FOUND, 1, 15000));
    const std::vector<std::pair<uint32_t, uint32_t>> both = {{473000000, 6000000}, {521000000, 6000000}};
    auto search = [&](const std::vector<std::pair<uint32_t, uint32_t>>& frequencies) {
        middleware.events.clear();
        auto* reply = middleware.scan(frequencies);
        EXPECT_TRUE(reply && reply->failed == 0);
        EXPECT_TRUE(middleware.events.waitFor(VELK_EVENT_DISCOVER_FINISHED, 1, 60000));
        std::vector<uint32_t> counts;
        for (const velk_event_data& progress : middleware.events.of(VELK_EVENT_DISCOVER_PROGRESS))
            counts.push_back(progress.u.discover.count);
        return counts;
    };
    ASSERT_EQ(search(both), (std::vector<uint32_t>{4, 6})) << "the middleware's counts add up";

    ruda_manager_provider* providers = nullptr;
    int count = 0;
    ruda_manager_get_providers(&providers, &count);
    ASSERT_EQ(count, 1);
    ruda_db_t* database = nullptr;
    ASSERT_EQ(ruda_manager_get_provider(providers[0].id, nullptr, &database), RUDA_OK);
    ruda_mem_free(providers);
    auto run = [&](const char* sql) {
        ruda_db_result_t* result = nullptr;
        EXPECT_EQ(ruda_db_execute(database, sql, &result), RUDA_OK) << sql;
        int rows = 0;
        ruda_db_result_num_rows(result, &rows);
        ruda_db_result_free(result);
        return rows;
    };
    // The service as the last channel's bytes stored it: present, a TV service
    // by its PMT, UHF 22's channel number, no name.
    run("INSERT INTO program (fk_multiplex_id, program_number, pmt_pid, service_type, logical_channel_number, "
        "pmt_version, present) SELECT id, '1049', '8136', '4', '5', '0', '1' FROM multiplex WHERE frequency = "
        "'521142857';");
    ASSERT_EQ(run("SELECT * FROM program WHERE present = '1';"), 7);

    EXPECT_EQ(search(both), (std::vector<uint32_t>{4, 6}));
    EXPECT_EQ(run("SELECT * FROM program WHERE present = '1';"), 6);
    EXPECT_EQ(run("SELECT * FROM program WHERE present = '1' AND program_number = '1049';"), 1)
        << "UHF 14's one-segment service, on its own multiplex";

    // UHF 22 alone: UHF 14's services are no longer received.
    EXPECT_EQ(search({{521000000, 6000000}}), (std::vector<uint32_t>{2}));
    EXPECT_EQ(run("SELECT * FROM program WHERE present = '1';"), 2);
    middleware.stop();
    sms_virtual_stick_reset();
}

// The signal of a watched channel goes (the stick's folder moved away) and
// comes back: the provider hears of the lost lock from the statistics, tunes
// the channel again until it locks, and the packets reach the same push
// callback again, with no request of the viewer's.
TEST(VirtualStickSignal, AWatchedChannelPlaysAgainWhenItsSignalComesBack)
{
    namespace fs = std::filesystem;
    TempDir root;
    const std::string folder = root.file("multiplexes");
    fs::create_directory(folder);
    fs::create_symlink(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/473142857.ts", folder + "/473142857.ts");
    sms_virtual_stick_reset();
    sms_virtual_stick_set_folder(folder.c_str());
    sms_virtual_stick_set_speed(4);
    Middleware middleware(ORVIK_LIBRARY_DIR);
    ASSERT_TRUE(middleware.events.waitFor(VELK_EVENT_FRONTEND_FOUND, 1, 15000));
    auto* reply = middleware.scan({{473000000, 6000000}});
    ASSERT_TRUE(reply && reply->failed == 0);
    ASSERT_TRUE(middleware.events.waitFor(VELK_EVENT_DISCOVER_FINISHED, 1, 60000));
    ASSERT_TRUE(middleware.startProvider());
    velk_esg_object* array = nullptr;
    int count = 0;
    ASSERT_EQ(velk_services_get(&middleware.provider, &array, &count), VELK_OK);
    std::vector<velk_esg_object> services(array, array + count);
    ruda_mem_free(array);
    auto hd = std::find_if(services.begin(), services.end(),
                           [](const velk_esg_object& s) { return textOf(s, VELK_ATTRIBUTE_NAME) == "Orvik HD"; });
    ASSERT_NE(hd, services.end());
    std::vector<velk_esg_object> feeds = listed(velk_esg_object_feeds_get, *hd);
    ASSERT_FALSE(feeds.empty());
    void** records = nullptr;
    int recordCount = 0;
    ruda_manager_get_interfaces(VELK_INTERFACE_PUSH_SOURCE, &records, &recordCount);
    ASSERT_EQ(recordCount, 1);
    auto* source = static_cast<velk_push_source_interface*>(records[0]);
    ruda_mem_free(records);
    uint32_t videoFeed = feeds[0].id;
    g_videoPackets = 0;
    source->attach_push_callback(&videoFeed, 1, countPacket, nullptr);
    ASSERT_EQ(velk_feeds_open(&feeds[0], 1, 0), VELK_OK);
    ASSERT_TRUE(eventually([] { return g_videoPackets > 100; }, 10000));

    const int level = ruda_debug_get_level();
    ruda_debug_set_level(level | RUDA_DEBUG_INFO);
    LogCapture log;
    fs::rename(folder, folder + ".away");
    int seconds = 0;
    // The statistics poll and the provider's looks fall due.
    auto later = [&] {
        seconds += 2;
        ruda_time_set_offset(seconds);
        ruda_time_sleep(100);
    };
    ASSERT_TRUE(eventually([&] {
        later();
        return log.contains("no signal on 473142857 Hz; tuning it again");
    }, 20000)) << "the lost signal noticed";
    const int stopped = g_videoPackets;
    later();
    EXPECT_LT(g_videoPackets - stopped, 50) << "nothing flows without a signal";

    fs::rename(folder + ".away", folder);
    ASSERT_TRUE(eventually([&] {
        later();
        return g_videoPackets > stopped + 100;
    }, 20000)) << "the channel plays again";
    EXPECT_TRUE(log.contains("feed(s) open again"));
    ruda_debug_set_level(level);
    velk_feeds_close(&feeds[0], 1, 0);
    source->detach_push_callback(&videoFeed, 1, countPacket, nullptr);
    middleware.stop();
    sms_virtual_stick_reset();
}

// A scan killed half-way (kill -9 after its first multiplex): the next start
// finds no channel list rather than a half one, and a new scan makes the
// whole list.
TEST(VirtualStickScanKilled, TheNextStartHasTheWholeListOrNone)
{
    const std::vector<std::pair<uint32_t, uint32_t>> frequencies = {
        {473000000, 6000000}, {599000000, 6000000}, {521000000, 6000000}};
    // The child's part: the scan, in the folders of the test's own run.
    if (const char* root = TestChild::argument()) {
        sms_virtual_stick_reset();
        sms_virtual_stick_set_folder((std::string(root) + "/multiplexes").c_str());
        sms_virtual_stick_set_speed(1);
        Middleware middleware(ORVIK_LIBRARY_DIR, std::string(root) + "/data");
        // The first multiplex is stored; the next one (no signal) waits out its time-out.
        // Either way the test hears at once, not at its own time-out.
        const bool scanned = middleware.events.waitFor(VELK_EVENT_FRONTEND_FOUND, 1, 60000) &&
                             middleware.scan(frequencies) &&
                             middleware.events.waitFor(VELK_EVENT_DISCOVER_PROGRESS, 1, 120000);
        TestChild::report(scanned ? "scanned" : "no first multiplex");
        TestChild::waitForTheEnd();
    }
    namespace fs = std::filesystem;
    TempDir root;
    const std::string folder = root.file("multiplexes"), data = root.file("data");
    fs::create_directory(folder);
    fs::create_symlink(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/473142857.ts", folder + "/473142857.ts");
    fs::create_symlink(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/521142857.ts", folder + "/521142857.ts");
    {
        TestChild child;
        ASSERT_TRUE(child.start(root.path()));
        ASSERT_EQ(child.readLine(200000), "scanned") << "the child's scan reached its first multiplex";
        ASSERT_TRUE(child.kill());
    }

    sms_virtual_stick_reset();
    sms_virtual_stick_set_folder(folder.c_str());
    sms_virtual_stick_set_speed(4);
    auto servicesNow = [](Middleware& middleware) {
        velk_esg_object* array = nullptr;
        int count = 0;
        velk_services_get(&middleware.provider, &array, &count);
        ruda_mem_free(array);
        return count;
    };
    {
        LogCapture log;
        Middleware middleware(ORVIK_LIBRARY_DIR, data);
        ASSERT_TRUE(middleware.events.waitFor(VELK_EVENT_FRONTEND_FOUND, 1, 15000));
        // The provider of the killed scan is known; its database opens empty.
        ruda_manager_provider* providers = nullptr;
        int count = 0;
        ruda_manager_get_providers(&providers, &count);
        ASSERT_EQ(count, 1);
        ruda_db_t* database = nullptr;
        ASSERT_EQ(ruda_manager_get_provider(providers[0].id, nullptr, &database), RUDA_OK);
        ruda_mem_free(providers);
        for (const char* table : {"program", "program_text", "multiplex", "component"}) {
            ruda_db_result_t* result = nullptr;
            int rows = -1;
            ASSERT_EQ(ruda_db_execute(database, (std::string("SELECT * FROM ") + table + ";").c_str(), &result),
                      RUDA_OK);
            ruda_db_result_num_rows(result, &rows);
            ruda_db_result_free(result);
            EXPECT_EQ(rows, 0) << table << ": no half list";
        }
        EXPECT_TRUE(log.contains("scan was cut short"));

        auto* reply = middleware.scan(frequencies);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->failed, 0);
        ASSERT_TRUE(middleware.events.waitFor(VELK_EVENT_DISCOVER_FINISHED, 1, 50000));
    }
    // A finished scan is kept whole across a start.
    Middleware middleware(ORVIK_LIBRARY_DIR, data);
    ASSERT_TRUE(middleware.startProvider());
    EXPECT_EQ(servicesNow(middleware), 6);
    middleware.stop();
    sms_virtual_stick_reset();
}

}
