// A capture of the virtual tuner stick's stream: the tuner driver's push
// source delivers the chosen service's packets into the recording's file.
// The provider's side (services, feeds, opening them as PES filters on the
// receiver) is the fake's until the service-information provider is in
// place; then this test runs over it.
#include <filesystem>
#include <fstream>
#include <set>

#include "FakeProvider.h"
#include "RecorderFixture.h"
#include "TsBuilder.h"
#include "ruda_task.h"
#include "sms12lite_isdbt.h"
#include "sms_virtual_stick.h"

namespace {

namespace fs = std::filesystem;
using namespace tsbuilder;

// This number serves twice: it names the stream file, "473142857.ts", and it is the frequency the
// receiver is tuned to. Both must come from the same constant, or the tuner finds no file.
constexpr uint32_t kFrequency = 473142857;
// The test checks these again in decimal: 0x111 is 273 and 0x112 is 274 in the sidecar.
constexpr uint16_t kRecordedVideo = 0x111, kRecordedAudio = 0x112, kOtherVideo = 0x121, kOtherAudio = 0x122;

// One second of a multiplex of two services, video and audio each.
Bytes multiplex()
{
    Packetizer packetizer;
    std::vector<Bytes> packets;
    auto add = [&](const std::vector<Bytes>& more) { packets.insert(packets.end(), more.begin(), more.end()); };
    // Each frame is 40 ms: 3600 ticks of the 90 kHz clock and 1080000 of the 27 MHz clock. 25
    // frames make the second. The tables are repeated in every frame, so a reader that joins
    // anywhere soon meets them.
    for (int frame = 0; frame < 25; ++frame) {
        add(packetizer.section(0x0000, pat(1, {{1, 0x1F0}, {2, 0x1F1}})));
        add(packetizer.section(0x1F0, pmt(1, kRecordedVideo, {{0x1B, kRecordedVideo, {}}, {0x0F, kRecordedAudio, {}}})));
        add(packetizer.section(0x1F1, pmt(2, kOtherVideo, {{0x1B, kOtherVideo, {}}, {0x0F, kOtherAudio, {}}})));
        int64_t pcr = static_cast<int64_t>(frame) * 1080000;
        for (uint16_t pid : {kRecordedVideo, kOtherVideo})
            add(packetizer.pes(pid, pes(0xE0, static_cast<uint64_t>(frame) * 3600, Bytes(2000, 0x55)), &pcr));
        for (uint16_t pid : {kRecordedAudio, kOtherAudio})
            add(packetizer.pes(pid, pes(0xC0, static_cast<uint64_t>(frame) * 3600, Bytes(400, 0x66))));
    }
    return join(packets);
}

// Returns the first interface registered under the id, or null when there is none. Only the array
// is freed; the record itself stays with whoever registered it. The cast is unchecked, so Record
// must be the type that belongs to the id.
template <typename Record>
Record* firstInterface(int id)
{
    void** records = nullptr;
    int count = 0;
    ruda_manager_get_interfaces(id, &records, &count);
    Record* record = count > 0 ? static_cast<Record*>(records[0]) : nullptr;
    ruda_mem_free(records);
    return record;
}

// Runs the recorder over the real tuner driver. SetUp writes the stream file, loads the driver,
// attaches and tunes; the fake provider's open and close callbacks then turn feeds into PES
// filters on that receiver. The test body only has to add a timer.
class RecorderOverTheStick : public ::testing::Test {
protected:
    void SetUp() override
    {
        ruda_time_set_offset(0);
        Bytes stream = multiplex();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the stick is pointed at its folder.
        std::ofstream(m_stick.file(std::to_string(kFrequency) + ".ts"), std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
        sms_virtual_stick_reset();
        sms_virtual_stick_set_folder(m_stick.path().c_str());
        sms_virtual_stick_set_speed(20);
        ASSERT_EQ(velk_init(&m_velk, 0, m_data.path().c_str(), m_libraries.path().c_str(), nullptr, 0, nullptr),
                  RUDA_OK);
        ASSERT_EQ(ruda_init(), 0); // the tuner driver, as the middleware loads it
        m_receiver = firstInterface<velk_receiver_interface>(VELK_INTERFACE_RECEIVER);
        ASSERT_NE(m_receiver, nullptr);

        // What the provider task does when it starts: attach and tune.
        ASSERT_EQ(m_receiver->attach(m_receiver->context), 0);
        // TearDown also runs after a failed ASSERT in SetUp, so this flag records that there is
        // something to detach.
        m_attached = true;
        ruda_message* message = nullptr;
        ASSERT_EQ(ruda_msg_recv_specific(&message, VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT, 5000), RUDA_OK);
        ruda_mem_free(message);
        velk_tune_params tune{kFrequency, 6000000, {0, 0}, 1};
        ASSERT_EQ(m_receiver->tune_to_frequency(0, m_receiver->context, &tune), 0);
        ASSERT_EQ(ruda_msg_recv_specific(&message, VELK_MSG_MPEG2_DMX_TUNE_RESPONSE, 5000), RUDA_OK);
        // An EXPECT, so that a failed lock still reaches the free below. The field has to be read
        // before the message is freed.
        EXPECT_EQ(reinterpret_cast<velk_msg_tune_response*>(message)->locked, 1);
        ruda_mem_free(message);

        m_provider.addService({1, "Rede Orvik", 1, 1,
                               {{11, VELK_FEED_VIDEO, kRecordedVideo, ""}, {12, VELK_FEED_AUDIO, kRecordedAudio, "por"}},
                               {}});
        m_provider.addService({2, "Orvik Not\xC3\xAD" "cias", 1, 2,
                               {{21, VELK_FEED_VIDEO, kOtherVideo, ""}, {22, VELK_FEED_AUDIO, kOtherAudio, "por"}},
                               {}});
        // Opening a feed sets its PES filter on the receiver, as the provider does.
        m_provider.onOpen([this](const velk_esg_object& feed) {
            auto* filter = static_cast<velk_pes_filter*>(ruda_mem_calloc(sizeof(velk_pes_filter)));
            // Feed 11 gets 0x111 and feed 12 gets 0x112. Another feed gets 0x1FFF, the PID of null
            // packets, so opening the wrong one cannot pass the other service's packets off as the
            // recording's.
            filter->pid = feed.id == 11 ? kRecordedVideo : feed.id == 12 ? kRecordedAudio : 0x1FFF;
            filter->feed_id = feed.id;
            filter->own = 1;
            // The open and close callbacks share the list. The filter is added to the receiver
            // under the same lock, so a close cannot find it in the list before the receiver has
            // it.
            std::lock_guard<std::mutex> lock(m_filtersMutex);
            m_filters.push_back(filter);
            m_receiver->add_pes_filter(0, m_receiver->context, filter, static_cast<int>(feed.id));
        });
        m_provider.onClose([this](const velk_esg_object& feed) {
            std::lock_guard<std::mutex> lock(m_filtersMutex);
            for (auto at = m_filters.begin(); at != m_filters.end(); ++at) {
                if ((*at)->feed_id == feed.id) {
                    // The receiver was given this pointer, so it has to let go of it before the
                    // memory is freed. Erasing invalidates the iterator, hence the break right
                    // after.
                    m_receiver->remove_pes_filter(0, m_receiver->context, *at);
                    ruda_mem_free(*at);
                    m_filters.erase(at);
                    break;
                }
            }
        });
    }

    void TearDown() override
    {
        // The order matters: the recorder closes while the receiver and the provider's callbacks
        // still exist, the receiver is detached next, and only then are the filters left in the
        // list freed.
        if (m_handle)
            velk_recorder_close(m_handle);
        if (m_attached)
            m_receiver->detach(m_receiver->context);
        for (velk_pes_filter* filter : m_filters)
            ruda_mem_free(filter);
        velk_deinit(m_velk);
        // The queue belongs to the task, which outlives the test; a message left in it could
        // answer a wait in the next one.
        ruda_msg_queue_purge(ruda_task_current_info()->task_id);
        sms_virtual_stick_reset();
        ruda_time_set_offset(0);
    }

    TempDir m_data;
    TempDir m_libraries;
    TempDir m_stick;
    velk_handle m_velk = nullptr;
    velk_receiver_interface* m_receiver = nullptr;
    bool m_attached = false;
    fake::Provider m_provider;
    std::mutex m_filtersMutex;
    std::vector<velk_pes_filter*> m_filters;
    velk_recorder_handle* m_handle = nullptr;
};

TEST_F(RecorderOverTheStick, TimerDueNowRecordsTheChosenServicesPackets)
{
    EventLog events;
    ASSERT_EQ(velk_recorder_create(&m_handle), VELK_OK);
    ASSERT_EQ(velk_recorder_activate(m_handle, m_provider.record()), VELK_OK);
    time_t now = 0;
    ruda_time_get_system_time(&now);
    velk_esg_object service = m_provider.service(1);
    velk_esg_object* timer = nullptr;
    ASSERT_EQ(velk_recorder_add_timer(m_handle, 7, &service, VELK_TIMER_RECORDING, static_cast<int>(now),
                                      static_cast<int>(now) + 600, 30, "Jornal", &timer),
              VELK_OK);
    // The id and the path are copied out because the timer and the string are both freed before
    // they are used.
    uint32_t handle = timer->id;
    char* uri = nullptr;
    ASSERT_EQ(velk_attribute_get_str(timer, VELK_ATTRIBUTE_URI, &uri), VELK_OK);
    std::string path = uri;
    ruda_mem_free(uri);
    ruda_mem_free(timer);
    ASSERT_TRUE(events.waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, handle));

    // A few hundred packets of the stick's stream (the file may not be
    // there yet: its size is then an error, not a number).
    for (int i = 0; i < 1000; ++i) {
        std::error_code error;
        uintmax_t size = fs::file_size(path, error);
        if (!error && size >= 300 * 188)
            break;
        ruda_time_sleep(10);
    }
    // The timer ends 600 seconds after its start, so 601 puts the clock just past the end without
    // waiting.
    ruda_time_set_offset(601);
    ASSERT_TRUE(events.waitFor(VELK_EVENT_RECORDER_TIMER_DEACTIVE, handle));
    EXPECT_EQ(events.idsFor(handle), (std::vector<int>{VELK_EVENT_RECORDER_TIMER_ACTIVATING,
                                                      VELK_EVENT_RECORDER_TIMER_ACTIVE,
                                                      VELK_EVENT_RECORDER_TIMER_DEACTIVE}));

    // Read only after the DEACTIVE event, when the capture has ended and the file no longer grows.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 300u * 188);
    ASSERT_EQ(bytes.size() % 188, 0u);
    std::set<int> pids;
    for (size_t at = 0; at < bytes.size(); at += 188) {
        ASSERT_EQ(static_cast<uint8_t>(bytes[at]), 0x47) << "packet " << at / 188;
        // A PID is 13 bits: the low five of the second byte and all of the third. Bytes 0x41 0x11
        // give 0x01 << 8 | 0x11 = 0x111; the mask drops the flag bits above.
        pids.insert((static_cast<uint8_t>(bytes[at + 1]) & 0x1F) << 8 | static_cast<uint8_t>(bytes[at + 2]));
    }
    // An exact set: neither the other service's 0x121 and 0x122 nor the table PIDs may be in the
    // file.
    EXPECT_EQ(pids, (std::set<int>{kRecordedVideo, kRecordedAudio}));
    std::string sidecar = fileText(fs::path(path).replace_extension(".xml").string());
    EXPECT_NE(sidecar.find("<service_name>Rede Orvik</service_name>"), std::string::npos) << sidecar;
    EXPECT_NE(sidecar.find("<stream_id>273</stream_id>"), std::string::npos) << sidecar;
    EXPECT_NE(sidecar.find("<stream_id>274</stream_id>"), std::string::npos) << sidecar;
    // The end of the capture must also have closed the feeds it opened.
    EXPECT_TRUE(m_provider.openFeeds().empty());
}

}
