// The provider's guide under load: a week of EIT schedule for 30 services
// (about 10,000 events) stored into a fresh SI database through the table
// handlers, and the guide's query of three hours for every service, read as
// a client reads it (programme events, then start, end and name of each).
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "TsBuilder.h"
#include "mpeg2_si_events_state.h"
#include "mpeg2_si_metadata.h"
#include "ruda_db.h"
#include "ruda_mem.h"
#include "sbtvd_metadata.h"
#include "sbtvd_schema.h"
#include "sbtvd_section.h"
#include "velk_attribute.h"
#include "velk_esg.h"

using namespace tsbuilder;

namespace {

constexpr int kServices = 30;
constexpr uint16_t kTs = 0x0401, kNetwork = 0x0401;
constexpr int64_t kFirstDay = 1767225600; // 2026-01-01 00:00 as broadcast
constexpr int kMinutes = 30;

struct Guide {
    std::vector<Bytes> psi;      // PAT and SDT of the services
    std::vector<Bytes> sections; // their week of schedule
    size_t events = 0;
};

const Guide& guide()
{
    static Guide made = [] {
        Guide g;
        std::vector<PatEntry> programs;
        std::vector<SdtService> services;
        for (int s = 0; s < kServices; ++s) {
            auto id = static_cast<uint16_t>(0x0400 + s);
            programs.push_back({id, static_cast<uint16_t>(0x100 + s)});
            services.push_back({id, false, serviceDescriptor(1, "Orvik", "Canal " + std::to_string(s))});
            std::vector<EitEvent> week;
            for (int64_t at = kFirstDay; at < kFirstDay + 7 * 86400; at += kMinutes * 60) {
                std::string title = latin("Programa nº " + std::to_string(week.size()) + " — edição especial");
                Bytes descriptors = shortEventDescriptor(
                    "por", title, latin("Reportagem, entrevistas e a previsão do tempo para a região Sul."));
                Bytes rating = parentalRatingDescriptor({{"BRA", static_cast<uint8_t>(1 + week.size() % 5)}});
                descriptors.insert(descriptors.end(), rating.begin(), rating.end());
                week.push_back({static_cast<uint16_t>(week.size() + 1), at, kMinutes * 60, 1, descriptors});
            }
            g.events += week.size();
            std::vector<Bytes> schedule = eitSchedule(id, kTs, kNetwork, week);
            g.sections.insert(g.sections.end(), schedule.begin(), schedule.end());
        }
        g.psi = {pat(kTs, programs), sdt(kTs, kNetwork, services)};
        for (const PatEntry& program : programs)
            g.psi.push_back(pmt(program.programNumber, 0x200,
                                {{0x1B, 0x200, {}}, {0x11, 0x201, languageDescriptor("por")}}));
        return g;
    }();
    return made;
}

// A provider database in a temporary directory.
struct Database {
    std::string dir;
    ruda_db_t* db = nullptr;
    mpeg2_multiplex_info info{};
    Database()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "si-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : "";
        ruda_db_open((dir + "/provider.dat").c_str(), &db, 1);
        ruda_sbtvd_create_db(db);
        ruda_mpeg2_events_init_state(nullptr);
        info.frequency = 473000000;
        info.tune_offset = 142857;
        info.bandwidth = 6000000;
        info.multiplex_id = info.network_id = info.cell_id = info.ts_id = info.on_id = -1;
        for (const Bytes& section : guide().psi)
            store(section);
    }
    ~Database()
    {
        ruda_db_close(db);
        std::filesystem::remove_all(dir);
    }
    void store(const Bytes& section)
    {
        ruda_sbtvd_store_section(db, &info, section.data(), static_cast<int>(section.size()), 0, nullptr);
    }
};

void BM_IngestWeekOfGuide(benchmark::State& state)
{
    const Guide& g = guide();
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<Database>();
        state.ResumeTiming();
        for (const Bytes& section : g.sections)
            database->store(section);
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    state.counters["events"] = static_cast<double>(g.events);
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(g.events), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_IngestWeekOfGuide)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ThreeHourGuideQuery(benchmark::State& state)
{
    Database database;
    for (const Bytes& section : guide().sections)
        database.store(section);
    velk_esg_interface* esg = nullptr;
    _init_esg_interface(&esg);
    velk_provider_data data{{VELK_OWNER_PROVIDER, esg, database.db}, 1, 16};
    velk_provider provider{7, 1, 16, 0, &data};
    // 20:00 to 23:00 on the third day, as the guide hands times out (UTC).
    const int from = static_cast<int>(kFirstDay + 2 * 86400 + 20 * 3600 + 3 * 3600);
    const int to = from + 3 * 3600;
    size_t shown = 0;
    for (auto _ : state) {
        shown = 0;
        velk_esg_object* services = nullptr;
        int serviceCount = 0;
        velk_services_get(&provider, &services, &serviceCount);
        for (int s = 0; s < serviceCount; ++s) {
            velk_esg_object* events = nullptr;
            int eventCount = 0;
            velk_program_events_get(&services[s], &events, &eventCount);
            for (int e = 0; e < eventCount; ++e) {
                int start = 0, end = 0;
                velk_attribute_get_int(&events[e], VELK_ATTRIBUTE_START_TIME, &start);
                velk_attribute_get_int(&events[e], VELK_ATTRIBUTE_END_TIME, &end);
                if (end <= from || start >= to)
                    continue;
                char* name = nullptr;
                velk_attribute_get_str(&events[e], VELK_ATTRIBUTE_NAME, &name);
                ruda_mem_free(name);
                shown++;
            }
            ruda_mem_free(events);
        }
        ruda_mem_free(services);
    }
    state.counters["services"] = kServices;
    state.counters["programmes shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_ThreeHourGuideQuery)->Unit(benchmark::kMillisecond);

}
