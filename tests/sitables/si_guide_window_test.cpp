// The guide's window of time: the programme events of many services that
// overlap a few hours, read in one query over the index by service and start
// time, against what the event getters answer for the whole week.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProviderHarness.h"
#include "SiDatabase.h"
#include "mpeg2_si_metadata.h"
#include "mpeg2_si_sql.h"
#include "ruda_mem.h"
#include "sbtvd_metadata.h"
#include "ruda_manager.h"
#include "velk_attribute.h"
#include "velk_esg.h"
#include "velk_property.h"

using mpeg2_si::execute;
using mpeg2_si::format;

namespace {

constexpr int kServices = 90;
constexpr int kWeekStart = 1767225600; // 2026-01-01 00:00 as broadcast
constexpr int kWeek = 7 * 86400;
constexpr int kTotOffset = -7200;      // the first multiplex's TOT: UTC-2

// Sets the guide's preferred language for the test's length.
class PreferredLanguage {
public:
    explicit PreferredLanguage(const char* code) { ruda_manager_set_property(VELK_PROPERTY_ESG_LANGUAGE, code); }
    ~PreferredLanguage() { ruda_manager_set_property(VELK_PROPERTY_ESG_LANGUAGE, nullptr); }
};

class SiGuideWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ruda_mpeg2_metadata_drop_caches();
        ruda_db_t* d = db.db();
        execute(d, "INSERT INTO multiplex (frequency, on_id) VALUES ('473142857', '1025');");
        execute(d, "INSERT INTO multiplex (frequency, on_id) VALUES ('521142857', '1281');");
        execute(d, format("INSERT INTO multiplex_terrestrial (fk_multiplex_id, local_time_offset) VALUES ('1', '%d');",
                          kTotOffset));
        ASSERT_EQ(execute(d, "BEGIN;"), 0);
        for (int s = 0; s < kServices; ++s) {
            // Half the services on a multiplex without a TOT (UTC-3).
            execute(d, format("INSERT INTO program (fk_multiplex_id, program_number, service_type, present) VALUES "
                              "('%d', '%d', '1', '1');",
                              s % 2 + 1, 0x400 + s));
            int program = s + 1;
            programs.push_back(program);
            // Programmes of 20 to 60 minutes, shifted per service so that
            // windows cut some of them; the tenth service has a film of five
            // hours, and its last programme's end is not known yet.
            int at = kWeekStart + (s * 7 % 30) * 60;
            for (int n = 0; at < kWeekStart + kWeek; ++n) {
                int length = (20 + (n * 13 + s) % 41) * 60;
                if (s == 9 && n == 100)
                    length = 5 * 3600;
                bool last = at + length >= kWeekStart + kWeek;
                int end = s == 9 && last ? -1 : at + length;
                execute(d, format("INSERT INTO events (fk_program_id, event_id, start_time, end_time, "
                                  "parental_rating) VALUES ('%d', '%d', '%d', '%d', '%d');",
                                  program, n + 1, at, end, n % 7));
                // The first services' programmes have names in two languages.
                if (s < 5) {
                    int event = db.number("SELECT max(id) AS id FROM events;", "id");
                    for (const char* language : {"por", "eng"})
                        execute(d, format("INSERT INTO events_text (fk_events_id, language_code, name, description) "
                                          "VALUES ('%d', '%s', '%s %d', 'It''s %s');",
                                          event, language, language, n, language));
                }
                at += length;
            }
        }
        ASSERT_EQ(execute(d, "COMMIT;"), 0);
    }

    // The service's events that overlap [from, to) by the times the getters
    // answer for every event of the week; an unknown end lasts until the
    // next event.
    std::vector<int> byGetters(int program, int from, int to)
    {
        int* ids = nullptr;
        int count = 0;
        EXPECT_EQ(ruda_mpeg2_program_events_get(db.db(), program, &ids, &count), 0);
        struct Event {
            int start, end, id;
        };
        std::vector<Event> events;
        for (int i = 0; i < count; ++i) {
            int start = 0, end = 0;
            EXPECT_EQ(ruda_sbtvd_program_event_start_time_get(db.db(), ids[i], &start), 0);
            bool known = ruda_sbtvd_program_event_end_time_get(db.db(), ids[i], &end) == 0;
            events.push_back({start, known ? end : INT32_MAX, ids[i]});
        }
        ruda_mem_free(ids);
        std::sort(events.begin(), events.end(),
                  [](const Event& a, const Event& b) { return std::tie(a.start, a.id) < std::tie(b.start, b.id); });
        std::vector<int> shown;
        for (const Event& event : events) {
            if (event.start < to && event.end > from)
                shown.push_back(event.id);
        }
        return shown;
    }

    SiDatabase db;
    std::vector<int> programs;
};

TEST_F(SiGuideWindow, AWindowOfAWeekForNinetyServicesIsWhatTheGettersAnswer)
{
    // Windows at the week's start, over the film, across midnight, past the end.
    const std::pair<int, int> windows[] = {
        {kWeekStart, kWeekStart + 3 * 3600},
        {kWeekStart + 2 * 86400 + 23 * 3600, kWeekStart + 3 * 86400 + 2 * 3600},
        {kWeekStart + 3 * 86400 + 20 * 3600 + 1234, kWeekStart + 3 * 86400 + 23 * 3600},
        {kWeekStart + kWeek - 3600, kWeekStart + kWeek + 6 * 3600},
        {kWeekStart + 86400 + 60, kWeekStart + 86400 + 60}, // what runs at that moment
    };
    for (const auto& window : windows) {
        int* ids = nullptr;
        int count = 0;
        std::vector<int> perService(kServices, -1);
        ASSERT_EQ(ruda_sbtvd_program_events_window_get(db.db(), programs.data(), kServices, window.first,
                                                       window.second, &ids, perService.data(), &count),
                  0);
        std::vector<int> all(ids, ids + count);
        ruda_mem_free(ids);
        size_t at = 0;
        for (int s = 0; s < kServices; ++s) {
            ASSERT_LE(at + static_cast<size_t>(perService[s]), all.size());
            std::vector<int> shown(all.begin() + static_cast<long>(at),
                                   all.begin() + static_cast<long>(at + static_cast<size_t>(perService[s])));
            at += static_cast<size_t>(perService[s]);
            // The getters' answer over the whole week, for a sample of services.
            if (s % 9 == 0 || s == 1)
                EXPECT_EQ(shown, byGetters(programs[s], window.first, window.second))
                    << "service " << s << " window " << window.first;
        }
        EXPECT_EQ(at, all.size());
    }

    // The film runs over the whole window after its start: it is answered
    // although it started hours before.
    int film = db.number("SELECT id FROM events WHERE fk_program_id = 10 AND event_id = 101;", "id");
    int filmStart = db.number("SELECT start_time FROM events WHERE fk_program_id = 10 AND event_id = 101;",
                              "start_time") + 10800;
    int* ids = nullptr;
    int count = 0;
    int ten = programs[9];
    ASSERT_EQ(ruda_sbtvd_program_events_window_get(db.db(), &ten, 1, filmStart + 3 * 3600, filmStart + 4 * 3600, &ids,
                                                   nullptr, &count),
              0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ids[0], film);
    ruda_mem_free(ids);
}

TEST_F(SiGuideWindow, TheQueryReadsOnlyTheWindowByTheIndex)
{
    // The plan of the query as the provider runs it: every read of events is a
    // search of a range of start times of one service (or one row by its id),
    // never a walk of a service's or the whole guide's events.
    std::string sql = std::string("EXPLAIN QUERY PLAN ") + ruda_mpeg2_program_events_window_sql(kServices, 1);
    std::vector<ruda_db_value_t> values = {{RUDA_DB_INTEGER, kWeekStart + 86400, nullptr},
                                           {RUDA_DB_INTEGER, kWeekStart + 86400 + 3 * 3600, nullptr},
                                           {RUDA_DB_INTEGER, -10800, nullptr}};
    for (int program : programs)
        values.push_back({RUDA_DB_INTEGER, program, nullptr});
    ruda_db_result_t* result = nullptr;
    ASSERT_EQ(ruda_db_execute_values(db.db(), sql.c_str(), values.data(), static_cast<int>(values.size()), &result),
              RUDA_OK);
    int eventReads = 0;
    std::string plan;
    while (ruda_db_result_next_row(result) == RUDA_OK) {
        const char* detail = nullptr;
        ruda_db_result_get_str(result, "detail", &detail);
        std::string line = detail ? detail : "";
        plan += line + "\n";
        if (line.find("events") == std::string::npos || line.find("events_text") != std::string::npos)
            continue;
        eventReads++;
        bool range = line.find("SEARCH") == 0 && line.find("events_by_program_start") != std::string::npos &&
                     line.find("fk_program_id=?") != std::string::npos && line.find("start_time") != std::string::npos;
        bool byId = line.find("SEARCH") == 0 && line.find("PRIMARY KEY") != std::string::npos;
        EXPECT_TRUE(range || byId) << line;
    }
    ruda_db_result_free(result);
    EXPECT_GE(eventReads, 3) << plan;
    EXPECT_EQ(plan.find("SCAN events"), std::string::npos) << plan;
}

TEST_F(SiGuideWindow, TheServiceGuideCallAnswersObjectsOfTheProvider)
{
    // A registered record is the middleware's: the session frees it at its end.
    TempDir library;
    Middleware middleware(library.path());
    velk_esg_interface* esg = nullptr;
    ASSERT_EQ(_init_esg_interface(&esg), 0);
    velk_provider_data data{{VELK_OWNER_PROVIDER, esg, db.db()}, 1, 16};
    std::vector<velk_esg_object> services;
    for (int s : {4, 1, 2})
        services.push_back({VELK_OBJECT_SERVICE, static_cast<uint32_t>(programs[s]), &data.owner});
    const int from = kWeekStart + 86400 + 12 * 3600, to = from + 2 * 3600;

    velk_esg_object* events = nullptr;
    int count = 0;
    int perService[3] = {};
    ASSERT_EQ(velk_program_events_window_get(services.data(), 3, from, to, &events, perService, &count), VELK_OK);
    std::vector<int> expected;
    for (int s : {4, 1, 2}) {
        std::vector<int> shown = byGetters(programs[s], from, to);
        expected.insert(expected.end(), shown.begin(), shown.end());
    }
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    EXPECT_EQ(perService[0] + perService[1] + perService[2], count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(events[i].type, VELK_OBJECT_PROGRAM_EVENT);
        EXPECT_EQ(events[i].owner, &data.owner);
        EXPECT_EQ(static_cast<int>(events[i].id), expected[static_cast<size_t>(i)]);
    }
    // What the getters answer for the events of the window is what they
    // answer from the database.
    auto cells = [&](const velk_esg_object* shown) {
        std::vector<std::string> read;
        for (int i = 0; i < count; ++i) {
            std::string cell;
            for (int attribute : {VELK_ATTRIBUTE_START_TIME, VELK_ATTRIBUTE_END_TIME}) {
                int value = 0;
                int result = velk_attribute_get_int(&shown[i], attribute, &value);
                cell += std::to_string(result) + ":" + std::to_string(value) + " ";
            }
            for (int attribute : {VELK_ATTRIBUTE_NAME, VELK_ATTRIBUTE_DESCRIPTION, VELK_ATTRIBUTE_LANGUAGE,
                                  VELK_ATTRIBUTE_START_TIME_STRING, VELK_ATTRIBUTE_END_TIME_STRING,
                                  VELK_ATTRIBUTE_PARENTAL_RATING}) {
                char* text = nullptr;
                int result = velk_attribute_get_str(&shown[i], attribute, &text);
                cell += std::to_string(result) + ":" + (text ? text : "<null>") + " ";
                ruda_mem_free(text);
            }
            read.push_back(cell);
        }
        return read;
    };
    std::vector<std::string> fromWindow;
    {
        PreferredLanguage english("eng");
        ruda_mpeg2_metadata_drop_caches();
        ruda_mem_free(events);
        ASSERT_EQ(velk_program_events_window_get(services.data(), 3, from, to, &events, nullptr, &count), VELK_OK);
        fromWindow = cells(events);
        ruda_mpeg2_metadata_drop_caches();
        EXPECT_EQ(fromWindow, cells(events));
    }
    EXPECT_NE(fromWindow.front().find("0:eng "), std::string::npos) << fromWindow.front();
    EXPECT_NE(fromWindow.front().find("0:It's eng"), std::string::npos) << fromWindow.front();
    ruda_mem_free(events);

    EXPECT_EQ(velk_program_events_window_get(services.data(), 3, to + kWeek, to + kWeek + 60, &events, nullptr,
                                             &count),
              VELK_ERROR_NO_ITEMS);
    EXPECT_EQ(count, 0);
    velk_provider_data other = data;
    services[1].owner = &other.owner;
    EXPECT_EQ(velk_program_events_window_get(services.data(), 3, from, to, &events, nullptr, &count),
              VELK_ERROR_INVALID_ARGUMENT)
        << "services of two providers";
    EXPECT_EQ(velk_program_events_window_get(services.data(), 1, to, from, &events, nullptr, &count),
              VELK_ERROR_INVALID_ARGUMENT);
}

}
