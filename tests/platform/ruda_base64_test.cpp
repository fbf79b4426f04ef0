/*
 * Checks Base64 encoding and decoding against a table of known pairs, in both directions, and then
 * at the edges: malformed text, buffers one byte short, and whitespace around the text. In each
 * call the length argument carries the buffer's capacity in and the number of bytes written out,
 * so it is set afresh before every call.
 */
#include <string>

#include <gtest/gtest.h>

#include "ruda_base64.h"

namespace {

// RFC 4648 section 10, plus bytes that use the last two alphabet characters.
const struct {
    // A std::string with an explicit length, since the last vector contains a zero byte. Its bits
    // fb ff 00 split into 62, 63, 60 and 0, giving "+/8A".
    std::string plain;
    std::string encoded;
} kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {std::string("\xfb\xff\x00", 3), "+/8A"},
};

TEST(RudaBase64, EncodesAndDecodesTheStandardVectors)
{
    for (const auto& v : kVectors) {
        char out[64];
        int length = sizeof out;
        ASSERT_EQ(ruda_base64_encode_array(reinterpret_cast<const unsigned char*>(v.plain.data()), v.plain.size(),
                                           out, &length), RUDA_OK);
        EXPECT_EQ(std::string(out, static_cast<size_t>(length)), v.encoded);

        unsigned char back[64];
        int backLength = sizeof back;
        ASSERT_EQ(ruda_base64_decode(v.encoded.c_str(), v.encoded.size(), back, &backLength), RUDA_OK) << v.encoded;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back), static_cast<size_t>(backLength)), v.plain);
    }
}

TEST(RudaBase64, RefusesBadTextAndShortBuffers)
{
    unsigned char out[16];
    // One text is not a multiple of four long, one has a stray character in its second group, and
    // one has no valid character.
    for (const char* bad : {"Zm9", "Zm9v!A==", "****"}) {
        int length = sizeof out;
        EXPECT_NE(ruda_base64_decode(bad, std::char_traits<char>::length(bad), out, &length), RUDA_OK) << bad;
    }
    int tooSmall = 2;
    EXPECT_EQ(ruda_base64_decode("Zm9v", 4, out, &tooSmall), RUDA_ERROR_TOO_LONG);

    char text[4];
    // Three bytes encode to four characters, so 3 is refused and 4 is enough: no room for a
    // terminator is demanded.
    int room = 3;
    EXPECT_EQ(ruda_base64_encode_array(reinterpret_cast<const unsigned char*>("foo"), 3, text, &room),
              RUDA_ERROR_TOO_LONG);
    room = 4;
    EXPECT_EQ(ruda_base64_encode_array(reinterpret_cast<const unsigned char*>("foo"), 3, text, &room), RUDA_OK);
    EXPECT_EQ(std::string(text, 4), "Zm9v");
}

TEST(RudaBase64, IgnoresSurroundingWhitespace)
{
    unsigned char out[16];
    int length = sizeof out;
    // The length 11 counts the space, eight characters and the line ending.
    ASSERT_EQ(ruda_base64_decode(" Zm9vYmFy\r\n", 11, out, &length), RUDA_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(length)), "foobar");
}

}
