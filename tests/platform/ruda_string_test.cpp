/*
 * Checks the conversion of broadcast text to UTF-8 and the lowering of UTF-8 text in place. Tables
 * pair raw bytes with the expected UTF-8, and the two Latin sets are also compared with the
 * system's iconv over a whole byte range. The conversion cases go through one helper that turns a
 * failure into text, so that results and error codes compare alike.
 */
#include <iconv.h>
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ruda_mem.h"
#include "ruda_string.h"

namespace {

// Returns the UTF-8 text, or the result code in angle brackets, such as <45>, when the conversion
// fails. The pointer starts as null and is freed on both paths, after the text has been copied
// out.
std::string converted(const char* charset, const std::string& bytes)
{
    char* utf8 = nullptr;
    int result =
        ruda_string_to_utf8(charset, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &utf8);
    std::string out = result == RUDA_OK ? std::string(utf8) : "<" + std::to_string(result) + ">";
    ruda_mem_free(utf8);
    return out;
}

TEST(RudaStringToUtf8, EveryBroadcastCharacterSetName)
{
    // Leading bytes below 0x20 select a character set: 0x01 then 0xB0 is read as ISO 8859-5,
    // giving U+0410, or D0 90 in UTF-8. Texts with a zero byte need an explicit length, or the
    // string would end there. Some literals are split because a hex escape would swallow a
    // following letter such as c.
    struct Case {
        const char* charset;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"ISO 8859-15", "Not\xED" "cias \xA4", "Not\xC3\xAD" "cias \xE2\x82\xAC"},        // no selector
        {"ISO 8859-15", std::string("\x10\x00\x0F" "A\xE7\xE3o", 7), "A\xC3\xA7\xC3\xA3o"}, // three-byte selector
        {"ISO 8859-1", std::string("\x10\x00\x01" "\xA4", 4), "\xC2\xA4"},
        {"ISO 8859-2", "\xA1", "\xC4\x84"},
        {"ISO 8859-3", "\xA1", "\xC4\xA6"},
        {"ISO 8859-4", "\xA1", "\xC4\x84"},
        {"ISO 8859-5", "\x01\xB0", "\xD0\x90"},                                               // one-byte selector
        {"ISO 8859-6", "\x02\xC7", "\xD8\xA7"},
        {"ISO 8859-8", "\x04\xE0", "\xD7\x90"},
        {"ISO 8859-10", "\x06\xA1", "\xC4\x84"},
        {"ISO 8859-7", "\x03\xE1", "\xCE\xB1"},
        {"ISO 8859-9", "\x05\xFD", "\xC4\xB1"},
        {"ISO 8859-11", "\x07\xA1", "\xE0\xB8\x81"},
        {"ISO 8859-13", "\x09\xE0", "\xC4\x85"},
        {"ISO 8859-14", "\x0A\xA1", "\xE1\xB8\x82"},
        {"ISO 10646-1", std::string("\x11\x00\x41\x00\xE9", 5), "A\xC3\xA9"},
        {"UTF16-BE", std::string("\x14\x00\x41\xD8\x3D\xDE\x00", 7), "A\xF0\x9F\x98\x80"},
        {"KSX1001-2004", "\x12\xB0\xA1", "\xEA\xB0\x80"},
        {"GB-2312-1980", "\x13\xB0\xA1", "\xE5\x95\x8A"},
        {"UTF-8", "\x15" "Ol\xC3\xA1", "Ol\xC3\xA1"},
        {"UTF-8", "bad \xFF end", "bad \xEF\xBF\xBD end"}, // an invalid byte is marked, the rest kept
        {"ISO 8859-15", "", ""},
        {"ISO 8859-12", "abc", "<45>"}, // no such character set
        {"EBCDIC", "abc", "<45>"},
    };
    LogCapture log;
    for (const Case& c : cases)
        EXPECT_EQ(converted(c.charset, c.bytes), c.expected) << c.charset << " " << c.bytes;
    EXPECT_TRUE(log.contains("ISO 8859-12"));
}

// ISO 8859-1 and -15 are converted without iconv: every byte must come out
// as iconv makes it, and a converter kept between calls must start afresh.
TEST(RudaStringToUtf8, LatinSetsMatchIconvForEveryByte)
{
    // Starts at 0x20 because a lower first byte could be taken for a selector. That leaves 224
    // bytes.
    std::string every;
    for (int byte = 0x20; byte < 0x100; ++byte)
        every += static_cast<char>(byte);
    struct Set {
        const char* iconvName;
        const char* broadcastName;
        char selector;
    };
    for (const Set& set : {Set{"ISO-8859-1", "ISO 8859-1", '\x01'}, Set{"ISO-8859-15", "ISO 8859-15", '\x0F'}}) {
        iconv_t converter = iconv_open("UTF-8", set.iconvName);
        ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << set.iconvName;
        // Three bytes per character is the most these sets need: 0xA4 in ISO 8859-15 is the euro
        // sign, E2 82 AC.
        std::string expected(every.size() * 3, '\0');
        char* in = &every[0];
        size_t inLeft = every.size();
        char* out = &expected[0];
        size_t outLeft = expected.size();
        ASSERT_NE(iconv(converter, &in, &inLeft, &out, &outLeft), static_cast<size_t>(-1)) << set.iconvName;
        // iconv lowers outLeft by what it writes. For ISO 8859-1 that is 96 single bytes and 128
        // pairs, so 672 - 320 leaves 352.
        expected.resize(expected.size() - outLeft);
        iconv_close(converter);
        EXPECT_EQ(converted(set.broadcastName, every), expected) << set.broadcastName;
        EXPECT_EQ(converted(set.broadcastName, std::string("\x10\x00", 2) + set.selector + every), expected)
            << set.broadcastName << " after its selector";
    }
    // A cut-off UTF-16 character leaves nothing behind for the next text.
    EXPECT_EQ(converted("UTF16-BE", std::string("\x14\x00\x41\xD8", 4)), "A\xEF\xBF\xBD");
    // Were the lone 0xD8 of the text before still held, these bytes would pair up wrongly and not
    // give B.
    EXPECT_EQ(converted("UTF16-BE", std::string("\x14\x00\x42", 3)), "B");
}

TEST(RudaUtf8ToLower, LatinLettersOfBroadcastTitles)
{
    struct Case {
        const char* text;
        const char* lower;
    } cases[] = {
        {"JORNAL Nacional", "jornal nacional"},
        {"NOT\xC3\x8D" "CIAS DA MANH\xC3\x83", "not\xC3\xAD" "cias da manh\xC3\xA3"}, // NOTÍCIAS DA MANHÃ
        {"A\xC3\x87\xC3\x83O \xC3\x97 \xC3\x9F", "a\xC3\xA7\xC3\xA3o \xC3\x97 \xC3\x9F"}, // × and ß stay
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA \xC5\xB8", "\xC5\x82\xC3\xB3" "d\xC5\xBA \xC3\xBF"},          // Łódź Ÿ
        {"\xE2\x82\xAC 10, \xFF\xC3", "\xE2\x82\xAC 10, \xFF\xC3"}, // other characters and broken bytes stay
    };
    for (const Case& c : cases) {
        // The lowering overwrites its argument, so it gets a writable copy. Each replacement here
        // is as long as the original: C5 B8 becomes C3 BF, two bytes for two.
        std::string text = c.text;
        ASSERT_EQ(ruda_utf8_to_lower(text.data()), RUDA_OK);
        EXPECT_EQ(text, c.lower) << c.text;
    }
    EXPECT_EQ(ruda_utf8_to_lower(nullptr), RUDA_ERROR_INVALID_ARGUMENT);
}

}
