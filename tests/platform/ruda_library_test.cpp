/*
 * Checks the three answers of ruda_library_exports: 1 when the file itself defines the symbol, 0
 * when it is a suitable library that does not, and -1 when the file or the symbol name is
 * unusable. Real plug-ins supply the good inputs. Bad ones are made by cutting or patching the
 * bytes of a plug-in and writing the result into a TempDir.
 */
#include <elf.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "ruda_library.h"

namespace {

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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
    // Makes sure the 64-byte and half-size pieces below really are cut short.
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
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is examined.
        std::ofstream(dir.file(c.name), std::ios::binary) << c.contents;
        EXPECT_EQ(ruda_library_exports(dir.file(c.name).c_str(), "ruda_init"), -1) << c.name;
    }
}

}

// The check takes the running program's kind of library, whatever machine
// it runs on: the same library patched to another machine, word size or byte
// order is not one.
TEST(RudaLibrary, OnlyLibrariesOfTheRunningProgramsMachineQualify)
{
    // ElfW picks the 32-bit or 64-bit header type to match this build. The values come from the
    // test's own executable, so no machine is hard-coded as the right one.
    ElfW(Ehdr) program;
    std::ifstream self("/proc/self/exe", std::ios::binary);
    ASSERT_TRUE(self.read(reinterpret_cast<char*>(&program), sizeof program));

    TempDir dir;
    std::string library = readWhole(plugin("record"));
    // The patches below all fall inside the header; replace would throw if an offset lay past the
    // end.
    ASSERT_GE(library.size(), sizeof(ElfW(Ehdr)));
    ElfW(Half) otherMachine = program.e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
    struct Case {
        const char* name;
        // EI_CLASS and EI_DATA are indexes into e_ident, which opens the header, so they serve
        // directly as file offsets.
        size_t offset;
        std::string bytes;
        int expected;
    } cases[] = {
        {"same.so", 0, "", 1},
        {"machine.so", offsetof(ElfW(Ehdr), e_machine),
         std::string(reinterpret_cast<const char*>(&otherMachine), sizeof otherMachine), -1},
        {"class.so", EI_CLASS, std::string(1, program.e_ident[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64), -1},
        {"order.so", EI_DATA, std::string(1, program.e_ident[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB), -1},
    };
    for (const Case& c : cases) {
        std::string patched = library;
        // For "same.so" this replaces nothing with nothing. That unchanged copy must still give 1,
        // which shows that the -1 of the others comes from the patched bytes and not from the
        // copying.
        patched.replace(c.offset, c.bytes.size(), c.bytes);
        std::ofstream(dir.file(c.name), std::ios::binary) << patched;
        EXPECT_EQ(ruda_library_exports(dir.file(c.name).c_str(), "ruda_init"), c.expected) << c.name;
    }
}
