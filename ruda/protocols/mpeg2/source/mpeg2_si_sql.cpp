#include "mpeg2_si_sql.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "mpeg2_si_text.h"
#include "ruda_mem.h"

namespace mpeg2_si {

std::string escaped(const char* text)
{
    if (!text)
        return {};
    std::string buffer(ruda_db_escaped_size(text), '\0');
    std::memcpy(buffer.data(), text, std::strlen(text) + 1);
    ruda_db_escape_string(buffer.data());
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

std::string escapedText(const uint8_t* bytes, size_t length)
{
    char* utf8 = ruda_mpeg2_text_to_utf8(bytes, length);
    std::string result = escaped(utf8);
    ruda_mem_free(utf8);
    return result;
}

std::string format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0)
        std::vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
    return out;
}

int execute(ruda_db_t* db, const std::string& sql)
{
    return ruda_db_execute(db, sql.c_str(), nullptr);
}

bool Rows::run(ruda_db_t* db, const std::string& sql)
{
    ruda_db_result_free(m_result);
    m_result = nullptr;
    int result = ruda_db_execute(db, sql.c_str(), &m_result);
    return result == RUDA_OK;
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
    m_pairs.emplace_back(column, format("'%lld'", value));
    return *this;
}

RowValues& RowValues::text(const char* column, const std::string& escapedValue)
{
    m_pairs.emplace_back(column, "'" + escapedValue + "'");
    return *this;
}

std::string RowValues::insert(const char* table) const
{
    std::string columns, values;
    for (const auto& pair : m_pairs) {
        if (!columns.empty()) {
            columns += ", ";
            values += ", ";
        }
        columns += pair.first;
        values += pair.second;
    }
    return format("INSERT INTO %s (%s) VALUES (%s);", table, columns.c_str(), values.c_str());
}

std::string RowValues::update(const char* table, int id) const
{
    std::string set;
    for (const auto& pair : m_pairs) {
        if (!set.empty())
            set += ", ";
        set += pair.first + " = " + pair.second;
    }
    return format("UPDATE %s SET %s WHERE %s.id = '%d';", table, set.c_str(), table, id);
}

int insertRow(ruda_db_t* db, const char* table, const RowValues& values, int* id)
{
    if (execute(db, values.insert(table)) != RUDA_OK)
        return 1;
    unsigned value = 0;
    if (ruda_db_get_autoincrement_value(db, table, &value) != RUDA_OK)
        return 1;
    if (id)
        *id = static_cast<int>(value);
    return 0;
}

}
