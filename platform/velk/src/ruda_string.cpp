#include "ruda_string.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>
#include <vector>

#include "ruda_debug.h"
#include "ruda_mem.h"

namespace {

// How a set is converted: by iconv, or here (ISO 8859-1 and -15, where
// every byte is a character).
enum class Conversion { Iconv, Latin1, Latin9 };

struct CharsetName {
    const char* broadcast;
    const char* iconv;
    Conversion conversion;
};

// The broadcast names for the selector bytes of DVB and ISDB text, and the
// names iconv knows them by; the default set of broadcast text first.
const CharsetName kCharsets[] = {
    {"ISO 8859-15", "ISO-8859-15", Conversion::Latin9},
    {"ISO 8859-1", "ISO-8859-1", Conversion::Latin1},
    {"ISO 8859-2", "ISO-8859-2", Conversion::Iconv},
    {"ISO 8859-3", "ISO-8859-3", Conversion::Iconv},
    {"ISO 8859-4", "ISO-8859-4", Conversion::Iconv},
    {"ISO 8859-5", "ISO-8859-5", Conversion::Iconv},
    {"ISO 8859-6", "ISO-8859-6", Conversion::Iconv},
    {"ISO 8859-7", "ISO-8859-7", Conversion::Iconv},
    {"ISO 8859-8", "ISO-8859-8", Conversion::Iconv},
    {"ISO 8859-9", "ISO-8859-9", Conversion::Iconv},
    {"ISO 8859-10", "ISO-8859-10", Conversion::Iconv},
    {"ISO 8859-11", "ISO-8859-11", Conversion::Iconv},
    {"ISO 8859-12", "ISO-8859-12", Conversion::Iconv},
    {"ISO 8859-13", "ISO-8859-13", Conversion::Iconv},
    {"ISO 8859-14", "ISO-8859-14", Conversion::Iconv},
    {"ISO 10646-1", "UCS-2BE", Conversion::Iconv},
    {"KSX1001-2004", "EUC-KR", Conversion::Iconv},
    {"GB-2312-1980", "GB2312", Conversion::Iconv},
    {"UTF16-BE", "UTF-16BE", Conversion::Iconv},
    {"UTF-8", "UTF-8", Conversion::Iconv},
};

const CharsetName* charsetNamed(const char* charset)
{
    for (const CharsetName& name : kCharsets) {
        if (std::strcmp(name.broadcast, charset) == 0)
            return &name;
    }
    return nullptr;
}

// The selector of a broadcast text: 0x10 0x00 n is three bytes, any other
// byte below 0x20 at the start is one.
size_t selectorLength(const uint8_t* bytes, size_t length)
{
    if (length == 0 || bytes[0] >= 0x20)
        return 0;
    if (bytes[0] == 0x10)
        return length < 3 ? length : 3;
    return 1;
}

// Opening a converter costs more than converting a title: each thread keeps
// the converters it opened, returned to their initial state before each use.
class Converters {
public:
    Converters() = default;
    ~Converters()
    {
        for (const Entry& entry : m_entries)
            iconv_close(entry.converter);
    }
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;

    iconv_t get(const char* from)
    {
        for (const Entry& entry : m_entries) {
            if (entry.from == from) {
                iconv(entry.converter, nullptr, nullptr, nullptr, nullptr);
                return entry.converter;
            }
        }
        iconv_t converter = iconv_open("UTF-8", from);
        if (converter != reinterpret_cast<iconv_t>(-1))
            m_entries.push_back({from, converter});
        return converter;
    }

private:
    struct Entry {
        const char* from; // one of kCharsets' names
        iconv_t converter;
    };
    std::vector<Entry> m_entries;
};

// ISO 8859-1 and -15: each byte is the code point itself, but for the
// eight that -15 changed.
void appendLatin(std::string& out, const uint8_t* bytes, size_t length, bool latin9)
{
    size_t at = out.size();
    out.resize(at + 3 * length);
    char* write = &out[0];
    for (size_t i = 0; i < length; ++i) {
        unsigned code = bytes[i];
        if (code < 0x80) {
            write[at++] = static_cast<char>(code);
            continue;
        }
        if (latin9) {
            switch (code) {
            case 0xA4: code = 0x20AC; break;
            case 0xA6: code = 0x0160; break;
            case 0xA8: code = 0x0161; break;
            case 0xB4: code = 0x017D; break;
            case 0xB8: code = 0x017E; break;
            case 0xBC: code = 0x0152; break;
            case 0xBD: code = 0x0153; break;
            case 0xBE: code = 0x0178; break;
            default: break;
            }
        }
        if (code < 0x800) {
            write[at++] = static_cast<char>(0xC0 | code >> 6);
        } else {
            write[at++] = static_cast<char>(0xE0 | code >> 12);
            write[at++] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        }
        write[at++] = static_cast<char>(0x80 | (code & 0x3F));
    }
    out.resize(at);
}

// Units of the character set that an invalid sequence is skipped by.
size_t unitSize(const char* iconvCharset)
{
    return std::strcmp(iconvCharset, "UCS-2BE") == 0 || std::strcmp(iconvCharset, "UTF-16BE") == 0 ? 2 : 1;
}

// The text in memory of the middleware's, for the caller to free.
int copied(const std::string& out, char** utf8)
{
    auto* text = static_cast<char*>(ruda_mem_calloc(out.size() + 1));
    if (!text)
        return RUDA_ERROR_NO_MEMORY;
    std::memcpy(text, out.data(), out.size());
    *utf8 = text;
    return RUDA_OK;
}

}

extern "C" {

int ruda_string_to_utf8(const char* charset, const uint8_t* bytes, size_t length, char** utf8)
{
    if (!utf8)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *utf8 = nullptr;
    if (!charset || (!bytes && length > 0))
        return RUDA_ERROR_INVALID_ARGUMENT;
    const CharsetName* name = charsetNamed(charset);
    const char* from = name ? name->iconv : nullptr;
    size_t skip = selectorLength(bytes, length);
    std::string out;
    if (name && name->conversion != Conversion::Iconv) {
        appendLatin(out, bytes + skip, length - skip, name->conversion == Conversion::Latin9);
        return copied(out, utf8);
    }
    thread_local Converters converters;
    iconv_t converter = from ? converters.get(from) : reinterpret_cast<iconv_t>(-1);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ruda_debug_log("ruda_string_to_utf8: no conversion from \"%s\"", charset);
        return RUDA_ERROR_NOT_FOUND;
    }

    char chunk[1024];
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes + skip));
    size_t inLeft = length - skip;
    const size_t unit = unitSize(from);
    while (inLeft > 0) {
        char* outAt = chunk;
        size_t outLeft = sizeof chunk;
        size_t done = iconv(converter, &in, &inLeft, &outAt, &outLeft);
        out.append(chunk, static_cast<size_t>(outAt - chunk));
        if (done != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // An invalid or cut-off sequence: mark it and go on after it.
        out.append("\xEF\xBF\xBD");
        size_t step = inLeft < unit ? inLeft : unit;
        in += step;
        inLeft -= step;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    return copied(out, utf8);
}

int ruda_utf8_to_lower(char* text)
{
    if (!text)
        return RUDA_ERROR_INVALID_ARGUMENT;
    auto* at = reinterpret_cast<unsigned char*>(text);
    while (*at) {
        if (*at < 0x80) {
            if (*at >= 'A' && *at <= 'Z')
                *at = static_cast<unsigned char>(*at + ('a' - 'A'));
            ++at;
            continue;
        }
        // Two-byte forms only: the letters handled all have one.
        if ((at[0] & 0xE0) != 0xC0 || (at[1] & 0xC0) != 0x80) {
            ++at;
            continue;
        }
        unsigned code = (at[0] & 0x1Fu) << 6 | (at[1] & 0x3Fu);
        unsigned lower = code;
        if ((code >= 0xC0 && code <= 0xDE && code != 0xD7))
            lower = code + 0x20;
        else if ((code >= 0x100 && code <= 0x137) || (code >= 0x14A && code <= 0x177))
            lower = code | 1u;
        else if ((code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E))
            lower = (code & 1u) ? code + 1 : code;
        else if (code == 0x178)
            lower = 0xFF;
        at[0] = static_cast<unsigned char>(0xC0 | lower >> 6);
        at[1] = static_cast<unsigned char>(0x80 | (lower & 0x3F));
        at += 2;
    }
    return RUDA_OK;
}

}
