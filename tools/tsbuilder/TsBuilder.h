// Builds MPEG-2 transport streams for tests and sample multiplexes: PSI/SI
// sections with their CRC, PES packets, and packets with continuity
// counters, pointer fields, adaptation fields and stuffing. Each table and
// descriptor is written field by field in the order the provider's handlers
// read it (ruda/protocols/mpeg2/source/mpeg2_si_*), so that a mismatch shows;
// libdvbpsi checks the builder independently (tests/sitables).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tsbuilder {

using Bytes = std::vector<uint8_t>;

constexpr size_t kPacketSize = 188;
constexpr uint16_t kNullPid = 0x1FFF;

uint32_t crc32(const uint8_t* data, size_t length);

// A section with the long syntax (table id extension, version, numbers and
// CRC_32) around body.
struct SectionHeader {
    uint8_t tableId = 0;
    uint16_t extension = 0;
    uint8_t version = 0;
    uint8_t number = 0;
    uint8_t lastNumber = 0;
};
Bytes longSection(const SectionHeader& header, const Bytes& body);
// A section with the short syntax (no extension, no CRC), as the TDT has.
Bytes shortSection(uint8_t tableId, const Bytes& body);

// Texts. Broadcast texts are byte strings; these make them from UTF-8.
Bytes text(const std::string& bytes); // bytes as given
// The code points of a UTF-8 text (a byte that starts no valid sequence
// passes as itself).
std::vector<uint32_t> codePoints(const std::string& utf8);
// ISO 8859-15 without a selector, as broadcasters in Brazil send it.
std::string latin(const std::string& utf8);
// ISO 8859-15 behind its three-byte selector 0x10 0x00 0x0F.
std::string latinWithSelector(const std::string& utf8);
// UTF-16 behind the selector 0x14.
std::string utf16(const std::string& utf8);

// Descriptors, each built field by field in the order the provider's reader
// takes them.
Bytes descriptor(uint8_t tag, const Bytes& body);
Bytes networkNameDescriptor(const std::string& name);
Bytes serviceDescriptor(uint8_t type, const std::string& provider, const std::string& name);
struct ServiceName {
    std::string language, provider, name;
};
Bytes multilingualServiceNameDescriptor(const std::vector<ServiceName>& names);
Bytes shortEventDescriptor(const std::string& language, const std::string& name, const std::string& description);
// A text too long for one descriptor in as many extended event descriptors
// as it needs; each piece carries selector (the text's character-set bytes,
// "" for none) in front.
// Items (description and text pairs, e.g. the cast) go in the first.
Bytes extendedEventDescriptors(const std::string& language, const std::string& selector, const std::string& text,
                               const std::vector<std::pair<std::string, std::string>>& items = {});
struct Rating {
    std::string country;
    uint8_t rating;
};
Bytes parentalRatingDescriptor(const std::vector<Rating>& ratings);
Bytes componentDescriptor(uint8_t streamContent, uint8_t componentType, uint8_t tag, const std::string& language,
                          const std::string& text);
Bytes terrestrialDeliveryDescriptor(uint32_t frequencyHz);
Bytes satelliteDeliveryDescriptor();
Bytes logicalChannelDescriptor(const std::vector<std::pair<uint16_t, uint16_t>>& serviceChannels);
Bytes tsInformationDescriptor(uint8_t remoteControlKey, const std::string& name, const std::vector<uint16_t>& services);
// The services of a transport stream by transmission type (0x0F full
// segment, 0xAF partial reception), as ISDB-T broadcasts send them.
struct TransmissionType {
    uint8_t info;
    std::vector<uint16_t> services;
};
Bytes tsInformationDescriptor(uint8_t remoteControlKey, const std::string& name,
                              const std::vector<TransmissionType>& types);
// ISDB-T delivery (0xFA): area code (12 bits), guard interval (0 1/32 .. 3
// 1/4), transmission mode (0 mode 1 .. 2 mode 3), frequencies in Hz sent in
// units of 1/7 MHz.
Bytes isdbtDeliveryDescriptor(uint16_t areaCode, uint8_t guardInterval, uint8_t transmissionMode,
                              const std::vector<uint32_t>& frequenciesHz);
// Partial reception (0xFB): the one-segment services.
Bytes partialReceptionDescriptor(const std::vector<uint16_t>& services);
// System management (0xFE): broadcasting flag, identifier and additional id.
Bytes systemManagementDescriptor(uint16_t systemManagementId);
// Local time offset (0x58), one entry per region; offsets in minutes east
// of UTC (negative west), the change at a UTC time.
struct LocalTimeOffset {
    std::string country;
    uint8_t region;
    int offsetMinutes;
    int64_t change;
    int nextOffsetMinutes;
};
Bytes localTimeOffsetDescriptor(const std::vector<LocalTimeOffset>& entries);
Bytes languageDescriptor(const std::string& language, uint8_t audioType = 0);
Bytes streamIdentifierDescriptor(uint8_t componentTag);
Bytes caDescriptor(uint16_t systemId, uint16_t pid);
struct Subtitling {
    std::string language;
    uint8_t type;
    uint16_t compositionPage, ancillaryPage;
};
Bytes subtitlingDescriptor(const std::vector<Subtitling>& entries);
struct Teletext {
    std::string language;
    uint8_t type, magazine, page;
};
Bytes teletextDescriptor(const std::vector<Teletext>& entries);

// Tables.
struct PatEntry {
    uint16_t programNumber;
    uint16_t pid;
};
Bytes pat(uint16_t transportStreamId, const std::vector<PatEntry>& programs, uint8_t version = 0);

struct PmtStream {
    uint8_t type;
    uint16_t pid;
    Bytes descriptors;
};
Bytes pmt(uint16_t programNumber, uint16_t pcrPid, const std::vector<PmtStream>& streams, uint8_t version = 0,
          const Bytes& programDescriptors = {});

struct NitTransportStream {
    uint16_t transportStreamId;
    uint16_t originalNetworkId;
    Bytes descriptors;
};
Bytes nit(uint16_t networkId, const Bytes& networkDescriptors, const std::vector<NitTransportStream>& streams,
          uint8_t version = 0, uint8_t number = 0, uint8_t lastNumber = 0);

struct SdtService {
    uint16_t serviceId;
    bool scrambled;
    Bytes descriptors;
};
Bytes sdt(uint16_t transportStreamId, uint16_t originalNetworkId, const std::vector<SdtService>& services,
          uint8_t version = 0, uint8_t number = 0, uint8_t lastNumber = 0, uint8_t tableId = 0x42);

// A duration not known when the event is described (a live event).
constexpr uint32_t kUndefinedDuration = 0xFFFFFFFF;

struct EitEvent {
    uint16_t eventId;
    int64_t start;          // seconds since the epoch of the time as broadcast
    uint32_t duration;      // seconds, or kUndefinedDuration
    uint8_t runningStatus;  // 4 running, 1 not yet
    Bytes descriptors;
};
// table id 0x4E present/following (section 0 present, 1 following), 0x50.. schedule
Bytes eit(uint8_t tableId, uint16_t serviceId, uint16_t transportStreamId, uint16_t originalNetworkId,
          uint8_t sectionNumber, uint8_t lastSectionNumber, const std::vector<EitEvent>& events, uint8_t version = 0,
          uint8_t segmentLastSectionNumber = 0xFF, uint8_t lastTableId = 0);
// A service's schedule (events in time order) as EIT schedule sections of
// the actual transport stream: four days per table id from 0x50, eight
// sections per three-hour segment, days counted from the first event's.
std::vector<Bytes> eitSchedule(uint16_t serviceId, uint16_t transportStreamId, uint16_t originalNetworkId,
                               const std::vector<EitEvent>& events, uint8_t version = 0);
Bytes tdt(int64_t utc);
// TOT: the time and its descriptors, behind the short syntax with a CRC_32.
Bytes tot(int64_t utc, const Bytes& descriptors);

// A PES packet with a PTS (90 kHz).
Bytes pes(uint8_t streamId, uint64_t pts, const Bytes& payload);

// Cuts sections and PES packets into transport-stream packets, keeping a
// continuity counter per PID.
class Packetizer {
public:
    // The sections back to back in packets; each packet in which a section
    // begins has the payload unit start and a pointer field; 0xFF stuffing
    // fills the last packet.
    std::vector<Bytes> sections(uint16_t pid, const std::vector<Bytes>& sections);
    std::vector<Bytes> section(uint16_t pid, const Bytes& section) { return sections(pid, {section}); }
    // A PES packet in packets; the first may carry a PCR (27 MHz).
    std::vector<Bytes> pes(uint16_t pid, const Bytes& pes, const int64_t* pcr = nullptr);
    // A packet without payload, carrying a PCR.
    Bytes pcrOnly(uint16_t pid, int64_t pcr);
    static Bytes nullPacket();

private:
    uint8_t next(uint16_t pid) { return m_counters[pid]++ & 0x0F; }
    std::map<uint16_t, uint8_t> m_counters;
};

Bytes join(const std::vector<Bytes>& packets);
// Elementary streams cut into what a PES carries: H.264 access units (each
// begins with its access unit delimiter), LOAS frames of AAC in LATM (an
// 11-bit sync word and a 13-bit length).
std::vector<Bytes> h264AccessUnits(const Bytes& stream);
std::vector<Bytes> loasFrames(const Bytes& stream);
// The 188-byte packets of a stream in units of another size: 192 puts a
// four-byte arrival time code (27 MHz, at the given rate) before each packet,
// 204 the sixteen Reed-Solomon parity bytes of RS(204,188) after it.
Bytes withUnitSize(const Bytes& packets, size_t unit, double bitsPerSecond = 0);
// Writes the PCR of a packet that has an adaptation field with one.
void writePcr(uint8_t* adaptation, int64_t pcr);

}
