/*
 * Holds three independent text helpers: bounded formatting, splitting at delimiter characters, and
 * shortening an address for the log.
 */
#include "StringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

std::string stringf(const char* format, ...)
{
    const size_t largest = 4096;
    std::vector<char> buffer(128);
    va_list args;
    va_start(args, format);
    for (;;) {
        // vsnprintf uses up the argument list it is given, so each attempt with a larger buffer
        // needs a fresh copy.
        va_list copy;
        va_copy(copy, args);
        int length = std::vsnprintf(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        // A result that exactly fills the buffer is tried again: 127 characters in 128 bytes lead
        // to a second pass with 256.
        bool fits = length >= 0 && static_cast<size_t>(length) < buffer.size() - 1;
        if (fits || buffer.size() >= largest) {
            va_end(args);
            if (length < 0)
                return std::string();
            buffer.back() = '\0';
            return std::string(buffer.data());
        }
        buffer.assign(buffer.size() * 2, '\0');
    }
}

void tokenize(std::string text, std::vector<std::string>* tokens, std::string delimiters)
{
    if (!tokens)
        return;
    size_t begin = text.find_first_not_of(delimiters);
    while (begin != std::string::npos) {
        size_t end = text.find_first_of(delimiters, begin);
        tokens->push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        begin = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
}

std::string loggableUrl(const std::string& url)
{
    std::string text = url.substr(0, url.find_first_of("?#"));
    size_t scheme = text.find("://");
    size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
    size_t at = text.find('@', authority);
    // An @ ends the credentials only when it stands before the first slash: "u:p@host/a" becomes
    // "host/a", while "host/a@b" stays whole.
    if (at != std::string::npos && at < text.find('/', authority))
        text.erase(authority, at + 1 - authority);
    return text;
}
