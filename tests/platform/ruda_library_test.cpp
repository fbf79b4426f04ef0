#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "ruda_library.h"

namespace {

std::string plugin(const char* name)
{
    return std::string(VELK_TEST_PLUGIN_DIR) + "/libvelk_test_" + name + ".so";
}

TEST(RudaLibrary, TellsWhichLibraryDefinesAnEntryWithoutLoadingIt)
{
    struct Case {
        std::string path;
        const char* symbol;
        int expected;
    } cases[] = {
        {plugin("record"), "ruda_init", 1},
        {plugin("content"), "ruda_init", 0},
        {plugin("content"), "ce_init", 1},
        // libvelk is linked by every plug-in but defines neither entry.
        {std::string(ORVIK_LIBRARY_DIR) + "/libvelk.so", "ruda_init", 0},
        {std::string(ORVIK_LIBRARY_DIR) + "/libvelk.so", "ruda_library_exports", 1},
        {plugin("record"), "", -1},
        {"/no/such/library.so", "ruda_init", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ruda_library_exports(c.path.c_str(), c.symbol), c.expected) << c.path << " " << c.symbol;
}

TEST(RudaLibrary, DamagedOrForeignFilesAreNotLibraries)
{
    TempDir dir;
    std::ifstream in(plugin("record"), std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 4096u);
    const struct {
        const char* name;
        std::string contents;
    } cases[] = {
        {"text.so", "not a library\n"},
        {"header.so", whole.substr(0, 64)},
        {"half.so", whole.substr(0, whole.size() / 2)},
        {"empty.so", ""},
    };
    for (const auto& c : cases) {
        std::ofstream(dir.file(c.name), std::ios::binary) << c.contents;
        EXPECT_EQ(ruda_library_exports(dir.file(c.name).c_str(), "ruda_init"), -1) << c.name;
    }
}

}
