// Fuzz target of the sidecar import: the input is a sidecar lying under the
// recordings path, imported into "recorder.dat" and removed again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "recorder_task.h"
#include "recorder_xml_parser.h"
#include "ruda_db.h"
#include "ruda_debug.h"
#include "ruda_manager.h"
#include "velk_property.h"

namespace {

struct Recordings {
    Recordings()
    {
        char pattern[] = "/tmp/orvik-sidecar-fuzz-XXXXXX";
        directory = mkdtemp(pattern);
        std::filesystem::create_directories(directory + "/r");
        ruda_manager_set_property(VELK_PROPERTY_RECORDINGS_PATH, directory.c_str());
        ruda_debug_set_level(0); // every bad input is logged
        ruda_db_open((directory + "/recorder.dat").c_str(), &database, 1);
        for (int i = 0; i < recorder_schema_num_tables; ++i)
            ruda_db_execute(database, recorder_schema[i], nullptr);
    }
    ~Recordings()
    {
        ruda_db_close(database);
        std::filesystem::remove_all(directory);
    }
    std::string directory;
    ruda_db_t* database = nullptr;
};

}

// libFuzzer makes no input longer than the corpus's longest (4096 bytes at
// least) unless told: a sidecar nested 40,000 deep is 281 KB, and one larger
// than the import reads must be reachable too.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0)
            return 0;
    }
    static std::vector<char*> arguments((*argv), (*argv) + *argc);
    static char maxLength[] = "-max_len=400000";
    arguments.insert(arguments.begin() + 1, maxLength);
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Recordings recordings;
    std::string path = recordings.directory + "/r/r.xml";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    ruda_recorder_import_recording_from_xml(recordings.database, path.c_str());
    for (const char* table : {"recording", "extra_info", "event", "feed"})
        ruda_db_execute(recordings.database, (std::string("DELETE FROM ") + table + ";").c_str(), nullptr);
    return 0;
}
