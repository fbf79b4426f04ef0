#pragma once

#include <string>

// One package entry of the update server's answer, filled from the attributes
// of the same names.
class VersionInfo {
public:
    std::string id;
    std::string versionName;
    int versionCode = 0;
    std::string date;
    std::string link;
    // Hex SHA-256 of the package ("sha256"); empty when the answer gives none.
    std::string sha256;
};
