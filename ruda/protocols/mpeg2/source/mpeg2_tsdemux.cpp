#include "mpeg2_tsdemux.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "ruda_debug.h"
#include "ruda_time.h"
#include "ruda_ts.h"

namespace {

constexpr int kPacket = MPEG2_TS_PACKET_SIZE;
constexpr int kSlots = MPEG2_TS_SECTION_SLOTS;
constexpr int kFilters = MPEG2_TS_FILTERS_PER_SLOT;
constexpr int kPesEntries = MPEG2_TS_PES_ENTRIES;
constexpr int kKey = MPEG2_TS_FILTER_BYTES;
constexpr int kNullPid = 0x1FFF;
constexpr int kHighestPid = 0x1FFE;
// The longest section (12-bit length) plus one packet payload.
constexpr int kAssembly = 4098 + 186;
constexpr int kNoCounter = 255;
// Units in a row without a sync byte that count as a lost synchronisation.
constexpr int kLostSync = 3;
// Bytes without synchronisation after which the data is reported.
constexpr long long kUnsyncedReport = 64 * 1024;

struct Filter {
    int32_t demuxId;
    uint8_t match[kKey];
    uint8_t mask[kKey];
    uint8_t mode[kKey];
    void* client;
    int32_t inUse;
    int32_t remaining; // -1 unlimited, 0 none, n more
};

struct Slot {
    int32_t demuxId;
    int32_t continuity; // kNoCounter: the next packet must start a payload unit
    int32_t expected;   // section_length + 3, -1 while not read
    int32_t filterCount;
    Filter filters[kFilters];
    uint8_t buffer[kAssembly];
    int32_t buffered;
};

struct PesEntry {
    int32_t demuxId;
    int32_t bytes;
    time_t taken;
    void* value;
    int32_t filter; // 1: a PES filter is set; 0: the entry only follows the PID
    int32_t references;
    int32_t continuity; // -1: no test
};

// The tables. The PIDs live apart from the big records so that the linear
// searches stay within a few cache lines; per PID, how many slots and entries
// it has, so that the packets of the many PIDs without one (most of a
// multiplex) are passed without a search.
int32_t g_slotPid[kSlots];
Slot g_slots[kSlots];
int32_t g_pesPid[kPesEntries];
PesEntry g_pes[kPesEntries];
uint8_t g_slotsOfPid[kNullPid + 1];
uint8_t g_pesOfPid[kNullPid + 1];
static_assert(kSlots <= 255 && kPesEntries <= 255, "the per-PID counts are bytes");

std::mutex g_sectionLock;
std::mutex g_pesLock;
std::atomic<bool> g_bypass{false};
std::atomic<void*> g_bypassClient{nullptr};
ruda_mpeg2_section_callback g_sectionCallback = nullptr;
ruda_mpeg2_pes_callback g_pesCallback = nullptr;

// Framing state of the data thread. Units are 188, 192 or 204 bytes; the
// packet is the 188 bytes from a unit's sync byte, the rest is passed over.
int g_unit = 0;                            // 0: looking for the sync bytes
uint8_t g_window[4 * RUDA_TS_MAX_UNIT * RUDA_TS_SYNC_RUN / 2]; // bytes kept while looking
int g_windowLength = 0;
uint8_t g_carry[kPacket];                  // the start of a packet cut by the buffer's end
int g_carryLength = 0;
int g_pass = 0;                            // bytes still to pass before the next unit
int g_misses = 0;                          // units in a row without their sync byte
long long g_unsynced = 0;                  // bytes dropped while looking
bool g_unsyncedReported = false;

int pidOf(const uint8_t* packet)
{
    return (packet[1] & 0x1F) << 8 | packet[2];
}

// Moves a table entry from one PID to another (-1: none) in the per-PID
// counts; PIDs out of range are not counted and always searched.
void countPid(uint8_t* counts, int32_t& entryPid, int pid)
{
    if (entryPid >= 0 && entryPid <= kNullPid && counts[entryPid] > 0)
        counts[entryPid]--;
    entryPid = pid;
    if (pid >= 0 && pid <= kNullPid)
        counts[pid]++;
}

bool mayHaveEntry(const uint8_t* counts, int pid)
{
    return pid < 0 || pid > kNullPid || counts[pid] != 0;
}

// Section slots (called with the section lock held).

void emptyAssembly(Slot& slot)
{
    slot.buffered = 0;
    slot.expected = -1;
}

void freeSlot(int index)
{
    countPid(g_slotsOfPid, g_slotPid[index], -1);
    Slot& slot = g_slots[index];
    slot.demuxId = 0;
    slot.continuity = kNoCounter;
    slot.filterCount = 0;
    std::memset(slot.filters, 0, sizeof slot.filters);
    emptyAssembly(slot);
}

int findSlot(int demuxId, int pid)
{
    if (!mayHaveEntry(g_slotsOfPid, pid))
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (g_slotPid[i] == pid && g_slots[i].demuxId == demuxId)
            return i;
    }
    return -1;
}

int takeSlot(int demuxId, int pid)
{
    for (int i = 0; i < kSlots; ++i) {
        if (g_slotPid[i] == -1) {
            freeSlot(i);
            countPid(g_slotsOfPid, g_slotPid[i], pid);
            g_slots[i].demuxId = demuxId;
            return i;
        }
    }
    return -1;
}

// PES entries (called with the PES lock held).

void freePesEntry(int index)
{
    countPid(g_pesOfPid, g_pesPid[index], -1);
    g_pes[index] = PesEntry{};
    g_pes[index].continuity = -1;
}

int findPes(int demuxId, int pid)
{
    if (!mayHaveEntry(g_pesOfPid, pid))
        return -1;
    for (int i = 0; i < kPesEntries; ++i) {
        if (g_pesPid[i] == pid && g_pes[i].demuxId == demuxId)
            return i;
    }
    return -1;
}

int findPesByPid(int pid)
{
    if (!mayHaveEntry(g_pesOfPid, pid))
        return -1;
    for (int i = 0; i < kPesEntries; ++i) {
        if (g_pesPid[i] == pid)
            return i;
    }
    return -1;
}

int takePes(int demuxId, int pid)
{
    for (int i = 0; i < kPesEntries; ++i) {
        if (g_pesPid[i] == -1) {
            freePesEntry(i);
            countPid(g_pesOfPid, g_pesPid[i], pid);
            g_pes[i].demuxId = demuxId;
            ruda_time_get_system_time(&g_pes[i].taken);
            return i;
        }
    }
    return -1;
}

bool pesFilterSet(int demuxId, int pid)
{
    int index = findPes(demuxId, pid);
    return index >= 0 && g_pes[index].filter;
}

void deliverPes(int index, int demuxId, int pid, const uint8_t* packet)
{
    PesEntry& entry = g_pes[index];
    if (entry.filter && entry.demuxId == demuxId && g_pesCallback) {
        g_pesCallback(demuxId, static_cast<uint16_t>(pid), packet, kPacket, entry.value);
        entry.bytes += kPacket;
    }
}

// Sections.

bool matches(const Filter& filter, const uint8_t key[kKey])
{
    for (int i = 0; i < kKey; ++i) {
        bool differs = ((key[i] ^ filter.match[i]) & filter.mask[i]) != 0;
        if (differs != (filter.mode[i] != 0))
            return false;
    }
    return true;
}

void deliverSection(Slot& slot, int demuxId, int pid, const uint8_t* section, int length)
{
    if (length > MPEG2_TS_MAX_SECTION || section[0] == 0xFF)
        return;
    if (!ruda_ts_section_crc_ok(section, static_cast<size_t>(length)))
        return;
    if (g_bypass.load()) {
        void* client = g_bypassClient.load();
        if (g_sectionCallback && client)
            g_sectionCallback(demuxId, static_cast<uint16_t>(pid), section, length, client);
        return;
    }
    // The key skips the two length bytes.
    uint8_t key[kKey] = {};
    key[0] = section[0];
    for (int i = 1; i < kKey && i + 2 < length; ++i)
        key[i] = section[i + 2];
    for (Filter& filter : slot.filters) {
        if (!filter.inUse || filter.demuxId != demuxId || !matches(filter, key))
            continue;
        if (filter.remaining != 0 && g_sectionCallback && filter.client) {
            g_sectionCallback(demuxId, static_cast<uint16_t>(pid), section, length, filter.client);
            if (filter.remaining > 0)
                filter.remaining--;
        }
        return;
    }
}

void completeSection(Slot& slot, int demuxId, int pid)
{
    deliverSection(slot, demuxId, pid, slot.buffer, slot.expected);
    emptyAssembly(slot);
}

int sectionLength(const uint8_t* bytes)
{
    return ((bytes[1] & 0x0F) << 8 | bytes[2]) + 3;
}

// Parses the sections that start at offset; a section that runs past the
// packet waits in the slot for the next packets.
void storeNextSection(Slot& slot, int demuxId, int pid, const uint8_t* packet, int offset)
{
    while (offset < kPacket && packet[offset] != 0xFF) {
        int rest = kPacket - offset;
        std::memcpy(slot.buffer, packet + offset, rest);
        slot.buffered = rest;
        slot.expected = -1;
        if (rest < 4)
            return;
        slot.expected = sectionLength(slot.buffer);
        if (slot.expected > rest)
            return;
        offset += slot.expected;
        completeSection(slot, demuxId, pid);
    }
    if (offset < kPacket) {
        // Stuffing: the next section begins with a payload unit start.
        emptyAssembly(slot);
        slot.continuity = kNoCounter;
    }
}

void appendToSection(Slot& slot, const uint8_t* bytes, int count)
{
    std::memcpy(slot.buffer + slot.buffered, bytes, count);
    slot.buffered += count;
    if (slot.expected < 0 && slot.buffered > 3)
        slot.expected = sectionLength(slot.buffer);
}

void handleSectionPacket(int slotIndex, int demuxId, int pid, const uint8_t* packet, bool unitStart,
                         int headerLength, int continuity)
{
    Slot& slot = g_slots[slotIndex];
    if (slot.continuity == kNoCounter) {
        if (!unitStart || headerLength + packet[headerLength] + 1 > kPacket - 1)
            return;
        slot.continuity = continuity;
    } else {
        if (continuity != ((slot.continuity + 1) & 0x0F)) {
            slot.continuity = kNoCounter;
            emptyAssembly(slot);
        }
        slot.continuity = continuity;
    }

    if (unitStart) {
        int pointer = packet[headerLength];
        int after = headerLength + 1;
        int available = kPacket - after;
        if (slot.buffered == 0) {
            storeNextSection(slot, demuxId, pid, packet, after + pointer);
            return;
        }
        if (slot.expected >= 0) {
            int missing = slot.expected - slot.buffered;
            if (missing < available) {
                appendToSection(slot, packet + after, missing);
                completeSection(slot, demuxId, pid);
                storeNextSection(slot, demuxId, pid, packet, after + missing);
                return;
            }
            // The section cannot end here: give it up and find the next one
            // through the pointer field.
            emptyAssembly(slot);
        } else {
            // The section's header was cut by the packet boundary: the pointer
            // field counts the bytes that finish it.
            int count = std::min(pointer, available);
            appendToSection(slot, packet + after, count);
            if (slot.expected >= 0 && slot.buffered >= slot.expected)
                completeSection(slot, demuxId, pid);
            emptyAssembly(slot);
        }
        storeNextSection(slot, demuxId, pid, packet, after + pointer);
        return;
    }

    if (slot.buffered == 0)
        return;
    appendToSection(slot, packet + headerLength, kPacket - headerLength);
    if (slot.expected >= 0 && slot.buffered >= slot.expected) {
        completeSection(slot, demuxId, pid);
        // A section that ends without a payload unit start is followed by
        // stuffing only.
        slot.continuity = kNoCounter;
    }
}

// Runs on the data thread with the section lock held.
void handlePacket(int demuxId, const uint8_t* packet)
{
    if (packet[1] & 0x80)
        return; // transport error indicator
    bool unitStart = packet[1] & 0x40;
    int pid = pidOf(packet);
    int adaptation = packet[3] >> 4 & 0x03;
    int continuity = packet[3] & 0x0F;
    int headerLength = adaptation == 3 ? 5 + packet[4] : 4;
    if (headerLength > kPacket - 1)
        return;
    bool bypass = g_bypass.load();

    if (adaptation == 2) {
        {
            // A PID that carries only a clock still reaches its PES filter.
            std::lock_guard<std::mutex> pesLock(g_pesLock);
            int index = findPes(demuxId, pid);
            if (index >= 0)
                deliverPes(index, demuxId, pid, packet);
        }
        if (pid > kHighestPid)
            return;
        int index = findSlot(demuxId, pid);
        if (index < 0 && bypass)
            index = takeSlot(demuxId, pid);
        if (index < 0)
            return;
        Slot& slot = g_slots[index];
        if (slot.continuity != kNoCounter && slot.continuity != continuity) {
            emptyAssembly(slot);
            slot.continuity = continuity;
        }
        return;
    }

    const uint8_t* payload = packet + headerLength;
    int payloadLength = kPacket - headerLength;
    {
        std::lock_guard<std::mutex> pesLock(g_pesLock);
        // Only a payload unit start begins a PES packet: a section's or a
        // PES packet's continuation may begin with 00 00 01 too.
        if (unitStart && payloadLength >= 3 && payload[0] == 0 && payload[1] == 0 && payload[2] == 1) {
            int index = findPes(demuxId, pid);
            if (index < 0)
                index = takePes(demuxId, pid);
            if (index >= 0) {
                g_pes[index].continuity = continuity;
                deliverPes(index, demuxId, pid, packet);
            }
            return;
        }
        int index = findPesByPid(pid);
        if (index >= 0) {
            PesEntry& entry = g_pes[index];
            if (entry.continuity == -1) {
                deliverPes(index, demuxId, pid, packet);
            } else if (continuity == ((entry.continuity + 1) & 0x0F)) {
                entry.continuity = continuity;
                deliverPes(index, demuxId, pid, packet);
            } else {
                entry.continuity = -1;
            }
        }
    }

    if (pid > kHighestPid)
        return;
    int index = findSlot(demuxId, pid);
    if (index < 0 && bypass)
        index = takeSlot(demuxId, pid);
    if (index < 0)
        return;
    handleSectionPacket(index, demuxId, pid, packet, unitStart, headerLength, continuity);
}

void handleLocked(int demuxId, const uint8_t* packet)
{
    std::lock_guard<std::mutex> lock(g_sectionLock);
    handlePacket(demuxId, packet);
}

void freeEverything()
{
    for (int i = 0; i < kSlots; ++i)
        freeSlot(i);
    for (int i = 0; i < kPesEntries; ++i)
        freePesEntry(i);
    std::memset(g_slotsOfPid, 0, sizeof g_slotsOfPid);
    std::memset(g_pesOfPid, 0, sizeof g_pesOfPid);
}

// No PID has a slot or an entry before the first init.
struct FreeTablesAtStart {
    FreeTablesAtStart() { freeEverything(); }
} g_freeTablesAtStart;

void resetFraming()
{
    g_unit = 0;
    g_windowLength = 0;
    g_carryLength = 0;
    g_pass = 0;
    g_misses = 0;
    g_unsynced = 0;
    g_unsyncedReported = false;
}

// One unit's packet; false when it lacks its sync byte.
bool handleUnit(int demuxId, const uint8_t* packet)
{
    if (packet[0] != 0x47)
        return ++g_misses < kLostSync;
    g_misses = 0;
    if (pidOf(packet) != kNullPid)
        handleLocked(demuxId, packet);
    return true;
}

// With the unit size known: handles the packets of the bytes and answers how
// many it took; fewer than length when the synchronisation was lost, the rest
// then being looked through again.
int frameSynced(int demuxId, const uint8_t* bytes, int length)
{
    int at = std::min(g_pass, length);
    g_pass -= at;
    if (g_carryLength > 0 && at < length) {
        int take = std::min(kPacket - g_carryLength, length - at);
        std::memcpy(g_carry + g_carryLength, bytes + at, take);
        g_carryLength += take;
        at += take;
        if (g_carryLength < kPacket)
            return at;
        g_carryLength = 0;
        g_pass = g_unit - kPacket;
        if (!handleUnit(demuxId, g_carry)) {
            // The carried bytes are looked through again with the rest.
            g_unit = 0;
            g_pass = 0;
            std::memcpy(g_window, g_carry, kPacket);
            g_windowLength = kPacket;
            return at;
        }
        int passed = std::min(g_pass, length - at);
        g_pass -= passed;
        at += passed;
    }
    while (length - at >= kPacket) {
        if (!handleUnit(demuxId, bytes + at)) {
            g_unit = 0;
            g_pass = 0;
            return at;
        }
        int step = std::min(g_unit, length - at);
        g_pass = g_unit - step;
        at += step;
    }
    if (at < length && g_pass == 0) {
        g_carryLength = length - at;
        std::memcpy(g_carry, bytes + at, g_carryLength);
        at = length;
    }
    return at;
}

void frame(int demuxId, const uint8_t* bytes, int length);

// Looks for the unit size in the window. The units that confirm it are
// handled too: a stream is delivered from its first packet.
void lookForSync(int demuxId)
{
    size_t at = 0;
    size_t unit = 0;
    if (!ruda_ts_find_sync(g_window, static_cast<size_t>(g_windowLength), &at, &unit)) {
        g_unsynced += static_cast<long long>(at);
        if (g_unsynced >= kUnsyncedReport && !g_unsyncedReported) {
            g_unsyncedReported = true;
            ruda_debug_log("mpeg2 demux: no sync bytes at 188, 192 or 204 bytes apart in %lld bytes", g_unsynced);
        }
        std::memmove(g_window, g_window + at, static_cast<size_t>(g_windowLength) - at);
        g_windowLength -= static_cast<int>(at);
        return;
    }
    g_unsynced = 0;
    g_unsyncedReported = false;
    g_unit = static_cast<int>(unit);
    g_misses = 0;
    g_carryLength = 0;
    int first = static_cast<int>(at);
    // The window from the first sync byte goes round again (it may hold a
    // lost sync too).
    uint8_t rest[sizeof g_window];
    int count = g_windowLength - first;
    std::memcpy(rest, g_window + first, static_cast<size_t>(count));
    g_windowLength = 0;
    g_pass = 0;
    frame(demuxId, rest, count);
}

void frame(int demuxId, const uint8_t* bytes, int length)
{
    int at = 0;
    while (at < length) {
        if (g_unit > 0) {
            at += frameSynced(demuxId, bytes + at, length - at);
            continue;
        }
        int room = static_cast<int>(sizeof g_window) - g_windowLength;
        int take = std::min(room, length - at);
        std::memcpy(g_window + g_windowLength, bytes + at, static_cast<size_t>(take));
        g_windowLength += take;
        at += take;
        lookForSync(demuxId);
    }
}

bool sameKey(const Filter& filter, const uint8_t* match, const uint8_t* mask, const uint8_t* mode)
{
    return std::memcmp(filter.match, match, kKey) == 0 && std::memcmp(filter.mask, mask, kKey) == 0 &&
           std::memcmp(filter.mode, mode, kKey) == 0;
}

}

extern "C" {

int ruda_mpeg2_ts_init(ruda_mpeg2_section_callback section_callback, ruda_mpeg2_pes_callback pes_callback)
{
    std::lock_guard<std::mutex> lock(g_sectionLock);
    std::lock_guard<std::mutex> pesLock(g_pesLock);
    freeEverything();
    g_bypass = false;
    g_bypassClient = nullptr;
    g_sectionCallback = section_callback;
    g_pesCallback = pes_callback;
    resetFraming();
    return 0;
}

int ruda_mpeg2_ts_handle_buffer(int demux_id, const uint8_t* bytes, int length)
{
    if (!bytes)
        return 1;
    if (length > 0)
        frame(demux_id, bytes, length);
    return 0;
}

int ruda_mpeg2_ts_add_section_filter(int demux_id, int pid, const uint8_t match[16], const uint8_t mask[16],
                                     const uint8_t mode[16], int remaining, void* client)
{
    if (!client || !match || !mask || !mode)
        return -1;
    if (pid == MPEG2_TS_ALL_PIDS) {
        g_bypassClient = client;
        g_bypass = true;
        return 1;
    }
    if (pid < 0 || pid > kHighestPid)
        return -1;
    std::lock_guard<std::mutex> lock(g_sectionLock);
    int index = findSlot(demux_id, pid);
    if (index < 0)
        index = takeSlot(demux_id, pid);
    if (index < 0)
        return -1;
    Slot& slot = g_slots[index];
    Filter* chosen = nullptr;
    for (Filter& filter : slot.filters) {
        if (filter.inUse && filter.demuxId == demux_id && sameKey(filter, match, mask, mode)) {
            chosen = &filter;
            break;
        }
    }
    if (!chosen) {
        for (Filter& filter : slot.filters) {
            if (!filter.inUse) {
                chosen = &filter;
                break;
            }
        }
    }
    if (!chosen)
        return -1;
    std::memcpy(chosen->match, match, kKey);
    std::memcpy(chosen->mask, mask, kKey);
    std::memcpy(chosen->mode, mode, kKey);
    chosen->client = client;
    chosen->remaining = remaining;
    chosen->demuxId = demux_id;
    chosen->inUse = 1;
    slot.filterCount++;
    std::lock_guard<std::mutex> pesLock(g_pesLock);
    return slot.filterCount + (pesFilterSet(demux_id, pid) ? 1 : 0);
}

int ruda_mpeg2_ts_remove_section_filter(int demux_id, int pid, const uint8_t match[16], const uint8_t mask[16],
                                        const uint8_t mode[16])
{
    std::lock_guard<std::mutex> lock(g_sectionLock);
    if (pid == MPEG2_TS_ALL_PIDS) {
        // Under the lock, so that no section is still on its way to the
        // client once this returns.
        g_bypass = false;
        g_bypassClient = nullptr;
        return 0;
    }
    if (pid < 0 || pid > kHighestPid || !match || !mask || !mode)
        return -1;
    int index = findSlot(demux_id, pid);
    if (index < 0 && g_bypass.load())
        index = takeSlot(demux_id, pid);
    if (index < 0)
        return -1;
    Slot& slot = g_slots[index];
    for (Filter& filter : slot.filters) {
        if (!filter.inUse || filter.demuxId != demux_id || !sameKey(filter, match, mask, mode))
            continue;
        filter = Filter{};
        slot.filterCount--;
        int left = slot.filterCount;
        if (left <= 0)
            freeSlot(index);
        std::lock_guard<std::mutex> pesLock(g_pesLock);
        return std::max(left, 0) + (pesFilterSet(demux_id, pid) ? 1 : 0);
    }
    return -1;
}

int ruda_mpeg2_ts_add_pes_filter(int demux_id, int pid, void* value)
{
    std::lock_guard<std::mutex> lock(g_sectionLock);
    std::lock_guard<std::mutex> pesLock(g_pesLock);
    int index = findPes(demux_id, pid);
    if (index < 0)
        index = takePes(demux_id, pid);
    if (index < 0)
        return -1;
    PesEntry& entry = g_pes[index];
    int result = entry.filter ? 2 : 1;
    entry.value = value;
    entry.demuxId = demux_id;
    entry.filter = 1;
    entry.references++;
    return result + (g_bypass.load() || findSlot(demux_id, pid) >= 0 ? 1 : 0);
}

int ruda_mpeg2_ts_remove_pes_filter(int demux_id, int pid, int* remaining)
{
    std::lock_guard<std::mutex> lock(g_sectionLock);
    std::lock_guard<std::mutex> pesLock(g_pesLock);
    int index = findPes(demux_id, pid);
    if (index < 0 || !g_pes[index].filter) {
        if (remaining)
            *remaining = -1;
        return 1;
    }
    PesEntry& entry = g_pes[index];
    entry.references--;
    int left = entry.references;
    if (left <= 0) {
        freePesEntry(index);
        left = g_bypass.load() || findSlot(demux_id, pid) >= 0 ? 1 : 0;
    }
    if (remaining)
        *remaining = left;
    return 0;
}

int ruda_mpeg2_ts_remove_all(void)
{
    std::lock_guard<std::mutex> lock(g_sectionLock);
    std::lock_guard<std::mutex> pesLock(g_pesLock);
    freeEverything();
    return 0;
}

int ruda_mpeg2_ts_reset(int demux_id)
{
    std::lock_guard<std::mutex> lock(g_sectionLock);
    std::lock_guard<std::mutex> pesLock(g_pesLock);
    for (int i = 0; i < kSlots; ++i) {
        if (g_slotPid[i] != -1 && g_slots[i].demuxId == demux_id)
            freeSlot(i);
    }
    for (int i = 0; i < kPesEntries; ++i) {
        if (g_pesPid[i] != -1 && g_pes[i].demuxId == demux_id && !g_pes[i].filter)
            freePesEntry(i);
    }
    return 0;
}

}
