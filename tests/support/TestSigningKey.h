/*
 * Makes an Ed25519 key pair in memory, hands out its public half as hex and signs texts with its
 * private half. Nothing here throws on an OpenSSL failure: without a key, publicKeyHex() is empty
 * and sign() returns the text unsigned.
 */
#pragma once

// An Ed25519 key made for one test, signing update descriptions as the
// publisher's tool does (tools/update-signing); the program is pointed at its
// public half with Update::setSigningKey.
#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class TestSigningKey {
public:
    TestSigningKey()
    {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (context && EVP_PKEY_keygen_init(context) == 1)
            EVP_PKEY_keygen(context, &m_key);
        EVP_PKEY_CTX_free(context);
    }
    ~TestSigningKey() { EVP_PKEY_free(m_key); }
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    std::string publicKeyHex() const
    {
        unsigned char raw[32];
        size_t length = sizeof raw;
        std::string hex;
        if (m_key && EVP_PKEY_get_raw_public_key(m_key, raw, &length) == 1) {
            // Two hex digits and the closing null; the padding keeps a byte of 10 as "0a", so 32
            // bytes always give 64 characters.
            char digits[3];
            for (size_t i = 0; i < length; ++i) {
                std::snprintf(digits, sizeof digits, "%02x", raw[i]);
                hex += digits;
            }
        }
        return hex;
    }

    // The text with its signature comment appended.
    std::string sign(const std::string& text) const
    {
        unsigned char signature[64];
        size_t length = sizeof signature;
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        // No digest is named because Ed25519 hashes the message itself, and for the same reason
        // the text is signed in one call, not in pieces.
        bool made = context && m_key && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key) == 1 &&
                    EVP_DigestSign(context, signature, &length, reinterpret_cast<const unsigned char*>(text.data()),
                                   text.size()) == 1;
        EVP_MD_CTX_free(context);
        if (!made)
            return text;
        // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock adds a
        // null: 64 bytes give 4 * 22 + 1 = 89.
        std::vector<unsigned char> encoded(4 * ((length + 2) / 3) + 1);
        EVP_EncodeBlock(encoded.data(), signature, static_cast<int>(length));
        return text + "<!--signature:" + reinterpret_cast<const char*>(encoded.data()) + "-->\n";
    }

private:
    EVP_PKEY* m_key = nullptr;
};
