#include "transport_file.h"

#include <fstream>
#include <iterator>

#include "ruda_ts.h"

namespace {

constexpr size_t kPacket = 188;
constexpr double kPcrHz = 27000000.0;

// The PCR of a packet with an adaptation field that carries one.
bool readPcr(const uint8_t* packet, uint64_t& pcr)
{
    bool hasAdaptation = packet[3] & 0x20;
    if (!hasAdaptation || packet[4] < 7 || !(packet[5] & 0x10))
        return false;
    const uint8_t* p = packet + 6;
    uint64_t base = static_cast<uint64_t>(p[0]) << 25 | static_cast<uint64_t>(p[1]) << 17 |
                    static_cast<uint64_t>(p[2]) << 9 | static_cast<uint64_t>(p[3]) << 1 | p[4] >> 7;
    uint64_t extension = static_cast<uint64_t>(p[4] & 0x01) << 8 | p[5];
    pcr = base * 300 + extension;
    return true;
}

}

double pcrBitRate(const std::vector<uint8_t>& bytes, size_t unit, size_t firstSync)
{
    int pcrPid = -1;
    size_t firstAt = 0, lastAt = 0;
    uint64_t first = 0, last = 0;
    for (size_t at = firstSync; at + kPacket <= bytes.size(); at += unit) {
        const uint8_t* packet = bytes.data() + at;
        if (packet[0] != 0x47)
            continue;
        int pid = (packet[1] & 0x1F) << 8 | packet[2];
        uint64_t pcr = 0;
        if ((pcrPid != -1 && pid != pcrPid) || !readPcr(packet, pcr))
            continue;
        if (pcrPid == -1) {
            pcrPid = pid;
            first = pcr;
            firstAt = at;
        }
        last = pcr;
        lastAt = at;
    }
    if (pcrPid == -1 || last <= first || lastAt <= firstAt)
        return 0;
    return static_cast<double>(lastAt - firstAt) * 8.0 / (static_cast<double>(last - first) / kPcrHz);
}

bool loadTransportFile(const std::string& path, TransportFile& file)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < kPacket)
        return false;
    size_t first = 0, unit = 0;
    if (!ruda_ts_find_sync(bytes.data(), bytes.size(), &first, &unit))
        return false;
    file.path = path;
    file.bytes = std::move(bytes);
    file.unit = unit;
    file.firstSync = first;
    file.bitsPerSecond = pcrBitRate(file.bytes, unit, first);
    file.rateFromPcr = file.bitsPerSecond > 0;
    return true;
}
