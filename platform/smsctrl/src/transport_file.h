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
};

// Reads the file and measures its rate; false when it cannot be read or holds
// no packet.
bool loadTransportFile(const std::string& path, TransportFile& file);

// The rate between the first and the last PCR of the first PID that carries
// one; 0 when the bytes hold fewer than two.
double pcrBitRate(const std::vector<uint8_t>& bytes);
