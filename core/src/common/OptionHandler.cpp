/*
 * Persists option values in a database table, one option at a time. The expected order is
 * initialize(), then addOptionGroup() for each group, then loading and storing, which both walk
 * the groups and their nested groups. Loading goes through the options' setters, so their
 * listeners run; storing updates the rows that match an option or inserts a new one. Without an
 * open database, loading and storing groups do nothing.
 */
#include "OptionHandler.h"

#include <algorithm>

#include "CeDb.h"
#include "CeMutex.h"
#include "OptionGroup.h"
#include "ruda_db.h"

OptionHandler::OptionHandler()
    : _db(nullptr)
    , _mutex(new CeMutex())
{
}

OptionHandler::~OptionHandler()
{
    // The database belongs to the handler and is saved before closing; the groups are not owned
    // and stay untouched.
    if (_db) {
        ruda_db_save(_db);
        ruda_db_close(_db);
    }
    delete _mutex;
}

bool OptionHandler::initialize(std::string dataDir)
{
    if (dataDir.empty())
        return false;
    loadDb(dataDir);
    return true;
}

bool OptionHandler::loadDb(std::string dataDir)
{
    bool created = false;
    _db = ceDbOpen(dataDir + "/options.dat", &created);
    if (_db) {
        // Also gives a sound file without the table one, rather than losing every store.
        createDb(_db);
        ruda_db_save(_db);
    }
    return true;
}

void OptionHandler::createDb(ruda_db* db)
{
    // No constraint limits an option to one row, so storing updates every match and loading
    // applies the matches in row order, the last one winning.
    ruda_db_execute(db,
                    "CREATE TABLE IF NOT EXISTS options (row INTEGER AUTOINCREMENT, type UNSIGNED INTEGER, "
                    "category UNSIGNED INTEGER, owner_id TEXT, id TEXT, description TEXT, strvalue TEXT, "
                    "intvalue INTEGER);",
                    nullptr);
}

bool OptionHandler::addOptionGroup(OptionGroup* group)
{
    if (!group)
        return false;
    CeMutexLocker lock(_mutex);
    if (std::find(_groups.begin(), _groups.end(), group) != _groups.end())
        return false;
    _groups.push_back(group);
    return true;
}

std::vector<OptionGroup*>* OptionHandler::getOptions()
{
    return &_groups;
}

void OptionHandler::loadOptions()
{
    if (!_db)
        return;
    // Held while values are set, so option listeners run under this lock.
    CeMutexLocker lock(_mutex);
    for (OptionGroup* group : _groups)
        loadOptionsFromDb(_db, group);
}

bool OptionHandler::loadOptionValues(OptionGroup* group)
{
    if (!_db || !group)
        return false;
    // The group need not be registered, and the handler's lock is not taken.
    loadOptionsFromDb(_db, group);
    return true;
}

bool OptionHandler::storeOptions()
{
    CeMutexLocker lock(_mutex);
    if (!_db)
        return false;
    for (OptionGroup* group : _groups)
        storeOptionGroup(group);
    // Saved once after all groups rather than after each option.
    ruda_db_save(_db);
    return true;
}

void OptionHandler::storeOptionGroup(OptionGroup* group)
{
    if (!_db)
        return;
    // Writes the members, not the passed group itself; a nested group gets its row as a member of
    // its parent.
    for (Option* option : *group->getOptions()) {
        storeOption(_db, option);
        // This answer is what permits the cast, so a class returning true must derive from
        // OptionGroup. Groups must not contain each other in a circle, or the recursion would not
        // end.
        if (option->isOptionGroup())
            storeOptionGroup(static_cast<OptionGroup*>(option));
    }
}

void OptionHandler::storeOption(ruda_db* db, Option* option)
{
    // Without an owner id no row can ever belong to the option.
    if (option->getOwnerId().empty())
        return;
    CeDbResult rows;
    if (ceDbExecute(db, "SELECT row FROM options WHERE id = ? AND owner_id = ?;",
                    {option->getId(), option->getOwnerId()}, rows.out()) != RUDA_OK)
        return;
    if (rows.rowCount() > 0) {
        // Brings every matching row to the same values; the return then keeps a further row from
        // being inserted.
        while (rows.next())
            updateRow(db, rows, option);
        return;
    }
    ceDbExecute(db,
                "INSERT INTO options (type, category, owner_id, id, description, strvalue, intvalue) "
                "VALUES (?, ?, ?, ?, ?, ?, ?);",
                {static_cast<unsigned>(option->getType()), static_cast<unsigned>(option->getCategory()),
                 option->getOwnerId(), option->getId(), option->getDescription(), option->getStringValue(),
                 option->getIntegerValue()});
}

void OptionHandler::updateRow(ruda_db* db, CeDbResult& row, Option* option)
{
    // The id is left out because the row was selected by it; the row number picks exactly the row
    // being visited.
    ceDbExecute(db,
                "UPDATE options SET type = ?, category = ?, owner_id = ?, description = ?, strvalue = ?, intvalue = ? "
                "WHERE row = ?;",
                {static_cast<unsigned>(option->getType()), static_cast<unsigned>(option->getCategory()),
                 option->getOwnerId(), option->getDescription(), option->getStringValue(), option->getIntegerValue(),
                 row.integer("row")});
}

void OptionHandler::loadOptionsFromDb(ruda_db* db, OptionGroup* group)
{
    for (Option* option : *group->getOptions()) {
        loadOption(db, option);
        if (option->isOptionGroup())
            loadOptionsFromDb(db, static_cast<OptionGroup*>(option));
    }
    // A registered group's own values come after those of its members, so its listeners find the
    // members already loaded.
    loadOption(db, group);
}

void OptionHandler::loadOption(ruda_db* db, Option* option)
{
    if (option->getOwnerId().empty())
        return;
    CeDbResult rows;
    // The two flags tell a NULL column from a stored empty text or 0. If no row matches, the
    // option keeps its current values.
    if (ceDbExecute(db,
                    "SELECT strvalue, intvalue, strvalue IS NOT NULL AS has_str, intvalue IS NOT NULL AS has_int "
                    "FROM options WHERE id = ? AND owner_id = ? ORDER BY row;",
                    {option->getId(), option->getOwnerId()}, rows.out()) != RUDA_OK)
        return;
    while (rows.next())
        fillOption(option, rows);
}

void OptionHandler::fillOption(Option* option, CeDbResult& row)
{
    // A NULL column leaves that value alone. Text and integer are set separately, so a row that
    // changes both notifies twice. An integer never set is stored as -9999 and, loaded into a
    // fresh option, counts as no change.
    if (row.integer("has_str"))
        option->setValue(row.text("strvalue"));
    if (row.integer("has_int"))
        option->setValue(row.integer("intvalue"));
}
