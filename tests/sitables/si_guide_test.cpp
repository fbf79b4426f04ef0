/*
 * Tests the guide's queries, cached metadata and maintenance straight on a database, with no
 * provider task running: rows go in through SQL and come back through the getters. The fixture
 * supplies two multiplexes with ids 1 and 2, and its helpers add programs, events and texts below
 * them. Caches, service filter and preferred language live outside the database, so the fixture
 * and a small guard class put them back between tests. A getter returns 0 when it has an answer
 * and 1 when there is none.
 */
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SiDatabase.h"
#include "TsBuilder.h"
#include "mpeg2_si_events_state.h"
#include "mpeg2_si_maintenance.h"
#include "mpeg2_si_metadata.h"
#include "mpeg2_si_sql.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_time.h"
#include "sbtvd_metadata.h"
#include "velk_attribute.h"
#include "velk_property.h"

using mpeg2_si::execute;
using mpeg2_si::format;

namespace {

// The getter must set the count even when it finds nothing, since the vector's range is built from
// it. The ids are allocated for the caller and freed here.
std::vector<int> idsOf(int (*get)(ruda_db_t*, int**, int*), ruda_db_t* db)
{
    int* ids = nullptr;
    int count = -1;
    EXPECT_EQ(get(db, &ids, &count), 0);
    std::vector<int> out(ids, ids + count);
    ruda_mem_free(ids);
    return out;
}

// The expected argument is the return code, not the text, so passing 1 checks that there is no
// answer. A null result becomes "<null>", which keeps it apart from an empty text.
std::string text(int (*get)(ruda_db_t*, int, void*), ruda_db_t* db, int id, int expected = 0)
{
    char* value = nullptr;
    EXPECT_EQ(get(db, id, &value), expected) << id;
    std::string out = value ? value : "<null>";
    ruda_mem_free(value);
    return out;
}

int number(int (*get)(ruda_db_t*, int, void*), ruda_db_t* db, int id, int expected = 0)
{
    // An unlikely start value, so a getter that reports success without writing anything fails the
    // comparison.
    int value = -12345;
    EXPECT_EQ(get(db, id, &value), expected) << id;
    return value;
}

// The codes come packed, three letters each with no separator, and the count is in languages:
// "porspa" has a count of 2 and a length of 6. The length is given explicitly, so nothing relies
// on a terminator.
std::string languages(int (*get)(ruda_db_t*, char**, int*), ruda_db_t* db)
{
    char* codes = nullptr;
    int count = 0;
    EXPECT_EQ(get(db, &codes, &count), 0);
    std::string out(codes ? codes : "", static_cast<size_t>(count) * 3);
    ruda_mem_free(codes);
    return out;
}

// Sets the guide's preferred language for the test's length.
class PreferredLanguage {
public:
    // The destructor clears the property and does not restore an earlier value, so two of these
    // must not be nested. Tests bound the effect with a block.
    explicit PreferredLanguage(const char* code) { ruda_manager_set_property(VELK_PROPERTY_ESG_LANGUAGE, code); }
    ~PreferredLanguage() { ruda_manager_set_property(VELK_PROPERTY_ESG_LANGUAGE, nullptr); }
};

class SiGuide : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ids start at 1 in each test's database, so a value cached under the same id by an
        // earlier test could answer for a new row.
        ruda_mpeg2_metadata_drop_caches();
        execute(db.db(), "INSERT INTO multiplex (frequency, on_id, quality, sdt_version) VALUES ('473142857', '1025', "
                         "'80', '0');");
        // The two multiplexes differ in frequency, network and quality, so a value read through
        // the wrong one shows.
        execute(db.db(), "INSERT INTO multiplex (frequency, on_id, quality, sdt_version) VALUES ('521142857', '1281', "
                         "'60', '0');");
    }
    void TearDown() override
    {
        // The filter is not part of the database, so a service hidden by one test would stay
        // hidden in the next.
        for (int property : {12, 13, 14, 15})
            ruda_mpeg2_metadata_update_service_filter(property, 0);
    }

    // Returns the new row's id, read as the highest one in the table. The multiplex does not have
    // to exist, which one test uses to make an orphan.
    int addProgram(int multiplex, int number, int type, int freeCaMode = 0, int present = 1, int channel = 0)
    {
        execute(db.db(), format("INSERT INTO program (fk_multiplex_id, program_number, service_type, free_ca_mode, "
                                "present, logical_channel_number) VALUES ('%d', '%d', '%d', '%d', '%d', '%d');",
                                multiplex, number, type, freeCaMode, present, channel));
        return db.number("SELECT max(id) AS id FROM program;", "id");
    }
    // Times are seconds in broadcast local time, and the rating is the raw broadcast value.
    // Converting either is left to the getters under test.
    int addEvent(int program, int start, int end, int rating)
    {
        execute(db.db(), format("INSERT INTO events (fk_program_id, start_time, end_time, parental_rating) VALUES "
                                "('%d', '%d', '%d', '%d');",
                                program, start, end, rating));
        return db.number("SELECT max(id) AS id FROM events;", "id");
    }
    // An empty language stores a text whose language is unknown.
    void addText(int event, const char* language, const char* name, const char* description)
    {
        execute(db.db(), format("INSERT INTO events_text (fk_events_id, language_code, name, description) VALUES "
                                "('%d', '%s', '%s', '%s');",
                                event, language, name, description));
    }

    SiDatabase db;
};

// Turns the filter's settings on one after another. They add up: the second is still on when the
// third is set.
TEST_F(SiGuide, ServicesListedByTheServiceFilter)
{
    // Service type 1 is radio, and the list shows ids in the order the programs were added.
    int radio = addProgram(1, 1, 1);
    int both = addProgram(1, 2, 3);
    int tv = addProgram(1, 3, 4);
    int scrambled = addProgram(1, 4, 4, 1);
    addProgram(1, 5, 0);                // no streams known
    addProgram(1, 6, 4, 0, 0);          // not present
    EXPECT_EQ(idsOf(ruda_mpeg2_services_get, db.db()), (std::vector<int>{radio, both, tv, scrambled}));
    ruda_mpeg2_metadata_update_service_filter(VELK_PROPERTY_HIDE_RADIO, 1);
    // Bit 0 is off while radio is hidden. This setting takes out types 1 and 3, leaving the two
    // programs of type 4.
    EXPECT_EQ(ruda_mpeg2_metadata_service_filter(), 0xEu);
    EXPECT_EQ(idsOf(ruda_mpeg2_services_get, db.db()), (std::vector<int>{tv, scrambled}));
    ruda_mpeg2_metadata_update_service_filter(VELK_PROPERTY_HIDE_RADIO, 0);
    ruda_mpeg2_metadata_update_service_filter(VELK_PROPERTY_HIDE_MPEG2_VIDEO, 1);
    // Type 3 alone disappears here, while type 1 is back because the radio setting was cleared
    // first.
    EXPECT_EQ(idsOf(ruda_mpeg2_services_get, db.db()), (std::vector<int>{radio, tv, scrambled}));
    ruda_mpeg2_metadata_update_service_filter(VELK_PROPERTY_HIDE_PROTECTED, 1);
    // Type 3 is still hidden by the setting before, and the scrambled program now goes as well,
    // which leaves two.
    EXPECT_EQ(idsOf(ruda_mpeg2_services_get, db.db()), (std::vector<int>{radio, tv}));
    EXPECT_EQ(ruda_mpeg2_service_is_playable(db.db(), scrambled), 0);
    EXPECT_EQ(ruda_mpeg2_service_is_playable(db.db(), tv), 1);
    EXPECT_EQ(ruda_mpeg2_service_is_tv_or_radio(db.db(), radio), 1);
    // Id 5 is the program of type 0 added above, as ids count up from 1.
    EXPECT_EQ(ruda_mpeg2_service_is_tv_or_radio(db.db(), 5), 0);
}

TEST_F(SiGuide, ServiceAttributes)
{
    int tv = addProgram(1, 1024, 4, 0, 1, 7);
    // Lies on the second multiplex and is scrambled, so source, network and protection differ from
    // the TV service's.
    int radio = addProgram(2, 1025, 1, 1, 1, 8);
    execute(db.db(), format("INSERT INTO program_text (fk_program_id, language_code, name) VALUES ('%d', 'XXX', "
                            "'473_1024'), ('%d', '', 'Orvik'), ('%d', 'eng', 'Orvik English');",
                            tv, tv, tv));
    EXPECT_EQ(number(ruda_mpeg2_logical_channel_number_get, db.db(), tv), 7);
    EXPECT_EQ(number(ruda_mpeg2_service_source_get, db.db(), radio), 2);
    EXPECT_EQ(number(ruda_mpeg2_service_is_free, db.db(), tv), 1);
    EXPECT_EQ(number(ruda_mpeg2_service_is_free, db.db(), radio), 0);
    EXPECT_EQ(number(ruda_mpeg2_service_is_protected, db.db(), radio), 1);
    // Quality and network are columns of the multiplex, reached through the program: 80 from the
    // first and 1281 from the second.
    EXPECT_EQ(number(ruda_mpeg2_service_signal_quality_get, db.db(), tv), 80);
    EXPECT_EQ(number(ruda_mpeg2_service_network_get, db.db(), radio), 1281);
    // The type comes as an array allocated for the caller. The stored type 1 is reported as 2, so
    // the two numberings are not the same.
    velk_int_array types{};
    EXPECT_EQ(ruda_mpeg2_service_type_get(db.db(), radio, &types), 0);
    ASSERT_EQ(types.count, 1);
    EXPECT_EQ(types.values[0], 2) << "radio";
    ruda_mem_free(types.values);

    // A name in the preferred language wins, then one without a language, then the first row. With
    // "eng" set the third row matches. With "por" set nothing matches and the empty language is
    // taken.
    EXPECT_EQ(text(ruda_mpeg2_service_name_get, db.db(), tv), "473_1024") << "no preferred language: the first row";
    {
        PreferredLanguage english("eng");
        EXPECT_EQ(text(ruda_mpeg2_service_name_get, db.db(), tv), "Orvik English");
    }
    {
        PreferredLanguage portuguese("por");
        EXPECT_EQ(text(ruda_mpeg2_service_name_get, db.db(), tv), "Orvik") << "the row without a language";
    }
    EXPECT_EQ(text(ruda_mpeg2_service_name_get, db.db(), radio), "<null>") << "no name row";

    // A row that does not exist answers nothing, not the program read before.
    EXPECT_EQ(number(ruda_mpeg2_logical_channel_number_get, db.db(), tv), 7);
    number(ruda_mpeg2_logical_channel_number_get, db.db(), 999, 1);
    number(ruda_mpeg2_service_is_protected, db.db(), 999, 1);
    number(ruda_mpeg2_service_is_free, db.db(), 999, 1);
    number(ruda_mpeg2_service_signal_quality_get, db.db(), 999, 1);
}

TEST_F(SiGuide, ProgrammeEventAttributes)
{
    int program = addProgram(1, 1, 4);
    const int start = 1767268800; // 12:00 as broadcast (UTC-3)
    int event = addEvent(program, start, start + 1800, 4);
    addText(event, "por", "Jornal", "Notícias do dia");

    // The Brazilian getters add three hours, 3 * 3600 = 10800, to turn local time into UTC. The
    // general getter further down leaves the stored time alone, so it says 12:00 where these say
    // 15:00.
    EXPECT_EQ(number(ruda_sbtvd_program_event_start_time_get, db.db(), event), start + 10800);
    EXPECT_EQ(number(ruda_sbtvd_program_event_end_time_get, db.db(), event), start + 1800 + 10800);
    EXPECT_EQ(text(ruda_sbtvd_program_event_start_time_string_get, db.db(), event), "2026-01-01T15:00:00");
    EXPECT_EQ(text(ruda_sbtvd_program_event_end_time_string_get, db.db(), event), "2026-01-01T15:30:00");
    EXPECT_EQ(text(ruda_mpeg2_program_event_start_time_string_get, db.db(), event), "2026-01-01T12:00:00");
    {
        PreferredLanguage english("eng");
        EXPECT_EQ(text(ruda_mpeg2_program_event_name_get, db.db(), event), "Jornal") << "the only language there is";
        EXPECT_EQ(text(ruda_mpeg2_program_event_description_get, db.db(), event), "Notícias do dia");
        EXPECT_EQ(text(ruda_mpeg2_program_event_language_get, db.db(), event), "por") << "the text's own language";
    }
    int untold = addEvent(program, start + 1800, start + 3600, 0);
    addText(untold, "", "Sem idioma", "");
    // A text without a language has none to report, so the getter returns 1 and not an empty
    // string.
    text(ruda_mpeg2_program_event_language_get, db.db(), untold, 1);

    // Only the low four bits give the age: 0x42 & 0x0F = 2, which reads as 10, the same as plain
    // 2. Levels 0 and 1 both read as 0.
    const std::pair<int, const char*> ratings[] = {{0, "0"}, {1, "0"}, {2, "10"}, {3, "12"},
                                                   {4, "14"}, {5, "16"}, {6, "18"}, {0x42, "10"}};
    for (const auto& rating : ratings) {
        int rated = addEvent(program, start, start + 60, rating.first);
        EXPECT_EQ(text(ruda_sbtvd_program_event_parental_rating_get, db.db(), rated), rating.second) << rating.first;
    }
    // The general getter follows the DVB rule of value plus three, 4 + 3 = 7, where the Brazilian
    // one gives 14 for the same row.
    EXPECT_EQ(text(ruda_mpeg2_program_event_parental_rating_get, db.db(), event), "7");

    // Another event's values never answer for a row that does not exist.
    number(ruda_sbtvd_program_event_start_time_get, db.db(), 999, 1);
    text(ruda_mpeg2_program_event_name_get, db.db(), 999, 1);
    text(ruda_mpeg2_program_event_language_get, db.db(), 999, 1);
    text(ruda_sbtvd_program_event_parental_rating_get, db.db(), 999, 1);
}

TEST_F(SiGuide, CachedValuesFollowTheDatabase)
{
    int program = addProgram(1, 1, 4, 0, 1, 3);
    int event = addEvent(program, 1000, 2000, 0);
    addText(event, "por", "Antes", "");
    // These first reads fill the caches, so the later ones test that old values do not survive.
    EXPECT_EQ(text(ruda_mpeg2_program_event_name_get, db.db(), event), "Antes");
    EXPECT_EQ(number(ruda_mpeg2_logical_channel_number_get, db.db(), program), 3);

    // The provider task rewrites rows and drops the caches.
    execute(db.db(), "UPDATE events_text SET name = 'Depois';");
    execute(db.db(), "UPDATE program SET logical_channel_number = '4';");
    // SQL changes do not reach the caches by themselves. Whoever rewrites rows has to drop them,
    // or getters may go on giving the old values.
    ruda_mpeg2_metadata_drop_caches();
    EXPECT_EQ(text(ruda_mpeg2_program_event_name_get, db.db(), event), "Depois");
    EXPECT_EQ(number(ruda_mpeg2_logical_channel_number_get, db.db(), program), 4);

    // A change of the preferred language drops the event's texts.
    addText(event, "eng", "After", "");
    {
        PreferredLanguage english("eng");
        // Only the choice among the event's texts has changed, so resetting the event cache is
        // enough and the other caches can stay.
        ruda_mpeg2_reset_event_cache();
        EXPECT_EQ(text(ruda_mpeg2_program_event_name_get, db.db(), event), "After");
    }
}

TEST_F(SiGuide, FeedsLanguagesAndConflicts)
{
    int tv = addProgram(1, 1, 4);
    int other = addProgram(1, 2, 4);
    int far = addProgram(2, 3, 4);
    // Five streams for the first program, of which the Spanish one is not present, and one for the
    // second. Types 27, 17, 15 and 6 are video, LATM sound, ADTS sound and private data, here
    // subtitles.
    execute(db.db(), format("INSERT INTO component (fk_program_id, pid, stream_type, present, language_code) VALUES "
                            "('%d', '273', '27', '1', ''), ('%d', '274', '17', '1', 'por'), ('%d', '275', '15', '1', "
                            "'eng'), ('%d', '276', '6', '1', 'por'), ('%d', '277', '17', '0', 'spa'), ('%d', '290', "
                            "'17', '1', 'por');",
                            tv, tv, tv, tv, tv, other));
    std::vector<int> feeds;
    {
        int* ids = nullptr;
        int count = 0;
        EXPECT_EQ(ruda_mpeg2_feeds_get(db.db(), 0, tv, &ids, &count), 0);
        feeds.assign(ids, ids + count);
        ruda_mem_free(ids);
    }
    ASSERT_EQ(feeds.size(), 4u) << "present ones only";
    const int types[] = {VELK_FEED_VIDEO, VELK_FEED_AUDIO, VELK_FEED_AUDIO, VELK_FEED_SUBTITLE};
    for (size_t i = 0; i < feeds.size(); ++i) {
        EXPECT_EQ(number(ruda_mpeg2_feed_type_get, db.db(), feeds[i]), types[i]);
        // The PIDs were inserted as 273 to 276, so this also checks that feeds come in the order
        // of their rows.
        EXPECT_EQ(number(ruda_mpeg2_feed_pid_get, db.db(), feeds[i]), 273 + static_cast<int>(i));
    }
    // The video row has an empty language, which counts as no answer.
    text(ruda_mpeg2_feed_language_get, db.db(), feeds[0], 1);
    EXPECT_EQ(text(ruda_mpeg2_feed_language_get, db.db(), feeds[2]), "eng");

    execute(db.db(), "INSERT INTO events_text (language_code) VALUES ('por'), ('eng'), ('por');");
    execute(db.db(), "INSERT INTO component_subtitling (language_code) VALUES ('por');");
    // Portuguese stands in two streams of type 17 but is listed once. Spanish is listed although
    // its stream is not present, and the English stream has type 15, which this query does not
    // cover.
    EXPECT_EQ(languages(ruda_mpeg2_available_audio_languages_get, db.db()), "porspa")
        << "each language once, over the LATM and MPEG audio streams";
    EXPECT_EQ(languages(ruda_mpeg2_available_esg_languages_get, db.db()), "poreng");
    EXPECT_EQ(languages(ruda_mpeg2_available_subtitle_languages_get, db.db()), "por");

    int conflict = -1;
    // Services conflict when they lie on different multiplexes, because one tune cannot serve
    // both.
    EXPECT_EQ(ruda_mpeg2_check_services_for_conflicts(db.db(), tv, other, &conflict), 0);
    EXPECT_EQ(conflict, 0);
    EXPECT_EQ(ruda_mpeg2_check_services_for_conflicts(db.db(), tv, far, &conflict), 0);
    EXPECT_EQ(conflict, 1);
    int orphan = addProgram(9, 4, 4);
    conflict = -1;
    // Multiplex 9 has no row, so the question cannot be answered: the call returns 1 and leaves
    // the result untouched.
    EXPECT_EQ(ruda_mpeg2_check_services_for_conflicts(db.db(), tv, orphan, &conflict), 1);
    EXPECT_EQ(conflict, -1);

    int pid = 0, streamType = 0, pmtPid = 0, audioOnly = -1;
    mpeg2_multiplex_info multiplex{};
    // Gathers what opening a feed needs from three levels: PID and stream type from the component,
    // the audio-only mark from its program, and the frequency from the multiplex.
    EXPECT_EQ(ruda_mpeg2_get_feed_info(db.db(), feeds[1], &pid, &streamType, &multiplex, &pmtPid, &audioOnly), 0);
    EXPECT_EQ(pid, 274);
    EXPECT_EQ(streamType, 17);
    EXPECT_EQ(multiplex.frequency, 473142857);
    EXPECT_EQ(multiplex.tune_offset, 0);
    EXPECT_EQ(audioOnly, 0);
    EXPECT_EQ(ruda_mpeg2_get_feed_info(db.db(), 999, &pid, &streamType, &multiplex, &pmtPid, &audioOnly), 1);
}

TEST_F(SiGuide, MaintenanceKeepsTheDatabaseTidy)
{
    time_t now = 0;
    ruda_time_get_system_time(&now);
    int program = addProgram(1, 1024, 4);
    // The age limit lies between these two: an event begun 23 hours ago stays, while one begun 25
    // hours ago and ended 24 hours ago goes, along with its text.
    int recent = addEvent(program, static_cast<int>(now) - 23 * 3600, static_cast<int>(now), 0);
    int old = addEvent(program, static_cast<int>(now) - 25 * 3600, static_cast<int>(now) - 24 * 3600, 0);
    addText(recent, "por", "recent", "");
    addText(old, "por", "old", "");
    EXPECT_EQ(ruda_mpeg2_remove_old_events(db.db()), 0);
    EXPECT_EQ(db.numbers("SELECT * FROM events;", "id"), std::vector<int>{recent});
    EXPECT_EQ(db.texts("SELECT * FROM events_text;", "name"), std::vector<std::string>{"recent"});

    // A multiplex whose SDT never completed: placeholder names.
    execute(db.db(), "UPDATE multiplex SET sdt_version = '-1' WHERE id = '1';");
    // Three states are covered: the first program has no name row, this one has a name that must
    // be kept, and the next has a row with an empty name.
    int named = addProgram(1, 1025, 4);
    execute(db.db(), format("INSERT INTO program_text (fk_program_id, name) VALUES ('%d', 'Named');", named));
    int emptyName = addProgram(1, 1026, 4);
    execute(db.db(), format("INSERT INTO program_text (fk_program_id, name) VALUES ('%d', '');", emptyName));
    // There is no multiplex with id -1, so the call returns 1.
    EXPECT_EQ(ruda_mpeg2_fix_database(db.db(), -1), 1);
    EXPECT_EQ(ruda_mpeg2_fix_database(db.db(), 1), 0);
    // A placeholder is the frequency in whole megahertz and the program number: 473142857 gives
    // 473, so program 1024 becomes 473_1024. The language XXX marks it as made up.
    EXPECT_EQ(db.text(format("SELECT * FROM program_text WHERE fk_program_id = '%d';", program), "name"), "473_1024");
    EXPECT_EQ(db.text(format("SELECT * FROM program_text WHERE fk_program_id = '%d';", program), "language_code"),
              "XXX");
    EXPECT_EQ(db.text(format("SELECT * FROM program_text WHERE fk_program_id = '%d';", named), "name"), "Named");
    EXPECT_EQ(db.text(format("SELECT * FROM program_text WHERE fk_program_id = '%d';", emptyName), "name"), "473_1026");

    // Removing a multiplex takes every row below it.
    execute(db.db(), format("INSERT INTO component (fk_program_id, present) VALUES ('%d', '1');", program));
    // This is the first component in the table, so its id is 1. With the recent event and its text
    // still there, each table checked below has a row to lose.
    execute(db.db(), "INSERT INTO component_subtitling (fk_component_id) VALUES ('1');");
    EXPECT_EQ(ruda_mpeg2_remove_multiplex(db.db(), 1), 0);
    for (const char* table : {"program", "program_text", "component", "component_subtitling", "events", "events_text"})
        EXPECT_EQ(db.rows(table), 0) << table;
    // The second multiplex stays, and the next step builds on it.
    EXPECT_EQ(db.rows("multiplex"), 1);

    // Services and feeds that left the broadcast go at the next scan.
    addProgram(2, 1, 4, 0, 0);
    // This program is present, but one of its two components is not, so the cleanup must judge
    // components on their own and not just by their program.
    int kept = addProgram(2, 2, 4, 0, 1);
    execute(db.db(), format("INSERT INTO component (fk_program_id, present) VALUES ('%d', '0'), ('%d', '1');", kept,
                            kept));
    ruda_mpeg2_cleanup_database(db.db());
    EXPECT_EQ(db.numbers("SELECT * FROM program;", "id"), std::vector<int>{kept});
    EXPECT_EQ(db.rows("component"), 1);
}

}
