/*
 * Drives the ISDB-T stick driver against a virtual stick that plays transport stream files named
 * by frequency. A test attaches the receiver, tunes, and then reads the answers from message
 * queues: tune reports, sections and filter responses on the provider's side, statistics and
 * signal loss at the manager task. Pushed packets arrive through a callback instead, in a list
 * guarded by a mutex. The stick's settings and the demultiplexer's tables outlive a single call,
 * so the fixture resets the stick around each test.
 */
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "DriverTest.h"
#include "Eventually.h"
#include "LogCapture.h"
#include "MemorySampler.h"
#include "TempDir.h"
#include "TsBuilder.h"
#include "mpeg2_stream_delivery.h"
#include "mpeg2_tsdemux.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_msg.h"
#include "ruda_time.h"
#include "sms12lite_generic.h"
#include "sms12lite_isdbt.h"
#include "sms_virtual_stick.h"
#include "velk_init.h"
#include "velk_interface.h"
#include "velk_msg.h"

namespace {

// These are centre frequencies in Hz and also file names: tuning to the first plays 473142857.ts.
// The second lies 48 MHz higher, eight channels of 6 MHz, hence UHF 14 and UHF 22. The sample
// folder has no file for the third, so a test that wants a lock there writes its own.
constexpr uint32_t kSampleFrequency = 473142857;
constexpr uint32_t kSecondSampleFrequency = 521142857;
constexpr uint32_t kEmptyFrequency = 599142857;

TEST(Sms12LitePersonalities, SupportedSticksAndFirmwarePaths)
{
    // Valid indexes run from 0 to 6. The lookup returns an index, so 0 is a hit and -1 a miss,
    // while the support check returns 1 or 0. Enumerating returns 0 on success and 1 past the end.
    EXPECT_EQ(sms_adr_get_num_personalities(), 7);
    EXPECT_EQ(sms_adr_find_device(0x187F, 0x0202), 0);
    EXPECT_EQ(sms_adr_is_device_supported(0x187F, 0x0202), 1);
    EXPECT_EQ(sms_adr_find_device(0x187F, 0x0203), -1);
    EXPECT_EQ(sms_adr_is_device_supported(0x187F, 0x0203), 0);
    uint32_t vendor = 0, product = 0;
    EXPECT_EQ(sms_adr_enumerate_personalities(6, &vendor, &product), 0);
    EXPECT_EQ(vendor, 0x2040u);
    EXPECT_EQ(product, 0x5520u);
    EXPECT_EQ(sms_adr_enumerate_personalities(7, &vendor, &product), 1);

    // Without a running middleware the library directory is empty.
    struct Case {
        uint32_t vendor, product, mode;
        const char* path;
    } cases[] = {
        {0x2040, 0x5520, 5, "/isdbt_nova_12mhz_b0.inp"},
        {0x2040, 0x5520, 1, "/dvb_nova_12mhz_b0.inp"},
        {0x187F, 0x0600, 5, "/isdbt_rio.inp"},
        {0x187F, 0x0600, 1, "/"},              // no Rio file for that mode
        {0x3275, 0x0202, 5, "/isdbt_nova_12mhz_b0.inp"}, // the product id alone chooses
        {0x1234, 0x0202, 5, "/"},
    };
    // The call returns 1 even when it knows no file for the device and mode; the path is then just
    // the directory and a slash. A caller cannot take the return value as proof that there is
    // firmware to load.
    for (const Case& c : cases) {
        char buffer[64] = {};
        EXPECT_EQ(sms_adr_get_firmware_path(c.vendor, c.product, c.mode, buffer, sizeof buffer), 1);
        EXPECT_STREQ(buffer, c.path);
    }
    // The size must cover the terminating zero: the path has 14 characters, so 15 bytes are
    // enough, while 14 and 0 are refused with a return of 0.
    const int exact = static_cast<int>(std::strlen("/isdbt_rio.inp")) + 1;
    char buffer[64] = {};
    EXPECT_EQ(sms_adr_get_firmware_path(0x187F, 0x0600, 5, buffer, exact), 1);
    EXPECT_EQ(sms_adr_get_firmware_path(0x187F, 0x0600, 5, buffer, exact - 1), 0);
    EXPECT_EQ(sms_adr_get_firmware_path(0x187F, 0x0600, 5, buffer, 0), 0);
}

TEST(Sms12LiteQuality, FromSignalToNoise)
{
    // The values sit on both sides of each step: up to 6 gives 0, 7 to 10 gives 20, 11 and 12 give
    // 40, 13 and 14 give 60, 15 and 16 give 80, and 17 upwards gives 100. Negative ratios stay at
    // 0.
    const std::pair<int, int> cases[] = {{-3, 0}, {6, 0},  {7, 20},  {10, 20}, {11, 40}, {12, 40},
                                         {13, 60}, {14, 60}, {15, 80}, {16, 80}, {17, 100}, {30, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(sms12lite_quality_from_snr(c.first), c.second) << c.first;
}

// Sets up the virtual stick around the common driver fixture. The order matters: the stick has its
// folder and speed before the base class starts, and is reset only after the base class has
// finished with the driver.
class Sms12LiteDriver : public DriverTest {
protected:
    void SetUp() override
    {
        sms_virtual_stick_reset();
        sms_virtual_stick_set_folder(ORVIK_SAMPLE_MULTIPLEX_DIR);
        sms_virtual_stick_set_speed(20);
        DriverTest::SetUp();
        // The callback appends to a global list, so packets left by an earlier test would count
        // towards this one.
        g_pushedPids.clear();
    }
    void TearDown() override
    {
        DriverTest::TearDown();
        sms_virtual_stick_reset();
    }
};

TEST_F(Sms12LiteDriver, RecordsAsRegistered)
{
    EXPECT_STREQ(receiver->name, "SMS LITE ISDB-T");
    EXPECT_EQ(receiver->receiver_event, nullptr);
    EXPECT_STREQ(source->name, "SMS LITE SBTVD-T");
    EXPECT_EQ(source->kind, 2);
    EXPECT_EQ(source->flags, 0);
    char* uri = nullptr;
    // The call succeeds although there is no feed address: it hands out an allocated placeholder
    // string that the caller must free. The handle below likewise reports success with -1 as its
    // value.
    EXPECT_EQ(receiver->get_data_feed_uri(0, receiver->context, &uri), 0);
    EXPECT_STREQ(uri, "NOT_IMPLEMENTED");
    ruda_mem_free(uri);
    int handle = 0;
    EXPECT_EQ(receiver->get_data_feed_handle(0, receiver->context, &handle), 0);
    EXPECT_EQ(handle, -1);
    // An empty feed list is accepted and adds nothing.
    EXPECT_EQ(source->attach_push_callback(nullptr, 0, onPush, nullptr), 0);
}

// A listener the full delivery table refuses fails the whole attach, which
// keeps none of the listeners it added: the caller hears of it and owns
// nothing to undo.
TEST_F(Sms12LiteDriver, ARefusedListenerFailsTheAttachAndKeepsNothingOfIt)
{
    // Each element's address serves as a distinct user pointer. The vector is sized once and never
    // grows, so the addresses stay valid while they are registered.
    std::vector<int> users(MPEG2_STREAM_LISTENERS + 1);
    for (int i = 0; i < MPEG2_STREAM_LISTENERS - 1; ++i) {
        uint32_t feed = 100 + i;
        ASSERT_EQ(source->attach_push_callback(&feed, 1, onPush, &users[i]), 0) << i;
    }
    // One entry is left: the first of the two feeds takes it, the second is refused.
    const uint32_t pair[] = {7, 8};
    EXPECT_NE(source->attach_push_callback(pair, 2, onPush, &users.back()), 0);
    uint32_t single = 9;
    EXPECT_EQ(source->attach_push_callback(&single, 1, onPush, &users.back()), 0) << "the refused call kept an entry";
    // This refusal shows that the table is now full, so the call before it took the very last
    // entry. Without it, a table with spare room would pass the test too.
    EXPECT_NE(source->attach_push_callback(&single, 1, onPush, &users[0]), 0);
    // The listener table is shared by the whole process; the entries point into the local vector
    // and must go before it does.
    ruda_mpeg2_clear_listeners();
}

TEST_F(Sms12LiteDriver, FindsTheStickOnlyOnceItIsPluggedIn)
{
    sms_virtual_stick_set_present(0);
    // Attaching succeeds without a stick, because the search runs on a thread of its own. The test
    // attaches directly here, so it keeps the fixture's flag in step by hand.
    ASSERT_EQ(receiver->attach(receiver->context), 0);
    attached = true;
    EXPECT_EQ(next<velk_msg_receiver_present>(VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT, 300), nullptr);
    sms_virtual_stick_set_present(1); // found at the next retry, within a second
    auto* present = next<velk_msg_receiver_present>(VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT, 3000);
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->present, 1);
    EXPECT_EQ(g_isdbt->device_present.load(), 1);

    sms_virtual_stick_set_present(0); // pulled out
    present = next<velk_msg_receiver_present>(VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT);
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->present, 0);
    EXPECT_EQ(receiver->detach(receiver->context), 0);
    attached = false;
}

TEST_F(Sms12LiteDriver, DetachEndsAnAttachThreadThatIsStillRetrying)
{
    sms_virtual_stick_set_present(0);
    ASSERT_EQ(receiver->attach(receiver->context), 0);
    // Gives the thread time to fail its first search and enter the wait before the next one.
    ruda_time_sleep(50);
    uint64_t start = ruda_time_get_tick();
    EXPECT_EQ(receiver->detach(receiver->context), 0);
    // The retry wait can last up to a second, so a detach that merely sat it out could exceed 500
    // ms. It has to cut the wait short and still see the thread end.
    EXPECT_LT(ruda_time_get_tick() - start, 500u);
    EXPECT_EQ(g_isdbt->thread_running.load(), 0);
}

TEST_F(Sms12LiteDriver, TunedStickDeliversSectionsAndPushedPackets)
{
    attach();
    auto* tuned = tune(kSampleFrequency);
    ASSERT_NE(tuned, nullptr);
    EXPECT_EQ(tuned->locked, 1);
    EXPECT_EQ(tuned->locked_again, 1);
    EXPECT_EQ(tuned->frequency, kSampleFrequency);

    // The PAT through a section filter, to the provider task's queue.
    velk_section_filter* patFilter = addPatFilter();
    auto* section = next<velk_msg_section_event>(VELK_MSG_MPEG2_DMX_SECTION_EVENT, 3000, VELK_TASK_SBTVD);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->filter, patFilter);
    EXPECT_EQ(section->pid, 0);
    EXPECT_EQ(section->section[0], 0x00);
    // The length field is the low 4 bits of byte 1 and all of byte 2, and counts what follows the
    // first 3 bytes. A field of 0x00D thus means a section of 16 bytes.
    EXPECT_EQ(section->length, 3 + ((section->section[1] & 0x0F) << 8 | section->section[2]));

    // The video stream to a push callback.
    auto* video = static_cast<velk_pes_filter*>(ruda_mem_calloc(sizeof(velk_pes_filter)));
    video->pid = 0x111;
    video->feed_id = 42;
    video->own = 1;
    // The last argument is a value of the caller's choice that comes back in the response, which
    // lets an answer be matched to its request.
    EXPECT_EQ(receiver->add_pes_filter(0, receiver->context, video, 9), 0);
    auto* pesAdded = next<velk_msg_pes_filter_response>(VELK_MSG_MPEG2_DMX_ADD_PES_FILTER_RESPONSE);
    ASSERT_NE(pesAdded, nullptr);
    EXPECT_EQ(pesAdded->filter, video);
    EXPECT_EQ(pesAdded->failed, 0);
    EXPECT_EQ(pesAdded->request_value, 9);
    // The listener names the feed id, not the PID: feed 42 leads to PID 0x111 through the filter
    // just added.
    uint32_t feed = 42;
    EXPECT_EQ(source->attach_push_callback(&feed, 1, onPush, nullptr), 0);
    // Waits up to two seconds (200 rounds of 10 ms) for 20 packets. The lock is dropped before
    // each sleep, otherwise the callback could not add to the list meanwhile.
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard<std::mutex> lock(g_pushMutex);
            if (g_pushedPids.size() >= 20)
                break;
        }
        ruda_time_sleep(10);
    }
    source->detach_push_callback(&feed, 1, onPush, nullptr);
    {
        std::lock_guard<std::mutex> lock(g_pushMutex);
        ASSERT_GE(g_pushedPids.size(), 20u);
        for (uint16_t pid : g_pushedPids)
            EXPECT_EQ(pid, 0x111);
    }

    EXPECT_EQ(receiver->remove_pes_filter(0, receiver->context, video), 0);
    auto* pesRemoved = next<velk_msg_pes_filter_response>(VELK_MSG_MPEG2_DMX_REMOVE_PES_FILTER_RESPONSE);
    ASSERT_NE(pesRemoved, nullptr);
    EXPECT_EQ(pesRemoved->filter, video);
    EXPECT_EQ(pesRemoved->failed, 0);
    // The record is freed only after the removal has been answered, since the response still
    // carries its address.
    ruda_mem_free(video);

    // A removed section filter comes back to be freed.
    removeFilter(patFilter);
}

TEST_F(Sms12LiteDriver, NoFileNoLockAndAStaleLockIsNotReported)
{
    attach();
    auto* tuned = tune(kEmptyFrequency);
    ASSERT_NE(tuned, nullptr);
    EXPECT_EQ(tuned->locked, 0);
    EXPECT_EQ(g_isdbt->data_on.load(), 0);

    tuned = tune(kSampleFrequency);
    ASSERT_NE(tuned, nullptr);
    EXPECT_EQ(tuned->locked, 1);
    // Now the stick stays silent: the lock wait runs out.
    sms_virtual_stick_set_silent(1);
    sms_virtual_stick_set_time_scale(0.05);
    tuned = tune(kEmptyFrequency);
    ASSERT_NE(tuned, nullptr);
    EXPECT_EQ(tuned->locked, 0) << "the lock of the earlier frequency must not stand";
}

// A data thread that a loaded machine keeps waiting still holds bytes of the
// last channel when the next one locks: none of them may reach the filters
// set for the new channel (the PAT of UHF 14 was read as UHF 22's, and its
// one-segment service was stored on the wrong multiplex).
TEST_F(Sms12LiteDriver, NoSectionOfTheLastChannelReachesTheNextOne)
{
    sms_virtual_stick_set_lag(300);
    attach();
    auto* tuned = tune(kSampleFrequency);
    ASSERT_NE(tuned, nullptr);
    ASSERT_EQ(tuned->locked, 1);
    // Shorter than the lag of 300, so bytes of the first channel are still held back when the
    // second tune starts.
    ruda_time_sleep(200); // UHF 14's bytes wait to be handed over
    tuned = tune(kSecondSampleFrequency);
    ASSERT_NE(tuned, nullptr);
    ASSERT_EQ(tuned->locked, 1);
    velk_section_filter* patFilter = addPatFilter();
    std::vector<int> transportStreams;
    // Collects for a second and a half instead of stopping at the first PAT, as a late one from
    // the old channel could follow a good one. Each wait is at most 100 ms, so the deadline is
    // checked often, and a wait that yields nothing is simply repeated.
    for (uint64_t until = ruda_time_get_tick() + 1500; ruda_time_get_tick() < until;) {
        auto* section = next<velk_msg_section_event>(VELK_MSG_MPEG2_DMX_SECTION_EVENT, 100, VELK_TASK_SBTVD);
        if (section && section->filter == patFilter && section->section[0] == 0x00)
            transportStreams.push_back(section->section[3] << 8 | section->section[4]);
    }
    // Needed because the loop below would pass on an empty list.
    ASSERT_FALSE(transportStreams.empty()) << "UHF 22's PAT";
    for (int id : transportStreams)
        EXPECT_EQ(id, 0x0501) << "a PAT of transport stream " << id;
    removeFilter(patFilter);
}

// The played multiplex's file going away (its folder moved) is the signal
// lost: nothing flows, and the next statistics tell the provider, with a tune
// report, that the lock went. A tune finds the file again once it is back.
TEST_F(Sms12LiteDriver, AFileGoneIsTheSignalLostAndATuneFindsItAgain)
{
    TempDir folder;
    const std::string file = folder.file(std::to_string(kSampleFrequency) + ".ts");
    // A link in a private folder lets the test move the folder away without touching the samples
    // that other tests play.
    std::filesystem::create_symlink(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/473142857.ts", file);
    sms_virtual_stick_set_folder(folder.path().c_str());
    attach();
    auto* tuned = tune(kSampleFrequency);
    ASSERT_NE(tuned, nullptr);
    ASSERT_EQ(tuned->locked, 1);
    // Asks for one set of figures and waits for it. A missing answer comes back as null, which the
    // polling below treats as not there yet.
    auto statistics = [&] {
        EXPECT_EQ(receiver->get_statistics(receiver->context), 0);
        return next<velk_msg_statistics_response>(VELK_MSG_STATISTICS_RESPONSE, 3000, VELK_TASK_MANAGER);
    };
    auto* figures = statistics();
    ASSERT_NE(figures, nullptr);
    EXPECT_EQ(figures->demod_locked, 1);
    EXPECT_EQ(next<velk_msg_tune_response>(VELK_MSG_MPEG2_DMX_TUNE_RESPONSE, 100), nullptr) << "nothing changed";

    std::filesystem::rename(folder.path(), folder.path() + ".away");
    // The loss takes a while to show, so the figures are asked for again and again for up to five
    // seconds. These requests matter in themselves: the tune report checked next is sent as a
    // result of one of them.
    ASSERT_TRUE(eventually([&] {
        figures = statistics();
        return figures && figures->demod_locked == 0;
    }, 5000)) << "the stick noticed";
    auto* lost = next<velk_msg_tune_response>(VELK_MSG_MPEG2_DMX_TUNE_RESPONSE, 1000);
    ASSERT_NE(lost, nullptr) << "the lost lock reported to the provider";
    EXPECT_EQ(lost->locked, 0);
    EXPECT_EQ(lost->frequency, kSampleFrequency);
    // The byte count is taken after the loss and serves twice: it must stand still for 400 ms now,
    // and must be exceeded once the file plays again.
    const uint64_t stopped = sms_virtual_stick_bytes_delivered();
    ruda_time_sleep(400);
    EXPECT_EQ(sms_virtual_stick_bytes_delivered(), stopped) << "nothing flows";
    tuned = tune(kSampleFrequency);
    ASSERT_NE(tuned, nullptr);
    EXPECT_EQ(tuned->locked, 0) << "no file, no lock";

    std::filesystem::rename(folder.path() + ".away", folder.path());
    tuned = tune(kSampleFrequency);
    ASSERT_NE(tuned, nullptr);
    EXPECT_EQ(tuned->locked, 1) << "the file is back";
    EXPECT_TRUE(eventually([&] { return sms_virtual_stick_bytes_delivered() > stopped; }, 3000));
}

// A stick that can lock on nothing says so once, when it starts.
TEST_F(Sms12LiteDriver, AFolderWithoutMultiplexesIsReportedOnce)
{
    TempDir dir;
    const std::string empty = dir.path() + "/empty";
    const std::string other = dir.path() + "/other";
    ASSERT_EQ(mkdir(empty.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    // The name contains \".ts\" but does not end in it, so a search for the extension anywhere in
    // the name would wrongly accept this file.
    FILE* notes = std::fopen((other + "/notes.ts.txt").c_str(), "w");
    ASSERT_NE(notes, nullptr);
    std::fclose(notes);
    struct Case {
        const char* name;
        std::string folder;
        // The part of the log line that tells the reason; null means that no report is expected.
        const char* line;
    };
    const Case cases[] = {
        {"the samples", ORVIK_SAMPLE_MULTIPLEX_DIR, nullptr},
        {"no such folder", dir.path() + "/missing", "no folder"},
        {"an empty folder", empty, "holds no \"<frequency in Hz>.ts\" file"},
        {"no multiplex among the files", other, "holds no \"<frequency in Hz>.ts\" file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sms_virtual_stick_set_folder(c.folder.c_str());
        LogCapture log;
        // Two starts on the same folder must give one report between them. Every bad folder in the
        // list still gets its own, so having reported one folder must not silence the next.
        for (int start = 0; start < 2; ++start) {
            attach();
            receiver->detach(receiver->context);
            attached = false;
        }
        int reports = 0;
        // Counts by the words that the reports share, so a second report with a different reason
        // would be noticed as well.
        for (const std::string& line : log.lines())
            reports += line.find("so no frequency will lock") != std::string::npos;
        EXPECT_EQ(reports, c.line ? 1 : 0);
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line));
        }
    }
}

// Captures of 192- and 204-byte units lock and deliver their sections; bytes
// without sync at any size do not lock, and the log says why.
TEST_F(Sms12LiteDriver, PlaysEveryPacketSizeAndRefusesDataWithoutSync)
{
    std::ifstream in(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/473142857.ts", std::ios::binary);
    tsbuilder::Bytes sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Guards against a missing or cut sample: an unreadable file gives an empty vector, and the
    // later checks would then fail for a misleading reason.
    ASSERT_GT(sample.size(), 1000u * 188);
    TempDir folder;
    sms_virtual_stick_set_folder(folder.path().c_str());
    // The stream closes when the lambda returns, so the whole file is on disk before the next tune
    // opens it.
    auto write = [&](uint32_t frequency, const tsbuilder::Bytes& bytes) {
        std::ofstream out(folder.file(std::to_string(frequency) + ".ts"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    // The values stay between 0 and 0x3F, for example 63 at index 9 and 70 % 64 = 6 at index 10.
    // The sync byte 0x47 therefore never occurs, not even by chance.
    tsbuilder::Bytes garbage(300000);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 7 % 0x40);
    write(kEmptyFrequency, garbage);
    attach();
    LogCapture log;
    auto* tuned = tune(kEmptyFrequency);
    ASSERT_NE(tuned, nullptr);
    EXPECT_EQ(tuned->locked, 0);
    EXPECT_TRUE(log.contains("no sync bytes 188, 192 or 204 bytes apart"));

    for (size_t unit : {size_t{192}, size_t{204}}) {
        write(kSampleFrequency, tsbuilder::withUnitSize(sample, unit, 1e6));
        // Both rounds write to the same file name. Going to the garbage file in between makes the
        // next tune a real change of channel that opens the rewritten file.
        tuned = tune(kEmptyFrequency); // leaves the earlier file
        tuned = tune(kSampleFrequency);
        ASSERT_NE(tuned, nullptr);
        EXPECT_EQ(tuned->locked, 1) << unit;
        velk_section_filter* patFilter = addPatFilter();
        auto* section = next<velk_msg_section_event>(VELK_MSG_MPEG2_DMX_SECTION_EVENT, 3000, VELK_TASK_SBTVD);
        ASSERT_NE(section, nullptr) << unit;
        EXPECT_EQ(section->section[0], 0x00) << unit;
        // Removed in each round, so that the next PAT section comes through a filter set after the
        // new tune.
        removeFilter(patFilter);
    }
}

// A file of gigabytes is read in blocks as it plays: a tune reads a few
// megabytes of it, memory stays flat, and the tune to another multiplex that
// follows locks as ever (a 3 GiB file took the process to 4.1 GB, and the
// next tune timed out while it was read).
TEST_F(Sms12LiteDriver, AFileOfGigabytesPlaysInBlocks)
{
    std::ifstream in(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/473142857.ts", std::ios::binary);
    tsbuilder::Bytes sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(sample.size(), 1000u * 188);
    TempDir folder;
    sms_virtual_stick_set_folder(folder.path().c_str());
    {
        std::ofstream out(folder.file(std::to_string(kSampleFrequency) + ".ts"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(sample.data()), static_cast<std::streamsize>(sample.size()));
    }
    // 3 GiB, the sample at its head and its tail, a hole between.
    const off_t size = off_t{3} << 30;
    std::string big = folder.file(std::to_string(kEmptyFrequency) + ".ts");
    {
        std::ofstream out(big, std::ios::binary);
        out.write(reinterpret_cast<const char*>(sample.data()), static_cast<std::streamsize>(sample.size()));
        // Seeking past the end and writing there leaves a hole that reads as zeros and, on file
        // systems with sparse files, takes almost no disk space. Starting one sample length before
        // the end makes the file exactly 3 GiB.
        out.seekp(size - static_cast<off_t>(sample.size()));
        out.write(reinterpret_cast<const char*>(sample.data()), static_cast<std::streamsize>(sample.size()));
    }
    struct stat status {};
    ASSERT_EQ(stat(big.c_str(), &status), 0);
    ASSERT_EQ(status.st_size, size);

    // Started before the attach, so that the figure to compare with holds nothing the driver
    // allocates for playing.
    MemorySampler memory(VELK_TASK_SBTVD);
    attach();
    auto* tuned = tune(kEmptyFrequency);
    ASSERT_NE(tuned, nullptr);
    EXPECT_EQ(tuned->locked, 1);
    velk_section_filter* patFilter = addPatFilter();
    auto* section = next<velk_msg_section_event>(VELK_MSG_MPEG2_DMX_SECTION_EVENT, 3000, VELK_TASK_SBTVD);
    ASSERT_NE(section, nullptr) << "the big file plays";
    removeFilter(patFilter);
    tuned = tune(kSampleFrequency);
    ASSERT_NE(tuned, nullptr);
    EXPECT_EQ(tuned->locked, 1) << "the next multiplex locks";
    memory.stop();
    // The limit is on growth, not on total size, as the test process has a size of its own. 256 MB
    // leaves room for block buffers but is far below the 3072 MB that loading the file would take.
    EXPECT_LT(memory.largestMb() - memory.beforeMb(), 256) << "MB grown, " << memory.beforeMb() << " MB before";
}

TEST_F(Sms12LiteDriver, TuneWithoutAnAnswerFailsAndStillEmptiesTheDemultiplexer)
{
    // Nobody will answer, so the tune has to run into its timeout; the tiny scale makes that
    // quick.
    sms_virtual_stick_set_time_scale(0.002);
    int client = 0;
    uint8_t key[16] = {};
    ASSERT_EQ(ruda_mpeg2_ts_add_section_filter(0, 0x20, key, key, key, -1, &client), 1);
    // Nothing is attached, so nobody answers the tune.
    velk_tune_params params{kSampleFrequency, 6000000, {0, 0}, 1};
    EXPECT_EQ(receiver->tune_to_frequency(0, receiver->context, &params), 1);
    EXPECT_EQ(next<velk_msg_tune_response>(VELK_MSG_MPEG2_DMX_TUNE_RESPONSE, 100), nullptr);
    // The add returns 1 as it did the first time, which shows that the failed tune emptied the
    // table before giving up.
    EXPECT_EQ(ruda_mpeg2_ts_add_section_filter(0, 0x20, key, key, key, -1, &client), 1) << "the old filter is gone";
}

TEST_F(Sms12LiteDriver, StatisticsAndTheSignalLostReports)
{
    attach();
    tune(kSampleFrequency);
    auto statistics = [&] {
        EXPECT_EQ(receiver->get_statistics(receiver->context), 0);
        auto* report = next<velk_msg_statistics_response>(VELK_MSG_STATISTICS_RESPONSE, 3000, VELK_TASK_MANAGER);
        EXPECT_NE(report, nullptr);
        return report;
    };
    auto* report = statistics();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->frequency, kSampleFrequency);
    EXPECT_EQ(report->bandwidth_mhz, 6u);
    EXPECT_EQ(report->rf_locked, 1);
    EXPECT_EQ(report->demod_locked, 1);
    EXPECT_EQ(report->quality, 100);
    auto* event = next<velk_msg_receiver_event>(VELK_MSG_MPEG2_DMX_RECEIVER_EVENT);
    // Other receiver events may come first, so they are skipped until the one with code 1003,
    // which carries the bandwidth and the signal-to-noise ratio. The loop also ends when the queue
    // runs dry, and the assertion below catches that case.
    while (event && event->code != 1003)
        event = next<velk_msg_receiver_event>(VELK_MSG_MPEG2_DMX_RECEIVER_EVENT);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->bandwidth, 6000000u);
    EXPECT_EQ(event->snr, 24);

    // A ratio of 5 is in the lowest quality band and gives 0, where the earlier 24 gave 100. Two
    // polls see the same bad signal, yet only the change may be reported.
    sms_virtual_stick_set_snr(5);
    for (int poll = 0; poll < 2; ++poll) {
        report = statistics();
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->quality, 0);
    }
    auto* lost = next<velk_msg_signal_lost>(VELK_MSG_PROVIDER_SIGNAL_LOST_EVENT, 200, VELK_TASK_MANAGER);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->value, 1);
    EXPECT_EQ(next<velk_msg_signal_lost>(VELK_MSG_PROVIDER_SIGNAL_LOST_EVENT, 100, VELK_TASK_MANAGER), nullptr)
        << "reported once";
    // 20 is above the top step of 17, so the next poll sees the signal return and sends the same
    // message with value 0.
    sms_virtual_stick_set_snr(20);
    statistics();
    auto* back = next<velk_msg_signal_lost>(VELK_MSG_PROVIDER_SIGNAL_LOST_EVENT, 200, VELK_TASK_MANAGER);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->value, 0);
}

TEST_F(Sms12LiteDriver, PesFilterListsAreAnsweredPerRecordAndUndoneWhenRefused)
{
    // The records form a chain through their link members; the zeroed link of the last one ends
    // it. They live on the stack, so the driver must be done with them before the test returns.
    velk_pes_filter records[3] = {};
    for (int i = 0; i < 3; ++i) {
        records[i].pid = 0x300 + i;
        records[i].feed_id = 70 + i;
        if (i < 2)
            records[i].link.next = &records[i + 1].link;
    }
    receiver->attach(receiver->context); // sets the task the answers go to
    attached = true;
    EXPECT_EQ(receiver->add_pes_filter(0, receiver->context, records, 5), 0);
    for (int i = 0; i < 3; ++i) {
        auto* answer = next<velk_msg_pes_filter_response>(VELK_MSG_MPEG2_DMX_ADD_PES_FILTER_RESPONSE);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->filter, &records[i]) << "in list order";
        EXPECT_EQ(answer->failed, 0);
    }
    // Each record is removed by a call of its own and its answer is taken off the queue. The links
    // stay as they are, because the same list is added again below.
    for (velk_pes_filter& record : records) {
        EXPECT_EQ(receiver->remove_pes_filter(0, receiver->context, &record), 0);
        next<velk_msg_pes_filter_response>(VELK_MSG_MPEG2_DMX_REMOVE_PES_FILTER_RESPONSE);
    }

    // A demultiplexer with one free PES entry refuses the list of three.
    for (int pid = 0x1000; pid < 0x1000 + MPEG2_TS_PES_ENTRIES - 1; ++pid)
        ASSERT_GE(ruda_mpeg2_ts_add_pes_filter(0, pid, nullptr), 1);
    EXPECT_EQ(receiver->add_pes_filter(0, receiver->context, records, 6), 1);
    std::vector<int> failed;
    for (int i = 0; i < 3; ++i) {
        auto* answer = next<velk_msg_pes_filter_response>(VELK_MSG_MPEG2_DMX_ADD_PES_FILTER_RESPONSE);
        ASSERT_NE(answer, nullptr);
        failed.push_back(answer->failed);
    }
    // The first record got the last entry and was answered with 0 before the second was refused;
    // the third is answered as failed too. The call as a whole returned 1 and took the first one
    // back, so a 0 in a response does not mean that the filter remains when the call fails.
    EXPECT_EQ(failed, (std::vector<int>{0, 1, 1}));
    EXPECT_GE(ruda_mpeg2_ts_add_pes_filter(0, 0x1FF0, nullptr), 1) << "the entry of the undone list is free again";
    // Only one entry was free, so the add before this one must have taken the place that the
    // undone record gave back.
    EXPECT_EQ(ruda_mpeg2_ts_add_pes_filter(0, 0x1FF1, nullptr), -1);

    // A null record is refused, but still answered, so a task waiting for the response is not left
    // hanging.
    EXPECT_EQ(receiver->remove_pes_filter(0, receiver->context, nullptr), 1);
    auto* refused = next<velk_msg_pes_filter_response>(VELK_MSG_MPEG2_DMX_REMOVE_PES_FILTER_RESPONSE);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->filter, nullptr);
    EXPECT_EQ(refused->failed, 1);
}

// Uses no driver fixture: the middleware itself starts up, finds the plugin in the library
// directory and registers its records. Exactly one receiver and one push source must appear.
TEST(Sms12LitePlugin, TheMiddlewareLoadsItFromTheLibraryDirectory)
{
    TempDir data;
    velk_handle handle = nullptr;
    ASSERT_EQ(velk_init(&handle, 0, data.path().c_str(), ORVIK_LIBRARY_DIR, nullptr, 0, nullptr), RUDA_OK);
    void** records = nullptr;
    int count = 0;
    ruda_manager_get_interfaces(VELK_INTERFACE_RECEIVER, &records, &count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(static_cast<velk_receiver_interface*>(records[0])->name, "SMS LITE ISDB-T");
    // The caller frees the array of pointers, not the records they point to, so the name is read
    // before this.
    ruda_mem_free(records);
    ruda_manager_get_interfaces(VELK_INTERFACE_PUSH_SOURCE, &records, &count);
    EXPECT_EQ(count, 1);
    ruda_mem_free(records);
    EXPECT_EQ(velk_deinit(handle), RUDA_OK);
}

}
