#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "TempDir.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_msg.h"
#include "velk_init.h"
#include "velk_msg.h"

namespace {

constexpr int kReportQueue = 951;
constexpr int kStartSeen = 7100;

int registered(int id)
{
    void** records = nullptr;
    int count = 0;
    ruda_manager_get_interfaces(id, &records, &count);
    ruda_mem_free(records);
    return count;
}

// A library directory as the program has it: middleware plug-ins, a library
// that is not one, a file that only looks like a library, other files.
void fillLibraryDirectory(const std::string& dir)
{
    namespace fs = std::filesystem;
    for (const char* name : {"libvelk_test_record.so", "libvelk_test_provider.so", "libvelk_test_failing.so",
                             "libvelk_test_content.so"})
        fs::copy_file(fs::path(VELK_TEST_PLUGIN_DIR) / name, fs::path(dir) / name);
    std::ofstream(dir + "/libjunk.so") << "not a library";
    std::ofstream(dir + "/scan_conf.txt") << "lang:por\n";
    fs::create_directory(dir + "/locations.so");
}

int startSeen()
{
    ruda_message* report = nullptr;
    if (ruda_msg_recv_specific_with_task_id(&report, kStartSeen, 5000, kReportQueue) != RUDA_OK)
        return -1;
    int seen = reinterpret_cast<velk_msg_value*>(report)->value;
    ruda_mem_free(report);
    return seen;
}

TEST(VelkInit, LoadsThePluginsOfTheLibraryDirectoryOnceBeforeProvidersStart)
{
    TempDir data, lib;
    fillLibraryDirectory(lib.path());
    LogCapture log;
    velk_client_info client{1, "test"};
    velk_handle handle = nullptr;
    ASSERT_EQ(velk_init(&handle, 0, (data.path() + "/new").c_str(), lib.path().c_str(), nullptr, 0, &client), RUDA_OK);
    EXPECT_EQ(registered(900), 1) << "each ruda_init runs once";
    EXPECT_EQ(registered(VELK_INTERFACE_PROVIDER), 1);
    EXPECT_EQ(startSeen(), 1) << "the provider starts after every plug-in has registered";
    EXPECT_TRUE(log.contains("libjunk.so"));
    EXPECT_TRUE(log.contains("ruda_init of")) << "a failing plug-in is reported";
    EXPECT_TRUE(std::filesystem::exists(data.path() + "/new/manager.dat"));

    velk_handle second = nullptr;
    EXPECT_EQ(velk_init(&second, 0, data.path().c_str(), lib.path().c_str(), nullptr, 0, &client), RUDA_ERROR);
    ASSERT_EQ(velk_deinit(handle), RUDA_OK); // the provider answers 259 and ends
    EXPECT_EQ(registered(900), 0);
    char* dir = nullptr;
    EXPECT_EQ(ruda_manager_get_data_dir(&dir), RUDA_ERROR_NOT_FOUND);

    // A second start loads nothing twice and starts the provider again.
    ASSERT_EQ(velk_init(&handle, 0, data.path().c_str(), lib.path().c_str(), nullptr, 0, &client), RUDA_OK);
    EXPECT_EQ(registered(900), 1);
    EXPECT_EQ(startSeen(), 1);
    ASSERT_EQ(ruda_manager_get_lib_dir(&dir), RUDA_OK);
    EXPECT_EQ(dir, lib.path());
    ruda_mem_free(dir);
    ASSERT_EQ(velk_deinit(handle), RUDA_OK);
}

// Each start loads the plug-ins of its own library directory, even when
// that directory links a library file an earlier start loaded through
// another directory, removed since (the loaded library goes by that name).
TEST(VelkInit, ALibraryLoadedThroughARemovedDirectoryIsLoadedAgain)
{
    namespace fs = std::filesystem;
    TempDir data, files;
    const std::string name = "libvelk_test_record.so";
    fs::copy_file(fs::path(VELK_TEST_PLUGIN_DIR) / name, fs::path(files.path()) / name);
    velk_client_info client{1, "test"};
    for (int start = 0; start < 2; ++start) {
        TempDir lib;
        fs::create_symlink(fs::path(files.path()) / name, fs::path(lib.path()) / name);
        velk_handle handle = nullptr;
        ASSERT_EQ(velk_init(&handle, 0, data.path().c_str(), lib.path().c_str(), nullptr, 0, &client), RUDA_OK);
        EXPECT_EQ(registered(900), 1) << "start " << start;
        ASSERT_EQ(velk_deinit(handle), RUDA_OK);
    }
}

}
