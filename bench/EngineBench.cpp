// Engine start (getInstance on an existing data directory whose library
// directory holds two content plug-ins) and engine close.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "ContentEngine.h"

namespace {

struct Directories {
    std::string data;
    std::string library;

    Directories()
    {
        std::string base = (std::filesystem::temp_directory_path() / "orvik-bench-XXXXXX").string();
        base = mkdtemp(base.data());
        data = base + "/data";
        library = base + "/lib";
        std::filesystem::create_directories(data);
        std::filesystem::create_directories(library);
        for (const char* name : {"good_a.so", "good_b.so"})
            std::filesystem::copy_file(std::string(ENGINE_FIXTURE_DIR) + "/" + name, library + "/" + name);
        // A first start creates the databases, so the runs start on existing ones.
        ContentEngine::getInstance(library.c_str(), data.c_str())->close();
        ContentEngine::freeInstance();
    }
    ~Directories() { std::filesystem::remove_all(std::filesystem::path(data).parent_path()); }
};

Directories& directories()
{
    static Directories instance;
    return instance;
}

void BM_EngineStart(benchmark::State& state)
{
    Directories& dirs = directories();
    for (auto _ : state) {
        ContentEngine* engine = ContentEngine::getInstance(dirs.library.c_str(), dirs.data.c_str());
        benchmark::DoNotOptimize(engine);
        state.PauseTiming();
        if (engine->getPlugins().size() != 2)
            state.SkipWithError("the two fixture plug-ins did not load");
        engine->close();
        ContentEngine::freeInstance();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EngineStart)->Unit(benchmark::kMicrosecond);

void BM_EngineClose(benchmark::State& state)
{
    Directories& dirs = directories();
    for (auto _ : state) {
        state.PauseTiming();
        ContentEngine* engine = ContentEngine::getInstance(dirs.library.c_str(), dirs.data.c_str());
        state.ResumeTiming();
        engine->close();
        ContentEngine::freeInstance();
    }
}
BENCHMARK(BM_EngineClose)->Unit(benchmark::kMicrosecond);

}
