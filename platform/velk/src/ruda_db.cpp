/*
 * Wraps one SQLite connection in a handle that several threads can share, with results copied out
 * whole so that rows are read after the lock is released. A statement goes through a rewrite of
 * its column types, then a cache of prepared statements, then binding, stepping and copying. The
 * formatting calls come before that path: they turn quoted literals of a printf-like format into
 * bound parameters, so equal formats share one prepared statement. Failures are logged once per
 * kind until a change is committed again. Closing must finalize the cached statements before the
 * connection.
 */
#include "ruda_db.h"

#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sqlite3.h>
#include <strings.h>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

#include "ruda_debug.h"

// Made by ruda_db_open and deleted by ruda_db_close. The update hook holds this record's address,
// so it must stay in place for as long as the connection is open.
struct ruda_db {
    sqlite3* handle = nullptr;
    std::string path;
    // One handle serves several threads: every call runs under this lock, so a
    // statement and the reading of its rows are never interleaved.
    std::recursive_mutex mutex;
    // Table name (lower case) -> id of the last row inserted through this handle.
    std::map<std::string, sqlite3_int64> lastInserted;
    // Prepared statements by their text, reset after each use.
    std::unordered_map<std::string, sqlite3_stmt*> statements;
    // A full disk fails every write until space is freed: within such a burst
    // each kind of failure (SQLite's primary code) is logged once, the rest
    // counted, and a write that succeeds again ends the burst.
    std::set<int> burstCodes;
    // Failures counted but not logged in the present burst; the message that ends the burst
    // reports the number.
    unsigned long unlogged = 0;
    bool uncommitted = false; // a change inside a transaction not yet committed
};

namespace {

// A column's value in both forms, so that a getter of either type needs no statement any more. An
// SQL NULL becomes empty text and 0.
struct Cell {
    std::string text;
    sqlite3_int64 number = 0;
};

}

// A detached copy of the rows. The cell of a row and column lies at row * columns + column.
// current is -1 before the first row and equals rowCount once the rows are used up.
struct ruda_db_result {
    std::vector<std::string> columns;
    std::vector<Cell> cells; // row after row
    int rowCount = 0;
    int current = -1;
};

namespace {

// Table names and statement words are ASCII: lowered without the locale
// (this runs for every row inserted).
std::string lowered(const char* text)
{
    std::string out(text ? text : "");
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Statement text for the log: cut before the first quoted value, so that no
// stored value (a token, a secret) reaches the log.
std::string loggable(const std::string& sql)
{
    // Without a quote, find gives the largest size_t and the limit of 160 characters applies.
    // "UPDATE t SET a='x'" is shown as "UPDATE t SET a=...".
    size_t quote = sql.find('\'');
    std::string shown = sql.substr(0, std::min<size_t>(quote, 160));
    if (shown.size() < sql.size())
        shown += "...";
    return shown;
}

// The range is half open and counts bytes of the text as it was split, so a replacement in that
// text can use it directly.
struct Word {
    size_t begin;
    size_t end;
    std::string upper;
};

// Splits at everything but letters, digits and underscores. "id INTEGER" gives ID at 0 to 2 and
// INTEGER at 3 to 10.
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
    const char* first = sql;
    while (std::isspace(static_cast<unsigned char>(*first)))
        ++first;
    // A cheap test first: this runs for every statement executed, and most need no splitting into
    // words.
    if (strncasecmp(first, "CREATE", 6) != 0)
        return text;
    std::vector<Word> words = wordsOf(text);
    if (words.size() < 2 || words[0].upper != "CREATE" || words[1].upper != "TABLE")
        return text;
    // Replace from the back so that earlier positions stay valid.
    for (size_t i = words.size(); i-- > 1;) {
        // A column already written as INTEGER PRIMARY KEY AUTOINCREMENT is left alone, because the
        // word before AUTOINCREMENT is then KEY.
        if (words[i].upper != "AUTOINCREMENT" || words[i - 1].upper != "INTEGER")
            continue;
        // The replacement also swallows a preceding UNSIGNED: "id UNSIGNED INTEGER AUTOINCREMENT"
        // becomes "id INTEGER PRIMARY KEY AUTOINCREMENT".
        size_t begin = words[i - 1].begin;
        if (i >= 2 && words[i - 2].upper == "UNSIGNED")
            begin = words[i - 2].begin;
        text.replace(begin, words[i].end - begin, "INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    return text;
}

// SQLite calls this from within a step of an insert, so it runs under the lock held by the
// executing call. It must not use the connection itself; it just notes the row id for
// ruda_db_get_autoincrement_value.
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

// Copies the statement's rows into the result.
int readRows(sqlite3_stmt* statement, ruda_db_result* result)
{
    // A kept statement is made again by its first step when the schema
    // changed since, so its columns are read after that step.
    int code = sqlite3_step(statement);
    int columns = sqlite3_column_count(statement);
    // A statement without columns leaves the result as it was, so an UPDATE after a SELECT in the
    // same text does not wipe the rows already read.
    if (columns > 0 && result) {
        result->columns.clear();
        result->cells.clear();
        result->rowCount = 0;
        for (int i = 0; i < columns; ++i)
            result->columns.emplace_back(sqlite3_column_name(statement, i));
    }
    // The statement is stepped to its end even when nobody wants the rows, as its work is complete
    // only at SQLITE_DONE. Any other final code is a failure, which the callers test for.
    for (; code == SQLITE_ROW; code = sqlite3_step(statement)) {
        if (!result || columns == 0)
            continue;
        for (int i = 0; i < columns; ++i) {
            Cell cell;
            // The text must be fetched before its byte count: the fetch may convert the value, and
            // the count then belongs to the converted text. A null pointer stands for SQL NULL and
            // leaves the cell empty.
            if (const unsigned char* text = sqlite3_column_text(statement, i))
                cell.text.assign(reinterpret_cast<const char*>(text),
                                 static_cast<size_t>(sqlite3_column_bytes(statement, i)));
            cell.number = sqlite3_column_int64(statement, i);
            result->cells.push_back(std::move(cell));
        }
        result->rowCount++;
    }
    return code;
}

// True for the first failure of its kind in a burst, which is logged.
bool firstOfBurst(ruda_db* db)
{
    if (sqlite3_get_autocommit(db->handle))
        db->uncommitted = false; // a failure may have rolled the transaction back
    // The low byte is the primary code, so variants of one failure count as the same kind: 778 (an
    // I/O error while writing) becomes 10 (I/O error). The insert reports whether the kind was new
    // to the set.
    if (db->burstCodes.insert(sqlite3_errcode(db->handle) & 0xFF).second)
        return true;
    db->unlogged++;
    return false;
}

// A change that is committed ends a burst of failures: reads succeed on a
// full disk as well, and so do changes inside a transaction whose commit
// then fails.
void noteSuccess(ruda_db* db, sqlite3_stmt* statement)
{
    // SQLite counts BEGIN and COMMIT as read-only, so a COMMIT shows as a change through the
    // remembered flag: BEGIN leaves it false, an INSERT sets it while autocommit is off, and the
    // COMMIT finds autocommit on again and the flag set.
    bool changed = !sqlite3_stmt_readonly(statement);
    if (!sqlite3_get_autocommit(db->handle)) {
        db->uncommitted = db->uncommitted || changed;
        return;
    }
    bool committed = changed || db->uncommitted;
    db->uncommitted = false;
    // A plain read outside a transaction stops here, and so does a committed change when there was
    // no failure to close off.
    if (!committed || db->burstCodes.empty())
        return;
    ruda_debug_log("ruda_db: %s is written again; %lu more failures were not logged", db->path.c_str(), db->unlogged);
    db->burstCodes.clear();
    db->unlogged = 0;
}

// The message is the connection's latest error, so this must be called before another SQLite call
// on the handle replaces it.
void logFailure(ruda_db* db, const std::string& sql)
{
    if (firstOfBurst(db))
        ruda_debug_log("ruda_db_execute: %s (%s) in: %s (more like it are counted until a write succeeds)",
                       sqlite3_errmsg(db->handle), db->path.c_str(), loggable(sql).c_str());
}

// Runs every statement of the text, each prepared afresh; the rows of the
// last statement that has columns are kept in the result.
int runStatements(ruda_db* db, const std::string& sql, ruda_db_result* result)
{
    const char* next = sql.c_str();
    // Each prepare consumes one statement and leaves next at the rest. A failure stops the run,
    // but statements before it have already taken effect unless the text opened a transaction.
    while (next && *next) {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db->handle, next, -1, &statement, &tail) != SQLITE_OK) {
            logFailure(db, sql);
            return RUDA_ERROR;
        }
        next = tail;
        if (!statement)
            continue; // whitespace or a comment
        int code = readRows(statement, result);
        // This has to come before the finalize, because it asks the statement whether it changes
        // anything.
        if (code == SQLITE_DONE)
            noteSuccess(db, statement);
        sqlite3_finalize(statement);
        if (code != SQLITE_DONE) {
            logFailure(db, sql);
            return RUDA_ERROR;
        }
    }
    return RUDA_OK;
}

// True for null and for empty text as well. A comment is not space, so a statement followed by one
// is treated by preparedStatement as several.
bool onlySpace(const char* text)
{
    while (text && *text) {
        if (!std::isspace(static_cast<unsigned char>(*text)))
            return false;
        ++text;
    }
    return true;
}

// Beyond this many kept statements the cache starts again, so that texts
// built with their values in them cannot make it grow without end.
constexpr size_t kCachedStatements = 256;

// No kept statement may be in use when this runs. Every connection must also be rid of its
// statements before sqlite3_close, which otherwise refuses with SQLITE_BUSY.
void finalizeStatements(ruda_db* db)
{
    for (auto& entry : db->statements)
        sqlite3_finalize(entry.second);
    db->statements.clear();
}

// The kept statement of the text, prepared on first use. Null when the text
// fails to prepare, or (with *several set) holds more than one statement.
sqlite3_stmt* preparedStatement(ruda_db* db, const std::string& sql, bool* several)
{
    *several = false;
    // The lookup is by the exact text, so a differing space or a value written into the text makes
    // another entry.
    auto known = db->statements.find(sql);
    if (known != db->statements.end())
        return known->second;
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db->handle, sql.c_str(), static_cast<int>(sql.size()) + 1, &statement, &tail) !=
        SQLITE_OK)
        return nullptr;
    // The prepare takes the closing semicolon with it, so "SELECT 1; " leaves a space and is kept.
    // Blank text yields no statement and is reported as several too; runStatements then passes
    // over it and succeeds.
    if (!statement || !onlySpace(tail)) {
        sqlite3_finalize(statement);
        *several = true;
        return nullptr;
    }
    // The cache is emptied before the new statement is added, so the one about to be returned is
    // not finalized with the others.
    if (db->statements.size() >= kCachedStatements)
        finalizeStatements(db);
    db->statements.emplace(sql, statement);
    return statement;
}

// SQLite numbers parameters from 1, hence i + 1. SQLITE_STATIC makes SQLite keep the caller's
// pointer instead of a copy, so the texts must live until runBound clears the bindings. A text
// value with a null pointer, or an unknown type, is bound as NULL.
int bindValues(sqlite3_stmt* statement, const ruda_db_value_t* values, int count)
{
    for (int i = 0; i < count; ++i) {
        const ruda_db_value_t& value = values[i];
        int code = SQLITE_OK;
        if (value.type == RUDA_DB_INTEGER)
            code = sqlite3_bind_int64(statement, i + 1, value.number);
        else if (value.type == RUDA_DB_TEXT && value.text)
            code = sqlite3_bind_text(statement, i + 1, value.text, -1, SQLITE_STATIC);
        else
            code = sqlite3_bind_null(statement, i + 1);
        if (code != SQLITE_OK)
            return code;
    }
    return SQLITE_OK;
}

// Runs one statement with its values through the handle's kept statements.
// Under the handle's lock.
int runBound(ruda_db* db, const std::string& sql, const ruda_db_value_t* values, int count, ruda_db_result* result)
{
    bool several = false;
    sqlite3_stmt* statement = preparedStatement(db, sql, &several);
    if (!statement) {
        // Several statements cannot share one list of values, so they are run one after another
        // only when there are none.
        if (several && count == 0)
            return runStatements(db, sql, result);
        if (several)
            ruda_debug_log("ruda_db_execute: values for more than one statement (%s) in: %s", db->path.c_str(),
                           loggable(sql).c_str());
        else
            logFailure(db, sql);
        return RUDA_ERROR;
    }
    // SQLite would treat a parameter without a value as NULL, so a wrong count is refused before
    // anything is run.
    if (count != sqlite3_bind_parameter_count(statement)) {
        ruda_debug_log("ruda_db_execute: %d values for %d parameters (%s) in: %s", count,
                       sqlite3_bind_parameter_count(statement), db->path.c_str(), loggable(sql).c_str());
        return RUDA_ERROR;
    }
    int code = bindValues(statement, values, count);
    if (code == SQLITE_OK)
        code = readRows(statement, result);
    // The outcome is noted before the reset below, while the connection's error still belongs to
    // this run.
    if (code == SQLITE_DONE)
        noteSuccess(db, statement);
    else
        logFailure(db, sql);
    // A kept statement must be reset after every run, failed ones included: until then it may hold
    // a lock on the database and it takes no new bindings. Clearing the bindings drops the
    // pointers to the caller's texts.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return code == SQLITE_DONE ? RUDA_OK : RUDA_ERROR;
}

// Statements whose literals may be parameters: queries and changes of rows.
bool takesParameters(const char* format)
{
    // The decision rests on the first word alone. A CREATE TABLE is among those left out, since
    // SQLite allows no parameters in a column's default, so its literals stay in the text.
    while (*format && std::isspace(static_cast<unsigned char>(*format)))
        ++format;
    size_t length = 0;
    while (std::isalpha(static_cast<unsigned char>(format[length])))
        ++length;
    std::string word = lowered(std::string(format, length).c_str());
    return word == "select" || word == "insert" || word == "update" || word == "delete" || word == "replace" ||
           word == "with";
}

// Owns a value's text, whereas ruda_db_value_t merely points at one.
struct Bound {
    int type = RUDA_DB_TEXT;
    long long number = 0;
    std::string text;
};

// A statement with a question mark for each value taken out of it, and those values in the same
// order.
struct Formatted {
    std::string sql;
    std::vector<Bound> values;
};

// One conversion of a format with its argument, as printf writes it.
struct Conversion {
    std::string written;
    bool whole = false; // %d, %i or %u
    long long number = 0;
    bool text = false; // %s
};

// Reads the conversion at format[at] (just past the '%') and its argument;
// at moves past it. False for a conversion that cannot be read.
bool readConversion(const char* format, size_t& at, va_list* args, Conversion& out)
{
    // The '%' is included, so that the piece from here to the conversion letter can be handed to
    // snprintf as a format.
    size_t begin = at - 1;
    // The end of the text is tested first because strchr also finds the terminating zero. A width
    // or precision given as '*' is not accepted: it reaches the switch as an unknown letter and
    // fails.
    while (format[at] && std::strchr("-+ #0", format[at]))
        ++at;
    while (std::isdigit(static_cast<unsigned char>(format[at])))
        ++at;
    if (format[at] == '.') {
        ++at;
        while (std::isdigit(static_cast<unsigned char>(format[at])))
            ++at;
    }
    std::string length;
    while (format[at] && std::strchr("hlLqjzt", format[at]))
        length += format[at++];
    char kind = format[at];
    if (!kind)
        return false;
    ++at;
    std::string conversion(format + begin, at - begin);
    char buffer[512];
    int written = -1;
    switch (kind) {
    case 'd':
    case 'i': {
        // The argument must be taken with the type it was passed as, or every later argument would
        // be misread. Types shorter than int arrive as int, so h and hh are applied to the value
        // afterwards.
        long long value = length == "ll" || length == "q" ? va_arg(*args, long long)
                          : length == "l"                  ? va_arg(*args, long)
                          : length == "j"                  ? static_cast<long long>(va_arg(*args, intmax_t))
                          : length == "z" || length == "t" ? static_cast<long long>(va_arg(*args, ptrdiff_t))
                                                           : va_arg(*args, int);
        if (length == "hh")
            value = static_cast<signed char>(value);
        else if (length == "h")
            value = static_cast<short>(value);
        written = std::snprintf(buffer, sizeof buffer, "%lld", value);
        // A longer conversion has flags, a width or a precision, and is written again with the
        // length ll to match the value's type: "%05d" becomes "%05lld", "%-4ld" becomes "%-4lld".
        if (conversion.size() != 2 + length.size()) {
            std::string plain = conversion.substr(0, conversion.size() - 1 - length.size()) + "lld";
            written = std::snprintf(buffer, sizeof buffer, plain.c_str(), value);
        }
        out.whole = true;
        out.number = value;
        break;
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        unsigned long long value = length == "ll" || length == "q" ? va_arg(*args, unsigned long long)
                                   : length == "l"                  ? va_arg(*args, unsigned long)
                                   : length == "j" ? static_cast<unsigned long long>(va_arg(*args, uintmax_t))
                                   : length == "z" || length == "t" ? static_cast<unsigned long long>(va_arg(*args, size_t))
                                                                    : va_arg(*args, unsigned);
        if (length == "hh")
            value = static_cast<unsigned char>(value);
        else if (length == "h")
            value = static_cast<unsigned short>(value);
        // The length in the format is replaced by ll because the value is now an unsigned long
        // long: "%08x" becomes "%08llx".
        std::string plain = conversion.substr(0, conversion.size() - 1 - length.size()) + "ll" + kind;
        written = std::snprintf(buffer, sizeof buffer, plain.c_str(), value);
        // Hexadecimal and octal do not count as whole numbers, since the text they write differs
        // from the decimal number. A %u with flags or a width stays text too.
        out.whole = kind == 'u' && conversion.size() == 2 + length.size();
        out.number = static_cast<long long>(value);
        break;
    }
    case 'c':
        written = std::snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(*args, int));
        break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        if (length == "L")
            written = std::snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(*args, long double));
        else
            written = std::snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(*args, double));
        break;
    case 'p':
        written = std::snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(*args, void*));
        break;
    case 's': {
        const char* value = va_arg(*args, const char*);
        // The plain form bypasses the fixed buffer, so a text may have any length. A null argument
        // is written as "(null)".
        if (conversion == "%s") {
            out.written = value ? value : "(null)";
        } else {
            // The first call just measures. The string then gets one more byte for the terminator
            // that snprintf writes, and is cut back to the measured size.
            int size = std::snprintf(nullptr, 0, conversion.c_str(), value);
            if (size < 0)
                return false;
            out.written.assign(static_cast<size_t>(size) + 1, '\0');
            std::snprintf(&out.written[0], out.written.size(), conversion.c_str(), value);
            out.written.resize(static_cast<size_t>(size));
        }
        out.text = true;
        return true;
    }
    default:
        return false;
    }
    // snprintf answers the length it wanted to write, so a value of 512 or more characters, such
    // as from "%.600f", was cut short. The conversion fails rather than put a truncated number
    // into a statement.
    if (written < 0 || static_cast<size_t>(written) >= sizeof buffer)
        return false;
    out.written.assign(buffer, static_cast<size_t>(written));
    return true;
}

// The text with every doubled single quote made one.
std::string unescaped(const std::string& text)
{
    // "it''s" becomes "it's". A quote that stands alone is kept as it is.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'')
            ++i;
    }
    return out;
}

// True when the text is exactly one quoted SQL literal ('...', inner quotes
// doubled).
bool isOneLiteral(const std::string& text)
{
    if (text.size() < 2 || text.front() != '\'' || text.back() != '\'')
        return false;
    // An inner quote must have a partner, and that partner must not be the closing quote. 'it''s'
    // passes; 'a' OR 'b' fails at the quote after a, which a space follows; 'a'' fails because its
    // pair uses up the last quote.
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] != '\'')
            continue;
        if (text[i + 1] != '\'' || i + 2 == text.size())
            return false;
        ++i;
    }
    return true;
}

// The format's quotes are read from the format alone, so that no value can
// open or close a literal.
bool formatValues(const char* format, va_list args, int flags, Formatted& out)
{
    // Working on a copy leaves the caller's argument list where it was; the copy needs its own
    // va_end, which is why errors leave the loop instead of returning.
    va_list copy;
    va_copy(copy, args);
    bool parameters = takesParameters(format);
    bool ok = true;
    size_t at = 0;
    // With "SELECT * FROM t WHERE a='%s' AND b=%d" and the arguments it''s and 7, the statement
    // becomes "SELECT * FROM t WHERE a=? AND b=7" with the one value it's.
    while (ok && format[at]) {
        char c = format[at];
        if (c == '%' && format[at + 1] == '%') {
            out.sql += '%';
            at += 2;
        } else if (c == '%') {
            ++at;
            Conversion conversion;
            if (!readConversion(format, at, &copy, conversion)) {
                ok = false;
                break;
            }
            // A %s outside quotes can bring its own quotes. If the argument is one complete
            // literal it is bound without them; any other argument, such as a table name or a
            // list, goes into the statement as SQL.
            if (parameters && conversion.text && isOneLiteral(conversion.written)) {
                out.sql += '?';
                Bound value;
                value.text = unescaped(conversion.written.substr(1, conversion.written.size() - 2));
                out.values.push_back(std::move(value));
            } else {
                out.sql += conversion.written;
            }
        } else if (c == '\'' && parameters) {
            // A literal: its value gathered from the format's characters and the
            // conversions inside it.
            std::string raw = "'";
            // The literal is collected twice: raw keeps its SQL spelling in case it has to stay in
            // the statement, and value.text holds what SQLite would read from it.
            Bound value;
            int conversions = 0;
            bool onlyWhole = true;
            bool closed = false;
            ++at;
            while (ok && format[at]) {
                char d = format[at];
                if (d == '\'' && format[at + 1] == '\'') {
                    raw += "''";
                    value.text += '\'';
                    onlyWhole = false;
                    at += 2;
                } else if (d == '\'') {
                    raw += '\'';
                    ++at;
                    closed = true;
                    break;
                } else if (d == '%' && format[at + 1] == '%') {
                    raw += '%';
                    value.text += '%';
                    onlyWhole = false;
                    at += 2;
                } else if (d == '%') {
                    ++at;
                    Conversion conversion;
                    if (!readConversion(format, at, &copy, conversion)) {
                        ok = false;
                        break;
                    }
                    raw += conversion.written;
                    // A text argument is expected with its quotes doubled already, as for SQL, and
                    // is undoubled because a bound value is taken literally.
                    // RUDA_DB_FORMAT_RAW_TEXT says the argument was not doubled and must be taken
                    // as given.
                    value.text += conversion.text && !(flags & RUDA_DB_FORMAT_RAW_TEXT) ? unescaped(conversion.written)
                                                                                 : conversion.written;
                    onlyWhole = onlyWhole && conversion.whole;
                    // Each conversion overwrites this, which does no harm because the number is
                    // used only when the literal holds exactly one.
                    value.number = conversion.number;
                    ++conversions;
                } else {
                    raw += d;
                    value.text += d;
                    onlyWhole = false;
                    ++at;
                }
            }
            // A literal without conversions is the same on every call, so it stays in the text and
            // the kept statement still matches. An unclosed one stays as well, and SQLite judges
            // it.
            if (!closed || conversions == 0) {
                out.sql += raw;
                continue;
            }
            out.sql += '?';
            // With RUDA_DB_FORMAT_NUMBERS, '%d' and 7 bind the integer 7. 'id%d' is still the text
            // id7, because other characters clear onlyWhole.
            if ((flags & RUDA_DB_FORMAT_NUMBERS) && conversions == 1 && onlyWhole) {
                value.type = RUDA_DB_INTEGER;
                value.text.clear();
            }
            out.values.push_back(std::move(value));
        } else {
            out.sql += c;
            ++at;
        }
    }
    va_end(copy);
    return ok;
}

// The texts are borrowed from bound, which must outlive the returned list and stay unchanged while
// it is used.
std::vector<ruda_db_value_t> valuesOf(const std::vector<Bound>& bound)
{
    std::vector<ruda_db_value_t> values;
    values.reserve(bound.size());
    for (const Bound& value : bound)
        values.push_back({value.type, value.number, value.type == RUDA_DB_TEXT ? value.text.c_str() : nullptr});
    return values;
}

// Names compare without regard to case, and the first of several equal names wins. The -1 for an
// unknown or null name becomes RUDA_ERROR_NOT_FOUND in currentCell.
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
    // The row is tested before the column, so reading before the first ruda_db_result_next_row, or
    // after the last row, gives RUDA_ERROR whatever the column.
    if (result->current < 0 || result->current >= result->rowCount) {
        *error = RUDA_ERROR;
        return nullptr;
    }
    if (column < 0 || column >= static_cast<int>(result->columns.size())) {
        *error = RUDA_ERROR_NOT_FOUND;
        return nullptr;
    }
    *error = RUDA_OK;
    // Row 2 of a result with 3 columns, column 1, is cell 2 * 3 + 1 = 7.
    return &result->cells[static_cast<size_t>(result->current) * result->columns.size() + static_cast<size_t>(column)];
}

// The pointer handed out belongs to the result and ends with it. On failure the caller gets null
// along with the error; value itself may be null when just the code matters.
int getStr(ruda_db_result* result, int column, const char** value)
{
    int error;
    const Cell* cell = currentCell(result, column, &error);
    if (value)
        *value = cell ? cell->text.c_str() : nullptr;
    return error;
}

// The stored 64-bit number is narrowed to int, and 0 is given on failure. An SQL NULL reads as 0
// with RUDA_OK, so the two differ by the return code.
int getInt(ruda_db_result* result, int column, int* value)
{
    int error;
    const Cell* cell = currentCell(result, column, &error);
    if (value)
        *value = cell ? static_cast<int>(cell->number) : 0;
    return error;
}

// Column values from 2147483648 to 4294967295 fit here but not in the int that getInt gives.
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

// Checks the path, opens the connection, tests the content, and only then sets the journal mode
// and builds the record. *db stays null on every failure.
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
    // A directory or device is refused before SQLite is asked to open it.
    if (exists && !S_ISREG(status.st_mode)) {
        ruda_debug_log("ruda_db_open: %s is not a regular file", path);
        return RUDA_ERROR;
    }

    sqlite3* handle = nullptr;
    // SQLite's own lock on the connection is switched off, because the mutex in ruda_db takes its
    // place. All use of the handle after opening therefore has to be under that mutex.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path, &handle, flags, nullptr) != SQLITE_OK) {
        ruda_debug_log("ruda_db_open: cannot open %s: %s", path, handle ? sqlite3_errmsg(handle) : "out of memory");
        // A failed open can still leave a connection that must be closed; closing null does
        // nothing.
        sqlite3_close(handle);
        return RUDA_ERROR;
    }
    // A lock held by another connection is waited for up to 5000 ms before a statement fails as
    // busy.
    sqlite3_busy_timeout(handle, 5000);

    // Reading the schema and a quick check tell a sound database from a file of
    // another kind or a damaged one, before anything is written to it.
    sqlite3_stmt* check = nullptr;
    bool sound = false;
    if (sqlite3_prepare_v2(handle, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        // A sound database answers with the single row "ok"; otherwise the rows describe the
        // damage. A file of another kind already fails at the prepare or the step.
        const unsigned char* answer = sqlite3_column_text(check, 0);
        sound = answer && std::strcmp(reinterpret_cast<const char*>(answer), "ok") == 0;
    }
    // The message is copied because its memory belongs to the connection and later calls change
    // it.
    std::string reason = sqlite3_errmsg(handle);
    sqlite3_finalize(check);
    if (!sound) {
        ruda_debug_log("ruda_db_open: %s is not a sound database (%s); left untouched", path, reason.c_str());
        sqlite3_close(handle);
        return RUDA_ERROR;
    }
    // Write-ahead log: every statement commits at once, ruda_db_save checkpoints.
    simpleStatement(handle, "PRAGMA journal_mode=WAL");
    // In write-ahead mode this syncs at checkpoints instead of at each commit: a power cut can
    // lose the latest commits but does not damage the database.
    simpleStatement(handle, "PRAGMA synchronous=NORMAL");

    // An empty file is a database that was never written or one cut to
    // nothing (a full disk, a copy that failed): whatever it held is gone,
    // which a person must be able to read afterwards.
    if (exists && status.st_size == 0) {
        sqlite3_stmt* tables = nullptr;
        // Stepping straight to SQLITE_DONE means there is no table at all. A file that was empty
        // at the stat but has tables by now is not reported as lost.
        bool holdsNothing = sqlite3_prepare_v2(handle, "SELECT 1 FROM sqlite_master LIMIT 1", -1, &tables, nullptr) ==
                                SQLITE_OK &&
                            sqlite3_step(tables) == SQLITE_DONE;
        sqlite3_finalize(tables);
        if (holdsNothing)
            ruda_debug_log("ruda_db_open: %s was empty (0 bytes); begun as a new database, what it held before "
                           "is lost",
                           path);
    }

    auto* opened = new ruda_db;
    opened->handle = handle;
    opened->path = path;
    // From here on inserts are recorded under the address of this record, which is why it is
    // created before the hook is set.
    sqlite3_update_hook(handle, rememberInsert, opened);
    *db = opened;
    return RUDA_OK;
}

// Opens the database, or moves a file that fails to open out of the way and begins an empty one in
// its place. *fresh tells the caller whether the tables still have to be made.
int ruda_db_open_recovering(const char* path, ruda_db_t** db, int* fresh)
{
    if (fresh)
        *fresh = 0;
    if (!path || !db)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *db = nullptr;
    struct stat status {};
    // Tested before the open, so that something other than a file is not renamed by the recovery
    // below.
    if (stat(path, &status) == 0 && !S_ISREG(status.st_mode)) {
        ruda_debug_log("ruda_db_open: %s is not a regular file; not used", path);
        return RUDA_ERROR;
    }
    if (ruda_db_open(path, db, 1) != RUDA_OK) {
        // Kept for a person to look at, with the log files that belong to it.
        bool moved = true;
        // The write-ahead log and its index move too, or they would lie beside the new database
        // under its name. An earlier .damaged copy is removed first, so one generation is kept.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::string from = std::string(path) + suffix;
            std::string to = std::string(path) + ".damaged" + suffix;
            std::remove(to.c_str());
            // Only the main file has to move: the other two often do not exist, and their rename
            // then fails without meaning anything.
            if (std::rename(from.c_str(), to.c_str()) != 0 && *suffix == '\0')
                moved = false;
        }
        if (!moved) {
            ruda_debug_log("ruda_db_open: %s is damaged and cannot be moved aside; not used", path);
            return RUDA_ERROR;
        }
        ruda_debug_log("ruda_db_open: %s is damaged; kept as %s.damaged and replaced by an empty database", path, path);
        // The path is free now, so this open creates the file. If it fails as well, *db is null
        // again.
        if (ruda_db_open(path, db, 1) != RUDA_OK)
            return RUDA_ERROR;
    }
    if (fresh) {
        ruda_db_result_t* result = nullptr;
        int tables = 0;
        // Counting the schema's entries recognises a new file, an emptied one and a replaced one
        // alike: each has 0.
        if (ruda_db_execute(*db, "SELECT count(*) AS n FROM sqlite_master;", &result) == RUDA_OK &&
            ruda_db_result_next_row(result) == RUDA_OK)
            ruda_db_result_get_int(result, "n", &tables);
        // The result must be freed even if the query failed, since ruda_db_execute_values
        // allocates it before running anything.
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
        // The inner block releases the lock before the delete, which destroys the mutex. No other
        // thread may still be using the handle or waiting for it.
        std::lock_guard<std::recursive_mutex> lock(db->mutex);
        finalizeStatements(db);
        // Moves the write-ahead log's content into the database file and cuts the log to nothing,
        // while the connection is still open.
        simpleStatement(db->handle, "PRAGMA wal_checkpoint(TRUNCATE)");
        if (sqlite3_close(db->handle) != SQLITE_OK)
            ruda_debug_log("ruda_db_close: %s: %s", db->path.c_str(), sqlite3_errmsg(db->handle));
    }
    delete db;
    return RUDA_OK;
}

int ruda_db_execute(ruda_db_t* db, const char* sql, ruda_db_result_t** result)
{
    return ruda_db_execute_values(db, sql, nullptr, 0, result);
}

int ruda_db_execute_values(ruda_db_t* db, const char* sql, const ruda_db_value_t* values, int count,
                           ruda_db_result_t** result)
{
    // Set before the arguments are checked, so the caller can pass it to ruda_db_result_free after
    // any outcome.
    if (result)
        *result = nullptr;
    if (!db || !sql || count < 0 || (count > 0 && !values))
        return RUDA_ERROR_INVALID_ARGUMENT;
    // The caller owns this record even when the statement fails; it may then be empty or hold the
    // rows read before the failure.
    ruda_db_result* rows = result ? new ruda_db_result : nullptr;
    if (result)
        *result = rows;
    // The lock covers the run and the copying of its rows. The result is the caller's own
    // afterwards and is read without it.
    std::lock_guard<std::recursive_mutex> lock(db->mutex);
    return runBound(db, mappedStatement(sql), values, count, rows);
}

int ruda_db_executef(ruda_db_t* db, const char* format, ruda_db_result_t** result, ...)
{
    if (result)
        *result = nullptr;
    if (!db || !format)
        return RUDA_ERROR_INVALID_ARGUMENT;
    va_list args;
    va_start(args, result);
    Formatted formatted;
    // No flags: text arguments inside quotes must have their quotes doubled, and a quoted %d is
    // bound as text.
    bool ok = formatValues(format, args, 0, formatted);
    va_end(args);
    if (!ok) {
        ruda_debug_log("ruda_db_executef: a conversion that cannot be read in: %s", loggable(format).c_str());
        return RUDA_ERROR_INVALID_ARGUMENT;
    }
    // These values point into formatted, which lives until the function returns and so outlasts
    // the execution.
    std::vector<ruda_db_value_t> values = valuesOf(formatted.values);
    return ruda_db_execute_values(db, formatted.sql.c_str(), values.data(), static_cast<int>(values.size()), result);
}

int ruda_db_format_values(ruda_db_formatted_t* formatted, int flags, const char* format, va_list args)
{
    if (!formatted)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *formatted = ruda_db_formatted_t{nullptr, nullptr, 0};
    if (!format)
        return RUDA_ERROR_INVALID_ARGUMENT;
    Formatted made;
    if (!formatValues(format, args, flags, made))
        return RUDA_ERROR_INVALID_ARGUMENT;
    // One block: the values, then the statement's text, then the texts.
    size_t size = sizeof(ruda_db_value_t) * made.values.size() + made.sql.size() + 1;
    // For "UPDATE t SET a='%s'" with xy the block holds one value record, 17 bytes for "UPDATE t
    // SET a=?" and 3 bytes for the text.
    for (const Bound& value : made.values)
        size += value.type == RUDA_DB_TEXT ? value.text.size() + 1 : 0;
    // The zeroed block leaves the text pointer null in integer values, which the loop below does
    // not set.
    char* block = static_cast<char*>(std::calloc(1, size));
    if (!block)
        return RUDA_ERROR_NO_MEMORY;
    // The records come first because they need the block's alignment; the characters behind them
    // do not.
    auto* values = reinterpret_cast<ruda_db_value_t*>(block);
    char* text = block + sizeof(ruda_db_value_t) * made.values.size();
    std::memcpy(text, made.sql.c_str(), made.sql.size() + 1);
    formatted->sql = text;
    text += made.sql.size() + 1;
    for (size_t i = 0; i < made.values.size(); ++i) {
        values[i].type = made.values[i].type;
        values[i].number = made.values[i].number;
        if (made.values[i].type == RUDA_DB_TEXT) {
            std::memcpy(text, made.values[i].text.c_str(), made.values[i].text.size() + 1);
            values[i].text = text;
            text += made.values[i].text.size() + 1;
        }
    }
    // Without values the block begins with the statement's text, and this null tells
    // ruda_db_formatted_free which pointer to free.
    formatted->values = made.values.empty() ? nullptr : values;
    formatted->count = static_cast<int>(made.values.size());
    return RUDA_OK;
}

// Frees the statement and its texts in one go, as they share a block. The record is cleared
// afterwards, so freeing it twice, or after a failed ruda_db_format_values, does nothing.
void ruda_db_formatted_free(ruda_db_formatted_t* formatted)
{
    if (!formatted)
        return;
    // The block begins with the values when there are any, else with the text.
    std::free(formatted->values ? static_cast<void*>(formatted->values) : static_cast<void*>(formatted->sql));
    *formatted = ruda_db_formatted_t{nullptr, nullptr, 0};
}

// Doubles the single quotes in place, so the buffer must have room for ruda_db_escaped_size bytes.
// The function cannot check that.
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
    // "it's" has length 4 and one quote, so the terminator goes to 5 and the text is written
    // backwards as it''s. The write position does not fall below the read position, so no unread
    // character is overwritten.
    for (size_t read = length; read-- > 0;) {
        text[--write] = text[read];
        if (text[read] == '\'')
            text[--write] = '\'';
    }
    return RUDA_OK;
}

// Counts the terminator too: "it's" needs 6 bytes. Null counts as empty text and needs 1.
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
    // The entry is shared by all users of the handle, so an insert by another thread between the
    // caller's insert and this call changes the answer.
    auto known = db->lastInserted.find(lowered(table));
    if (known != db->lastInserted.end()) {
        *value = static_cast<unsigned>(known->second);
        return RUDA_OK;
    }
    // Nothing inserted through this handle yet: the table's highest id.
    std::string quoted = "\"";
    // Inside a quoted SQL name a double quote is written twice, so any table name stays one name.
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
    // On an empty table max gives one row holding NULL, which reads as 0, so the call succeeds
    // with 0.
    if (code == SQLITE_ROW)
        *value = static_cast<unsigned>(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    return code == SQLITE_ROW ? RUDA_OK : RUDA_ERROR;
}

// Changes are already committed when their statement or transaction ends; this copies them from
// the write-ahead log into the main file and empties the log. It fails when another connection
// keeps the log in use beyond the busy timeout.
int ruda_db_save(ruda_db_t* db)
{
    if (!db)
        return RUDA_ERROR_INVALID_ARGUMENT;
    std::lock_guard<std::recursive_mutex> lock(db->mutex);
    int code = sqlite3_wal_checkpoint_v2(db->handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (code != SQLITE_OK) {
        // Shares the burst record with the statements, so repeated saves on a full disk do not
        // fill the log.
        if (firstOfBurst(db))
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

// This is 0 after a statement that returns no columns, such as an UPDATE, while a SELECT that
// finds no row still has its columns.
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
    // The first call moves from -1 to row 0, so it is needed before any value is read. At the end
    // current stays at rowCount, and further calls keep answering RUDA_ERROR_END.
    if (result->current < result->rowCount)
        result->current++;
    return result->current < result->rowCount ? RUDA_OK : RUDA_ERROR_END;
}

int ruda_db_result_get_str(ruda_db_result_t* result, const char* column, const char** value)
{
    // A null result is passed on with -1, and currentCell turns it into
    // RUDA_ERROR_INVALID_ARGUMENT.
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

// Columns count from 0 in the statement's order. This avoids the search by name that the other
// form makes for each value.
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

// Ends every text pointer obtained from this result. Null is accepted, and the database handle is
// not involved, so the result may outlive it.
void ruda_db_result_free(ruda_db_result_t* result)
{
    delete result;
}

}
