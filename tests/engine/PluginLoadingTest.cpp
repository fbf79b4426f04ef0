/*
 * Tests how the engine finds, loads and lets go of plug-in libraries. The fixture copies prebuilt
 * libraries into a temporary directory under chosen names, starts the engine on it, and then asks
 * both the engine and the dynamic loader what is there. Files have to be installed before the
 * engine starts, because that is when the directory is read.
 */
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "PluginListener.h"

namespace {

class StateListener : public PluginListener {
public:
    void pluginStateChanged(Plugin*, Plugin::PluginState, Plugin::PluginState newState) override
    {
        states.push_back(newState);
    }
    std::vector<Plugin::PluginState> states;
};

class PluginLoadingTest : public EngineTest {
protected:
    // The name is independent of the fixture, so one library can be offered under both fitting and
    // unfitting file names.
    void install(const std::string& fixture, const std::string& name)
    {
        std::filesystem::copy_file(std::string(ENGINE_FIXTURE_DIR) + "/" + fixture + ".so", libraryDir.file(name));
    }
    bool isLoaded(const std::string& name)
    {
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking does
        // not load it. A handle that is returned counts as one more reference, which dlclose gives
        // back.
        void* handle = dlopen(libraryDir.file(name).c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (!handle)
            return false;
        dlclose(handle);
        return true;
    }
};

}

TEST_F(PluginLoadingTest, LoadsExactlyTheLibrariesThatQualify)
{
    install("good_a", "a.so");
    install("no_entry", "b.so");
    install("null_entry", "c.so");
    // A good plug-in under names that are not exactly the library suffix.
    install("good_b", "x.so.bak");
    install("good_b", "x.SO");
    std::ofstream(libraryDir.file("readme.txt")) << "not a library";
    std::ofstream(libraryDir.file("broken.so")) << "not a library either";
    // A directory with the right suffix must not stop the search or count as a plug-in.
    std::filesystem::create_directory(libraryDir.file("dir.so"));

    ContentEngine* engine = startEngine();
    std::vector<Plugin*> plugins = engine->getPlugins();
    ASSERT_EQ(plugins.size(), 1u);
    EXPECT_EQ(plugins[0]->getId(), "good_a");
    EXPECT_EQ(engine->findPlugin("good_a"), plugins[0]);
    EXPECT_EQ(engine->findPlugin("good_b"), nullptr);
    EXPECT_EQ(engine->getPluginsOfType(Plugin::GENERIC_PLUGIN), plugins);
    EXPECT_TRUE(engine->getPluginsOfType(Plugin::BROADCAST_PLUGIN).empty());

    EXPECT_TRUE(isLoaded("a.so"));
    // A library that yields no plug-in is not left loaded in the process.
    EXPECT_FALSE(isLoaded("b.so"));
    EXPECT_FALSE(isLoaded("c.so"));
    EXPECT_FALSE(isLoaded("x.so.bak"));
    EXPECT_FALSE(isLoaded("x.SO"));
}

TEST_F(PluginLoadingTest, ClosingTwiceClosesEachPluginOnce)
{
    install("good_a", "a.so");
    install("good_b", "b.so");
    ContentEngine* engine = startEngine();
    std::vector<Plugin*> plugins = engine->getPlugins();
    ASSERT_EQ(plugins.size(), 2u);
    // One listener for each plug-in, so a second closing would show as a second offline entry in
    // its list.
    StateListener listeners[2];
    plugins[0]->addListener(&listeners[0]);
    plugins[1]->addListener(&listeners[1]);

    engine->close();
    engine->close();
    for (StateListener& listener : listeners)
        EXPECT_EQ(listener.states, std::vector<Plugin::PluginState>{Plugin::PLUGIN_OFFLINE});
    EXPECT_TRUE(engine->getPlugins().empty());
    EXPECT_EQ(engine->findPlugin("good_a"), nullptr);
    // The plug-ins stay with their libraries, which stay loaded.
    EXPECT_TRUE(isLoaded("a.so"));
    // The plug-ins outlive this test's listeners, so the listeners are taken off before they go
    // out of scope.
    plugins[0]->removeListener(&listeners[0]);
    plugins[1]->removeListener(&listeners[1]);
}

TEST_F(PluginLoadingTest, MissingLibraryDirectoryGivesNoPlugins)
{
    // The directory is never created, so the engine gets a path that does not exist and still
    // comes up with its audience monitor.
    ContentEngine* engine = ContentEngine::getInstance(libraryDir.file("absent").c_str(), dataDir.path().c_str());
    EXPECT_TRUE(engine->getPlugins().empty());
    EXPECT_NE(engine->getAudienceMonitor(), nullptr);
    // Reloading from the stored directories finds the same nothing.
    EXPECT_TRUE(engine->loadPlugins().empty());
}
