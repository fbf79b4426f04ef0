#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StringUtils.h"

TEST(Stringf, FormatsAndCutsLongResults)
{
    struct Case {
        size_t length;
        size_t expected;
    } cases[] = {
        {0, 0},
        {126, 126},
        // The first 128-byte attempt counts as too small; the second fits.
        {127, 127},
        {128, 128},
        {4094, 4094},
        {4095, 4095},
        {4096, 4095},
        {5000, 4095},
    };
    for (const Case& c : cases) {
        std::string text(c.length, 'x');
        std::string result = stringf("%s", text.c_str());
        EXPECT_EQ(result, text.substr(0, c.expected)) << "length " << c.length;
    }
    EXPECT_EQ(stringf("%d-%s-%.1f", 42, "abc", 1.25), "42-abc-1.2");
}

TEST(Tokenize, SplitsOnRunsOfDelimiters)
{
    struct Case {
        std::string text;
        std::string delimiters;
        std::vector<std::string> tokens;
    } cases[] = {
        {"  a,b,,c  ", " ,", {"a", "b", "c"}},
        {"", " ,", {}},
        {" ,, ", " ,", {}},
        {"abc", " ", {"abc"}},
        {"abc", "", {"abc"}},
        {"a b", "", {"a b"}},
        {"one;two three", "; ", {"one", "two", "three"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> tokens;
        tokenize(c.text, &tokens, c.delimiters);
        EXPECT_EQ(tokens, c.tokens) << "text '" << c.text << "'";
    }

    // Appends to what the vector holds already.
    std::vector<std::string> tokens{"kept"};
    tokenize("x y", &tokens, " ");
    EXPECT_EQ(tokens, (std::vector<std::string>{"kept", "x", "y"}));
}

TEST(StringUtils, LoggableUrlLeavesOutQueryFragmentAndCredentials)
{
    const std::pair<std::string, std::string> cases[] = {
        {"http://host/update.xml?uuid=install-1", "http://host/update.xml"},
        {"https://host/a#token=x", "https://host/a"},
        {"https://user:secret@host:8080/p?q=1", "https://host:8080/p"},
        {"http://host/path@version", "http://host/path@version"},
        {"http://host", "http://host"},
        {"logo.png?x=1", "logo.png"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(loggableUrl(c.first), c.second) << c.first;
}
