#pragma once

#include <map>
#include <string>
#include <vector>

class AvContent;

// Finds the image files of channel logos under a root directory and, while
// reporting is on, records the services whose logo is missing. Used from the
// GUI thread only.
//
// Reports are written into the engine's data directory, never into the logo
// directory (a theme's, often read-only and shared): under
// "missing_logos/<root path as one file name>/" an empty "<network>/<name>.png.missing"
// marker per missing logo and, at destruction, "missing_logos.txt". Without
// an engine or data directory nothing is written.
class LogoDatabase {
public:
    LogoDatabase();
    // Writes "missing_logos.txt" when reporting is on.
    virtual ~LogoDatabase();

    void setPath(std::string root);
    void setReportingActive(bool active);
    // The content's logo URI, else root/<network id>/<service name>.png; "" when none.
    std::string getFilename(AvContent* content);
    // A file below the root whose name contains the channel name; "" when none.
    std::string getFilename(std::string name);

    // Every character but letters and digits becomes '_'.
    std::string legalizeFilename(std::string name);
    std::string toLower(std::string text);
    // Depth first; the first regular file whose lower-cased name contains name.
    std::string searchFile(std::string directory, std::string name);

    LogoDatabase(const LogoDatabase&) = delete;
    LogoDatabase& operator=(const LogoDatabase&) = delete;

private:
    // Where this root's reports go; empty when nowhere. Found on first use.
    const std::string& reportDirectory();

    std::string _root;
    std::string _reportDir;
    bool _reporting;
    std::vector<std::string> _missing;

    // Root and normalised name -> file found for it, shared by all instances.
    static std::map<std::string, std::string> logoMap;
};
