/*
 * Exercises the ruda_file functions on real files: open modes, reading and seeking, name clean-up,
 * path joining and creation, and directory walks. Tests that touch the disk work in their own
 * TempDir, and written bytes are read back through standard streams, so a write is not judged by
 * the functions that made it. Calls return a status and fill structs owned by the caller, which
 * start zeroed and are closed once used. Where a log message matters, a LogCapture is set up
 * before the failing call.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "TempDir.h"
#include "ruda_file.h"

namespace {

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The unnamed stream is destroyed at the end of the statement, so the text is flushed and the file
// closed before the function returns. An existing file is replaced.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Opens path with mode, writes "XY" (when asked), reads everything from the start.
struct ModeOutcome {
    // When false, afterWrite is empty and says nothing about the file.
    bool opened;
    std::string afterWrite;
};

ModeOutcome useMode(const std::string& path, const char* mode, bool write)
{
    ruda_file_t file{};
    if (ruda_file_open(&file, path.c_str(), mode) != RUDA_OK)
        return {false, ""};
    // Read-only cases pass write as false, because a failed write here would count as a test
    // failure.
    if (write) {
        EXPECT_EQ(ruda_file_write(&file, "XY", 2), RUDA_OK) << mode;
    }
    EXPECT_EQ(ruda_file_close(&file), RUDA_OK);
    // Read only after the close, so bytes the handle may still have buffered cannot be missed.
    return {true, contents(path)};
}

TEST(RudaFile, ModesCreateTruncateAppendAsDocumented)
{
    TempDir dir;
    struct Case {
        // One row per mode and starting state. An existing file starts as "abc", so "XY" gives
        // "XY" when truncated, "abcXY" when appended and "XYc" when written over from the start.
        const char* mode;
        bool existing;
        bool write;
        bool opens;
        const char* result; // file contents afterwards
    } cases[] = {
        {"r", true, false, true, "abc"},
        {"r", false, false, false, ""},
        {"w", true, true, true, "XY"},
        {"w", false, true, true, "XY"},
        {"w+", true, true, true, "XY"},
        {"a", true, true, true, "abcXY"},
        {"a", false, true, true, "XY"},
        {"rw", true, true, true, "XYc"},  // read-write from the start, not truncated
        {"rw", false, true, true, "XY"},  // created when missing
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new name for each row keeps a file left by one case from turning a later "missing"
        // case into an existing one.
        std::string path = dir.file("f" + std::to_string(n++));
        if (c.existing)
            writeText(path, "abc");
        ModeOutcome outcome = useMode(path, c.mode, c.write);
        EXPECT_EQ(outcome.opened, c.opens) << c.mode;
        if (c.opens) {
            EXPECT_EQ(outcome.afterWrite, c.result) << c.mode << (c.existing ? " existing" : " new");
        }
    }
    ruda_file_t file{};
    LogCapture log;
    EXPECT_EQ(ruda_file_open(&file, dir.file("x").c_str(), "q"), RUDA_ERROR_INVALID_ARGUMENT);
    EXPECT_TRUE(log.contains("unknown mode"));
}

TEST(RudaFile, ReadSeekAndSize)
{
    TempDir dir;
    std::string path = dir.file("data");
    writeText(path, "0123456789");
    ruda_file_t file{};
    ASSERT_EQ(ruda_file_open(&file, path.c_str(), "r"), RUDA_OK);
    char buffer[4];
    size_t length = 0;
    EXPECT_EQ(ruda_file_read(&file, buffer, 4, &length), RUDA_OK);
    // The length is passed explicitly because the four bytes fill the buffer and leave no room for
    // a terminator.
    EXPECT_EQ(std::string(buffer, length), "0123");
    // Ten bytes with the position at 8 leave two. The short read still succeeds with length 2, and
    // the end is reported by the following read, which gets nothing and sets length to 0.
    EXPECT_EQ(ruda_file_seek(&file, 8), RUDA_OK);
    EXPECT_EQ(ruda_file_read(&file, buffer, 4, &length), RUDA_OK);
    EXPECT_EQ(std::string(buffer, length), "89");
    EXPECT_EQ(ruda_file_read(&file, buffer, 4, &length), RUDA_ERROR_END);
    EXPECT_EQ(length, 0u);
    int64_t size = 0;
    // Asked while the position is at the end. The seek and read after it show that a handle that
    // reached the end can be used again.
    EXPECT_EQ(ruda_file_size(&file, &size), RUDA_OK);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(ruda_file_seek(&file, 0), RUDA_OK);
    EXPECT_EQ(ruda_file_read(&file, buffer, 1, &length), RUDA_OK);
    EXPECT_EQ(buffer[0], '0');
    ruda_file_close(&file);

    EXPECT_EQ(ruda_file_exists(path.c_str()), RUDA_OK);
    EXPECT_EQ(ruda_file_remove(path.c_str()), RUDA_OK);
    EXPECT_NE(ruda_file_exists(path.c_str()), RUDA_OK);
    EXPECT_NE(ruda_file_remove(path.c_str()), RUDA_OK);
}

TEST(RudaFile, LegalizeReplacesForbiddenCharacters)
{
    struct Case {
        const char* in;
        // Non-zero keeps slashes and a leading ".." as parts of a path. With 0 the text is a
        // single name, so slashes become "_" and "." or ".." are replaced entirely.
        int isPath;
        // Counts the terminator, so size 4 keeps "abc". "aé" takes three bytes plus the
        // terminator; size 3 leaves room for two, which would split é, so it is dropped whole.
        size_t size;
        const char* out;
    } cases[] = {
        {"Jornal: \"Edição\" <ao vivo>?", 0, 256, "Jornal_ _Edição_ _ao vivo__"},
        {"a/b\\c|d*e", 0, 256, "a_b_c_d_e"},
        {"/rec/2012-05-14T11:48:05_TV/x.ts", 1, 256, "/rec/2012-05-14T11_48_05_TV/x.ts"},
        {"tab\there\x01", 0, 256, "tab_here_"},
        {"..", 0, 256, "__"},
        {".", 0, 256, "_"},
        {"../x", 1, 256, "../x"},
        {"abcdef", 0, 4, "abc"},
        {"aé", 0, 3, "a"}, // never cut inside a UTF-8 character
        {"", 0, 256, ""},
    };
    for (const Case& c : cases) {
        // The clean-up rewrites the text in place, so each literal is first copied to writable
        // memory.
        char text[256];
        std::snprintf(text, sizeof text, "%s", c.in);
        EXPECT_EQ(ruda_file_legalize_filename(text, c.size, c.isPath), RUDA_OK);
        EXPECT_STREQ(text, c.out) << c.in;
    }
}

TEST(RudaFile, PathJoinAndCreate)
{
    char out[RUDA_FILE_PATH_SIZE];
    struct Case {
        const char* directory;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/data", "ce_db.dat", "/data/ce_db.dat"},
        {"/data/", "ce_db.dat", "/data/ce_db.dat"},
        {"/data/", "/locations/x.txt", "/data/locations/x.txt"},
        {"", "x", "x"},
    };
    // Exactly one slash ends up between the parts, whether the directory, the name, both or
    // neither brings one. An empty directory adds none, so the name stays relative.
    for (const Case& c : cases) {
        EXPECT_EQ(ruda_file_path_join(out, sizeof out, c.directory, c.name, 0), RUDA_OK);
        EXPECT_STREQ(out, c.joined);
    }
    std::string longName(300, 'n');
    LogCapture log;
    EXPECT_EQ(ruda_file_path_join(out, sizeof out, "/data", longName.c_str(), 0), RUDA_ERROR_TOO_LONG);
    // A join that fails leaves an empty string, not a shortened path that could name another file.
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(log.contains("does not fit"));

    TempDir dir;
    std::string file = dir.file("a/b/c/recording.ts");
    EXPECT_EQ(ruda_file_path_create(file.c_str()), RUDA_OK);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("a/b/c")));
    EXPECT_FALSE(std::filesystem::exists(file)) << "only the directories are made";
    EXPECT_EQ(ruda_file_path_create(file.c_str()), RUDA_OK) << "existing directories are fine";
    // The part after the last slash is taken as a file name and not created. With a trailing slash
    // that part is empty, so "d/e/" makes both directories.
    EXPECT_EQ(ruda_file_path_create(dir.file("d/e/").c_str()), RUDA_OK);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("d/e")));

    // A file where a directory should be, and an over-long path.
    writeText(dir.file("plain"), "x");
    EXPECT_NE(ruda_file_path_create(dir.file("plain/sub/file").c_str()), RUDA_OK);
    std::string overLong = dir.path() + "/" + std::string(5000, 'p') + "/f";
    EXPECT_NE(ruda_file_path_create(overLong.c_str()), RUDA_OK);
    ruda_file_t file2{};
    EXPECT_NE(ruda_file_open(&file2, overLong.c_str(), "w"), RUDA_OK);
}

TEST(RudaFile, DirectoryWalkGivesEveryEntryWithItsKind)
{
    TempDir dir;
    writeText(dir.file("one.txt"), "1");
    writeText(dir.file("two.xml"), "2");
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_symlink(dir.file("one.txt"), dir.file("link.txt"));

    std::vector<std::pair<std::string, int>> seen;
    ruda_file_directory_entry_t entry{};
    // The entry carries the walk from call to call, so it starts zeroed and the same one is passed
    // until it is closed. "." and ".." are not reported, and the link to a file counts as a file.
    while (ruda_file_directory_read(dir.path().c_str(), &entry) == RUDA_OK)
        seen.emplace_back(entry.name, entry.type);
    EXPECT_EQ(ruda_file_directory_read(dir.path().c_str(), &entry), RUDA_ERROR_END) << "the end stays the end";
    ruda_file_directory_close(&entry);
    // Directory order is not defined, so both lists are compared sorted.
    std::sort(seen.begin(), seen.end());
    std::vector<std::pair<std::string, int>> expected = {
        {"link.txt", RUDA_FILE_ENTRY_FILE},
        {"one.txt", RUDA_FILE_ENTRY_FILE},
        {"sub", RUDA_FILE_ENTRY_DIRECTORY},
        {"two.xml", RUDA_FILE_ENTRY_FILE},
    };
    EXPECT_EQ(seen, expected);

    // Closing in the middle ends the walk; a new walk starts from the beginning.
    ruda_file_directory_entry_t partial{};
    ASSERT_EQ(ruda_file_directory_read(dir.path().c_str(), &partial), RUDA_OK);
    EXPECT_EQ(ruda_file_directory_close(&partial), RUDA_OK);
    int count = 0;
    while (ruda_file_directory_read(dir.path().c_str(), &partial) == RUDA_OK)
        count++;
    ruda_file_directory_close(&partial);
    EXPECT_EQ(count, 4);

    LogCapture log;
    ruda_file_directory_entry_t missing{};
    // A directory that cannot be read gives RUDA_ERROR, not RUDA_ERROR_END, which lets a caller
    // tell it from an empty one.
    EXPECT_EQ(ruda_file_directory_read(dir.file("nope").c_str(), &missing), RUDA_ERROR);
    ruda_file_directory_close(&missing);
    EXPECT_TRUE(log.contains("cannot read"));
}

}
