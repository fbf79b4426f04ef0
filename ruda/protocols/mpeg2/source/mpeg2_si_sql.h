// Statements of the SI database. Every text value that reaches SQL goes
// through escaped() (the middleware's ruda_db_escape_string); numbers are
// written by the formatting, never pasted from the broadcast.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ruda_db.h"

namespace mpeg2_si {

// The text with every single quote doubled, ready to stand between quotes.
std::string escaped(const char* text);
// Broadcast text bytes converted to UTF-8 and escaped.
std::string escapedText(const uint8_t* bytes, size_t length);

std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Runs one statement; 0 on success.
int execute(ruda_db_t* db, const std::string& sql);

// A statement's rows, freed with the object.
class Rows {
public:
    Rows() = default;
    ~Rows() { ruda_db_result_free(m_result); }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    // Runs the statement; false when it failed.
    bool run(ruda_db_t* db, const std::string& sql);
    bool next() { return m_result && ruda_db_result_next_row(m_result) == RUDA_OK; }
    int count() const;
    int integer(const char* column) const;
    // The value of the current row, "" for NULL.
    std::string text(const char* column) const;
    bool isEmpty(const char* column) const;

private:
    ruda_db_result_t* m_result = nullptr;
};

// Column and value pairs of one INSERT or UPDATE. Numbers are quoted the
// way the rest of the statements quote them.
class RowValues {
public:
    RowValues& number(const char* column, long long value);
    RowValues& text(const char* column, const std::string& escapedValue);
    bool empty() const { return m_pairs.empty(); }
    std::string insert(const char* table) const;
    // "UPDATE table SET a = '1', b = '2' WHERE table.id = 'id';"
    std::string update(const char* table, int id) const;

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
};

// Inserts the row and gives its new id (the table's autoincrement value).
int insertRow(ruda_db_t* db, const char* table, const RowValues& values, int* id);

}
