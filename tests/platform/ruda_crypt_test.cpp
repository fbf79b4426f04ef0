/*
 * Checks that the cipher function encrypts a single 16-byte block with a 16-byte key, by comparing
 * its output with published AES-128 answers. The vectors are kept as hex text and turned into
 * bytes by a small helper; a null output pointer must be refused.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ruda_crypt.h"

namespace {

// Takes two digits at a time; an odd digit at the end is dropped, and std::stoi throws on a pair
// that does not start with a hex digit.
std::vector<uint8_t> hex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Published AES-128 known answers: FIPS-197 appendix C.1 and SP 800-38A F.1.1.
TEST(RudaCrypt, IsmaCipherIsOneAes128Block)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"2b7e151628aed2a6abf7158809cf4f3c", "6bc1bee22e409f96e93d7e117393172a", "3ad77bb40d7a3660a89ecaf32466ef97"},
        {"2b7e151628aed2a6abf7158809cf4f3c", "ae2d8a571e03ac9c9eb76fac45af8e51", "f5d3d58503b9699de785895a96fdbaaf"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(16);
        // The temporary vectors live until the end of the full expression, so their data pointers
        // stay valid during the call.
        ASSERT_EQ(ruda_crypt_isma_cipher(hex(c.plain).data(), out.data(), hex(c.key).data()), RUDA_OK);
        EXPECT_EQ(out, hex(c.cipher)) << c.plain;
    }
    uint8_t block[16] = {};
    EXPECT_EQ(ruda_crypt_isma_cipher(block, nullptr, block), RUDA_ERROR_INVALID_ARGUMENT);
}

}
