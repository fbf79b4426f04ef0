/*
 * Writes one recording's database rows to an XML sidecar and turns such sidecars back into rows.
 * Exporting reads the rows, renders them as text and swaps the result in under the sidecar's name.
 * Importing has two ways in, a single path or a search of the recordings path; both open the
 * directory first and then share one routine that reads, parses and stores the sidecar. The parsed
 * content travels in one struct, and the database gets its rows only after the whole text has been
 * accepted. The directory search can be cut short by a time limit or by the caller's closing flag.
 */
#include "recorder_xml_parser.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "recorder_db.h"
#include "recorder_internal.h"
#include "ruda_debug.h"
#include "ruda_file.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_xml.h"
#include "velk_property.h"

namespace {

// Counted in bytes, not letters: in UTF-8 one letter can take up to four of them.
constexpr size_t kTextLimit = 255;
// A sidecar holds a few texts of at most 255 characters, a description and
// the feed rows: a few kilobytes.
constexpr off_t kSidecarLimit = 64 * 1024;
// Each start reads the sidecars before the recorder answers anything; a
// recordings path on a slow disk or with a huge listing must not hold it.
constexpr std::chrono::seconds kSearchTime{5};

// Returns an empty string when escaping fails, so the caller still writes a well-formed element,
// only without its text. The buffer from the library is copied into the result before it is
// released.
std::string escaped(const std::string& text)
{
    char* out = nullptr;
    std::string result;
    if (ruda_xml_escape(text.c_str(), &out) == RUDA_OK && out)
        result = out;
    ruda_mem_free(out);
    return result;
}

// The path with the part from its last '.' replaced; false when there is no
// '.' after the first character.
bool withExtension(const std::string& path, const char* extension, std::string* out)
{
    // For example, "A/A.ts" with ".xml" gives "A/A.xml". When the result is false, *out keeps its
    // former value, so callers test the result before using it.
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    *out = path.substr(0, dot) + extension;
    return true;
}

// Limits a text to kTextLimit bytes without splitting a UTF-8 character; null becomes an empty
// string.
std::string cut(const char* text)
{
    std::string value(text ? text : "");
    if (value.size() > kTextLimit) {
        size_t length = kTextLimit;
        // value[length] is the first byte to be dropped. While it is a continuation byte
        // (10xxxxxx), the cut would fall inside a character, so it moves back to that character's
        // first byte. With a two-byte letter at offsets 254 and 255, length goes from 255 to 254
        // and the whole letter is dropped.
        while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80)
            length--;
        value.resize(length);
    }
    return value;
}

// Reads decimal digits up to the first other character; text without digits gives 0, so a damaged
// number does not reject the sidecar.
int number(ruda_xml_element* element, const char* name)
{
    return static_cast<int>(std::strtol(ruda_xml_child_text(element, name), nullptr, 10));
}

unsigned unsignedNumber(ruda_xml_element* element, const char* name)
{
    return static_cast<unsigned>(std::strtoul(ruda_xml_child_text(element, name), nullptr, 10));
}

// Renders the rows in the element names that readSidecar looks up; a name changed here must be
// changed there too, or the value is lost on import. Missing extra info, events or feeds give an
// empty element instead of an error.
std::string sidecarText(ruda_db_t* db, const recorder_db::RecordingRow& row, unsigned handle)
{
    char line[512];
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<recording>\n";
    // Only for lines holding numbers, which fit the 512-byte buffer; snprintf would cut off a
    // longer line and lose its closing tag. Texts are appended directly instead, because escaping
    // lengthens them: 255 ampersands become 255 * 5 = 1275 bytes.
    auto add = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        text += line;
    };
    add("\t<protocol>%d</protocol>\n", row.protocol);
    text += "\t<service_name>" + escaped(row.serviceName) + "</service_name>\n";
    add("\t<activation_alarm_sec>%d</activation_alarm_sec>\n", row.alarm);
    add("\t<start_time>%d</start_time>\n", row.start);
    add("\t<end_time>%d</end_time>\n", row.end);
    text += "\t<name>" + escaped(row.name) + "</name>\n";
    // The sidecar of a running capture already describes the finished recording.
    add("\t<is_timer>%u</is_timer>\n", 0u);
    add("\t<is_recording>%u</is_recording>\n", row.isRecording);

    recorder_db::ExtraInfoRow extra;
    // A row whose start is 0 is treated like no row and leads to the empty element below, which
    // readSidecar takes as "no extra info".
    if (recorder_db::readExtraInfo(db, handle, &extra) == RUDA_OK && extra.start != 0) {
        text += "\t<extra_info>\n";
        add("\t\t<start_time>%d</start_time>\n", extra.start);
        add("\t\t<end_time>%d</end_time>\n", extra.end);
        add("\t\t<is_free>%u</is_free>\n", extra.isFree);
        add("\t\t<is_protected>%u</is_protected>\n", extra.isProtected);
        text += "\t\t<parental_rating>" + escaped(extra.parentalRating) + "</parental_rating>\n";
        add("\t\t<logical_channel_number>%u</logical_channel_number>\n", extra.channelNumber);
        text += "\t</extra_info>\n";
    } else {
        text += "\t<extra_info/>\n";
    }

    std::vector<recorder_db::EventRow> events;
    // Points into the vector above, so events must stay alive and unchanged while the element is
    // written. Only one event goes into the sidecar, even if the recording has several.
    const recorder_db::EventRow* event = nullptr;
    if (recorder_db::readEvents(db, handle, &events) == RUDA_OK &&
        (event = recorder::chosenEvent(events, true)) != nullptr) {
        text += "\t<event>\n";
        text += "\t\t<language_code>" + escaped(event->language) + "</language_code>\n";
        text += "\t\t<name>" + escaped(event->name) + "</name>\n";
        text += "\t\t<description>" + escaped(event->description) + "</description>\n";
        text += "\t</event>\n";
    } else {
        text += "\t<event/>\n";
    }

    std::vector<recorder_db::FeedRow> feeds;
    if (recorder_db::readFeeds(db, handle, &feeds) == RUDA_OK && !feeds.empty()) {
        text += "\t<feeds>\n";
        for (const recorder_db::FeedRow& feed : feeds) {
            text += "\t\t<feed>\n";
            add("\t\t\t<stream_type>%u</stream_type>\n", feed.streamType);
            add("\t\t\t<stream_id>%u</stream_id>\n", feed.streamId);
            text += "\t\t\t<language_code>" + escaped(feed.language) + "</language_code>\n";
            text += "\t\t</feed>\n";
        }
        text += "\t</feeds>\n";
    } else {
        text += "\t<feeds/>\n";
    }
    text += "</recording>\n";
    return text;
}

// Writes beside the sidecar and then moves over it, so that a sidecar is
// never left half written.
bool writeFile(const std::string& path, const std::string& text)
{
    // The temporary file lies in the same directory, so the rename stays within one file system
    // and replaces the old sidecar in a single step.
    std::string temporary = path + ".tmp";
    ruda_file_t file{};
    if (ruda_file_open(&file, temporary.c_str(), "w") != RUDA_OK)
        return false;
    bool written = ruda_file_write(&file, text.data(), text.size()) == RUDA_OK;
    // The close stands first in the condition so that it runs even after a failed write. Its
    // result counts as well, since buffered data may reach the disk only then; without this check
    // an incomplete file could replace a good sidecar.
    written = ruda_file_close(&file) == RUDA_OK && written;
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ruda_debug_log("recorder: cannot move the sidecar %s into place", path.c_str());
        written = false;
    }
    // Reached after a failed write, close or rename: the leftover is deleted and the previous
    // sidecar stays as it was.
    if (!written)
        ruda_file_remove(temporary.c_str());
    return written;
}

// A text shorter than the prefix compares unequal, and an empty prefix matches every text.
bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A row of the same start, service and name is this sidecar's recording,
// imported before.
bool alreadyPresent(ruda_db_t* db, const recorder_db::RecordingRow& row)
{
    bool present = false;
    bool serviceSeen = false;
    ruda_db_result_t* result = nullptr;
    // The start time narrows the rows in SQL, while the texts are compared in code. That keeps
    // sidecar text out of the statement, so quotes in a name need no treatment here.
    if (ruda_db_executef(db, "SELECT service_name, name FROM recording WHERE start_time = '%d' ORDER BY id;", &result,
                         row.start) == RUDA_OK) {
        while (!present && ruda_db_result_next_row(result) == RUDA_OK) {
            const char* service = nullptr;
            const char* name = nullptr;
            ruda_db_result_get_str(result, "service_name", &service);
            ruda_db_result_get_str(result, "name", &name);
            // Compared as a prefix because the sidecar's texts were cut to 255 bytes: a stored
            // name of 300 bytes still matches its own shortened form.
            if (!serviceSeen && startsWith(service ? service : "", row.serviceName))
                serviceSeen = true;
            if (serviceSeen && startsWith(name ? name : "", row.name))
                present = true;
        }
    }
    ruda_db_result_free(result);
    return present;
}

// What one sidecar says: the rows it brings.
struct Sidecar {
    recorder_db::RecordingRow row;
    // The flags tell an absent element from one whose values are all 0 or empty; store inserts the
    // matching row only when its flag is set. Feeds need no flag, as an empty vector says the
    // same.
    bool hasExtra = false;
    recorder_db::ExtraInfoRow extra;
    bool hasEvent = false;
    recorder_db::EventRow event;
    std::vector<recorder_db::FeedRow> feeds;
};

// Reads the sidecar's text; nullptr when it holds a recording, else why not.
const char* readSidecar(const std::string& text, Sidecar* sidecar)
{
    // Both early returns happen before a document has been handed out, so there is nothing to
    // release. The returned reasons are string literals: they stay valid after the call and
    // complete the log line "sidecar PATH ...".
    if (ruda_xml_check(text.data(), text.size(), "a sidecar") != RUDA_OK)
        return "is not readable XML";
    ruda_xml_document* document = nullptr;
    if (ruda_xml_load_string(text.c_str(), &document) != RUDA_OK)
        return "is not readable XML";
    recorder_db::RecordingRow& row = sidecar->row;
    ruda_xml_element* recording = ruda_xml_root(document);
    // With another root element the row's name stays empty, and the last line of this function
    // then rejects the sidecar.
    if (recording && std::strcmp(ruda_xml_name(recording), "recording") == 0) {
        row.protocol = number(recording, "protocol");
        row.serviceName = cut(ruda_xml_child_text(recording, "service_name"));
        row.alarm = number(recording, "activation_alarm_sec");
        row.start = number(recording, "start_time");
        row.end = number(recording, "end_time");
        row.name = cut(ruda_xml_child_text(recording, "name"));
        row.isRecording = unsignedNumber(recording, "is_recording");
    }
    // Set here whatever the sidecar says: its is_timer value is not read, so an imported row is
    // never a timer.
    row.charEncoding = "UTF-8";
    row.isTimer = 0;

    // An element without children is what sidecarText writes when there was no row, so it must not
    // produce a row of zeros.
    if (ruda_xml_element* element = ruda_xml_find(document, "extra_info"); element && ruda_xml_first_child(element, nullptr)) {
        sidecar->hasExtra = true;
        recorder_db::ExtraInfoRow& extra = sidecar->extra;
        extra.start = number(element, "start_time");
        extra.end = number(element, "end_time");
        extra.isFree = unsignedNumber(element, "is_free");
        extra.isProtected = unsignedNumber(element, "is_protected");
        extra.parentalRating = cut(ruda_xml_child_text(element, "parental_rating"));
        extra.channelNumber = unsignedNumber(element, "logical_channel_number");
    }
    if (ruda_xml_element* element = ruda_xml_find(document, "event"); element && ruda_xml_first_child(element, nullptr)) {
        sidecar->hasEvent = true;
        sidecar->event.language = cut(ruda_xml_child_text(element, "language_code"));
        sidecar->event.name = cut(ruda_xml_child_text(element, "name"));
        sidecar->event.description = cut(ruda_xml_child_text(element, "description"));
    }
    if (ruda_xml_element* element = ruda_xml_find(document, "feeds")) {
        for (ruda_xml_element* feed = ruda_xml_first_child(element, "feed"); feed;
             feed = ruda_xml_next_sibling(feed, "feed")) {
            sidecar->feeds.push_back({0, unsignedNumber(feed, "stream_type"), unsignedNumber(feed, "stream_id"),
                                      cut(ruda_xml_child_text(feed, "language_code"))});
        }
    }
    // The texts were copied into the struct by now; no element pointer may be used after this
    // release.
    ruda_xml_release_document(document);
    return row.name.empty() ? "names no recording" : nullptr;
}

// Adds the parsed rows under a new handle. A recording that is already present counts as success
// and is left unchanged, which lets the search run over the same sidecars at each start without
// adding rows twice.
int store(ruda_db_t* db, Sidecar& sidecar)
{
    recorder_db::RecordingRow& row = sidecar.row;
    if (alreadyPresent(db, row))
        return RUDA_OK;
    // The handle must exist before anything else is inserted, since the extra info, event and
    // feeds all refer to it. If this step fails, none of them is tried.
    if (recorder_db::newHandle(db, &row.handle) != RUDA_OK || recorder_db::insertRecording(db, row) != RUDA_OK)
        return RUDA_ERROR;
    int status = RUDA_OK;
    // The results are gathered with |= so that each part is tried even when an earlier one failed;
    // one failure is enough to make the whole result RUDA_ERROR.
    if (sidecar.hasExtra)
        status |= recorder_db::insertExtraInfo(db, row.handle, sidecar.extra);
    if (sidecar.hasEvent)
        status |= recorder_db::insertEvent(db, row.handle, sidecar.event);
    if (!sidecar.feeds.empty())
        status |= recorder_db::addFeeds(db, row.handle, sidecar.feeds);
    return status == RUDA_OK ? RUDA_OK : RUDA_ERROR;
}

// Closes its descriptor at the end of the scope, which covers the many early returns below. It may
// hold the negative result of a failed open; callers test get() for that. Copying is forbidden
// because two owners would close the same number twice, and the second close could hit a file
// opened in between.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The sidecar "<base>.xml" in the open directory: read, never through a link
// (a FIFO or device is not waited on), and imported. One that cannot be read
// is skipped with a log line; when it is the recorder's own (setAside: it lies
// where the recorder writes sidecars, beside its recording's ".ts") it is
// renamed "<base>.xml.damaged", so that it is not read at every start.
// Nothing else in the directory is touched.
int importAt(ruda_db_t* db, int directory, const std::string& directoryPath, const std::string& base,
             const std::string& stream, bool setAside)
{
    const std::string name = base + ".xml";
    const std::string path = directoryPath + "/" + name;
    Descriptor file(openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT)
            return RUDA_ERROR_NOT_FOUND; // a recording without its sidecar
        ruda_debug_log("recorder: sidecar %s cannot be opened (%s); skipped", path.c_str(),
                       errno == ELOOP ? "a link, not followed" : std::strerror(errno));
        return RUDA_ERROR;
    }
    struct stat status {};
    // The check uses the open descriptor, not the name, so it describes the very file that is read
    // below even if the name is replaced meanwhile.
    if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        ruda_debug_log("recorder: sidecar %s is not a regular file; skipped", path.c_str());
        return RUDA_ERROR;
    }
    const char* why = nullptr;
    std::string text;
    // A size of exactly 65536 bytes is still accepted; 65537 is refused without reading.
    if (status.st_size > kSidecarLimit) {
        why = "is larger than a sidecar can be";
    } else {
        // Read to one byte past the limit: a file that grows meanwhile is no sidecar either.
        text.resize(static_cast<size_t>(kSidecarLimit) + 1);
        size_t length = 0;
        ssize_t count = 0;
        // read may deliver less than asked, so the loop goes on until the end of the file (0), an
        // error (-1) or a full buffer. A full buffer means 65537 bytes, one too many, and is
        // reported as too large.
        while (length < text.size() && (count = read(file.get(), &text[length], text.size() - length)) > 0)
            length += static_cast<size_t>(count);
        text.resize(length);
        if (count < 0)
            why = "cannot be read";
        else if (length > static_cast<size_t>(kSidecarLimit))
            why = "is larger than a sidecar can be";
    }
    Sidecar sidecar;
    if (!why)
        why = readSidecar(text, &sidecar);
    // From here on the sidecar itself is good. A failure in store is the database's, so the file
    // is not renamed and can be imported at a later start.
    if (!why) {
        sidecar.row.filename = stream;
        return store(db, sidecar);
    }
    // The ".ts" must be a regular file in the same open directory, not a link. Without it the XML
    // may belong to something else, so it is logged and left under its name.
    struct stat recording {};
    bool own = setAside && fstatat(directory, (base + ".ts").c_str(), &recording, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISREG(recording.st_mode);
    if (!own) {
        ruda_debug_log("recorder: sidecar %s %s; skipped", path.c_str(), why);
        return RUDA_ERROR;
    }
    // The search opens only "<base>.xml" and import demands the ending ".xml", so the new name is
    // picked up by neither. A rename replaces an existing file: of several damaged sidecars of one
    // recording, the last is kept.
    const std::string aside = name + ".damaged";
    if (renameat(directory, name.c_str(), directory, aside.c_str()) == 0)
        ruda_debug_log("recorder: sidecar %s %s; kept as %s.damaged", path.c_str(), why, path.c_str());
    else
        ruda_debug_log("recorder: sidecar %s %s; it cannot be kept aside: %s", path.c_str(), why,
                       std::strerror(errno));
    return RUDA_ERROR;
}

// Splits the path into directory and file name, works out the stream's path relative to the
// recordings path, and leaves the rest to importAt. A name of just ".xml" is refused, as its base
// would be empty.
int import(ruda_db_t* db, const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string directoryPath = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".xml") != 0) {
        ruda_debug_log("recorder: %s is no sidecar; skipped", path.c_str());
        return RUDA_ERROR;
    }
    std::string base = name.substr(0, name.size() - 4);
    std::string stream;
    std::string root = recorder::managerProperty(VELK_PROPERTY_RECORDINGS_PATH);
    bool atItsPlace = false;
    if (!root.empty()) {
        // The closing slash keeps a sibling directory from matching: with the root "/rec", the
        // path "/rec2/A/A.ts" does not start with "/rec/". For "/rec/A/A.xml" the stream becomes
        // "/rec/A/A.ts" and, without the prefix, "A/A.ts".
        std::string prefix = root.back() == '/' ? root : root + "/";
        if (!withExtension(path, ".ts", &stream) || !startsWith(stream, prefix)) {
            ruda_debug_log("recorder: sidecar %s lies outside the recordings path; skipped", path.c_str());
            return RUDA_ERROR;
        }
        stream = cut(stream.c_str() + prefix.size());
        // "<recordings path>/NAME/NAME.xml", where the recorder writes it.
        atItsPlace = recorder::isRecordingName(base.c_str()) && stream == base + "/" + base + ".ts";
    }
    Descriptor directory(open(directoryPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (directory.get() < 0) {
        // Taken before lstat, which may overwrite errno. The lstat is needed because the error of
        // the failed open does not reliably say that the directory was a link.
        const char* why = std::strerror(errno);
        struct stat link {};
        if (lstat(directoryPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            why = "a link, not followed";
        ruda_debug_log("recorder: the directory of sidecar %s cannot be opened (%s); skipped", path.c_str(), why);
        return RUDA_ERROR;
    }
    int result = importAt(db, directory.get(), directoryPath, base, stream, atItsPlace);
    if (result == RUDA_ERROR_NOT_FOUND)
        ruda_debug_log("recorder: sidecar %s does not exist", path.c_str());
    // Callers see just two results; a missing sidecar is an error here because the path was asked
    // for by name.
    return result == RUDA_OK ? RUDA_OK : RUDA_ERROR;
}

// Recordings lie one level down, each in a directory of its own name
// ("NAME/NAME.ts" beside "NAME/NAME.xml"): only those places are read. Links
// are not followed, no directory is entered twice, and the search stops at
// its time limit or when the recorder closes.
void searchRecordings(ruda_db_t* db, const std::string& root, const int32_t* closing)
{
    Descriptor rootDirectory(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // fdopendir takes over the descriptor it is given, and closedir closes it. The duplicate
    // leaves rootDirectory usable for the openat and fstatat calls in the loop.
    DIR* listing = rootDirectory.get() >= 0 ? fdopendir(dup(rootDirectory.get())) : nullptr;
    if (!listing) {
        ruda_debug_log("recorder: the recordings path %s cannot be read: %s", root.c_str(), std::strerror(errno));
        return;
    }
    // The steady clock is not moved by changes to the system time. The limit is tested between
    // entries, so an entry already begun is finished even if it runs past the limit.
    const auto deadline = std::chrono::steady_clock::now() + kSearchTime;
    std::set<std::pair<dev_t, ino_t>> searched;
    while (const dirent* entry = readdir(listing)) {
        // The flag is optional: ruda_recorder_build_database passes null, and then only the time
        // limit can end the search early.
        if (closing && __atomic_load_n(closing, __ATOMIC_ACQUIRE)) {
            ruda_debug_log("recorder: the sidecar search stopped for the close");
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ruda_debug_log("recorder: the sidecar search of %s stopped after %lld s; the recordings not yet "
                           "found are listed at the next start",
                           root.c_str(), static_cast<long long>(kSearchTime.count()));
            break;
        }
        if (!recorder::isRecordingName(entry->d_name))
            continue;
        Descriptor directory(
            openat(rootDirectory.get(), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat status {};
        if (directory.get() < 0) {
            struct stat link {};
            if (fstatat(rootDirectory.get(), entry->d_name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode))
                ruda_debug_log("recorder: %s/%s is a link; not followed", root.c_str(), entry->d_name);
            continue;
        }
        // Device and inode identify a directory whatever its name; insert reports false for a pair
        // already in the set, and that directory is skipped.
        if (fstat(directory.get(), &status) != 0 || !searched.insert({status.st_dev, status.st_ino}).second)
            continue;
        std::string base = entry->d_name;
        char relative[recorder::kPathSize];
        // snprintf returns the length the full text needs, so a result at or above the buffer size
        // means the path was cut short. Such an entry is skipped, as a shortened path would name
        // the wrong file.
        if (std::snprintf(relative, sizeof relative, "%s/%s.ts", base.c_str(), base.c_str()) >=
            static_cast<int>(sizeof relative))
            continue;
        ruda_file_legalize_filename(relative, sizeof relative, 1);
        // The result is ignored on purpose: one bad sidecar must not end the search, and importAt
        // has logged it. A recording without a sidecar is passed over silently.
        importAt(db, directory.get(), root + "/" + base, base, cut(relative), true);
    }
    closedir(listing);
}

}

namespace recorder {

// Reports an error only for a missing database or an unset recordings path. A search that stopped
// early or skipped sidecars still gives RUDA_OK, so success does not mean that every recording was
// imported.
int buildDatabase(ruda_db_t* database, const int32_t* closing)
{
    std::string root = managerProperty(VELK_PROPERTY_RECORDINGS_PATH);
    if (!database || root.empty())
        return RUDA_ERROR;
    if (ruda_file_exists(root.c_str()) == RUDA_OK) // nothing recorded yet otherwise
        searchRecordings(database, root, closing);
    return RUDA_OK;
}

}

extern "C" {

int ruda_recorder_export_recording_to_xml(ruda_db_t* database, uint32_t handle)
{
    if (!database)
        return RUDA_ERROR;
    recorder_db::RecordingRow row;
    // A row without a name is not exported, since readSidecar would reject the resulting file;
    // without a filename there is no place to put the sidecar.
    if (recorder_db::readRecording(database, handle, &row) != RUDA_OK || row.name.empty() || row.filename.empty())
        return RUDA_ERROR;
    std::string root = recorder::managerProperty(VELK_PROPERTY_RECORDINGS_PATH);
    std::string stream;
    std::string sidecar;
    // The sidecar's path comes from the stream's: the absolute path with its extension replaced by
    // ".xml", which puts the two files side by side as the import expects.
    if (root.empty() || !recorder::absolutePath(row.filename, &stream) || !withExtension(stream, ".xml", &sidecar))
        return RUDA_ERROR;
    if (ruda_file_path_create(sidecar.c_str()) != RUDA_OK)
        return RUDA_ERROR;
    return writeFile(sidecar, sidecarText(database, row, handle)) ? RUDA_OK : RUDA_ERROR;
}

int ruda_recorder_import_recording_from_xml(ruda_db_t* database, const char* path)
{
    if (!database || !path)
        return RUDA_ERROR;
    return import(database, path);
}

int ruda_recorder_build_database(ruda_db_t* database)
{
    return recorder::buildDatabase(database, nullptr);
}

}
