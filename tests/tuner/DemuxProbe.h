// Collects what the demultiplexer delivers, for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TsBuilder.h"
#include "mpeg2_tsdemux.h"

struct DeliveredSection {
    uint16_t pid;
    tsbuilder::Bytes bytes;
    void* client;
    // The client is compared by address, so two deliveries of the same bytes are equal only when
    // the same client object was registered for both.
    bool operator==(const DeliveredSection& other) const
    {
        return pid == other.pid && bytes == other.bytes && client == other.client;
    }
};

class DemuxProbe {
public:
    // The callbacks get no pointer to the probe, so it is published through s_current before they
    // are registered. The newest probe receives the deliveries, and whatever comes after a
    // destructor has cleared the pointer is dropped, so tests keep one probe alive at a time.
    DemuxProbe()
    {
        s_current = this;
        ruda_mpeg2_ts_init(onSection, onPes);
    }
    ~DemuxProbe() { s_current = nullptr; }

    void feed(const tsbuilder::Bytes& bytes, size_t chunk = 0)
    {
        // Chunk 0 hands everything over in one call; without bytes the loop does not run at all. A
        // chunk of 188 cuts 400 bytes into 188, 188 and 24, and a chunk that is no multiple of the
        // packet size splits packets between calls.
        if (chunk == 0)
            chunk = bytes.size();
        for (size_t at = 0; at < bytes.size(); at += chunk) {
            size_t size = std::min(chunk, bytes.size() - at);
            ruda_mpeg2_ts_handle_buffer(0, bytes.data() + at, static_cast<int>(size));
        }
    }

    // Five sync bytes in a row confirm the packet size: a stream shorter
    // than that gets null packets in front, which are never handled.
    static tsbuilder::Bytes synced(const tsbuilder::Bytes& stream)
    {
        tsbuilder::Bytes out;
        for (int i = 0; i < 5; ++i) {
            tsbuilder::Bytes null = tsbuilder::Packetizer::nullPacket();
            out.insert(out.end(), null.begin(), null.end());
        }
        out.insert(out.end(), stream.begin(), stream.end());
        return out;
    }

    // Match, mask and mode for a filter on the first bytes of the key.
    static int addFilter(int pid, void* client, std::vector<uint8_t> match = {}, std::vector<uint8_t> mask = {},
                         std::vector<uint8_t> mode = {}, int remaining = -1)
    {
        // Resizing fills short keys with zeros up to 16 bytes and cuts longer ones. removeFilter
        // does the same, so equal arguments give equal keys.
        match.resize(16);
        mask.resize(16);
        mode.resize(16);
        return ruda_mpeg2_ts_add_section_filter(0, pid, match.data(), mask.data(), mode.data(), remaining, client);
    }
    static int removeFilter(int pid, std::vector<uint8_t> match = {}, std::vector<uint8_t> mask = {},
                            std::vector<uint8_t> mode = {})
    {
        match.resize(16);
        mask.resize(16);
        mode.resize(16);
        return ruda_mpeg2_ts_remove_section_filter(0, pid, match.data(), mask.data(), mode.data());
    }

    std::vector<DeliveredSection> sections;
    std::vector<std::pair<uint16_t, tsbuilder::Bytes>> packets;

private:
    static void onSection(int, uint16_t pid, const uint8_t* section, int length, void* client)
    {
        if (s_current)
            s_current->sections.push_back({pid, tsbuilder::Bytes(section, section + length), client});
    }
    static void onPes(int, uint16_t pid, const uint8_t* packet, int length, void*)
    {
        if (s_current)
            s_current->packets.emplace_back(pid, tsbuilder::Bytes(packet, packet + length));
    }

    static inline DemuxProbe* s_current = nullptr;
};
