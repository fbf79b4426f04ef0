// The provider's guide under load: a week of EIT schedule (48 programmes a
// day for every service) stored into a fresh SI database through the table
// handlers, and the guide's page of three hours over every service, asked
// as one window query and read as a client reads it (start, end and name of
// each programme shown). Rates are by the wall clock. With libdvbpsi, the
// same sections decoded by libdvbpsi and stored with SQLite's prepared
// statements give the yardstick for the ingest, in the same run.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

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

constexpr uint16_t kTs = 0x0401, kNetwork = 0x0401;
constexpr int64_t kFirstDay = 1767225600; // 2026-01-01 00:00 as broadcast
constexpr int kMinutes = 30;

struct Guide {
    std::vector<Bytes> psi;      // PAT, SDT and PMTs of the services
    std::vector<Bytes> sections; // their week of schedule
    size_t events = 0;
};

const Guide& guide(int serviceCount)
{
    static std::map<int, Guide> made;
    auto known = made.find(serviceCount);
    if (known != made.end())
        return known->second;
    Guide& g = made[serviceCount];
    std::vector<PatEntry> programs;
    std::vector<SdtService> services;
    for (int s = 0; s < serviceCount; ++s) {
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
    // A section of the SDT holds about 40 services.
    g.psi = {pat(kTs, programs)};
    const auto sdtSections = static_cast<uint8_t>((services.size() + 39) / 40);
    for (uint8_t n = 0; n < sdtSections; ++n) {
        std::vector<SdtService> part(services.begin() + n * 40,
                                     services.begin() + std::min<long>(static_cast<long>(services.size()), n * 40 + 40));
        g.psi.push_back(sdt(kTs, kNetwork, part, 0, n, static_cast<uint8_t>(sdtSections - 1)));
    }
    for (const PatEntry& program : programs)
        g.psi.push_back(pmt(program.programNumber, 0x200,
                            {{0x1B, 0x200, {}}, {0x11, 0x201, languageDescriptor("por")}}));
    return g;
}

std::string temporaryDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "si-bench-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : "";
}

// A provider database in a temporary directory.
struct Database {
    std::string dir;
    ruda_db_t* db = nullptr;
    mpeg2_multiplex_info info{};
    explicit Database(int serviceCount)
    {
        dir = temporaryDirectory();
        ruda_db_open((dir + "/provider.dat").c_str(), &db, 1);
        ruda_sbtvd_create_db(db);
        ruda_mpeg2_events_init_state(nullptr);
        info.frequency = 473000000;
        info.tune_offset = 142857;
        info.bandwidth = 6000000;
        info.multiplex_id = info.network_id = info.cell_id = info.ts_id = info.on_id = -1;
        for (const Bytes& section : guide(serviceCount).psi)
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

// Wall-clock and CPU time since the start, in milliseconds.
class Stopwatch {
public:
    Stopwatch() : m_wall(std::chrono::steady_clock::now()), m_cpu(cpuNow()) {}
    double wallMs() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_wall).count();
    }
    double cpuMs() const { return (cpuNow() - m_cpu) * 1e3; }

private:
    static double cpuNow()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }
    std::chrono::steady_clock::time_point m_wall;
    double m_cpu;
};

struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
    size_t stored = 0; // events in the database afterwards
};

size_t eventRows(ruda_db_t* db)
{
    ruda_db_result_t* result = nullptr;
    int rows = 0;
    if (ruda_db_execute(db, "SELECT COUNT(*) AS n FROM events;", &result) != 0 ||
        ruda_db_result_next_row(result) != 0 || ruda_db_result_get_int(result, "n", &rows) != 0)
        rows = -1;
    ruda_db_result_free(result);
    return rows < 0 ? 0 : static_cast<size_t>(rows);
}

// The provider's ingest of the week into a fresh database; only the storing
// of the sections is timed.
Timing timeIngest(int serviceCount)
{
    const Guide& g = guide(serviceCount);
    auto database = std::make_unique<Database>(serviceCount);
    Stopwatch watch;
    for (const Bytes& section : g.sections)
        database->store(section);
    Timing timing{watch.wallMs(), watch.cpuMs()};
    timing.stored = eventRows(database->db);
    database.reset();
    return timing;
}

void BM_IngestWeekOfGuide(benchmark::State& state)
{
    const int serviceCount = static_cast<int>(state.range(0));
    const Guide& g = guide(serviceCount);
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<Database>(serviceCount);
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
BENCHMARK(BM_IngestWeekOfGuide)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A mounted provider over a database that holds the week.
struct Provider {
    explicit Provider(int serviceCount) : database(serviceCount)
    {
        for (const Bytes& section : guide(serviceCount).sections)
            database.store(section);
        _init_esg_interface(&esg);
        data = velk_provider_data{{VELK_OWNER_PROVIDER, esg, database.db}, 1, 16};
        provider = velk_provider{7, 1, 16, 0, &data};
    }
    ~Provider() { ruda_mem_free(esg); }
    Database database;
    velk_esg_interface* esg = nullptr;
    velk_provider_data data{};
    velk_provider provider{};
};

// 20:00 to 23:00 on the third day in Brasília, as the guide hands times out (UTC).
constexpr int kFrom = static_cast<int>(kFirstDay + 2 * 86400 + 20 * 3600 + 3 * 3600);
constexpr int kTo = kFrom + 3 * 3600;

// Start, end and name of a programme, as the guide's cell shows it.
void readCell(const velk_esg_object& event)
{
    int start = 0, end = 0;
    velk_attribute_get_int(&event, VELK_ATTRIBUTE_START_TIME, &start);
    velk_attribute_get_int(&event, VELK_ATTRIBUTE_END_TIME, &end);
    char* name = nullptr;
    velk_attribute_get_str(&event, VELK_ATTRIBUTE_NAME, &name);
    ruda_mem_free(name);
    benchmark::DoNotOptimize(start + end);
}

void BM_ThreeHourGuideQuery(benchmark::State& state)
{
    const int serviceCount = static_cast<int>(state.range(0));
    Provider guideOf(serviceCount);
    size_t shown = 0;
    for (auto _ : state) {
        velk_esg_object* services = nullptr;
        int count = 0;
        velk_services_get(&guideOf.provider, &services, &count);
        velk_esg_object* events = nullptr;
        int eventCount = 0;
        velk_program_events_window_get(services, count, kFrom, kTo, &events, nullptr, &eventCount);
        for (int e = 0; e < eventCount; ++e)
            readCell(events[e]);
        shown = static_cast<size_t>(eventCount);
        ruda_mem_free(events);
        ruda_mem_free(services);
    }
    state.counters["services"] = serviceCount;
    state.counters["programmes shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_ThreeHourGuideQuery)->Arg(10)->Arg(30)->Arg(90)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same page found the old way: every event of every service read and
// compared with the window by the client.
void BM_ThreeHourGuideByEveryEvent(benchmark::State& state)
{
    const int serviceCount = static_cast<int>(state.range(0));
    Provider guideOf(serviceCount);
    size_t shown = 0;
    for (auto _ : state) {
        shown = 0;
        velk_esg_object* services = nullptr;
        int count = 0;
        velk_services_get(&guideOf.provider, &services, &count);
        for (int s = 0; s < count; ++s) {
            velk_esg_object* events = nullptr;
            int eventCount = 0;
            velk_program_events_get(&services[s], &events, &eventCount);
            for (int e = 0; e < eventCount; ++e) {
                int start = 0, end = 0;
                velk_attribute_get_int(&events[e], VELK_ATTRIBUTE_START_TIME, &start);
                velk_attribute_get_int(&events[e], VELK_ATTRIBUTE_END_TIME, &end);
                if (end <= kFrom || start >= kTo)
                    continue;
                readCell(events[e]);
                shown++;
            }
            ruda_mem_free(events);
        }
        ruda_mem_free(services);
    }
    state.counters["services"] = serviceCount;
    state.counters["programmes shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_ThreeHourGuideByEveryEvent)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

}

#ifdef ORVIK_BENCH_DVBPSI
#include "sitables_dvbpsi_driver.h"

namespace {

// The yardstick: the same week's sections in packets, reassembled and
// decoded by libdvbpsi and stored with prepared statements in the same
// schema, a transaction per section. Only the pushing of the packets is timed.
struct Yardstick {
    explicit Yardstick(int serviceCount)
    {
        Packetizer packetizer;
        packets = packetizer.sections(0x12, guide(serviceCount).sections);
        for (int s = 0; s < serviceCount; ++s)
            serviceIds.push_back(static_cast<uint16_t>(0x0400 + s));
    }

    // A fresh database with the provider's schema, and the driver over it.
    void open()
    {
        dir = temporaryDirectory();
        ruda_db_t* made = nullptr;
        ruda_db_open((dir + "/yardstick.dat").c_str(), &made, 1);
        ruda_sbtvd_create_db(made);
        ruda_db_close(made);
        driver = std::make_unique<DvbpsiSqliteDriver>(dir + "/yardstick.dat", serviceIds);
    }
    void ingest()
    {
        for (const Bytes& packet : packets)
            driver->push(packet.data());
    }
    // The events the yardstick's database holds (not the events it handled).
    void close()
    {
        driver.reset();
        stored = 0;
        sqlite3* db = nullptr;
        sqlite3_stmt* count = nullptr;
        if (sqlite3_open_v2((dir + "/yardstick.dat").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM events", -1, &count, nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW)
            stored = static_cast<size_t>(sqlite3_column_int64(count, 0));
        sqlite3_finalize(count);
        sqlite3_close(db);
        std::filesystem::remove_all(dir);
    }
    Timing time()
    {
        open();
        Stopwatch watch;
        ingest();
        Timing timing{watch.wallMs(), watch.cpuMs()};
        close();
        timing.stored = stored;
        return timing;
    }

    std::vector<Bytes> packets;
    std::vector<uint16_t> serviceIds;
    std::string dir;
    std::unique_ptr<DvbpsiSqliteDriver> driver;
    size_t stored = 0;
};

void BM_IngestWeekDvbpsiSqlite(benchmark::State& state)
{
    const int serviceCount = static_cast<int>(state.range(0));
    Yardstick yardstick(serviceCount);
    for (auto _ : state) {
        state.PauseTiming();
        yardstick.open();
        state.ResumeTiming();
        yardstick.ingest();
        state.PauseTiming();
        yardstick.close();
        state.ResumeTiming();
    }
    state.counters["events"] = static_cast<double>(yardstick.stored);
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(guide(serviceCount).events),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_IngestWeekDvbpsiSqlite)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Both ingests in turns, as many as the second argument (which goes first
// alternates), so that the machine's load weighs on both alike; the medians
// of each side's wall-clock and CPU times and the ratios of the medians,
// provider over yardstick.
void BM_IngestSideBySide(benchmark::State& state)
{
    const int serviceCount = static_cast<int>(state.range(0));
    const int rounds = static_cast<int>(state.range(1));
    Yardstick yardstick(serviceCount);
    std::vector<double> wall[2], cpu[2];
    size_t stored[2] = {};
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                const int side = (round + turn) % 2; // 0 the provider, 1 the yardstick
                Timing timing = side == 0 ? timeIngest(serviceCount) : yardstick.time();
                wall[side].push_back(timing.wallMs);
                cpu[side].push_back(timing.cpuMs);
                stored[side] = timing.stored;
            }
            // Both sides must have stored the whole week, or the times compare different work.
            if (stored[0] != guide(serviceCount).events || stored[1] != stored[0]) {
                state.SkipWithError(("events stored: provider " + std::to_string(stored[0]) + ", yardstick " +
                                     std::to_string(stored[1]) + ", sent " +
                                     std::to_string(guide(serviceCount).events))
                                        .c_str());
                return;
            }
        }
    }
    state.counters["events"] = static_cast<double>(stored[0]);
    state.counters["ours ms"] = median(wall[0]);
    state.counters["dvbpsi ms"] = median(wall[1]);
    state.counters["ours CPU ms"] = median(cpu[0]);
    state.counters["dvbpsi CPU ms"] = median(cpu[1]);
    state.counters["ratio"] = median(wall[0]) / median(wall[1]);
    state.counters["CPU ratio"] = median(cpu[0]) / median(cpu[1]);
}
BENCHMARK(BM_IngestSideBySide)->Args({30, 15})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}
#endif
