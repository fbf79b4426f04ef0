/*
 * Turns the text of the two configuration files into language codes and into a location with its
 * scan entries. Both parsers first cut the text to the read limit with readPart, then drop
 * comments and very short lines with meaningfulLines, and split what remains into fields. Faulty
 * input does not stop parseLocation: it keeps what it could read and describes the rest in the
 * location's problems, whereas parseLanguages skips lines that do not fit without a word.
 */
#include "ScanConfigurationParser.h"

#include <cerrno>
#include <cstdlib>

#include "StringUtils.h"

namespace ScanConfigurationParser {

namespace {

std::vector<std::string> meaningfulLines(const std::string& text)
{
    std::vector<std::string> lines;
    tokenize(text, &lines, "\n");
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        // An empty line may be indexed here, as a string's operator[] gives a null character at
        // its end. Lines are cut at line feeds only, so a carriage return counts towards the
        // length and stays on a kept line.
        if (line[0] == '#' || line.size() < 3)
            continue;
        kept.push_back(line);
    }
    return kept;
}

// A decimal number as far as its leading digits go (optional sign); no digits
// read 0. *clean tells whether the whole field was that number.
int32_t leadingNumber(const std::string& field, bool* clean)
{
    // strtoll sets errno on overflow but does not clear it on success; an old value would make a
    // good number look unclean.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(field.c_str(), &end, 10);
    *clean = end != field.c_str() && *end == '\0' && errno == 0 && value >= INT32_MIN && value <= INT32_MAX;
    // Values out of range are clamped, not wrapped: "3000000000" gives 2147483647 with *clean
    // false, and "8000k" gives 8000, also with *clean false.
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

}

// The part of the text that is read, without a last line that the read
// limit cut (it would not be what the file says).
std::string readPart(const std::string& text, std::string* cutLine)
{
    std::string read = text.substr(0, kReadLimit);
    // The last line is whole if a line feed stands just before or just after the limit. A text
    // whose first 2048 bytes hold no line feed is kept as cut, since nothing would be left
    // otherwise. With 2100 bytes and the last line feed before the limit at index 2040, the 7
    // bytes from 2041 to 2047 go to cutLine and 2041 bytes remain.
    if (text.size() > kReadLimit && read.back() != '\n' && text[kReadLimit] != '\n' &&
        read.find('\n') != std::string::npos) {
        size_t lastLine = read.rfind('\n') + 1;
        if (cutLine)
            *cutLine = read.substr(lastLine);
        read.erase(lastLine);
    }
    return read;
}

std::vector<std::string> parseLanguages(const std::string& text)
{
    std::vector<std::string> languages;
    for (const std::string& line : meaningfulLines(readPart(text, nullptr))) {
        std::vector<std::string> fields;
        tokenize(line, &fields, ":\n");
        if (fields.size() != 2 || fields[0] != "lang")
            continue;
        std::string code = fields[1];
        // For a code of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole text is erased and an empty code is added.
        code.erase(code.find_last_not_of(" \r\n\t") + 1);
        languages.push_back(code);
    }
    return languages;
}

Location parseLocation(const std::string& text)
{
    Location location;
    std::string cutLine;
    std::string read = readPart(text, &cutLine);
    if (!cutLine.empty())
        location.problems.push_back("only the first " + std::to_string(kReadLimit) + " bytes are read; the cut line \"" +
                                    cutLine + "\" is left out");
    int ignored = 0;
    for (const std::string& line : meaningfulLines(read)) {
        if (line.compare(0, 7, "COUNTRY") == 0) {
            // Index 7 is the separator, whatever character it is, and the name starts at 8. The
            // length check matters because substr(8) throws on a bare "COUNTRY" of 7 characters. A
            // later such line replaces an earlier one.
            location.name = line.size() > 8 ? line.substr(8) : std::string();
            continue;
        }
        if (line.compare(0, 4, "FLAG") == 0) {
            location.flag = line.size() > 5 ? line.substr(5) : std::string();
            continue;
        }
        std::vector<std::string> fields;
        tokenize(line, &fields, " \n");
        if (fields.size() < 2) {
            location.problems.push_back("\"" + line + "\" is no frequency entry; ignored");
            continue;
        }
        velk_scan_configuration& configuration = location.configuration;
        // Checked before a slot is claimed, so count never passes the array's end; further entries
        // are only counted and reported once after the loop.
        if (configuration.count >= VELK_SCAN_CONFIGURATION_ENTRIES) {
            ignored++;
            continue;
        }
        bool clean[4] = {true, true, true, true};
        // The slot is taken before the numbers are read, so an entry with unclean numbers still
        // stays in the list with its leading or clamped values.
        velk_scan_entry& entry = configuration.entries[configuration.count++];
        entry.frequency = leadingNumber(fields[0], &clean[0]);
        entry.bandwidth = leadingNumber(fields[1], &clean[1]);
        // The third number lands in the entry's fourth word, a fourth one in its third.
        if (fields.size() >= 3)
            entry.reserved[1] = leadingNumber(fields[2], &clean[2]);
        // "474000 8 1 2" thus gives frequency 474000, bandwidth 8, reserved[1] = 1 and reserved[0]
        // = 2. Missing fields leave the zeros of the fresh configuration and count as clean.
        if (fields.size() >= 4)
            entry.reserved[0] = leadingNumber(fields[3], &clean[3]);
        if (!clean[0] || !clean[1] || !clean[2] || !clean[3])
            location.problems.push_back("\"" + line + "\" is not all numbers; read as " +
                                        std::to_string(entry.frequency) + " " + std::to_string(entry.bandwidth));
    }
    if (ignored > 0)
        location.problems.push_back(std::to_string(ignored) + " entries past the " +
                                    std::to_string(VELK_SCAN_CONFIGURATION_ENTRIES) + "th are ignored");
    return location;
}

}
