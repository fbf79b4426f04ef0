/*
 * Forwards logo queries to its own database; setPath hands the root to base class and database
 * alike, so both work from the same place.
 */
#include "EngineLogoLookup.h"

#include "ThemeHandler.h"

void EngineLogoLookup::setPath(std::string root)
{
    LogoLookup::setPath(root);
    _database.setPath(root);
}

std::string EngineLogoLookup::getFilename(std::string name)
{
    return _database.getFilename(name);
}

std::string EngineLogoLookup::getFilename(AvContent* content)
{
    return _database.getFilename(content);
}

void EngineLogoLookup::install()
{
    ThemeHandler::setLogoLookupFactory([]() -> LogoLookup* { return new EngineLogoLookup(); });
}
