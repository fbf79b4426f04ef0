/*
 * Exercises the two sinks that a media controller gets from the loaded plug-in, by feeding them
 * files, single packets or local UDP traffic and then reading the decoder sessions through the
 * probe functions. A file ends up in a session of mode UMC_MODE_PUSH_TS as one byte stream, while
 * separate data types end up in a session of mode UMC_MODE_PUSH_ES as units with a code and a time
 * stamp. Data arrives on other threads, so the tests wait for a condition before they compare.
 * Sessions are listed and counted for the whole process, so a test that counts them takes the
 * starting value first, and each test deletes its controllers at its end.
 */
#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "UmcSinkTestSupport.h"
#include "ruda_manager.h"
#include "velk_property.h"
#include "ruda_mem.h"
#include "umc_sink.h"

namespace {

const std::string kTransportStream = ORVIK_TEST_DATA_DIR "/rtp/av.ts";

class UmcSink : public ::testing::Test {
protected:
    // Googletest runs this once before the suite's first test, so the sinks are there for every
    // controller the tests create.
    static void SetUpTestSuite() { loadSinkPlugin(); }
};

// Does nothing because the test compares just its address, to see that the session was given this
// very function.
void statusCallback(int) {}

TEST_F(UmcSink, RegistersTwoSinkKinds)
{
    mh_controller* controller = nullptr;
    ASSERT_EQ(ruda_mhcontrol_create(&controller), 0);
    // Stops the test here on a wrong count, because the lines below follow the list's links to a
    // second entry.
    ASSERT_EQ(controller->sinks.count, 2u);
    // The casts treat a list link as the address of its capabilities, which holds only while the
    // link sits at the start of that structure.
    auto* push = reinterpret_cast<mh_capabilities*>(controller->sinks.first);
    auto* stream = reinterpret_cast<mh_capabilities*>(push->link.next);
    EXPECT_EQ(push->kind, uint32_t{MH_KIND_SINK});
    EXPECT_EQ(push->single_instance, 1);
    // Comparing vectors checks the order of the types as well as their presence.
    EXPECT_EQ(std::vector<uint32_t>(push->input_types, push->input_types + push->input_count),
              (std::vector<uint32_t>{MH_DATATYPE_MPEG2_TS, MH_DATATYPE_BYTESTREAM}));
    EXPECT_EQ(std::vector<uint32_t>(stream->input_types, stream->input_types + stream->input_count),
              (std::vector<uint32_t>{MH_DATATYPE_H264_VIDEO, MH_DATATYPE_MPEG2_VIDEO, MH_DATATYPE_MPEG_AUDIO, 0x10001,
                                     MH_DATATYPE_AAC_AUDIO, MH_DATATYPE_MPEG4_VIDEO, MH_DATATYPE_LATM_AUDIO,
                                     MH_DATATYPE_LATM_CONFIG, 0xF00000, MH_DATATYPE_RTP_DYNAMIC}));
    ruda_mhcontrol_delete(controller);
}

// A file input: its 188-byte pieces reach one transport-stream decoder,
// shared by every file of the controller.
TEST_F(UmcSink, FileInputReachesThePushSink)
{
    Bytes file = readFile(kTransportStream);
    // More than one 188-byte piece is needed, since the expected data below repeats the file's
    // first 188 bytes.
    ASSERT_GT(file.size(), 188u);
    // Set before the file is opened, so that the session created for it starts with the value; the
    // text "77" is expected back as the number 77.
    ruda_manager_set_property(VELK_PROPERTY_UMC_SESSION_PARAMETER, "77");
    unsigned created = umc_probe_sessions_created();
    mh_controller* controller = nullptr;
    ASSERT_EQ(ruda_mhcontrol_create(&controller), 0);
    // A reference, not a copy: the values go in before the file is opened, and the volume check
    // further down reads the controller's own field through it.
    mh_output_settings& settings = controller->output;
    settings.display_target = 0x1234;
    settings.display_form = 1;
    settings.display_first_word = 5;
    settings.display_second_word = 6;
    settings.x = 1;
    settings.y = 2;
    settings.width = 320;
    settings.height = 240;
    settings.volume = 200;
    settings.status_callback = statusCallback;
    ASSERT_EQ(ruda_mhcontrol_open_mediafile(controller, kTransportStream.c_str()), 0);
    umc_session* session = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        session = sessionInMode(UMC_MODE_PUSH_TS);
        // Waits for one piece more than the file holds, so the condition can be met only after
        // playback has wrapped round. A file of 1880 bytes would need 2068.
        return session && umc_probe_stream_bytes(session) >= file.size() + 188;
    }));
    EXPECT_TRUE(umc_probe_is_started(session));
    EXPECT_EQ(session->file_path, nullptr);
    EXPECT_EQ(session->display_target, 0x1234u);
    EXPECT_EQ(session->display_first_word, 5u);
    EXPECT_EQ(session->display_second_word, 6u);
    EXPECT_EQ(session->display_form, 1);
    EXPECT_EQ(session->buffer_size, 0x1D6000u);
    EXPECT_EQ(session->bytestream_input, 1) << "a file's bytes";
    EXPECT_EQ(session->parameter, 77);
    EXPECT_EQ(session->width, 320);
    EXPECT_EQ(session->volume, 200);
    EXPECT_EQ(session->status_callback, statusCallback);
    // The stream keeps growing while the test reads it, so a fixed length is copied: the file's
    // size plus the one repeated piece.
    Bytes played(file.size() + 188);
    umc_probe_stream_copy(session, played.data(), played.size());
    Bytes expected = file;
    expected.insert(expected.end(), file.begin(), file.begin() + 188);
    EXPECT_EQ(played, expected) << "the whole file, then again from its start";

    ASSERT_EQ(ruda_mhcontrol_open_mediafile(controller, kTransportStream.c_str()), 0);
    // The second file's pipeline is built while the test runs on, so its sink has to be attached
    // before sessions and elements are counted.
    ASSERT_TRUE(waitUntil([&] { return pipelinesOf(controller).back()->sink_attached == 1; }));
    EXPECT_EQ(umc_probe_sessions_created(), created + 1) << "one push sink per controller";
    EXPECT_EQ(pipelineElements(controller).back().size(), 1u) << "the shared sink stays in the first pipeline";

    // The volume keeps the low eight bits of what is passed: 300 - 256 = 44. Both the running
    // session and the controller's settings must show the reduced value.
    ruda_mhcontrol_volume_set(controller, 300);
    EXPECT_EQ(session->volume, 44);
    EXPECT_EQ(settings.volume, 44);
    // Changes the size alone; x must still be the 1 that was set before the file was opened.
    ruda_mhcontrol_size_set(controller, 640, 360);
    EXPECT_EQ(session->width, 640);
    EXPECT_EQ(session->height, 360);
    EXPECT_EQ(session->x, 1);

    // Deleting the controller is expected to block for at least 100 ms, so the time is taken on
    // the steady clock, which clock adjustments do not move.
    auto start = std::chrono::steady_clock::now();
    ruda_mhcontrol_delete(controller);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    // The session goes with its controller, so the pointer held above must not be used from here
    // on.
    EXPECT_EQ(sessionInMode(UMC_MODE_PUSH_TS), nullptr);
    // The property belongs to the manager and not to the controller, so it would otherwise keep 77
    // for sessions of later tests.
    ruda_manager_set_property(VELK_PROPERTY_UMC_SESSION_PARAMETER, nullptr);
}

// The transport-stream decoder is one per process: a second controller's push
// sink shows nothing, and closing it leaves the first one's decoder alone.
TEST_F(UmcSink, OneTransportStreamDecoderPerProcess)
{
    // Has to exist before the second controller opens its file, or the message waited for below
    // could be missed.
    LogCapture log;
    unsigned created = umc_probe_sessions_created();
    mh_controller* first = nullptr;
    mh_controller* second = nullptr;
    ruda_mhcontrol_create(&first);
    ruda_mhcontrol_create(&second);
    ASSERT_EQ(ruda_mhcontrol_open_mediafile(first, kTransportStream.c_str()), 0);
    umc_session* session = nullptr;
    // The first controller must own the decoder before the second opens its file; otherwise either
    // of them could get it. The lambda also stores the session it finds.
    ASSERT_TRUE(waitUntil([&] { return (session = sessionInMode(UMC_MODE_PUSH_TS)) != nullptr; }));
    ASSERT_EQ(ruda_mhcontrol_open_mediafile(second, kTransportStream.c_str()), 0);
    // The refused sink creates no session, so this message is the sign that it has tried. Only
    // then does an unchanged count of sessions mean something.
    ASSERT_TRUE(waitUntil([&] { return log.contains("the transport-stream decoder is in use"); }));
    EXPECT_EQ(umc_probe_sessions_created(), created + 1);
    ruda_mhcontrol_delete(second);
    ASSERT_EQ(sessionInMode(UMC_MODE_PUSH_TS), session);
    // Read after the second controller is gone, so any growth beyond it comes from the first one
    // still feeding its decoder.
    uint64_t bytes = umc_probe_stream_bytes(session);
    EXPECT_TRUE(waitUntil([&] { return umc_probe_stream_bytes(session) > bytes; })) << "still fed";
    ruda_mhcontrol_delete(first);

    mh_controller* third = nullptr;
    ruda_mhcontrol_create(&third);
    ASSERT_EQ(ruda_mhcontrol_open_mediafile(third, kTransportStream.c_str()), 0);
    EXPECT_TRUE(waitUntil([&] { return sessionInMode(UMC_MODE_PUSH_TS) != nullptr; }));
    // Two more than at the start: one session for the first controller and one for the third, none
    // for the second.
    EXPECT_EQ(umc_probe_sessions_created(), created + 2) << "a new decoder after the first closed";
    ruda_mhcontrol_delete(third);
}

// Runs the stream sink as a single element without a controller, pushes one packet of each data
// type and checks the unit that comes out. The three types at the end of the table share one code
// and count as video.
TEST_F(UmcSink, StreamSinkPushesEachDataTypeWithItsCode)
{
    struct Case {
        uint32_t datatype;
        double timeStamp;
        bool video;
        uint32_t code;
    } cases[] = {
        {MH_DATATYPE_H264_VIDEO, 1.5, true, 0x20},         {MH_DATATYPE_MPEG2_VIDEO, 2.0, true, 2},
        {MH_DATATYPE_MPEG4_VIDEO, 2.5, true, 4},           {MH_DATATYPE_MPEG_AUDIO, 3.0, false, 0x400000},
        {MH_DATATYPE_AAC_AUDIO, 3.5, false, 0x90000},      {MH_DATATYPE_LATM_AUDIO, 4.0, false, 0xB0000},
        {MH_DATATYPE_LATM_CONFIG, MH_TIME_CONFIGURATION, false, 0x9990000},
        {MH_DATATYPE_RTP_DYNAMIC, 5.0, true, 0xFFFFFFF},  {0x10001, 5.5, true, 0xFFFFFFF},
        {0xF00000, 6.0, true, 0xFFFFFFF},
    };
    // Allocated outside the inner block and freed after it, so the parameters outlive the element
    // that was given them.
    auto* params = static_cast<mh_open_params*>(ruda_mem_calloc(sizeof(mh_open_params)));
    {
        ElementUnderTest sink(ruda_umc_stream_input_get_capabilities, params, nullptr);
        umc_session* session = sessionInMode(UMC_MODE_PUSH_ES);
        ASSERT_NE(session, nullptr);
        EXPECT_TRUE(umc_probe_is_started(session));
        EXPECT_EQ(session->bytestream_input, 0);
        // Numbers the packets in their first byte, which is also the index into the table. The
        // fourth case, MPEG audio, carries the bytes 3, 1, 2, so its unit leads back to entry 3.
        uint8_t marker = 0;
        for (const Case& c : cases) {
            // Each data type gets an input of its own, so the ten packets travel on ten separate
            // streams.
            mh_inputstream* input = sink.input(c.datatype);
            mh_packet* packet = packetOf(c.datatype, {marker++, 1, 2});
            packet->time_stamp = c.timeStamp;
            sink.push(input, packet);
        }
        // One unit is expected for each packet, ten in all; the units are copied out only once the
        // last has arrived.
        ASSERT_TRUE(waitUntil([&] { return umc_probe_unit_count(session) == std::size(cases); }));
        std::vector<Unit> units = unitsOf(session);
        for (const Unit& unit : units) {
            const Case& c = cases[unit.bytes[0]]; // one receive thread per stream: any order
            EXPECT_EQ(unit.video, c.video) << std::hex << c.datatype;
            EXPECT_EQ(unit.code, c.code) << std::hex << c.datatype;
            EXPECT_EQ(unit.timeStamp, c.timeStamp) << std::hex << c.datatype;
        }
        // Stops the element while it and its parameters still exist; the end of the block then
        // destroys the wrapper.
        sink.element->stop(sink.element);
    }
    ruda_mem_free(params);
}

// Sends media of dynamic payload type 96 (no SDP: 0x1055, for the stream sink)
// with sender reports until the new session shows units.
umc_session* feedUntilShown(int port, const std::set<umc_session*>& known)
{
    UdpSender sender;
    umc_session* session = nullptr;
    uint16_t sequence = 0;
    // The result of the wait is not used: on a timeout the session is still null, and the callers
    // assert on that.
    waitUntil([&] {
        RtpFields fields;
        // Each round sends a new packet. The sequence number is raised before the time stamp is
        // worked out, so the first packet has sequence 0 and time stamp 90001.
        fields.sequence = sequence++;
        fields.timestamp = 90000u + sequence;
        sender.send(port, rtpPacket(fields, Bytes(12, 0x33)));
        // Sender reports go to the port after the media port, which is why the callers reserve
        // ports in pairs.
        sender.send(port + 1, senderReport(90000, 3900000000.0));
        for (size_t i = 0; i < umc_probe_session_count(); ++i) {
            umc_session* candidate = umc_probe_session(i);
            // Sessions already known are left out because an earlier controller's session has the
            // same mode and has units too; without this, the second call could return the first
            // session.
            if (candidate->mode == UMC_MODE_PUSH_ES && !known.count(candidate) && umc_probe_unit_count(candidate) > 0)
                session = candidate;
        }
        return session != nullptr;
    });
    return session;
}

// Each controller's stream sink starts its own decoder, and closing one
// leaves the other running.
TEST_F(UmcSink, StreamSinksOfTwoControllersRunTheirOwnDecoders)
{
    int firstPort = freePortPair(), secondPort = freePortPair();
    mh_controller* first = nullptr;
    mh_controller* second = nullptr;
    ruda_mhcontrol_create(&first);
    ruda_mhcontrol_create(&second);
    ASSERT_EQ(ruda_mhcontrol_open_udp(first, ("127.0.0.1 " + std::to_string(firstPort)).c_str()), 0);
    ASSERT_EQ(ruda_mhcontrol_open_udp(second, ("127.0.0.1 " + std::to_string(secondPort)).c_str()), 0);
    umc_session* firstSession = feedUntilShown(firstPort, {});
    ASSERT_NE(firstSession, nullptr);
    umc_session* secondSession = feedUntilShown(secondPort, {firstSession});
    ASSERT_NE(secondSession, nullptr);
    EXPECT_TRUE(umc_probe_is_started(firstSession));
    EXPECT_TRUE(umc_probe_is_started(secondSession));
    std::vector<Unit> units = unitsOf(secondSession);
    EXPECT_EQ(units.back().code, 0xFFFFFFFu) << "payloads without a depacketiser";
    // The twelve payload bytes must arrive unchanged, without the RTP header that was sent in
    // front of them.
    EXPECT_EQ(units.back().bytes, Bytes(12, 0x33));

    ruda_mhcontrol_delete(first);
    // Counted after the first controller is deleted, so only units shown since then can satisfy
    // the wait below.
    size_t before = umc_probe_unit_count(secondSession);
    EXPECT_TRUE(umc_probe_is_started(secondSession));
    UdpSender sender;
    EXPECT_TRUE(waitUntil([&] {
        // The fields keep their defaults, so every packet sent here is the same; the check needs
        // the count to rise and does not look at the contents.
        RtpFields fields;
        sender.send(secondPort, rtpPacket(fields, Bytes(12, 0x44)));
        return umc_probe_unit_count(secondSession) > before;
    }));
    ruda_mhcontrol_delete(second);
}

}
