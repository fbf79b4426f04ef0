#pragma once

#include <map>
#include <string>
#include <vector>

class AvContent;

// Finds the image files of channel logos under a root directory and, while
// reporting is on, records the services whose logo is missing. Used from the
// GUI thread only.
class LogoDatabase {
public:
    LogoDatabase();
    // Writes "missing_logos.txt" in the root when reporting is on.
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
    std::string _root;
    bool _reporting;
    std::vector<std::string> _missing;

    // Normalised name -> file found for it, shared by all instances.
    static std::map<std::string, std::string> logoMap;
};
