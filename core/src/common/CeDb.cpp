/*
 * Opens databases, runs statements with bound values and reads their results. ceDbOpen tries the
 * existing file first, sets a damaged one aside and then creates a new one. CeDbResult owns one
 * result at a time: pass out() to ceDbExecute, step with next(), then read columns by name.
 */
#include "CeDb.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "ruda_db.h"
#include "ruda_debug.h"

int ceDbExecute(ruda_db* db, const std::string& sql, std::initializer_list<CeDbValue> values, ruda_db_result** result)
{
    std::vector<ruda_db_value_t> bound;
    bound.reserve(values.size());
    for (const CeDbValue& value : values)
        bound.push_back(value.value());
    // Values are bound in list order, so they must match the order of the statement's
    // placeholders.
    return ruda_db_execute_values(db, sql.c_str(), bound.data(), static_cast<int>(bound.size()), result);
}

namespace {

// Moves path (and the write-ahead log files that belong to it) aside.
bool moveAside(const std::string& path)
{
    // For "a.db" the log "a.db-wal" becomes "a.db.damaged-wal", so the set still belongs together
    // and no old log lies beside the new database.
    const char* suffixes[] = {"", "-wal", "-shm"};
    bool moved = true;
    for (const char* suffix : suffixes) {
        std::string from = path + suffix;
        std::string to = path + ".damaged" + suffix;
        // Clears an earlier damaged copy that could block the rename; just the latest one is kept.
        std::remove(to.c_str());
        // The side files may not exist, so only a failure on the main file counts.
        if (std::rename(from.c_str(), to.c_str()) != 0 && *suffix == '\0')
            moved = false;
    }
    return moved;
}

}

ruda_db* ceDbOpen(const std::string& path, bool* created)
{
    // Cleared first, so it also reads false when opening fails.
    if (created)
        *created = false;
    ruda_db* db = nullptr;
    int status = ruda_db_open(path.c_str(), &db, 0);
    if (status == RUDA_OK)
        return db;
    if (status != RUDA_ERROR_NOT_FOUND) {
        std::error_code error;
        // A directory or other special file is left in place. The error argument keeps the check
        // from throwing.
        if (!std::filesystem::is_regular_file(path, error)) {
            ruda_debug_log("engine: %s is not a database file; not used", path.c_str());
            return nullptr;
        }
        if (!moveAside(path)) {
            ruda_debug_log("engine: %s is damaged and cannot be moved aside; not used", path.c_str());
            return nullptr;
        }
        ruda_debug_log("engine: %s is damaged; kept as %s.damaged and started anew", path.c_str(), path.c_str());
    }
    if (ruda_db_open(path.c_str(), &db, 1) != RUDA_OK)
        return nullptr;
    // Also true after a damaged file was replaced, so the caller knows the database starts empty.
    if (created)
        *created = true;
    return db;
}

CeDbResult::~CeDbResult()
{
    ruda_db_result_free(_result);
}

ruda_db_result** CeDbResult::out()
{
    // Frees the previous result, so one object can serve several queries in turn; texts already
    // returned are copies and remain valid.
    ruda_db_result_free(_result);
    _result = nullptr;
    return &_result;
}

int CeDbResult::rowCount()
{
    int rows = 0;
    if (_result)
        ruda_db_result_num_rows(_result, &rows);
    return rows;
}

bool CeDbResult::next()
{
    return _result && ruda_db_result_next_row(_result) == RUDA_OK;
}

std::string CeDbResult::text(const char* column)
{
    const char* value = nullptr;
    // No result, a failed read and a null value all give an empty string, which callers cannot
    // tell from a stored empty text.
    if (!_result || ruda_db_result_get_str(_result, column, &value) != RUDA_OK || !value)
        return std::string();
    return value;
}

int CeDbResult::integer(const char* column)
{
    int value = 0;
    // Failure reads as 0, the same as a stored zero.
    if (!_result || ruda_db_result_get_int(_result, column, &value) != RUDA_OK)
        return 0;
    return value;
}
