/*
 * Loads XML through TinyXML, offers a C interface for walking the resulting tree, and escapes text
 * for writing. Both loaders run ruda_xml_check on the bytes before parsing and share finishLoad,
 * which hands over the document or deletes it. Elements and the strings read from them belong to
 * the document and end with its release. Escaping first drops what XML cannot hold, then encodes
 * markup and fragile whitespace. The UTF-8 decoder serves both the escaping and the public check.
 */
#include "ruda_xml.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <tinyxml.h>

#include "ruda_debug.h"
#include "ruda_mem.h"

// The handles are TinyXML's own objects, seen through opaque C types.
struct ruda_xml_document {
    TiXmlDocument document;
};

namespace {

// Only changes the pointer's type, as wrap does in the other direction; null stays null, which
// lets lookups pass a missing element straight through.
TiXmlElement* native(ruda_xml_element* element)
{
    return reinterpret_cast<TiXmlElement*>(element);
}

ruda_xml_element* wrap(TiXmlElement* element)
{
    return reinterpret_cast<ruda_xml_element*>(element);
}

// Searches depth first, in document order: the element, what is inside it, then its next siblings.
// In <r><a><x/></a><x/></r> a search for x finds the one inside a. Recursion goes as deep as the
// elements nest, while siblings are handled by the loop.
TiXmlElement* findIn(TiXmlElement* element, const char* name)
{
    for (; element; element = element->NextSiblingElement()) {
        if (std::strcmp(element->Value(), name) == 0)
            return element;
        if (TiXmlElement* inside = findIn(element->FirstChildElement(), name))
            return inside;
    }
    return nullptr;
}

// Takes ownership of made. On failure *document is left as it is, so the loaders set it to null
// beforehand.
int finishLoad(ruda_xml_document* made, bool loaded, const char* what, ruda_xml_document** document)
{
    if (!loaded) {
        // Logged before the delete, because the error text is read from the document.
        ruda_debug_log("ruda_xml: %s: %s (line %d)", what, made->document.ErrorDesc(), made->document.ErrorRow());
        delete made;
        return RUDA_ERROR;
    }
    *document = made;
    return RUDA_OK;
}

// Line ends as TinyXML's own file loading leaves them: CR LF and a lone CR
// become LF.
std::string withUnixLineEnds(const std::string& bytes)
{
    // A CR before an LF is dropped because the LF itself follows; any other CR, including one at
    // the very end, is replaced. "a\r\nb\rc" becomes "a\nb\nc".
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r')
            out += bytes[i];
        else if (i + 1 == bytes.size() || bytes[i + 1] != '\n')
            out += '\n';
    }
    return out;
}

// A character XML 1.0 can hold, even as a reference.
bool xmlCharacter(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the well-formed UTF-8 sequence at text[i] (no overlong form,
// surrogate or value beyond U+10FFFF) and its value; 0 when there is none.
size_t utf8Sequence(const std::string& text, size_t i, uint32_t* value)
{
    auto byte = [&text](size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char lead = byte(i);
    // Continuation bytes cannot lead a sequence, nor can C0 and C1, which would only start
    // overlong forms, or anything from F5 up, which lies beyond U+10FFFF.
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    // i must be below the size, or the unsigned subtraction would wrap; the callers' loops ensure
    // it.
    if (length == 0 || text.size() - i < length)
        return 0;
    // Keeps the payload bits of the lead byte. For E2 82 AC the mask is 0x0F, leaving 2; the next
    // bytes make it 0x82 and then 0x20AC.
    uint32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // Smallest value each length may encode, indexed by length. E0 80 80 has the right shape but
    // decodes to 0, below 0x800, and is refused.
    static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    *value = c;
    return length;
}

// The text without what XML 1.0 cannot hold: control characters other than
// tab, line feed and carriage return (not even as references), U+FFFE,
// U+FFFF, and bytes that are no UTF-8. A standard parser rejects a document
// with any of them.
std::string xmlCharacters(const char* text)
{
    std::string in(text);
    std::string out;
    for (size_t i = 0; i < in.size();) {
        uint32_t c = 0;
        size_t length = utf8Sequence(in, i, &c);
        // Only one byte is skipped, so decoding picks up again at the next one: C3 28 loses the C3
        // and keeps the "(".
        if (length == 0) {
            ++i;
            continue;
        }
        if (xmlCharacter(c))
            out.append(in, i, length);
        i += length;
    }
    return out;
}

// Every '&' is escaped (TinyXML's own encoder lets "&#x..." through, which
// reads back as another character), and whitespace that TinyXML's reader
// would trim or condense becomes a character reference, so that element text
// reads back exactly as written (less what XML cannot hold).
std::string escapedText(const char* raw)
{
    // Filtered before the whitespace is judged, because removing a character can bring two spaces
    // together or put one at an end.
    std::string kept = xmlCharacters(raw);
    const char* text = kept.c_str();
    std::string out;
    size_t length = kept.size();
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Looks at the kept text, not the output, so a tab or line end that was written as a
        // reference still counts as a space before.
        bool afterSpace = i > 0 && (text[i - 1] == ' ' || static_cast<unsigned char>(text[i - 1]) < 0x20);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case ' ':
            // Only a single space between other characters survives the reader as it is. "a  b"
            // becomes "a &#x20;b", and a leading or trailing space becomes a reference too.
            if (i == 0 || i + 1 == length || afterSpace)
                out += "&#x20;";
            else
                out += ' ';
            break;
        default:
            // After the filter only tab, line feed and carriage return get here. A reference such
            // as "&#x0A;" takes 7 bytes with its terminator, so it fits.
            if (c < 0x20) {
                char reference[8];
                std::snprintf(reference, sizeof reference, "&#x%02X;", c);
                out += reference;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

}

extern "C" {

// Tests the encoding only: control characters and NUL bytes within length pass, although XML may
// not allow them. Null bytes are accepted only with length 0.
int ruda_xml_is_utf8(const char* bytes, size_t length)
{
    if (!bytes)
        return length == 0;
    std::string text(bytes, length);
    for (size_t i = 0; i < text.size();) {
        uint32_t c = 0;
        size_t step = utf8Sequence(text, i, &c);
        if (step == 0)
            return 0;
        i += step;
    }
    return 1;
}

int ruda_xml_load_file(const char* path, ruda_xml_document** document)
{
    if (!document)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *document = nullptr;
    if (!path)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // Read once, with a bound: what is checked is what is parsed.
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        ruda_debug_log("ruda_xml: cannot open %s", path);
        return RUDA_ERROR;
    }
    std::string bytes;
    char chunk[4096];
    size_t got = 0;
    // The size is tested before each read, so a huge file is not read whole; at most one chunk is
    // held beyond the limit, which leaves the excess visible in the size passed to ruda_xml_check.
    while (bytes.size() <= RUDA_XML_MAX_SIZE && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    // fread returns 0 both at the end of the file and on an error; this tells them apart and must
    // come before fclose.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        ruda_debug_log("ruda_xml: cannot read %s", path);
        return RUDA_ERROR;
    }
    int checked = ruda_xml_check(bytes.data(), bytes.size(), path);
    if (checked != RUDA_OK)
        return checked;
    auto* made = new ruda_xml_document;
    // The encoding is given as UTF-8 so that TinyXML does not have to work it out. The converted
    // temporary lives until Parse returns, and the document keeps its own copies.
    made->document.Parse(withUnixLineEnds(bytes).c_str(), nullptr, TIXML_ENCODING_UTF8);
    return finishLoad(made, !made->document.Error(), path, document);
}

int ruda_xml_load_string(const char* text, ruda_xml_document** document)
{
    if (!document)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *document = nullptr;
    if (!text)
        return RUDA_ERROR_INVALID_ARGUMENT;
    int checked = ruda_xml_check(text, std::strlen(text), nullptr);
    if (checked != RUDA_OK)
        return checked;
    auto* made = new ruda_xml_document;
    made->document.Parse(text, nullptr, TIXML_ENCODING_UTF8);
    return finishLoad(made, !made->document.Error(), "text", document);
}

// Invalidates every element and string obtained from the document; null is allowed.
void ruda_xml_release_document(ruda_xml_document* document)
{
    delete document;
}

ruda_xml_element* ruda_xml_root(ruda_xml_document* document)
{
    return document ? wrap(document->document.RootElement()) : nullptr;
}

// Returns the first match in document order at any depth, and the root itself can be that match.
ruda_xml_element* ruda_xml_find(ruda_xml_document* document, const char* name)
{
    if (!document || !name)
        return nullptr;
    return wrap(findIn(document->document.FirstChildElement(), name));
}

// Looks at direct children only; a null name takes the first child element whatever it is called.
ruda_xml_element* ruda_xml_first_child(ruda_xml_element* element, const char* name)
{
    if (!element)
        return nullptr;
    return wrap(name ? native(element)->FirstChildElement(name) : native(element)->FirstChildElement());
}

ruda_xml_element* ruda_xml_next_sibling(ruda_xml_element* element, const char* name)
{
    if (!element)
        return nullptr;
    return wrap(name ? native(element)->NextSiblingElement(name) : native(element)->NextSiblingElement());
}

const char* ruda_xml_name(ruda_xml_element* element)
{
    return element ? native(element)->Value() : "";
}

// GetText gives text only when the element's first child is text, so <a><b/>t</a> yields an empty
// string. The result is never null.
const char* ruda_xml_text(ruda_xml_element* element)
{
    const char* text = element ? native(element)->GetText() : nullptr;
    return text ? text : "";
}

// Null means the attribute is missing, which keeps it distinct from one that is present but empty.
const char* ruda_xml_attribute(ruda_xml_element* element, const char* name)
{
    if (!element || !name)
        return nullptr;
    return native(element)->Attribute(name);
}

// A null element or a missing child passes through as null and ends as an empty string, so callers
// cannot tell a missing child from an empty one.
const char* ruda_xml_child_text(ruda_xml_element* element, const char* name)
{
    return ruda_xml_text(ruda_xml_first_child(element, name));
}

int ruda_xml_escape(const char* text, char** escaped)
{
    if (!escaped)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *escaped = nullptr;
    if (!text)
        return RUDA_ERROR_INVALID_ARGUMENT;
    std::string out = escapedText(text);
    // One byte more than the text for the terminator, which the memcpy below does not write, so it
    // relies on zeroed memory. The caller owns the copy.
    auto* copy = static_cast<char*>(ruda_mem_calloc(out.size() + 1));
    if (!copy)
        return RUDA_ERROR_NO_MEMORY;
    std::memcpy(copy, out.data(), out.size());
    *escaped = copy;
    return RUDA_OK;
}

}
