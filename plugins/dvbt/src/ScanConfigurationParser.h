#pragma once

#include <string>
#include <vector>

#include "velk_discover.h"

// The two configuration files of the library directory, read from their text
// (the caller reads the file). Both are plain text cut into lines at line
// feeds; empty lines, "#" comments and lines shorter than 3 characters say
// nothing.
namespace ScanConfigurationParser {

// Only this much of either file is read.
constexpr size_t kReadLimit = 2048;

// "scan_conf.txt": the value of every "lang:<code>" line, in file order.
std::vector<std::string> parseLanguages(const std::string& text);

struct Location {
    std::string name;  // after "COUNTRY" and one separator; empty without such a line
    std::string flag;  // after "FLAG" and one separator; empty without such a line
    velk_scan_configuration configuration{};
    // What a reader should hear about: lines that are no frequency entry,
    // entries past the last slot.
    std::vector<std::string> problems;
};

// A location file: its name, its flag and up to 128 frequency entries.
Location parseLocation(const std::string& text);

}
