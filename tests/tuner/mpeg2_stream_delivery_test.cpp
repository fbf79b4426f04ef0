/*
 * Checks the table that links PIDs to feeds and feeds to listeners, by dispatching one packet and
 * reading back who was called. Each listener callback appends "name:first byte/length" to a shared
 * Heard, and dispatch() empties that list first, so a result covers a single packet. The tables
 * live in the module rather than in the fixture, and a test may end with entries still in place,
 * so the tests depend on the init call in SetUp for an empty start.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "mpeg2_stream_delivery.h"

namespace {

struct Heard {
    std::vector<std::string> calls;
};

struct Listener {
    Heard* heard;
    std::string name;
};

void onPacket(const uint8_t* packet, int length, void* user)
{
    // The user pointer brings back the listener given at registration. The sync byte 0x47 prints
    // as 71, so a full packet for "video" is recorded as "video:71/188".
    auto* listener = static_cast<Listener*>(user);
    listener->heard->calls.push_back(listener->name + ":" + std::to_string(packet[0]) + "/" + std::to_string(length));
}

const uint8_t kPacket[188] = {0x47};

class Mpeg2StreamDelivery : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ruda_mpeg2_stream_init(), 0); }
    std::vector<std::string> dispatch(uint16_t pid)
    {
        heard.calls.clear();
        ruda_mpeg2_stream_dispatch_packet(0, pid, kPacket, 188);
        return heard.calls;
    }
    Heard heard;
};

TEST_F(Mpeg2StreamDelivery, ListenersHearTheFeedsOfThePacketsPid)
{
    Listener video{&heard, "video"}, audio{&heard, "audio"}, early{&heard, "early"};
    ruda_mpeg2_stream_listener_add(7, onPacket, &early); // before its feed exists
    ruda_mpeg2_stream_feed_add(0, 5, 0x111);
    ruda_mpeg2_stream_feed_add(0, 6, 0x111); // a second feed on the same PID
    ruda_mpeg2_stream_feed_add(0, 7, 0x112);
    ruda_mpeg2_stream_listener_add(5, onPacket, &video);
    ruda_mpeg2_stream_listener_add(6, onPacket, &audio);

    EXPECT_EQ(dispatch(0x111), (std::vector<std::string>{"video:71/188", "audio:71/188"}));
    EXPECT_EQ(dispatch(0x112), (std::vector<std::string>{"early:71/188"}));
    EXPECT_TRUE(dispatch(0x113).empty()) << "a PID without a feed reaches nobody";
    // Removal has to match the feed as well as the user pointer: audio listens on feed 6, so
    // asking for it on feed 5 returns 1 and leaves it in place.
    EXPECT_EQ(ruda_mpeg2_stream_listener_remove(5, onPacket, &audio), 1) << "never added";
    EXPECT_EQ(ruda_mpeg2_stream_listener_remove(5, onPacket, &video), 0);
    EXPECT_EQ(dispatch(0x111), (std::vector<std::string>{"audio:71/188"}));
}

TEST_F(Mpeg2StreamDelivery, FeedsAreCountedAndTheLastOneFillsAHole)
{
    Listener a{&heard, "a"}, b{&heard, "b"}, c{&heard, "c"};
    ruda_mpeg2_stream_listener_add(1, onPacket, &a);
    ruda_mpeg2_stream_listener_add(2, onPacket, &b);
    ruda_mpeg2_stream_listener_add(3, onPacket, &c);
    ruda_mpeg2_stream_feed_add(0, 1, 0x100);
    ruda_mpeg2_stream_feed_add(0, 1, 0x100);
    ruda_mpeg2_stream_feed_add(0, 2, 0x100);
    ruda_mpeg2_stream_feed_add(0, 3, 0x100);
    EXPECT_EQ(dispatch(0x100), (std::vector<std::string>{"a:71/188", "b:71/188", "c:71/188"}));
    ruda_mpeg2_stream_feed_remove(0, 1, 0x100);
    EXPECT_EQ(dispatch(0x100).size(), 3u) << "one reference is left";
    // The second removal drops the last reference to feed 1. Feeds 1, 2, 3 become 3, 2, and the
    // calls follow the order of the feeds, not the order in which the listeners were added.
    ruda_mpeg2_stream_feed_remove(0, 1, 0x100);
    EXPECT_EQ(dispatch(0x100), (std::vector<std::string>{"c:71/188", "b:71/188"})) << "the last feed took the hole";
    ruda_mpeg2_stream_feed_remove(0, 9, 0x100); // not there: ignored
    EXPECT_EQ(dispatch(0x100).size(), 2u);
    ruda_mpeg2_clear_feeds();
    EXPECT_TRUE(dispatch(0x100).empty());
}

TEST_F(Mpeg2StreamDelivery, AFullListenerTableRefusesOnlyTheNewListener)
{
    LogCapture log;
    // The vector gets its full size here and does not grow, so the element addresses registered
    // below stay valid.
    std::vector<Listener> listeners(MPEG2_STREAM_LISTENERS + 1, Listener{&heard, "l"});
    ruda_mpeg2_stream_feed_add(0, 1, 0x100);
    for (int i = 0; i < MPEG2_STREAM_LISTENERS; ++i)
        ASSERT_EQ(ruda_mpeg2_stream_listener_add(1, onPacket, &listeners[i]), 0);
    EXPECT_EQ(ruda_mpeg2_stream_listener_add(1, onPacket, &listeners.back()), 1);
    EXPECT_TRUE(log.contains("no room for a listener"));
    EXPECT_EQ(dispatch(0x100).size(), static_cast<size_t>(MPEG2_STREAM_LISTENERS)) << "everybody else still listens";
    ruda_mpeg2_stream_listener_remove(1, onPacket, &listeners[0]);
    EXPECT_EQ(ruda_mpeg2_stream_listener_add(1, onPacket, &listeners.back()), 0) << "a freed entry is taken";
    ruda_mpeg2_clear_listeners();
    EXPECT_TRUE(dispatch(0x100).empty());

    // Feed 1 still holds an entry, and the loop below needs the whole table to itself.
    ruda_mpeg2_clear_feeds();
    for (int i = 0; i < MPEG2_STREAM_FEEDS; ++i)
        ASSERT_EQ(ruda_mpeg2_stream_feed_add(0, 100 + i, 0x200), 0);
    EXPECT_EQ(ruda_mpeg2_stream_feed_add(0, 999, 0x200), 1);
}

}
