// Fuzz target of the provider's table handlers, twin of the demultiplexer's:
// the input is a run of sections, each behind a two-byte length, handed to
// the handlers as the provider task hands them over, into one database kept
// for the whole run. The first byte chooses the receiver word and whether
// the CRC of each section is made right (so that the handlers, not only the
// CRC check, see the bytes).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

#include "mpeg2_si_events_state.h"
#include "mpeg2_si_metadata.h"
#include "ruda_db.h"
#include "ruda_debug.h"
#include "ruda_mem.h"
#include "ruda_ts.h"
#include "sbtvd_schema.h"
#include "sbtvd_section.h"

namespace {

struct Database {
    std::string dir;
    ruda_db_t* db = nullptr;
    int inputs = 0;
    Database()
    {
        // Nothing is written per input: the handlers log each rejected section.
        ruda_debug_set_sink([](int, const char*, void*) {}, nullptr);
        std::string pattern = (std::filesystem::temp_directory_path() / "si-fuzz-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : "";
        ruda_db_open((dir + "/provider.dat").c_str(), &db, 1);
        ruda_sbtvd_create_db(db);
        ruda_mpeg2_events_init_state(nullptr);
    }
    ~Database()
    {
        ruda_db_close(db);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // Keeps the database small over a long run.
    void tidy()
    {
        if (++inputs % 500 != 0)
            return;
        for (const char* table : {"program", "program_text", "component", "component_subtitling", "multiplex",
                                  "multiplex_text", "events", "events_text"})
            ruda_db_execute(db, (std::string("DELETE FROM ") + table + ";").c_str(), nullptr);
        ruda_mpeg2_events_init_state(nullptr);
    }
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Database database;
    if (!database.db || size < 1)
        return 0;
    database.tidy();
    const bool fixCrc = data[0] & 1;
    const int receiverWord = data[0] & 2 ? 2 : 0;
    mpeg2_multiplex_info info{};
    info.frequency = 473000000;
    info.tune_offset = 142857;
    info.bandwidth = 6000000;
    info.multiplex_id = info.network_id = info.cell_id = info.ts_id = info.on_id = -1;
    velk_section_filter filter{};
    size_t at = 1;
    while (at + 2 <= size) {
        size_t length = static_cast<size_t>(data[at]) << 8 | data[at + 1];
        at += 2;
        if (length > size - at)
            length = size - at;
        std::vector<uint8_t> section(data + at, data + at + length);
        at += length;
        if (fixCrc && section.size() >= 7) {
            size_t declared = 3 + ((section[1] & 0x0F) << 8 | section[2]);
            if (declared >= 7 && declared <= section.size()) {
                uint32_t crc = ruda_ts_crc32(section.data(), declared - 4);
                for (int i = 0; i < 4; ++i)
                    section[declared - 4 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
            }
        }
        filter.pid = section.empty() ? 0 : section[0] == 0x02 ? 0x1F0 : section[0] == 0x40 ? 0x10 : 0x12;
        ruda_sbtvd_store_section(database.db, &info, section.data(), static_cast<int>(section.size()), receiverWord,
                                 &filter);
    }
    // The guide's reads over whatever got stored.
    int* ids = nullptr;
    int count = 0;
    ruda_mpeg2_services_get(database.db, &ids, &count);
    for (int i = 0; i < count && i < 4; ++i) {
        char* name = nullptr;
        ruda_mpeg2_service_name_get(database.db, ids[i], &name);
        ruda_mem_free(name);
    }
    ruda_mem_free(ids);
    return 0;
}
