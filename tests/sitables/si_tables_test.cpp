/*
 * Feeds built PAT, PMT, SDT, NIT, EIT and TOT sections to the section store and checks the rows,
 * return values and log lines that come of them. A test passes sections through store or
 * storeOnPid together with one multiplex info, which carries the multiplex's identity from one
 * section to the next, and then reads the tables back by SQL. Order matters: a NIT is refused
 * until an SDT has told the original network. Versions matter too, since a repeated NIT or EIT of
 * a stored version answers -1 and changes nothing, so tests raise the version or set the stored
 * one back to have a section read again.
 */
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SharedStreams.h"
#include "LogCapture.h"
#include "SiDatabase.h"
#include "TsBuilder.h"
#include "mpeg2_si_events_state.h"
#include "mpeg2_si_metadata.h"
#include "mpeg2_si_sql.h"
#include "mpeg2_si_tables.h"
#include "sbtvd_metadata.h"

using namespace tsbuilder;
using mpeg2_si::execute;
using mpeg2_si::format;

namespace {

// The info starts from kListed while the NIT's delivery descriptor carries kTuned. The two must
// stay different, because the first test proves by the value kTuned that the row does not simply
// keep the frequency the info began with.
constexpr int kListed = 473000000;
constexpr int kTuned = 473142857;
// Both have the value 0x0401, which is also the number of the main service; the SQL texts write
// that service as 1025, its decimal form.
constexpr uint16_t kTs = 0x0401, kNetwork = 0x0401;
constexpr uint16_t kPmtPid = 0x01F0;

// Concatenates in the order given, which matters where a test sends the same descriptors in both
// orders.
Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The streams of a service with two sound languages and subtitles.
std::vector<PmtStream> richStreams()
{
    // Every stream has a component tag, and three have a language: the two sounds by a language
    // descriptor, the subtitles only by their subtitling descriptor. The English sound also has
    // audio type 3, so that a stored audio_type other than the default 0 can be seen.
    return {{0x1B, 0x111, streamIdentifierDescriptor(0x00)},
            {0x0F, 0x112, joined({streamIdentifierDescriptor(0x10), languageDescriptor("por")})},
            {0x0F, 0x113, joined({streamIdentifierDescriptor(0x11), languageDescriptor("eng", 3)})},
            {0x06, 0x114, joined({streamIdentifierDescriptor(0x30), subtitlingDescriptor({{"por", 0x10, 1, 2}})})}};
}

// Each pair is a service number and its logical channel number. The version stays 0 unless given,
// so a second NIT from here is taken only if the multiplex's stored nit_version is something else
// by then.
Bytes nitWithChannels(std::vector<std::pair<uint16_t, uint16_t>> channels, uint8_t version = 0)
{
    return nit(kNetwork, networkNameDescriptor("Rede Orvik"),
               {{kTs, kNetwork, joined({logicalChannelDescriptor(channels), terrestrialDeliveryDescriptor(kTuned)})}},
               version);
}

// Each test gets a new object of this fixture, and with it its own database and its own multiplex
// info; nothing stored by one test is seen by the next.
class SiTables : public ::testing::Test {
protected:
    // As each start of the provider does.
    void SetUp() override
    {
        // The fault reset takes no database, so what it clears is shared by the whole process and
        // would outlive a test's own SiDatabase. A kind of failure already logged by an earlier
        // test would otherwise be missing from the log that a later test counts.
        ruda_mpeg2_events_init_state(nullptr);
        ruda_sbtvd_section_faults_reset();
    }

    // PAT, PMT, SDT and NIT of a multiplex with the rich service 0x0401 and,
    // optionally, a radio service 0x0402.
    void storeMultiplex()
    {
        // Program number 0 is the PAT's entry for the network PID and not a service, so the three
        // entries give two program rows. The PAT goes first, so that the later sections find
        // services that are already present.
        store(db.db(), info, pat(kTs, {{0, 0x10}, {0x0401, kPmtPid}, {0x0402, kPmtPid + 1}}));
        storeOnPid(db.db(), info, pmt(0x0401, 0x111, richStreams()), kPmtPid);
        storeOnPid(db.db(), info, pmt(0x0402, 0x121, {{0x0F, 0x121, languageDescriptor("por")}}), kPmtPid + 1);
        store(db.db(), info,
              sdt(kTs, kNetwork,
                  {{0x0401, false, serviceDescriptor(0x01, "Orvik", latin("Orvik Notícias"))},
                   {0x0402, false, serviceDescriptor(0x02, "Orvik", latin("Rádio Orvik"))}}));
        // Has to follow the SDT: without the original network id that the SDT brings, the NIT
        // answers -1 and both services keep channel number 0.
        store(db.db(), info, nitWithChannels({{0x0401, 1}, {0x0402, 2}}));
    }

    SiDatabase db;
    // The same object goes into each store call of a test, and storing fills it in: after the
    // first sections its multiplex_id is the id of the multiplex row, which is also what a stored
    // NIT answers.
    mpeg2_multiplex_info info = tunedTo(kListed, 0);
};

TEST_F(SiTables, AMultiplexBecomesRowsInEveryTable)
{
    storeMultiplex();
    EXPECT_EQ(db.rows("multiplex"), 1);
    EXPECT_EQ(db.number("SELECT * FROM multiplex;", "frequency"), kTuned);
    EXPECT_EQ(db.number("SELECT * FROM multiplex;", "ts_id"), kTs);
    EXPECT_EQ(db.number("SELECT * FROM multiplex;", "on_id"), kNetwork);
    EXPECT_EQ(db.number("SELECT * FROM multiplex;", "nw_id"), kNetwork);
    EXPECT_EQ(db.number("SELECT * FROM multiplex;", "sdt_version"), 0) << "a complete SDT";
    EXPECT_EQ(db.number("SELECT * FROM multiplex;", "nit_version"), 0);
    EXPECT_EQ(db.number("SELECT * FROM multiplex;", "bandwidth"), 6000000);
    EXPECT_EQ(info.multiplex_id, db.number("SELECT * FROM multiplex;", "id"));

    EXPECT_EQ(db.numbers("SELECT * FROM program ORDER BY program_number;", "program_number"),
              (std::vector<int>{0x0401, 0x0402}));
    // The SDT announces types 1 and 2 for these services, yet 4 and 1 are stored: the type comes
    // from the PMT's streams, H.264 video giving 4 and sound alone giving 1.
    EXPECT_EQ(db.numbers("SELECT * FROM program ORDER BY program_number;", "service_type"), (std::vector<int>{4, 1}));
    EXPECT_EQ(db.numbers("SELECT * FROM program ORDER BY program_number;", "logical_channel_number"),
              (std::vector<int>{1, 2}));
    EXPECT_EQ(db.numbers("SELECT * FROM program ORDER BY program_number;", "present"), (std::vector<int>{1, 1}));
    EXPECT_EQ(db.numbers("SELECT * FROM program ORDER BY program_number;", "pcr_pid"),
              (std::vector<int>{0x111, 0x121}));
    EXPECT_EQ(db.texts("SELECT * FROM program_text ORDER BY fk_program_id;", "name"),
              (std::vector<std::string>{"Orvik Notícias", "Rádio Orvik"}));
    EXPECT_EQ(db.texts("SELECT * FROM program_text;", "language_code"), (std::vector<std::string>{"", ""}))
        << "names of the service descriptor have no language";

    // Five rows for five streams. The clocks of the two services run on 0x111 and 0x121, which are
    // streams already, so neither adds a row of its own.
    EXPECT_EQ(db.numbers("SELECT * FROM component ORDER BY pid;", "pid"),
              (std::vector<int>{0x111, 0x112, 0x113, 0x114, 0x121}));
    EXPECT_EQ(db.numbers("SELECT * FROM component ORDER BY pid;", "stream_type"),
              (std::vector<int>{0x1B, 0x0F, 0x0F, 0x06, 0x0F}));
    EXPECT_EQ(db.texts("SELECT * FROM component ORDER BY pid;", "language_code"),
              (std::vector<std::string>{"", "por", "eng", "por", "por"}));
    EXPECT_EQ(db.numbers("SELECT * FROM component ORDER BY pid;", "audio_type"), (std::vector<int>{0, 0, 3, 0, 0}));
    // The radio's stream has no stream identifier descriptor and gets -1, because 0x00 is a valid
    // tag and already belongs to the video.
    EXPECT_EQ(db.numbers("SELECT * FROM component ORDER BY pid;", "component_tag"),
              (std::vector<int>{0x00, 0x10, 0x11, 0x30, -1}));
    EXPECT_EQ(db.rows("component_subtitling"), 1);
    EXPECT_EQ(db.text("SELECT * FROM component_subtitling;", "language_code"), "por");
    EXPECT_EQ(db.number("SELECT * FROM component_subtitling;", "composition_page_id"), 1);
    EXPECT_EQ(db.rows("state"), 0);

    store(db.db(), info, tdt(1767268800));
    EXPECT_EQ(db.rows("state"), 0) << "time offsets are not kept without a state row";
}

TEST_F(SiTables, ServiceTypesFromTheStreams)
{
    // The table pins the rule for the type: video beats sound wherever it stands in the loop, and
    // among several videos the last one counts, so 0x1B followed by 0x02 gives 2 and not 4. Sound
    // without video gives 1, and a service with neither gives 0. The clock PID 0x100 is not among
    // the streams of the sound-only and teletext cases, and it does not change their type.
    struct Case {
        const char* what;
        std::vector<PmtStream> streams;
        int type;
    } cases[] = {
        {"H.264 and AAC", {{0x1B, 0x100, {}}, {0x0F, 0x101, {}}}, 4},
        {"sound only", {{0x0F, 0x101, {}}, {0x03, 0x102, {}}}, 1},
        {"MPEG-2 video", {{0x02, 0x100, {}}}, 2},
        {"sound first, then video", {{0x0F, 0x101, {}}, {0x1B, 0x100, {}}}, 4},
        {"the last video decides", {{0x1B, 0x100, {}}, {0x02, 0x103, {}}}, 2},
        {"teletext alone is no feed", {{0x06, 0x104, teletextDescriptor({{"por", 1, 1, 0}})}}, 0},
    };
    // Counts along with the cases and serves as program number and PMT PID at once: number 1 gives
    // PID 0x200 and number 6 gives 0x205, as the PAT below lists them. A new case therefore needs
    // a new PAT entry too.
    uint16_t number = 1;
    store(db.db(), info, pat(kTs, {{1, 0x200}, {2, 0x201}, {3, 0x202}, {4, 0x203}, {5, 0x204}, {6, 0x205}}));
    for (const Case& c : cases) {
        storeOnPid(db.db(), info, pmt(number, 0x100, c.streams), static_cast<uint16_t>(0x1FF + number));
        EXPECT_EQ(db.number(format("SELECT * FROM program WHERE program_number = '%d';", number), "service_type"), c.type)
            << c.what;
        number++;
    }
    // Teletext and subtitles share stream type 0x06, so the descriptor decides: the subtitle
    // stream of richStreams gets a component row, this teletext stream gets none.
    EXPECT_EQ(db.number("SELECT count(*) AS n FROM component WHERE stream_type = '6';", "n"), 0);
}

// What a new PAT lists is present at once (a search counts it without
// waiting for its PMT); what it no longer lists is not.
TEST_F(SiTables, APatVersionChangeKeepsWhatItListsAndTakesTheirPmtAgain)
{
    storeMultiplex();
    // Only service 0x0401 is left in the list. The row of 0x0402 is kept and merely marked as not
    // present, so its id stays valid should the service come back.
    store(db.db(), info, pat(kTs, {{0x0401, kPmtPid}}, 1));
    EXPECT_EQ(db.numbers("SELECT * FROM program ORDER BY program_number;", "present"), (std::vector<int>{1, 0}));
    storeOnPid(db.db(), info, pmt(0x0401, 0x111, richStreams()), kPmtPid);
    EXPECT_EQ(db.numbers("SELECT * FROM program ORDER BY program_number;", "present"), (std::vector<int>{1, 0}));
    EXPECT_EQ(db.rows("program"), 2) << "no duplicate rows";
    // The four present components are the four of richStreams. The PMT is byte for byte the one
    // sent before, so it can only be taken if the PAT's change made the store forget the PMT
    // version it had.
    EXPECT_EQ(db.number("SELECT count(*) AS n FROM component JOIN program ON program.id = component.fk_program_id "
                        "WHERE component.present = '1' AND program_number = '1025';",
                        "n"),
              4)
        << "the PMT of the same version is taken again after the PAT's change";
}

TEST_F(SiTables, AnSdtBeforeThePatNamesAServiceNotYetPresent)
{
    store(db.db(), info, sdt(kTs, kNetwork, {{0x0401, false, serviceDescriptor(0x01, "", "TV Sul")}}));
    EXPECT_EQ(db.number("SELECT * FROM program;", "present"), 0);
    EXPECT_EQ(db.text("SELECT * FROM program_text;", "name"), "TV Sul");
    int* ids = nullptr;
    // Starts at -1 so that the 0 expected below must have been written by the call. The service
    // has a row by now, but a list of services leaves out those that are not present, and an empty
    // list is still answered with success.
    int count = -1;
    EXPECT_EQ(ruda_mpeg2_services_get(db.db(), &ids, &count), 0);
    EXPECT_EQ(count, 0);
    // The service is matched by its number: the row made by the SDT is taken over, and the name
    // attached to its id stays with it.
    store(db.db(), info, pat(kTs, {{0x0401, kPmtPid}}));
    EXPECT_EQ(db.rows("program"), 1) << "the PAT finds the SDT's row";
}

TEST_F(SiTables, MultilingualNamesGiveOneRowPerLanguage)
{
    store(db.db(), info, pat(kTs, {{0x0401, kPmtPid}}));
    store(db.db(), info,
          sdt(kTs, kNetwork,
              {{0x0401, false,
                multilingualServiceNameDescriptor({{"por", "Orvik", latin("Notícias")}, {"eng", "Orvik", "News"}})}}));
    EXPECT_EQ(db.texts("SELECT * FROM program_text ORDER BY id;", "language_code"),
              (std::vector<std::string>{"por", "eng"}));
    EXPECT_EQ(db.texts("SELECT * FROM program_text ORDER BY id;", "name"),
              (std::vector<std::string>{"Notícias", "News"}));
    // Version 1 makes this a new table and not a repeat. It names Portuguese again, so a store
    // that added names without looking for the language would end with three rows.
    store(db.db(), info,
          sdt(kTs, kNetwork, {{0x0401, false, multilingualServiceNameDescriptor({{"por", "Orvik", "Outro"}})}}, 1));
    EXPECT_EQ(db.rows("program_text"), 2) << "stored names are not rewritten";
}

TEST_F(SiTables, UntaggedStreamsEachKeepTheirOwnComponent)
{
    store(db.db(), info, pat(kTs, {{0x0401, kPmtPid}}));
    // Only the video has a component tag; both sounds count as -1. Matching streams to rows by the
    // tag alone would take the second sound for the first and leave two rows instead of three.
    std::vector<PmtStream> streams = {{0x1B, 0x111, streamIdentifierDescriptor(0x00)},
                                      {0x0F, 0x112, languageDescriptor("por")},
                                      {0x0F, 0x113, languageDescriptor("eng")}};
    storeOnPid(db.db(), info, pmt(0x0401, 0x111, streams), kPmtPid);
    std::vector<int> first = db.numbers("SELECT * FROM component WHERE present = '1' ORDER BY pid;", "id");
    // Stops the test if no rows were found, because two empty lists of ids would compare as equal
    // further down.
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(db.texts("SELECT * FROM component WHERE present = '1' ORDER BY pid;", "language_code"),
              (std::vector<std::string>{"", "por", "eng"}));
    storeOnPid(db.db(), info, pmt(0x0401, 0x111, streams, 1), kPmtPid);
    EXPECT_EQ(db.numbers("SELECT * FROM component WHERE present = '1' ORDER BY pid;", "id"), first)
        << "a new PMT version keeps the feeds";
    EXPECT_EQ(db.rows("component"), 3);
}

TEST_F(SiTables, TextsWithQuotesAreStoredAsSent)
{
    storeMultiplex();
    // Service 0x0403 is not in the PAT, so its row is the third and not present. The name closes a
    // quoted SQL text and goes on with a statement; were it put into the query unescaped, the
    // program table would be gone and the row count below would fail.
    store(db.db(), info,
          sdt(kTs, kNetwork, {{0x0403, false, serviceDescriptor(0x01, "O'Neil's", "Canal d'Ouro'; DROP TABLE program;--")}}));
    EXPECT_EQ(db.number("SELECT * FROM program WHERE program_number = '1027';", "present"), 0);
    EXPECT_EQ(db.rows("program"), 3);
    EXPECT_EQ(db.texts("SELECT name FROM program_text WHERE name LIKE 'Canal%';", "name"),
              (std::vector<std::string>{"Canal d'Ouro'; DROP TABLE program;--"}));

    // The quotes go into all three texts of the event, the language code included: it is three
    // bytes as broadcast and need not be letters, so it has to be escaped like the others.
    store(db.db(), info,
          eit(0x4E, 0x0401, kTs, kNetwork, 0, 1,
              {{1, 1767268800, 3600, 4, shortEventDescriptor("p'r", "It's 'on'", "Joe's \"show\"")}}));
    EXPECT_EQ(db.text("SELECT * FROM events_text;", "name"), "It's 'on'");
    EXPECT_EQ(db.text("SELECT * FROM events_text;", "description"), "Joe's \"show\"");
    EXPECT_EQ(db.text("SELECT * FROM events_text;", "language_code"), "p'r");
}

// Control characters of a broadcast name (a terminal's escape, a bell) never
// reach the stored names; a description keeps what it is sent.
TEST_F(SiTables, NamesAreStoredWithoutControlCharacters)
{
    storeMultiplex();
    // The bytes 0x07, 0x9B and 0x7F are dropped and the space between the first two stays, which
    // leaves "Canal Sete". 0x9B is a control character of the upper range, 0x80 to 0x9F, so a
    // filter that only looked below 0x20 would let it through, and 0x7F as well.
    store(db.db(), info,
          sdt(kTs, kNetwork, {{0x0403, false, serviceDescriptor(0x01, "Rede\x1B[31m", "Canal\x07 \x9BSete\x7F")}}));
    EXPECT_EQ(db.texts("SELECT name FROM program_text WHERE name LIKE 'Canal%';", "name"),
              (std::vector<std::string>{"Canal Sete"}));
    // The backspace is removed as a byte and not carried out: the last letter of "Jornal" stays.
    store(db.db(), info,
          eit(0x4E, 0x0401, kTs, kNetwork, 0, 1,
              {{1, 1767268800, 3600, 4, shortEventDescriptor("por", "Jornal\x1B\x08", "Texto")}}));
    EXPECT_EQ(db.text("SELECT * FROM events_text;", "name"), "Jornal");
}

// On a full disk every section's rows fail: each kind of failure is logged
// once (a failed commit was logged 4,316 times in 40 s), and once there is
// room again, sections are stored and that is said.
TEST_F(SiTables, AFullDiskLogsEachKindOfFailureOnce)
{
    storeMultiplex();
    ruda_db_result_t* result = nullptr;
    // The limit is set to the number of pages the database has now. Rows may still fit into free
    // space within those pages, so some events can be stored before the failures begin; the test
    // asks for fewer than all of them, not for none.
    int pages = 0;
    ASSERT_EQ(ruda_db_execute(db.db(), "PRAGMA page_count;", &result), RUDA_OK);
    ASSERT_EQ(ruda_db_result_next_row(result), RUDA_OK);
    ASSERT_EQ(ruda_db_result_get_int(result, "page_count", &pages), RUDA_OK);
    ruda_db_result_free(result);
    // The database can grow no more, as on a full disk.
    ASSERT_EQ(ruda_db_execute(db.db(), ("PRAGMA max_page_count = " + std::to_string(pages) + ";").c_str(), nullptr),
              RUDA_OK);
    const int64_t start = 1767268800;
    // Each schedule table of each service: twenty events of its own.
    auto section = [&](uint8_t tableId, uint16_t service) {
        std::vector<EitEvent> events;
        for (uint16_t n = 0; n < 20; ++n) {
            // Gives each table a hundred ids of its own: 0x50 has 0 to 19, 0x51 has 100 to 119.
            // The start time follows the id, one hour apiece, so no two events of a service
            // overlap and none replaces another. The long description makes the rows large enough
            // to fill the pages quickly.
            uint16_t id = static_cast<uint16_t>((tableId - 0x50) * 100 + n);
            events.push_back({id, start + id * 3600, 3600, 1,
                              shortEventDescriptor("por", "Programa " + std::to_string(id), std::string(120, 'd'))});
        }
        return eit(tableId, service, kTs, kNetwork, 0, 0, events);
    };
    // Made after the multiplex is stored and the limit is set, so that it holds only the lines of
    // the failing sections.
    LogCapture log;
    for (uint8_t tableId = 0x50; tableId < 0x58; ++tableId) {
        for (uint16_t service : {uint16_t{0x0401}, uint16_t{0x0402}})
            store(db.db(), info, section(tableId, service));
    }
    int stored = db.rows("events");
    // Eight tables for two services with twenty events each would be 320 rows.
    EXPECT_LT(stored, 8 * 2 * 20) << "the database grew no more";
    // The lower bound matters as much as the upper: a store that failed without a word would pass
    // the second check alone.
    EXPECT_GE(log.count("ruda_db"), 1u);
    EXPECT_LE(log.count("ruda_db"), 3u) << "each kind of failure once";

    ASSERT_EQ(ruda_db_execute(db.db(), "PRAGMA max_page_count = 1000000;", nullptr), RUDA_OK);
    // Table 0x58 was not sent in the loop, so its ids 800 to 819 are all new and the row count
    // must grow by exactly twenty.
    store(db.db(), info, section(0x58, 0x0401));
    EXPECT_EQ(db.rows("events"), stored + 20);
    EXPECT_TRUE(log.contains("is written again"));
}

TEST_F(SiTables, NitBeforeSdtAndNitWithoutServices)
{
    store(db.db(), info, pat(kTs, {{0x0401, kPmtPid}}));
    // The refused NIT must leave no trace: the channel number stays 0, and the same section with
    // the same version is accepted once the SDT has come.
    EXPECT_EQ(store(db.db(), info, nitWithChannels({{0x0401, 9}})), -1) << "the original network is not known yet";
    EXPECT_EQ(db.number("SELECT * FROM program;", "logical_channel_number"), 0);
    store(db.db(), info, sdt(kTs, kNetwork, {{0x0401, false, serviceDescriptor(0x01, "", "A")}}));
    // No service 0x0777 exists here. The section is stored for the multiplex, but its version is
    // not remembered: 255 can never equal a broadcast version, which has five bits and ends at 31.
    // That is why the next NIT, again of version 0, is read.
    EXPECT_EQ(store(db.db(), info, nitWithChannels({{0x0777, 9}})), info.multiplex_id);
    EXPECT_EQ(db.number("SELECT * FROM multiplex;", "nit_version"), 255) << "nobody answered: take the next NIT";
    EXPECT_EQ(store(db.db(), info, nitWithChannels({{0x0401, 9}})), info.multiplex_id);
    EXPECT_EQ(db.number("SELECT * FROM program;", "logical_channel_number"), 9);
    EXPECT_EQ(db.number("SELECT * FROM multiplex;", "nit_version"), 0);
    EXPECT_EQ(store(db.db(), info, nitWithChannels({{0x0401, 10}})), -1) << "the same version again";
    EXPECT_EQ(db.number("SELECT * FROM program;", "logical_channel_number"), 9);
}

TEST_F(SiTables, EventsAreStoredOncePerVersionAndRewrittenByANewOne)
{
    storeMultiplex();
    const int64_t start = 1767268800;
    auto section = [&](const std::string& name, uint8_t version, std::vector<Rating> ratings) {
        return eit(0x50, 0x0401, kTs, kNetwork, 0, 0,
                   {{7, start, 5400, 1,
                     joined({shortEventDescriptor("por", latin(name), latin("Descrição")), parentalRatingDescriptor(ratings)})}},
                   version);
    };
    // An EIT that was stored answers the row id of its program, where a NIT answers that of the
    // multiplex; this is the value the calls below are compared with.
    int program = db.number("SELECT * FROM program WHERE program_number = '1025';", "id");
    // The program's events version, by which a client reads only what changed.
    auto version = [&] {
        uint32_t v = 0;
        EXPECT_EQ(ruda_mpeg2_program_events_versions_get(db.db(), &program, 1, &v), 0);
        return v;
    };
    // Taken before the first event, as the test only relies on the number changing when something
    // is stored and standing still when nothing is, not on its value or the size of a step.
    const uint32_t before = version();
    EXPECT_EQ(store(db.db(), info, section("Novela", 0, {{"BRA", 3}, {"BRA", 4}})), program);
    const uint32_t stored = version();
    EXPECT_NE(stored, before);
    EXPECT_EQ(db.number("SELECT * FROM events;", "start_time"), start);
    EXPECT_EQ(db.number("SELECT * FROM events;", "end_time"), start + 5400);
    EXPECT_EQ(db.number("SELECT * FROM events;", "parental_rating"), 4) << "the last entry";
    // The table id fills the top byte of the stored version: 0x50 shifted by 24 is 1342177280, and
    // version 0 adds nothing to it. Equal version numbers of two different tables are thus told
    // apart.
    EXPECT_EQ(db.number("SELECT * FROM events;", "eit_version"), 0x50 << 24);
    EXPECT_EQ(db.text("SELECT * FROM events_text;", "name"), "Novela");

    // Marks the row by hand. If the repeated section were written after all, the name would turn
    // back into "Novela", which an equal text could not have shown.
    execute(db.db(), "UPDATE events_text SET name = 'changed';");
    EXPECT_EQ(store(db.db(), info, section("Novela", 0, {{"BRA", 3}})), -1) << "the same version is not taken again";
    EXPECT_EQ(db.text("SELECT * FROM events_text;", "name"), "changed");
    EXPECT_EQ(version(), stored) << "nothing was stored";

    // The event keeps its id 7 and only the version differs, so the row is found again and
    // rewritten, together with its text and rating; the counts of one show that nothing was added
    // beside it.
    EXPECT_EQ(store(db.db(), info, section("Novela das Oito", 1, {{"BRA", 5}})), program);
    EXPECT_EQ(db.rows("events"), 1);
    EXPECT_EQ(db.rows("events_text"), 1);
    EXPECT_EQ(db.text("SELECT * FROM events_text;", "name"), "Novela das Oito");
    EXPECT_EQ(db.number("SELECT * FROM events;", "parental_rating"), 5);
    EXPECT_NE(version(), stored) << "the rewrite moves the version on";

    // An event in two languages keeps one text per language through rewrites.
    for (uint8_t version = 2; version < 4; ++version)
        store(db.db(), info,
              eit(0x50, 0x0401, kTs, kNetwork, 0, 0,
                  {{7, start, 5400, 1,
                    joined({shortEventDescriptor("por", "Novela " + std::to_string(version), ""),
                            shortEventDescriptor("eng", "Soap " + std::to_string(version), "")})}},
                  version));
    // Versions 2 and 3 both sent the two languages. Texts that were added and not rewritten would
    // show here as more than the two names of version 3.
    EXPECT_EQ(db.texts("SELECT * FROM events_text ORDER BY id;", "name"), (std::vector<std::string>{"Novela 3", "Soap 3"}));

    // A table of another transport stream only adds.
    EXPECT_EQ(store(db.db(), info,
                    eit(0x60, 0x0401, kTs, kNetwork, 0, 0,
                        {{7, start, 60, 1, shortEventDescriptor("por", "Outro", "")}})),
              -1);
    // Event 7 is already known from table 0x50, so table 0x60 has nothing to add: the call answers
    // -1, and neither the other name nor the length of 60 seconds is taken.
    EXPECT_EQ(db.text("SELECT * FROM events_text WHERE language_code = 'por';", "name"), "Novela 3");
}

// A multiplex shaped as Brazilian broadcasts are: the TS information key
// numbers all three services (ordered within it by service id), a logical
// channel descriptor wins for the service it names; the ISDB-T delivery
// descriptor, the network name and the TOT's offset are kept; a live event
// of undefined duration ends where the next begins; a clock on its own PID
// is a feed.
TEST_F(SiTables, AnAbntMultiplexIsReadWhole)
{
    const uint16_t one = 0x0401, two = 0x0402, oneSeg = 0x0419;
    store(db.db(), info, pat(kTs, {{0, 0x10}, {one, kPmtPid}, {two, kPmtPid + 1}, {oneSeg, 0x1FC8}}));
    // The clock of this service is on 0x1FF, which is none of its streams, while the other two
    // services have theirs on the video's PID. Only this one can give a clock component.
    storeOnPid(db.db(), info, pmt(one, 0x1FF, {{0x1B, 0x111, {}}, {0x11, 0x112, languageDescriptor("por")}}), kPmtPid);
    storeOnPid(db.db(), info, pmt(two, 0x121, {{0x1B, 0x121, {}}}), kPmtPid + 1);
    storeOnPid(db.db(), info, pmt(oneSeg, 0x181, {{0x1B, 0x181, {}}}), 0x1FC8);
    store(db.db(), info,
          sdt(kTs, kNetwork,
              {{one, false, serviceDescriptor(1, "", "Um")},
               {two, false, serviceDescriptor(1, "", "Dois")},
               {oneSeg, false, serviceDescriptor(1, "", "Movel")}}));
    // Only the channel descriptors and the version vary between the NITs; the network name,
    // delivery and partial reception descriptors are the same each time.
    auto nitOf = [&](const Bytes& channelDescriptors, uint8_t version) {
        return nit(kNetwork, joined({networkNameDescriptor("Rede Orvik"), systemManagementDescriptor(0x0301)}),
                   {{kTs, kNetwork,
                     joined({channelDescriptors, isdbtDeliveryDescriptor(0x4C1, 2, 2, {473142857, 479142857}),
                             partialReceptionDescriptor({oneSeg})})}},
                   version);
    };
    Bytes key = tsInformationDescriptor(7, "Orvik", {{0x0F, {one, two}}, {0xAF, {oneSeg}}});
    store(db.db(), info, nitOf(key, 0));
    auto channels = [&] {
        return db.texts("SELECT * FROM program ORDER BY program_number;", "logical_channel_number");
    };
    EXPECT_EQ(channels(), (std::vector<std::string>{"7", "7", "7"})) << "the key is every service's number";
    // A per-service number wins, before or after the key.
    for (const Bytes& loop : {joined({key, logicalChannelDescriptor({{two, 12}})}),
                              joined({logicalChannelDescriptor({{two, 12}}), key})}) {
        // Both rounds send version 1, so the stored version is put out of the way before each.
        // Without this the second NIT would be skipped as a repeat, and the numbers left by the
        // first round would pass the check without the other order ever being read.
        execute(db.db(), "UPDATE multiplex SET nit_version = '-1';");
        store(db.db(), info, nitOf(loop, 1));
        EXPECT_EQ(channels(), (std::vector<std::string>{"7", "12", "7"}));
    }
    EXPECT_EQ(db.text("SELECT * FROM multiplex_text;", "network_name"), "Rede Orvik");
    EXPECT_EQ(db.text("SELECT * FROM multiplex_terrestrial;", "frequencies"), "473142857,479142857");
    EXPECT_EQ(db.number("SELECT * FROM multiplex_terrestrial;", "area_code"), 0x4C1);
    EXPECT_EQ(db.number("SELECT * FROM multiplex_terrestrial;", "guard_interval"), 2);
    EXPECT_EQ(db.number("SELECT * FROM multiplex_terrestrial;", "transmission_mode"), 2);

    // The clock of service one has a PID of its own.
    int programOne = db.number("SELECT * FROM program WHERE program_number = '1025';", "id");
    // PID 511 is 0x1FF, the clock's; a component of stream type 0 stands for a clock.
    EXPECT_EQ(db.number(format("SELECT * FROM component WHERE fk_program_id = '%d' AND pid = '511';", programOne),
                        "stream_type"),
              0);
    EXPECT_EQ(db.number("SELECT count(*) AS n FROM component WHERE stream_type = '0';", "n"), 1)
        << "clocks on a stream's PID are no feed of their own";

    // A live event (duration all ones) and the event after it.
    const int64_t start = 1767268800;
    // Section 0 holds the running event, and section 1, sent further down, the one after it. The
    // undefined duration is stored as an end of -1, and the getter works out the end from the next
    // event when it is asked.
    Bytes live = eit(0x4E, one, kTs, kNetwork, 0, 1,
                     {{1, start, kUndefinedDuration, 4, shortEventDescriptor("por", latin("Ao Vivo"), latin("Jogo"))}});
    EXPECT_EQ(store(db.db(), info, live), programOne);
    int liveEvent = db.number("SELECT * FROM events;", "id");
    EXPECT_EQ(db.number("SELECT * FROM events;", "end_time"), -1) << "the end is not known";
    int end = 0;
    // Answers 1 and not a made-up end, as there is no later event to take it from.
    EXPECT_EQ(ruda_sbtvd_program_event_end_time_get(db.db(), liveEvent, &end), 1) << "nothing after it yet";
    store(db.db(), info,
          eit(0x4E, one, kTs, kNetwork, 1, 1,
              {{2, start + 7200, 1800, 1, shortEventDescriptor("por", latin("Depois"), latin(""))}}));
    // The getters may keep what they read earlier, and the end of the first event now depends on a
    // row that came after it was asked for.
    ruda_mpeg2_metadata_drop_caches();
    int startUtc = 0;
    EXPECT_EQ(ruda_sbtvd_program_event_start_time_get(db.db(), liveEvent, &startUtc), 0);
    EXPECT_EQ(ruda_sbtvd_program_event_end_time_get(db.db(), liveEvent, &end), 0);
    // The table holds the local time as broadcast, and the getter answers UTC: at UTC-3 that is 3
    // hours, or 10800 seconds, later. The length of 7200 seconds checked next does not depend on
    // the offset, since both ends are moved alike.
    EXPECT_EQ(startUtc, start + 10800) << "Brasília's offset until a TOT says otherwise";
    EXPECT_EQ(end - startUtc, 7200) << "the live event lasts until the next";

    // A TOT of Manaus (UTC-4) moves the multiplex's times by an hour; an
    // offset whose change has passed takes the next one.
    // The readers' kept offsets follow each change without being told.
    store(db.db(), info, tot(start, localTimeOffsetDescriptor({{"BRA", 2, -240, start + 86400, -180}})));
    // The entry's change is a day after the TOT's own time, so the present offset of -240 minutes
    // holds, not the coming -180: UTC is 4 hours after the broadcast time.
    EXPECT_EQ(ruda_sbtvd_program_event_start_time_get(db.db(), liveEvent, &startUtc), 0);
    EXPECT_EQ(startUtc, start + 4 * 3600);
    // The first entry is for another country and is passed over. The Brazilian one changed 60
    // seconds before the TOT's time, so its next offset counts: -120 minutes are -7200 seconds,
    // and UTC is 2 hours after the broadcast time.
    store(db.db(), info, tot(start, localTimeOffsetDescriptor({{"ARG", 0, 60, start + 60, 0},
                                                                {"BRA", 0, -180, start - 60, -120}})));
    EXPECT_EQ(db.number("SELECT * FROM multiplex_terrestrial;", "local_time_offset"), -7200)
        << "the Brazilian entry, after its change";
    EXPECT_EQ(ruda_sbtvd_program_event_start_time_get(db.db(), liveEvent, &startUtc), 0);
    EXPECT_EQ(startUtc, start + 2 * 3600);
    // The last byte belongs to the CRC, so the contents remain well formed. Were they read all the
    // same, the offset would become -300 minutes, or -18000 seconds.
    Bytes broken = tot(start, localTimeOffsetDescriptor({{"BRA", 0, -300, start + 60, -300}}));
    broken.back() ^= 0xFF;
    store(db.db(), info, broken);
    EXPECT_EQ(db.number("SELECT * FROM multiplex_terrestrial;", "local_time_offset"), -7200) << "a bad CRC changes nothing";
}

// A one-segment service is known by the NIT's partial reception descriptor,
// by the SDT's service type 0xC0 or by its service id (kind bits 11); so the
// channel list can put it after the full-segment service it copies.
TEST_F(SiTables, OneSegmentServicesAreKnownByTheNitTheSdtOrTheirNumber)
{
    // Each of the three signs is tried alone: one service only in the descriptor, one only by SDT
    // type 0xC0, one only by its number. The low byte 0x19 is 11001 in binary, and its two leading
    // ones are the kind bits. The full-segment and radio services carry none of the signs and must
    // stay 0.
    struct Case {
        const char* what;
        uint16_t service;
        uint8_t sdtType;
        bool inPartialReception;
        int partial;
    } cases[] = {
        {"full segment", 0x0401, 0x01, false, 0},
        {"the NIT's partial reception descriptor", 0x0402, 0x01, true, 1},
        {"a data service in the SDT", 0x0403, 0xC0, false, 1},
        {"numbered as one segment", 0x0419, 0x01, false, 1},
        {"radio", 0x0404, 0x02, false, 0},
    };
    std::vector<PatEntry> programs = {{0, 0x10}};
    std::vector<SdtService> names;
    std::vector<uint16_t> partial;
    for (const Case& c : cases) {
        // The list already holds the network entry, so its size is 1 for the first service: the
        // PMT PIDs run from 0x1F1 to 0x1F5. No PMT is sent for them, so the answers rest on the
        // PAT, SDT and NIT alone.
        programs.push_back({c.service, static_cast<uint16_t>(0x1F0 + programs.size())});
        names.push_back({c.service, false, serviceDescriptor(c.sdtType, "", c.what)});
        if (c.inPartialReception)
            partial.push_back(c.service);
    }
    store(db.db(), info, pat(kTs, programs));
    store(db.db(), info, sdt(kTs, kNetwork, names));
    store(db.db(), info,
          nit(kNetwork, networkNameDescriptor("Rede Orvik"),
              {{kTs, kNetwork,
                joined({tsInformationDescriptor(1, "Orvik", {{0x0F, {0x0401}}, {0xAF, partial}}),
                        partialReceptionDescriptor(partial)})}}));
    for (const Case& c : cases) {
        int id = db.number(format("SELECT * FROM program WHERE program_number = '%d';", c.service), "id");
        int value = -1;
        EXPECT_EQ(ruda_mpeg2_service_partial_reception_get(db.db(), id, &value), 0) << c.what;
        EXPECT_EQ(value, c.partial) << c.what;
    }
    int value = -1;
    // An unknown id is told apart by the return value 1, not by a value of 0, which would mean a
    // full-segment service.
    EXPECT_EQ(ruda_mpeg2_service_partial_reception_get(db.db(), 9999, &value), 1) << "no such service";
}

TEST_F(SiTables, BadSectionsAreSkippedWithALogLine)
{
    LogCapture log;
    const int level = ruda_debug_get_level();
    ruda_debug_set_level(-65); // unknown tables are news, not faults
    storeMultiplex();
    // The counts after a good multiplex are the measure: whatever the bad sections below hold,
    // neither number may move.
    const int programs = db.rows("program"), components = db.rows("component");

    // The services of the bad sections are numbered 0x0997 to 0x0999, that is 2455 to 2457, so
    // that one query for numbers above 2400 finds a row left by any of them.
    Bytes badCrc = pat(kTs, {{0x0999, 0x300}}, 3);
    badCrc.back() ^= 0xFF;
    EXPECT_EQ(store(db.db(), info, badCrc), -1);
    Bytes cut = sdt(kTs, kNetwork, {{0x0998, false, serviceDescriptor(1, "", "Cortado")}}, 4);
    cut.resize(cut.size() - 6); // shorter than its section_length says
    EXPECT_EQ(store(db.db(), info, cut), -1);
    Bytes unknown = longSection({0x74, 0, 0, 0, 0}, {1, 2, 3});
    EXPECT_EQ(store(db.db(), info, unknown), -1);
    // Without bytes, or with fewer than a section's header needs, the call must answer -1 before
    // it reads the contents; the second one passes 5 bytes of a section that is longer.
    EXPECT_EQ(ruda_sbtvd_store_section(db.db(), &info, nullptr, 20, 0, nullptr), -1);
    EXPECT_EQ(ruda_sbtvd_store_section(db.db(), &info, badCrc.data(), 5, 0, nullptr), -1);

    // Descriptor loops that run past their section.
    Bytes streams = pmt(0x0401, 0x111, {{0x1B, 0x115, languageDescriptor("por")}}, 7);
    // Counted from the end: 4 bytes of CRC, then the language descriptor of 6 bytes, and before it
    // the low byte of ES_info_length. The stream now claims 127 bytes of descriptors where 6 are
    // left.
    streams[streams.size() - 4 - 7] = 0x7F; // ES_info_length past the end
    // The CRC is made anew, high byte first, so that the section passes that check and the
    // overlong loop itself has to be noticed. With the old CRC it would be dropped earlier and the
    // loop never read.
    const uint32_t crc = crc32(streams.data(), streams.size() - 4);
    for (int i = 0; i < 4; ++i)
        streams[streams.size() - 4 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    storeOnPid(db.db(), info, streams, kPmtPid);
    Bytes names = sdt(kTs, kNetwork, {{0x0997, false, serviceDescriptor(1, "", "Longo")}}, 5);
    // Byte 15 is the low byte of the first service's loop length: 0x8F claims 143 bytes where the
    // descriptor has 10. The CRC is renewed afterwards for the same reason as in the PMT.
    names[15] = 0x8F; // descriptors_loop_length past the end (free_CA_mode stays 0)
    const uint32_t namesCrc = crc32(names.data(), names.size() - 4);
    for (int i = 0; i < 4; ++i)
        names[names.size() - 4 + i] = static_cast<uint8_t>(namesCrc >> (24 - 8 * i));
    store(db.db(), info, names);
    // A multiplex without services.
    mpeg2_multiplex_info empty = tunedTo(521000000);
    store(db.db(), empty, pat(0x0501, {}));

    EXPECT_EQ(db.rows("program"), programs);
    // PID 277 is 0x115, the stream with the overlong loop: it must not be stored even in part.
    EXPECT_EQ(db.number("SELECT count(*) AS n FROM component WHERE pid = '277';", "n"), 0);
    EXPECT_EQ(db.rows("component"), components);
    EXPECT_EQ(db.number("SELECT count(*) AS n FROM program WHERE program_number > '2400';", "n"), 0);
    EXPECT_TRUE(log.contains("fails its CRC"));
    EXPECT_TRUE(log.contains("claims"));
    EXPECT_TRUE(log.contains("0x74"));
    EXPECT_TRUE(log.contains("run past"));
    // The level holds for the whole process, so the tests that run after this one need the old
    // value back.
    ruda_debug_set_level(level);
}

TEST_F(SiTables, EventsOfARealBroadcastDatedAfter2038)
{
    ORVIK_REQUIRE_SHARED_STREAMS();
    std::ifstream in(std::string(ORVIK_SHARED_TS_DIR) + "/test-182.1.eit.bin", std::ios::binary);
    ASSERT_TRUE(in) << "test-182.1.eit.bin";
    Bytes sections((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The multiplex and services its sections name.
    store(db.db(), info, pat(0x1044, {{0x10BF, 0x100}, {0x11C0, 0x101}, {0x1044, 0x102}}));
    store(db.db(), info, sdt(0x1044, 0x233A, {{0x10BF, false, serviceDescriptor(1, "", "A")}}));
    int stored = 0;
    // The file is sections laid end to end without separators, so each one's own length leads to
    // the next. The length is 12 bits after the first byte and does not count the 3 bytes up to
    // its end: 0xF0 0x2A gives 42, and the section takes 45 bytes. A last section that is cut
    // short ends the loop.
    for (size_t at = 0; at + 3 <= sections.size();) {
        size_t length = 3 + ((sections[at + 1] & 0x0F) << 8 | sections[at + 2]);
        if (at + length > sections.size())
            break;
        Bytes section(sections.begin() + static_cast<long>(at), sections.begin() + static_cast<long>(at + length));
        // Sections that answer -1 are passed over without failing the test; it is enough that some
        // were stored.
        if (store(db.db(), info, section) != -1)
            stored++;
        at += length;
    }
    EXPECT_GT(stored, 0);
    EXPECT_GT(db.rows("events"), 0);
    EXPECT_EQ(db.rows("events"), db.number("SELECT count(DISTINCT fk_events_id) AS n FROM events_text;", "n"))
        << "each event with its text, each once";
}

}
