/*
 * Builds transport stream test data in layers. Descriptor functions return tagged byte strings,
 * which callers join into the loops that the table functions place in sections; Packetizer then
 * cuts sections or PES packets into transport packets, and join() and withUnitSize() turn those
 * into a stream. Fields are written high byte first, and lengths have to be known before their
 * contents are written. Length values are masked or cast to the width of their field, so callers
 * must keep contents within it. Packetizer's only state used here is its continuity counters by
 * PID, so packets of one PID belong in the stream in the order they were made.
 */
#include "TsBuilder.h"

#include <algorithm>
#include <ctime>
#include <map>

namespace tsbuilder {

namespace {

void put16(Bytes& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void put32(Bytes& out, uint32_t value)
{
    put16(out, static_cast<uint16_t>(value >> 16));
    put16(out, static_cast<uint16_t>(value));
}

// The source must not be the destination itself, as a vector can't insert its own range.
void append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// A loop of descriptors behind its 12-bit length (with 4 reserved bits set).
void putLoop(Bytes& out, const Bytes& loop)
{
    put16(out, static_cast<uint16_t>(0xF000 | (loop.size() & 0x0FFF)));
    append(out, loop);
}

// Holds for 0 to 99, one decimal digit in each nibble: 59 becomes 0x59.
uint8_t bcd(int value)
{
    return static_cast<uint8_t>((value / 10) << 4 | value % 10);
}

// Modified Julian Date and BCD time, as DVB and ISDB tables carry them.
void putMjdTime(Bytes& out, int64_t utc)
{
    // Whole days and the seconds left over are encoded apart. The time must not be before 1970,
    // since division and remainder round towards zero and would give negative seconds.
    int64_t days = utc / 86400;
    int64_t seconds = utc % 86400;
    // 40587 is the Modified Julian Date of 1 January 1970. For utc 90061 the day is 40588 and the
    // time bytes are 01 01 01.
    put16(out, static_cast<uint16_t>(40587 + days));
    out.push_back(bcd(static_cast<int>(seconds / 3600)));
    out.push_back(bcd(static_cast<int>(seconds / 60 % 60)));
    out.push_back(bcd(static_cast<int>(seconds % 60)));
}

void putBcdDuration(Bytes& out, uint32_t duration)
{
    // An undefined duration is sent with all bits set, which no BCD time can equal.
    if (duration == kUndefinedDuration) {
        out.insert(out.end(), {0xFF, 0xFF, 0xFF});
        return;
    }
    // Hours are reduced to the two digits that fit; 5400 seconds gives 01 30 00.
    out.push_back(bcd(static_cast<int>(duration / 3600 % 100)));
    out.push_back(bcd(static_cast<int>(duration / 60 % 60)));
    out.push_back(bcd(static_cast<int>(duration % 60)));
}

}

// The MPEG-2 form of CRC-32: top bit first, starting from all ones, with no final inversion.
// Running it over a section together with its stored CRC gives 0.
uint32_t crc32(const uint8_t* data, size_t length)
{
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint32_t>(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000 ? crc << 1 ^ 0x04C11DB7 : crc << 1;
    }
    return crc;
}

// The code points of a UTF-8 text (a byte that starts no valid sequence
// passes as itself).
std::vector<uint32_t> codePoints(const std::string& utf8)
{
    std::vector<uint32_t> points;
    for (size_t i = 0; i < utf8.size();) {
        auto byte = static_cast<uint8_t>(utf8[i]);
        // The lead byte tells how many bytes follow it; ASCII and stray continuation bytes have
        // none.
        size_t extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        // A sequence cut off by the end of the text is not read past it; its lead byte passes as
        // itself.
        if (i + extra >= utf8.size())
            extra = 0;
        // The mask keeps the payload bits of the lead byte: five, four or three of them for one,
        // two or three following bytes. For é, C3 A9, that leaves 3, and 3 << 6 | 0x29 is 0xE9.
        uint32_t point = extra ? byte & (0x3F >> extra) : byte;
        for (size_t k = 1; k <= extra; ++k)
            point = point << 6 | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
        points.push_back(point);
        i += 1 + extra;
    }
    return points;
}

Bytes longSection(const SectionHeader& header, const Bytes& body)
{
    Bytes out;
    // Counts what follows the length field: five more header bytes, the body and the four CRC
    // bytes. An empty body therefore gives 9.
    size_t length = 5 + body.size() + 4;
    out.push_back(header.tableId);
    put16(out, static_cast<uint16_t>(0xB000 | (length & 0x0FFF)));
    put16(out, header.extension);
    // Sets the two reserved bits and the flag that marks the table as current, around the five
    // version bits: version 3 gives 0xC7.
    out.push_back(static_cast<uint8_t>(0xC1 | (header.version & 0x1F) << 1));
    out.push_back(header.number);
    out.push_back(header.lastNumber);
    append(out, body);
    // Has to come last, since the CRC covers everything from the table id on. It is computed
    // before put32 appends anything.
    put32(out, crc32(out.data(), out.size()));
    return out;
}

// The form without extension, version or CRC. The top bit of the length field stays clear to say
// so, and the length is just that of the body.
Bytes shortSection(uint8_t tableId, const Bytes& body)
{
    Bytes out;
    out.push_back(tableId);
    put16(out, static_cast<uint16_t>(0x7000 | (body.size() & 0x0FFF)));
    append(out, body);
    return out;
}

// The length is a single byte, so the body must not exceed 255 bytes; the callers that join names
// and lists rely on their input being short enough.
Bytes descriptor(uint8_t tag, const Bytes& body)
{
    Bytes out(2 + body.size());
    out[0] = tag;
    out[1] = static_cast<uint8_t>(body.size());
    std::copy(body.begin(), body.end(), out.begin() + 2);
    return out;
}

Bytes text(const std::string& bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

std::string latin(const std::string& utf8)
{
    // Where ISO 8859-15 differs from ISO 8859-1.
    const std::map<uint32_t, uint8_t> differing = {{0x20AC, 0xA4}, {0x160, 0xA6}, {0x161, 0xA8}, {0x17D, 0xB4},
                                                   {0x17E, 0xB8}, {0x152, 0xBC}, {0x153, 0xBD}, {0x178, 0xBE}};
    std::string out;
    for (uint32_t point : codePoints(utf8)) {
        auto found = differing.find(point);
        // Characters beyond one byte that the map doesn't place become a question mark: € gives
        // 0xA4, é gives 0xE9, ♪ gives '?'.
        out.push_back(static_cast<char>(found != differing.end() ? found->second : point <= 0xFF ? point : '?'));
    }
    return out;
}

std::string latinWithSelector(const std::string& utf8)
{
    // The length of 3 is given because the selector contains a zero byte, at which a plain C
    // string would end.
    return std::string("\x10\x00\x0F", 3) + latin(utf8);
}

std::string utf16(const std::string& utf8)
{
    // The leading 0x14 is the selector byte that extendedEventDescriptors() looks for to recognise
    // two-byte text.
    std::string out("\x14");
    for (uint32_t point : codePoints(utf8)) {
        auto unit = [&out](uint32_t value) {
            out.push_back(static_cast<char>(value >> 8));
            out.push_back(static_cast<char>(value & 0xFF));
        };
        // Beyond the basic plane a character takes two units of ten bits each: U+1F600 leaves
        // 0xF600 and becomes D83D DE00.
        if (point >= 0x10000) {
            point -= 0x10000;
            unit(0xD800 | point >> 10);
            unit(0xDC00 | (point & 0x3FF));
        } else {
            unit(point);
        }
    }
    return out;
}

Bytes networkNameDescriptor(const std::string& name)
{
    return descriptor(0x40, text(name));
}

// Both lengths count bytes, not characters, and include any selector at the front of the name.
Bytes serviceDescriptor(uint8_t type, const std::string& provider, const std::string& name)
{
    Bytes body{type, static_cast<uint8_t>(provider.size())};
    append(body, text(provider));
    body.push_back(static_cast<uint8_t>(name.size()));
    append(body, text(name));
    return descriptor(0x48, body);
}

Bytes multilingualServiceNameDescriptor(const std::vector<ServiceName>& names)
{
    Bytes body;
    for (const ServiceName& entry : names) {
        // A longer language code is cut to three letters but a shorter one is not padded, and
        // would move the fields after it; pass three letters. The same goes for the other
        // descriptors that cut a code this way.
        append(body, text(entry.language.substr(0, 3)));
        body.push_back(static_cast<uint8_t>(entry.provider.size()));
        append(body, text(entry.provider));
        body.push_back(static_cast<uint8_t>(entry.name.size()));
        append(body, text(entry.name));
    }
    return descriptor(0x5D, body);
}

Bytes shortEventDescriptor(const std::string& language, const std::string& name, const std::string& description)
{
    Bytes body = text(language.substr(0, 3));
    body.push_back(static_cast<uint8_t>(name.size()));
    append(body, text(name));
    body.push_back(static_cast<uint8_t>(description.size()));
    append(body, text(description));
    return descriptor(0x4D, body);
}

// Spreads a long text over numbered descriptors, repeating the language and the selector in each
// because each is decoded by itself. The items go into the first one only.
Bytes extendedEventDescriptors(const std::string& language, const std::string& selector, const std::string& whole,
                               const std::vector<std::pair<std::string, std::string>>& items)
{
    Bytes itemLoop;
    for (const auto& item : items) {
        itemLoop.push_back(static_cast<uint8_t>(item.first.size()));
        append(itemLoop, text(item.first));
        itemLoop.push_back(static_cast<uint8_t>(item.second.size()));
        append(itemLoop, text(item.second));
    }
    // Two-byte texts are cut between characters.
    const size_t unit = !selector.empty() && (selector[0] == 0x14 || selector[0] == 0x11) ? 2 : 1;
    // The fixed fields take 6 bytes, so 240 for items, selector and text keeps the body within
    // 246. The room is worked out once, with the items deducted, and used for every piece. With a
    // one-byte selector for two-byte text and no items it is 239, rounded down to 238. Selector
    // and items must leave at least one unit, or the subtraction wraps or the loop below never
    // advances.
    const size_t piece = (240 - selector.size() - itemLoop.size()) / unit * unit;
    std::vector<std::string> pieces;
    // The second condition makes an empty text still give one piece, so that the items have a
    // descriptor to go in.
    for (size_t at = 0; at < whole.size() || pieces.empty(); at += piece)
        pieces.push_back(selector + whole.substr(at, piece));
    Bytes out;
    // Descriptor numbers have four bits, so text beyond the sixteenth piece is dropped.
    for (size_t number = 0; number < pieces.size() && number < 16; ++number) {
        // Own number in the high nibble, last number in the low one: three pieces give 0x02, 0x12
        // and 0x22.
        Bytes body{static_cast<uint8_t>(number << 4 | std::min<size_t>(pieces.size() - 1, 15))};
        append(body, text(language.substr(0, 3)));
        const Bytes none;
        const Bytes& loop = number == 0 ? itemLoop : none;
        body.push_back(static_cast<uint8_t>(loop.size()));
        append(body, loop);
        body.push_back(static_cast<uint8_t>(pieces[number].size()));
        append(body, text(pieces[number]));
        append(out, descriptor(0x4E, body));
    }
    return out;
}

Bytes parentalRatingDescriptor(const std::vector<Rating>& ratings)
{
    Bytes body;
    for (const Rating& entry : ratings) {
        append(body, text(entry.country.substr(0, 3)));
        body.push_back(entry.rating);
    }
    return descriptor(0x55, body);
}

Bytes componentDescriptor(uint8_t streamContent, uint8_t componentType, uint8_t tag, const std::string& language,
                          const std::string& description)
{
    Bytes body{static_cast<uint8_t>(0xF0 | (streamContent & 0x0F)), componentType, tag};
    append(body, text(language.substr(0, 3)));
    append(body, text(description));
    return descriptor(0x50, body);
}

// Only tag and size are meaningful here; the fields are all zero.
Bytes satelliteDeliveryDescriptor()
{
    return descriptor(0x43, Bytes(11, 0));
}

Bytes streamIdentifierDescriptor(uint8_t componentTag)
{
    return descriptor(0x52, {componentTag});
}

Bytes caDescriptor(uint16_t systemId, uint16_t pid)
{
    Bytes body;
    put16(body, systemId);
    // The three bits above a 13-bit PID are reserved and set, so PID 0x100 gives 0xE100. The PID
    // is not masked and must not exceed 0x1FFF; the PAT and PMT write theirs the same way.
    put16(body, static_cast<uint16_t>(0xE000 | pid));
    return descriptor(0x09, body);
}

Bytes subtitlingDescriptor(const std::vector<Subtitling>& entries)
{
    Bytes body;
    for (const Subtitling& entry : entries) {
        append(body, text(entry.language.substr(0, 3)));
        body.push_back(entry.type);
        put16(body, entry.compositionPage);
        put16(body, entry.ancillaryPage);
    }
    return descriptor(0x59, body);
}

Bytes teletextDescriptor(const std::vector<Teletext>& entries)
{
    Bytes body;
    for (const Teletext& entry : entries) {
        append(body, text(entry.language.substr(0, 3)));
        // Three bits hold the magazine, and magazine 8 is carried as 0: type 2 in magazine 8 gives
        // 0x10.
        body.push_back(static_cast<uint8_t>(entry.type << 3 | (entry.magazine & 0x07)));
        body.push_back(entry.page);
    }
    return descriptor(0x56, body);
}

Bytes terrestrialDeliveryDescriptor(uint32_t frequencyHz)
{
    Bytes body;
    // The field counts in units of 10 Hz, so 500 MHz is written as 50000000.
    put32(body, frequencyHz / 10);
    // bandwidth 6 MHz (2), priority, no time slicing, no MPE-FEC, reserved
    body.push_back(0x50);
    body.insert(body.end(), {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
    return descriptor(0x5A, body);
}

Bytes logicalChannelDescriptor(const std::vector<std::pair<uint16_t, uint16_t>>& serviceChannels)
{
    Bytes body;
    for (const auto& entry : serviceChannels) {
        put16(body, entry.first);
        // Channel numbers have ten bits and the six above them are set: channel 7 gives 0xFC07.
        put16(body, static_cast<uint16_t>(0xFC00 | (entry.second & 0x03FF)));
    }
    return descriptor(0x83, body);
}

Bytes tsInformationDescriptor(uint8_t remoteControlKey, const std::string& name, const std::vector<uint16_t>& services)
{
    // Six bits of name length above a two-bit count of transmission types, here fixed at one: a
    // three-byte name gives 0x0D. The name must not exceed 63 bytes.
    Bytes body{remoteControlKey, static_cast<uint8_t>((name.size() & 0x3F) << 2 | 1)};
    append(body, text(name));
    body.push_back(0x0F); // transmission type info
    body.push_back(static_cast<uint8_t>(services.size()));
    for (uint16_t service : services)
        put16(body, service);
    return descriptor(0xCD, body);
}

Bytes tsInformationDescriptor(uint8_t remoteControlKey, const std::string& name,
                              const std::vector<TransmissionType>& types)
{
    // The type count has two bits, so at most three types can be listed.
    Bytes body{remoteControlKey, static_cast<uint8_t>((name.size() & 0x3F) << 2 | (types.size() & 0x03))};
    append(body, text(name));
    for (const TransmissionType& type : types) {
        body.push_back(type.info);
        body.push_back(static_cast<uint8_t>(type.services.size()));
        for (uint16_t service : type.services)
            put16(body, service);
    }
    return descriptor(0xCD, body);
}

Bytes isdbtDeliveryDescriptor(uint16_t areaCode, uint8_t guardInterval, uint8_t transmissionMode,
                              const std::vector<uint32_t>& frequenciesHz)
{
    Bytes body;
    put16(body, static_cast<uint16_t>((areaCode & 0x0FFF) << 4 | (guardInterval & 0x03) << 2 | (transmissionMode & 0x03)));
    // Frequencies are in units of 1/7 MHz, and adding half a million rounds to the nearest:
    // 473142857 Hz gives 3312. The product needs 64 bits, as 700 MHz times 7 is already beyond 32.
    for (uint32_t frequency : frequenciesHz)
        put16(body, static_cast<uint16_t>((static_cast<uint64_t>(frequency) * 7 + 500000) / 1000000));
    return descriptor(0xFA, body);
}

Bytes partialReceptionDescriptor(const std::vector<uint16_t>& services)
{
    Bytes body;
    for (uint16_t service : services)
        put16(body, service);
    return descriptor(0xFB, body);
}

Bytes systemManagementDescriptor(uint16_t systemManagementId)
{
    Bytes body;
    put16(body, systemManagementId);
    return descriptor(0xFE, body);
}

Bytes localTimeOffsetDescriptor(const std::vector<LocalTimeOffset>& entries)
{
    // Gives hours and minutes in BCD without the sign, which has its own bit in the entry: 180
    // minutes either way gives 0x0300.
    auto bcdOffset = [](int minutes) {
        minutes = minutes < 0 ? -minutes : minutes;
        return static_cast<uint16_t>(bcd(minutes / 60) << 8 | bcd(minutes % 60));
    };
    Bytes body;
    for (const LocalTimeOffset& entry : entries) {
        append(body, text(entry.country.substr(0, 3)));
        // The lowest bit is the sign, taken from the current offset; the next offset contributes
        // only its size. Region 0 at -180 minutes gives 0x03.
        body.push_back(static_cast<uint8_t>((entry.region & 0x3F) << 2 | 0x02 | (entry.offsetMinutes < 0 ? 1 : 0)));
        put16(body, bcdOffset(entry.offsetMinutes));
        putMjdTime(body, entry.change);
        put16(body, bcdOffset(entry.nextOffsetMinutes));
    }
    return descriptor(0x58, body);
}

Bytes languageDescriptor(const std::string& language, uint8_t audioType)
{
    Bytes body = text(language.substr(0, 3));
    body.push_back(audioType);
    return descriptor(0x0A, body);
}

Bytes pat(uint16_t transportStreamId, const std::vector<PatEntry>& programs, uint8_t version)
{
    Bytes body;
    for (const PatEntry& entry : programs) {
        put16(body, entry.programNumber);
        put16(body, static_cast<uint16_t>(0xE000 | entry.pid));
    }
    // Section number and last number are both 0: the whole table has to fit in one section.
    return longSection({0x00, transportStreamId, version, 0, 0}, body);
}

Bytes pmt(uint16_t programNumber, uint16_t pcrPid, const std::vector<PmtStream>& streams, uint8_t version,
          const Bytes& programDescriptors)
{
    Bytes body;
    put16(body, static_cast<uint16_t>(0xE000 | pcrPid));
    // The program's own descriptors come before the streams, and their length is written even when
    // there are none, since a reader needs it to find the first stream.
    putLoop(body, programDescriptors);
    for (const PmtStream& stream : streams) {
        body.push_back(stream.type);
        put16(body, static_cast<uint16_t>(0xE000 | stream.pid));
        putLoop(body, stream.descriptors);
    }
    return longSection({0x02, programNumber, version, 0, 0}, body);
}

Bytes nit(uint16_t networkId, const Bytes& networkDescriptors, const std::vector<NitTransportStream>& streams,
          uint8_t version, uint8_t number, uint8_t lastNumber)
{
    Bytes body;
    putLoop(body, networkDescriptors);
    // Built apart because its total length goes in front of it. Each transport stream also has a
    // descriptor length of its own inside.
    Bytes loop;
    for (const NitTransportStream& stream : streams) {
        put16(loop, stream.transportStreamId);
        put16(loop, stream.originalNetworkId);
        putLoop(loop, stream.descriptors);
    }
    putLoop(body, loop);
    return longSection({0x40, networkId, version, number, lastNumber}, body);
}

Bytes sdt(uint16_t transportStreamId, uint16_t originalNetworkId, const std::vector<SdtService>& services,
          uint8_t version, uint8_t number, uint8_t lastNumber, uint8_t tableId)
{
    Bytes body;
    put16(body, originalNetworkId);
    body.push_back(0xFF);
    for (const SdtService& service : services) {
        put16(body, service.serviceId);
        body.push_back(0xFF); // EIT schedule and present/following flags
        // Running status 4 (running) in the top three bits, then the scrambling flag, then twelve
        // bits of length: 20 bytes of descriptors unscrambled give 0x8014.
        uint16_t status = static_cast<uint16_t>(4 << 13 | (service.scrambled ? 0x1000 : 0) |
                                                (service.descriptors.size() & 0x0FFF));
        put16(body, status);
        append(body, service.descriptors);
    }
    return longSection({tableId, transportStreamId, version, number, lastNumber}, body);
}

Bytes eit(uint8_t tableId, uint16_t serviceId, uint16_t transportStreamId, uint16_t originalNetworkId,
          uint8_t sectionNumber, uint8_t lastSectionNumber, const std::vector<EitEvent>& events, uint8_t version,
          uint8_t segmentLastSectionNumber, uint8_t lastTableId)
{
    Bytes body;
    put16(body, transportStreamId);
    put16(body, originalNetworkId);
    // A segment last section of 0xFF means the whole table's last section, and a last table id of
    // 0 means this table; eitSchedule() passes its own values for both.
    body.push_back(segmentLastSectionNumber == 0xFF ? lastSectionNumber : segmentLastSectionNumber);
    body.push_back(lastTableId ? lastTableId : tableId);
    for (const EitEvent& event : events) {
        put16(body, event.eventId);
        putMjdTime(body, event.start);
        putBcdDuration(body, event.duration);
        // The status has three bits, and the cast drops whatever goes above them.
        put16(body, static_cast<uint16_t>(event.runningStatus << 13 | (event.descriptors.size() & 0x0FFF)));
        append(body, event.descriptors);
    }
    return longSection({tableId, serviceId, version, sectionNumber, lastSectionNumber}, body);
}

// Places each event by its start time: four days to a table id, three hours to a segment, up to
// eight sections to a segment. A first pass groups the events and a second writes them, because
// each section names the last section of its segment and table and the last table id, known only
// when the grouping is complete. Events should come in order of start.
std::vector<Bytes> eitSchedule(uint16_t serviceId, uint16_t transportStreamId, uint16_t originalNetworkId,
                               const std::vector<EitEvent>& events, uint8_t version)
{
    constexpr int64_t kDay = 86400, kSegment = 3 * 3600, kTableSpan = 4 * kDay;
    constexpr size_t kMaxBody = 4000;
    if (events.empty())
        return {};
    // Midnight UTC of the first event's day, from which all tables and segments are counted.
    const int64_t firstDay = events.front().start / kDay * kDay;
    // Events by table id and segment, cut into sections that fit.
    std::map<uint8_t, std::map<int, std::vector<std::vector<EitEvent>>>> tables;
    for (const EitEvent& event : events) {
        // An event that starts before that midnight is put in the first segment.
        int64_t offset = std::max<int64_t>(0, event.start - firstDay);
        // Runs from 0x50 to 0x57. An event 4 days and 7 hours after the first midnight goes into
        // table 0x51, segment 2.
        auto tableId = static_cast<uint8_t>(0x50 + std::min<int64_t>(offset / kTableSpan, 7));
        int segment = static_cast<int>(offset % kTableSpan / kSegment);
        auto& sections = tables[tableId][segment];
        size_t used = 0;
        // Adds up the last section's size afresh for each event; 12 is the fixed part of an event
        // entry.
        if (!sections.empty()) {
            for (const EitEvent& held : sections.back())
                used += 12 + held.descriptors.size();
        }
        // Opens a new section when the event would take the current one over the limit. Once a
        // segment has eight, later events stay in the eighth, since a ninth would take a number of
        // the next segment.
        if (sections.empty() || (used + 12 + event.descriptors.size() > kMaxBody && sections.size() < 8))
            sections.emplace_back();
        sections.back().push_back(event);
    }
    // The maps are ordered, so the last key is the highest table id in use.
    const uint8_t lastTableId = tables.rbegin()->first;
    std::vector<Bytes> out;
    for (const auto& table : tables) {
        const auto& lastSegment = *table.second.rbegin();
        // Each segment owns eight section numbers, used or not: segment 2 with two sections has 16
        // and 17, and 17 is the last. Numbers of unused places are skipped, not closed up.
        auto lastSection = static_cast<uint8_t>(lastSegment.first * 8 + lastSegment.second.size() - 1);
        for (const auto& segment : table.second) {
            auto segmentLast = static_cast<uint8_t>(segment.first * 8 + segment.second.size() - 1);
            for (size_t i = 0; i < segment.second.size(); ++i)
                out.push_back(eit(table.first, serviceId, transportStreamId, originalNetworkId,
                                  static_cast<uint8_t>(segment.first * 8 + i), lastSection, segment.second[i], version,
                                  segmentLast, lastTableId));
        }
    }
    return out;
}

Bytes tdt(int64_t utc)
{
    Bytes body;
    putMjdTime(body, utc);
    return shortSection(0x70, body);
}

Bytes tot(int64_t utc, const Bytes& descriptors)
{
    // Built by hand because this table has a CRC but no long header, which neither section
    // function gives. The two zeros hold the place of the length.
    Bytes out{0x73, 0, 0};
    putMjdTime(out, utc);
    putLoop(out, descriptors);
    // Leaves out the three bytes up to and including the length field and adds the CRC still to
    // come: 11 without descriptors. It must be filled in before the CRC is computed.
    size_t length = out.size() - 3 + 4;
    out[1] = static_cast<uint8_t>(0x70 | (length >> 8 & 0x0F));
    out[2] = static_cast<uint8_t>(length);
    put32(out, crc32(out.data(), out.size()));
    return out;
}

Bytes pes(uint8_t streamId, uint64_t pts, const Bytes& payload)
{
    Bytes out{0x00, 0x00, 0x01, streamId};
    // Counts what follows the length field: three header bytes, five of PTS and the payload. A
    // packet too long for 16 bits gets 0, which means unbounded and is meant for video streams.
    size_t length = 3 + 5 + payload.size();
    put16(out, static_cast<uint16_t>(length > 0xFFFF ? 0 : length));
    out.push_back(0x80); // marker bits
    out.push_back(0x80); // PTS only
    out.push_back(5);
    // The 33-bit PTS is split into 3, 15 and 15 bits, each followed by a marker bit of 1. A PTS of
    // 90000 gives 21 00 05 BF 21.
    out.push_back(static_cast<uint8_t>(0x21 | (pts >> 29 & 0x0E)));
    put16(out, static_cast<uint16_t>((pts >> 14 & 0xFFFE) | 1));
    put16(out, static_cast<uint16_t>((pts << 1 & 0xFFFE) | 1));
    append(out, payload);
    return out;
}

// Writes six bytes, which the caller must have room for. The 27 MHz clock is split into a 33-bit
// base at 90 kHz and a remainder from 0 to 299. The value 27000000 gives base 90000 and remainder
// 0, written as 00 00 AF C8 7E 00.
void writePcr(uint8_t* at, int64_t pcr)
{
    uint64_t base = static_cast<uint64_t>(pcr) / 300;
    uint64_t extension = static_cast<uint64_t>(pcr) % 300;
    at[0] = static_cast<uint8_t>(base >> 25);
    at[1] = static_cast<uint8_t>(base >> 17);
    at[2] = static_cast<uint8_t>(base >> 9);
    at[3] = static_cast<uint8_t>(base >> 1);
    at[4] = static_cast<uint8_t>((base & 1) << 7 | 0x7E | (extension >> 8));
    at[5] = static_cast<uint8_t>(extension);
}

// Lays the sections end to end and cuts them into packets, so one packet can hold the end of one
// section and the start of others. Sections of 200 and 50 bytes take two packets: the first has
// pointer 0 and 183 bytes, the second has pointer 17, the last 67 bytes and stuffing.
std::vector<Bytes> Packetizer::sections(uint16_t pid, const std::vector<Bytes>& sections)
{
    Bytes data;
    std::vector<size_t> starts;
    for (const Bytes& one : sections) {
        // The offsets rise from section to section, which the binary search below depends on.
        starts.push_back(data.size());
        append(data, one);
    }
    std::vector<Bytes> packets;
    size_t used = 0;
    while (used < data.size()) {
        // Filling with 0xFF beforehand makes any bytes left after the sections valid stuffing.
        Bytes packet(kPacketSize, 0xFF);
        packet[0] = 0x47;
        packet[2] = static_cast<uint8_t>(pid);
        packet[3] = static_cast<uint8_t>(0x10 | next(pid));
        // A packet in which a section begins starts a payload unit and its
        // pointer field says where that section begins.
        auto start = std::lower_bound(starts.begin(), starts.end(), used);
        size_t at = 4;
        size_t room = kPacketSize - 4;
        // The pointer field takes one byte of the 184, so a section start counts only if it is
        // among the next 183 bytes.
        bool unitStart = start != starts.end() && *start - used < room - 1;
        if (unitStart) {
            packet[at++] = static_cast<uint8_t>(*start - used);
            room--;
        }
        packet[1] = static_cast<uint8_t>((unitStart ? 0x40 : 0x00) | (pid >> 8 & 0x1F));
        size_t piece = std::min(room, data.size() - used);
        // A section that would begin in the last byte waits for the next
        // packet; stuffing ends this one.
        if (!unitStart && start != starts.end() && *start - used < piece)
            piece = *start - used;
        std::copy(data.begin() + static_cast<long>(used), data.begin() + static_cast<long>(used + piece),
                  packet.begin() + static_cast<long>(at));
        used += piece;
        packets.push_back(packet);
    }
    return packets;
}

// Each call starts a payload unit in a fresh packet, and the PES has to fill its last packet
// exactly. Payload has no stuffing here, so spare room is taken up ahead of it by the adaptation
// field. A clock reference, if given, goes into the first packet; pcr may be null.
std::vector<Bytes> Packetizer::pes(uint16_t pid, const Bytes& pesBytes, const int64_t* pcr)
{
    std::vector<Bytes> packets;
    size_t used = 0;
    bool first = true;
    while (used < pesBytes.size()) {
        Bytes packet(kPacketSize, 0xFF);
        packet[0] = 0x47;
        packet[1] = static_cast<uint8_t>((first ? 0x40 : 0x00) | (pid >> 8 & 0x1F));
        packet[2] = static_cast<uint8_t>(pid);
        size_t room = kPacketSize - 4;
        size_t adaptation = 0; // adaptation field bytes, its length byte included
        // One length byte, one flag byte and six bytes of clock reference.
        if (first && pcr)
            adaptation = 8;
        size_t left = pesBytes.size() - used;
        // The enlarged field still includes the eight bytes for a clock reference, as it only ever
        // grows here. With 100 bytes left it becomes 84.
        if (left < room - adaptation)
            adaptation = room - left; // stuffing in the adaptation field
        if (adaptation > 0) {
            packet[3] = static_cast<uint8_t>(0x30 | next(pid));
            packet[4] = static_cast<uint8_t>(adaptation - 1);
            // With 183 bytes left, the field is its length byte alone with value 0, and has no
            // flag byte.
            if (adaptation > 1) {
                packet[5] = first && pcr ? 0x10 : 0x00;
                if (first && pcr)
                    writePcr(packet.data() + 6, *pcr);
            }
        } else {
            packet[3] = static_cast<uint8_t>(0x10 | next(pid));
        }
        // Equals the bytes left in the last packet and is never more than them in the others, so
        // the copy stays inside the PES.
        size_t piece = room - adaptation;
        std::copy(pesBytes.begin() + static_cast<long>(used), pesBytes.begin() + static_cast<long>(used + piece),
                  packet.begin() + static_cast<long>(4 + adaptation));
        used += piece;
        first = false;
        packets.push_back(packet);
    }
    return packets;
}

Bytes Packetizer::pcrOnly(uint16_t pid, int64_t pcr)
{
    Bytes packet(kPacketSize, 0xFF);
    packet[0] = 0x47;
    packet[1] = static_cast<uint8_t>(pid >> 8 & 0x1F);
    packet[2] = static_cast<uint8_t>(pid);
    // Without payload the counter does not move.
    packet[3] = static_cast<uint8_t>(0x20 | ((m_counters[pid] - 1) & 0x0F));
    // The adaptation field fills the packet: 188 less the four header bytes and this length byte.
    // What follows the clock reference stays 0xFF as stuffing.
    packet[4] = 183;
    packet[5] = 0x10;
    writePcr(packet.data() + 6, pcr);
    return packet;
}

// PID 0x1FFF marks a packet that receivers discard. Its counter value carries no meaning, so
// m_counters is not touched.
Bytes Packetizer::nullPacket()
{
    Bytes packet(kPacketSize, 0xFF);
    packet[0] = 0x47;
    packet[1] = 0x1F;
    packet[2] = 0xFF;
    packet[3] = 0x10;
    return packet;
}

namespace {

// RS(204,188): the code RS(255,239) over GF(256) (x^8+x^4+x^3+x^2+1) shortened
// by 51 leading zero bytes, which leave the parity as it is.
class ReedSolomon {
public:
    ReedSolomon()
    {
        int value = 1;
        for (int i = 0; i < 255; ++i) {
            // The powers are stored twice over, so multiply() can add two logarithms, up to 508,
            // without reducing the sum by 255.
            m_exp[i] = m_exp[i + 255] = static_cast<uint8_t>(value);
            m_log[value] = static_cast<uint8_t>(i);
            value <<= 1;
            // Reduces by the field polynomial, keeping the value within eight bits.
            if (value & 0x100)
                value ^= 0x11D;
        }
        // g(x) = (x - a^0)(x - a^1) ... (x - a^15), highest coefficient first.
        m_generator.assign(1, 1);
        // Each round multiplies the polynomial by one more factor. Subtraction is XOR in this
        // field, so the sign makes no difference. It ends with 17 coefficients, the first of them
        // 1.
        for (int i = 0; i < 16; ++i) {
            std::vector<uint8_t> next(m_generator.size() + 1, 0);
            for (size_t k = 0; k < m_generator.size(); ++k) {
                next[k] ^= m_generator[k];
                next[k + 1] ^= multiply(m_generator[k], m_exp[i]);
            }
            m_generator = next;
        }
    }

    // The parity: the remainder of packet(x) x^16 divided by g(x).
    Bytes parity(const uint8_t* packet) const
    {
        Bytes remainder(16, 0);
        for (size_t i = 0; i < kPacketSize; ++i) {
            // Long division, one byte at a time: the factor is what the leading term has to
            // cancel. The leading coefficient is 1, so it needs no multiplication, and the loop
            // below starts from the second.
            uint8_t factor = packet[i] ^ remainder[0];
            std::rotate(remainder.begin(), remainder.begin() + 1, remainder.end());
            remainder[15] = 0;
            for (size_t k = 0; k < 16; ++k)
                remainder[k] ^= multiply(m_generator[k + 1], factor);
        }
        return remainder;
    }

private:
    // Zero has no logarithm and has to be handled apart.
    uint8_t multiply(uint8_t a, uint8_t b) const { return a && b ? m_exp[m_log[a] + m_log[b]] : 0; }

    uint8_t m_exp[510] = {};
    uint8_t m_log[256] = {};
    std::vector<uint8_t> m_generator;
};

}

// Rewrites whole packets as units: 192 puts a four-byte timestamp before each, 204 puts parity
// after it, and other sizes leave the packets as they are. An incomplete packet at the end is
// dropped.
Bytes withUnitSize(const Bytes& packets, size_t unit, double bitsPerSecond)
{
    // Static, so the tables are built once, on the first call.
    static const ReedSolomon code;
    Bytes out;
    for (size_t at = 0, index = 0; at + kPacketSize <= packets.size(); at += kPacketSize, ++index) {
        const uint8_t* packet = packets.data() + at;
        if (unit == 192) {
            // The time comes from the packet's offset at a constant bit rate. At 1504000 bits per
            // second each packet takes 1 ms, or 27000 ticks. Without a rate every stamp is 0.
            double seconds = bitsPerSecond > 0 ? static_cast<double>(at) * 8 / bitsPerSecond : 0;
            // Only 30 bits hold the time, so it wraps after about 39.8 seconds.
            put32(out, static_cast<uint32_t>(static_cast<uint64_t>(seconds * 27e6) & 0x3FFFFFFF));
        }
        out.insert(out.end(), packet, packet + kPacketSize);
        if (unit == 204)
            append(out, code.parity(packet));
    }
    return out;
}

Bytes join(const std::vector<Bytes>& packets)
{
    Bytes out;
    for (const Bytes& packet : packets)
        append(out, packet);
    return out;
}

// Cuts the stream before each access unit delimiter, NAL unit type 9, found behind a four-byte
// start code. Anything ahead of the first is left out, and a stream without delimiters gives no
// units.
std::vector<Bytes> h264AccessUnits(const Bytes& stream)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i + 4 < stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 0 && stream[i + 3] == 1 &&
            (stream[i + 4] & 0x1F) == 9)
            starts.push_back(i);
    }
    std::vector<Bytes> units;
    for (size_t k = 0; k < starts.size(); ++k) {
        // The last unit runs to the end of the stream.
        size_t end = k + 1 < starts.size() ? starts[k + 1] : stream.size();
        units.emplace_back(stream.begin() + static_cast<long>(starts[k]), stream.begin() + static_cast<long>(end));
    }
    return units;
}

// Reads frames back to back from the start and stops at the first that lacks the sync pattern or
// is cut short, returning the whole ones before it. It does not search for a later sync.
std::vector<Bytes> loasFrames(const Bytes& stream)
{
    std::vector<Bytes> frames;
    for (size_t at = 0; at + 3 <= stream.size();) {
        if (stream[at] != 0x56 || (stream[at + 1] & 0xE0) != 0xE0)
            break;
        // The 13-bit length leaves out the three header bytes: 56 E1 00 gives 3 + 256 = 259. Since
        // it is at least 3, the loop always moves on.
        size_t length = 3 + ((stream[at + 1] & 0x1F) << 8 | stream[at + 2]);
        if (at + length > stream.size())
            break;
        frames.emplace_back(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + length));
        at += length;
    }
    return frames;
}

}
