#pragma once

#include <string>
#include <vector>

// printf-style formatting; a result that does not fit 4096 bytes is cut to its
// first 4095 characters.
std::string stringf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends every maximal run of text that holds no character of delimiters;
// runs of delimiters count as one separator and make no empty tokens.
void tokenize(std::string text, std::vector<std::string>* tokens, std::string delimiters);

// An address as log lines show it: without its query and fragment (they may
// carry an installation id or a token) and without any user name or password.
std::string loggableUrl(const std::string& url);
