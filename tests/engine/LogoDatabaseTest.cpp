#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "LogoDatabase.h"

namespace {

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

TEST(LogoDatabase, ServiceLogoByNetworkAndName)
{
    TempDir root;
    NetworkService brasil("TV Brasil HD", 1580);
    {
        LogoDatabase logos;
        logos.setPath(root.path());
        EXPECT_EQ(logos.getFilename(&brasil), "");
        EXPECT_EQ(logos.getFilename(&brasil), "");
        EXPECT_TRUE(std::filesystem::exists(root.file("1580/tv_brasil_hd.png.missing")));

        std::ofstream(root.file("1580/tv_brasil_hd.png")) << "png";
        EXPECT_EQ(logos.getFilename(&brasil), root.file("1580/tv_brasil_hd.png"));

        NetworkService withUri("Other", 1);
        withUri.setLogoUri("file:///logos/other.png");
        EXPECT_EQ(logos.getFilename(&withUri), "file:///logos/other.png");
        AvContent programme(1, nullptr, AvContent::AV_TYPE_PROGRAM);
        EXPECT_EQ(logos.getFilename(&programme), "");
    }
    EXPECT_EQ(readFile(root.file("missing_logos.txt")), "1580/tv_brasil_hd.png // for service: TV Brasil HD\n");
}

TEST(LogoDatabase, WithoutReportingNothingIsWritten)
{
    TempDir root;
    NetworkService brasil("TV Brasil HD", 1580);
    {
        LogoDatabase logos;
        logos.setPath(root.path());
        logos.setReportingActive(false);
        EXPECT_EQ(logos.getFilename(&brasil), "");
    }
    EXPECT_TRUE(std::filesystem::is_empty(root.path()));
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
    std::ofstream(root.file("a/canal_5.png.missing")) << "";
    std::ofstream(root.file("a/sub/Canal_5_Logo.png")) << "png";
    std::ofstream(root.file("a/other.png")) << "png";
    LogoDatabase logos;
    logos.setPath(root.path());
    logos.setReportingActive(false);
    EXPECT_EQ(logos.getFilename(std::string("Canal 5")), root.file("a/sub/Canal_5_Logo.png"));
    EXPECT_EQ(logos.getFilename(std::string("Missing channel")), "");
    EXPECT_EQ(logos.legalizeFilename("TV-Brasil HD!"), "TV_Brasil_HD_");
    EXPECT_EQ(logos.toLower("ABC1"), "abc1");

    // The name map is shared: another database finds it without searching.
    std::filesystem::remove(root.file("a/sub/Canal_5_Logo.png"));
    LogoDatabase again;
    again.setPath(root.path());
    again.setReportingActive(false);
    EXPECT_EQ(again.getFilename(std::string("canal 5")), root.file("a/sub/Canal_5_Logo.png"));
}
