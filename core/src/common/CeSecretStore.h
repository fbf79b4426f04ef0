#pragma once

#include <string>

// Protected form of the secrets the engine stores (OAuth client secrets and
// tokens): AES-256-GCM under a key that the desktop's credential store (the
// Secret Service) keeps, or, where none answers, a key file beside the data
// that only the user can read. A protected value reads
//   "ce-protected:1:" <key source: "s" Secret Service, "f" key file> ":" <Base64 of nonce, cipher text, tag>
// so it is told apart from clear text, which older stores hold and which is
// read as it stands. The context (a column name) is authenticated with the
// value, so a value cannot be moved into another column unnoticed.
class CeSecretStore {
public:
    // The protected form; false (and an empty text) when no key can be had,
    // so that the secret is not stored at all.
    static bool protect(const std::string& plain, const std::string& keyDirectory, const std::string& context,
                        std::string* stored);
    // The clear value of a stored text; a text without the prefix is taken as
    // clear text. False when a protected value cannot be read (key gone, value
    // altered).
    static bool unprotect(const std::string& stored, const std::string& keyDirectory, const std::string& context,
                          std::string* plain);
    static bool isProtected(const std::string& stored);

    // The name of the key file in its directory.
    static const char* const keyFileName;
};
