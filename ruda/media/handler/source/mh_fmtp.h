// Reading "key=value;" parameter texts of SDP fmtp attributes.
#pragma once

#include <cstddef>
#include <string>

namespace mh {

// Splits a text the way the fmtp readers do: a key is the next word delimited
// by " =;", and its value the word after it delimited by " ;" (so base64
// padding stays in the value).
class FmtpTokens {
public:
    explicit FmtpTokens(const char* text, size_t limit = 2047);
    // The next word delimited by any of the delimiters; false at the end.
    bool next(const char* delimiters, std::string* word);
    bool nextKey(std::string* word) { return next(" =;", word); }
    bool nextValue(std::string* word) { return next(" ;", word); }

private:
    std::string m_text;
    size_t m_at = 0;
};

// Index of the first key that the word matches, compared without case over
// the word's own length; -1 when none does.
int matchKey(const std::string& word, const char* const* keys, int count);

// A decimal number at the start of a value (0 when there is none).
long decimal(const std::string& value);

}
