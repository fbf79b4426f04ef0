/*
 * Builds statements with bound values, runs them and reads their rows. A Statement comes from
 * format(), from RowValues or from plain text with "?" parameters. The execute() function and
 * Rows::run() both pass it to the local run(), which turns the values into the database's own
 * type. A Statement owns copies of its texts, and Rows owns the result it reads from.
 */
#include "mpeg2_si_sql.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "mpeg2_si_text.h"
#include "ruda_mem.h"

namespace mpeg2_si {

std::string plain(const char* text)
{
    return text ? std::string(text) : std::string();
}

std::string broadcastText(const uint8_t* bytes, size_t length)
{
    char* utf8 = ruda_mpeg2_text_to_utf8(bytes, length);
    // Copied before the converter's buffer is released; a null conversion becomes "".
    std::string result = plain(utf8);
    ruda_mem_free(utf8);
    return result;
}

std::string broadcastName(const uint8_t* bytes, size_t length)
{
    char* utf8 = ruda_mpeg2_name_to_utf8(bytes, length);
    std::string result = plain(utf8);
    ruda_mem_free(utf8);
    return result;
}

Statement format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ruda_db_formatted_t formatted{};
    int result = ruda_db_format_values(&formatted, RUDA_DB_FORMAT_NUMBERS | RUDA_DB_FORMAT_RAW_TEXT, format, args);
    va_end(args);
    Statement statement;
    // The caller gets no error here: run() refuses the empty text with
    // RUDA_ERROR_INVALID_ARGUMENT.
    if (result != RUDA_OK)
        return statement; // an empty statement fails when run
    statement.sql = formatted.sql;
    // The values are copied because the formatted ones are freed below. With 5 for '%d',
    // "time_offset = '%d'" becomes "time_offset = ?" and one number, 5.
    statement.values.resize(static_cast<size_t>(formatted.count));
    for (int i = 0; i < formatted.count; ++i) {
        Statement::Value& value = statement.values[static_cast<size_t>(i)];
        value.isText = formatted.values[i].type == RUDA_DB_TEXT;
        value.number = formatted.values[i].number;
        if (value.isText)
            value.text = plain(formatted.values[i].text);
    }
    ruda_db_formatted_free(&formatted);
    return statement;
}

namespace {

int run(ruda_db_t* db, const Statement& statement, ruda_db_result_t** result)
{
    if (statement.sql.empty())
        return RUDA_ERROR_INVALID_ARGUMENT;
    // Statements of the handlers have a few values: those stay on the stack.
    constexpr size_t kOnStack = 16;
    ruda_db_value_t onStack[kOnStack];
    // Declared outside the branch so that the array still exists when the statement runs.
    std::vector<ruda_db_value_t> onHeap;
    const size_t count = statement.values.size();
    ruda_db_value_t* values = onStack;
    if (count > kOnStack) {
        onHeap.resize(count);
        values = onHeap.data();
    }
    // Text values only point into the statement, which must therefore outlive the call below.
    for (size_t i = 0; i < count; ++i) {
        const Statement::Value& value = statement.values[i];
        values[i] = {value.isText ? RUDA_DB_TEXT : RUDA_DB_INTEGER, value.number,
                     value.isText ? value.text.c_str() : nullptr};
    }
    return ruda_db_execute_values(db, statement.sql.c_str(), values, static_cast<int>(count), result);
}

}

int execute(ruda_db_t* db, const Statement& statement)
{
    return run(db, statement, nullptr);
}

bool Rows::run(ruda_db_t* db, const Statement& statement)
{
    // An object can be run again: the earlier result goes first, and with it the rows it held.
    ruda_db_result_free(m_result);
    m_result = nullptr;
    return mpeg2_si::run(db, statement, &m_result) == RUDA_OK;
}

int Rows::count() const
{
    int rows = 0;
    if (m_result)
        ruda_db_result_num_rows(m_result, &rows);
    return rows;
}

int Rows::integer(const char* column) const
{
    // The status of the lookup is dropped, so a caller that must tell NULL from 0 asks isEmpty()
    // first, as the TOT handler does.
    int value = 0;
    ruda_db_result_get_int(m_result, column, &value);
    return value;
}

std::string Rows::text(const char* column) const
{
    const char* value = nullptr;
    if (ruda_db_result_get_str(m_result, column, &value) != RUDA_OK || !value)
        return {};
    return value;
}

bool Rows::isEmpty(const char* column) const
{
    const char* value = nullptr;
    return ruda_db_result_get_str(m_result, column, &value) != RUDA_OK || !value || !*value;
}

RowValues& RowValues::number(const char* column, long long value)
{
    // Names and values are parallel lists: entry i of one belongs to entry i of the other, which
    // insert() and update() rely on.
    m_columns.emplace_back(column);
    m_values.push_back({false, value, {}});
    return *this;
}

RowValues& RowValues::text(const char* column, const std::string& value)
{
    m_columns.emplace_back(column);
    m_values.push_back({true, 0, value});
    return *this;
}

Statement RowValues::insert(const char* table) const
{
    Statement statement;
    std::string columns, parameters;
    for (const std::string& column : m_columns) {
        if (!columns.empty()) {
            columns += ", ";
            parameters += ", ";
        }
        columns += column;
        parameters += "?";
    }
    // Two columns a and b give "(a, b) VALUES (?, ?)". Table and column names are written into the
    // text; only values are bound.
    statement.sql = std::string("INSERT INTO ") + table + " (" + columns + ") VALUES (" + parameters + ");";
    statement.values = m_values;
    return statement;
}

Statement RowValues::update(const char* table, int id) const
{
    Statement statement;
    std::string set;
    for (const std::string& column : m_columns) {
        if (!set.empty())
            set += ", ";
        set += column + " = ?";
    }
    // Needs at least one pair, or the SET list is blank; mpeg2_si_store_terrestrial checks empty()
    // for this.
    statement.sql = std::string("UPDATE ") + table + " SET " + set + " WHERE " + table + ".id = ?;";
    statement.values = m_values;
    // The id goes last because its "?" stands after those of the SET list.
    statement.values.push_back({false, id, {}});
    return statement;
}

int insertRow(ruda_db_t* db, const char* table, const RowValues& values, int* id)
{
    return insertRow(db, table, values.insert(table), id);
}

int insertRow(ruda_db_t* db, const char* table, const Statement& insert, int* id)
{
    if (execute(db, insert) != RUDA_OK)
        return 1;
    // Read directly after the insert, since another insert into the table would change the value.
    unsigned value = 0;
    if (ruda_db_get_autoincrement_value(db, table, &value) != RUDA_OK)
        return 1;
    if (id)
        *id = static_cast<int>(value);
    return 0;
}

}
