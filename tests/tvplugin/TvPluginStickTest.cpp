// The whole road without a screen: the engine loads libtvplugin from a
// library directory that also holds the service-information provider and the
// tuner driver; the virtual stick plays the sample multiplexes. The engine
// clock runs 200 ms to the second, long enough that a busy machine's late
// timer thread does not deliver two notification deadlines at once.
#include <dirent.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "LogCapture.h"
#include "Option.h"
#include "OptionGroup.h"
#include "TvPluginHarness.h"
#include "sms_virtual_stick.h"

namespace {

using tvtest::PluginLog;
using tvtest::PluginRun;

// Each multiplex's services share its remote control key and go by their
// service ids; the radio comes last.
const std::vector<std::string> kSampleServices = {"Orvik HD", "Orvik Not\xC3\xAD" "cias", "Orvik 1seg", "TV Sul",
                                                  "Sul Educa\xC3\xA7\xC3\xA3o", "R\xC3\xA1" "dio Orvik"};

// The names of the process's threads.
std::vector<std::string> threadNames()
{
    std::vector<std::string> names;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.')
                continue;
            std::string name;
            std::getline(std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm"), name);
            names.push_back(name);
        }
        closedir(tasks);
    }
    return names;
}

int threadCount()
{
    return static_cast<int>(threadNames().size());
}

std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

class TvPluginOverTheStick : public ::testing::Test {
protected:
    void SetUp() override
    {
        CeClock::setTestClock(CeClock::now(), 200);
        sms_virtual_stick_reset();
        sms_virtual_stick_set_folder(ORVIK_SAMPLE_MULTIPLEX_DIR);
        sms_virtual_stick_set_speed(4);
        library.copyFromBuild("scan_conf.txt");
        library.copyFromBuild("locations/fullscan.txt");
        library.copyFromBuild("locations/sample-multiplexes.txt");
        threadsBefore = threadCount();
    }
    void TearDown() override
    {
        run.reset();
        sms_virtual_stick_reset();
        CeClock::useSystemClock();
    }

    void start()
    {
        run = std::make_unique<PluginRun>(library, data.path());
        ASSERT_NE(run->plugin, nullptr) << "the engine loaded libtvplugin from the library directory";
        ASSERT_TRUE(run->init());
    }
    // The engine's shut-down: every thread the run started has ended.
    void stop()
    {
        run.reset();
        EXPECT_TRUE(eventually([&] { return threadCount() <= threadsBefore; }, 5000))
            << joined(threadNames()) << "; " << threadsBefore << " before the start";
    }
    BroadcastPluginImpl* plugin() { return run->plugin; }
    PluginLog& log() { return run->log; }
    void chooseSampleLocation()
    {
        (*plugin()->getOptions())[0]->getOption("settings.option.id.location")->setValue(
            std::string("Sample multiplexes"));
    }

    tvtest::PluginLibrary library{true};
    TempDir data;
    std::unique_ptr<PluginRun> run;
    int threadsBefore = 0;
};

TEST_F(TvPluginOverTheStick, TheFirstStartScansTheChosenLocationAndTheSecondFindsTheServices)
{
    start();
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_ACTIVE_NO_DB)) << "no database: a location is asked for";
    chooseSampleLocation();
    ASSERT_TRUE(plugin()->requestDiscover("", true));
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_ACTIVE, 50000));
    EXPECT_EQ(log().states(), (std::vector<int>{Plugin::PLUGIN_ACTIVE_NO_DB, Plugin::PLUGIN_DISCOVERING,
                                                Plugin::PLUGIN_ACTIVE}));
    std::vector<Service*> services = plugin()->getServices();
    EXPECT_EQ(tvtest::namesOf(services), kSampleServices) << "channel order, the radio last";
    std::vector<int> channels;
    for (Service* service : services)
        channels.push_back(service->getChannelNumber());
    EXPECT_EQ(channels, (std::vector<int>{1, 1, 1, 5, 5, 1}));
    std::vector<PluginLog::Entry> reports = log().entries(PluginLog::Discover);
    EXPECT_TRUE(reports.back().finished && reports.back().successful);
    unsigned found = 0;
    std::vector<std::string> names;
    for (const PluginLog::Entry& report : reports) {
        found += report.found;
        names.insert(names.end(), report.names.begin(), report.names.end());
    }
    EXPECT_EQ(found, 6u) << "the reports add up to the services found";
    EXPECT_EQ(names.size(), 6u) << "each service named once";

    // Each programme notification names one service, one engine second apart;
    // every service is announced (a refresh may announce one again first).
    auto announcedServices = [&] {
        std::set<Service*> seen;
        for (const PluginLog::Entry& update : log().entries(PluginLog::ProgramUpdate))
            seen.insert(update.service);
        return seen.size();
    };
    ASSERT_TRUE(log().waitUntil([&] { return announcedServices() >= services.size(); }, 30000));
    std::vector<PluginLog::Entry> updates = log().entries(PluginLog::ProgramUpdate);
    std::set<Service*> announced;
    for (size_t i = 0; i < updates.size(); ++i) {
        ASSERT_NE(updates[i].service, nullptr);
        announced.insert(updates[i].service);
        // Deadlines one second apart; a late timer thread may deliver two at
        // once, never ahead of their deadlines (the first may be late).
        if (i > 0) {
            EXPECT_GE(updates[i].at + 1, updates[0].at + static_cast<std::time_t>(i)) << updates[i].service->getName();
        }
    }
    EXPECT_EQ(announced.size(), services.size());
    stop();

    start();
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_ACTIVE, 20000));
    EXPECT_EQ(log().states(), (std::vector<int>{Plugin::PLUGIN_ACTIVE})) << "no scan on the second start";
    EXPECT_EQ(tvtest::namesOf(plugin()->getServices()), kSampleServices);
    EXPECT_TRUE(log().entries(PluginLog::Discover).empty());
    stop();
}

// Searches from the settings, one after another, as a viewer runs them: the
// same six services each time, however late the stick's data thread hands
// its bytes over (a loaded machine's). The second search counted seven: the
// last channel's bytes, handed over after the next tune, put UHF 14's
// one-segment service, unnamed, on UHF 22.
TEST_F(TvPluginOverTheStick, EverySearchFindsTheSameServicesHoweverLateTheStickHandsItsBytesOver)
{
    library.copyFromBuild("locations/br-sp-SaoPaulo.txt");
    sms_virtual_stick_set_lag(1000);
    start();
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_ACTIVE_NO_DB)) << "no database: a location is asked for";
    (*plugin()->getOptions())[0]->getOption("settings.option.id.location")->setValue(std::string("Sao Paulo - SP"));
    for (int search = 1; search <= 3; ++search) {
        SCOPED_TRACE("search " + std::to_string(search));
        log().clear();
        ASSERT_TRUE(plugin()->requestDiscover("", true));
        ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_ACTIVE, 90000));
        unsigned found = 0;
        std::vector<std::string> names;
        for (const PluginLog::Entry& report : log().entries(PluginLog::Discover)) {
            found += report.found;
            names.insert(names.end(), report.names.begin(), report.names.end());
        }
        EXPECT_EQ(found, 6u);
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = kSampleServices;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        EXPECT_EQ(tvtest::namesOf(plugin()->getServices()), kSampleServices);
    }
    stop();
}

// The stick pulled out while a scan runs: the plug-in goes offline with a
// log line, and once it is back the chosen location is scanned again.
TEST_F(TvPluginOverTheStick, AStickPulledDuringAScanIsReportedAndCanComeBack)
{
    sms_virtual_stick_set_speed(1);
    start();
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_ACTIVE_NO_DB));
    chooseSampleLocation();
    LogCapture capture;
    ASSERT_TRUE(plugin()->requestDiscover("", true));
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_DISCOVERING));
    sms_virtual_stick_set_present(0);
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_OFFLINE, 20000)) << "states: " << log().states().size();
    EXPECT_TRUE(capture.contains("BroadcastPlugin: the receiver is gone"));

    log().clear();
    sms_virtual_stick_set_present(1);
    // The location chosen before is scanned again once the receiver is back;
    // while the middleware still winds the cut scan down it refuses a new one,
    // the plug-in stays without channels, and the user asks again.
    ASSERT_TRUE(eventually([&] {
        if (plugin()->getState() == Plugin::PLUGIN_ACTIVE)
            return true;
        if (plugin()->getState() == Plugin::PLUGIN_ACTIVE_NO_DB)
            plugin()->requestDiscover("", true);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return false;
    }, 60000)) << [&] {
        std::string seen = "states:";
        for (int state : log().states())
            seen += " " + std::to_string(state);
        for (const std::string& line : capture.lines())
            seen += "\n" + line;
        return seen;
    }();
    EXPECT_EQ(tvtest::namesOf(plugin()->getServices()), kSampleServices);
    stop();
}

// Every database of the middleware, the provider and the recorder damaged
// before a start (cut short, random bytes, empty): the start goes on with
// empty ones (the damaged files kept aside), asks for a scan, and the scan
// brings the channels back.
class TvPluginDamagedDatabases : public TvPluginOverTheStick, public ::testing::WithParamInterface<const char*> {
};

INSTANTIATE_TEST_SUITE_P(Damage, TvPluginDamagedDatabases, ::testing::Values("truncated", "random", "empty"));

TEST_P(TvPluginDamagedDatabases, AStartWithDamagedDatabasesScansAgain)
{
    namespace fs = std::filesystem;
    start();
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_ACTIVE_NO_DB));
    chooseSampleLocation();
    ASSERT_TRUE(plugin()->requestDiscover("", true));
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_ACTIVE, 50000));
    stop();

    const std::string damage = GetParam();
    const std::vector<std::string> files = {"manager.dat", "provider_1.dat", "recorder.dat"};
    for (const std::string& name : files) {
        const std::string path = data.file(name);
        ASSERT_TRUE(fs::exists(path)) << name;
        for (const char* log : {"-wal", "-shm"})
            fs::remove(path + log);
        const auto size = fs::file_size(path);
        std::string bytes;
        if (damage == "truncated") {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            bytes.resize(std::max<size_t>(bytes.size() / 2, 100));
        } else if (damage == "random") {
            std::mt19937 random(static_cast<unsigned>(size));
            for (size_t i = 0; i < 8192; ++i)
                bytes.push_back(static_cast<char>(random()));
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    LogCapture capture;
    start();
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_ACTIVE_NO_DB, 20000)) << "no channels: a scan is asked for";
    // The location chosen in the first run may have started the scan already.
    chooseSampleLocation();
    ASSERT_TRUE(plugin()->requestDiscover("", true) || capture.contains("a scan runs already"))
        << joined(capture.lines());
    ASSERT_TRUE(log().waitForState(Plugin::PLUGIN_ACTIVE, 50000)) << joined(capture.lines());
    EXPECT_EQ(tvtest::namesOf(plugin()->getServices()), kSampleServices);
    // The provider's file is opened again only by the scan that makes it anew.
    if (damage != "empty") {
        for (const std::string& name : files)
            EXPECT_TRUE(fs::exists(data.file(name + ".damaged"))) << name;
        EXPECT_TRUE(capture.contains("kept as"));
    }
    EXPECT_FALSE(capture.contains("no such table"));
    stop();
}

}

