// Writes the sample multiplexes that the virtual tuner stick plays: two
// SBTVD-like transport streams with PAT, PMT, NIT, SDT, EIT present/following
// and TDT, and placeholder video and audio PES packets, at a constant bit
// rate with PCRs. Usage: make_sample_multiplexes <directory>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "TsBuilder.h"

using namespace tsbuilder;

namespace {

constexpr double kBitsPerSecond = 1000000;
constexpr double kSeconds = 3;
constexpr int kTicksPerSecond = 25; // one video frame per tick
constexpr int64_t kStart = 1767268800; // 2026-01-01 12:00:00 UTC
constexpr uint16_t kPatPid = 0x0000, kNitPid = 0x0010, kSdtPid = 0x0011, kEitPid = 0x0012, kTdtPid = 0x0014;

struct Service {
    uint16_t id;
    uint8_t type; // 0x01 TV
    std::string name;
    uint16_t channel;
    uint16_t pmtPid, videoPid, audioPid;
    std::vector<std::string> events; // present, following
};

struct Multiplex {
    uint32_t frequency; // Hz, centre of the channel
    uint16_t networkId;
    uint16_t transportStreamId;
    std::string networkName;
    uint8_t remoteControlKey;
    std::vector<Service> services;
};

// Texts in ISO 8859-15 (no selector byte), as broadcasters in Brazil send them.
const std::vector<Multiplex> kMultiplexes = {
    {473142857, 0x0401, 0x0401, "Rede Orvik", 1,
     {{0x0401, 0x01, "Orvik HD", 1, 0x01F0, 0x0111, 0x0112, {"Jornal da Manh\xE3", "Esporte Total"}},
      {0x0402, 0x01, "Orvik Not\xED" "cias", 2, 0x01F1, 0x0121, 0x0122, {"Not\xED" "cias 24h", "Previs\xE3o do Tempo"}}}},
    {521142857, 0x0501, 0x0501, "TV Sul", 5,
     {{0x0501, 0x01, "TV Sul", 5, 0x01F0, 0x0211, 0x0212, {"Novela das Sete", "Cinema em Casa"}},
      {0x0502, 0x01, "Sul Educa\xE7\xE3o", 6, 0x01F1, 0x0221, 0x0222, {"Aula de Matem\xE1tica", "Hist\xF3ria do Brasil"}}}},
};

Bytes filler(size_t size, uint8_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

Bytes buildMultiplex(const Multiplex& mux)
{
    Packetizer packetizer;
    std::vector<Bytes> packets;
    const double packetsPerTick = kBitsPerSecond / 8 / kPacketSize / kTicksPerSecond;
    const int ticks = static_cast<int>(kSeconds * kTicksPerSecond);

    std::vector<PatEntry> programs{{0, kNitPid}};
    std::vector<SdtService> sdtServices;
    std::vector<std::pair<uint16_t, uint16_t>> channels;
    std::vector<uint16_t> serviceIds;
    for (const Service& service : mux.services) {
        programs.push_back({service.id, service.pmtPid});
        sdtServices.push_back({service.id, false, serviceDescriptor(service.type, mux.networkName, service.name)});
        channels.push_back({service.id, service.channel});
        serviceIds.push_back(service.id);
    }
    Bytes patSection = pat(mux.transportStreamId, programs);
    Bytes tsDescriptors = tsInformationDescriptor(mux.remoteControlKey, mux.networkName, serviceIds);
    Bytes more = logicalChannelDescriptor(channels);
    tsDescriptors.insert(tsDescriptors.end(), more.begin(), more.end());
    more = terrestrialDeliveryDescriptor(mux.frequency);
    tsDescriptors.insert(tsDescriptors.end(), more.begin(), more.end());
    Bytes nitSection = nit(mux.networkId, networkNameDescriptor(mux.networkName),
                           {{mux.transportStreamId, mux.networkId, tsDescriptors}});
    Bytes sdtSection = sdt(mux.transportStreamId, mux.networkId, sdtServices);

    double budget = 0;
    for (int tick = 0; tick < ticks; ++tick) {
        size_t tickStart = packets.size();
        auto add = [&](const std::vector<Bytes>& more) { packets.insert(packets.end(), more.begin(), more.end()); };
        int64_t pcr = static_cast<int64_t>(static_cast<double>(packets.size()) * kPacketSize * 8 / kBitsPerSecond * 27e6);
        uint64_t pts = static_cast<uint64_t>(pcr / 300) + 9000; // 100 ms ahead of the clock

        if (tick % 2 == 0) { // PAT and PMT every 80 ms
            add(packetizer.section(kPatPid, patSection));
            for (const Service& service : mux.services)
                add(packetizer.section(service.pmtPid,
                                       pmt(service.id, service.videoPid,
                                           {{0x1B, service.videoPid, {}},
                                            {0x0F, service.audioPid, languageDescriptor("por")}})));
        }
        if (tick % kTicksPerSecond == 0) {
            add(packetizer.section(kNitPid, nitSection));
            add(packetizer.section(kSdtPid, sdtSection));
            add(packetizer.section(kTdtPid, tdt(kStart + tick / kTicksPerSecond)));
        }
        if (tick % (kTicksPerSecond / 2) == 0) {
            for (const Service& service : mux.services) {
                for (uint8_t number = 0; number < 2; ++number) {
                    EitEvent event{static_cast<uint16_t>(service.id * 16 + number), kStart + number * 3600, 3600,
                                   static_cast<uint8_t>(number == 0 ? 4 : 1),
                                   shortEventDescriptor("por", service.events[number], "")};
                    add(packetizer.section(kEitPid, eit(0x4E, service.id, mux.transportStreamId, mux.networkId,
                                                        number, 1, {event})));
                }
            }
        }
        for (const Service& service : mux.services) {
            int64_t servicePcr = pcr;
            add(packetizer.pes(service.videoPid, pes(0xE0, pts, filler(1200, static_cast<uint8_t>(tick))), &servicePcr));
            add(packetizer.pes(service.audioPid, pes(0xC0, pts, filler(300, static_cast<uint8_t>(tick + 1)))));
        }
        // Null packets keep the rate constant.
        budget += packetsPerTick;
        while (static_cast<double>(packets.size() - tickStart) < budget)
            packets.push_back(Packetizer::nullPacket());
        budget -= static_cast<double>(packets.size() - tickStart);
    }
    return join(packets);
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    for (const Multiplex& mux : kMultiplexes) {
        std::string path = std::string(argv[1]) + "/" + std::to_string(mux.frequency) + ".ts";
        Bytes bytes = buildMultiplex(mux);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
    }
    return 0;
}
