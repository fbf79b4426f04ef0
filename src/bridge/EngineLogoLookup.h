#pragma once

#include <string>

#include "LogoDatabase.h"
#include "LogoLookup.h"

class AvContent;

// The theme's logo lookup over the engine's logo database, which also finds
// a service's logo by its logo URI or its network and name.
class EngineLogoLookup : public LogoLookup {
public:
    void setPath(std::string root) override;
    std::string getFilename(std::string name) override;
    std::string getFilename(AvContent* content);

    // Makes the theme handler build its logo lookups from the engine's database.
    static void install();

private:
    LogoDatabase _database;
};
