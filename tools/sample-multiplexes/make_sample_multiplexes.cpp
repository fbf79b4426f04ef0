// Writes the sample multiplexes that the virtual tuner stick plays: two
// SBTVD multiplexes on UHF channels 14 and 22 shaped as Brazilian broadcasts
// are (ABNT NBR 15603): PAT, PMT, NIT with the TS information descriptor
// naming every service under the multiplex's remote control key and the
// ISDB-T delivery descriptor, SDT, EIT present/following and a week of EIT
// schedule in Portuguese, and a TOT with the local time offset, around H.264
// pictures and AAC (LATM) sound made beforehand by ffmpeg
// (tools/sample-multiplexes/make-samples.sh), and closed captions in two
// languages (ABNT NBR 15606-1) for Orvik HD. The streams loop every ten
// seconds; the programme guide begins on the given day. Channel 14 is also
// written in 204-byte packets (with Reed-Solomon bytes), as ISDB-T captures
// come, under 204-byte/.
//
// Usage: make_sample_multiplexes [--copies=N] <elementary-stream dir> <output dir> [YYYY-MM-DD]
// --copies=N adds N copies of the two multiplexes on the following channels,
// each with ids and names of its own: a larger network for benchmarks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "CaptionBuilder.h"
#include "TsBuilder.h"

using namespace tsbuilder;

namespace {

constexpr int kTicksPerSecond = 25; // one picture per tick
constexpr int kTicks = 250;         // ten seconds, the length of the elementary streams
constexpr uint64_t kPtsBase = 900000;  // 10 s: no time stamp near zero
constexpr uint64_t kPtsLead = 45000;   // pictures are stamped 0.5 s ahead of the clock
constexpr int kBroadcastOffset = -3 * 3600; // Brasília time, as the guide is broadcast
constexpr uint16_t kNitPid = 0x0010, kSdtPid = 0x0011, kEitPid = 0x0012, kTotPid = 0x0014;
constexpr uint8_t kFullSegment = 0x0F, kPartialReception = 0xAF; // TS information transmission types

enum class Text { Plain, Selector };

struct Programme {
    const char* title;
    const char* description;
    int minutes;
    uint8_t rating; // low nibble: 1 free, 2 ten years ... 6 eighteen; 0x10 drugs, 0x20 violence, 0x40 sex
    const char* synopsis; // long text for extended event descriptors, or null
    std::vector<std::pair<const char*, const char*>> items; // extended items (cast, direction), with the synopsis
};

struct Audio {
    uint16_t pid;
    const char* language;
};

// Service ids as ISDB-T numbers them: the low bits tell the kind (0x18: a
// one-segment service for handhelds) and the service's number.
struct Service {
    uint16_t id;
    uint8_t type; // service descriptor: 0x01 TV, 0x02 radio
    const char* name;
    const char* es; // the elementary streams' file names (make-samples.sh)
    uint16_t pmtPid;
    uint16_t videoPid; // 0: radio
    std::vector<Audio> audio;
    uint16_t subtitlePid; // 0: none
    uint16_t pcrPid;      // 0: the picture's (the sound's for radio)
    Text text;
    std::vector<Programme> lineup;
    bool oneSegment = false;
};

struct Multiplex {
    uint32_t frequency; // Hz, the channel's centre
    uint16_t transportStreamId;
    uint16_t networkId;
    const char* networkName;
    uint8_t remoteControlKey; // the number of every service of the multiplex
    uint16_t areaCode;
    std::vector<Service> services;
};

const char* const kNovelaSynopsis =
    "Helena descobre que o irmão gêmeo, desaparecido há vinte anos, vive numa pequena cidade do litoral "
    "catarinense sob outro nome. Decidida a reencontrá-lo, ela enfrenta a oposição da família, os segredos do "
    "antigo sócio do pai e uma tempestade que isola a cidade por três dias. Enquanto isso, no Rio de Janeiro, "
    "Otávio percebe que a herança da avó esconde muito mais do que um casarão em ruínas: cartas, fotografias e "
    "um diário escrito em código. Capítulo com participação especial da Orquestra Sinfônica de São Paulo.";

// Orvik HD's evenings, also on its one-segment service.
const std::vector<Programme> kOrvikLineup = {
    {"Bom Dia Brasil", "Notícias da manhã com previsão do tempo e trânsito.", 90, 1, nullptr, {}},
    {"Sessão da Tarde: Aventura no Pantanal", "Três amigos se perdem na maior planície alagada do mundo.", 120, 2,
     nullptr, {}},
    {"Esporte Total", "Os gols da rodada e a preparação da seleção.", 60, 1, nullptr, {}},
    {"Novela das Sete: Coração de Pedra", "Helena procura o irmão desaparecido.", 60, 3, kNovelaSynopsis,
     {{"Elenco", "Helena Prado, Otávio Reis, Marta Lins"}, {"Direção", "Carla Menezes"}}},
    {"Jornal da Noite", "As principais notícias do Brasil e do mundo.", 45, 1, nullptr, {}},
    {"Cinema Orvik: Cidade Sombria", "Um detetive enfrenta a máfia de São Paulo nos anos 70.", 135, 0x25, nullptr,
     {}},
    {"Madrugada Musical", "Clipes e entrevistas com artistas brasileiros.", 90, 1, nullptr, {}},
};

const std::vector<Multiplex> kMultiplexes = {
    {473142857, 0x0401, 0x0401, "Rede Orvik", 1, 0x4C1,
     {
         {0x0401, 0x01, "Orvik HD", "0401", 0x01F0, 0x0111, {{0x0112, "por"}, {0x0113, "eng"}}, 0x0114, 0,
          Text::Plain, kOrvikLineup},
         {0x0402, 0x01, "Orvik Notícias", "0402", 0x01F1, 0x0121, {{0x0122, "por"}}, 0, 0x01FF, Text::Plain,
          {
              {"Primeira Edição", "Resumo das notícias da madrugada.", 60, 1, nullptr, {}},
              {"Economia em Foco", "Mercado, câmbio e a inflação do mês.", 30, 1, nullptr, {}},
              {"Entrevista Coletiva", "O ministro responde às perguntas dos jornalistas.", 60, 1, nullptr, {}},
              {"Repórter Orvik", "Reportagens especiais de todo o país.", 45, 2, nullptr, {}},
              {"Debate da Noite", "Especialistas discutem a reforma da previdência.", 75, 1, nullptr, {}},
          }},
         {0x0403, 0x02, "Rádio Orvik", "0418", 0x01F2, 0, {{0x0131, "por"}}, 0, 0, Text::Plain,
          {
              {"Samba e Choro", "Clássicos de Cartola, Pixinguinha e Jacob do Bandolim.", 120, 1, nullptr, {}},
              {"Bossa Nova ao Vivo", "Gravações históricas de João Gilberto e Tom Jobim.", 60, 1, nullptr, {}},
              {"Forró Pé-de-Serra", "Sanfona, zabumba e triângulo direto do sertão.", 90, 1, nullptr, {}},
          }},
         {0x0419, 0x01, "Orvik 1seg", "0401", 0x1FC8, 0x0181, {{0x0183, "por"}}, 0, 0, Text::Plain, kOrvikLineup,
          true},
     }},
    {521142857, 0x0501, 0x0501, "TV Sul", 5, 0x4C2,
     {
         {0x0501, 0x01, "TV Sul", "0501", 0x01F0, 0x0211, {{0x0212, "por"}}, 0, 0, Text::Selector,
          {
              {"Jornal do Almoço", "As notícias do Rio Grande do Sul.", 60, 1, nullptr, {}},
              {"Galpão Crioulo", "Música e tradições gaúchas.", 60, 1, nullptr, {}},
              {"Série: Fronteira", "Contrabando na divisa com o Uruguai.", 50, 0x34, nullptr, {}},
              {"Futebol: Grêmio × Internacional", "O clássico gre-nal ao vivo do estádio.", 120, 1, nullptr, {}},
              {"Filme: O Pagador de Promessas", "Zé do Burro carrega uma cruz até Salvador.", 105, 3, nullptr, {}},
          }},
         {0x0502, 0x01, "Sul Educação", "0502", 0x01F1, 0x0221, {{0x0222, "por"}}, 0, 0, Text::Selector,
          {
              {"Aula de Matemática", "Frações e porcentagens no dia a dia.", 45, 1, nullptr, {}},
              {"História do Brasil", "A chegada da família real em 1808.", 45, 1, nullptr, {}},
              {"Ciências da Natureza", "O ciclo da água na Mata Atlântica.", 30, 1, nullptr, {}},
              {"Inglês Básico", "Saudações e apresentações.", 30, 1, nullptr, {}},
              {"Documentário: Amazônia", "Ribeirinhos e a pesca do pirarucu.", 60, 2, nullptr, {}},
          }},
     }},
};

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s (run tools/sample-multiplexes/make-samples.sh)\n", path.c_str());
        std::exit(1);
    }
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The closed captions of a second of the loop, one data group a second as
// a broadcaster sends them: the management data (Portuguese and English)
// at the loop's start, then a line in Portuguese on odd seconds and in
// English on even ones, on row 6 of the 960x540 plane, white on the
// half-transparent box. Each fits one packet.
Bytes captionsOfSecond(int second)
{
    if (second == 0) {
        CaptionLanguage portuguese;
        CaptionLanguage english;
        english.tag = 1;
        english.code = "eng";
        return captionDataGroup(0x00, captionManagementData({portuguese, english}));
    }
    bool portuguese = second % 2 == 1;
    CaptionText text;
    text.clearScreen().size(CaptionText::Middle).position(6, 6);
    text.text(portuguese ? "Legenda em português, " + std::to_string(second) + " s"
                         : "English subtitles, " + std::to_string(second) + " s");
    return captionDataGroup(portuguese ? 0x01 : 0x02, captionStatementData(text.unit()));
}

uint16_t pcrPidOf(const Service& service)
{
    return service.pcrPid ? service.pcrPid : service.videoPid ? service.videoPid : service.audio[0].pid;
}

std::string textOf(const Service& service, const std::string& utf8)
{
    return service.text == Text::Selector ? latinWithSelector(utf8) : latin(utf8);
}

// A week of the service's lineup from 06:00 of the first day, in broadcast
// (local) time.
std::vector<EitEvent> schedule(const Service& service, int64_t firstDay)
{
    std::vector<EitEvent> events;
    int64_t at = firstDay + 6 * 3600;
    const int64_t end = firstDay + 7 * 86400 + 6 * 3600;
    uint16_t eventId = 1;
    for (size_t k = 0; at < end; ++k) {
        const Programme& programme = service.lineup[k % service.lineup.size()];
        Bytes descriptors = shortEventDescriptor("por", textOf(service, programme.title),
                                                 textOf(service, programme.description));
        if (programme.synopsis) {
            std::string selector = service.text == Text::Selector ? std::string("\x10\x00\x0F", 3) : "";
            std::vector<std::pair<std::string, std::string>> items;
            for (const auto& item : programme.items)
                items.emplace_back(textOf(service, item.first), textOf(service, item.second));
            Bytes extended = extendedEventDescriptors("por", selector, latin(programme.synopsis), items);
            descriptors.insert(descriptors.end(), extended.begin(), extended.end());
        }
        Bytes rating = parentalRatingDescriptor({{"BRA", programme.rating}});
        descriptors.insert(descriptors.end(), rating.begin(), rating.end());
        uint32_t duration = static_cast<uint32_t>(programme.minutes) * 60;
        events.push_back({eventId++, at, duration, 1, descriptors});
        at += duration;
    }
    return events;
}

struct Packet {
    Bytes bytes;
    bool pcr = false; // the clock is written when the packet's place is known
};

class Muxer {
public:
    Muxer(const Multiplex& mux, const std::string& esDir, int64_t now, int64_t firstDay)
        : m_mux(mux), m_now(now)
    {
        for (const Service& service : mux.services) {
            ServiceStreams streams;
            if (service.videoPid) {
                char name[64];
                std::snprintf(name, sizeof name, "/%s.h264", service.es);
                streams.pictures = h264AccessUnits(readFile(esDir + name));
            }
            for (const Audio& audio : service.audio) {
                char name[64];
                std::snprintf(name, sizeof name, "/%s-%s.latm", service.es, audio.language);
                streams.sound.push_back(loasFrames(readFile(esDir + name)));
            }
            streams.guide = schedule(service, firstDay);
            m_streams.push_back(streams);
        }
        buildTables();
    }

    Bytes build(double bitsPerSecond)
    {
        const double packetsPerTick = bitsPerSecond / 8 / kPacketSize / kTicksPerSecond;
        std::deque<Packet> queue;
        std::vector<Bytes> out;
        double budget = 0;
        size_t scheduleAt = 0;
        m_backlog = 0;
        m_packetizer = Packetizer();
        for (ServiceStreams& streams : m_streams)
            streams.soundAt.assign(streams.sound.size(), 0);
        for (int tick = 0; tick < kTicks; ++tick) {
            auto add = [&](const std::vector<Bytes>& packets, bool firstHasPcr = false) {
                for (size_t i = 0; i < packets.size(); ++i)
                    queue.push_back({packets[i], firstHasPcr && i == 0});
            };
            uint64_t pts = kPtsBase + kPtsLead + static_cast<uint64_t>(tick) * 3600;
            if (tick % 4 == 0) { // PAT and PMT every 160 ms
                add(m_packetizer.section(0x0000, m_pat));
                for (size_t s = 0; s < m_mux.services.size(); ++s)
                    add(m_packetizer.section(m_mux.services[s].pmtPid, m_pmts[s]));
            }
            if (tick % (kTicksPerSecond / 2) == 0) { // NIT, SDT twice a second
                add(m_packetizer.section(kNitPid, m_nit));
                add(m_packetizer.section(kSdtPid, m_sdt));
            }
            if (tick % kTicksPerSecond == 0) {
                add(m_packetizer.sections(kEitPid, m_presentFollowing));
                // ISDB-T carries the local time, like the guide, with the
                // offset from UTC.
                add(m_packetizer.section(kTotPid, tot(m_now + kBroadcastOffset + tick / kTicksPerSecond,
                                                      m_timeOffset)));
            }
            // The whole schedule once per loop, spread over its ticks.
            size_t scheduleUntil = m_schedule.size() * static_cast<size_t>(tick + 1) / kTicks;
            for (; scheduleAt < scheduleUntil; ++scheduleAt)
                add(m_packetizer.section(kEitPid, m_schedule[scheduleAt]));

            for (size_t s = 0; s < m_mux.services.size(); ++s) {
                const Service& service = m_mux.services[s];
                ServiceStreams& streams = m_streams[s];
                const uint16_t pcrPid = pcrPidOf(service);
                if (service.pcrPid)
                    add({m_packetizer.pcrOnly(service.pcrPid, 0)}, true); // the clock on a PID of its own
                if (service.videoPid && static_cast<size_t>(tick) < streams.pictures.size()) {
                    Bytes video = pes(0xE0, pts, streams.pictures[static_cast<size_t>(tick)]);
                    bool clock = service.videoPid == pcrPid; // not when the clock has a PID of its own
                    add(m_packetizer.pes(service.videoPid, video, clock ? &kPcrPlaceholder : nullptr), clock);
                }
                for (size_t a = 0; a < service.audio.size(); ++a) {
                    // The sound frames (1024 samples at 48 kHz) due in this tick.
                    const auto& frames = streams.sound[a];
                    Bytes payload;
                    uint64_t firstPts = 0;
                    for (size_t k = streams.soundAt[a]; k < frames.size() && static_cast<int>(k * 1920 / 3600) <= tick;
                         ++k) {
                        if (payload.empty())
                            firstPts = kPtsBase + kPtsLead + k * 1920;
                        payload.insert(payload.end(), frames[k].begin(), frames[k].end());
                        streams.soundAt[a] = k + 1;
                    }
                    if (!payload.empty()) {
                        bool clock = service.audio[a].pid == pcrPid;
                        add(m_packetizer.pes(service.audio[a].pid, pes(0xC0, firstPts, payload),
                                             clock ? &kPcrPlaceholder : nullptr),
                            clock);
                    }
                }
                if (service.subtitlePid && tick % kTicksPerSecond == 0)
                    add(m_packetizer.pes(service.subtitlePid, captionPes(pts, captionsOfSecond(tick / kTicksPerSecond))));
            }

            // Constant rate: the tick's share of packets, null packets when idle.
            budget += packetsPerTick;
            while (budget >= 1) {
                budget -= 1;
                int64_t pcr = static_cast<int64_t>(static_cast<double>(out.size()) * kPacketSize * 8 / bitsPerSecond *
                                                   27e6) +
                              static_cast<int64_t>(kPtsBase) * 300;
                if (queue.empty()) {
                    out.push_back(Packetizer::nullPacket());
                    continue;
                }
                Packet packet = std::move(queue.front());
                queue.pop_front();
                if (packet.pcr)
                    writePcr(packet.bytes.data() + 6, pcr);
                out.push_back(std::move(packet.bytes));
            }
            m_backlog = std::max(m_backlog, queue.size());
        }
        m_left = queue.size();
        return join(out);
    }

    size_t left() const { return m_left; }
    size_t backlog() const { return m_backlog; }

private:
    struct ServiceStreams {
        std::vector<Bytes> pictures;
        std::vector<std::vector<Bytes>> sound;
        std::vector<size_t> soundAt;
        std::vector<EitEvent> guide;
    };

    void buildTables()
    {
        std::vector<PatEntry> programs{{0, kNitPid}};
        std::vector<SdtService> services;
        std::vector<uint16_t> fullSegment, oneSegment;
        for (size_t s = 0; s < m_mux.services.size(); ++s) {
            const Service& service = m_mux.services[s];
            programs.push_back({service.id, service.pmtPid});
            services.push_back({service.id, false,
                                serviceDescriptor(service.type, textOf(service, m_mux.networkName),
                                                  textOf(service, service.name))});
            (service.oneSegment ? oneSegment : fullSegment).push_back(service.id);

            std::vector<PmtStream> streams;
            uint8_t tag = 0;
            if (service.videoPid)
                streams.push_back({0x1B, service.videoPid, streamIdentifierDescriptor(tag++)});
            tag = 0x10;
            for (const Audio& audio : service.audio) {
                Bytes descriptors = streamIdentifierDescriptor(tag++);
                Bytes language = languageDescriptor(audio.language);
                descriptors.insert(descriptors.end(), language.begin(), language.end());
                streams.push_back({0x11, audio.pid, descriptors});
            }
            if (service.subtitlePid) {
                // The caption component (tag 0x30, data component 0x0008);
                // the subtitling descriptor names its first language to the
                // provider.
                Bytes descriptors = streamIdentifierDescriptor(0x30);
                Bytes subtitles = subtitlingDescriptor({{"por", 0x10, 1, 1}});
                descriptors.insert(descriptors.end(), subtitles.begin(), subtitles.end());
                Bytes component = captionComponentDescriptor();
                descriptors.insert(descriptors.end(), component.begin(), component.end());
                streams.push_back({0x06, service.subtitlePid, descriptors});
            }
            m_pmts.push_back(pmt(service.id, pcrPidOf(service), streams));

            // Present and following: the events on the air at the generation time.
            const std::vector<EitEvent>& guide = m_streams[s].guide;
            int64_t localNow = m_now + kBroadcastOffset;
            auto on = std::find_if(guide.begin(), guide.end(),
                                   [&](const EitEvent& e) { return e.start <= localNow && localNow < e.start + e.duration; });
            if (on == guide.end())
                on = guide.begin();
            EitEvent present = *on;
            present.runningStatus = 4;
            EitEvent following = on + 1 != guide.end() ? *(on + 1) : *on;
            m_presentFollowing.push_back(eit(0x4E, service.id, m_mux.transportStreamId, m_mux.networkId, 0, 1, {present}));
            m_presentFollowing.push_back(
                eit(0x4E, service.id, m_mux.transportStreamId, m_mux.networkId, 1, 1, {following}));
            std::vector<Bytes> week = eitSchedule(service.id, m_mux.transportStreamId, m_mux.networkId, guide);
            m_schedule.insert(m_schedule.end(), week.begin(), week.end());
        }
        m_pat = pat(m_mux.transportStreamId, programs);
        // Every service under the multiplex's key, by transmission type; no
        // per-service numbers, no DVB delivery descriptor.
        std::vector<TransmissionType> types{{kFullSegment, fullSegment}};
        if (!oneSegment.empty())
            types.push_back({kPartialReception, oneSegment});
        Bytes tsDescriptors = join({tsInformationDescriptor(m_mux.remoteControlKey, m_mux.networkName, types),
                                    isdbtDeliveryDescriptor(m_mux.areaCode, 2, 2, {m_mux.frequency})});
        if (!oneSegment.empty())
            tsDescriptors = join({tsDescriptors, partialReceptionDescriptor(oneSegment)});
        m_nit = nit(m_mux.networkId,
                    join({networkNameDescriptor(m_mux.networkName), systemManagementDescriptor(0x0301)}),
                    {{m_mux.transportStreamId, m_mux.networkId, tsDescriptors}});
        // Brasília: three hours west, no change due within the guide's week.
        m_timeOffset = localTimeOffsetDescriptor({{"BRA", 0, -180, m_now + 180 * 86400, -180}});
        m_sdt = sdt(m_mux.transportStreamId, m_mux.networkId, services);
    }

    static constexpr int64_t kPcrPlaceholder = 0;

    const Multiplex& m_mux;
    int64_t m_now;
    std::vector<ServiceStreams> m_streams;
    Packetizer m_packetizer;
    Bytes m_pat, m_nit, m_sdt, m_timeOffset;
    std::vector<Bytes> m_pmts, m_presentFollowing, m_schedule;
    size_t m_left = 0, m_backlog = 0;
};

bool write(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

// Midnight (broadcast time) of the day, as the guide counts it.
int64_t dayStart(const char* date, int64_t* now)
{
    std::tm day{};
    if (date) {
        if (std::sscanf(date, "%d-%d-%d", &day.tm_year, &day.tm_mon, &day.tm_mday) != 3) {
            std::fprintf(stderr, "the date must read YYYY-MM-DD\n");
            std::exit(2);
        }
        day.tm_year -= 1900;
        day.tm_mon -= 1;
        int64_t midnight = static_cast<int64_t>(timegm(&day));
        *now = midnight - kBroadcastOffset + 20 * 3600; // 20:00 that day
        return midnight;
    }
    *now = static_cast<int64_t>(std::time(nullptr));
    return (*now + kBroadcastOffset) / 86400 * 86400;
}

// The sample multiplexes and their copies: copy k sits k UHF channels
// (6 MHz) above its original, and from the eighth on eight channels more, as
// the originals lie eight channels apart (no two multiplexes share a
// frequency); its network, stream and service ids moved by k * 0x10 (unique
// for up to 15 copies) and " k+1" after its names.
std::vector<Multiplex> withCopies(int copies)
{
    static std::deque<std::string> names; // the copies' names live to the end
    std::vector<Multiplex> all = kMultiplexes;
    for (int k = 1; k <= copies; ++k) {
        for (const Multiplex& original : kMultiplexes) {
            Multiplex copy = original;
            const auto shift = static_cast<uint16_t>(k * 0x10);
            copy.frequency += static_cast<uint32_t>(k < 8 ? k : k + 8) * 6000000;
            copy.transportStreamId = static_cast<uint16_t>(copy.transportStreamId + shift);
            copy.networkId = static_cast<uint16_t>(copy.networkId + shift);
            names.push_back(std::string(original.networkName) + " " + std::to_string(k + 1));
            copy.networkName = names.back().c_str();
            copy.remoteControlKey = static_cast<uint8_t>(copy.remoteControlKey + k);
            for (Service& service : copy.services) {
                service.id = static_cast<uint16_t>(service.id + shift);
                names.push_back(std::string(service.name) + " " + std::to_string(k + 1));
                service.name = names.back().c_str();
            }
            all.push_back(copy);
        }
    }
    return all;
}

}

int main(int argc, char** argv)
{
    int copies = 0;
    if (argc > 1 && std::strncmp(argv[1], "--copies=", 9) == 0) {
        copies = std::atoi(argv[1] + 9);
        if (copies < 0 || copies > 15) {
            std::fprintf(stderr, "--copies takes 0 to 15\n");
            return 2;
        }
        --argc;
        ++argv;
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: make_sample_multiplexes [--copies=N] <elementary-stream dir> <output dir> "
                             "[YYYY-MM-DD]\n");
        return 2;
    }
    int64_t now = 0;
    int64_t firstDay = dayStart(argc == 4 ? argv[3] : nullptr, &now);
    const std::vector<Multiplex> multiplexes = withCopies(copies);
    for (const Multiplex& mux : multiplexes) {
        Muxer muxer(mux, argv[1], now, firstDay);
        // The lowest rate (in steps of 100 kbit/s) at which every packet of
        // the loop leaves within it and no picture waits more than 0.4 s.
        Bytes bytes;
        double rate = 500000;
        for (;; rate += 100000) {
            bytes = muxer.build(rate);
            if (muxer.left() == 0 && static_cast<double>(muxer.backlog()) * kPacketSize * 8 / rate < 0.4)
                break;
        }
        std::string name = "/" + std::to_string(mux.frequency) + ".ts";
        if (!write(std::string(argv[2]) + name, bytes))
            return 1;
        std::printf("%s: %zu bytes at %.1f Mbit/s\n", name.c_str(), bytes.size(), rate / 1e6);
        if (&mux == &multiplexes.front()) {
            // The same multiplex as captured from ISDB-T: 204-byte packets.
            std::string folder = std::string(argv[2]) + "/204-byte";
            mkdir(folder.c_str(), 0755);
            if (!write(folder + name, withUnitSize(bytes, 204)))
                return 1;
        }
    }
    return 0;
}
