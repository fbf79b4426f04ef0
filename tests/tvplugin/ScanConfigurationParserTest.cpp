// "scan_conf.txt" and the location files, read from their text; and the
// location files the build makes from the project's copy of dtv-scan-tables,
// read back against that copy.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScanConfigurationParser.h"

namespace {

using ScanConfigurationParser::parseLanguages;
using ScanConfigurationParser::parseLocation;

// Each case gives a whole file text and the languages expected in file order, repeats included. A
// line that is not exactly a lang key, a colon and a value without another colon adds nothing.
TEST(ScanConfParser, LanguageLines)
{
    struct Case {
        const char* text;
        std::vector<std::string> languages;
    } cases[] = {
        {"lang:por\n", {"por"}},
        {"lang:por\nlang:eng\nlang:por\n", {"por", "eng", "por"}},
        {"lang: por\n", {" por"}},                     // leading blanks stay
        {"lang:por \t\r\n", {"por"}},                   // trailing ones go
        {"lang:por:eng\n", {}},                         // a second colon
        {"LANG:por\n", {}},                             // the key in capitals
        {"#lang:por\n", {}},
        {"la\n", {}},
        {"language:por\nlang\n:por\n", {}},
        {"\n\n\nlang:spa", {"spa"}},                    // no final line feed
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseLanguages(c.text), c.languages) << c.text;
    // 2040 characters and a line feed fill 2041 bytes, so the limit falls after "lang:po". The
    // empty result shows that the cut line is dropped and not read as the language "po".
    std::string long_text(2040, '#');
    long_text += "\nlang:por\n"; // past the 2048 bytes read
    EXPECT_TRUE(parseLanguages(long_text).empty());
}

// A comparable copy of a velk_scan_entry; third and fourth stand for reserved[0] and reserved[1].
struct Entry {
    int32_t frequency, bandwidth, third, fourth;
    bool operator==(const Entry& other) const
    {
        return frequency == other.frequency && bandwidth == other.bandwidth && third == other.third &&
               fourth == other.fourth;
    }
};

// Lets a failed EXPECT_EQ print the entries as numbers.
std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << "{" << e.frequency << ", " << e.bandwidth << ", " << e.third << ", " << e.fourth << "}";
}

// Takes only the first count elements of the entries array, since the rest are not part of the
// configuration.
std::vector<Entry> entriesOf(const ScanConfigurationParser::Location& location)
{
    std::vector<Entry> entries;
    for (int i = 0; i < location.configuration.count; ++i) {
        const velk_scan_entry& e = location.configuration.entries[i];
        entries.push_back({e.frequency, e.bandwidth, e.reserved[0], e.reserved[1]});
    }
    return entries;
}

// A problem does not always cost the entry: "abc def" is reported and still gives {0, 0, 0, 0},
// and a frequency too large for 32 bits is reported and held at INT32_MAX. A lone field gives a
// problem and no entry. When a key comes twice, the later line wins.
TEST(LocationFileParser, NamesFlagsAndEntries)
{
    struct Case {
        const char* text;
        const char* name;
        const char* flag;
        std::vector<Entry> entries;
        size_t problems;
    } cases[] = {
        {"COUNTRY:Sao Paulo - SP\nFLAG:br.png\n473000000 6000000\n", "Sao Paulo - SP", "br.png",
         {{473000000, 6000000, 0, 0}}, 0},
        {"COUNTRY Brasil\n", "Brasil", "", {}, 0},
        {"COUNTRY:\nFLAG:\n", "", "", {}, 0},
        {"COUNTRYX\n", "", "", {}, 0},
        {"473000000 6000000\n", "", "", {{473000000, 6000000, 0, 0}}, 0},
        // The third number lands in the fourth word, a fourth one in the third.
        {"473000000 6000000 7\n", "", "", {{473000000, 6000000, 0, 7}}, 0},
        {"473000000 6000000 7 9 11\n", "", "", {{473000000, 6000000, 9, 7}}, 0},
        {"#473000000 6000000\n47\n473000000\n", "", "", {}, 1}, // comment, short line, one field
        {"473000000\t6000000\n", "", "", {}, 1},                  // tabs do not separate
        {"473MHz 6\nabc def\n", "", "", {{473, 6, 0, 0}, {0, 0, 0, 0}}, 2},
        {"-5 +6\n", "", "", {{-5, 6, 0, 0}}, 0},
        {"99999999999 6000000\n", "", "", {{INT32_MAX, 6000000, 0, 0}}, 1},
        {"COUNTRY:A\nCOUNTRY:B\n", "B", "", {}, 0},
    };
    for (const Case& c : cases) {
        ScanConfigurationParser::Location location = parseLocation(c.text);
        EXPECT_EQ(location.name, c.name) << c.text;
        EXPECT_EQ(location.flag, c.flag) << c.text;
        EXPECT_EQ(entriesOf(location), c.entries) << c.text;
        EXPECT_EQ(location.problems.size(), c.problems) << c.text;
    }
}

TEST(LocationFileParser, AtMost128EntriesAndNoLineCutByTheReadLimit)
{
    // The 130 lines take 672 bytes, far below the read limit, so only the limit on entries is at
    // work here. Frequencies count from 1, which puts 128 at index 127.
    std::string many;
    for (int i = 0; i < 130; ++i)
        many += std::to_string(i + 1) + " 6\n";
    ScanConfigurationParser::Location location = parseLocation(many);
    EXPECT_EQ(location.configuration.count, 128);
    EXPECT_EQ(location.configuration.entries[127].frequency, 128);
    ASSERT_EQ(location.problems.size(), 1u);
    EXPECT_EQ(location.problems[0], "2 entries past the 128th are ignored");

    // The read stops after 2048 bytes, in the middle of a frequency.
    std::string text = "COUNTRY:Longe\n" + std::string(2048 - 14 - 8, '#') + "\n473000000 6000000\n";
    // The name line takes 14 bytes, the comment 2026 and its line feed 1, which makes 2041. Seven
    // bytes remain, and they hold "4730000", a number that would pass for a frequency if the cut
    // line were kept.
    location = parseLocation(text);
    EXPECT_EQ(location.configuration.count, 0) << "not a truncated 4730000";
    ASSERT_EQ(location.problems.size(), 1u);
    EXPECT_NE(location.problems[0].find("cut line"), std::string::npos);
}

// The copy's line of each city against the location file the build made of it.
TEST(GeneratedLocations, EveryCityOfTheCopyReadsBackWithItsChannels)
{
    // A failed ASSERT ends the whole test at that city, while a failed EXPECT lets the remaining
    // cities be checked.
    std::ifstream copy(std::string(ORVIK_SOURCE_DIR) + "/data/dtv-scan-tables/isdbt-br.txt");
    ASSERT_TRUE(copy.good());
    std::string line;
    std::map<std::string, int> names;
    int cities = 0;
    while (std::getline(copy, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // The first field names the location file and the last one lists the channels; whatever
        // stands between them is not compared.
        std::string stem = line.substr(0, line.find('|'));
        std::string channels = line.substr(line.rfind('|') + 1);
        std::ifstream file(std::string(ORVIK_LIBRARY_DIR) + "/locations/" + stem + ".txt", std::ios::binary);
        ASSERT_TRUE(file.good()) << stem;
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A longer file would lose its last lines to the read limit, and the comparison of entries
        // below would then fail for a less obvious reason.
        ASSERT_LT(text.size(), ScanConfigurationParser::kReadLimit) << stem << " is read whole";
        ScanConfigurationParser::Location location = parseLocation(text);
        EXPECT_TRUE(location.problems.empty()) << stem;
        EXPECT_EQ(location.flag, "br.png") << stem;
        // Names must be printable ASCII. The unsigned type makes a byte such as 0xC3 compare as
        // 195 instead of as a negative number.
        for (unsigned char c : location.name)
            ASSERT_TRUE(c >= 0x20 && c < 0x7F) << stem << ": " << location.name;
        // Counted here and judged after the loop, once the names of all cities are known.
        names[location.name]++;

        std::istringstream listed(channels);
        std::string channel;
        std::vector<Entry> expected;
        // Channels are separated by blanks and written as frequency/bandwidth. "473142857/6000000"
        // is expected as the entry {473000000, 6000000, 0, 0}, in the order of the list.
        while (listed >> channel) {
            long long frequency = std::stoll(channel.substr(0, channel.find('/')));
            long long bandwidth = std::stoll(channel.substr(channel.find('/') + 1));
            // The tables list the 1/7 MHz offset, which the provider adds itself.
            expected.push_back({static_cast<int32_t>(frequency - 142857), static_cast<int32_t>(bandwidth), 0, 0});
        }
        EXPECT_EQ(entriesOf(location), expected) << stem;
        cities++;
    }
    // Without this a copy holding only comments would pass, as the loop would check nothing.
    EXPECT_GT(cities, 2000);
    for (const auto& entry : names)
        EXPECT_EQ(entry.second, 1) << "\"" << entry.first << "\" names one city only";
    // The loop checks names only for their characters and uniqueness, so one is compared here with
    // its full text.
    std::ifstream sao(std::string(ORVIK_LIBRARY_DIR) + "/locations/br-sp-SaoPaulo.txt");
    std::string text((std::istreambuf_iterator<char>(sao)), std::istreambuf_iterator<char>());
    EXPECT_EQ(parseLocation(text).name, "Sao Paulo - SP");
}

TEST(GeneratedLocations, TheLibraryDirectoryHasItsOwnFilesToo)
{
    // A file that can't be opened reads as an empty string, which the language and name checks
    // below then refuse.
    auto read = [](const std::string& name) {
        std::ifstream in(std::string(ORVIK_LIBRARY_DIR) + "/" + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(parseLanguages(read("scan_conf.txt")), (std::vector<std::string>{"por", "eng", "spa"}));
    ScanConfigurationParser::Location full = parseLocation(read("locations/fullscan.txt"));
    // The name shows that the file was really read; a count of 0 alone would also come from an
    // empty text.
    EXPECT_EQ(full.name, "Full Scan");
    EXPECT_EQ(full.configuration.count, 0) << "the whole band";
    ScanConfigurationParser::Location samples = parseLocation(read("locations/sample-multiplexes.txt"));
    EXPECT_EQ(samples.name, "Sample multiplexes");
    // The files of data/multiplexes, named by their frequency with the offset.
    std::vector<Entry> expected;
    // A file 473142857.ts is expected as frequency 473000000. The stem must begin with a number,
    // or std::stoi throws and the test fails.
    for (const auto& file : std::filesystem::directory_iterator(std::string(ORVIK_SOURCE_DIR) + "/data/multiplexes"))
        if (file.is_regular_file() && file.path().extension() == ".ts")
            expected.push_back({std::stoi(file.path().stem().string()) - 142857, 6000000, 0, 0});
    // A directory is listed in no particular order, while the location file must list its entries
    // by rising frequency.
    std::sort(expected.begin(), expected.end(),
              [](const Entry& a, const Entry& b) { return a.frequency < b.frequency; });
    EXPECT_EQ(entriesOf(samples), expected);
}

}
