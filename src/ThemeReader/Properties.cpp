/*
 * Loads a theme file into three multimaps, one per value type, and answers lookups from them. The
 * constructor reads the bytes and hands them to parse(), which cuts them into entries with
 * tokenize() and then cuts each entry at its colons with the same function. An absent or
 * unreadable file or a malformed entry still leaves a usable object: the value is just missing,
 * and the single-value getters fall back on the caller's default. The setters go through
 * replaceAll(), which leaves one entry for a key where parse() may have stored several.
 */
#include "Properties.h"

#include "Logging.h"

#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstdlib>

namespace {

const char* const kSource = "src/ThemeReader/Properties";

std::string trimmed(const std::string& text, const char* blanks)
{
    const std::string::size_type first = text.find_first_not_of(blanks);
    // Text made only of blanks has no first character to keep; without this return, substr() would
    // throw on npos.
    if (first == std::string::npos)
        return std::string();
    const std::string::size_type last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string leftTrimmed(const std::string& text, const char* blanks)
{
    const std::string::size_type first = text.find_first_not_of(blanks);
    return first == std::string::npos ? std::string() : text.substr(first);
}

// C atoi without its undefined overflow: leading digits with an optional
// sign, clamped to the int range; no digits give 0.
int leadingInt(const std::string& text)
{
    // strtoll stops at the first non-digit, so "12px" gives 12, and it saturates at the long long
    // limits, so a run of 30 digits still ends up clamped to INT_MAX.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

template <typename Value>
void replaceAll(std::multimap<std::string, Value>& map, const std::string& key, const Value& value)
{
    if (map.empty())
        return;
    // Erasing by key drops all its duplicates; emplace alone would add the new value beside the
    // old ones.
    map.erase(key);
    map.emplace(key, value);
}

} // namespace

Properties::Properties(QString path)
{
    if (path.isEmpty())
        return;
    // A missing file (or a name that leads to a directory) is no error: the
    // theme simply does not set these values.
    if (!QFileInfo(path).isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "cannot read theme file %s: %s",
                       qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    // Like a C string, the text ends at the first NUL byte.
    const int end = bytes.indexOf('\0');
    parse(std::string(bytes.constData(), end < 0 ? bytes.size() : end), path);
}

void Properties::parse(const std::string& text, const QString& path)
{
    std::vector<std::string> entries;
    // Braces and semicolons separate entries just as newlines do: "view { int:a:1; int:b:2 }"
    // yields "view ", " int:a:1", " int:b:2 " and no brace. A value therefore cannot contain any
    // of these characters.
    tokenize(text, &entries, "\n{;}");

    int malformed = 0;
    std::string firstMalformed;
    for (const std::string& raw : entries) {
        // Trimming comes before the '#' test so that indented comments are recognised, and it
        // removes the \r of Windows line ends.
        const std::string entry = trimmed(raw, " \n\t\v\r");
        // Pieces without a colon are comments, blank lines or group names
        // ("view { ... }") and are skipped by design.
        if (entry.empty() || entry[0] == '#' || entry.find(':') == std::string::npos)
            continue;

        std::vector<std::string> pieces;
        tokenize(entry, &pieces, ":");
        const bool knownType = !pieces.empty()
            && (pieces[0] == "int" || pieces[0] == "string" || pieces[0] == "boolean");
        // tokenize() drops empty pieces, so "string:key:" has two pieces and counts as malformed.
        // The type must match exactly, without blanks before its colon.
        if (pieces.size() < 3 || !knownType) {
            if (malformed++ == 0)
                firstMalformed = entry;
            continue;
        }

        const std::string& type = pieces[0];
        const std::string& key = pieces[1];
        std::string value = pieces[2];
        // Puts back the colons that belong to the value: "string:k:a:b" splits into four pieces
        // and gives "a:b". A run of colons comes back as a single one.
        for (size_t i = 3; i < pieces.size(); ++i)
            value += ":" + pieces[i];
        // The end was already trimmed with the whole entry, so only blanks after the key's colon
        // remain to be cut.
        value = leftTrimmed(value, " \r\t");

        if (type == "int")
            intProperties.emplace(key, leadingInt(value));
        else if (type == "string")
            stringProperties.emplace(key, value);
        else
            booleanProperties.emplace(key, value == "true");
    }

    // One line per file, so a broken theme file is visible without flooding the log.
    if (malformed > 0) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "%s: skipped %d malformed entries, first: \"%s\"",
                       qUtf8Printable(path), malformed, firstMalformed.c_str());
    }
}

int Properties::getInt(std::string key, int defaultValue) const
{
    const auto found = intProperties.find(key);
    return found == intProperties.end() ? defaultValue : found->second;
}

std::string Properties::getString(std::string key, std::string defaultValue) const
{
    const auto found = stringProperties.find(key);
    return found == stringProperties.end() ? defaultValue : found->second;
}

bool Properties::getBoolean(std::string key, bool defaultValue) const
{
    const auto found = booleanProperties.find(key);
    return found == booleanProperties.end() ? defaultValue : found->second;
}

QStringList Properties::getStringList(std::string key, std::string defaultValue) const
{
    if (stringProperties.empty())
        return QStringList(QString::fromLatin1(defaultValue.c_str()));
    QStringList values;
    // A multimap keeps equal keys in insertion order, and parse() inserts from top to bottom,
    // which gives the file order.
    const auto range = stringProperties.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        values.append(QString::fromLatin1(it->second.c_str()));
    return values;
}

void Properties::setIntValue(std::string key, int value)
{
    replaceAll(intProperties, key, value);
}

void Properties::setBoolValue(std::string key, bool value)
{
    replaceAll(booleanProperties, key, value);
}

void Properties::setStringValue(std::string key, std::string value)
{
    replaceAll(stringProperties, key, value);
}

void Properties::tokenize(const std::string& text, std::vector<std::string>* tokens, const std::string& delimiters)
{
    if (!tokens)
        return;
    std::string::size_type start = text.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        // With "a::b" and ":", start 0 and end 1 give "a", then start skips to 3 and gives "b". No
        // further delimiter makes end npos, which takes the rest of the text and ends the loop.
        const std::string::size_type end = text.find_first_of(delimiters, start);
        tokens->push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? std::string::npos : text.find_first_not_of(delimiters, end);
    }
}
