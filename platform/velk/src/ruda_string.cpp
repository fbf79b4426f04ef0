#include "ruda_string.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>

#include "ruda_debug.h"
#include "ruda_mem.h"

namespace {

struct CharsetName {
    const char* broadcast;
    const char* iconv;
};

// The broadcast names for the selector bytes of DVB and ISDB text, and the
// names iconv knows them by.
const CharsetName kCharsets[] = {
    {"ISO 8859-1", "ISO-8859-1"},   {"ISO 8859-2", "ISO-8859-2"},   {"ISO 8859-3", "ISO-8859-3"},
    {"ISO 8859-4", "ISO-8859-4"},   {"ISO 8859-5", "ISO-8859-5"},   {"ISO 8859-6", "ISO-8859-6"},
    {"ISO 8859-7", "ISO-8859-7"},   {"ISO 8859-8", "ISO-8859-8"},   {"ISO 8859-9", "ISO-8859-9"},
    {"ISO 8859-10", "ISO-8859-10"}, {"ISO 8859-11", "ISO-8859-11"}, {"ISO 8859-12", "ISO-8859-12"},
    {"ISO 8859-13", "ISO-8859-13"}, {"ISO 8859-14", "ISO-8859-14"}, {"ISO 8859-15", "ISO-8859-15"},
    {"ISO 10646-1", "UCS-2BE"},     {"KSX1001-2004", "EUC-KR"},     {"GB-2312-1980", "GB2312"},
    {"UTF16-BE", "UTF-16BE"},       {"UTF-8", "UTF-8"},
};

const char* iconvName(const char* charset)
{
    for (const CharsetName& name : kCharsets) {
        if (std::strcmp(name.broadcast, charset) == 0)
            return name.iconv;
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

// Units of the character set that an invalid sequence is skipped by.
size_t unitSize(const char* iconvCharset)
{
    return std::strcmp(iconvCharset, "UCS-2BE") == 0 || std::strcmp(iconvCharset, "UTF-16BE") == 0 ? 2 : 1;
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
    const char* from = iconvName(charset);
    iconv_t converter = from ? iconv_open("UTF-8", from) : reinterpret_cast<iconv_t>(-1);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ruda_debug_log("ruda_string_to_utf8: no conversion from \"%s\"", charset);
        return RUDA_ERROR_NOT_FOUND;
    }

    size_t skip = selectorLength(bytes, length);
    std::string out;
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
    iconv_close(converter);

    auto* text = static_cast<char*>(ruda_mem_calloc(out.size() + 1));
    if (!text)
        return RUDA_ERROR_NO_MEMORY;
    std::memcpy(text, out.data(), out.size());
    *utf8 = text;
    return RUDA_OK;
}

}
