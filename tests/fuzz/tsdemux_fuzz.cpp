// Fuzz target of the demultiplexer and the stream delivery. The first bytes
// choose the filters and the chunk size; the rest is the transport stream.
// Layout: flags (bit 0: all-sections bypass), filter count, per filter
// {PID high, PID low, match, mask, mode}, PES PID count, per PID {high, low},
// chunk size byte, then the stream.
#include <cstddef>
#include <cstdint>

#include "mpeg2_stream_delivery.h"
#include "mpeg2_tsdemux.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
};

int g_client;
uint32_t g_checksum;

void onSection(int, uint16_t, const uint8_t* section, int length, void*)
{
    if (length < 3 || length > MPEG2_TS_MAX_SECTION)
        __builtin_trap();
    for (int i = 0; i < length; ++i)
        g_checksum += section[i];
}

void onPes(int demux, uint16_t pid, const uint8_t* packet, int length, void*)
{
    ruda_mpeg2_stream_dispatch_packet(demux, pid, packet, length);
}

void onPacket(const uint8_t* packet, int length, void*)
{
    if (length != MPEG2_TS_PACKET_SIZE || packet[0] != 0x47)
        __builtin_trap();
    g_checksum += packet[length - 1];
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = ruda_mpeg2_stream_init() == 0;
    (void)ready;
    Reader in{data, size};
    ruda_mpeg2_ts_init(onSection, onPes);
    ruda_mpeg2_clear_listeners();
    ruda_mpeg2_clear_feeds();
    uint8_t key[16] = {};
    if (in.byte() & 1)
        ruda_mpeg2_ts_add_section_filter(0, MPEG2_TS_ALL_PIDS, key, key, key, -1, &g_client);
    int filters = in.byte() % 8;
    for (int i = 0; i < filters; ++i) {
        int pid = (in.byte() << 8 | in.byte()) & 0x1FFF;
        uint8_t match[16] = {in.byte()}, mask[16] = {in.byte()}, mode[16] = {in.byte()};
        ruda_mpeg2_ts_add_section_filter(0, pid, match, mask, mode, -1, &g_client);
    }
    int pids = in.byte() % 8;
    for (int i = 0; i < pids; ++i) {
        int pid = (in.byte() << 8 | in.byte()) & 0x1FFF;
        ruda_mpeg2_ts_add_pes_filter(0, pid, nullptr);
        ruda_mpeg2_stream_feed_add(0, static_cast<uint32_t>(i + 1), static_cast<uint16_t>(pid));
        ruda_mpeg2_stream_listener_add(static_cast<uint32_t>(i + 1), onPacket, nullptr);
    }
    size_t chunk = in.byte();
    chunk = chunk == 0 ? size : chunk * 7;
    for (size_t at = in.at; at < size; at += chunk) {
        size_t piece = size - at < chunk ? size - at : chunk;
        ruda_mpeg2_ts_handle_buffer(0, data + at, static_cast<int>(piece));
    }
    ruda_mpeg2_ts_remove_all();
    return 0;
}
