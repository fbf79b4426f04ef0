/*
 * Exercises options from a single value in memory up to rows in options.dat. The plain tests check
 * bare options, groups and pages, where listeners record each reported change and containers hold
 * pointers to options owned by the test. The fixture tests start a content engine on a data
 * directory, change values, close and free the engine, then start another so that the values must
 * come from the file. Expected rows and row counts follow from the parental control rows plus one
 * row per module option.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DbRows.h"
#include "EngineTestSupport.h"
#include "LogCapture.h"
#include "OptionHandler.h"
#include "OptionListener.h"
#include "OptionPage.h"
#include "ParentalControl.h"
#include "ParentalControlOption.h"

namespace {

// Keeps one pointer per notification, so the size counts the calls and the elements tell which
// option reported itself.
class CountingOptionListener : public OptionListener {
public:
    void optionChanged(Option* option) override { changed.push_back(option); }
    std::vector<Option*> changed;
};

// Each row comes back as one string with its columns joined by "|", and the fixed row order lets
// whole vectors be compared.
std::vector<std::string> optionRows(const std::string& path)
{
    return dbRows(path, "SELECT type, owner_id, id, strvalue, intvalue FROM options ORDER BY row;");
}

// A module's option group holding the given options.
struct ModuleOptions {
    explicit ModuleOptions(const std::string& owner)
    {
        // The owner name also serves as the group id. addOption copies that id into the option's
        // owner, so init has to come first; the empty owner given to language below becomes "tv"
        // or "radio".
        group.init(owner, owner, owner + " options");
        language.init(Option::LANGUAGE, Option::OPTION_CATEGORY_LANGUAGE, "", "audio.language", "audio", false);
        group.addOption(&language);
    }
    // The group keeps the address of language, so a copy of this struct would still point into the
    // original.
    OptionGroup group;
    Option language;
};

using OptionStoreTest = EngineTest;

}

TEST(Option, FreshValuesAndNotification)
{
    Option option;
    // -9999 marks an integer that was never set, and it reads as false when taken as a boolean.
    EXPECT_EQ(option.getIntegerValue(), -9999);
    EXPECT_FALSE(option.getBooleanValue());
    EXPECT_EQ(option.getStringValue(), "");
    EXPECT_EQ(option.getType(), Option::NOTYPE);
    EXPECT_EQ(option.getCategory(), Option::OPTION_CATEGORY_NOCATEGORY);
    EXPECT_FALSE(option.isDisabled());

    CountingOptionListener listener;
    option.addOptionListener(&listener);
    // A listener registered twice is still called once per change, and setting an equal value is
    // silent: two registrations and two calls with 5 give one notification.
    option.addOptionListener(&listener);
    option.setValue(5);
    option.setValue(5);
    EXPECT_EQ(listener.changed.size(), 1u);
    option.setValue(1);
    // true is stored as the integer 1, which is already there, so only the step from 5 to 1
    // counts.
    option.setValue(true);
    EXPECT_EQ(listener.changed.size(), 2u);
    option.setValue("fin");
    option.setValue(std::string("fin"));
    EXPECT_EQ(listener.changed.size(), 3u);
    EXPECT_EQ(option.getValue(), "fin");
    // Text and integer are held separately: after "fin" is set the integer is still 1, hence
    // "true" and "1".
    EXPECT_EQ(Option::boolToString(&option), "true");
    EXPECT_EQ(Option::intToString(&option), "1");
    option.removeOptionListener(&listener);
    option.setValue(false);
    EXPECT_EQ(listener.changed.size(), 3u);

    // The first setValue(false) of a fresh option notifies: -9999 becomes 0.
    Option fresh;
    fresh.addOptionListener(&listener);
    fresh.setValue(false);
    EXPECT_EQ(listener.changed.size(), 4u);
}

TEST(Option, NameTables)
{
    EXPECT_EQ(Option::getTypeString(Option::NOTYPE), "");
    // A number without a type name gives an empty string, just as NOTYPE does.
    EXPECT_EQ(Option::getTypeString(static_cast<Option::OptionType>(11)), "");
    EXPECT_EQ(Option::getTypeString(Option::BOOLEAN), "BOOLEAN");
    EXPECT_EQ(Option::getTypeString(Option::OPTION_TYPE_NUMERIC_VALUE_WITH_MIN_MAX_STEP),
              "OPTION_TYPE_NUMERIC_VALUE_WITH_MIN_MAX_STEP");
    EXPECT_EQ(Option::getOptionCategoryString(Option::OPTION_CATEGORY_NOCATEGORY), "");
    EXPECT_EQ(Option::getOptionCategoryString(Option::OPTION_CATEGORY_TELEVISION), "settings.category.television.title");
}

TEST(OptionGroup, OwnsNothingAndSetsOwners)
{
    OptionGroup group;
    group.init("module", "module.group", "desc");
    EXPECT_TRUE(group.isOptionGroup());
    EXPECT_EQ(group.getType(), Option::OPTIONGROUP);
    Option first, second, other;
    first.init(Option::STRING, Option::OPTION_CATEGORY_GENERAL, "someone", "shared.id", "", false);
    second.init(Option::STRING, Option::OPTION_CATEGORY_GENERAL, "someone", "shared.id", "", false);
    group.addOption(&first);
    first.setOwnerId("changed");
    // Adding the same object again is ignored, so its owner is not set back to the group id.
    group.addOption(&first);
    EXPECT_EQ(first.getOwnerId(), "changed");
    // Duplicates are judged by address, not id: second is accepted, lookup returns the earlier
    // one, and removing first uncovers second.
    group.addOption(&second);
    EXPECT_EQ(second.getOwnerId(), "module.group");
    EXPECT_EQ(group.getOption("shared.id"), &first);
    EXPECT_EQ(group.getOption("absent"), nullptr);
    group.removeOption(&first);
    EXPECT_EQ(group.getOption("shared.id"), &second);

    other.init(Option::STRING, Option::OPTION_CATEGORY_GENERAL, "another", "shared.id", "", false);
    EXPECT_FALSE(second == other);
    EXPECT_TRUE(second != other);

    OptionPage page("x", "General");
    page.addOptionGroup(&group);
    // Unlike a group with its options, a page keeps a repeated entry.
    page.addOptionGroup(&group);
    EXPECT_EQ(page.getOptionGroups().size(), 2u);
}

TEST(ParentalControlOption, ReportsChangesAsTheGroup)
{
    ParentalControlOption parental;
    parental.init("ContentEngine");
    EXPECT_EQ(parental.getType(), Option::OPTION_TYPE_PARENTAL_CONTROL);
    Option* enabled = parental.getOption("contentengine.option.parentalcontrol.enabled.id");
    Option* age = parental.getOption("contentengine.option.parentalcontrol.age.id");
    ASSERT_TRUE(enabled && age);
    EXPECT_FALSE(enabled->getBooleanValue());
    EXPECT_EQ(age->getIntegerValue(), 0);
    EXPECT_EQ(age->getOwnerId(), "contentengine.option.parentalcontrol.id");
    EXPECT_EQ(*age->getPossibleIntValuesList(), (std::vector<int>{1, 1, 21}));

    CountingOptionListener listener;
    parental.addOptionListener(&listener);
    // The change is made on the child, but the listener sits on the parent and receives the
    // parent's pointer, not the age option's.
    age->setValue(16);
    ASSERT_EQ(listener.changed.size(), 1u);
    EXPECT_EQ(listener.changed[0], &parental);
}

TEST_F(OptionStoreTest, FirstStartMakesAnEmptyStore)
{
    ContentEngine* engine = startEngine();
    // Starting from -1 shows that the age is written even when the call returns false.
    int age = -1;
    EXPECT_FALSE(engine->getParentalControlStatus(&age));
    EXPECT_EQ(age, 0);
    EXPECT_TRUE(optionRows(dataDir.file("options.dat")).empty());
    ASSERT_EQ(engine->getOptions()->size(), 1u);
    EXPECT_EQ(engine->getOptions()->front()->getId(), "ContentEngine");
}

TEST_F(OptionStoreTest, ParentalControlSurvivesARestart)
{
    ContentEngine* engine = startEngine();
    setParentalControl(engine, true, 16);
    int age = 0;
    EXPECT_TRUE(engine->getParentalControlStatus(&age));
    EXPECT_EQ(age, 16);
    engine->close();
    std::vector<std::string> stored = optionRows(dataDir.file("options.dat"));
    // The parental control group has a row of its own with unset values, and its two children name
    // that group's id as owner. The enabled flag is stored as 1.
    EXPECT_EQ(stored, (std::vector<std::string>{
                          "9|ContentEngine|contentengine.option.parentalcontrol.id||-9999",
                          "3|contentengine.option.parentalcontrol.id|contentengine.option.parentalcontrol.enabled.id||1",
                          "10|contentengine.option.parentalcontrol.id|contentengine.option.parentalcontrol.age.id||16",
                      }));
    ContentEngine::freeInstance();

    engine = startEngine();
    // Clearing the variable makes sure the 16 comes from the new engine instance.
    age = 0;
    EXPECT_TRUE(engine->getParentalControlStatus(&age));
    EXPECT_EQ(age, 16);
    // Storing again updates the same rows.
    EXPECT_TRUE(engine->storeOptionValues());
    EXPECT_EQ(optionRows(dataDir.file("options.dat")), stored);
}

// Options are identified by id and owner: two modules' options with one id
// are stored and loaded apart.
TEST_F(OptionStoreTest, SameIdWithTwoOwnersRoundTrips)
{
    ContentEngine* engine = startEngine();
    {
        // The engine holds pointers to these groups, so it is closed and freed inside this scope,
        // before they are destroyed.
        ModuleOptions tv("tv"), radio("radio");
        ASSERT_TRUE(engine->addOptionGroup(&tv.group));
        ASSERT_TRUE(engine->addOptionGroup(&radio.group));
        EXPECT_FALSE(engine->addOptionGroup(&tv.group));
        EXPECT_FALSE(engine->addOptionGroup(nullptr));
        tv.language.setValue("por");
        radio.language.setValue("eng");
        engine->close();
        ContentEngine::freeInstance();
    }
    engine = startEngine();
    ModuleOptions tv("tv"), radio("radio");
    CountingOptionListener listener;
    // Registered before loading, so the change from empty to "por" is counted once; radio's change
    // does not reach this listener.
    tv.language.addOptionListener(&listener);
    engine->addOptionGroup(&tv.group);
    engine->addOptionGroup(&radio.group);
    EXPECT_TRUE(engine->loadOptionValues(&tv.group));
    EXPECT_TRUE(engine->loadOptionValues(&radio.group));
    EXPECT_EQ(tv.language.getStringValue(), "por");
    EXPECT_EQ(radio.language.getStringValue(), "eng");
    EXPECT_EQ(listener.changed.size(), 1u);
    EXPECT_TRUE(engine->storeOptionValues());
    // Three parental control rows plus one language row for each module; the module groups
    // themselves add none.
    EXPECT_EQ(optionRows(dataDir.file("options.dat")).size(), 5u);
}

TEST_F(OptionStoreTest, HandlerWithoutDatabase)
{
    OptionHandler handler;
    // An empty path leaves the handler without a store, yet it still accepts groups and keeps them
    // in memory.
    EXPECT_FALSE(handler.initialize(""));
    ModuleOptions tv("tv");
    EXPECT_TRUE(handler.addOptionGroup(&tv.group));
    EXPECT_FALSE(handler.loadOptionValues(&tv.group));
    EXPECT_FALSE(handler.storeOptions());
    // Nothing to load from: the values stay as they are and nobody is told.
    tv.language.setValue("por");
    CountingOptionListener listener;
    tv.language.addOptionListener(&listener);
    handler.loadOptions();
    EXPECT_EQ(tv.language.getStringValue(), "por");
    EXPECT_TRUE(listener.changed.empty());
    ASSERT_EQ(handler.getOptions()->size(), 1u);
    EXPECT_EQ(handler.getOptions()->front(), &tv.group);
}

TEST_F(OptionStoreTest, DamagedStoreIsKeptAsideAndReplaced)
{
    {
        // The temporary stream closes at the end of this statement, so all 5000 bytes are on disk
        // before the engine opens the file.
        std::ofstream(dataDir.file("options.dat")) << std::string(5000, '\x7f');
    }
    // Capture has to begin before the engine starts, because the damage is reported during
    // startup.
    LogCapture log;
    ContentEngine* engine = startEngine();
    EXPECT_TRUE(log.contains("options.dat is damaged"));
    EXPECT_TRUE(std::filesystem::exists(dataDir.file("options.dat.damaged")));
    // The unchanged size shows that the old content was set aside whole.
    EXPECT_EQ(std::filesystem::file_size(dataDir.file("options.dat.damaged")), 5000u);
    setParentalControl(engine, true, 12);
    EXPECT_TRUE(engine->storeOptionValues());
    EXPECT_EQ(optionRows(dataDir.file("options.dat")).size(), 3u);
    // The property database was not touched.
    EXPECT_EQ(engine->getProperty("esg_language"), "fin");
}
