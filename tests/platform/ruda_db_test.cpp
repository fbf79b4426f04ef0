/*
 * Tests the database layer on real files in a temporary directory, from single statements up to
 * damaged files. The fixture opens one handle per test, and its helpers run a statement, collect a
 * column or fetch the last row id, so most tests write through one path and read back through
 * another. Formatted statements are checked apart from any database, by looking at the text and
 * the values they produce. The tests that open files by themselves cover creation, refusal and
 * recovery, and compare file contents byte for byte. Every result handle obtained is freed, and a
 * handle closed inside a test is reopened or nulled before TearDown sees it.
 */
#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "TempDir.h"
#include "ruda_db.h"

namespace {

// Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened reads
// as empty text.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Each test gets its own directory and a fresh database in it. Tests may close and reopen db
// themselves, provided it ends up either open or null.
class RudaDb : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ruda_db_open(path().c_str(), &db, 1), RUDA_OK); }
    void TearDown() override
    {
        if (db)
            ruda_db_close(db);
    }
    // Gives the same path on every call, which is how a test reopens the file that SetUp created.
    std::string path() const { return dir.file("test.dat"); }

    // For statements whose rows are of no interest. A failed ASSERT leaves only this helper: the
    // test is marked failed but its body goes on.
    void exec(const char* sql)
    {
        ruda_db_result_t* result = nullptr;
        ASSERT_EQ(ruda_db_execute(db, sql, &result), RUDA_OK) << sql;
        ruda_db_result_free(result);
    }

    // All values of one column, row after row.
    std::vector<std::string> column(const char* sql, const char* name)
    {
        std::vector<std::string> values;
        ruda_db_result_t* result = nullptr;
        EXPECT_EQ(ruda_db_execute(db, sql, &result), RUDA_OK) << sql;
        while (ruda_db_result_next_row(result) == RUDA_OK) {
            const char* value = nullptr;
            // The text is copied into the vector before the next step, so no pointer into the
            // result is kept past its row. EXPECT is used because ASSERT cannot return from a
            // function with a return value.
            EXPECT_EQ(ruda_db_result_get_str(result, name, &value), RUDA_OK);
            values.emplace_back(value);
        }
        ruda_db_result_free(result);
        return values;
    }

    // Gives 0 when the query fails without setting an id; the first row of a table has id 1.
    unsigned lastId(const char* table)
    {
        unsigned id = 0;
        EXPECT_EQ(ruda_db_get_autoincrement_value(db, table, &id), RUDA_OK);
        return id;
    }

    TempDir dir;
    ruda_db_t* db = nullptr;
};

// Follows ids through inserts into two tables, a delete and a reopening.
TEST_F(RudaDb, BothAutoincrementFormsNumberRowsAndReportTheLastId)
{
    exec("CREATE TABLE avcontent (entry_id UNSIGNED INTEGER AUTOINCREMENT, content_id TEXT, reminder UNSIGNED "
         "INTEGER, title TEXT);");
    // The other spelling: no UNSIGNED before INTEGER, where the table above has it.
    exec("CREATE TABLE options (row INTEGER AUTOINCREMENT, type UNSIGNED INTEGER, id TEXT, intvalue INTEGER)");
    for (int i = 0; i < 3; ++i) {
        exec("INSERT INTO avcontent (content_id, reminder, title) VALUES ('7', 1, 'News')");
        EXPECT_EQ(lastId("avcontent"), static_cast<unsigned>(i + 1));
    }
    exec("INSERT INTO options (type, id, intvalue) VALUES (3, 'a', -9999)");
    exec("INSERT INTO options (type, id, intvalue) VALUES (3, 'b', 1)");
    // avcontent stands at 3 by now, so a counter shared by both tables would give 5 here.
    EXPECT_EQ(lastId("options"), 2u);
    EXPECT_EQ(lastId("avcontent"), 3u) << "ids are kept per table";
    EXPECT_EQ(column("SELECT * FROM options WHERE id = 'b'", "row"), std::vector<std::string>{"2"});

    // Ids are never reused after a delete, and a new handle still knows the last one.
    exec("DELETE FROM avcontent WHERE entry_id = 3");
    // Row 3 is gone, yet the new row gets 4. Taking the highest remaining id plus one would give 3
    // again.
    exec("INSERT INTO avcontent (content_id) VALUES ('8')");
    EXPECT_EQ(lastId("avcontent"), 4u);
    // Reopened without the create flag. The new handle has made no insert itself, so the 4 must
    // come from the file.
    ruda_db_close(db);
    ASSERT_EQ(ruda_db_open(path().c_str(), &db, 0), RUDA_OK);
    EXPECT_EQ(lastId("avcontent"), 4u);
    unsigned ignored;
    EXPECT_NE(ruda_db_get_autoincrement_value(db, "no_such_table", &ignored), RUDA_OK);
}

// Runs each kind of statement on one small table: selects with one and two conditions, then update
// and delete with and without a condition.
TEST_F(RudaDb, StatementShapesRoundTrip)
{
    exec("CREATE TABLE string_property (key TEXT, value TEXT)");
    exec("INSERT INTO string_property (key, value) VALUES ('system.player_volume', '100')");
    exec("INSERT INTO string_property (key, value) VALUES ('system.player_mute', 'false')");
    exec("INSERT INTO string_property (key, value) VALUES ('esg_language', 'fin')");

    EXPECT_EQ(column("SELECT * FROM string_property WHERE key = 'esg_language'", "value"),
              std::vector<std::string>{"fin"});
    EXPECT_EQ(column("SELECT * FROM string_property WHERE key = 'esg_language' AND value = 'fin'", "key"),
              std::vector<std::string>{"esg_language"});
    // The key matches but the value does not, so both sides of the AND must be applied.
    EXPECT_TRUE(column("SELECT * FROM string_property WHERE key = 'esg_language' AND value = 'por'", "key").empty());

    exec("UPDATE string_property SET value = '50' WHERE key = 'system.player_volume'");
    EXPECT_EQ(column("SELECT * FROM string_property WHERE key = 'system.player_volume'", "value"),
              std::vector<std::string>{"50"});
    // Without a WHERE every row changes, the one set to '50' just above included.
    exec("UPDATE string_property SET value = 'x'");
    EXPECT_EQ(column("SELECT * FROM string_property", "value"), (std::vector<std::string>{"x", "x", "x"}));
    exec("DELETE FROM string_property WHERE key = 'system.player_mute'");
    EXPECT_EQ(column("SELECT * FROM string_property", "key"),
              (std::vector<std::string>{"system.player_volume", "esg_language"}));
    exec("DELETE FROM string_property");
    EXPECT_TRUE(column("SELECT * FROM string_property", "key").empty());
}

// Walks one result from before its first row to past its last, reading by name and by index on the
// way.
TEST_F(RudaDb, ResultIsReadByNameAndIndexWithRowCountUpFront)
{
    exec("CREATE TABLE t (id UNSIGNED INTEGER AUTOINCREMENT, name TEXT, n INTEGER, u UNSIGNED INTEGER)");
    // 4000000000 is above the largest 32-bit signed value but fits an unsigned one, so it shows
    // whether the unsigned getter keeps the full range.
    exec("INSERT INTO t (name, n, u) VALUES ('one', -5, 4000000000)");
    exec("INSERT INTO t (name) VALUES (NULL)");

    ruda_db_result_t* result = nullptr;
    ASSERT_EQ(ruda_db_execute(db, "SELECT * FROM t", &result), RUDA_OK);
    int rows = 0, columns = 0;
    EXPECT_EQ(ruda_db_result_num_rows(result, &rows), RUDA_OK);
    EXPECT_EQ(ruda_db_result_num_columns(result, &columns), RUDA_OK);
    // Both counts are known before the first row is stepped to.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 4);

    const char* text = nullptr;
    EXPECT_EQ(ruda_db_result_get_str(result, "name", &text), RUDA_ERROR) << "no row before the first step";

    ASSERT_EQ(ruda_db_result_next_row(result), RUDA_OK);
    int n = 0;
    unsigned u = 0;
    EXPECT_EQ(ruda_db_result_get_str(result, "NAME", &text), RUDA_OK) << "names match in any case";
    EXPECT_STREQ(text, "one");
    EXPECT_EQ(ruda_db_result_get_int(result, "n", &n), RUDA_OK);
    EXPECT_EQ(n, -5);
    // Column indexes start at 0 in table order: id, name, n, u. So 3 is u, and 1 below is name.
    EXPECT_EQ(ruda_db_result_get_uint_at(result, 3, &u), RUDA_OK);
    EXPECT_EQ(u, 4000000000u);
    EXPECT_EQ(ruda_db_result_get_str_at(result, 1, &text), RUDA_OK);
    EXPECT_STREQ(text, "one");
    EXPECT_EQ(ruda_db_result_get_str(result, "missing", &text), RUDA_ERROR_NOT_FOUND);
    // The table has four columns, so 9 is out of range and gives the same code as an unknown name.
    EXPECT_EQ(ruda_db_result_get_int_at(result, 9, &n), RUDA_ERROR_NOT_FOUND);

    ASSERT_EQ(ruda_db_result_next_row(result), RUDA_OK);
    EXPECT_EQ(ruda_db_result_get_str(result, "name", &text), RUDA_OK);
    EXPECT_STREQ(text, "") << "NULL reads as empty text";
    EXPECT_EQ(ruda_db_result_get_int(result, "n", &n), RUDA_OK);
    // The second insert gave n no value. Reading it succeeds with 0, so the getter does not tell
    // NULL from a stored zero.
    EXPECT_EQ(n, 0);

    // Stepping past the end may be repeated and gives the same answer each time.
    EXPECT_EQ(ruda_db_result_next_row(result), RUDA_ERROR_END);
    EXPECT_EQ(ruda_db_result_next_row(result), RUDA_ERROR_END);
    ruda_db_result_free(result);
}

// Escapes each value, puts it into a quoted literal and expects to read the original back.
TEST_F(RudaDb, EscapedQuotesRoundTripAndCannotChangeTheStatement)
{
    exec("CREATE TABLE string_property (key TEXT, value TEXT)");
    // A quote inside a word, quotes only, text that would close the literal and add a statement,
    // and a single quote.
    const char* values[] = {"it's", "''", "x'); DELETE FROM string_property; --", "'"};
    for (const char* value : values) {
        // Escaping is done in place and doubles each quote, so the buffer must be sized for the
        // longer text. "it's" needs six bytes: four characters, one extra quote and the
        // terminator.
        std::vector<char> buffer(ruda_db_escaped_size(value));
        std::strcpy(buffer.data(), value);
        ASSERT_EQ(ruda_db_escape_string(buffer.data()), RUDA_OK);
        ruda_db_result_t* result = nullptr;
        ASSERT_EQ(ruda_db_executef(db, "INSERT INTO string_property (key, value) VALUES ('%s', '%s')", &result,
                                   buffer.data(), buffer.data()), RUDA_OK);
        ruda_db_result_free(result);
    }
    // All four rows, in order and unescaped, also show that the DELETE inside the third value did
    // not run.
    EXPECT_EQ(column("SELECT * FROM string_property", "value"),
              std::vector<std::string>(std::begin(values), std::end(values)));

    // Five characters grow to seven here, which the 16 bytes hold with the terminator.
    char text[16] = "a'b'c";
    ruda_db_escape_string(text);
    EXPECT_STREQ(text, "a''b''c");
}

// What the text of a formatted statement keeps and what it binds.
struct FormatCase {
    const char* format;
    // RUDA_DB_FORMAT_ constants; 0 asks for the default handling, where doubled quotes in a value
    // become single ones before binding.
    int flags;
    const char* value;   // the one %s
    const char* sql;     // the statement's text
    std::vector<std::string> bound; // "#n" for a whole number
};

// Turns the variable arguments into the va_list that the formatter takes. The caller owns the
// returned struct and must release it with ruda_db_formatted_free.
ruda_db_formatted_t formatted(int flags, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ruda_db_formatted_t out{};
    // A failure is recorded without returning, so va_end runs either way.
    EXPECT_EQ(ruda_db_format_values(&out, flags, format, args), RUDA_OK) << format;
    va_end(args);
    return out;
}

// Checks where each formatted value goes. Inside a quoted literal it becomes a bound parameter, as
// does a value that is itself one whole literal; names and conditions stay in the statement's
// text.
TEST(RudaDbFormat, QuotedValuesBecomeParametersAndNamesStayInTheText)
{
    // A literal is bound as a whole, with the text around its conversion: '%%%s%%' with news binds
    // "%news%", and '%s_x' with n binds "n_x". A literal without a conversion, such as '7' or
    // 'it''s', stays in the text. Raw text is bound as it stands, so "it''s" keeps both quotes.
    const FormatCase cases[] = {
        {"SELECT * FROM t WHERE key = '%s';", 0, "it''s", "SELECT * FROM t WHERE key = ?;", {"it's"}},
        {"SELECT * FROM t WHERE key = '%s';", RUDA_DB_FORMAT_RAW_TEXT, "it''s", "SELECT * FROM t WHERE key = ?;",
         {"it''s"}},
        // A %s that is one whole escaped literal, as the engine writes them.
        {"SELECT value FROM t WHERE key = %s;", 0, "'a''b'", "SELECT value FROM t WHERE key = ?;", {"a'b"}},
        {"SELECT * FROM %s WHERE x = 1;", 0, "program", "SELECT * FROM program WHERE x = 1;", {}},
        {"SELECT * FROM t WHERE %s;", 0, "a = 'x' OR b = 'y'", "SELECT * FROM t WHERE a = 'x' OR b = 'y';", {}},
        {"SELECT * FROM t WHERE name LIKE '%%%s%%' AND k = 'it''s';", 0, "news",
         "SELECT * FROM t WHERE name LIKE ? AND k = 'it''s';", {"%news%"}},
        {"UPDATE t SET name = '%s_x' WHERE id = '7';", RUDA_DB_FORMAT_NUMBERS, "n",
         "UPDATE t SET name = ? WHERE id = '7';", {"n_x"}},
        // A value's quotes cannot end the literal: the format's quotes alone count.
        {"DELETE FROM t WHERE key = '%s';", RUDA_DB_FORMAT_RAW_TEXT, "x'); DROP TABLE t; --",
         "DELETE FROM t WHERE key = ?;", {"x'); DROP TABLE t; --"}},
        // Definitions take no parameters.
        {"CREATE TABLE t (a TEXT DEFAULT '%s');", 0, "d", "CREATE TABLE t (a TEXT DEFAULT 'd');", {}},
    };
    for (const FormatCase& c : cases) {
        ruda_db_formatted_t out = formatted(c.flags, c.format, c.value);
        EXPECT_STREQ(out.sql, c.sql) << c.format;
        // Bound values are flattened to strings so that one vector comparison checks their number,
        // order, type and content.
        std::vector<std::string> bound;
        for (int i = 0; i < out.count; ++i)
            bound.push_back(out.values[i].type == RUDA_DB_TEXT ? out.values[i].text
                                                                : "#" + std::to_string(out.values[i].number));
        EXPECT_EQ(bound, c.bound) << c.format;
        ruda_db_formatted_free(&out);
    }

    // A quoted literal that is a single number conversion is bound as an integer. '%d_%d' mixes
    // two, so it is bound as the text "1_2", and the unquoted %d is written into the statement as
    // 9. That leaves four bound values from six arguments. 1LL << 40 and 4000000000 would not
    // survive being cut to a signed 32-bit number.
    ruda_db_formatted_t numbers = formatted(RUDA_DB_FORMAT_NUMBERS,
                                            "SELECT * FROM t WHERE a = '%d' AND b = '%lld' AND c = '%u' AND "
                                            "d = '%d_%d' AND e = %d;",
                                            -4, 1LL << 40, 4000000000u, 1, 2, 9);
    EXPECT_STREQ(numbers.sql, "SELECT * FROM t WHERE a = ? AND b = ? AND c = ? AND d = ? AND e = 9;");
    ASSERT_EQ(numbers.count, 4);
    EXPECT_EQ(numbers.values[0].type, RUDA_DB_INTEGER);
    EXPECT_EQ(numbers.values[0].number, -4);
    EXPECT_EQ(numbers.values[1].number, 1LL << 40);
    EXPECT_EQ(numbers.values[2].number, 4000000000LL);
    EXPECT_EQ(numbers.values[3].type, RUDA_DB_TEXT);
    EXPECT_STREQ(numbers.values[3].text, "1_2");
    ruda_db_formatted_free(&numbers);
}

// Runs the same statement texts repeatedly with bound values, then changes the table in between.
TEST_F(RudaDb, BoundValuesRoundTripAndKeptStatementsFollowTheSchema)
{
    exec("CREATE TABLE t (id INTEGER AUTOINCREMENT, name TEXT, n INTEGER)");
    const char* insert = "INSERT INTO t (name, n) VALUES (?, ?);";
    for (int i = 0; i < 3; ++i) {
        // The quote is not escaped: a bound value is not parsed as part of the statement.
        std::string name = "it's " + std::to_string(i);
        // The members are type, number and text, and only the one that matches the type carries a
        // value. The numbers stored are 0, -1 and -2.
        ruda_db_value_t values[] = {{RUDA_DB_TEXT, 0, name.c_str()}, {RUDA_DB_INTEGER, -i, nullptr}};
        ASSERT_EQ(ruda_db_execute_values(db, insert, values, 2, nullptr), RUDA_OK);
    }
    // A bound NULL takes the place of the name and reads back as the empty string in the list
    // below.
    ruda_db_value_t null[] = {{RUDA_DB_NULL, 0, nullptr}, {RUDA_DB_INTEGER, 7, nullptr}};
    ASSERT_EQ(ruda_db_execute_values(db, insert, null, 2, nullptr), RUDA_OK);
    EXPECT_EQ(lastId("t"), 4u);
    EXPECT_EQ(column("SELECT * FROM t ORDER BY id", "name"),
              (std::vector<std::string>{"it's 0", "it's 1", "it's 2", ""}));

    // Only the third row of the loop has n equal to -2, so one row must match.
    ruda_db_value_t key[] = {{RUDA_DB_INTEGER, -2, nullptr}};
    ruda_db_result_t* result = nullptr;
    ASSERT_EQ(ruda_db_execute_values(db, "SELECT * FROM t WHERE n = ?", key, 1, &result), RUDA_OK);
    int rows = 0, columns = 0;
    ruda_db_result_num_rows(result, &rows);
    ruda_db_result_num_columns(result, &columns);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns, 3);
    ruda_db_result_free(result);

    // The kept statement of that text sees a column added since.
    exec("ALTER TABLE t ADD COLUMN extra TEXT");
    // Exactly the same text as before the ALTER, so a statement kept from then must report four
    // columns and not the old three.
    ASSERT_EQ(ruda_db_execute_values(db, "SELECT * FROM t WHERE n = ?", key, 1, &result), RUDA_OK);
    ruda_db_result_num_columns(result, &columns);
    EXPECT_EQ(columns, 4);
    ruda_db_result_free(result);

    LogCapture log;
    // The insert has two placeholders and is given one value; it must fail instead of filling the
    // gap.
    EXPECT_EQ(ruda_db_execute_values(db, insert, key, 1, nullptr), RUDA_ERROR) << "too few values";
    // Two statements in one text are refused, although the number of values fits the single
    // placeholder.
    EXPECT_EQ(ruda_db_execute_values(db, "SELECT 1; SELECT ?;", key, 1, nullptr), RUDA_ERROR);
    // One log line for each of the two refusals.
    EXPECT_EQ(log.lines().size(), 2u);
    // Three rows from the loop and the one with NULL: the refused insert added nothing.
    EXPECT_EQ(column("SELECT count(*) AS c FROM t", "c"), std::vector<std::string>{"4"});
}

// Four writers insert through one shared handle while a reader keeps selecting from the same
// table. Nothing may fail, no half-written row may be seen, and the totals must add up at the end.
TEST_F(RudaDb, ConcurrentWritersAndReadersOnOneHandleLoseNothing)
{
    exec("CREATE TABLE events (id UNSIGNED INTEGER AUTOINCREMENT, writer INTEGER, n INTEGER)");
    constexpr int kWriters = 4;
    constexpr int kRowsEach = 150;
    std::atomic<bool> writing{true};
    // Worker threads only count their failures here; the test thread checks the total after
    // joining them.
    std::atomic<int> failures{0};
    std::vector<std::set<unsigned>> ids(kWriters);

    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        // The writer number is captured by value because the loop changes w while the threads run;
        // the rest is shared by reference.
        threads.emplace_back([&, w] {
            for (int i = 0; i < kRowsEach; ++i) {
                ruda_db_result_t* result = nullptr;
                if (ruda_db_executef(db, "INSERT INTO events (writer, n) VALUES (%d, %d)", &result, w, i) != RUDA_OK)
                    failures++;
                ruda_db_result_free(result);
                unsigned id = 0;
                ruda_db_get_autoincrement_value(db, "events", &id);
                ids[static_cast<size_t>(w)].insert(id);
            }
        });
    }
    std::thread reader([&] {
        // The number of rows differs from pass to pass, so the reader checks only that each row it
        // meets is complete: n must lie between 0 and 149.
        while (writing) {
            ruda_db_result_t* result = nullptr;
            if (ruda_db_execute(db, "SELECT * FROM events WHERE writer = 1", &result) != RUDA_OK)
                failures++;
            int rows = 0;
            ruda_db_result_num_rows(result, &rows);
            while (ruda_db_result_next_row(result) == RUDA_OK) {
                int n = -1;
                if (ruda_db_result_get_int(result, "n", &n) != RUDA_OK || n < 0 || n >= kRowsEach)
                    failures++;
            }
            ruda_db_result_free(result);
        }
    });
    for (std::thread& t : threads)
        t.join();
    // Cleared only after all the writers are joined, so the reader overlaps with their whole run.
    // Joining the reader first would wait forever.
    writing = false;
    reader.join();

    EXPECT_EQ(failures.load(), 0);
    ruda_db_result_t* result = nullptr;
    ASSERT_EQ(ruda_db_execute(db, "SELECT * FROM events", &result), RUDA_OK);
    int rows = 0;
    ruda_db_result_num_rows(result, &rows);
    ruda_db_result_free(result);
    // 4 writers with 150 rows each make 600, and the last id must be 600 too: no insert was lost
    // and no id skipped.
    EXPECT_EQ(rows, kWriters * kRowsEach);
    EXPECT_EQ(lastId("events"), static_cast<unsigned>(kWriters * kRowsEach));
}

// Shows that a save followed by a close leaves the data in the one file, with nothing needed
// beside it.
TEST_F(RudaDb, SavedChangesSurviveReopening)
{
    exec("CREATE TABLE string_property (key TEXT, value TEXT)");
    exec("INSERT INTO string_property (key, value) VALUES ('k', 'v')");
    EXPECT_EQ(ruda_db_save(db), RUDA_OK);
    ruda_db_close(db);
    // Cleared so that TearDown cannot close the old handle a second time if the test ends before
    // the reopening.
    db = nullptr;
    // Everything is in the main file once saved and closed.
    std::string copy = dir.file("copy.dat");
    // Only this one file is copied, so a change left in a companion file would be missing from the
    // copy. The temporary stream closes at the end of the statement, which flushes the copy before
    // it is opened.
    std::ofstream(copy, std::ios::binary) << readFile(path());
    ASSERT_EQ(ruda_db_open(copy.c_str(), &db, 0), RUDA_OK);
    EXPECT_EQ(column("SELECT * FROM string_property", "value"), std::vector<std::string>{"v"});
}

// Covers a syntax error and an unknown table, and what the log may say about them.
TEST_F(RudaDb, BadStatementsFailWithALogLineAndLeaveTheDataAlone)
{
    exec("CREATE TABLE t (a TEXT)");
    exec("INSERT INTO t (a) VALUES ('kept')");
    LogCapture log;
    ruda_db_result_t* result = nullptr;
    EXPECT_EQ(ruda_db_execute(db, "SELEC * FROM t", &result), RUDA_ERROR);
    ruda_db_result_free(result);
    // The statement carries a recognisable value, so the log can be searched for it below. A null
    // result pointer is passed here, as no rows are wanted.
    EXPECT_EQ(ruda_db_execute(db, "INSERT INTO missing (a) VALUES ('secret-token')", nullptr), RUDA_ERROR);
    EXPECT_TRUE(log.contains("ruda_db_execute"));
    EXPECT_FALSE(log.contains("secret-token")) << "values stay out of the log";
    EXPECT_EQ(column("SELECT * FROM t", "a"), std::vector<std::string>{"kept"});
}

// The create flag decides what happens to a file that is missing or has no bytes; the log tells
// the two apart.
TEST(RudaDbOpen, MissingOrEmptyFilesNeedCreate)
{
    TempDir dir;
    ruda_db_t* db = nullptr;
    std::string missing = dir.file("missing.dat");
    EXPECT_NE(ruda_db_open(missing.c_str(), &db, 0), RUDA_OK);
    EXPECT_EQ(db, nullptr);
    // A refused open must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(missing));

    std::string empty = dir.file("empty.dat");
    // Opening for writing and closing at once leaves a file of zero bytes.
    std::ofstream(empty).close();
    {
        LogCapture log;
        EXPECT_NE(ruda_db_open(empty.c_str(), &db, 0), RUDA_OK);
        // The same file that was refused without the flag is accepted with it.
        ASSERT_EQ(ruda_db_open(empty.c_str(), &db, 1), RUDA_OK);
        // Begun anew, which a person looking for lost settings must read.
        EXPECT_EQ(log.count(empty + " was empty (0 bytes); begun as a new database"), 1u);
        ruda_db_close(db);
    }
    {
        // A new capture in its own scope, so the line about the empty file is not counted here.
        LogCapture log;
        ASSERT_EQ(ruda_db_open(missing.c_str(), &db, 1), RUDA_OK);
        ruda_db_close(db);
        ASSERT_EQ(ruda_db_open(missing.c_str(), &db, 0), RUDA_OK);
        ruda_db_close(db);
        EXPECT_TRUE(log.lines().empty()) << "a new file and a sound one are no news";
    }

    LogCapture log;
    // The create flag makes the file but not the directories above it.
    std::string noDirectory = dir.file("no/such/dir/x.dat");
    EXPECT_NE(ruda_db_open(noDirectory.c_str(), &db, 1), RUDA_OK);
    EXPECT_TRUE(log.contains("cannot open"));
}

// Each damaged file is opened with and without the create flag; neither may yield a handle or
// change a byte of the file.
TEST(RudaDbOpen, FilesThatAreNotSoundDatabasesAreRefusedAndKept)
{
    TempDir dir;
    // A sound database with enough rows to span many pages, to be cut short.
    std::string sound = dir.file("sound.dat");
    {
        ruda_db_t* db = nullptr;
        ASSERT_EQ(ruda_db_open(sound.c_str(), &db, 1), RUDA_OK);
        ruda_db_execute(db, "CREATE TABLE t (id UNSIGNED INTEGER AUTOINCREMENT, text TEXT)", nullptr);
        // %0200d pads the number with zeros to 200 characters, so 300 rows hold 60000 bytes of
        // text, well over the 40000 expected below.
        for (int i = 0; i < 300; ++i)
            ruda_db_executef(db, "INSERT INTO t (text) VALUES ('%0200d')", nullptr, i);
        ruda_db_close(db);
    }
    std::string whole = readFile(sound);
    // Makes sure that cutting the file in half removes a large part of the data.
    ASSERT_GT(whole.size(), 40000u);

    // Plain text, 8192 equal bytes, a genuine beginning of 100 bytes with nothing after it, and
    // half of a genuine database. The last two start correctly, so looking at the first bytes
    // alone would not reveal them.
    struct Case {
        const char* name;
        std::string contents;
    } cases[] = {
        {"text.dat", "this is not a database\n"},
        {"random.dat", std::string(8192, '\x5a')},
        {"header-only.dat", whole.substr(0, 100)},
        {"truncated.dat", whole.substr(0, whole.size() / 2)},
    };
    for (const Case& c : cases) {
        std::string file = dir.file(c.name);
        std::ofstream(file, std::ios::binary) << c.contents;
        // With 1 the open could be tempted to start afresh over the bad file; it must refuse just
        // as with 0.
        for (int create : {0, 1}) {
            LogCapture log;
            ruda_db_t* db = nullptr;
            EXPECT_NE(ruda_db_open(file.c_str(), &db, create), RUDA_OK) << c.name << " create " << create;
            // The handle stays null after a refusal, so there is nothing to close.
            EXPECT_EQ(db, nullptr);
            EXPECT_TRUE(log.contains("not a sound database")) << c.name;
            EXPECT_EQ(readFile(file), c.contents) << c.name << " must be left untouched";
        }
    }
}

// A damaged file is kept as "<name>.damaged" and an
// empty database takes its place; a missing, empty or table-less file is new.
TEST(RudaDbOpen, RecoveringOpenKeepsADamagedFileAsideAndStartsEmpty)
{
    TempDir dir;
    std::string sound = dir.file("sound.dat");
    {
        ruda_db_t* db = nullptr;
        // Starts at the opposite of the expected answer, here and in the opens below, so a call
        // that does not write it fails the check.
        int fresh = 0;
        ASSERT_EQ(ruda_db_open_recovering(sound.c_str(), &db, &fresh), RUDA_OK);
        EXPECT_EQ(fresh, 1) << "missing";
        ruda_db_execute(db, "CREATE TABLE t (id UNSIGNED INTEGER AUTOINCREMENT, text TEXT)", nullptr);
        for (int i = 0; i < 300; ++i)
            ruda_db_executef(db, "INSERT INTO t (text) VALUES ('%0200d')", nullptr, i);
        ruda_db_close(db);
    }
    std::string whole = readFile(sound);
    {
        ruda_db_t* db = nullptr;
        int fresh = 1;
        ASSERT_EQ(ruda_db_open_recovering(sound.c_str(), &db, &fresh), RUDA_OK);
        EXPECT_EQ(fresh, 0) << "a sound database is used as it is";
        ruda_db_close(db);
        // The sound file was used in place, so no copy was set aside.
        EXPECT_FALSE(std::filesystem::exists(sound + ".damaged"));
    }

    // The flag says whether the old contents must be kept aside: an empty file has nothing to
    // keep.
    struct Case {
        const char* name;
        std::string contents;
        bool damaged;
    } cases[] = {
        {"empty.dat", "", false},
        {"random.dat", std::string(8192, '\x5a'), true},
        {"truncated.dat", whole.substr(0, whole.size() / 2), true},
    };
    for (const Case& c : cases) {
        std::string file = dir.file(c.name);
        std::ofstream(file, std::ios::binary) << c.contents;
        LogCapture log;
        ruda_db_t* db = nullptr;
        int fresh = 0;
        ASSERT_EQ(ruda_db_open_recovering(file.c_str(), &db, &fresh), RUDA_OK) << c.name;
        EXPECT_EQ(fresh, 1) << c.name;
        ruda_db_result_t* result = nullptr;
        // Creating a table shows that the replacement can be written to and was not merely opened.
        EXPECT_EQ(ruda_db_execute(db, "CREATE TABLE u (x TEXT);", &result), RUDA_OK) << c.name << " is usable";
        ruda_db_result_free(result);
        ruda_db_close(db);
        EXPECT_EQ(std::filesystem::exists(file + ".damaged"), c.damaged) << c.name;
        if (c.damaged) {
            // The file set aside must hold exactly the bytes that were there before the open.
            EXPECT_EQ(readFile(file + ".damaged"), c.contents) << c.name;
            std::vector<std::string> lines = log.lines();
            // Counts the matching lines instead of searching for one, because a repeated message
            // must fail too.
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.find("kept as") != std::string::npos; }),
                      1)
                << c.name << " is logged once";
        } else {
            EXPECT_EQ(log.count("was empty (0 bytes)"), 1u) << c.name << " is logged once";
        }
    }

    // Not a regular file: left alone.
    std::filesystem::create_directory(dir.file("folder.dat"));
    // A directory cannot be a damaged database, so the open must fail without renaming it. No
    // fresh flag is asked for here.
    ruda_db_t* db = nullptr;
    EXPECT_NE(ruda_db_open_recovering(dir.file("folder.dat").c_str(), &db, nullptr), RUDA_OK);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.dat")));
}

}
