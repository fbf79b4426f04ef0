/*
 * Checks how a tuner back-end is chosen and how the DVB back-end behaves, from the frontend's
 * status to the packets a player receives. The first tests start the library by hand and watch its
 * control codes, its data callback and its log; the fixture's tests go through the tuner driver
 * and read its messages. A FrontendScript shared by test and frontend decides what the hardware
 * answers, while a DvrWriter feeds the adapter's FIFO from its own thread. The back-end's settings
 * belong to the whole process, so they are reset and made before the library or driver starts, and
 * reset again at the end. What the callbacks collect is shared between threads and read under a
 * mutex.
 */
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <linux/dvb/dmx.h>
#include <sys/ioctl.h>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DemuxProbe.h"
#include "DriverTest.h"
#include "Eventually.h"
#include "FakeDvbAdapter.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "ruda_debug.h"
#include "ruda_time.h"
#include "sms12lite_generic.h"
#include "sms_lite.h"
#include "sms_tuner.h"
#include "sms_virtual_stick.h"

namespace {

// The scripts let this frequency lock, and its number is also the name of the sample file.
// kEmptyFrequency stays without lock until a test scripts one for it.
constexpr uint32_t kLockingFrequency = 473142857;
constexpr uint32_t kEmptyFrequency = 599142857;
constexpr uint16_t kVideoPid = 0x111;

std::vector<uint8_t> sampleStream()
{
    std::ifstream in(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/473142857.ts", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Lets the adapter's log lines at the info level through while it exists.
class InfoLog : public LogCapture {
public:
    // The old level is saved before the body changes it, and the destructor puts it back, so later
    // tests log as before.
    InfoLog() : m_level(ruda_debug_get_level()) { ruda_debug_set_level(-65); }
    ~InfoLog() { ruda_debug_set_level(m_level); }

    int count(const std::string& text) const
    {
        // Counts lines, not occurrences: a line that holds the text twice adds one, since each
        // comparison gives 0 or 1.
        int found = 0;
        for (const std::string& line : lines())
            found += line.find(text) != std::string::npos;
        return found;
    }

private:
    int m_level;
};

// Filled on the library's control thread and read by the test's thread, so both sides take the
// mutex.
std::mutex g_controlMutex;
std::vector<uint32_t> g_controlCodes;

// The library's control thread.
void onControl(uint32_t code, uint32_t, const uint8_t*, uint32_t)
{
    std::lock_guard<std::mutex> lock(g_controlMutex);
    g_controlCodes.push_back(code);
}

// The library's data thread.
void onData(uint32_t, const uint8_t*, uint32_t) {}

// Looks through all codes collected since the last startLibrary, so a code that came before this
// call counts too. It does not remove what it finds: waiting twice for the same code does not
// prove that it came twice.
bool controlCodeArrived(uint32_t code)
{
    return eventually([code] {
        std::lock_guard<std::mutex> lock(g_controlMutex);
        return std::find(g_controlCodes.begin(), g_controlCodes.end(), code) != g_controlCodes.end();
    }, 3000);
}

// The library started by hand, as the driver starts it.
int startLibrary(SmsLiteDataCallback data = onData)
{
    // Both structures are static so that they outlive this call, whatever the library keeps of
    // them. A static initializer runs only once, which is why the data callback is assigned
    // separately at each start.
    static const SmsAdrPersonalitiesApi personalities{sms_adr_is_device_supported, sms_adr_get_firmware_path,
                                                      sms_adr_get_num_personalities, sms_adr_enumerate_personalities};
    static SmsLiteInitParams params{sizeof(SmsLiteInitParams), onControl, onData, SMS_LITE_MODE_ISDBT, 12000000};
    params.data_callback = data;
    {
        std::lock_guard<std::mutex> lock(g_controlMutex);
        // Emptied before the library starts, otherwise the arrival code of an earlier start would
        // satisfy the next wait.
        g_controlCodes.clear();
    }
    SmsAdr_RegisterUSBPersonalitiesAPI(&personalities);
    return SmsLiteMsLibInit(&params);
}

// A variable of the environment for the life of the object (null: unset).
class EnvSetting {
public:
    EnvSetting(const char* name, const char* value) : m_name(name)
    {
        // The value is copied before the variable is changed, since setenv and unsetenv may
        // invalidate the pointer from getenv. m_had tells an unset variable from an empty one, so
        // that the destructor restores the right one of the two.
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        m_old = old ? old : "";
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvSetting() { m_had ? setenv(m_name.c_str(), m_old.c_str(), 1) : unsetenv(m_name.c_str()); }

private:
    std::string m_name;
    bool m_had;
    std::string m_old;
};

// Each row gets its own folder, script and environment, starts the library once and ends it. The
// answer, the expected log lines and the number of back-ends started are checked together, since a
// start that succeeds does not tell which back-end was chosen.
TEST(SmsTunerBackEnd, EachStartChoosesByTheSettingAndTheAdapters)
{
    struct Case {
        const char* name;
        const char* setting;
        std::vector<std::pair<int, bool>> adapters; // number, receives ISDB-T
        int named;                                  // the number ORVIK_DVB_ADAPTER names, or -1
        // What SmsLiteMsLibInit returns: 0 when a back-end started, 2 when the setting "dvb" finds
        // no usable adapter and nothing takes its place.
        int answer;
        std::vector<std::string> lines;
    };
    const std::string dvb0 = "/adapter0: \"Scripted ISDB-T frontend\"";
    const std::string dvb1 = "/adapter1: \"Scripted ISDB-T frontend\"";
    const std::string virtualStick = "virtual stick: firmware";
    const std::string notIsdbt = "does not receive ISDB-T";
    const Case cases[] = {
        {"unset: auto, an ISDB-T adapter", nullptr, {{0, true}}, -1, 0, {dvb0}},
        {"auto, an ISDB-T adapter", "auto", {{0, true}}, -1, 0, {dvb0}},
        {"auto, the second adapter receives ISDB-T", "auto", {{0, false}, {1, true}}, -1, 0, {notIsdbt, dvb1}},
        {"auto, the adapter the setting names", "auto", {{0, true}, {1, true}}, 1, 0, {dvb1}},
        {"auto, the named adapter is not there", "auto", {{0, true}}, 3, 0, {"no frontend0", virtualStick}},
        {"auto, only a DVB-T adapter", "auto", {{0, false}}, -1, 0, {notIsdbt, virtualStick}},
        {"auto, no adapter", "auto", {}, -1, 0, {virtualStick}},
        {"virtual, although an adapter is there", "virtual", {{0, true}}, -1, 0, {virtualStick}},
        {"dvb, no adapter: nothing starts", "dvb", {}, -1, 2, {}},
        {"dvb, only a DVB-T adapter: nothing starts", "dvb", {{0, false}}, -1, 2, {notIsdbt}},
        {"an unknown setting counts as auto", "usb", {{0, true}}, -1, 0, {"is none of", dvb0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        auto script = std::make_shared<FrontendScript>();
        std::vector<std::unique_ptr<FakeDvbAdapter>> adapters;
        for (const auto& adapter : c.adapters) {
            adapters.push_back(std::make_unique<FakeDvbAdapter>(root.path(), adapter.first));
            // The scripted opener refuses by folder path, so the path is taken from the adapter
            // itself and matches character for character.
            if (!adapter.second)
                script->notIsdbt.insert(adapters.back()->path());
        }
        sms_tuner_reset();
        sms_tuner_set_dvb_root(root.path().c_str());
        dvb::setFrontendOpener(scriptedOpener(script));
        sms_virtual_stick_reset();
        // The virtual stick has its samples in every row, also where an adapter should win, so the
        // choice depends on the setting and the adapters alone.
        sms_virtual_stick_set_folder(ORVIK_SAMPLE_MULTIPLEX_DIR);
        EnvSetting setting("ORVIK_TUNER", c.setting);
        const std::string named = root.path() + "/adapter" + std::to_string(c.named);
        // Rows with -1 unset the variable for their duration, so a value in the environment of
        // whoever runs the tests cannot change the choice.
        EnvSetting adapter("ORVIK_DVB_ADAPTER", c.named >= 0 ? named.c_str() : nullptr);
        InfoLog log;

        EXPECT_EQ(startLibrary(), c.answer);
        // Only a successful start announces a device; waiting after a refused one would just use
        // up the 3 s.
        if (c.answer == 0) {
            EXPECT_TRUE(controlCodeArrived(SMS_LITE_DEVICE_ARRIVED));
        }
        // Ending the library is expected to succeed after a refused start as well.
        EXPECT_EQ(SmsLiteMsLibTerminate(), 0);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(log.contains(line)) << line;
        // A refused adapter is logged with the name "Scripted DVB-T frontend", so it does not add
        // to this sum. With adapter 0 refused and adapter 1 started the sum is 0 + 1; a fallback
        // from a refused adapter to the virtual stick gives 1 + 0.
        EXPECT_EQ(log.count(virtualStick) + log.count("Scripted ISDB-T frontend\""), c.answer == 0 ? 1 : 0)
            << "one back-end starts";
    }
    sms_tuner_reset();
    sms_virtual_stick_reset();
}

// The ioctl calls on nodes that are no devices fail cleanly, and the reason is
// logged once however often the driver retries.
TEST(SmsTunerBackEnd, TheKernelsFrontendRefusesFilesThatAreNoDevices)
{
    TempDir root;
    FakeDvbAdapter adapter(root.path(), 0);
    sms_tuner_reset();
    // With "dvb" there is no fallback to the virtual stick, so the refusal shows as answer 2. No
    // scripted opener is set here: the nodes are ordinary files, on which the frontend's ioctl
    // calls fail.
    sms_tuner_set_backend("dvb");
    sms_tuner_set_dvb_root(root.path().c_str());
    InfoLog log;
    for (int retry = 0; retry < 3; ++retry) {
        EXPECT_EQ(startLibrary(), 2);
        EXPECT_EQ(SmsLiteMsLibTerminate(), 0);
    }
    EXPECT_EQ(log.count(adapter.path() + ": frontend0 is no DVB frontend"), 1);
    sms_tuner_reset();
}

// A data callback held up (a slow moment of the demultiplexer) until released.
struct HeldData {
    // Guards both the flag and the bytes. The flag is changed under it too, so that the callback
    // cannot miss the release between testing the flag and going to sleep.
    std::mutex mutex;
    std::condition_variable released;
    bool holding = true;
    std::vector<uint8_t> bytes;
} g_held;

// The library's data thread.
void onHeldData(uint32_t, const uint8_t* bytes, uint32_t length)
{
    std::unique_lock<std::mutex> lock(g_held.mutex);
    // The wait gives the mutex back while it blocks, which lets the test take it to clear the
    // flag. The predicate covers wake-ups without cause, and once the flag is clear later calls
    // pass straight through.
    g_held.released.wait(lock, [] { return !g_held.holding; });
    g_held.bytes.insert(g_held.bytes.end(), bytes, bytes + length);
}

// The DVR device has a buffer of over 2 s of a full multiplex and is read
// off the demultiplexer's thread: while the data callback is held up, the
// device is still read (into a queue as large), and afterwards every byte
// reaches the callback, in order.
TEST(SmsTunerBackEnd, TheDeviceIsReadWhileTheDemultiplexerIsBusy)
{
    {
        // Held again and empty: a repeated run starts as the first.
        std::lock_guard<std::mutex> lock(g_held.mutex);
        g_held.holding = true;
        g_held.bytes.clear();
    }
    TempDir root;
    FakeDvbAdapter adapter(root.path(), 0);
    auto script = std::make_shared<FrontendScript>();
    // Set without the script's mutex, since the library is not running yet and no other thread
    // reads the script.
    script->lockingFrequencies = {kLockingFrequency};
    sms_tuner_reset();
    sms_tuner_set_backend("dvb");
    sms_tuner_set_dvb_root(root.path().c_str());
    dvb::setFrontendOpener(scriptedOpener(script));
    dvb::setDvrOpener(notingDvrOpener(script));
    const std::vector<uint8_t> stream = sampleStream();
    // The writer may start before anyone reads: its open fails until the FIFO has a reader, then
    // it begins with the stream's first byte.
    DvrWriter writer(adapter.dvr(), stream);
    ASSERT_EQ(startLibrary(onHeldData), 0);
    ASSERT_TRUE(controlCodeArrived(SMS_LITE_DEVICE_ARRIVED));
    ASSERT_EQ(SmsLiteIsdbtTune_Req(kLockingFrequency, 8, 0), 0);
    ASSERT_TRUE(controlCodeArrived(SMS_LITE_LOCK));
    // Bytes taken before the lock are left out of the megabyte awaited next.
    uint64_t atLock = writer.written();
    // A FIFO holds 64 KiB by default, so 1,048,576 bytes cannot merely be waiting in it: somebody
    // must be reading. The writer offers at most 3008 bytes a round, which makes at least 349
    // rounds of about 1 ms.
    EXPECT_TRUE(eventually([&] { return writer.written() > atLock + (1u << 20); }, 10000))
        << "a megabyte taken from the device while the callback is held up";
    {
        std::lock_guard<std::mutex> lock(g_held.mutex);
        g_held.holding = false;
    }
    g_held.released.notify_all();
    EXPECT_TRUE(eventually([] {
        std::lock_guard<std::mutex> lock(g_held.mutex);
        return g_held.bytes.size() >= (1u << 20);
    }, 10000));
    // Called with no lock held, because a data thread still inside onHeldData needs g_held.mutex
    // to finish.
    EXPECT_EQ(SmsLiteMsLibTerminate(), 0);
    {
        std::lock_guard<std::mutex> lock(script->mutex);
        ASSERT_FALSE(script->dvrBuffers.empty());
        // 23,000,000 / 8 * 2 is 5,750,000 bytes, the least that the first opening must have asked
        // for.
        EXPECT_GE(script->dvrBuffers.front(), 23000000u / 8 * 2) << "2 s of a 23 Mbit/s multiplex";
    }
    // The bytes delivered are the stream's from where they begin, looping.
    std::lock_guard<std::mutex> lock(g_held.mutex);
    // Delivery may begin anywhere in the stream, even so close to its end that the first 8192
    // bytes run over into the next round. Two copies in a row let the search find such a start as
    // well.
    std::vector<uint8_t> looped = stream;
    looped.insert(looped.end(), stream.begin(), stream.end());
    const size_t needle = 8192;
    ASSERT_GT(g_held.bytes.size(), needle);
    auto found = std::search(looped.begin(), looped.end(), g_held.bytes.begin(), g_held.bytes.begin() + needle);
    ASSERT_NE(found, looped.end());
    size_t start = static_cast<size_t>(found - looped.begin());
    // The full length stands for "no mismatch", and the loop stops at the first differing byte. In
    // a stream of 1000 bytes entered at 900, delivered byte 150 is compared with byte (900 + 150)
    // % 1000 = 50.
    size_t mismatch = g_held.bytes.size();
    for (size_t i = 0; i < g_held.bytes.size() && mismatch == g_held.bytes.size(); ++i)
        if (g_held.bytes[i] != stream[(start + i) % stream.size()])
            mismatch = i;
    EXPECT_EQ(mismatch, g_held.bytes.size()) << "of " << g_held.bytes.size() << " bytes";
    sms_tuner_reset();
}

// The kernel's DVR device is asked for its buffer; a driver that refuses
// the size keeps its own, which is logged, and the device is read anyway.
TEST(SmsTunerBackEnd, TheDvrDeviceIsAskedForItsBuffer)
{
    TempDir root;
    std::string fifo = root.file("dvr0");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "granted");
        std::vector<std::pair<unsigned long, uintptr_t>> calls;
        // Stands in for the kernel and notes each request. DMX_SET_BUFFER_SIZE takes the size
        // itself in place of a pointer, so the argument is kept as a number and compared with
        // 6000000.
        dvb::Ioctl answer = [&](int, unsigned long request, void* argument) {
            calls.emplace_back(request, reinterpret_cast<uintptr_t>(argument));
            // Set in both runs, though it has a meaning only when -1 is returned: the granted run
            // must not log anything because of a leftover errno.
            errno = ENOTTY;
            return refused ? -1 : 0;
        };
        LogCapture log;
        int dvr = dvb::openKernelDvr(fifo, 6000000, answer);
        // The descriptor has to be valid in the refused run too, since a smaller buffer is no
        // reason to go without the device.
        ASSERT_GE(dvr, 0);
        close(dvr);
        EXPECT_EQ(calls, (std::vector<std::pair<unsigned long, uintptr_t>>{{DMX_SET_BUFFER_SIZE, 6000000}}));
        EXPECT_EQ(log.contains("keeps its own buffer"), refused);
    }
}

// The tuner driver over the DVB back-end, on a fake adapter.
class DvbAdapterDriver : public DriverTest {
protected:
    void SetUp() override
    {
        // The back-end is set up before DriverTest::SetUp initialises the driver, so the driver
        // finds no other one. No adapter is made here; each test plugs in its own, before or after
        // attaching.
        sms_tuner_reset();
        sms_tuner_set_backend("dvb");
        sms_tuner_set_dvb_root(root.path().c_str());
        dvb::setFrontendOpener(scriptedOpener(script));
        dvb::setDvrOpener(notingDvrOpener(script));
        script->lockingFrequencies = {kLockingFrequency};
        DriverTest::SetUp();
        // The list is shared by all tests of the process, so the PIDs of an earlier test are
        // dropped before this one counts.
        std::lock_guard<std::mutex> lock(g_pushMutex);
        g_pushedPids.clear();
    }
    void TearDown() override
    {
        // The push callback is detached while the receiver is still attached, and the filter is
        // freed only after that. The tuner is reset last, when the driver has let go of it. Tests
        // that did not listen have no filter to take back.
        if (m_video) {
            uint32_t feed = m_video->feed_id;
            source->detach_push_callback(&feed, 1, onPush, nullptr);
            ruda_mem_free(m_video);
        }
        DriverTest::TearDown();
        sms_tuner_reset();
    }

    // Whether the driver posted a receiver event with that code (the others
    // before it are passed over).
    bool receiverEvent(uint32_t code)
    {
        // Takes events out of the queue until the code turns up, so a later call sees only what
        // came after it. Each step waits up to 3 s, and false means that such a wait ended without
        // an event.
        for (auto* event = next<velk_msg_receiver_event>(VELK_MSG_MPEG2_DMX_RECEIVER_EVENT); event;
             event = next<velk_msg_receiver_event>(VELK_MSG_MPEG2_DMX_RECEIVER_EVENT)) {
            if (static_cast<uint32_t>(event->code) == code)
                return true;
        }
        return false;
    }

    velk_msg_statistics_response* statistics()
    {
        EXPECT_EQ(receiver->get_statistics(receiver->context), 0);
        // The response goes to the manager task's queue, not to that of the test's thread, so the
        // task is named here.
        return next<velk_msg_statistics_response>(VELK_MSG_STATISTICS_RESPONSE, 3000, VELK_TASK_MANAGER);
    }

    bool tunedAndLocked(uint32_t frequency)
    {
        auto* tuned = tune(frequency);
        return tuned && tuned->locked == 1;
    }

    // A player's listener on the video stream, after the provider's PES
    // filter for it.
    void listenToVideo()
    {
        // The fixture owns the filter and keeps it for the whole test, because openVideo hands the
        // same one to the driver again after a later tune. The feed id 42 links the filter to the
        // push callback.
        m_video = static_cast<velk_pes_filter*>(ruda_mem_calloc(sizeof(velk_pes_filter)));
        m_video->pid = kVideoPid;
        m_video->feed_id = 42;
        openVideo();
        uint32_t feed = m_video->feed_id;
        ASSERT_EQ(source->attach_push_callback(&feed, 1, onPush, nullptr), 0);
    }

    // The provider sets its filters again after each tune, which empties the
    // demultiplexer.
    void openVideo()
    {
        ASSERT_EQ(receiver->add_pes_filter(0, receiver->context, m_video, 1), 0);
        auto* added = next<velk_msg_pes_filter_response>(VELK_MSG_MPEG2_DMX_ADD_PES_FILTER_RESPONSE);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->failed, 0);
    }

    // The folder and the script exist before SetUp uses them. The opener and its frontends share
    // ownership of the script, so it stays valid for as long as any of them does.
    TempDir root;
    std::shared_ptr<FrontendScript> script = std::make_shared<FrontendScript>();

private:
    velk_pes_filter* m_video = nullptr;
};

TEST_F(DvbAdapterDriver, FindsAStickPluggedInLaterAndFollowsItOutAndBackIn)
{
    // Attached directly and not through attach(), which would insist on a present message although
    // no adapter exists yet.
    ASSERT_EQ(receiver->attach(receiver->context), 0);
    attached = true;
    EXPECT_EQ(next<velk_msg_receiver_present>(VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT, 300), nullptr);

    FakeDvbAdapter adapter(root.path(), 0); // found at the driver's next retry, within a second
    // Each message is answered with the opposite move: after 1 the adapter is pulled out, after 0
    // it is plugged in, and after the second 1 it is pulled out again. The test therefore also
    // ends with the driver attached to a missing stick.
    for (int expected : {1, 0, 1}) {
        auto* present = next<velk_msg_receiver_present>(VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT);
        ASSERT_NE(present, nullptr) << expected;
        EXPECT_EQ(present->present, expected);
        // The driver's own flag must already agree with the message when the message can be read.
        EXPECT_EQ(g_isdbt->device_present.load(), expected);
        expected ? adapter.pullOut() : adapter.plugIn();
    }
}

TEST_F(DvbAdapterDriver, TunesWithAndWithoutLock)
{
    FakeDvbAdapter adapter(root.path(), 0);
    attach();
    // The driver's waits and the adapter's lock wait shrink alike.
    sms_tuner_set_time_scale(0.1);

    auto* tuned = tune(kLockingFrequency);
    ASSERT_NE(tuned, nullptr);
    EXPECT_EQ(tuned->locked, 1);
    EXPECT_TRUE(receiverEvent(SMS_LITE_LOCK));

    tuned = tune(kEmptyFrequency);
    ASSERT_NE(tuned, nullptr);
    EXPECT_EQ(tuned->locked, 0);
    EXPECT_TRUE(receiverEvent(SMS_LITE_NO_LOCK)) << "the adapter answers before the driver's wait runs out";
    // The exact list shows that each request reached the frontend once and in order, without a
    // repeated tune after the missing lock.
    EXPECT_EQ(script->tunesAsked(), (std::vector<uint32_t>{kLockingFrequency, kEmptyFrequency}));

    // A frontend that refuses the tune fails it, with the reason logged.
    script->set([](FrontendScript& s) { s.refuseTunes = true; });
    LogCapture log;
    // With an expected result of 1 the helper returns without waiting for a response. "Invalid
    // argument" is the text for EINVAL, which the scripted frontend sets when it refuses.
    tune(kLockingFrequency, 1);
    EXPECT_TRUE(log.contains("tuning 473142857 Hz failed: Invalid argument"));
}

// Decibel figures come in thousandths: 24400 is 24.4 dB and is reported as 24, while -50600 is
// -50.6 and becomes -51. Relative figures run from 0 to 65535, so a strength of 40000 is 40000 *
// 100 / 65535 = 61 percent.
TEST_F(DvbAdapterDriver, StatisticsFromTheFrontendsFigures)
{
    constexpr uint8_t dB = FE_SCALE_DECIBEL;
    constexpr uint8_t relative = FE_SCALE_RELATIVE;
    // The largest value is used with both signs because its negative still fits the type, whereas
    // the smallest int64_t could not be negated. The rows expect such figures to end at 1000 and
    // -1000.
    constexpr int64_t huge = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* name;
        bool locked;
        dvb::Measure cnr, strength;
        int32_t snr, power, percent;
        int quality;
    } cases[] = {
        {"decibels, rounded", true, {dB, 24400}, {dB, -50600}, 24, -51, 0, 100},
        {"a weaker signal", true, {dB, 12600}, {dB, -80000}, 13, -80, 0, 60},
        {"below zero", true, {dB, -3200}, {dB, -95000}, -3, -95, 0, 0},
        {"relative figures: the strength as a percentage", true, {relative, 32768}, {relative, 40000}, 15, 0, 61, 80},
        {"no figures while locked", true, {}, {}, 20, 0, 0, 100},
        {"no figures and no lock", false, {}, {}, 0, 0, 0, 0},
        {"figures out of any range", true, {dB, huge}, {dB, -huge}, 1000, -1000, 0, 100},
        {"relative figures out of range", true, {relative, huge}, {relative, huge}, 30, 0, 100, 100},
    };
    FakeDvbAdapter adapter(root.path(), 0);
    attach();
    // One tune serves all rows. Afterwards only the script changes, so every row passes only if
    // its request reads the frontend anew.
    tune(kLockingFrequency);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script->set([&](FrontendScript& s) {
            s.lockingFrequencies = c.locked ? std::set<uint32_t>{kLockingFrequency} : std::set<uint32_t>{};
            s.cnr = c.cnr;
            s.strength = c.strength;
        });
        auto* report = statistics();
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->frequency, kLockingFrequency);
        EXPECT_EQ(report->bandwidth_mhz, 6u);
        EXPECT_EQ(report->rf_locked, c.locked ? 1 : 0);
        EXPECT_EQ(report->demod_locked, c.locked ? 1 : 0);
        EXPECT_EQ(report->quality, c.quality);
        auto* event = next<velk_msg_receiver_event>(VELK_MSG_MPEG2_DMX_RECEIVER_EVENT);
        // Passes over other events, such as the lock indication of the tune, up to the reply to
        // this request. Taking the reply out of the queue keeps it from being mistaken for the
        // next row's.
        while (event && event->code != SMS_LITE_STATISTICS_REPLY)
            event = next<velk_msg_receiver_event>(VELK_MSG_MPEG2_DMX_RECEIVER_EVENT);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->snr, c.snr);
        EXPECT_EQ(event->reception, c.power);
        EXPECT_EQ(event->bandwidth, 6000000u);
        EXPECT_EQ(g_isdbt->last_statistics.strength_percent, c.percent);
    }
}

// A frontend whose driver lacks the statistics properties answers the older
// calls: their figures (relative) make the signal-to-noise ratio, the
// quality and the strength's percentage, where a lock alone counted as a
// perfect signal.
TEST_F(DvbAdapterDriver, OlderSignalCallsStandInForMissingStatistics)
{
    struct Answers {
        bool properties = false; // FE_GET_PROPERTY answers (without figures)
        bool olderCalls = true;
        uint16_t snr = 0, strength = 0;
    };
    auto answers = std::make_shared<Answers>();
    dvb::Ioctl kernel = [answers](int, unsigned long request, void* argument) -> int {
        switch (request) {
        case FE_READ_STATUS:
            *static_cast<fe_status_t*>(argument) =
                static_cast<fe_status_t>(FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI | FE_HAS_SYNC | FE_HAS_LOCK);
            return 0;
        case FE_SET_PROPERTY:
            return 0;
        case FE_GET_PROPERTY:
            // Leaving the switch leads to EOPNOTSUPP and -1, the answer of a driver that does not
            // know the call.
            if (!answers->properties)
                break;
            // A length of 0 means that the property is known but holds no measurement, which
            // differs from a call that fails. Both have to lead to the older calls.
            for (uint32_t i = 0; i < static_cast<dtv_properties*>(argument)->num; ++i)
                static_cast<dtv_properties*>(argument)->props[i].u.st.len = 0;
            return 0;
        case FE_READ_SNR:
        case FE_READ_SIGNAL_STRENGTH:
            if (!answers->olderCalls)
                break;
            *static_cast<uint16_t*>(argument) = request == FE_READ_SNR ? answers->snr : answers->strength;
            return 0;
        }
        errno = EOPNOTSUPP;
        return -1;
    };
    // Replaces the scripted opener from SetUp. The descriptors on /dev/null are merely valid ones
    // to hand over; the answers come from the function above.
    dvb::setFrontendOpener([kernel](const std::string&, std::string&) {
        return dvb::kernelFrontend(open("/dev/null", O_RDONLY | O_CLOEXEC), open("/dev/null", O_RDONLY | O_CLOEXEC),
                                   "Older ISDB-T frontend", kernel);
    });
    // A ratio of 32768 is half of the scale and gives 15, as in the relative row of the test
    // before. 20000 * 100 / 65535 is 30.5 and is expected as 31. Without any figures a lock gives
    // 20 and full quality.
    struct Case {
        const char* name;
        Answers answers;
        int32_t snr, percent;
        int quality;
    } cases[] = {
        {"no statistics properties", {false, true, 32768, 40000}, 15, 61, 80},
        {"statistics properties without figures", {true, true, 6000, 20000}, 2, 31, 0},
        {"neither: a lock counts as a good signal", {false, false, 0, 0}, 20, 0, 100},
    };
    FakeDvbAdapter adapter(root.path(), 0);
    attach();
    tune(kLockingFrequency);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *answers = c.answers;
        // The report is awaited first, so that last_statistics is read only after this row's
        // request has been answered.
        auto* report = statistics();
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->demod_locked, 1);
        EXPECT_EQ(report->quality, c.quality);
        EXPECT_EQ(g_isdbt->last_statistics.snr, c.snr);
        EXPECT_EQ(g_isdbt->last_statistics.strength_percent, c.percent);
    }
}

// The lock wait follows the frontend: a lock that comes after the old fixed
// wait of 3 s is waited for while the frontend has a signal; a frontend that
// gives up, or finds no signal, ends the wait.
TEST_F(DvbAdapterDriver, TheLockWaitFollowsTheFrontendsStatus)
{
    const uint32_t searching = FE_HAS_SIGNAL | FE_HAS_CARRIER;
    const uint32_t locked = searching | FE_HAS_VITERBI | FE_HAS_SYNC | FE_HAS_LOCK;
    // Reads 1 to 70 see a signal without lock and read 71 sees the lock. 70 looks of 50 ms make
    // 3.5 s, which is beyond a fixed wait of 3 s.
    std::vector<uint32_t> late(70, searching); // 3.5 s of looks every 50 ms
    late.push_back(locked);
    struct Case {
        const char* name;
        std::vector<uint32_t> steps;
        uint32_t indication;
        // Counted only where the number does not depend on timing: two reads are still searching,
        // the third sees FE_TIMEDOUT, and a fourth would mean that the wait went on after the
        // frontend gave up.
        size_t reads; // the looks taken until the answer; 0: not counted
    } cases[] = {
        {"a signal that locks late", late, SMS_LITE_LOCK, 0},
        {"the frontend gives up", {searching, searching, FE_TIMEDOUT}, SMS_LITE_NO_LOCK, 3},
        {"no signal at all", {0}, SMS_LITE_NO_LOCK, 0},
    };
    FakeDvbAdapter adapter(root.path(), 0);
    attach();
    sms_tuner_set_time_scale(0.1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Steps for a frequency take precedence over lockingFrequencies, so this one can lock
        // although it is not in that set. They are in place before the tune, which sets the read
        // count back to 0.
        script->set([&](FrontendScript& s) { s.statusSteps[kEmptyFrequency] = c.steps; });
        ASSERT_NE(tune(kEmptyFrequency), nullptr);
        EXPECT_TRUE(receiverEvent(c.indication));
        if (c.reads) {
            EXPECT_EQ(script->readsSince(), c.reads);
        }
    }
}

// The DVR device's bytes reach the demultiplexer once the tune has locked:
// the sections as the multiplex carries them, the packets of a played stream.
TEST_F(DvbAdapterDriver, TheStreamReachesTheDemultiplexer)
{
    const std::vector<uint8_t> stream = sampleStream();
    ASSERT_GT(stream.size(), 1000u * 188);
    tsbuilder::Bytes pat;
    {
        // Feeds the file straight into the demultiplexer to learn which PAT to expect. The probe
        // registers its own callbacks there, so it is gone before the driver attaches.
        DemuxProbe probe;
        int client = 0;
        DemuxProbe::addFilter(0, &client);
        probe.feed(stream);
        ASSERT_FALSE(probe.sections.empty());
        pat = probe.sections.front().bytes;
    }
    FakeDvbAdapter adapter(root.path(), 0);
    DvrWriter writer(adapter.dvr(), stream);
    attach();
    ASSERT_TRUE(tunedAndLocked(kLockingFrequency));

    velk_section_filter* patFilter = addPatFilter();
    auto* section = next<velk_msg_section_event>(VELK_MSG_MPEG2_DMX_SECTION_EVENT, 3000, VELK_TASK_SBTVD);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->filter, patFilter);
    // The filter is set while the stream is already running, so the section may be a later one
    // than the probe's first. The comparison relies on the sample repeating the same PAT.
    EXPECT_EQ(tsbuilder::Bytes(section->section, section->section + section->length), pat);
    removeFilter(patFilter);

    listenToVideo();
    ASSERT_TRUE(eventually([] { return pushedCount() >= 50; }, 5000));
    // Held during the whole loop, since the data thread may still be adding packets to the list.
    std::lock_guard<std::mutex> lock(g_pushMutex);
    for (uint16_t pid : g_pushedPids)
        ASSERT_EQ(pid, kVideoPid);
}

// A weak signal may lock only after the driver's wait: the driver then
// learns of it from the statistics, and the stream flows.
TEST_F(DvbAdapterDriver, ALockSeenOnlyInTheStatisticsLetsTheStreamFlow)
{
    FakeDvbAdapter adapter(root.path(), 0);
    DvrWriter writer(adapter.dvr(), sampleStream());
    attach();
    sms_tuner_set_time_scale(0.1);
    auto* tuned = tune(kEmptyFrequency);
    ASSERT_NE(tuned, nullptr);
    EXPECT_EQ(tuned->locked, 0);
    velk_section_filter* patFilter = addPatFilter();
    // The writer is running and the filter is set, so silence for 200 ms shows that the missing
    // lock holds the stream back.
    EXPECT_EQ(next<velk_msg_section_event>(VELK_MSG_MPEG2_DMX_SECTION_EVENT, 200, VELK_TASK_SBTVD), nullptr);

    // There is no new tune: the frontend's next read simply reports a lock, and the statistics
    // request is what makes the driver notice. The filter set before must then deliver without
    // being added again.
    script->set([](FrontendScript& s) { s.lockingFrequencies.insert(kEmptyFrequency); });
    auto* report = statistics();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->demod_locked, 1);
    EXPECT_NE(next<velk_msg_section_event>(VELK_MSG_MPEG2_DMX_SECTION_EVENT, 3000, VELK_TASK_SBTVD), nullptr);
    removeFilter(patFilter);
}

// Pulled out while a stream plays: the driver hears of it, the packets stop,
// the figures say so and a tune fails; plugged in again, it plays again.
TEST_F(DvbAdapterDriver, RemovalWhilePlaying)
{
    FakeDvbAdapter adapter(root.path(), 0);
    DvrWriter writer(adapter.dvr(), sampleStream());
    attach();
    ASSERT_TRUE(tunedAndLocked(kLockingFrequency));
    listenToVideo();
    ASSERT_TRUE(eventually([] { return pushedCount() >= 20; }, 5000));

    // Created only now, so the counts at the end cover the removal and the return but not the
    // first start.
    InfoLog log;
    adapter.pullOut();
    auto* present = next<velk_msg_receiver_present>(VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT);
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->present, 0);
    ruda_time_sleep(50); // a chunk already on its way may still land
    // The count after the pause is the baseline: it must stand still for 100 ms, and after the
    // return 20 more packets have to come on top of it.
    size_t before = pushedCount();
    ruda_time_sleep(100);
    EXPECT_EQ(pushedCount(), before) << "nothing flows without the stick";
    auto* report = statistics();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->demod_locked, 0);
    EXPECT_EQ(report->quality, 0);
    tune(kLockingFrequency, 1);

    // Makes a new FIFO under the old path. The writer loses its old reader, opens the path again
    // and starts over from the stream's first byte.
    adapter.plugIn();
    present = next<velk_msg_receiver_present>(VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT);
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->present, 1);
    ASSERT_TRUE(tunedAndLocked(kLockingFrequency));
    // Only the PES filter has to be set again after the tune; the push callback attached for its
    // feed is still in place.
    openVideo();
    EXPECT_TRUE(eventually([&] { return pushedCount() >= before + 20; }, 5000));
    EXPECT_EQ(log.count("was removed"), 1);
    // "No such device" is the text for ENODEV, which the scripted frontend answers while its node
    // is missing. It may be absent altogether, but must not be repeated at every look.
    EXPECT_LE(log.count("No such device"), 1) << "a stick that is gone is logged once";
    EXPECT_EQ(log.count("Resource temporarily unavailable"), 0) << "a wake-up is no error";
}

}
