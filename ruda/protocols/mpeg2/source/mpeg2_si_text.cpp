#include "mpeg2_si_text.h"

#include <cstring>
#include <vector>

#include "ruda_debug.h"
#include "ruda_mem.h"
#include "ruda_string.h"

namespace {

const char* const kDefaultCharset = "ISO 8859-15";

const char* const kOneByteSelectors[] = {"ISO 8859-5",  "ISO 8859-6",  "ISO 8859-7",  "ISO 8859-8",  "ISO 8859-9",
                                         "ISO 8859-10", "ISO 8859-11", "ISO 8859-12", "ISO 8859-13", "ISO 8859-14"};

const char* const kIso8859[] = {"ISO 8859-1",  "ISO 8859-2",  "ISO 8859-3",  "ISO 8859-4",  "ISO 8859-5",
                                "ISO 8859-6",  "ISO 8859-7",  "ISO 8859-8",  "ISO 8859-9",  "ISO 8859-10",
                                "ISO 8859-11", "ISO 8859-12", "ISO 8859-13", "ISO 8859-14", "ISO 8859-15"};

bool isSingleByteControl(uint8_t byte)
{
    // 0x0A, 0x0E, 0x0F, 0x86, 0x87 and 0x8A: one test for the bytes of text.
    if ((byte & 0x70) != 0)
        return false;
    return byte == 0x0A || byte == 0x0E || byte == 0x0F || byte == 0x86 || byte == 0x87 || byte == 0x8A;
}

// Two-byte texts carry their control codes as the pairs E0 86, E0 87 (emphasis)
// and E0 8A (line break).
size_t cleanTwoByteText(uint8_t* bytes, size_t length)
{
    size_t out = 1;
    size_t in = 1;
    while (in + 1 < length) {
        uint8_t high = bytes[in], low = bytes[in + 1];
        in += 2;
        if (high == 0xE0 && (low == 0x86 || low == 0x87))
            continue;
        if (high == 0xE0 && low == 0x8A) {
            high = 0x00;
            low = 0x0A;
        }
        bytes[out++] = high;
        bytes[out++] = low;
    }
    while (in < length)
        bytes[out++] = bytes[in++];
    return out;
}

// In UTF-8 the bytes 0x86, 0x87 and 0x8A are parts of characters (Ç is C3 87,
// Ê is C3 8A); there the codes are the characters U+E086, U+E087 and U+E08A.
size_t cleanUtf8Text(uint8_t* bytes, size_t length)
{
    size_t out = 1;
    for (size_t in = 1; in < length;) {
        if (bytes[in] == 0x0A || bytes[in] == 0x0E || bytes[in] == 0x0F) {
            in++;
            continue;
        }
        if (in + 2 < length && bytes[in] == 0xEE && bytes[in + 1] == 0x82 &&
            (bytes[in + 2] == 0x86 || bytes[in + 2] == 0x87 || bytes[in + 2] == 0x8A)) {
            in += 3;
            continue;
        }
        bytes[out++] = bytes[in++];
    }
    return out;
}

size_t cleanSingleByteText(uint8_t* bytes, size_t length, size_t from)
{
    // Most texts hold no control code: nothing moves until the first one.
    size_t in = from;
    while (in < length && !isSingleByteControl(bytes[in]))
        ++in;
    size_t out = in;
    for (; in < length; ++in) {
        if (!isSingleByteControl(bytes[in]))
            bytes[out++] = bytes[in];
    }
    return out;
}

// Drops the text's control codes in place; gives the length kept.
size_t removeControlCodes(uint8_t* bytes, size_t size)
{
    if (size == 0)
        return 0;
    if (bytes[0] == 0x14 || bytes[0] == 0x11)
        return cleanTwoByteText(bytes, size);
    if (bytes[0] == 0x15)
        return cleanUtf8Text(bytes, size);
    if (size >= 3 && bytes[0] == 0x10 && bytes[1] == 0x00)
        // The third selector byte names the set (0x0E, 0x0F for ISO 8859-14
        // and -15) and is no control code.
        return cleanSingleByteText(bytes, size, 3);
    return cleanSingleByteText(bytes, size, 0);
}

// Drops C0 and C1 control characters and DEL from UTF-8 text, in place; a
// text with lines keeps them as line feeds and its tabs as blanks.
void removeControlCharacters(char* text, bool keepLines)
{
    if (!text)
        return;
    auto* in = reinterpret_cast<uint8_t*>(text);
    uint8_t* out = in;
    for (; *in; ++in) {
        // C1 controls are U+0080..U+009F, the UTF-8 pairs C2 80 to C2 9F.
        if (in[0] == 0xC2 && in[1] >= 0x80 && in[1] <= 0x9F) {
            ++in;
            continue;
        }
        if (keepLines && *in == '\r') {
            if (in[1] == '\n')
                ++in;
            *out++ = '\n';
            continue;
        }
        if (keepLines && (*in == '\n' || *in == '\t')) {
            *out++ = *in == '\t' ? ' ' : '\n';
            continue;
        }
        if (*in < 0x20 || *in == 0x7F)
            continue;
        *out++ = *in;
    }
    *out = 0;
}

}

extern "C" {

const char* ruda_mpeg2_detect_char_encoding(const uint8_t* text, size_t length)
{
    if (!text || length == 0)
        return kDefaultCharset;
    uint8_t first = text[0];
    if (first >= 0x01 && first <= 0x0A)
        return kOneByteSelectors[first - 1];
    switch (first) {
    case 0x10:
        if (length >= 3 && text[1] == 0x00 && text[2] >= 1 && text[2] <= 15)
            return kIso8859[text[2] - 1];
        return kDefaultCharset;
    case 0x11: return "ISO 10646-1";
    case 0x12: return "KSX1001-2004";
    case 0x13: return "GB-2312-1980";
    case 0x14: return "UTF16-BE";
    case 0x15: return "UTF-8";
    default: return kDefaultCharset;
    }
}

uint8_t* ruda_mpeg2_remove_emphasis(uint8_t* bytes, int* length)
{
    if (!bytes || !length || *length < 0)
        return nullptr;
    size_t size = static_cast<size_t>(*length);
    size_t kept = removeControlCodes(bytes, size);
    auto* copy = static_cast<uint8_t*>(ruda_mem_calloc(2 * size + 1001));
    if (copy)
        std::memcpy(copy, bytes, kept);
    *length = static_cast<int>(kept);
    return copy;
}

char* ruda_mpeg2_text_to_utf8(const uint8_t* bytes, size_t length)
{
    std::vector<uint8_t> work(bytes, bytes + (bytes ? length : 0));
    size_t cleanedLength = removeControlCodes(work.data(), work.size());
    char* utf8 = nullptr;
    if (cleanedLength > 0) {
        const char* charset = ruda_mpeg2_detect_char_encoding(work.data(), cleanedLength);
        if (ruda_string_to_utf8(charset, work.data(), cleanedLength, &utf8) != RUDA_OK) {
            ruda_debug_log("sitables: a text in %s could not be converted", charset);
            utf8 = nullptr;
        }
    }
    if (!utf8)
        utf8 = static_cast<char*>(ruda_mem_calloc(1));
    return utf8;
}

void ruda_mpeg2_remove_control_characters(char* text)
{
    removeControlCharacters(text, false);
}

void ruda_mpeg2_clean_description(char* text)
{
    removeControlCharacters(text, true);
}

char* ruda_mpeg2_name_to_utf8(const uint8_t* bytes, size_t length)
{
    char* name = ruda_mpeg2_text_to_utf8(bytes, length);
    ruda_mpeg2_remove_control_characters(name);
    return name;
}

}
