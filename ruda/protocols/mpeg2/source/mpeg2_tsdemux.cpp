#include "mpeg2_tsdemux.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "ruda_debug.h"
#include "ruda_time.h"
#include "ruda_ts.h"

namespace {

constexpr int kPacket = MPEG2_TS_PACKET_SIZE;
constexpr int kSlots = MPEG2_TS_SECTION_SLOTS;
constexpr int kFilters = MPEG2_TS_FILTERS_PER_SLOT;
constexpr int kPesEntries = MPEG2_TS_PES_ENTRIES;
constexpr int kKey = MPEG2_TS_FILTER_BYTES;
constexpr int kNullPid = RUDA_TS_NULL_PID;
constexpr int kHighestPid = 0x1FFE;
// The longest section (12-bit length) plus one packet payload.
constexpr int kAssembly = 4098 + 186;
constexpr int kNoCounter = 255;
// Units in a row without a sync byte that count as a lost synchronisation.
constexpr int kLostSync = 3;
// Bytes without synchronisation after which the data is reported.
constexpr long long kUnsyncedReport = 64 * 1024;

struct Filter {
    uint8_t match[kKey];
    uint8_t mask[kKey];
    uint8_t mode[kKey];
    void* client;
    int32_t inUse;
    int32_t remaining; // -1 unlimited, 0 none, n more
};

struct Slot {
    int32_t continuity; // kNoCounter: the next packet must start a payload unit
    int32_t expected;   // section_length + 3, -1 while not read
    int32_t filterCount;
    Filter filters[kFilters];
    uint8_t buffer[kAssembly];
    int32_t buffered;
};

struct PesEntry {
    int32_t bytes;
    time_t taken;
    void* value;
    int32_t filter; // 1: a PES filter is set; 0: the entry only follows the PID
    int32_t references;
    int32_t continuity; // -1: no test
};

bool matches(const Filter& filter, const uint8_t key[kKey])
{
    for (int i = 0; i < kKey; ++i) {
        bool differs = ((key[i] ^ filter.match[i]) & filter.mask[i]) != 0;
        if (differs != (filter.mode[i] != 0))
            return false;
    }
    return true;
}

bool sameKey(const Filter& filter, const uint8_t* match, const uint8_t* mask, const uint8_t* mode)
{
    return std::memcmp(filter.match, match, kKey) == 0 && std::memcmp(filter.mask, mask, kKey) == 0 &&
           std::memcmp(filter.mode, mode, kKey) == 0;
}

int sectionLength(const uint8_t* bytes)
{
    return ((bytes[1] & 0x0F) << 8 | bytes[2]) + 3;
}

void emptyAssembly(Slot& slot)
{
    slot.buffered = 0;
    slot.expected = -1;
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

// One demultiplexer: its section slots and PES entries, its bypass and the
// framing of its stream. Made on the first call that names its id; the
// packet path allocates nothing.
class Demux {
public:
    Demux(int id, ruda_mpeg2_section_callback sectionCallback, ruda_mpeg2_pes_callback pesCallback)
        : m_id(id), m_sectionCallback(sectionCallback), m_pesCallback(pesCallback)
    {
        freeEverything();
    }
    Demux(const Demux&) = delete;
    Demux& operator=(const Demux&) = delete;

    int id() const { return m_id; }

    // Empties every table, turns the bypass off, forgets the framing and
    // takes the callbacks.
    void init(ruda_mpeg2_section_callback sectionCallback, ruda_mpeg2_pes_callback pesCallback)
    {
        std::lock_guard<std::mutex> lock(m_sectionLock);
        std::lock_guard<std::mutex> pesLock(m_pesLock);
        freeEverything();
        m_bypass = false;
        m_bypassClient = nullptr;
        m_sectionCallback = sectionCallback;
        m_pesCallback = pesCallback;
        resetFraming();
    }

    void removeAll()
    {
        std::lock_guard<std::mutex> lock(m_sectionLock);
        std::lock_guard<std::mutex> pesLock(m_pesLock);
        freeEverything();
    }

    void reset()
    {
        std::lock_guard<std::mutex> lock(m_sectionLock);
        std::lock_guard<std::mutex> pesLock(m_pesLock);
        for (int i = 0; i < kSlots; ++i) {
            if (m_slotPid[i] != -1)
                freeSlot(i);
        }
        for (int i = 0; i < kPesEntries; ++i) {
            if (m_pesPid[i] != -1 && !m_pes[i].filter)
                freePesEntry(i);
        }
    }

    // Runs on the data thread.
    void handleBuffer(const uint8_t* bytes, int length) { frame(bytes, length); }

    int addSectionFilter(int pid, const uint8_t* match, const uint8_t* mask, const uint8_t* mode, int remaining,
                         void* client);
    int removeSectionFilter(int pid, const uint8_t* match, const uint8_t* mask, const uint8_t* mode);
    int addPesFilter(int pid, void* value);
    int removePesFilter(int pid, int* remaining);

private:
    // Section slots (called with the section lock held).
    void freeSlot(int index);
    int findSlot(int pid);
    int takeSlot(int pid);
    // PES entries (called with the PES lock held).
    void freePesEntry(int index);
    int findPes(int pid);
    int takePes(int pid);
    bool pesFilterSet(int pid);
    void deliverPes(int index, int pid, const uint8_t* packet);
    void freeEverything();

    // Sections and packets (called with the section lock held).
    void deliverSection(Slot& slot, int pid, const uint8_t* section, int length);
    void completeSection(Slot& slot, int pid);
    void storeNextSection(Slot& slot, int pid, const uint8_t* packet, int offset);
    void handleSectionPacket(int slotIndex, int pid, const uint8_t* packet, bool unitStart, int headerLength,
                             int continuity);
    void handlePacket(const uint8_t* packet);

    // Framing (data thread).
    void resetFraming();
    bool handleUnit(const uint8_t* packet);
    int frameSynced(const uint8_t* bytes, int length);
    void lookForSync();
    void frame(const uint8_t* bytes, int length);

    const int m_id;

    // The tables. The PIDs live apart from the big records so that the
    // linear searches stay within a few cache lines; per PID, how many slots
    // and entries it has, so that the packets of the many PIDs without one
    // (most of a multiplex) are passed without a search.
    int32_t m_slotPid[kSlots];
    Slot m_slots[kSlots];
    int32_t m_pesPid[kPesEntries];
    PesEntry m_pes[kPesEntries];
    uint8_t m_slotsOfPid[kNullPid + 1];
    uint8_t m_pesOfPid[kNullPid + 1];
    static_assert(kSlots <= 255 && kPesEntries <= 255, "the per-PID counts are bytes");

    std::mutex m_sectionLock;
    std::mutex m_pesLock;
    std::atomic<bool> m_bypass{false};
    std::atomic<void*> m_bypassClient{nullptr};
    ruda_mpeg2_section_callback m_sectionCallback;
    ruda_mpeg2_pes_callback m_pesCallback;

    // Framing state of the data thread. Units are 188, 192 or 204 bytes; the
    // packet is the 188 bytes from a unit's sync byte, the rest is passed over.
    int m_unit = 0; // 0: looking for the sync bytes
    uint8_t m_window[4 * RUDA_TS_MAX_UNIT * RUDA_TS_SYNC_RUN / 2]; // bytes kept while looking
    int m_windowLength = 0;
    uint8_t m_carry[kPacket]; // the start of a packet cut by the buffer's end
    int m_carryLength = 0;
    int m_pass = 0;   // bytes still to pass before the next unit
    int m_misses = 0; // units in a row without their sync byte
    long long m_unsynced = 0; // bytes dropped while looking
    bool m_unsyncedReported = false;
};

void Demux::freeSlot(int index)
{
    countPid(m_slotsOfPid, m_slotPid[index], -1);
    Slot& slot = m_slots[index];
    slot.continuity = kNoCounter;
    slot.filterCount = 0;
    std::memset(slot.filters, 0, sizeof slot.filters);
    emptyAssembly(slot);
}

int Demux::findSlot(int pid)
{
    if (!mayHaveEntry(m_slotsOfPid, pid))
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (m_slotPid[i] == pid)
            return i;
    }
    return -1;
}

int Demux::takeSlot(int pid)
{
    for (int i = 0; i < kSlots; ++i) {
        if (m_slotPid[i] == -1) {
            freeSlot(i);
            countPid(m_slotsOfPid, m_slotPid[i], pid);
            return i;
        }
    }
    return -1;
}

void Demux::freePesEntry(int index)
{
    countPid(m_pesOfPid, m_pesPid[index], -1);
    m_pes[index] = PesEntry{};
    m_pes[index].continuity = -1;
}

int Demux::findPes(int pid)
{
    if (!mayHaveEntry(m_pesOfPid, pid))
        return -1;
    for (int i = 0; i < kPesEntries; ++i) {
        if (m_pesPid[i] == pid)
            return i;
    }
    return -1;
}

int Demux::takePes(int pid)
{
    for (int i = 0; i < kPesEntries; ++i) {
        if (m_pesPid[i] == -1) {
            freePesEntry(i);
            countPid(m_pesOfPid, m_pesPid[i], pid);
            ruda_time_get_system_time(&m_pes[i].taken);
            return i;
        }
    }
    return -1;
}

bool Demux::pesFilterSet(int pid)
{
    int index = findPes(pid);
    return index >= 0 && m_pes[index].filter;
}

void Demux::deliverPes(int index, int pid, const uint8_t* packet)
{
    PesEntry& entry = m_pes[index];
    if (entry.filter && m_pesCallback) {
        m_pesCallback(m_id, static_cast<uint16_t>(pid), packet, kPacket, entry.value);
        entry.bytes += kPacket;
    }
}

void Demux::freeEverything()
{
    // No PID has a slot or an entry: the counts start at 0 and the PIDs at -1.
    std::memset(m_slotsOfPid, 0, sizeof m_slotsOfPid);
    std::memset(m_pesOfPid, 0, sizeof m_pesOfPid);
    for (int i = 0; i < kSlots; ++i) {
        m_slotPid[i] = -1;
        freeSlot(i);
    }
    for (int i = 0; i < kPesEntries; ++i) {
        m_pesPid[i] = -1;
        freePesEntry(i);
    }
}

// Sections.

void Demux::deliverSection(Slot& slot, int pid, const uint8_t* section, int length)
{
    if (length > MPEG2_TS_MAX_SECTION || section[0] == 0xFF)
        return;
    if (!ruda_ts_section_crc_ok(section, static_cast<size_t>(length)))
        return;
    if (m_bypass.load()) {
        void* client = m_bypassClient.load();
        if (m_sectionCallback && client)
            m_sectionCallback(m_id, static_cast<uint16_t>(pid), section, length, client);
        return;
    }
    // The key skips the two length bytes.
    uint8_t key[kKey] = {};
    key[0] = section[0];
    for (int i = 1; i < kKey && i + 2 < length; ++i)
        key[i] = section[i + 2];
    for (Filter& filter : slot.filters) {
        if (!filter.inUse || !matches(filter, key))
            continue;
        if (filter.remaining != 0 && m_sectionCallback && filter.client) {
            m_sectionCallback(m_id, static_cast<uint16_t>(pid), section, length, filter.client);
            if (filter.remaining > 0)
                filter.remaining--;
        }
        return;
    }
}

void Demux::completeSection(Slot& slot, int pid)
{
    deliverSection(slot, pid, slot.buffer, slot.expected);
    emptyAssembly(slot);
}

// Parses the sections that start at offset; a section that runs past the
// packet waits in the slot for the next packets.
void Demux::storeNextSection(Slot& slot, int pid, const uint8_t* packet, int offset)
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
        completeSection(slot, pid);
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

void Demux::handleSectionPacket(int slotIndex, int pid, const uint8_t* packet, bool unitStart, int headerLength,
                                int continuity)
{
    Slot& slot = m_slots[slotIndex];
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
            storeNextSection(slot, pid, packet, after + pointer);
            return;
        }
        if (slot.expected >= 0) {
            int missing = slot.expected - slot.buffered;
            if (missing < available) {
                appendToSection(slot, packet + after, missing);
                completeSection(slot, pid);
                storeNextSection(slot, pid, packet, after + missing);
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
                completeSection(slot, pid);
            emptyAssembly(slot);
        }
        storeNextSection(slot, pid, packet, after + pointer);
        return;
    }

    if (slot.buffered == 0)
        return;
    appendToSection(slot, packet + headerLength, kPacket - headerLength);
    if (slot.expected >= 0 && slot.buffered >= slot.expected) {
        completeSection(slot, pid);
        // A section that ends without a payload unit start is followed by
        // stuffing only.
        slot.continuity = kNoCounter;
    }
}


void Demux::handlePacket(const uint8_t* packet)
{
    if (ruda_ts_transport_error(packet))
        return;
    bool unitStart = ruda_ts_unit_start(packet);
    int pid = ruda_ts_pid(packet);
    int continuity = ruda_ts_continuity(packet);
    bool bypass = m_bypass.load();

    if (ruda_ts_adaptation_control(packet) == 2) {
        {
            // A PID that carries only a clock still reaches its PES filter.
            std::lock_guard<std::mutex> pesLock(m_pesLock);
            int index = findPes(pid);
            if (index >= 0)
                deliverPes(index, pid, packet);
        }
        if (pid > kHighestPid)
            return;
        int index = findSlot(pid);
        if (index < 0 && bypass)
            index = takeSlot(pid);
        if (index < 0)
            return;
        Slot& slot = m_slots[index];
        if (slot.continuity != kNoCounter && slot.continuity != continuity) {
            emptyAssembly(slot);
            slot.continuity = continuity;
        }
        return;
    }

    // Payload packets (the reserved control 0 taken as one).
    int headerLength = ruda_ts_payload_offset(packet);
    if (headerLength > kPacket - 1)
        return;
    const uint8_t* payload = packet + headerLength;
    int payloadLength = kPacket - headerLength;
    {
        std::lock_guard<std::mutex> pesLock(m_pesLock);
        // Only a payload unit start begins a PES packet: a section's or a
        // PES packet's continuation may begin with 00 00 01 too.
        if (unitStart && payloadLength >= 3 && payload[0] == 0 && payload[1] == 0 && payload[2] == 1) {
            int index = findPes(pid);
            if (index < 0)
                index = takePes(pid);
            if (index >= 0) {
                m_pes[index].continuity = continuity;
                deliverPes(index, pid, packet);
            }
            return;
        }
        int index = findPes(pid);
        if (index >= 0) {
            PesEntry& entry = m_pes[index];
            if (entry.continuity == -1) {
                deliverPes(index, pid, packet);
            } else if (continuity == ((entry.continuity + 1) & 0x0F)) {
                entry.continuity = continuity;
                deliverPes(index, pid, packet);
            } else {
                entry.continuity = -1;
            }
        }
    }

    if (pid > kHighestPid)
        return;
    int index = findSlot(pid);
    if (index < 0 && bypass)
        index = takeSlot(pid);
    if (index < 0)
        return;
    handleSectionPacket(index, pid, packet, unitStart, headerLength, continuity);
}

// Framing.

void Demux::resetFraming()
{
    m_unit = 0;
    m_windowLength = 0;
    m_carryLength = 0;
    m_pass = 0;
    m_misses = 0;
    m_unsynced = 0;
    m_unsyncedReported = false;
}

// One unit's packet; false when it lacks its sync byte.
bool Demux::handleUnit(const uint8_t* packet)
{
    if (packet[0] != RUDA_TS_SYNC_BYTE)
        return ++m_misses < kLostSync;
    m_misses = 0;
    if (ruda_ts_pid(packet) != kNullPid) {
        std::lock_guard<std::mutex> lock(m_sectionLock);
        handlePacket(packet);
    }
    return true;
}

// With the unit size known: handles the packets of the bytes and answers how
// many it took; fewer than length when the synchronisation was lost, the rest
// then being looked through again.
int Demux::frameSynced(const uint8_t* bytes, int length)
{
    int at = std::min(m_pass, length);
    m_pass -= at;
    if (m_carryLength > 0 && at < length) {
        int take = std::min(kPacket - m_carryLength, length - at);
        std::memcpy(m_carry + m_carryLength, bytes + at, take);
        m_carryLength += take;
        at += take;
        if (m_carryLength < kPacket)
            return at;
        m_carryLength = 0;
        m_pass = m_unit - kPacket;
        if (!handleUnit(m_carry)) {
            // The carried bytes are looked through again with the rest.
            m_unit = 0;
            m_pass = 0;
            std::memcpy(m_window, m_carry, kPacket);
            m_windowLength = kPacket;
            return at;
        }
        int passed = std::min(m_pass, length - at);
        m_pass -= passed;
        at += passed;
    }
    while (length - at >= kPacket) {
        if (!handleUnit(bytes + at)) {
            m_unit = 0;
            m_pass = 0;
            return at;
        }
        int step = std::min(m_unit, length - at);
        m_pass = m_unit - step;
        at += step;
    }
    if (at < length && m_pass == 0) {
        m_carryLength = length - at;
        std::memcpy(m_carry, bytes + at, m_carryLength);
        at = length;
    }
    return at;
}

// Looks for the unit size in the window. The units that confirm it are
// handled too: a stream is delivered from its first packet.
void Demux::lookForSync()
{
    size_t at = 0;
    size_t unit = 0;
    if (!ruda_ts_find_sync(m_window, static_cast<size_t>(m_windowLength), &at, &unit)) {
        m_unsynced += static_cast<long long>(at);
        if (m_unsynced >= kUnsyncedReport && !m_unsyncedReported) {
            m_unsyncedReported = true;
            ruda_debug_log("mpeg2 demux: no sync bytes at 188, 192 or 204 bytes apart in %lld bytes", m_unsynced);
        }
        std::memmove(m_window, m_window + at, static_cast<size_t>(m_windowLength) - at);
        m_windowLength -= static_cast<int>(at);
        return;
    }
    m_unsynced = 0;
    m_unsyncedReported = false;
    m_unit = static_cast<int>(unit);
    m_misses = 0;
    m_carryLength = 0;
    int first = static_cast<int>(at);
    // The window from the first sync byte goes round again (it may hold a
    // lost sync too).
    uint8_t rest[sizeof m_window];
    int count = m_windowLength - first;
    std::memcpy(rest, m_window + first, static_cast<size_t>(count));
    m_windowLength = 0;
    m_pass = 0;
    frame(rest, count);
}

void Demux::frame(const uint8_t* bytes, int length)
{
    int at = 0;
    while (at < length) {
        if (m_unit > 0) {
            at += frameSynced(bytes + at, length - at);
            continue;
        }
        int room = static_cast<int>(sizeof m_window) - m_windowLength;
        int take = std::min(room, length - at);
        std::memcpy(m_window + m_windowLength, bytes + at, static_cast<size_t>(take));
        m_windowLength += take;
        at += take;
        lookForSync();
    }
}

// Filters.

int Demux::addSectionFilter(int pid, const uint8_t* match, const uint8_t* mask, const uint8_t* mode, int remaining,
                            void* client)
{
    if (pid == MPEG2_TS_ALL_PIDS) {
        m_bypassClient = client;
        m_bypass = true;
        return 1;
    }
    if (pid < 0 || pid > kHighestPid)
        return -1;
    std::lock_guard<std::mutex> lock(m_sectionLock);
    int index = findSlot(pid);
    if (index < 0)
        index = takeSlot(pid);
    if (index < 0)
        return -1;
    Slot& slot = m_slots[index];
    Filter* chosen = nullptr;
    for (Filter& filter : slot.filters) {
        if (filter.inUse && sameKey(filter, match, mask, mode)) {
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
    chosen->inUse = 1;
    slot.filterCount++;
    std::lock_guard<std::mutex> pesLock(m_pesLock);
    return slot.filterCount + (pesFilterSet(pid) ? 1 : 0);
}

int Demux::removeSectionFilter(int pid, const uint8_t* match, const uint8_t* mask, const uint8_t* mode)
{
    std::lock_guard<std::mutex> lock(m_sectionLock);
    if (pid == MPEG2_TS_ALL_PIDS) {
        // Under the lock, so that no section is still on its way to the
        // client once this returns.
        m_bypass = false;
        m_bypassClient = nullptr;
        return 0;
    }
    if (pid < 0 || pid > kHighestPid || !match || !mask || !mode)
        return -1;
    int index = findSlot(pid);
    if (index < 0 && m_bypass.load())
        index = takeSlot(pid);
    if (index < 0)
        return -1;
    Slot& slot = m_slots[index];
    for (Filter& filter : slot.filters) {
        if (!filter.inUse || !sameKey(filter, match, mask, mode))
            continue;
        filter = Filter{};
        slot.filterCount--;
        int left = slot.filterCount;
        if (left <= 0)
            freeSlot(index);
        std::lock_guard<std::mutex> pesLock(m_pesLock);
        return std::max(left, 0) + (pesFilterSet(pid) ? 1 : 0);
    }
    return -1;
}

int Demux::addPesFilter(int pid, void* value)
{
    std::lock_guard<std::mutex> lock(m_sectionLock);
    std::lock_guard<std::mutex> pesLock(m_pesLock);
    int index = findPes(pid);
    if (index < 0)
        index = takePes(pid);
    if (index < 0)
        return -1;
    PesEntry& entry = m_pes[index];
    int result = entry.filter ? 2 : 1;
    entry.value = value;
    entry.filter = 1;
    entry.references++;
    return result + (m_bypass.load() || findSlot(pid) >= 0 ? 1 : 0);
}

int Demux::removePesFilter(int pid, int* remaining)
{
    std::lock_guard<std::mutex> lock(m_sectionLock);
    std::lock_guard<std::mutex> pesLock(m_pesLock);
    int index = findPes(pid);
    if (index < 0 || !m_pes[index].filter) {
        if (remaining)
            *remaining = -1;
        return 1;
    }
    PesEntry& entry = m_pes[index];
    entry.references--;
    int left = entry.references;
    if (left <= 0) {
        freePesEntry(index);
        left = m_bypass.load() || findSlot(pid) >= 0 ? 1 : 0;
    }
    if (remaining)
        *remaining = left;
    return 0;
}

// The demultiplexers by id, with the callbacks that init gave. A
// demultiplexer, once made, lives as long as the process, so that the data
// thread never holds one that goes away.
class DemuxTable {
public:
    static DemuxTable& instance()
    {
        static DemuxTable* table = new DemuxTable;
        return *table;
    }

    // The demultiplexer of the id; with make, one is made when there is none
    // yet (null then only when no memory is left for it).
    Demux* get(int id, bool make = true)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& demux : m_demuxes) {
            if (demux->id() == id)
                return demux.get();
        }
        if (!make)
            return nullptr;
        std::unique_ptr<Demux> made(new (std::nothrow) Demux(id, m_sectionCallback, m_pesCallback));
        if (!made) {
            ruda_debug_log("mpeg2 demux: no memory for demultiplexer %d", id);
            return nullptr;
        }
        m_demuxes.push_back(std::move(made));
        return m_demuxes.back().get();
    }

    void init(ruda_mpeg2_section_callback sectionCallback, ruda_mpeg2_pes_callback pesCallback)
    {
        std::vector<Demux*> demuxes;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_sectionCallback = sectionCallback;
            m_pesCallback = pesCallback;
            demuxes = all();
        }
        for (Demux* demux : demuxes)
            demux->init(sectionCallback, pesCallback);
    }

    void removeAll()
    {
        std::vector<Demux*> demuxes;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            demuxes = all();
        }
        for (Demux* demux : demuxes)
            demux->removeAll();
    }

private:
    DemuxTable() = default;

    // The table's lock is not held while a demultiplexer's locks are taken:
    // those are held while callbacks run.
    std::vector<Demux*> all() const
    {
        std::vector<Demux*> demuxes;
        for (const auto& demux : m_demuxes)
            demuxes.push_back(demux.get());
        return demuxes;
    }

    std::mutex m_lock;
    std::vector<std::unique_ptr<Demux>> m_demuxes;
    ruda_mpeg2_section_callback m_sectionCallback = nullptr;
    ruda_mpeg2_pes_callback m_pesCallback = nullptr;
};

}

extern "C" {

int ruda_mpeg2_ts_init(ruda_mpeg2_section_callback section_callback, ruda_mpeg2_pes_callback pes_callback)
{
    DemuxTable::instance().init(section_callback, pes_callback);
    return 0;
}

int ruda_mpeg2_ts_handle_buffer(int demux_id, const uint8_t* bytes, int length)
{
    if (!bytes)
        return 1;
    if (length <= 0)
        return 0;
    if (Demux* demux = DemuxTable::instance().get(demux_id))
        demux->handleBuffer(bytes, length);
    return 0;
}

int ruda_mpeg2_ts_add_section_filter(int demux_id, int pid, const uint8_t match[16], const uint8_t mask[16],
                                     const uint8_t mode[16], int remaining, void* client)
{
    if (!client || !match || !mask || !mode)
        return -1;
    Demux* demux = DemuxTable::instance().get(demux_id);
    return demux ? demux->addSectionFilter(pid, match, mask, mode, remaining, client) : -1;
}

int ruda_mpeg2_ts_remove_section_filter(int demux_id, int pid, const uint8_t match[16], const uint8_t mask[16],
                                        const uint8_t mode[16])
{
    Demux* demux = DemuxTable::instance().get(demux_id, false);
    if (!demux)
        return pid == MPEG2_TS_ALL_PIDS ? 0 : -1;
    return demux->removeSectionFilter(pid, match, mask, mode);
}

int ruda_mpeg2_ts_add_pes_filter(int demux_id, int pid, void* value)
{
    Demux* demux = DemuxTable::instance().get(demux_id);
    return demux ? demux->addPesFilter(pid, value) : -1;
}

int ruda_mpeg2_ts_remove_pes_filter(int demux_id, int pid, int* remaining)
{
    Demux* demux = DemuxTable::instance().get(demux_id, false);
    if (!demux) {
        if (remaining)
            *remaining = -1;
        return 1;
    }
    return demux->removePesFilter(pid, remaining);
}

int ruda_mpeg2_ts_remove_all(void)
{
    DemuxTable::instance().removeAll();
    return 0;
}

int ruda_mpeg2_ts_reset(int demux_id)
{
    if (Demux* demux = DemuxTable::instance().get(demux_id, false))
        demux->reset();
    return 0;
}

}
