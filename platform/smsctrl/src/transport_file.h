// A transport-stream file held in memory, with the bit rate its PCRs give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TransportFile {
    std::string path;
    std::vector<uint8_t> bytes;
    double bitsPerSecond = 0;
    bool rateFromPcr = false;
    size_t unit = 188;      // 188, 192 (time code first) or 204 (Reed-Solomon bytes after)
    size_t firstSync = 0;   // where the first packet's sync byte lies
};

// Reads the file, finds its packet size from the sync bytes and measures its
// rate; false when it cannot be read or shows no packets of any size.
bool loadTransportFile(const std::string& path, TransportFile& file);

// The rate between the first and the last PCR of the first PID that carries
// one, the packets being unit bytes apart from the first sync byte; 0 when
// the bytes hold fewer than two.
double pcrBitRate(const std::vector<uint8_t>& bytes, size_t unit = 188, size_t firstSync = 0);
