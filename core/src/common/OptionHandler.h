#pragma once

#include <string>
#include <vector>

class CeDbResult;
class CeMutex;
class Option;
class OptionGroup;
struct ruda_db;

// Keeps the values of the registered option groups in "options.dat". A row
// belongs to an option when both its id and its (non-empty) owner id match.
class OptionHandler {
public:
    OptionHandler();
    virtual ~OptionHandler();

    // False for an empty directory text.
    bool initialize(std::string dataDir);
    // Opens "options.dat" in the directory, creating it (and its table) when missing.
    bool loadDb(std::string dataDir);
    void createDb(ruda_db* db);
    // False for null or for a group registered already.
    bool addOptionGroup(OptionGroup* group);
    std::vector<OptionGroup*>* getOptions();
    // Loads every registered group; listeners hear of the values that change.
    void loadOptions();
    bool loadOptionValues(OptionGroup* group);
    // Stores every registered group and saves the file.
    bool storeOptions();
    void storeOptionGroup(OptionGroup* group);
    void storeOption(ruda_db* db, Option* option);
    void loadOptionsFromDb(ruda_db* db, OptionGroup* group);
    void loadOption(ruda_db* db, Option* option);
    void fillOption(Option* option, CeDbResult& row);
    void updateRow(ruda_db* db, CeDbResult& row, Option* option);

    OptionHandler(const OptionHandler&) = delete;
    OptionHandler& operator=(const OptionHandler&) = delete;

private:
    ruda_db* _db;
    std::vector<OptionGroup*> _groups;
    CeMutex* _mutex;
};
