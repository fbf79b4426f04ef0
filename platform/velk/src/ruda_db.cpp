#include "ruda_db.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "ruda_debug.h"

struct ruda_db {
    sqlite3* handle = nullptr;
    std::string path;
    // One handle serves several threads: every call runs under this lock, so a
    // statement and the reading of its rows are never interleaved.
    std::recursive_mutex mutex;
    // Table name (lower case) -> id of the last row inserted through this handle.
    std::map<std::string, sqlite3_int64> lastInserted;
};

namespace {

struct Cell {
    std::string text;
    sqlite3_int64 number = 0;
};

}

struct ruda_db_result {
    std::vector<std::string> columns;
    std::vector<Cell> cells; // row after row
    int rowCount = 0;
    int current = -1;
};

namespace {

std::string lowered(const char* text)
{
    std::string out(text ? text : "");
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Statement text for the log: cut before the first quoted value, so that no
// stored value (a token, a secret) reaches the log.
std::string loggable(const std::string& sql)
{
    size_t quote = sql.find('\'');
    std::string shown = sql.substr(0, std::min<size_t>(quote, 160));
    if (shown.size() < sql.size())
        shown += "...";
    return shown;
}

struct Word {
    size_t begin;
    size_t end;
    std::string upper;
};

std::vector<Word> wordsOf(const std::string& text)
{
    std::vector<Word> words;
    size_t i = 0;
    while (i < text.size()) {
        auto isWordChar = [&](size_t at) {
            unsigned char c = static_cast<unsigned char>(text[at]);
            return std::isalnum(c) || c == '_';
        };
        if (!isWordChar(i)) {
            i++;
            continue;
        }
        Word word{i, i, ""};
        while (i < text.size() && isWordChar(i))
            word.upper += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
        word.end = i;
        words.push_back(word);
    }
    return words;
}

// SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY KEY column, so the
// column types "UNSIGNED INTEGER AUTOINCREMENT" and "INTEGER AUTOINCREMENT" of
// a CREATE TABLE become that.
std::string mappedStatement(const char* sql)
{
    std::string text(sql);
    std::vector<Word> words = wordsOf(text);
    if (words.size() < 2 || words[0].upper != "CREATE" || words[1].upper != "TABLE")
        return text;
    // Replace from the back so that earlier positions stay valid.
    for (size_t i = words.size(); i-- > 1;) {
        if (words[i].upper != "AUTOINCREMENT" || words[i - 1].upper != "INTEGER")
            continue;
        size_t begin = words[i - 1].begin;
        if (i >= 2 && words[i - 2].upper == "UNSIGNED")
            begin = words[i - 2].begin;
        text.replace(begin, words[i].end - begin, "INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    return text;
}

void rememberInsert(void* user, int operation, const char*, const char* table, sqlite3_int64 rowid)
{
    if (operation == SQLITE_INSERT)
        static_cast<ruda_db*>(user)->lastInserted[lowered(table)] = rowid;
}

int simpleStatement(sqlite3* handle, const char* sql)
{
    char* message = nullptr;
    int code = sqlite3_exec(handle, sql, nullptr, nullptr, &message);
    sqlite3_free(message);
    return code;
}

// Runs every statement of the text; the rows of the last statement that has
// columns are kept in the result.
int runStatements(ruda_db* db, const std::string& sql, ruda_db_result* result)
{
    const char* next = sql.c_str();
    while (next && *next) {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        int code = sqlite3_prepare_v2(db->handle, next, -1, &statement, &tail);
        if (code != SQLITE_OK) {
            ruda_debug_log("ruda_db_execute: %s (%s) in: %s", sqlite3_errmsg(db->handle), db->path.c_str(),
                           loggable(sql).c_str());
            return RUDA_ERROR;
        }
        next = tail;
        if (!statement)
            continue; // whitespace or a comment
        int columns = sqlite3_column_count(statement);
        if (columns > 0 && result) {
            result->columns.clear();
            result->cells.clear();
            result->rowCount = 0;
            for (int i = 0; i < columns; ++i)
                result->columns.emplace_back(sqlite3_column_name(statement, i));
        }
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
            if (!result || columns == 0)
                continue;
            for (int i = 0; i < columns; ++i) {
                Cell cell;
                if (const unsigned char* text = sqlite3_column_text(statement, i))
                    cell.text.assign(reinterpret_cast<const char*>(text),
                                     static_cast<size_t>(sqlite3_column_bytes(statement, i)));
                cell.number = sqlite3_column_int64(statement, i);
                result->cells.push_back(std::move(cell));
            }
            result->rowCount++;
        }
        sqlite3_finalize(statement);
        if (code != SQLITE_DONE) {
            ruda_debug_log("ruda_db_execute: %s (%s) in: %s", sqlite3_errmsg(db->handle), db->path.c_str(),
                           loggable(sql).c_str());
            return RUDA_ERROR;
        }
    }
    return RUDA_OK;
}

int columnIndex(ruda_db_result* result, const char* column)
{
    if (!column)
        return -1;
    for (size_t i = 0; i < result->columns.size(); ++i) {
        if (strcasecmp(result->columns[i].c_str(), column) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

const Cell* currentCell(ruda_db_result* result, int column, int* error)
{
    if (!result) {
        *error = RUDA_ERROR_INVALID_ARGUMENT;
        return nullptr;
    }
    if (result->current < 0 || result->current >= result->rowCount) {
        *error = RUDA_ERROR;
        return nullptr;
    }
    if (column < 0 || column >= static_cast<int>(result->columns.size())) {
        *error = RUDA_ERROR_NOT_FOUND;
        return nullptr;
    }
    *error = RUDA_OK;
    return &result->cells[static_cast<size_t>(result->current) * result->columns.size() + static_cast<size_t>(column)];
}

int getStr(ruda_db_result* result, int column, const char** value)
{
    int error;
    const Cell* cell = currentCell(result, column, &error);
    if (value)
        *value = cell ? cell->text.c_str() : nullptr;
    return error;
}

int getInt(ruda_db_result* result, int column, int* value)
{
    int error;
    const Cell* cell = currentCell(result, column, &error);
    if (value)
        *value = cell ? static_cast<int>(cell->number) : 0;
    return error;
}

int getUint(ruda_db_result* result, int column, unsigned* value)
{
    int error;
    const Cell* cell = currentCell(result, column, &error);
    if (value)
        *value = cell ? static_cast<unsigned>(cell->number) : 0u;
    return error;
}

}

extern "C" {

int ruda_db_open(const char* path, ruda_db_t** db, int create)
{
    if (!db)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *db = nullptr;
    if (!path || !*path)
        return RUDA_ERROR_INVALID_ARGUMENT;

    struct stat status {};
    bool exists = stat(path, &status) == 0;
    // An empty file holds no database yet: treat it as missing.
    if (!create && (!exists || status.st_size == 0))
        return RUDA_ERROR_NOT_FOUND;
    if (exists && !S_ISREG(status.st_mode)) {
        ruda_debug_log("ruda_db_open: %s is not a regular file", path);
        return RUDA_ERROR;
    }

    sqlite3* handle = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path, &handle, flags, nullptr) != SQLITE_OK) {
        ruda_debug_log("ruda_db_open: cannot open %s: %s", path, handle ? sqlite3_errmsg(handle) : "out of memory");
        sqlite3_close(handle);
        return RUDA_ERROR;
    }
    sqlite3_busy_timeout(handle, 5000);

    // Reading the schema and a quick check tell a sound database from a file of
    // another kind or a damaged one, before anything is written to it.
    sqlite3_stmt* check = nullptr;
    bool sound = false;
    if (sqlite3_prepare_v2(handle, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        const unsigned char* answer = sqlite3_column_text(check, 0);
        sound = answer && std::strcmp(reinterpret_cast<const char*>(answer), "ok") == 0;
    }
    std::string reason = sqlite3_errmsg(handle);
    sqlite3_finalize(check);
    if (!sound) {
        ruda_debug_log("ruda_db_open: %s is not a sound database (%s); left untouched", path, reason.c_str());
        sqlite3_close(handle);
        return RUDA_ERROR;
    }
    // Write-ahead log: every statement commits at once, ruda_db_save checkpoints.
    simpleStatement(handle, "PRAGMA journal_mode=WAL");
    simpleStatement(handle, "PRAGMA synchronous=NORMAL");

    auto* opened = new ruda_db;
    opened->handle = handle;
    opened->path = path;
    sqlite3_update_hook(handle, rememberInsert, opened);
    *db = opened;
    return RUDA_OK;
}

int ruda_db_open_recovering(const char* path, ruda_db_t** db, int* fresh)
{
    if (fresh)
        *fresh = 0;
    if (!path || !db)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *db = nullptr;
    struct stat status {};
    if (stat(path, &status) == 0 && !S_ISREG(status.st_mode)) {
        ruda_debug_log("ruda_db_open: %s is not a regular file; not used", path);
        return RUDA_ERROR;
    }
    if (ruda_db_open(path, db, 1) != RUDA_OK) {
        // Kept for a person to look at, with the log files that belong to it.
        bool moved = true;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::string from = std::string(path) + suffix;
            std::string to = std::string(path) + ".damaged" + suffix;
            std::remove(to.c_str());
            if (std::rename(from.c_str(), to.c_str()) != 0 && *suffix == '\0')
                moved = false;
        }
        if (!moved) {
            ruda_debug_log("ruda_db_open: %s is damaged and cannot be moved aside; not used", path);
            return RUDA_ERROR;
        }
        ruda_debug_log("ruda_db_open: %s is damaged; kept as %s.damaged and replaced by an empty database", path, path);
        if (ruda_db_open(path, db, 1) != RUDA_OK)
            return RUDA_ERROR;
    }
    if (fresh) {
        ruda_db_result_t* result = nullptr;
        int tables = 0;
        if (ruda_db_execute(*db, "SELECT count(*) AS n FROM sqlite_master;", &result) == RUDA_OK &&
            ruda_db_result_next_row(result) == RUDA_OK)
            ruda_db_result_get_int(result, "n", &tables);
        ruda_db_result_free(result);
        *fresh = tables == 0 ? 1 : 0;
    }
    return RUDA_OK;
}

int ruda_db_close(ruda_db_t* db)
{
    if (!db)
        return RUDA_ERROR_INVALID_ARGUMENT;
    {
        std::lock_guard<std::recursive_mutex> lock(db->mutex);
        simpleStatement(db->handle, "PRAGMA wal_checkpoint(TRUNCATE)");
        if (sqlite3_close(db->handle) != SQLITE_OK)
            ruda_debug_log("ruda_db_close: %s: %s", db->path.c_str(), sqlite3_errmsg(db->handle));
    }
    delete db;
    return RUDA_OK;
}

int ruda_db_execute(ruda_db_t* db, const char* sql, ruda_db_result_t** result)
{
    if (result)
        *result = nullptr;
    if (!db || !sql)
        return RUDA_ERROR_INVALID_ARGUMENT;
    ruda_db_result* rows = result ? new ruda_db_result : nullptr;
    if (result)
        *result = rows;
    std::lock_guard<std::recursive_mutex> lock(db->mutex);
    return runStatements(db, mappedStatement(sql), rows);
}

int ruda_db_executef(ruda_db_t* db, const char* format, ruda_db_result_t** result, ...)
{
    if (result)
        *result = nullptr;
    if (!db || !format)
        return RUDA_ERROR_INVALID_ARGUMENT;
    va_list args;
    va_start(args, result);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) {
        va_end(args);
        return RUDA_ERROR_INVALID_ARGUMENT;
    }
    std::string sql(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(&sql[0], sql.size(), format, args);
    va_end(args);
    sql.resize(static_cast<size_t>(length));
    return ruda_db_execute(db, sql.c_str(), result);
}

int ruda_db_escape_string(char* text)
{
    if (!text)
        return RUDA_ERROR_INVALID_ARGUMENT;
    size_t length = std::strlen(text);
    size_t quotes = 0;
    for (size_t i = 0; i < length; ++i)
        quotes += text[i] == '\'';
    if (quotes == 0)
        return RUDA_OK;
    // Walk from the end so that every character moves once.
    size_t write = length + quotes;
    text[write] = '\0';
    for (size_t read = length; read-- > 0;) {
        text[--write] = text[read];
        if (text[read] == '\'')
            text[--write] = '\'';
    }
    return RUDA_OK;
}

size_t ruda_db_escaped_size(const char* text)
{
    if (!text)
        return 1;
    size_t size = 1;
    for (const char* c = text; *c; ++c)
        size += *c == '\'' ? 2 : 1;
    return size;
}

int ruda_db_get_autoincrement_value(ruda_db_t* db, const char* table, unsigned* value)
{
    if (!db || !table || !*table || !value)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *value = 0;
    std::lock_guard<std::recursive_mutex> lock(db->mutex);
    auto known = db->lastInserted.find(lowered(table));
    if (known != db->lastInserted.end()) {
        *value = static_cast<unsigned>(known->second);
        return RUDA_OK;
    }
    // Nothing inserted through this handle yet: the table's highest id.
    std::string quoted = "\"";
    for (const char* c = table; *c; ++c) {
        quoted += *c;
        if (*c == '"')
            quoted += '"';
    }
    quoted += '"';
    std::string sql = "SELECT max(rowid) FROM " + quoted;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db->handle, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ruda_debug_log("ruda_db_get_autoincrement_value: %s: %s", table, sqlite3_errmsg(db->handle));
        return RUDA_ERROR;
    }
    int code = sqlite3_step(statement);
    if (code == SQLITE_ROW)
        *value = static_cast<unsigned>(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    return code == SQLITE_ROW ? RUDA_OK : RUDA_ERROR;
}

int ruda_db_save(ruda_db_t* db)
{
    if (!db)
        return RUDA_ERROR_INVALID_ARGUMENT;
    std::lock_guard<std::recursive_mutex> lock(db->mutex);
    int code = sqlite3_wal_checkpoint_v2(db->handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (code != SQLITE_OK) {
        ruda_debug_log("ruda_db_save: %s: %s", db->path.c_str(), sqlite3_errmsg(db->handle));
        return RUDA_ERROR;
    }
    return RUDA_OK;
}

int ruda_db_result_num_rows(ruda_db_result_t* result, int* rows)
{
    if (!result || !rows)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *rows = result->rowCount;
    return RUDA_OK;
}

int ruda_db_result_num_columns(ruda_db_result_t* result, int* columns)
{
    if (!result || !columns)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *columns = static_cast<int>(result->columns.size());
    return RUDA_OK;
}

int ruda_db_result_next_row(ruda_db_result_t* result)
{
    if (!result)
        return RUDA_ERROR_INVALID_ARGUMENT;
    if (result->current < result->rowCount)
        result->current++;
    return result->current < result->rowCount ? RUDA_OK : RUDA_ERROR_END;
}

int ruda_db_result_get_str(ruda_db_result_t* result, const char* column, const char** value)
{
    return getStr(result, result ? columnIndex(result, column) : -1, value);
}

int ruda_db_result_get_int(ruda_db_result_t* result, const char* column, int* value)
{
    return getInt(result, result ? columnIndex(result, column) : -1, value);
}

int ruda_db_result_get_uint(ruda_db_result_t* result, const char* column, unsigned* value)
{
    return getUint(result, result ? columnIndex(result, column) : -1, value);
}

int ruda_db_result_get_str_at(ruda_db_result_t* result, int column, const char** value)
{
    return getStr(result, column, value);
}

int ruda_db_result_get_int_at(ruda_db_result_t* result, int column, int* value)
{
    return getInt(result, column, value);
}

int ruda_db_result_get_uint_at(ruda_db_result_t* result, int column, unsigned* value)
{
    return getUint(result, column, value);
}

void ruda_db_result_free(ruda_db_result_t* result)
{
    delete result;
}

}
