/*
 * Finds the data folder by probing the disk at each call, with error codes in place of exceptions,
 * so a failed probe counts as not found.
 */
#include "BroadcastDataDirectory.h"

#include <filesystem>

// ORVIK_INSTALLED_DATA_FROM_LIBRARY: the installed data folder relative to
// the installed libraries' (cmake/OrvikInstall.cmake).

std::string broadcastDataDirectory(const std::string& libraryDirectory)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path library(libraryDirectory);
    if (fs::exists(library / "scan_conf.txt", error) || fs::is_directory(library / "locations", error))
        return libraryDirectory;
    // Resolves ".." steps by text alone, without touching the disk.
    const fs::path installed = (library / ORVIK_INSTALLED_DATA_FROM_LIBRARY).lexically_normal();
    return fs::is_directory(installed, error) ? installed.string() : libraryDirectory;
}
