#pragma once

#include <string>

struct ruda_db;
struct ruda_db_result;

// Helpers over the middleware's database calls, shared by the engine's stores.

// The value as an SQL text literal, quotes escaped through the middleware.
std::string ceSqlText(const std::string& value);

// Opens the database file, creating it when missing (*created then true).
// A file that is there but is no sound database is reported, kept beside it
// under the name followed by ".damaged" and replaced by a new one. Null when
// no database could be had.
ruda_db* ceDbOpen(const std::string& path, bool* created);

// One statement's result, freed with the object.
class CeDbResult {
public:
    CeDbResult() : _result(nullptr) {}
    ~CeDbResult();

    // For the result argument of ruda_db_execute / ruda_db_executef.
    ruda_db_result** out();
    int rowCount();
    // Steps onto the next row (the first call onto the first); false after the last.
    bool next();
    // Values of the current row; "" or 0 when absent.
    std::string text(const char* column);
    int integer(const char* column);

    CeDbResult(const CeDbResult&) = delete;
    CeDbResult& operator=(const CeDbResult&) = delete;

private:
    ruda_db_result* _result;
};
