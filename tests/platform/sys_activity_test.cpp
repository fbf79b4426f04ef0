#include <gtest/gtest.h>

#include "sys_activity.h"
#include "velk_version.h"

namespace {

TEST(SysActivity, CallsAreCounted)
{
    unsigned long before = sys_activity_call_count();
    EXPECT_EQ(UpdateSystemActivity(OverallAct), 0);
    EXPECT_EQ(UpdateSystemActivity(OverallAct), 0);
    EXPECT_EQ(sys_activity_call_count(), before + 2);
}

TEST(VelkVersion, ReportsBuildIdVersionAndStamp)
{
    velk_version_info info{};
    ASSERT_EQ(velk_version_info_get(&info), VELK_OK);
    EXPECT_NE(std::string(info.build_id).find('_'), std::string::npos);
    EXPECT_FALSE(std::string(info.version).empty());
    // "YYYYMMDDTHHMMZ"
    std::string stamp = info.build_date;
    ASSERT_EQ(stamp.size(), 14u);
    EXPECT_EQ(stamp[8], 'T');
    EXPECT_EQ(stamp[13], 'Z');
    EXPECT_NE(velk_version_info_get(nullptr), VELK_OK);
}

}

extern "C" int headers_from_c_duplicate(void);

TEST(PlatformHeaders, UsableFromC)
{
    EXPECT_EQ(headers_from_c_duplicate(), 1);
}
