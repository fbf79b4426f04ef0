/*
 * Cuts a parameter text into words from a position kept between calls, and turns words into key
 * indexes or numbers. Keys and values must be asked for in turn.
 */
#include "mh_fmtp.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace mh {

FmtpTokens::FmtpTokens(const char* text, size_t limit) : m_text(text ? text : "", text ? strnlen(text, limit) : 0)
{
}

bool FmtpTokens::next(const char* delimiters, std::string* word)
{
    while (m_at < m_text.size() && std::strchr(delimiters, m_text[m_at]))
        m_at++;
    if (m_at >= m_text.size())
        return false;
    size_t end = m_at;
    while (end < m_text.size() && !std::strchr(delimiters, m_text[end]))
        end++;
    *word = m_text.substr(m_at, end - m_at);
    // The delimiter that ended the word is used up, as strtok does.
    m_at = end < m_text.size() ? end + 1 : end;
    return true;
}

int matchKey(const std::string& word, const char* const* keys, int count)
{
    // Only the word's own length is compared, so a shortened word takes the first key it begins,
    // which makes table order matter.
    for (int i = 0; i < count; ++i) {
        if (strncasecmp(word.c_str(), keys[i], word.size()) == 0)
            return i;
    }
    return -1;
}

long decimal(const std::string& value)
{
    return std::strtol(value.c_str(), nullptr, 10);
}

}
