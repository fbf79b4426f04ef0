#pragma once

#include <initializer_list>
#include <string>

#include "ruda_db.h"

// Helpers over the middleware's database calls, shared by the engine's stores.

// A value bound to a "?" of a statement: a text (not copied, so it must
// outlive the call) or a whole number.
class CeDbValue {
public:
    CeDbValue(const std::string& text) : _value{RUDA_DB_TEXT, 0, text.c_str()} {}
    CeDbValue(const char* text) : _value{RUDA_DB_TEXT, 0, text} {}
    CeDbValue(int number) : _value{RUDA_DB_INTEGER, number, nullptr} {}
    CeDbValue(long number) : _value{RUDA_DB_INTEGER, number, nullptr} {}
    CeDbValue(long long number) : _value{RUDA_DB_INTEGER, number, nullptr} {}
    CeDbValue(unsigned number) : _value{RUDA_DB_INTEGER, number, nullptr} {}

    const ruda_db_value_t& value() const { return _value; }

private:
    ruda_db_value_t _value;
};

// Runs one statement whose "?" parameters take the values in order; the
// middleware's result code. result may be null.
int ceDbExecute(ruda_db* db, const std::string& sql, std::initializer_list<CeDbValue> values,
                ruda_db_result** result = nullptr);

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

    // For the result argument of ceDbExecute / ruda_db_execute.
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
