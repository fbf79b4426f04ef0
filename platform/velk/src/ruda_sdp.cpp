/*
 * Parses a session description into a list of attributes and a list of media, then lets the caller
 * step through them. A load splits the text into lines, skips those it cannot read and refuses the
 * whole text when a checked number is out of range. The document owns the parsed content and a
 * cursor over the attributes: the cursor starts before the first one, ruda_sdp_descriptor_next()
 * advances it, and the attribute calls work on the one it stands on. Media are looked up by kind
 * and index without regard to the cursor.
 */
#include "ruda_sdp.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ruda_debug.h"

struct ruda_sdp_content {
    struct Descriptor {
        int mediaKind;
        std::string attribute;
    };
    struct Medium {
        int kind;
        unsigned port;
        std::string address; // empty: the session's
    };
    std::vector<Descriptor> descriptors;
    std::vector<Medium> media;
    std::string sessionAddress;
};

namespace {

int mediaKindOf(const std::string& name)
{
    if (name == "video")
        return RUDA_SDP_MEDIA_VIDEO;
    if (name == "audio")
        return RUDA_SDP_MEDIA_AUDIO;
    return RUDA_SDP_MEDIA_OTHER;
}

// Runs of spaces separate words and give no empty ones: "96  H264" gives "96" and "H264". Only a
// space counts; a tab stays part of its word.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> found;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ')
            at++;
        size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        if (end > at)
            found.push_back(text.substr(at, end - at));
        at = end;
    }
    return found;
}

// "IN IP4 224.2.36.42/127" gives "224.2.36.42"; false for anything else.
bool connectionAddress(const std::string& text, std::string* address)
{
    std::vector<std::string> parts = words(text);
    if (parts.size() < 3 || parts[0] != "IN" || (parts[1] != "IP4" && parts[1] != "IP6"))
        return false;
    *address = parts[2].substr(0, parts[2].find('/'));
    return !address->empty();
}

// A decimal number, a sign allowed so that "-5" reads as the number it is.
bool wholeNumber(const std::string& text, long long* value)
{
    // At most 18 characters keep strtoll() within long long, so the result needs no overflow
    // check. Longer input counts as no number.
    if (text.empty() || text.size() > 18)
        return false;
    size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (at == text.size())
        return false;
    for (size_t i = at; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    *value = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

// Empty when the number lies within low..high, else what is wrong with it.
std::string outOfRange(const char* what, const std::string& text, long long low, long long high)
{
    long long value = 0;
    if (wholeNumber(text, &value) && value >= low && value <= high)
        return std::string();
    return std::string(what) + " \"" + text.substr(0, 24) + "\" is not a number from " + std::to_string(low) + " to " +
           std::to_string(high);
}

// kUnreadable costs only the line, kOutOfRange the whole description.
enum class Reading { kRead, kUnreadable, kOutOfRange };

// "video 49170/2 RTP/AVP 31" gives kind and port. A port that is no number
// makes the line unreadable; a number out of range, or a payload type of an
// RTP profile that is none from 0 to 127, sets *fault.
Reading mediaLine(const std::string& text, ruda_sdp_content::Medium* medium, std::string* fault)
{
    std::vector<std::string> parts = words(text);
    if (parts.size() < 3)
        return Reading::kUnreadable;
    const std::string& ports = parts[1];
    size_t slash = ports.find('/');
    std::string port = ports.substr(0, slash);
    std::string count = slash == std::string::npos ? "1" : ports.substr(slash + 1);
    long long value = 0, number = 0;
    if (!wholeNumber(port, &value) || !wholeNumber(count, &number))
        return Reading::kUnreadable;
    *fault = outOfRange("port", port, 0, 65535);
    // Ports are taken in pairs from the first one, and the last pair has to start within 65535.
    // For 49170 that allows (65535 - 49170) / 2 + 1 = 8183 pairs, the last starting at 65534.
    if (fault->empty())
        *fault = outOfRange("number of ports", count, 1, (65535 - value) / 2 + 1);
    // The first three words are medium, ports and protocol; the formats after them are checked as
    // payload types only for a protocol containing "RTP/". Another protocol may name its formats
    // with any words.
    for (size_t i = 3; fault->empty() && i < parts.size() && parts[2].find("RTP/") != std::string::npos; ++i) {
        if (!wholeNumber(parts[i], &number))
            return Reading::kUnreadable;
        *fault = outOfRange("payload type", parts[i], 0, 127);
    }
    if (!fault->empty())
        return Reading::kOutOfRange;
    medium->kind = mediaKindOf(parts[0]);
    medium->port = static_cast<unsigned>(value);
    return Reading::kRead;
}

// A number that starts an "rtpmap" or "fmtp" attribute must be a payload
// type; empty when it is, or for any other attribute. What is no number at
// all the attribute's own reading refuses.
std::string attributeFault(const std::string& attribute)
{
    size_t colon = attribute.find(':');
    std::string name = attribute.substr(0, colon);
    if (colon == std::string::npos || (name != "rtpmap" && name != "fmtp"))
        return std::string();
    std::vector<std::string> parts = words(attribute.substr(colon + 1));
    long long value = 0;
    // "rtpmap:200 H264/90000" gives a fault, which refuses the description; "rtpmap:abc" gives
    // none here and fails later in ruda_sdp_attribute_get_rtpmap_info().
    if (parts.empty() || !wholeNumber(parts[0], &value))
        return std::string();
    return outOfRange((name + " payload type").c_str(), parts[0], 0, 127);
}

int copyText(const std::string& text, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // One byte is kept for the terminator: "audio" fits a buffer of 6, while a buffer of 5 gets
    // "audi" and RUDA_ERROR_TOO_LONG.
    size_t count = text.size() < size ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return count == text.size() ? RUDA_OK : RUDA_ERROR_TOO_LONG;
}

// Null while the cursor stands before the first attribute (-1) or after the last (the count), so
// callers need only this one check.
const ruda_sdp_content::Descriptor* current(const ruda_sdp_document_t* document)
{
    if (!document || !document->content || document->position < 0 ||
        static_cast<size_t>(document->position) >= document->content->descriptors.size())
        return nullptr;
    return &document->content->descriptors[static_cast<size_t>(document->position)];
}

// Keeps the public fields in step with the cursor. The attribute pointer refers to a string in the
// content, which does not change after loading, so it holds until the document is loaded again or
// released.
void setPosition(ruda_sdp_document_t* document, int position)
{
    document->position = position;
    const ruda_sdp_content::Descriptor* descriptor = current(document);
    document->attribute = descriptor ? descriptor->attribute.c_str() : nullptr;
    document->media_kind = descriptor ? descriptor->mediaKind : RUDA_SDP_MEDIA_SESSION;
}

}

extern "C" {

int ruda_sdp_load_string(ruda_sdp_document_t* document, const char* text, size_t length)
{
    if (!document || (!text && length > 0))
        return RUDA_ERROR_INVALID_ARGUMENT;
    // Deletes what the document held before, so its content pointer must be null or from an
    // earlier load; a fresh document has to be zeroed first. The old content is gone even when the
    // new text is then refused.
    ruda_sdp_release_document(document);
    if (length > RUDA_SDP_MAX_SIZE) {
        ruda_debug_log("ruda_sdp: description of %zu bytes refused (at most %d)", length, RUDA_SDP_MAX_SIZE);
        return RUDA_ERROR_TOO_LONG;
    }
    auto* content = new ruda_sdp_content;
    int mediaKind = RUDA_SDP_MEDIA_SESSION;
    bool inMedium = false;
    size_t usable = 0, junk = 0, firstJunk = 0, lineNumber = 0;
    // The text need not be terminated; a zero byte within length ends it early.
    const std::string all(text ? text : "", text ? strnlen(text, length) : 0);
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(at, end - at);
        at = end + 1;
        lineNumber++;
        // Accepts both CRLF and bare LF line ends. Empty lines count neither as usable nor as
        // junk.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        // A line is one lower-case letter, '=' and a value. Others are counted and passed over;
        // only the first one's number is kept for the log.
        if (line.size() < 2 || line[1] != '=' || !std::islower(static_cast<unsigned char>(line[0]))) {
            if (junk++ == 0)
                firstJunk = lineNumber;
            continue;
        }
        std::string value = line.substr(2);
        bool understood = true;
        std::string fault;
        switch (line[0]) {
        case 'm': {
            ruda_sdp_content::Medium medium{};
            Reading reading = mediaLine(value, &medium, &fault);
            understood = reading == Reading::kRead;
            if (understood) {
                content->media.push_back(medium);
                mediaKind = medium.kind;
                inMedium = true;
            }
            break;
        }
        case 'c': {
            std::string address;
            understood = connectionAddress(value, &address);
            if (understood) {
                // Before the first media line an address applies to the whole session; after it,
                // to the latest medium alone.
                if (inMedium)
                    content->media.back().address = address;
                else
                    content->sessionAddress = address;
            }
            break;
        }
        case 'a':
            fault = attributeFault(value);
            content->descriptors.push_back({mediaKind, value});
            break;
        // Other types are not evaluated but count as usable, so "v=0" alone is enough for a load
        // to succeed.
        default:
            break;
        }
        // A value out of its range is no slip of the writer: nothing of such a
        // description is used.
        if (!fault.empty()) {
            ruda_debug_log("ruda_sdp: line %zu: %s; the description is refused", lineNumber, fault.c_str());
            delete content;
            return RUDA_ERROR;
        }
        if (understood) {
            usable++;
        } else if (junk++ == 0) {
            firstJunk = lineNumber;
        }
    }
    if (junk > 0)
        ruda_debug_log("ruda_sdp: %zu unreadable line(s) ignored, the first at line %zu", junk, firstJunk);
    if (usable == 0) {
        ruda_debug_log("ruda_sdp: no session description in %zu bytes", all.size());
        delete content;
        return RUDA_ERROR;
    }
    document->content = content;
    setPosition(document, -1);
    return RUDA_OK;
}

int ruda_sdp_load_file(ruda_sdp_document_t* document, const char* path)
{
    if (!document || !path)
        return RUDA_ERROR_INVALID_ARGUMENT;
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        ruda_debug_log("ruda_sdp: cannot open %s", path);
        return RUDA_ERROR_NOT_FOUND;
    }
    // One byte more than allowed is read, so that ruda_sdp_load_string() sees an oversized file as
    // too long instead of parsing its cut-off start.
    std::vector<char> text(RUDA_SDP_MAX_SIZE + 1);
    size_t length = std::fread(text.data(), 1, text.size(), file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        ruda_debug_log("ruda_sdp: cannot read %s", path);
        return RUDA_ERROR;
    }
    return ruda_sdp_load_string(document, text.data(), length);
}

int ruda_sdp_descriptor_next(ruda_sdp_document_t* document)
{
    if (!document || !document->content)
        return RUDA_ERROR_INVALID_ARGUMENT;
    size_t count = document->content->descriptors.size();
    // At the end the cursor parks on the count, so further calls keep returning
    // RUDA_ERROR_NOT_FOUND. With 2 attributes the positions run -1, 0, 1, 2.
    if (document->position + 1 >= static_cast<int>(count)) {
        setPosition(document, static_cast<int>(count));
        return RUDA_ERROR_NOT_FOUND;
    }
    setPosition(document, document->position + 1);
    return RUDA_OK;
}

int ruda_sdp_rewind(ruda_sdp_document_t* document)
{
    if (!document || !document->content)
        return RUDA_ERROR_INVALID_ARGUMENT;
    setPosition(document, -1);
    return RUDA_OK;
}

int ruda_sdp_attribute_is(ruda_sdp_document_t* document, const char* name)
{
    const ruda_sdp_content::Descriptor* descriptor = current(document);
    if (!descriptor || !name)
        return 0;
    const std::string& attribute = descriptor->attribute;
    // Compares the whole name before the colon: "rtpmap:96 H264/90000" matches "rtpmap" but not
    // "rtp". Without a colon find() gives npos and the whole attribute is the name.
    return attribute.compare(0, attribute.find(':'), name) == 0 ? 1 : 0;
}

int ruda_sdp_attribute_get_value(ruda_sdp_document_t* document, char* buffer, size_t size)
{
    const ruda_sdp_content::Descriptor* descriptor = current(document);
    if (!descriptor)
        return RUDA_ERROR_INVALID_ARGUMENT;
    size_t colon = descriptor->attribute.find(':');
    return copyText(colon == std::string::npos ? std::string() : descriptor->attribute.substr(colon + 1), buffer,
                    size);
}

int ruda_sdp_attribute_get_rtpmap_info(ruda_sdp_document_t* document, int* payload_type, char* encoding,
                                       size_t encoding_size, int* clock_rate)
{
    // The match also proves that the cursor stands on an attribute, so current() below is not
    // null.
    if (!ruda_sdp_attribute_is(document, "rtpmap") || !payload_type || !clock_rate)
        return RUDA_ERROR_INVALID_ARGUMENT;
    const std::string& attribute = current(document)->attribute;
    std::vector<std::string> parts = words(attribute.substr(attribute.find(':') + 1));
    if (parts.size() < 2)
        return RUDA_ERROR;
    char* end = nullptr;
    long type = std::strtol(parts[0].c_str(), &end, 10);
    if (*end != '\0' || type < 0 || type > 127)
        return RUDA_ERROR;
    // "96 H264/90000" gives type 96, encoding "H264" and clock rate 90000. A further part, as in
    // "L16/44100/2", may follow the rate and is ignored.
    const std::string& mapping = parts[1];
    size_t slash = mapping.find('/');
    if (slash == 0 || slash == std::string::npos)
        return RUDA_ERROR;
    long rate = std::strtol(mapping.c_str() + slash + 1, &end, 10);
    if ((*end != '\0' && *end != '/') || rate <= 0 || rate > 100000000)
        return RUDA_ERROR;
    // The encoding is copied first, because this step can still fail; the two numbers are set only
    // on full success.
    int result = copyText(mapping.substr(0, slash), encoding, encoding_size);
    if (result != RUDA_OK)
        return result;
    *payload_type = static_cast<int>(type);
    *clock_rate = static_cast<int>(rate);
    return RUDA_OK;
}

int ruda_sdp_get_media_info(ruda_sdp_document_t* document, int media_kind, char* address, size_t address_size,
                            char* port, size_t port_size, int index)
{
    if (!document || !document->content || index < 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    for (const ruda_sdp_content::Medium& medium : document->content->media) {
        // The order of the tests matters: index goes down only for media of the wanted kind with a
        // port other than 0, so index 1 means the second of those.
        if (medium.kind != media_kind || medium.port == 0 || index-- > 0)
            continue;
        const std::string& host = medium.address.empty() ? document->content->sessionAddress : medium.address;
        if (host.empty())
            return RUDA_ERROR;
        int result = copyText(host, address, address_size);
        if (result != RUDA_OK)
            return result;
        return copyText(std::to_string(medium.port), port, port_size);
    }
    return RUDA_ERROR_NOT_FOUND;
}

int ruda_sdp_release_document(ruda_sdp_document_t* document)
{
    if (!document)
        return RUDA_ERROR_INVALID_ARGUMENT;
    delete document->content;
    // The fields return to their state before a first load, so a second release deletes null,
    // which does nothing.
    document->content = nullptr;
    document->attribute = nullptr;
    document->media_kind = RUDA_SDP_MEDIA_SESSION;
    document->position = -1;
    return RUDA_OK;
}

}
