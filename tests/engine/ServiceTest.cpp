#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"

namespace {

const int hour = 3600;

std::vector<std::time_t> startsOf(const std::vector<Program*>& programs)
{
    std::vector<std::time_t> starts;
    for (Program* program : programs)
        starts.push_back(program->getStartTimeT() / 60);
    return starts;
}

}

// Times in minutes of the day; the programmes start at 10:00, 11:00 and 12:00.
TEST(Service, ProgramsStartingInAWindow)
{
    TestBroadcastPlugin plugin;
    plugin.setState(Plugin::PLUGIN_ACTIVE);
    TestService service(1, &plugin, 1);
    TestProgram ten(1, &plugin, 10 * hour), eleven(2, &plugin, 11 * hour), twelve(3, &plugin, 12 * hour);
    service.programs = {&ten, &eleven, &twelve};

    struct Case {
        int from;
        int to;
        std::vector<std::time_t> starts;
    } cases[] = {
        {10 * 60 + 30, 12 * 60, {11 * 60, 12 * 60}},
        {10 * 60, 10 * 60 + 59, {10 * 60}},
        {12 * 60, 13 * 60, {12 * 60}},
        {9 * 60, 13 * 60, {10 * 60, 11 * 60, 12 * 60}},
        // A result needs a start inside [from, to); then a start at to also counts.
        {11 * 60, 11 * 60, {}},
        {10 * 60 + 30, 11 * 60, {}},
        {8 * 60, 9 * 60, {}},
        {12 * 60 + 1, 14 * 60, {}},
        {10 * 60 + 1, 10 * 60 + 59, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(startsOf(service.getPrograms(c.from * 60, c.to * 60)), c.starts)
            << "window " << c.from << ".." << c.to;
    }
}

TEST(Service, ProgramsWithEqualStartsAreAllInTheWindow)
{
    TestBroadcastPlugin plugin;
    plugin.setState(Plugin::PLUGIN_ACTIVE);
    TestService service(1, &plugin, 1);
    TestProgram a(1, &plugin, 10 * hour), b(2, &plugin, 11 * hour), c(3, &plugin, 11 * hour),
        d(4, &plugin, 11 * hour), e(5, &plugin, 12 * hour), f(6, &plugin, 12 * hour);
    service.programs = {&a, &b, &c, &d, &e, &f};
    EXPECT_EQ(service.getPrograms(11 * hour, 12 * hour), (std::vector<Program*>{&b, &c, &d, &e, &f}));
    EXPECT_EQ(service.getPrograms(11 * hour, 11 * hour + 1), (std::vector<Program*>{&b, &c, &d}));
}

TEST(Service, NoProgramsUnlessThePluginIsActive)
{
    TestBroadcastPlugin plugin;
    TestService service(1, &plugin, 1);
    TestProgram ten(1, &plugin, 10 * hour);
    service.programs = {&ten};
    for (Plugin::PluginState state : {Plugin::PLUGIN_INITIAL, Plugin::PLUGIN_OFFLINE, Plugin::PLUGIN_DISCOVERING,
                                      Plugin::PLUGIN_ACTIVE_NO_DB}) {
        plugin.setState(state);
        EXPECT_TRUE(service.getPrograms(9 * hour, 11 * hour).empty()) << "state " << state;
    }
    plugin.setState(Plugin::PLUGIN_ACTIVE);
    EXPECT_EQ(service.getPrograms(9 * hour, 11 * hour).size(), 1u);
    service.programs.clear();
    EXPECT_TRUE(service.getPrograms(9 * hour, 11 * hour).empty());
}

TEST(Service, BaseAnswersAndEquality)
{
    TestBroadcastPlugin plugin("one");
    TestBroadcastPlugin twin("one");
    TestBroadcastPlugin other("two");
    TestService service(7, &plugin, 3);
    EXPECT_EQ(service.getOriginalNetwork(), -1);
    EXPECT_EQ(service.getCurrentProgram(), nullptr);
    EXPECT_EQ(service.getChannelNumber(), 3);
    EXPECT_EQ(service.getAvType(), AvContent::AV_TYPE_SERVICE);
    EXPECT_EQ(service.getType(), 1);
    TestService same(7, &twin, 5);
    TestService elsewhere(7, &other, 5);
    EXPECT_TRUE(service.equals(&same));
    EXPECT_FALSE(service.equals(&elsewhere));
    EXPECT_TRUE(service == elsewhere);
}
