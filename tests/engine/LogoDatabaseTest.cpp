/*
 * Checks how LogoDatabase finds the logo file of a service or channel name and where it reports
 * missing ones. The tests build small trees in temporary directories, ask for names and compare
 * the path, or an empty string for a miss. Report files are checked after an inner block has
 * destroyed the database. Where nothing may be written, an empty temporary directory becomes the
 * working directory, so a stray relative file would be seen.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "LogoDatabase.h"

namespace {

// A service of which only name and network vary, the two parts of a logo's path: network 1580 and
// "TV Brasil HD" give "1580/tv_brasil_hd.png".
class NetworkService : public TestService {
public:
    NetworkService(std::string name, int network) : TestService(1, nullptr, 1, STREAM_TYPE_VIDEO, name), _network(network) {}
    int getOriginalNetwork() override { return _network; }

private:
    int _network;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}

// Where the reports of a root go: its whole path made one file name, under
// the data directory.
std::string reportDirectory(const TempDir& data, const TempDir& root)
{
    std::string name = root.path();
    // A root "/tmp/logos" becomes "_tmp_logos", so reports of different roots lie side by side in
    // one directory.
    std::replace(name.begin(), name.end(), '/', '_');
    return data.file("missing_logos/" + name);
}

class LogoDatabaseTest : public EngineTest {};

TEST_F(LogoDatabaseTest, ServiceLogoByNetworkAndName)
{
    startEngine();
    TempDir root;
    NetworkService brasil("TV Brasil HD", 1580);
    std::string reports = reportDirectory(dataDir, root);
    {
        LogoDatabase logos;
        logos.setPath(root.path());
        EXPECT_EQ(logos.getFilename(&brasil), "");
        // Asked twice on purpose: the report read at the end has a single line for this logo.
        EXPECT_EQ(logos.getFilename(&brasil), "");
        EXPECT_TRUE(std::filesystem::exists(reports + "/1580/tv_brasil_hd.png.missing"));

        std::filesystem::create_directories(root.file("1580"));
        // The temporary stream closes at the end of the statement, so the file is complete when it
        // is looked up. The hit after two misses shows that a miss is not remembered for good.
        std::ofstream(root.file("1580/tv_brasil_hd.png")) << "png";
        EXPECT_EQ(logos.getFilename(&brasil), root.file("1580/tv_brasil_hd.png"));

        NetworkService withUri("Other", 1);
        withUri.setLogoUri("file:///logos/other.png");
        // A logo address set on the service itself wins and comes back unchanged.
        EXPECT_EQ(logos.getFilename(&withUri), "file:///logos/other.png");
        AvContent programme(1, nullptr, AvContent::AV_TYPE_PROGRAM);
        // A programme is not a service, so it has no logo; the report below shows it is not listed
        // as missing either.
        EXPECT_EQ(logos.getFilename(&programme), "");
    }
    EXPECT_EQ(readFile(reports + "/missing_logos.txt"), "1580/tv_brasil_hd.png // for service: TV Brasil HD\n");
    // The logo directory (a theme's, often not the user's to write) holds
    // only what was put there.
    std::vector<std::string> inRoot;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path()))
        inRoot.push_back(entry.path().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(inRoot.begin(), inRoot.end());
    EXPECT_EQ(inRoot, (std::vector<std::string>{root.file("1580"), root.file("1580/tv_brasil_hd.png")}));
}

TEST_F(LogoDatabaseTest, WithoutReportingNothingIsWritten)
{
    startEngine();
    TempDir root;
    NetworkService brasil("TV Brasil HD", 1580);
    {
        LogoDatabase logos;
        logos.setPath(root.path());
        logos.setReportingActive(false);
        EXPECT_EQ(logos.getFilename(&brasil), "");
    }
    // Both places are checked, the logo directory and the data directory.
    EXPECT_TRUE(std::filesystem::is_empty(root.path()));
    EXPECT_FALSE(std::filesystem::exists(dataDir.file("missing_logos")));
}

// Without a data directory the report goes nowhere: no file is written,
// neither in the logo directory nor in the working directory.
TEST(LogoDatabase, WithoutDataDirectoryNothingIsReported)
{
    TempDir root;
    TempDir working;
    // The working directory belongs to the whole process. It is put back after the block, before
    // the temporary directory is removed.
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(working.path());
    {
        LogoDatabase logos;
        logos.setPath(root.path());
        NetworkService brasil("TV Brasil HD", 1580);
        EXPECT_EQ(logos.getFilename(&brasil), "");
    }
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(root.path()));
    EXPECT_TRUE(std::filesystem::is_empty(working.path()));
}

// Without a root there is no logo directory: nothing is looked up or written.
TEST(LogoDatabase, WithoutRootNothingTouchesTheDisk)
{
    TempDir working;
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(working.path());
    {
        LogoDatabase logos;
        NetworkService brasil("TV Brasil HD", 1580);
        EXPECT_EQ(logos.getFilename(&brasil), "");
        EXPECT_EQ(logos.getFilename(std::string("TV Brasil")), "");
    }
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(working.path()));
}

TEST(LogoDatabase, ChannelNameSearchedBelowTheRoot)
{
    TempDir root;
    std::filesystem::create_directories(root.file("a/sub"));
    // This name fits the channel too, but it marks a missing logo and must not be returned.
    std::ofstream(root.file("a/canal_5.png.missing")) << "";
    std::ofstream(root.file("a/sub/Canal_5_Logo.png")) << "png";
    std::ofstream(root.file("a/other.png")) << "png";
    LogoDatabase logos;
    logos.setPath(root.path());
    logos.setReportingActive(false);
    // The blank matches the underscore, letter case is ignored, the file may lie in a deeper
    // directory and its name may go on after the channel's.
    EXPECT_EQ(logos.getFilename(std::string("Canal 5")), root.file("a/sub/Canal_5_Logo.png"));
    EXPECT_EQ(logos.getFilename(std::string("Missing channel")), "");
    // The hyphen, the blank and the exclamation mark each become an underscore; letter case is
    // kept, which is toLower's part.
    EXPECT_EQ(logos.legalizeFilename("TV-Brasil HD!"), "TV_Brasil_HD_");
    EXPECT_EQ(logos.toLower("ABC1"), "abc1");

    // The name map is shared: another database finds it without searching.
    std::filesystem::remove(root.file("a/sub/Canal_5_Logo.png"));
    LogoDatabase again;
    again.setPath(root.path());
    again.setReportingActive(false);
    // The file is gone, so the path can only come from what the first database found; the other
    // letter case leads to the same entry.
    EXPECT_EQ(again.getFilename(std::string("canal 5")), root.file("a/sub/Canal_5_Logo.png"));

    // Per root: another logo directory finds its own file of the name.
    TempDir otherRoot;
    std::ofstream(otherRoot.file("canal_5.png")) << "png";
    LogoDatabase other;
    other.setPath(otherRoot.path());
    other.setReportingActive(false);
    EXPECT_EQ(other.getFilename(std::string("Canal 5")), otherRoot.file("canal_5.png"));
}
