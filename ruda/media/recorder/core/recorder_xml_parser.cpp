#include "recorder_xml_parser.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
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

constexpr size_t kTextLimit = 255;
// A sidecar holds a few texts of at most 255 characters, a description and
// the feed rows: a few kilobytes.
constexpr off_t kSidecarLimit = 64 * 1024;
// Recordings lie one level down; links may loop, so the walk stops somewhere.
constexpr int kDeepestSearch = 16;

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
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    *out = path.substr(0, dot) + extension;
    return true;
}

std::string cut(const char* text)
{
    std::string value(text ? text : "");
    if (value.size() > kTextLimit) {
        size_t length = kTextLimit;
        while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80)
            length--;
        value.resize(length);
    }
    return value;
}

int number(ruda_xml_element* element, const char* name)
{
    return static_cast<int>(std::strtol(ruda_xml_child_text(element, name), nullptr, 10));
}

unsigned unsignedNumber(ruda_xml_element* element, const char* name)
{
    return static_cast<unsigned>(std::strtoul(ruda_xml_child_text(element, name), nullptr, 10));
}

std::string sidecarText(ruda_db_t* db, const recorder_db::RecordingRow& row, unsigned handle)
{
    char line[512];
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<recording>\n";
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
    std::string temporary = path + ".tmp";
    ruda_file_t file{};
    if (ruda_file_open(&file, temporary.c_str(), "w") != RUDA_OK)
        return false;
    bool written = ruda_file_write(&file, text.data(), text.size()) == RUDA_OK;
    written = ruda_file_close(&file) == RUDA_OK && written;
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ruda_debug_log("recorder: cannot move the sidecar %s into place", path.c_str());
        written = false;
    }
    if (!written)
        ruda_file_remove(temporary.c_str());
    return written;
}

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
    if (ruda_db_executef(db, "SELECT service_name, name FROM recording WHERE start_time = '%d' ORDER BY id;", &result,
                         row.start) == RUDA_OK) {
        while (!present && ruda_db_result_next_row(result) == RUDA_OK) {
            const char* service = nullptr;
            const char* name = nullptr;
            ruda_db_result_get_str(result, "service_name", &service);
            ruda_db_result_get_str(result, "name", &name);
            if (!serviceSeen && startsWith(service ? service : "", row.serviceName))
                serviceSeen = true;
            if (serviceSeen && startsWith(name ? name : "", row.name))
                present = true;
        }
    }
    ruda_db_result_free(result);
    return present;
}

// A sidecar that cannot be read is moved out of the way, to be looked at by
// a person, and is not read again at every start.
int setAside(const std::string& path, const char* why)
{
    std::string aside = path + ".damaged";
    if (std::rename(path.c_str(), aside.c_str()) == 0)
        ruda_debug_log("recorder: sidecar %s %s; kept as %s", path.c_str(), why, aside.c_str());
    else
        ruda_debug_log("recorder: sidecar %s %s; it cannot be kept aside: %s", path.c_str(), why,
                       std::strerror(errno));
    return RUDA_ERROR;
}

int import(ruda_db_t* db, const std::string& path)
{
    struct stat file {};
    if (stat(path.c_str(), &file) == 0 && file.st_size > kSidecarLimit)
        return setAside(path, "is larger than a sidecar can be");
    ruda_xml_document* document = nullptr;
    if (ruda_xml_load_file(path.c_str(), &document) != RUDA_OK)
        return setAside(path, "is not readable XML");
    recorder_db::RecordingRow row;
    std::string root = recorder::managerProperty(VELK_PROPERTY_RECORDINGS_PATH);
    if (!root.empty()) {
        std::string stream;
        if (!withExtension(path, ".ts", &stream)) {
            ruda_xml_release_document(document);
            return RUDA_ERROR;
        }
        std::string prefix = root.back() == '/' ? root : root + "/";
        if (!startsWith(stream, prefix)) {
            ruda_debug_log("recorder: sidecar %s lies outside the recordings path; skipped", path.c_str());
            ruda_xml_release_document(document);
            return RUDA_ERROR;
        }
        row.filename = cut(stream.c_str() + prefix.size());
    }

    ruda_xml_element* recording = ruda_xml_root(document);
    if (recording && std::strcmp(ruda_xml_name(recording), "recording") == 0) {
        row.protocol = number(recording, "protocol");
        row.serviceName = cut(ruda_xml_child_text(recording, "service_name"));
        row.alarm = number(recording, "activation_alarm_sec");
        row.start = number(recording, "start_time");
        row.end = number(recording, "end_time");
        row.name = cut(ruda_xml_child_text(recording, "name"));
        row.isRecording = unsignedNumber(recording, "is_recording");
    }
    row.charEncoding = "UTF-8";
    row.isTimer = 0;

    bool hasExtra = false;
    recorder_db::ExtraInfoRow extra;
    if (ruda_xml_element* element = ruda_xml_find(document, "extra_info"); element && ruda_xml_first_child(element, nullptr)) {
        hasExtra = true;
        extra.start = number(element, "start_time");
        extra.end = number(element, "end_time");
        extra.isFree = unsignedNumber(element, "is_free");
        extra.isProtected = unsignedNumber(element, "is_protected");
        extra.parentalRating = cut(ruda_xml_child_text(element, "parental_rating"));
        extra.channelNumber = unsignedNumber(element, "logical_channel_number");
    }
    bool hasEvent = false;
    recorder_db::EventRow event;
    if (ruda_xml_element* element = ruda_xml_find(document, "event"); element && ruda_xml_first_child(element, nullptr)) {
        hasEvent = true;
        event.language = cut(ruda_xml_child_text(element, "language_code"));
        event.name = cut(ruda_xml_child_text(element, "name"));
        event.description = cut(ruda_xml_child_text(element, "description"));
    }
    std::vector<recorder_db::FeedRow> feeds;
    if (ruda_xml_element* element = ruda_xml_find(document, "feeds")) {
        for (ruda_xml_element* feed = ruda_xml_first_child(element, "feed"); feed;
             feed = ruda_xml_next_sibling(feed, "feed")) {
            feeds.push_back({0, unsignedNumber(feed, "stream_type"), unsignedNumber(feed, "stream_id"),
                             cut(ruda_xml_child_text(feed, "language_code"))});
        }
    }
    ruda_xml_release_document(document);

    if (row.name.empty())
        return setAside(path, "names no recording");
    if (alreadyPresent(db, row))
        return RUDA_OK;
    if (recorder_db::newHandle(db, &row.handle) != RUDA_OK || recorder_db::insertRecording(db, row) != RUDA_OK)
        return RUDA_ERROR;
    int status = RUDA_OK;
    if (hasExtra)
        status |= recorder_db::insertExtraInfo(db, row.handle, extra);
    if (hasEvent)
        status |= recorder_db::insertEvent(db, row.handle, event);
    if (!feeds.empty())
        status |= recorder_db::addFeeds(db, row.handle, feeds);
    return status == RUDA_OK ? RUDA_OK : RUDA_ERROR;
}

bool endsWithXml(const char* name)
{
    size_t length = std::strlen(name);
    return length >= 4 && std::strcmp(name + length - 4, ".xml") == 0;
}

void searchDirectory(ruda_db_t* db, const std::string& directory, int depth)
{
    // Files first, then the directories below.
    for (int pass = 0; pass < 2; ++pass) {
        ruda_file_directory_entry_t entry{};
        int status = RUDA_OK;
        while ((status = ruda_file_directory_read(directory.c_str(), &entry)) == RUDA_OK) {
            char path[recorder::kPathSize];
            if (ruda_file_path_join(path, sizeof path, directory.c_str(), entry.name, 0) != RUDA_OK)
                continue;
            ruda_file_legalize_filename(path, sizeof path, 1);
            if (pass == 0 && entry.type == RUDA_FILE_ENTRY_FILE && endsWithXml(entry.name))
                import(db, path);
            else if (pass == 1 && entry.type == RUDA_FILE_ENTRY_DIRECTORY && entry.name[0] != '.' &&
                     depth < kDeepestSearch)
                searchDirectory(db, path, depth + 1);
        }
        ruda_file_directory_close(&entry);
        if (status == RUDA_ERROR)
            return; // unreadable, logged once
    }
}

}

extern "C" {

int ruda_recorder_export_recording_to_xml(ruda_db_t* database, uint32_t handle)
{
    if (!database)
        return RUDA_ERROR;
    recorder_db::RecordingRow row;
    if (recorder_db::readRecording(database, handle, &row) != RUDA_OK || row.name.empty() || row.filename.empty())
        return RUDA_ERROR;
    std::string root = recorder::managerProperty(VELK_PROPERTY_RECORDINGS_PATH);
    std::string stream;
    std::string sidecar;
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
    std::string root = recorder::managerProperty(VELK_PROPERTY_RECORDINGS_PATH);
    if (!database || root.empty())
        return RUDA_ERROR;
    if (ruda_file_exists(root.c_str()) == RUDA_OK) // nothing recorded yet otherwise
        searchDirectory(database, root, 0);
    return RUDA_OK;
}

}
