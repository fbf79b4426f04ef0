// Statements of the SI database. Values are bound to the statements'
// parameters and never written into their text: format() turns every quoted
// literal of its format into a parameter, RowValues binds its values.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ruda_db.h"

namespace mpeg2_si {

// The text, "" for null.
std::string plain(const char* text);
// Broadcast text bytes converted to UTF-8.
std::string broadcastText(const uint8_t* bytes, size_t length);
// The same for a name, without control characters.
std::string broadcastName(const uint8_t* bytes, size_t length);

// A statement's text and the values of its "?" parameters.
struct Statement {
    struct Value {
        bool isText = false;
        long long number = 0;
        std::string text;
    };
    Statement() = default;
    Statement(const char* text) : sql(text) {}
    Statement(std::string text) : sql(std::move(text)) {}
    // Values for the parameters in their order, for a text written with "?".
    Statement& number(long long value)
    {
        reserve();
        values.push_back({false, value, {}});
        return *this;
    }
    Statement& text(std::string value)
    {
        reserve();
        values.push_back({true, 0, std::move(value)});
        return *this;
    }
    std::string sql;
    std::vector<Value> values;

private:
    // Room for the values of a handler's statement at once.
    void reserve()
    {
        if (values.empty())
            values.reserve(10);
    }
};

// The statement of a printf format: a quoted literal that holds conversions
// becomes a parameter ('%d' a whole number, texts as given, unescaped);
// conversions outside quotes (table names) are written into the text.
Statement format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Runs one statement; 0 on success.
int execute(ruda_db_t* db, const Statement& statement);

// A statement's rows, freed with the object.
class Rows {
public:
    Rows() = default;
    ~Rows() { ruda_db_result_free(m_result); }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    // Runs the statement; false when it failed.
    bool run(ruda_db_t* db, const Statement& statement);
    bool next() { return m_result && ruda_db_result_next_row(m_result) == RUDA_OK; }
    int count() const;
    int integer(const char* column) const;
    // The value of the current row, "" for NULL.
    std::string text(const char* column) const;
    bool isEmpty(const char* column) const;

private:
    ruda_db_result_t* m_result = nullptr;
};

// Column and value pairs of one INSERT or UPDATE, bound as parameters.
class RowValues {
public:
    RowValues& number(const char* column, long long value);
    RowValues& text(const char* column, const std::string& value);
    bool empty() const { return m_columns.empty(); }
    Statement insert(const char* table) const;
    // "UPDATE table SET a = ?, b = ? WHERE table.id = ?;"
    Statement update(const char* table, int id) const;

private:
    std::vector<std::string> m_columns;
    std::vector<Statement::Value> m_values;
};

// Inserts the row and gives its new id (the table's autoincrement value).
int insertRow(ruda_db_t* db, const char* table, const RowValues& values, int* id);
// The same with the INSERT statement written out.
int insertRow(ruda_db_t* db, const char* table, const Statement& insert, int* id);

}
