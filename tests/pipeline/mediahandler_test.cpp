/*
 * Tests the element layer that carries packets between pipeline stages, using elements without
 * hooks so that only the shared code runs. A producer's output_to_next queues a packet on each
 * attached input stream of its data type, or asks the controller's callbacks for a consumer if
 * there is none; the consumer takes packets with pop_data or mediahandler_pop_batch. A return of 0
 * from output_to_next means the packet has been handed over, while after 1 the caller still has to
 * release it. Stopping a producer closes the streams attached to it, and the tests do that before
 * deleting it.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "PipelineTestSupport.h"

namespace {

// Static because the capability record only points to it; input and output share the one list.
uint32_t s_types[] = {MH_DATATYPE_BYTESTREAM};

int producerCapabilities(mh_capabilities* capabilities)
{
    capabilities->kind = MH_KIND_FILE_SOURCE;
    capabilities->input_types = s_types;
    capabilities->input_count = 0; // as the file reader lists its input
    capabilities->output_types = s_types;
    capabilities->output_count = 1;
    return 0;
}

// A bare element with no hooks.
mh_element* bareElement(mh_control_callbacks* callbacks = nullptr)
{
    // The record is a local and the init parameters are deleted before the return, so the element
    // can only work from its own copy.
    mh_capabilities capabilities{};
    producerCapabilities(&capabilities);
    mediahandler_initparams* init = mediahandler_new_initparams();
    init->capabilities = &capabilities;
    mh_element* element = nullptr;
    EXPECT_EQ(mediahandler_create(&element, init, nullptr, callbacks), 0);
    mediahandler_delete_initparams(init);
    return element;
}

TEST(Mediahandler, CopiesTheCapabilityRecord)
{
    mh_element* element = bareElement();
    uint32_t* types = nullptr;
    // Starts at -1 so that the expected 0 proves the call wrote it.
    int count = -1;
    EXPECT_EQ(element->get_inputdatatypes(element, &types, &count), 0);
    EXPECT_EQ(count, 0) << "an input count of 0 copies an empty list";
    EXPECT_EQ(element->get_outputdatatypes(element, &types, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(types[0], uint32_t{MH_DATATYPE_BYTESTREAM});
    mh_capabilities* copy = nullptr;
    EXPECT_EQ(element->get_capabilities(element, &copy), 0);
    EXPECT_EQ(copy->kind, uint32_t{MH_KIND_FILE_SOURCE});
    EXPECT_EQ(element->start(element), 1) << "no start hook";
    // Without controller callbacks each kind of request fails with 1 and does not reach through
    // the null pointer.
    EXPECT_EQ(mediahandler_request_new_stream(element, MH_KIND_UDP_SOURCE, "a 1", 0), 1) << "no controller";
    EXPECT_EQ(mediahandler_request_inputstream(element, MH_KIND_UDP_SOURCE, "a 1"), 1);
    EXPECT_EQ(mediahandler_inform_new_stream(element, 0), 1);
    mediahandler_delete(element);
    EXPECT_EQ(mediahandler_delete(nullptr), 1);
    mediahandler_delete_initparams(nullptr);
}

// The first packet of a new data type asks the controller once and reaches
// the consumer the controller attached: routing loses nothing.
TEST(Mediahandler, NewDataTypeIsRoutedOnceAndLosesNothing)
{
    // Declared before the routing and the elements that deliver to it, so that it is destroyed
    // last.
    Collector collector;
    FakeRouting routing(&collector);
    mh_element* producer = bareElement(routing.callbacks());

    // No stream is attached yet, so this packet goes by way of the controller, which attaches the
    // collector. The second packet finds the stream in place and goes straight there.
    EXPECT_EQ(producer->output_to_next(producer, packetOf(MH_DATATYPE_BYTESTREAM, {1})), 0);
    EXPECT_EQ(producer->output_to_next(producer, packetOf(MH_DATATYPE_BYTESTREAM, {2})), 0);
    ASSERT_EQ(collector.count(), 2u);
    EXPECT_EQ(collector.packets()[0].bytes, Bytes{1});
    EXPECT_EQ(collector.packets()[1].bytes, Bytes{2});
    EXPECT_EQ(routing.routed(), std::vector<uint32_t>{MH_DATATYPE_BYTESTREAM}) << "no second request";

    // A controller that finds no consumer leaves the packet with its producer.
    FakeRouting nowhere(nullptr);
    mh_element* lonely = bareElement(nowhere.callbacks());
    mh_packet* unrouted = packetOf(MH_DATATYPE_BYTESTREAM, {3});
    EXPECT_EQ(lonely->output_to_next(lonely, unrouted), 1);
    EXPECT_EQ(unrouted->reference_count, 0) << "left with its producer";
    // The packet was refused and no stream holds a reference, so the test is the one to release
    // it; without this it would leak.
    mediahandler_packet_release(unrouted);
    mediahandler_delete(lonely);

    // The consumer is still attached, so it is the stop alone that makes the next packet fail.
    producer->stop(producer);
    mh_packet* late = packetOf(MH_DATATYPE_BYTESTREAM, {4});
    EXPECT_EQ(producer->output_to_next(producer, late), 1) << "a stopped element delivers nothing";
    mediahandler_packet_release(late);
    mediahandler_delete(producer);
}

TEST(Mediahandler, OnePacketReachesTwoConsumersAndIsFreedOnce)
{
    Collector first, second;
    mh_element* producer = bareElement();
    first.attachTo(producer, MH_DATATYPE_BYTESTREAM);
    second.attachTo(producer, MH_DATATYPE_BYTESTREAM);
    // This collector now has two streams on the producer. A packet handed to every stream whatever
    // its type would reach it twice, and the count below would be 2.
    second.attachTo(producer, MH_DATATYPE_UDP_PACKET);
    mh_packet* packet = packetOf(MH_DATATYPE_BYTESTREAM, {7, 8});
    EXPECT_EQ(producer->output_to_next(producer, packet), 0);
    EXPECT_EQ(first.count(), 1u);
    EXPECT_EQ(second.count(), 1u) << "only the stream of the packet's data type";
    producer->stop(producer);
    mediahandler_delete(producer);
}

TEST(Mediahandler, StreamsPopWaitAndClose)
{
    Collector owner;
    mh_element* consumer = bareElement();
    mh_inputstream* stream = nullptr;
    ASSERT_EQ(consumer->create_inputstream(consumer, &stream, MH_DATATYPE_BYTESTREAM), 0);
    mh_inputstream* second = nullptr;
    consumer->create_inputstream(consumer, &second, MH_DATATYPE_BYTESTREAM);
    // Input streams are numbered from 0 in the order they are created, even when they share a data
    // type.
    EXPECT_EQ(stream->number, 0u);
    EXPECT_EQ(second->number, 1u);
    mh_packet* out = nullptr;
    EXPECT_EQ(consumer->pop_data(stream, &out, 0), 1) << "empty, no wait";

    mh_element* producer = bareElement();
    // Attaching makes the producer responsible for the stream, so that its stop closes it.
    producer->add_outputstream(producer, stream);
    // The delay gives the main thread time to be waiting in pop_data when the stream closes.
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        producer->stop(producer);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(consumer->pop_data(stream, &out, 1), 1) << "closed while waiting";
    auto waited = std::chrono::steady_clock::now() - start;
    closer.join();
    // Shows that the close itself wakes the consumer: a wait that merely ran out late would break
    // the limit.
    EXPECT_LT(waited, std::chrono::milliseconds(500));
    EXPECT_EQ(mediahandler_stream_is_closed(stream), 1);

    mh_packet* packet = packetOf(MH_DATATYPE_BYTESTREAM, {1});
    EXPECT_EQ(consumer->push_data(stream, packet), 1) << "a closed stream takes nothing";
    // A refused push leaves the packet with the caller, as a refused output_to_next does.
    mediahandler_packet_release(packet);
    EXPECT_EQ(consumer->push_data(nullptr, nullptr), 0);
    mediahandler_delete(producer);
    mediahandler_delete(consumer);
}

TEST(Mediahandler, StopReleasesWhatIsStillQueued)
{
    mh_element* consumer = bareElement();
    mh_element* producer = bareElement();
    mh_inputstream* stream = nullptr;
    consumer->create_inputstream(consumer, &stream, MH_DATATYPE_BYTESTREAM);
    producer->add_outputstream(producer, stream);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(producer->output_to_next(producer, packetOf(MH_DATATYPE_BYTESTREAM, Bytes(100, 1))), 0);
    // The return is 1 for this bare element, yet the stream is closed and its three packets are
    // released.
    EXPECT_EQ(producer->stop(producer), 1);
    mh_packet* out = nullptr;
    EXPECT_EQ(consumer->pop_data(stream, &out, 0), 1) << "the queue was emptied (the leak checker sees the rest)";
    mediahandler_delete(producer);
    mediahandler_delete(consumer);
}

// A consumer takes what its producers queued in one go, oldest first, and
// its waiting ends with a push, the close of the stream or its own stop.
TEST(Mediahandler, BatchesComeOutInOrderAndWaitingEnds)
{
    mh_element* consumer = bareElement();
    mh_element* producer = bareElement();
    mh_inputstream* stream = nullptr;
    consumer->create_inputstream(consumer, &stream, MH_DATATYPE_BYTESTREAM);
    producer->add_outputstream(producer, stream);
    // Each packet carries its own number as its only byte, so the order can be read back from the
    // data.
    for (uint8_t i = 0; i < 5; ++i)
        EXPECT_EQ(producer->output_to_next(producer, packetOf(MH_DATATYPE_BYTESTREAM, {i})), 0);
    mh_packet* batch[3] = {};
    // Counts on through both batches: 0, 1, 2 from the first and 3, 4 from the second.
    uint8_t next = 0;
    ASSERT_EQ(mediahandler_pop_batch(stream, batch, 3, 0), 3u);
    for (mh_packet* packet : batch) {
        EXPECT_EQ(packet->data[0], next++);
        mediahandler_packet_release(packet);
    }
    // Waiting is allowed here, but only an empty queue makes the call wait. It does not hold out
    // for a third packet to fill the batch.
    ASSERT_EQ(mediahandler_pop_batch(stream, batch, 3, 1), 2u) << "what is left, without waiting";
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(batch[i]->data[0], next++);
        mediahandler_packet_release(batch[i]);
    }
    EXPECT_EQ(mediahandler_pop_batch(stream, batch, 3, 0), 0u) << "empty, no wait";
    // Both calls allow waiting and must still return at once, since no packet could ever be
    // delivered to them.
    EXPECT_EQ(mediahandler_pop_batch(nullptr, batch, 3, 1), 0u);
    EXPECT_EQ(mediahandler_pop_batch(stream, batch, 0, 1), 0u) << "no room";

    // A push wakes the waiting consumer.
    std::thread pusher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        producer->output_to_next(producer, packetOf(MH_DATATYPE_BYTESTREAM, {9}));
    });
    // The queue is empty, so this waits until the other thread pushes and returns with that single
    // packet.
    ASSERT_EQ(mediahandler_pop_batch(stream, batch, 3, 1), 1u);
    EXPECT_EQ(batch[0]->data[0], 9);
    mediahandler_packet_release(batch[0]);
    pusher.join();

    // So does the stop of the consumer, the stream still open.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        consumer->stop(consumer);
    });
    // A result of 0 from a waiting call means that the stream was closed or the consumer stopped,
    // so a consumer's loop can end on it.
    EXPECT_EQ(mediahandler_pop_batch(stream, batch, 3, 1), 0u);
    mh_packet* out = nullptr;
    EXPECT_EQ(consumer->pop_data(stream, &out, 1), 1) << "a stopped consumer does not wait";
    stopper.join();
    // Stopping a consumer does not close its input streams; that is left to the producer, which is
    // stopped next.
    EXPECT_EQ(mediahandler_stream_is_closed(stream), 0);
    producer->stop(producer);
    mediahandler_delete(producer);
    mediahandler_delete(consumer);
}

}
