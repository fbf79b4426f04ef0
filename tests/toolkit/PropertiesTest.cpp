/*
 * Checks a parser for typed property files whose entries have the form type:key:value. The tests
 * write a text to a temporary file, build a Properties object from its path and read the values
 * back with the typed getters, where a returned default tells that an entry was not accepted.
 * Beyond the grammar, they cover unreadable paths, repeated keys, the limits of the setters and
 * the single log line for malformed entries.
 */
#include "Properties.h"
#include "UiTestSupport.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Absent expects the key under none of the three types.
enum class Kind { Int, String, Boolean, Absent };

struct Lookup {
    Kind kind;
    const char* key;
    // A boolean is written "1" or "0", since it is read back with std::stoi. Absent lookups do not
    // use this field.
    const char* expected; // int and boolean as text
};

struct GrammarCase {
    const char* name;
    // A std::string rather than a C string, so that it can hold a zero byte with more text behind
    // it.
    std::string text;
    std::vector<Lookup> lookups;
};

// Each call overwrites the same file in the directory, so an object from an earlier call no longer
// matches what is on disk.
std::unique_ptr<Properties> parse(const TempDir& dir, const std::string& text)
{
    const QString path = QString::fromStdString(dir.file("test.properties"));
    // The explicit length keeps a zero byte and what follows it; without it the text would end at
    // the first NUL.
    uitest::writeFile(path, QByteArray(text.data(), int(text.size())));
    return std::make_unique<Properties>(path);
}

TEST(Properties, GrammarTable)
{
    // Newlines, semicolons and braces end an entry, and colons split it, with empty pieces dropped
    // and the value's pieces joined again. So "string:k:a::b" gives "a:b", while "string::v" has
    // only two pieces and is ignored. Blanks count in the type and before the key, but are trimmed
    // at the start of the value and the end of the entry.
    const GrammarCase cases[] = {
        {"typed entries", "int:a:12\nstring:s:hello\nboolean:b:true\n",
         {{Kind::Int, "a", "12"}, {Kind::String, "s", "hello"}, {Kind::Boolean, "b", "1"}}},
        {"two entries on one line", "int:a:1;int:b:2", {{Kind::Int, "a", "1"}, {Kind::Int, "b", "2"}}},
        {"trailing semicolon", "string:k:v;", {{Kind::String, "k", "v"}}},
        {"colons rejoined", "string:k:a:b:c", {{Kind::String, "k", "a:b:c"}}},
        {"colon run collapses", "string:k:a::b", {{Kind::String, "k", "a:b"}}},
        {"empty value ignored", "string:k:", {{Kind::Absent, "k", ""}}},
        {"empty key ignored", "string::v", {{Kind::Absent, "v", ""}}},
        {"indented comment", "  # int:a:1\nint:b:2", {{Kind::Absent, "a", ""}, {Kind::Int, "b", "2"}}},
        {"trailing text after number", "int:a:1 # note\nint:px:12px", {{Kind::Int, "a", "1"}, {Kind::Int, "px", "12"}}},
        {"blank inside type", "int :a:1", {{Kind::Absent, "a", ""}}},
        {"blank before key", "string: k:v", {{Kind::Absent, "k", ""}}},
        {"left-trimmed value", "boolean:b: true\nstring:s:\t value", {{Kind::Boolean, "b", "1"}, {Kind::String, "s", "value"}}},
        {"boolean is exactly true", "boolean:b:True\nboolean:c:1", {{Kind::Boolean, "b", "0"}, {Kind::Boolean, "c", "0"}}},
        {"entry trimmed at its end", "string:k:v   ", {{Kind::String, "k", "v"}}},
        {"first of a repeated key wins", "int:a:1\nint:a:2", {{Kind::Int, "a", "1"}}},
        {"braces end entries", "view { int:a:1; int:b:2 }", {{Kind::Int, "a", "1"}, {Kind::Int, "b", "2"}}},
        {"carriage returns alone do not split", "int:a:1\rint:b:2\r", {{Kind::Int, "a", "1"}, {Kind::Absent, "b", ""}}},
        {"non-numeric int is 0", "int:a:abc\nint:n:-7", {{Kind::Int, "a", "0"}, {Kind::Int, "n", "-7"}}},
        {"huge int is clamped", "int:a:99999999999", {{Kind::Int, "a", "2147483647"}}},
        {"unknown type ignored", "float:f:1.5", {{Kind::Absent, "f", ""}}},
        {"same key in three maps", "int:k:5\nstring:k:five\nboolean:k:true",
         {{Kind::Int, "k", "5"}, {Kind::String, "k", "five"}, {Kind::Boolean, "k", "1"}}},
        {"NUL hides the rest", std::string("int:a:1\n", 8) + std::string(1, '\0') + "int:b:2",
         {{Kind::Int, "a", "1"}, {Kind::Absent, "b", ""}}},
    };

    TempDir dir;
    for (const GrammarCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto properties = parse(dir, c.text);
        for (const Lookup& lookup : c.lookups) {
            SCOPED_TRACE(lookup.key);
            switch (lookup.kind) {
            case Kind::Int:
                // No case expects -1, so a missing entry cannot pass as a match.
                EXPECT_EQ(properties->getInt(lookup.key, -1), std::stoi(lookup.expected));
                break;
            case Kind::String:
                EXPECT_EQ(properties->getString(lookup.key, "default"), lookup.expected);
                break;
            case Kind::Boolean:
                // The default is the opposite of the expected value: for "1" it is false, so a key
                // that was not read fails the check.
                EXPECT_EQ(properties->getBoolean(lookup.key, !std::stoi(lookup.expected)), std::stoi(lookup.expected) != 0);
                break;
            case Kind::Absent:
                // Each getter must hand back its default, which shows that the key landed in none
                // of the maps.
                EXPECT_EQ(properties->getInt(lookup.key, -1), -1);
                EXPECT_EQ(properties->getString(lookup.key, "default"), "default");
                EXPECT_TRUE(properties->getBoolean(lookup.key, true));
                break;
            }
        }
    }
}

TEST(Properties, MissingFileGivesDefaults)
{
    QtLogCapture log;
    for (const QString& path : {QString(), QStringLiteral("/nonexistent/dir/x.properties"), uitest::defaultThemeDir()}) {
        SCOPED_TRACE(path.toStdString());
        Properties properties(path);
        EXPECT_EQ(properties.getInt("a", 7), 7);
        EXPECT_EQ(properties.getString("a", "d"), "d");
        EXPECT_FALSE(properties.getBoolean("a", false));
        EXPECT_EQ(properties.getStringList("a", "d"), QStringList{"d"});
        // A setter has no effect while no entry of its type was read, so the default still comes
        // back.
        properties.setIntValue("a", 3);
        EXPECT_EQ(properties.getInt("a", 7), 7);
    }
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(Properties, StringListKeepsFileOrderAndDefaultsOnlyWithoutStrings)
{
    TempDir dir;
    auto withStrings = parse(dir, "string:key:F1\nstring:other:x\nstring:key:Return\n");
    EXPECT_EQ(withStrings->getStringList("key", "d"), (QStringList{"F1", "Return"}));
    EXPECT_EQ(withStrings->getString("key", "d"), "F1");
    // Here "x" is only a value, not a key. As the file has string entries, an unknown key gives an
    // empty list; the default is kept for a file without any.
    EXPECT_TRUE(withStrings->getStringList("x", "d").isEmpty());

    auto withoutStrings = parse(dir, "int:a:1\n");
    EXPECT_EQ(withoutStrings->getStringList("x", "d"), QStringList{"d"});
}

TEST(Properties, SettersReplaceEveryEntryOnlyWhenTheTypeExists)
{
    TempDir dir;
    auto properties = parse(dir, "int:a:1\nint:a:2\nstring:s:x\n");
    properties->setIntValue("a", 9);
    // The first entry of a repeated key wins, so a 9 merely added behind the old entries would
    // still read as 1.
    EXPECT_EQ(properties->getInt("a", -1), 9);
    properties->setIntValue("new", 4);
    // A new key is accepted because the file already holds int entries.
    EXPECT_EQ(properties->getInt("new", -1), 4);
    properties->setStringValue("s", "y");
    EXPECT_EQ(properties->getStringList("s", "d"), QStringList{"y"});
    // No boolean entry in the file: the setter changes nothing.
    properties->setBoolValue("b", true);
    EXPECT_FALSE(properties->getBoolean("b", false));
}

TEST(Properties, TokenizeDropsEmptyPieces)
{
    std::vector<std::string> tokens;
    Properties::tokenize("::a:b::c:", &tokens, ":");
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));
    // Emptied so that pieces from the first call cannot affect the second check.
    tokens.clear();
    Properties::tokenize(";;;", &tokens, ";{}");
    EXPECT_TRUE(tokens.empty());
}

TEST(Properties, JunkLinesAreSkippedAndReportedOncePerFile)
{
    TempDir dir;
    // Capturing starts before the file is parsed, so that a message logged while reading is not
    // missed.
    QtLogCapture log;
    auto properties = parse(dir,
                            "int:good:5\n"
                            "int:broken\n"
                            "float:x:1\n"
                            "\x01\x02 garbage ::: \n"
                            "# a comment: fine\n"
                            "group { string:s:ok }\n");
    EXPECT_EQ(properties->getInt("good", -1), 5);
    EXPECT_EQ(properties->getString("s", "d"), "ok");
    // All malformed entries of a file share one message.
    EXPECT_EQ(log.count("malformed"), 1);
    // The three are "int:broken", which has no value, the unknown type float and the garbage line.
    // The comment does not count despite its colon, nor does the group name before the brace. Only
    // the first entry is quoted.
    EXPECT_TRUE(log.contains("skipped 3 malformed entries, first: \"int:broken\""));

    // Drops the first file's message so that the next count covers the second file alone.
    log.clear();
    parse(dir, "# only comments and group names\nview { int:a:1 }\n");
    EXPECT_EQ(log.count("malformed"), 0);
}

} // namespace
