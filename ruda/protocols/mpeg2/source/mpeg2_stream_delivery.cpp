/*
 * Routes packets through two fixed tables joined by the feed id: demux id and PID select feeds,
 * and each feed's id selects the listeners whose callbacks get the packet. Feeds and listeners
 * register independently, in either order. One mutex guards both tables, so initialisation must
 * come before every call that takes it.
 */
#include "mpeg2_stream_delivery.h"

#include "ruda_debug.h"
#include "ruda_thread.h"

namespace {

struct Feed {
    uint32_t feedId; // 0: free
    int32_t demuxId;
    uint16_t pid;    // 0xFFFF: none
    int16_t references;
};

// Feed id, callback and user pointer together identify an entry when it is removed.
struct Listener {
    uint32_t feedId;
    velk_push_callback callback; // null: free
    void* user;
};

// Feeds are kept packed from the first entry on; listeners are not.
Feed stream_table[MPEG2_STREAM_FEEDS];
// Entries below this index are in use; the next new feed is written at it.
int g_feedsUsed = 0;
Listener forwarding_table[MPEG2_STREAM_LISTENERS];
ruda_mutex_t stream_delivery_lock;

// Needs the lock held and an index below g_feedsUsed. With three feeds, freeing entry 0 copies
// entry 2 there and clears entry 2.
void freeFeedAt(int index)
{
    // The last used entry fills the hole.
    g_feedsUsed--;
    stream_table[index] = stream_table[g_feedsUsed];
    stream_table[g_feedsUsed] = Feed{0, 0, 0xFFFF, 0};
}

void emptyTables()
{
    for (Feed& feed : stream_table)
        feed = Feed{0, 0, 0xFFFF, 0};
    g_feedsUsed = 0;
    for (Listener& listener : forwarding_table)
        listener = Listener{};
}

class Locked {
public:
    Locked() { ruda_mutex_lock(&stream_delivery_lock); }
    ~Locked() { ruda_mutex_unlock(&stream_delivery_lock); }
};

}

extern "C" {

int ruda_mpeg2_stream_init(void)
{
    // A later start of the middleware runs this again: the lock stays.
    if (!stream_delivery_lock.initialised && ruda_mutex_init(&stream_delivery_lock) != RUDA_OK)
        return 1;
    // On a repeated start the data thread may be dispatching, so the tables are emptied under the
    // lock.
    Locked lock;
    emptyTables();
    return 0;
}

int ruda_mpeg2_stream_deinit(void)
{
    return ruda_mutex_destroy(&stream_delivery_lock);
}

int ruda_mpeg2_stream_feed_add(int demux_id, uint32_t feed_id, uint16_t pid)
{
    Locked lock;
    for (int i = 0; i < g_feedsUsed; ++i) {
        Feed& feed = stream_table[i];
        if (feed.feedId == feed_id && feed.pid == pid && feed.demuxId == demux_id) {
            feed.references++;
            return 0;
        }
    }
    // Tested after the search, so a full table still accepts another reference to a feed it holds.
    if (g_feedsUsed == MPEG2_STREAM_FEEDS) {
        ruda_debug_log("stream delivery: no room for feed %u on PID %u", feed_id, pid);
        return 1;
    }
    stream_table[g_feedsUsed++] = Feed{feed_id, demux_id, pid, 1};
    return 0;
}

int ruda_mpeg2_stream_feed_remove(int demux_id, uint32_t feed_id, uint16_t pid)
{
    Locked lock;
    for (int i = 0; i < g_feedsUsed; ++i) {
        Feed& feed = stream_table[i];
        if (feed.feedId == feed_id && feed.pid == pid && feed.demuxId == demux_id) {
            if (--feed.references <= 0)
                freeFeedAt(i);
            // Adding merges equal feeds, so there is no second match to look for.
            break;
        }
    }
    return 0;
}

int ruda_mpeg2_stream_dispatch_packet(int demux_id, uint16_t pid, const uint8_t* packet, int length)
{
    Locked lock;
    for (int i = 0; i < g_feedsUsed; ++i) {
        const Feed& feed = stream_table[i];
        if (feed.pid != pid || feed.demuxId != demux_id)
            continue;
        // Removals leave holes, so the whole table is searched.
        for (const Listener& listener : forwarding_table) {
            if (listener.callback && listener.feedId == feed.feedId)
                listener.callback(packet, length, listener.user);
        }
    }
    return 0;
}

// Equal registrations are not merged: adding one twice means two calls per packet and two
// removals.
int ruda_mpeg2_stream_listener_add(uint32_t feed_id, velk_push_callback callback, void* user)
{
    if (!callback)
        return 1;
    Locked lock;
    for (Listener& listener : forwarding_table) {
        if (!listener.callback) {
            listener = Listener{feed_id, callback, user};
            return 0;
        }
    }
    // Only this registration fails: the players and recordings already
    // listening keep their packets.
    ruda_debug_log("stream delivery: no room for a listener of feed %u", feed_id);
    return 1;
}

int ruda_mpeg2_stream_listener_remove(uint32_t feed_id, velk_push_callback callback, void* user)
{
    Locked lock;
    for (Listener& listener : forwarding_table) {
        if (listener.callback && listener.feedId == feed_id && listener.callback == callback &&
            listener.user == user) {
            listener = Listener{};
            return 0;
        }
    }
    return 1;
}

int ruda_mpeg2_clear_listeners(void)
{
    Locked lock;
    for (Listener& listener : forwarding_table)
        listener = Listener{};
    return 0;
}

int ruda_mpeg2_clear_feeds(void)
{
    Locked lock;
    // References 1, 2, 1 end as a single feed with 1: entries moved in come from the unvisited
    // end, so each loses exactly one reference.
    for (int i = 0; i < g_feedsUsed;) {
        if (--stream_table[i].references <= 0)
            freeFeedAt(i); // the moved entry is looked at next
        else
            ++i;
    }
    return 0;
}

}
