// The transport-stream builder's tables read by an independent decoder
// (Debian's libdvbpsi), so that the builder and the provider's parser cannot
// share a mistake: every field the provider reads is checked here as
// libdvbpsi sees it.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <dvbpsi/dvbpsi.h>
#include <dvbpsi/demux.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/dr_0a.h>
#include <dvbpsi/dr_40.h>
#include <dvbpsi/dr_48.h>
#include <dvbpsi/dr_4d.h>
#include <dvbpsi/dr_4e.h>
#include <dvbpsi/dr_52.h>
#include <dvbpsi/dr_55.h>
#include <dvbpsi/dr_58.h>
#include <dvbpsi/dr_59.h>
#include <dvbpsi/dr_5a.h>
#include <dvbpsi/dr_83.h>
#include <dvbpsi/eit.h>
#include <dvbpsi/nit.h>
#include <dvbpsi/pat.h>
#include <dvbpsi/pmt.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/sdt.h>
#include <dvbpsi/tot.h>
}

#include "TsBuilder.h"

using namespace tsbuilder;

namespace {

constexpr uint16_t kTs = 0x0401, kNetwork = 0x0401, kPmtPid = 0x01F0;
constexpr int64_t kStart = 1767268800; // 2026-01-01 12:00

// The length is passed in because the names, texts and language codes libdvbpsi hands out are
// counted bytes with no terminator. A zero byte inside the data is kept, and three-letter codes
// are read with length 3.
std::string bytesOf(const uint8_t* data, size_t length)
{
    return std::string(reinterpret_cast<const char*>(data), length);
}

// MJD and BCD time as libdvbpsi hands them over (40 bits).
uint64_t mjdTime(int64_t seconds)
{
    // Puts the tens digit in the high nibble and the units in the low one, so 30 becomes 0x30.
    // This holds for 0 to 99 only, which hours, minutes and seconds never leave.
    auto bcd = [](int64_t value) { return static_cast<uint64_t>(value / 10 << 4 | value % 10); };
    int64_t days = seconds / 86400, inDay = seconds % 86400;
    // 40587 is the Modified Julian Date of 1 January 1970. For kStart the day count is 20454,
    // giving 61041 or 0xEE71, and noon is 0x120000 in BCD, so the result is 0xEE71120000: 16 bits
    // of date above 24 bits of time.
    return static_cast<uint64_t>(40587 + days) << 24 | bcd(inDay / 3600) << 16 | bcd(inDay / 60 % 60) << 8 |
           bcd(inDay % 60);
}

// One decoder per PID; the tables it decoded, kept until the end.
struct Decoded {
    // The callbacks receive each table as their own and append it here in order of arrival, so
    // index 0 is the first one decoded. Pointers the tests take into a table stay valid until this
    // object is destroyed.
    std::vector<dvbpsi_pat_t*> pats;
    std::vector<dvbpsi_pmt_t*> pmts;
    std::vector<dvbpsi_nit_t*> nits;
    std::vector<dvbpsi_sdt_t*> sdts;
    std::vector<dvbpsi_eit_t*> eits;
    std::vector<dvbpsi_tot_t*> tots;

    // Each kind of table has its own delete function in libdvbpsi, which also frees the
    // programmes, events and descriptors chained to it. That includes the results of the
    // descriptor decoders, so the tests do not free those.
    ~Decoded()
    {
        for (auto* table : pats)
            dvbpsi_pat_delete(table);
        for (auto* table : pmts)
            dvbpsi_pmt_delete(table);
        for (auto* table : nits)
            dvbpsi_nit_delete(table);
        for (auto* table : sdts)
            dvbpsi_sdt_delete(table);
        for (auto* table : eits)
            dvbpsi_eit_delete(table);
        for (auto* table : tots)
            dvbpsi_tot_delete(table);
    }
};

// The user pointer of this and the following callbacks is the Decoded object given at attach time.
// Storing the table is also what takes ownership of it.
void onPat(void* user, dvbpsi_pat_t* table) { static_cast<Decoded*>(user)->pats.push_back(table); }
void onPmt(void* user, dvbpsi_pmt_t* table) { static_cast<Decoded*>(user)->pmts.push_back(table); }
void onNit(void* user, dvbpsi_nit_t* table) { static_cast<Decoded*>(user)->nits.push_back(table); }
void onSdt(void* user, dvbpsi_sdt_t* table) { static_cast<Decoded*>(user)->sdts.push_back(table); }
void onEit(void* user, dvbpsi_eit_t* table) { static_cast<Decoded*>(user)->eits.push_back(table); }
void onTot(void* user, dvbpsi_tot_t* table) { static_cast<Decoded*>(user)->tots.push_back(table); }

// The demultiplexer calls this when it meets a table id and extension it has no decoder for yet.
// The branch taken decides which callback will receive the finished table, and the user pointer is
// passed on unchanged.
void onSubtable(dvbpsi_t* handle, uint8_t tableId, uint16_t extension, void* user)
{
    // 0x40 and 0x42 are the NIT and SDT of the actual network and stream, 0x4E its
    // present/following events and 0x50 to 0x5F its schedule. The TOT decoder takes both 0x70, the
    // TDT, and 0x73, the TOT. Any other id gets no decoder, so its sections produce no table.
    if (tableId == 0x40)
        dvbpsi_nit_attach(handle, tableId, extension, onNit, user);
    else if (tableId == 0x42)
        dvbpsi_sdt_attach(handle, tableId, extension, onSdt, user);
    else if (tableId == 0x4E || (tableId >= 0x50 && tableId <= 0x5F))
        dvbpsi_eit_attach(handle, tableId, extension, onEit, user);
    else if (tableId == 0x70 || tableId == 0x73)
        dvbpsi_tot_attach(handle, tableId, extension, onTot, user);
}

// libdvbpsi wants a message callback; this one drops the text, so a decoding problem shows up only
// as a failed expectation in the tests.
void quiet(dvbpsi_t*, const dvbpsi_msg_level_t, const char*) {}

struct Handle {
    dvbpsi_t* handle = dvbpsi_new(quiet, DVBPSI_MSG_NONE);
    // Set once a demultiplexer is attached, because that needs a different call to take it down
    // than a decoder for a single table does.
    bool demux = false;
    ~Handle()
    {
        if (demux)
            dvbpsi_DetachDemux(handle);
        else if (handle->p_decoder)
            dvbpsi_decoder_delete(handle->p_decoder);
        // The decoder is already gone at this point. The pointer is cleared because dvbpsi_delete
        // expects a handle with nothing attached.
        handle->p_decoder = nullptr;
        dvbpsi_delete(handle);
    }
};

// Feeds packets to one decoder per PID from the first packet on, as a
// receiver would: the PAT's on PID 0, a PMT's on its PID, the rest to the
// SI demultiplexer.
class Decoders {
public:
    // The PMT decoder accepts one programme number only, so the number is needed here along with
    // the PID. The Decoded object is held by reference and must outlive this one.
    Decoders(Decoded& decoded, uint16_t pmtPid, uint16_t program)
        : m_decoded(decoded), m_pmtPid(pmtPid), m_program(program)
    {
    }
    void push(std::vector<Bytes>& packets)
    {
        // The PID is 13 bits: the low five of the second byte, then the whole third byte. For PID
        // 0x01F0 these are 0x01 and 0xF0. The upper three bits of the second byte are flags and
        // have to be masked off.
        for (Bytes& packet : packets)
            dvbpsi_packet_push(handleFor(static_cast<uint16_t>((packet[1] & 0x1F) << 8 | packet[2]))->handle,
                               packet.data());
    }

private:
    Handle* handleFor(uint16_t pid)
    {
        // The map makes an empty slot for a PID not seen before. Holding it by reference lets the
        // code below fill it in place, so later packets of that PID reach the same decoder and its
        // half-gathered sections.
        auto& slot = m_handles[pid];
        if (slot)
            return slot.get();
        slot = std::make_unique<Handle>();
        if (pid == 0x0000)
            dvbpsi_pat_attach(slot->handle, onPat, &m_decoded);
        else if (pid == m_pmtPid)
            dvbpsi_pmt_attach(slot->handle, m_program, onPmt, &m_decoded);
        else {
            // Several tables can share one PID, as present/following and schedule do on 0x12. A
            // demultiplexer sorts them by table id and extension and asks onSubtable for a decoder
            // for each.
            dvbpsi_AttachDemux(slot->handle, onSubtable, &m_decoded);
            slot->demux = true;
        }
        return slot.get();
    }

    Decoded& m_decoded;
    uint16_t m_pmtPid;
    uint16_t m_program;
    // Each Handle sits behind a unique_ptr, so its destructor runs once, when the map goes. A
    // copied Handle would free the same libdvbpsi handle twice.
    std::map<uint16_t, std::unique_ptr<Handle>> m_handles;
};

Bytes joined(std::initializer_list<Bytes> parts)
{
    // Descriptors in a loop simply follow one another with no separator, so plain concatenation
    // makes a valid loop. An empty list gives an empty loop.
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

const dvbpsi_descriptor_t* find(const dvbpsi_descriptor_t* first, uint8_t tag, int skip = 0)
{
    // The tag is compared first, so skip counts down only on descriptors that match: 0 returns the
    // first of that tag, 1 the second. A null start or too few matches gives null.
    for (const dvbpsi_descriptor_t* at = first; at; at = at->p_next) {
        if (at->i_tag == tag && skip-- == 0)
            return at;
    }
    return nullptr;
}

TEST(TsBuilderIndependentCheck, LibdvbpsiReadsWhatTheBuilderWrote)
{
    // The text has 300 + 9 + 200 = 509 characters, too long for one descriptor, so it must be
    // split and put together again. The accented letters lie in the middle, between two runs of
    // different letters that would show a lost or swapped piece.
    const std::string synopsis = latin(std::string(300, 'a') + " coração " + std::string(200, 'b'));
    std::vector<EitEvent> week;
    // Starts lie five hours apart, so no two events share a three-hour schedule segment. The last
    // begins 39 * 5 = 195 hours after the first, more than eight days on, while one schedule table
    // covers four days; the events therefore need several table ids.
    for (uint16_t k = 0; k < 40; ++k)
        week.push_back({static_cast<uint16_t>(100 + k), kStart + k * 5 * 3600, 3600, 1,
                        shortEventDescriptor("por", "Evento " + std::to_string(k), "")});

    Packetizer packetizer;
    std::vector<Bytes> packets;
    auto add = [&](const std::vector<Bytes>& more) { packets.insert(packets.end(), more.begin(), more.end()); };
    // Programme number 0 is not a service: its entry gives the PID of the NIT, 0x10. The real
    // programme comes second, which is why the checks below step to p_next.
    add(packetizer.section(0x0000, pat(kTs, {{0, 0x10}, {0x0401, kPmtPid}})));
    // Three streams in a fixed order: video that also carries the clock on 0x111, sound with two
    // descriptors in one loop, and subtitles. The checks walk the list in the same order, so a new
    // stream belongs at the end.
    add(packetizer.section(kPmtPid,
                           pmt(0x0401, 0x111,
                               {{0x1B, 0x111, streamIdentifierDescriptor(0x00)},
                                {0x11, 0x112, joined({streamIdentifierDescriptor(0x10), languageDescriptor("eng", 3)})},
                                {0x06, 0x114, subtitlingDescriptor({{"por", 0x10, 1, 2}})}})));
    add(packetizer.section(
        0x10, nit(kNetwork, networkNameDescriptor("Rede Orvik"),
                  {{kTs, kNetwork,
                    joined({logicalChannelDescriptor({{0x0401, 14}}), terrestrialDeliveryDescriptor(473142857)})}})));
    add(packetizer.section(0x11, sdt(kTs, kNetwork, {{0x0401, true, serviceDescriptor(0x01, "Orvik", latin("Notícias"))}})));
    // Present and following are sections 0 and 1 of one table, each naming 1 as the last section.
    // The decoder has a whole table only when both have arrived, and event 7 of section 0 then
    // comes first in its list.
    const std::vector<Bytes> presentFollowing = {
        eit(0x4E, 0x0401, kTs, kNetwork, 0, 1,
                   {{7, kStart, 5400, 4,
                     joined({shortEventDescriptor("por", latin("Jornal"), latin("Manhã")),
                             extendedEventDescriptors("por", "", synopsis), parentalRatingDescriptor({{"BRA", 0x24}})})}}),
        eit(0x4E, 0x0401, kTs, kNetwork, 1, 1, {{8, kStart + 5400, 600, 1, {}}})};
    add(packetizer.sections(0x12, presentFollowing));
    add(packetizer.sections(0x12, eitSchedule(0x0401, kTs, kNetwork, week)));
    // A TDT holds nothing but the time, with neither descriptors nor a CRC. It ends up among the
    // TOTs because onSubtable gives both to the same decoder.
    add(packetizer.section(0x14, tdt(kStart)));
    // The decoder hands a table over once the next repetition of it begins.
    add(packetizer.sections(0x12, presentFollowing));
    add(packetizer.sections(0x12, eitSchedule(0x0401, kTs, kNetwork, week)));

    // Declared before the decoders so that it is destroyed after them: their handles keep a
    // pointer to it for the callbacks.
    Decoded decoded;
    Decoders decoders(decoded, kPmtPid, 0x0401);
    decoders.push(packets);

    ASSERT_FALSE(decoded.pats.empty());
    const dvbpsi_pat_t* patTable = decoded.pats[0];
    EXPECT_EQ(patTable->i_ts_id, kTs);
    ASSERT_NE(patTable->p_first_program, nullptr);
    ASSERT_NE(patTable->p_first_program->p_next, nullptr);
    EXPECT_EQ(patTable->p_first_program->p_next->i_number, 0x0401);
    EXPECT_EQ(patTable->p_first_program->p_next->i_pid, kPmtPid);

    ASSERT_FALSE(decoded.pmts.empty());
    const dvbpsi_pmt_t* pmtTable = decoded.pmts[0];
    EXPECT_EQ(pmtTable->i_pcr_pid, 0x111);
    const dvbpsi_pmt_es_t* video = pmtTable->p_first_es;
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->i_type, 0x1B);
    EXPECT_EQ(video->i_pid, 0x111);
    const dvbpsi_pmt_es_t* sound = video->p_next;
    ASSERT_NE(sound, nullptr);
    // libdvbpsi's descriptor decoders take a non-const pointer because they store their result in
    // the descriptor itself. The cast is needed for that, and the result lives as long as the
    // table.
    auto* tag = dvbpsi_DecodeStreamIdentifierDr(const_cast<dvbpsi_descriptor_t*>(find(sound->p_first_descriptor, 0x52)));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->i_component_tag, 0x10);
    auto* language = dvbpsi_DecodeISO639Dr(const_cast<dvbpsi_descriptor_t*>(find(sound->p_first_descriptor, 0x0A)));
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(bytesOf(language->code[0].iso_639_code, 3), "eng");
    // Audio type 3 marks commentary for the visually impaired; the value passed to
    // languageDescriptor has to come back unchanged.
    EXPECT_EQ(language->code[0].i_audio_type, 3);
    const dvbpsi_pmt_es_t* subtitles = sound->p_next;
    ASSERT_NE(subtitles, nullptr);
    auto* subtitling = dvbpsi_DecodeSubtitlingDr(const_cast<dvbpsi_descriptor_t*>(find(subtitles->p_first_descriptor, 0x59)));
    ASSERT_NE(subtitling, nullptr);
    EXPECT_EQ(bytesOf(subtitling->p_subtitle[0].i_iso6392_language_code, 3), "por");
    EXPECT_EQ(subtitling->p_subtitle[0].i_composition_page_id, 1);
    EXPECT_EQ(subtitling->p_subtitle[0].i_ancillary_page_id, 2);

    ASSERT_FALSE(decoded.nits.empty());
    const dvbpsi_nit_t* nitTable = decoded.nits[0];
    EXPECT_EQ(nitTable->i_network_id, kNetwork);
    auto* network = dvbpsi_DecodeNetworkNameDr(const_cast<dvbpsi_descriptor_t*>(find(nitTable->p_first_descriptor, 0x40)));
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(bytesOf(network->i_name_byte, network->i_name_length), "Rede Orvik");
    ASSERT_NE(nitTable->p_first_ts, nullptr);
    EXPECT_EQ(nitTable->p_first_ts->i_ts_id, kTs);
    EXPECT_EQ(nitTable->p_first_ts->i_orig_network_id, kNetwork);
    auto* channels = dvbpsi_DecodeLCNDr(const_cast<dvbpsi_descriptor_t*>(find(nitTable->p_first_ts->p_first_descriptor, 0x83)));
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->p_entries[0].i_service_id, 0x0401);
    EXPECT_EQ(channels->p_entries[0].i_logical_channel_number, 14);
    auto* delivery = dvbpsi_DecodeTerrDelivSysDr(const_cast<dvbpsi_descriptor_t*>(find(nitTable->p_first_ts->p_first_descriptor, 0x5A)));
    ASSERT_NE(delivery, nullptr);
    // The builder was given 473142857 Hz. The descriptor counts in steps of 10 Hz, so the last
    // digit is cut off, not rounded: 47314285.7 becomes 47314285.
    EXPECT_EQ(delivery->i_centre_frequency, 47314285u) << "units of 10 Hz";

    ASSERT_FALSE(decoded.sdts.empty());
    const dvbpsi_sdt_t* sdtTable = decoded.sdts[0];
    EXPECT_EQ(sdtTable->i_extension, kTs);
    EXPECT_EQ(sdtTable->i_network_id, kNetwork);
    ASSERT_NE(sdtTable->p_first_service, nullptr);
    EXPECT_EQ(sdtTable->p_first_service->i_service_id, 0x0401);
    EXPECT_TRUE(sdtTable->p_first_service->b_free_ca);
    auto* service = dvbpsi_DecodeServiceDr(const_cast<dvbpsi_descriptor_t*>(find(sdtTable->p_first_service->p_first_descriptor, 0x48)));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(bytesOf(service->i_service_provider_name, service->i_service_provider_name_length), "Orvik");
    EXPECT_EQ(bytesOf(service->i_service_name, service->i_service_name_length), latin("Notícias"));

    // All EITs arrive in one list, whichever table they belong to. The loop picks out the
    // present/following table by its id and counts the events of the rest, which are the schedule.
    const dvbpsi_eit_t* present = nullptr;
    size_t scheduled = 0;
    for (const dvbpsi_eit_t* table : decoded.eits) {
        if (table->i_table_id == 0x4E)
            present = table;
        else
            for (const dvbpsi_eit_event_t* event = table->p_first_event; event; event = event->p_next)
                scheduled++;
    }
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->i_extension, 0x0401);
    EXPECT_EQ(present->i_ts_id, kTs);
    EXPECT_EQ(present->i_network_id, kNetwork);
    const dvbpsi_eit_event_t* event = present->p_first_event;
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->i_event_id, 7);
    EXPECT_EQ(event->i_start_time, mjdTime(kStart));
    EXPECT_EQ(event->i_duration, 0x013000u) << "01:30:00 in BCD";
    EXPECT_EQ(event->i_running_status, 4);
    auto* name = dvbpsi_DecodeShortEventDr(const_cast<dvbpsi_descriptor_t*>(find(event->p_first_descriptor, 0x4D)));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(bytesOf(name->i_event_name, name->i_event_name_length), "Jornal");
    EXPECT_EQ(bytesOf(name->i_text, name->i_text_length), latin("Manhã"));
    std::string joinedText;
    int pieces = 0;
    // Each search starts from the descriptor after the last hit, so the walk visits all extended
    // event descriptors in order and ends when none is left.
    for (const dvbpsi_descriptor_t* at = find(event->p_first_descriptor, 0x4E); at; at = find(at->p_next, 0x4E)) {
        auto* piece = dvbpsi_DecodeExtendedEventDr(const_cast<dvbpsi_descriptor_t*>(at));
        ASSERT_NE(piece, nullptr);
        // Numbers must run 0, 1, 2 in the order of the loop, since a receiver joins the text by
        // them. The counter goes up here, and the macro evaluates it once.
        EXPECT_EQ(piece->i_descriptor_number, pieces++);
        EXPECT_EQ(bytesOf(piece->i_iso_639_code, 3), "por");
        joinedText += bytesOf(piece->i_text, static_cast<size_t>(piece->i_text_length));
    }
    // A descriptor holds at most 255 bytes, of which number, language and the two length fields
    // take 6, leaving 249 for text. Two pieces carry 498 of the 509 characters, so a third is
    // needed.
    EXPECT_EQ(pieces, 3);
    EXPECT_EQ(joinedText, synopsis);
    auto* rating = dvbpsi_DecodeParentalRatingDr(const_cast<dvbpsi_descriptor_t*>(find(event->p_first_descriptor, 0x55)));
    ASSERT_NE(rating, nullptr);
    EXPECT_EQ(rating->p_parental_rating[0].i_country_code, 0x425241u) << "BRA";
    EXPECT_EQ(rating->p_parental_rating[0].i_rating, 0x24);
    // The schedule was sent twice. The count is 40 only if no event is lost and each table is
    // handed over once; a second delivery of everything would make it 80.
    EXPECT_EQ(scheduled, week.size()) << "every scheduled event in its table and segment";

    ASSERT_FALSE(decoded.tots.empty());
    EXPECT_EQ(decoded.tots[0]->i_utc_time, mjdTime(kStart));
}

// The tables of a Brazilian multiplex as the builder writes them. libdvbpsi
// decodes the TOT and its local time offsets, extended event items and the
// undefined duration field; it has no decoder for the ISDB descriptors (TS
// information 0xCD, ISDB-T delivery 0xFA, partial reception 0xFB, system
// management 0xFE), so for those it checks only that the loops frame them
// (tag, length, the descriptors after them) and that the tables' CRCs hold.
TEST(TsBuilderIndependentCheck, LibdvbpsiReadsTheAbntTables)
{
    const uint16_t one = 0x0401, two = 0x0402, oneSeg = 0x0419;
    // A whole number of days after kStart, so the time of day stays 12:00 and only the date part
    // of the encoded time differs: 1 May 2026.
    const int64_t change = kStart + 120 * 86400;
    Packetizer packetizer;
    std::vector<Bytes> packets;
    auto add = [&](const std::vector<Bytes>& more) { packets.insert(packets.end(), more.begin(), more.end()); };
    add(packetizer.section(0x0000, pat(kTs, {{0, 0x10}, {one, kPmtPid}})));
    // The clock PID 0x1FF is given apart from the streams on 0x111 and 0x112, so the programme's
    // clock has no entry in the stream list.
    add(packetizer.section(kPmtPid, pmt(one, 0x1FF, {{0x1B, 0x111, {}}, {0x0F, 0x112, languageDescriptor("por")}})));
    // The network name after the ISDB descriptors acts as an end mark. If one of them gave a wrong
    // length, the walk through the loop would lose its step and "fim" would not be found as a tag
    // 0x40 of length 3.
    add(packetizer.section(
        0x10, nit(kNetwork, joined({networkNameDescriptor("Rede Orvik"), systemManagementDescriptor(0x0301)}),
                  {{kTs, kNetwork,
                    joined({tsInformationDescriptor(1, "Orvik", {{0x0F, {one, two}}, {0xAF, {oneSeg}}}),
                            isdbtDeliveryDescriptor(0x4C1, 2, 2, {473142857, 479142857}),
                            partialReceptionDescriptor({oneSeg}), networkNameDescriptor("fim")})}})));
    const std::string synopsis = latin(std::string(150, 's') + " São Paulo");
    // Here section 0 is also the last section, so this one section is the whole table and there is
    // no following event.
    const Bytes live = eit(0x4E, one, kTs, kNetwork, 0, 0,
                           {{9, kStart, kUndefinedDuration, 4,
                             joined({shortEventDescriptor("por", latin("Ao Vivo"), latin("Jogo")),
                                     extendedEventDescriptors("por", "", synopsis,
                                                              {{latin("Elenco"), latin("Helena Prado")},
                                                               {latin("Direção"), latin("Carla Menezes")}})})}});
    add(packetizer.section(0x12, live));
    // The two entries differ in sign, region and following offset, so a fixed sign or one entry's
    // values used for both would show. Offsets are given in minutes, -180 being three hours behind
    // UTC.
    const Bytes offsets = localTimeOffsetDescriptor({{"ARG", 0, 60, change, 0}, {"BRA", 3, -180, change, -120}});
    add(packetizer.section(0x14, tot(kStart, offsets)));
    // The decoders hand a table over once its next repetition begins.
    add(packetizer.section(0x10, nit(kNetwork, {}, {}, 1)));
    add(packetizer.section(0x12, live));

    Decoded decoded;
    Decoders decoders(decoded, kPmtPid, one);
    decoders.push(packets);

    ASSERT_FALSE(decoded.pmts.empty());
    EXPECT_EQ(decoded.pmts[0]->i_pcr_pid, 0x1FF) << "a clock on a PID of its own";
    for (const dvbpsi_pmt_es_t* stream = decoded.pmts[0]->p_first_es; stream; stream = stream->p_next)
        EXPECT_NE(stream->i_pid, 0x1FF);

    ASSERT_FALSE(decoded.nits.empty());
    const dvbpsi_nit_t* nitTable = decoded.nits[0];
    // Reduces a loop to pairs of tag and length in their order. That is enough to compare
    // descriptors libdvbpsi cannot decode, and one comparison also catches a missing, extra or
    // misplaced one.
    auto tagsAndLengths = [](const dvbpsi_descriptor_t* first) {
        std::vector<std::pair<int, int>> out;
        for (const dvbpsi_descriptor_t* at = first; at; at = at->p_next)
            out.emplace_back(at->i_tag, at->i_length);
        return out;
    };
    EXPECT_EQ(tagsAndLengths(nitTable->p_first_descriptor),
              (std::vector<std::pair<int, int>>{{0x40, 10}, {0xFE, 2}}));
    ASSERT_NE(nitTable->p_first_ts, nullptr);
    // 0xCD: key, name length and type count, the name, then per type its
    // info byte, a count and the service ids; 0xFA: area, guard interval
    // and mode in two bytes, two bytes a frequency; 0xFB: two bytes a service.
    EXPECT_EQ(tagsAndLengths(nitTable->p_first_ts->p_first_descriptor),
              (std::vector<std::pair<int, int>>{{0xCD, 2 + 5 + (2 + 4) + (2 + 2)}, {0xFA, 2 + 4}, {0xFB, 2}, {0x40, 3}}));

    const dvbpsi_eit_t* present = nullptr;
    for (const dvbpsi_eit_t* table : decoded.eits) {
        // Tables without events are passed over, so the event read below is known to exist.
        if (table->i_table_id == 0x4E && table->p_first_event)
            present = table;
    }
    ASSERT_NE(present, nullptr);
    const dvbpsi_eit_event_t* event = present->p_first_event;
    EXPECT_EQ(event->i_event_id, 9);
    EXPECT_EQ(event->i_start_time, mjdTime(kStart));
    EXPECT_EQ(event->i_duration, 0xFFFFFFu) << "all ones: not known";
    std::vector<std::pair<std::string, std::string>> items;
    std::string text;
    int pieces = 0;
    for (const dvbpsi_descriptor_t* at = find(event->p_first_descriptor, 0x4E); at; at = find(at->p_next, 0x4E)) {
        auto* piece = dvbpsi_DecodeExtendedEventDr(const_cast<dvbpsi_descriptor_t*>(at));
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->i_descriptor_number, pieces++);
        // Descriptions, items and their lengths are parallel arrays indexed by entry. Entries are
        // gathered across all pieces, so the check does not depend on how many descriptors the
        // builder used.
        for (int i = 0; i < piece->i_entry_count; ++i)
            items.emplace_back(bytesOf(piece->i_item_description[i], piece->i_item_description_length[i]),
                               bytesOf(piece->i_item[i], piece->i_item_length[i]));
        text += bytesOf(piece->i_text, static_cast<size_t>(piece->i_text_length));
    }
    EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{{latin("Elenco"), latin("Helena Prado")},
                                                                       {latin("Direção"), latin("Carla Menezes")}}));
    EXPECT_EQ(text, synopsis);

    ASSERT_FALSE(decoded.tots.empty()) << "a TOT whose CRC holds";
    const dvbpsi_tot_t* totTable = decoded.tots[0];
    EXPECT_EQ(totTable->i_table_id, 0x73);
    EXPECT_EQ(totTable->i_utc_time, mjdTime(kStart));
    auto* local = dvbpsi_DecodeLocalTimeOffsetDr(const_cast<dvbpsi_descriptor_t*>(find(totTable->p_first_descriptor, 0x58)));
    ASSERT_NE(local, nullptr);
    // Stops the test unless there are exactly two entries, because both are indexed below.
    ASSERT_EQ(local->i_local_time_offsets_number, 2);
    const dvbpsi_local_time_offset_t& argentina = local->p_local_time_offset[0];
    EXPECT_EQ(bytesOf(argentina.i_country_code, 3), "ARG");
    EXPECT_EQ(argentina.i_local_time_offset_polarity, 0);
    // Sixty minutes written as hours and minutes in BCD, 01:00, with polarity 0 for east of UTC.
    EXPECT_EQ(argentina.i_local_time_offset, 0x0100);
    const dvbpsi_local_time_offset_t& brazil = local->p_local_time_offset[1];
    EXPECT_EQ(bytesOf(brazil.i_country_code, 3), "BRA");
    EXPECT_EQ(brazil.i_country_region_id, 3);
    EXPECT_EQ(brazil.i_local_time_offset_polarity, 1) << "west of UTC";
    EXPECT_EQ(brazil.i_local_time_offset, 0x0300) << "03:00 in BCD";
    EXPECT_EQ(brazil.i_time_of_change, mjdTime(change));
    // The offset after the change, -120 minutes, is also stored as a bare amount, 02:00. One
    // polarity bit serves both offsets of an entry, so they must lie on the same side of UTC.
    EXPECT_EQ(brazil.i_next_time_offset, 0x0200);
}

}
