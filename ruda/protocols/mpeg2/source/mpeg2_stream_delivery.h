/* Stream delivery: hands each transport-stream packet of an elementary
 * stream to the listeners of every feed on its PID. One process-wide
 * instance of static tables. */
#ifndef MPEG2_STREAM_DELIVERY_H
#define MPEG2_STREAM_DELIVERY_H

#include "velk_interface.h"

RUDA_EXTERN_C_BEGIN

#define MPEG2_STREAM_FEEDS 50
#define MPEG2_STREAM_LISTENERS 50

/* Makes the delivery lock and empties both tables; 1 when the lock fails. */
int ruda_mpeg2_stream_init(void);
int ruda_mpeg2_stream_deinit(void);
/* A feed (feed id on a PID); adding an equal feed counts one more reference.
 * 1 when the table is full. */
int ruda_mpeg2_stream_feed_add(int demux_id, uint32_t feed_id, uint16_t pid);
/* Drops one reference; the last one frees the entry (the last feed moves
 * into its place). A feed not in the table is ignored. */
int ruda_mpeg2_stream_feed_remove(int demux_id, uint32_t feed_id, uint16_t pid);
/* Calls every listener of every feed on the PID with the packet, on the
 * calling (data) thread under the delivery lock. */
int ruda_mpeg2_stream_dispatch_packet(int demux_id, uint16_t pid, const uint8_t* packet, int length);
/* A listener of a feed id (the feed may come later). 1 when the table is
 * full: that call is refused and the other listeners stay. */
int ruda_mpeg2_stream_listener_add(uint32_t feed_id, velk_push_callback callback, void* user);
/* Removes the first equal entry; 1 when there is none. */
int ruda_mpeg2_stream_listener_remove(uint32_t feed_id, velk_push_callback callback, void* user);
int ruda_mpeg2_clear_listeners(void);
/* Drops one reference of every feed. */
int ruda_mpeg2_clear_feeds(void);

RUDA_EXTERN_C_END

#endif
