#pragma once

#include <string>

// The update description is signed with the publisher's Ed25519 key: its
// last part is a comment "<!--signature:BASE64-->" (white space may follow)
// holding the signature of every byte before the comment.
namespace UpdateSignature {

extern const char* const kMark; // "<!--signature:"

// True when the text ends in a signature that the public key (32 bytes,
// written as 64 hexadecimal digits) verifies; *body then gets the signed
// part. Otherwise *reason says why (for the log).
bool verify(const std::string& text, const std::string& publicKeyHex, std::string* body, std::string* reason);

} // namespace UpdateSignature
