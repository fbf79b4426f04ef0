/*
 * Resolves logo images in two ways: for a content item at a fixed network and name path under the
 * root, and for a bare name through a recursive search whose hits are cached. Misses of the first
 * kind are collected and can leave marker files, and the destructor writes the collected lines out
 * as one text file. A root must be set first; without one only content that carries its own logo
 * URI gets an answer.
 */
#include "LogoDatabase.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "ContentEngine.h"
#include "Service.h"
#include "ruda_file.h"

// Only hits are stored, so a logo file added after a miss is found by the next call. Root "/logos"
// and name "News 24" give the key "/logos/news_24".
std::map<std::string, std::string> LogoDatabase::logoMap;

namespace {

const size_t maxReportNameLength = 120;

}

LogoDatabase::LogoDatabase()
    : _reporting(true)
{
}

LogoDatabase::~LogoDatabase()
{
    // Without a root there is nothing to report on; without a data directory
    // nowhere to report to.
    if (!_reporting || _root.empty() || reportDirectory().empty())
        return;
    ruda_file_path_create((reportDirectory() + "/").c_str());
    std::string path = reportDirectory() + "/missing_logos.txt";
    ruda_file_remove(path.c_str());
    ruda_file_t file{};
    if (ruda_file_open(&file, path.c_str(), "w+") != RUDA_OK)
        return;
    for (const std::string& line : _missing) {
        std::string text = line + "\n";
        ruda_file_write(&file, text.data(), text.size());
    }
    ruda_file_close(&file);
}

void LogoDatabase::setPath(std::string root)
{
    _root = std::move(root);
    // Makes reportDirectory() derive the directory again for the new root.
    _reportDir.clear();
}

const std::string& LogoDatabase::reportDirectory()
{
    // An empty result is not final: while the engine or its data directory is missing, each call
    // tries again.
    if (!_reportDir.empty() || _root.empty())
        return _reportDir;
    ContentEngine* engine = ContentEngine::currentInstance();
    std::string dataDir = engine ? engine->getSystemProperty("system.data_directory") : std::string();
    if (dataDir.empty())
        return _reportDir;
    // One report per logo directory: its whole path made one file name.
    std::vector<char> name(_root.begin(), _root.end());
    // The legalizing call edits a C string in place, so the copy needs its own terminator.
    name.push_back('\0');
    ruda_file_legalize_filename(name.data(), name.size(), 0);
    // Its end tells roots apart best, and a file name has a length limit.
    std::string legal = name.data();
    // A name of 150 characters loses its first 30.
    if (legal.size() > maxReportNameLength)
        legal = legal.substr(legal.size() - maxReportNameLength);
    _reportDir = dataDir + "/missing_logos/" + legal;
    return _reportDir;
}

void LogoDatabase::setReportingActive(bool active)
{
    _reporting = active;
}

std::string LogoDatabase::getFilename(AvContent* content)
{
    if (!content)
        return std::string();
    // A logo URI of the content's own wins and is returned without looking at the disk.
    std::string logoUri = content->getLogoUri();
    if (!logoUri.empty())
        return logoUri;
    // Without a root the expected path would point outside any logo directory.
    if (content->getAvType() != AvContent::AV_TYPE_SERVICE || _root.empty())
        return std::string();
    // The cast relies on the type check above, which lets only services through.
    Service* service = static_cast<Service*>(content);
    std::string name = service->getName();
    std::string network = std::to_string(service->getOriginalNetwork());
    // The extension is added after legalizing, or its dot would become '_' too. "News 24" on
    // network 8468 is looked up as "8468/news_24.png".
    std::string fileName = toLower(legalizeFilename(name) + ".png");
    std::string path = _root + "/" + network + "/" + fileName;
    // Zero is the result for a file that exists.
    if (ruda_file_exists(path.c_str()) == 0)
        return path;
    std::string relative = network + "/" + fileName;
    if (_reporting && !reportDirectory().empty()) {
        // The marker lies where the logo would, in the report's own tree.
        std::string marker = reportDirectory() + "/" + relative + ".missing";
        ruda_file_path_create(marker.c_str());
        ruda_file_t file{};
        if (ruda_file_open(&file, marker.c_str(), "w") == RUDA_OK)
            ruda_file_close(&file);
    }
    // Collected even while reporting is off, so the list is complete if reporting is switched on
    // before destruction.
    std::string line = relative + " // for service: " + name;
    // Compares only the path and the four characters of " // ", not the service name. "News 24"
    // and "News-24" both need news_24.png, so they yield one line, under the name met first.
    bool reported = std::any_of(_missing.begin(), _missing.end(), [&relative](const std::string& known) {
        return known.compare(0, relative.size() + 4, relative + " // ") == 0;
    });
    if (!reported)
        _missing.push_back(line);
    return std::string();
}

std::string LogoDatabase::getFilename(std::string name)
{
    if (_root.empty())
        return std::string();
    std::string key = toLower(legalizeFilename(name));
    // Per root: another logo directory's file is not this one's (the key has no '/').
    std::string mapKey = _root + "/" + key;
    auto known = logoMap.find(mapKey);
    if (known != logoMap.end() && !known->second.empty())
        return known->second;
    // The key is legalized again inside the search, which changes nothing: letters, digits and '_'
    // come out as they went in.
    std::string path = searchFile(_root, key);
    if (!path.empty())
        logoMap[mapKey] = path;
    return path;
}

std::string LogoDatabase::legalizeFilename(std::string name)
{
    // Works byte by byte, so in the "C" locale a two-byte UTF-8 letter turns into two underscores.
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

std::string LogoDatabase::toLower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string LogoDatabase::searchFile(std::string directory, std::string name)
{
    // Matched as a substring of the lower-cased entry name, so "news" finds "Local_News.png"; the
    // caller passes the name in lower case.
    std::string wanted = legalizeFilename(name);
    ruda_file_directory_entry_t entry{};
    std::string found;
    // The entry carries the state of the listing from one read to the next, so it starts zeroed,
    // each recursion level has its own, and it is closed after the loop.
    while (found.empty() && ruda_file_directory_read(directory.c_str(), &entry) == RUDA_OK) {
        std::string entryName = toLower(entry.name);
        if (entry.type == RUDA_FILE_ENTRY_DIRECTORY) {
            // Following "." or ".." would make the recursion revisit the same directories without
            // end.
            if (entryName != "." && entryName != "..")
                found = searchFile(directory + "/" + entry.name, name);
        } else if (entry.type == RUDA_FILE_ENTRY_FILE && entryName.find(wanted) != std::string::npos &&
                   entryName.find(".missing") == std::string::npos) {
            // The name as stored: file names are case-sensitive here.
            found = directory + "/" + entry.name;
        }
    }
    ruda_file_directory_close(&entry);
    return found;
}
