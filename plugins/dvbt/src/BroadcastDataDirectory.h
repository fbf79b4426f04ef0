#pragma once

#include <string>

// The folder of the plug-in's own files, "scan_conf.txt" and "locations/":
// the library directory when they are there (a build tree), else the data
// folder an installation keeps for the libraries' folder ("share/orvik" for
// "lib/orvik"), else the library directory again, whose name the messages
// about missing files then give.
std::string broadcastDataDirectory(const std::string& libraryDirectory);
