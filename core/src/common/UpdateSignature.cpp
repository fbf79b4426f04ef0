/*
 * Verifies an Ed25519 signature that a text carries in a closing XML comment, and returns the part
 * it covers. The comment is located first, then signature and key are decoded and their sizes
 * checked, and only then is the cryptographic check made over everything before the comment. A
 * refusal gives its reason, and the body is written only on success.
 */
#include "UpdateSignature.h"

#include <openssl/evp.h>

#include <cctype>
#include <memory>
#include <vector>

namespace UpdateSignature {

const char* const kMark = "<!--signature:";

namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kSignatureSize = 64;

bool fromHex(const std::string& hex, std::vector<unsigned char>* bytes)
{
    if (hex.size() % 2 != 0)
        return false;
    bytes->clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        };
        int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        // The first digit fills the high half: "3f" gives 3 * 16 + 15 = 63.
        bytes->push_back(static_cast<unsigned char>(high << 4 | low));
    }
    return true;
}

bool fromBase64(const std::string& text, std::vector<unsigned char>* bytes)
{
    if (text.empty() || text.size() % 4 != 0)
        return false;
    // EVP_DecodeBlock skips white space at the ends, which would upset the length arithmetic
    // below, so other characters are refused first.
    for (char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=')
            return false;
    }
    bytes->assign(text.size() / 4 * 3, 0);
    int written = EVP_DecodeBlock(bytes->data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (written < 0)
        return false;
    // The decoder counts padding as zero bytes: a 64-byte signature takes 88 characters, decodes
    // to 66 bytes and loses two for its "==". For text made only of "=", the unsigned sum wraps
    // round to the full length and is refused.
    size_t padding = text.size() - text.find_last_not_of('=') - 1;
    if (padding > 2)
        return false;
    bytes->resize(static_cast<size_t>(written) - padding);
    return true;
}

} // namespace

bool verify(const std::string& text, const std::string& publicKeyHex, std::string* body, std::string* reason)
{
    auto refuse = [reason](const char* why) {
        if (reason)
            *reason = why;
        return false;
    };
    // The last mark is used, so an earlier one inside the text is simply signed content.
    size_t mark = text.rfind(kMark);
    if (mark == std::string::npos)
        return refuse("it is not signed");
    size_t from = mark + std::char_traits<char>::length(kMark);
    size_t end = text.find("-->", from);
    if (end == std::string::npos)
        return refuse("its signature is not closed");
    // Only white space may follow, since the signature does not cover anything after the mark.
    for (size_t i = end + 3; i < text.size(); ++i) {
        if (!std::isspace(static_cast<unsigned char>(text[i])))
            return refuse("text follows its signature");
    }
    std::vector<unsigned char> signature, key;
    if (!fromBase64(text.substr(from, end - from), &signature) || signature.size() != kSignatureSize)
        return refuse("its signature is malformed");
    if (!fromHex(publicKeyHex, &key) || key.size() != kKeySize)
        return refuse("the program's public key is malformed");
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so the digest argument must be null and the message is passed
    // in one call.
    if (!publicKey || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
        return refuse("the signature cannot be checked");
    // Only 1 means a match; 0 and negative results both count as refusal.
    if (EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                         reinterpret_cast<const unsigned char*>(text.data()), mark) != 1)
        return refuse("its signature does not match the program's public key");
    if (body)
        *body = text.substr(0, mark);
    return true;
}

} // namespace UpdateSignature
