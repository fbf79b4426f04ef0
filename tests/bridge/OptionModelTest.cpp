/*
 * Exercises the Qt wrappers around engine options and option groups, the handler that files
 * wrapped options by category, and the category titles. Values live in the engine object: a
 * wrapper writes through to it and reads back from it, so a change made on either side shows on
 * the other. The fixture owns the engine objects it makes, and they outlive the wrappers declared
 * in a test body. Options and groups made through the wrappers' own create functions come with an
 * engine object that the test takes over and frees.
 */
#include "BridgeTestSupport.h"

#include "Option.h"
#include "OptionGroup.h"
#include "UIOption.h"
#include "UIOptionGroup.h"
#include "UIOptionGroupHandler.h"
#include "UIOptionList.h"

#include <memory>

namespace {

// Engine objects the tests make; the wrappers never free them.
class OptionModelTest : public ::testing::Test {
protected:
    // The fixture keeps ownership, and the unique_ptr keeps the address steady when the vector
    // grows. The description is derived from the id: "flag" gets "flag.description".
    Option* option(Option::OptionType type, Option::OptionCategory category, const char* id)
    {
        options.push_back(std::make_unique<Option>());
        options.back()->init(type, category, "owner", id, std::string(id) + ".description", false);
        return options.back().get();
    }
    OptionGroup* group(const char* id)
    {
        groups.push_back(std::make_unique<OptionGroup>());
        groups.back()->init("owner", id, "");
        return groups.back().get();
    }

    // Declared before the groups, so the groups are destroyed first, while the options they hold
    // still exist.
    std::vector<std::unique_ptr<Option>> options;
    std::vector<std::unique_ptr<OptionGroup>> groups;
};

TEST_F(OptionModelTest, WrappingSkipsUntypedOptionsAndNestsGroups)
{
    OptionGroup* outer = group("outer");
    outer->addOption(option(Option::BOOLEAN, Option::OPTION_CATEGORY_GENERAL, "flag"));
    outer->addOption(option(Option::NOTYPE, Option::OPTION_CATEGORY_GENERAL, "nothing"));
    OptionGroup* inner = group("inner");
    inner->addOption(option(Option::LANGUAGE, Option::OPTION_CATEGORY_LANGUAGE, "language"));
    inner->addOption(option(Option::STRING, Option::OPTION_CATEGORY_TELEVISION, "text"));
    outer->addOption(inner);

    UIOptionGroup wrapper;
    // The cast hands the group over as a plain option, to show that init() still recognises it as
    // a group.
    wrapper.init(static_cast<Option*>(outer));
    const QList<UIOption*> children = wrapper.getChildren();
    // Three members went in, but the NOTYPE one gets no wrapper, which leaves the flag and then
    // the nested group.
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children[0]->getId(), QStringLiteral("flag"));
    EXPECT_EQ(children[0]->getParent(), &wrapper);
    auto* nested = qobject_cast<UIOptionGroup*>(children[1]);
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(nested->getChildren().size(), 2);
    EXPECT_EQ(nested->getChildren()[1]->getId(), QStringLiteral("text"));
    // The nested group is also the QObject parent of its children, not just their parent in the
    // option tree.
    EXPECT_EQ(nested->getChildren()[0]->parent(), nested);

    // The nested group is filed once, under its own category (0).
    UIOptionGroupHandler handler;
    EXPECT_TRUE(handler.addUIOptionGroup(&wrapper));
    QHash<int, UIOptionList*>* lists = handler.getCategoryOptions();
    // The lists are keyed by category: 1 holds the flag and 0 the nested group. The language and
    // text options inside that group get no lists of their own.
    ASSERT_EQ(lists->size(), 2);
    EXPECT_EQ(lists->value(1)->options, (QList<UIOption*>{children[0]}));
    EXPECT_EQ(lists->value(0)->options, (QList<UIOption*>{nested}));

    // Same id and parent: refused, nothing filed; another parent is accepted.
    UIOptionGroup again;
    again.init(outer);
    EXPECT_FALSE(handler.addUIOptionGroup(&again));
    EXPECT_EQ(lists->value(1)->options.size(), 1);
    UIOptionGroup child;
    child.init(outer);
    // This parent is the one difference from the refused group, and it is enough for the flag to
    // be filed a second time under category 1.
    child.setParent(static_cast<UIOption*>(&wrapper));
    EXPECT_TRUE(handler.addUIOptionGroup(&child));
    EXPECT_EQ(lists->value(1)->options.size(), 2);
}

TEST_F(OptionModelTest, ValuesLiveInTheEngineOption)
{
    Option* engine = option(Option::INTEGER, Option::OPTION_CATEGORY_GENERAL, "");
    UIOption wrapper;
    wrapper.init(engine);
    // No translation lookup for an empty id.
    EXPECT_TRUE(wrapper.getName().isEmpty());
    // True is stored as the integer 1. The 2 set further down reads back as false, so not every
    // non-zero value counts as true.
    wrapper.setValue(true);
    bool flag = false;
    wrapper.getValue(&flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ(engine->getIntegerValue(), 1);
    engine->setValue(2);
    wrapper.getValue(&flag);
    EXPECT_FALSE(flag);
    // The accented letters must survive the conversion between QString and the engine's
    // std::string.
    wrapper.setValue(QStringLiteral("canal ação"));
    EXPECT_EQ(engine->getStringValue(), "canal ação");
    wrapper.setPossibleStringValues({"pt_br", "en"});
    EXPECT_EQ(wrapper.getPossibleStringValues(), (QStringList{"pt_br", "en"}));
    // Out of order on purpose: a wrapper that sorted the values would fail here.
    wrapper.setPossibleIntValues({3, 1, 2});
    EXPECT_EQ(wrapper.getPossibleIntValues(), (QList<int>{3, 1, 2}));

    // Made before the calls below so that it catches their messages.
    CriticalLog log;
    UIOption empty;
    int number = 7;
    // With no engine option behind it, getValue() leaves the caller's variable alone, so the 7
    // stays, and the category falls back to 0.
    empty.getValue(&number);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(empty.getCategory(), 0);
    EXPECT_TRUE(log.contains("No option set!"));

    UIOptionGroup refused;
    // A plain option is refused: the message is logged and the wrapper is left without a group.
    refused.init(engine);
    EXPECT_TRUE(log.contains("Trying to intialize UIOptionGroup with option!"));
    EXPECT_EQ(refused.getOptionGroup(), nullptr);
}

TEST_F(OptionModelTest, CreatedOptionsTellTheirChangesOnce)
{
    struct Case {
        int type;
        int category;
        Option::OptionType engineType;
        Option::OptionCategory engineCategory;
    };
    // Types 9 and 10 both become NOTYPE and category 4 becomes NOCATEGORY, so the numbers are
    // mapped, not simply cast across.
    const Case cases[] = {
        {UIOption::BOOLEAN, UIOption::CATEGORY_GENERAL, Option::BOOLEAN, Option::OPTION_CATEGORY_GENERAL},
        {9, UIOption::CATEGORY_LANGUAGE, Option::NOTYPE, Option::OPTION_CATEGORY_LANGUAGE},
        {10, 4, Option::NOTYPE, Option::OPTION_CATEGORY_NOCATEGORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<UIOption> created(UIOption::createUIOption(static_cast<UIOption::UIOptionType>(c.type),
                                                                   static_cast<UIOption::UIOptionCategory>(c.category),
                                                                   "id", "description", true));
        // Destroying the wrapper does not free its engine option, so the test takes it over. Being
        // declared later, it would also be destroyed earlier than the wrapper, which is why the
        // wrapper is reset by hand below.
        std::unique_ptr<Option> engine(created->getOption());
        EXPECT_EQ(engine->getType(), c.engineType);
        EXPECT_EQ(engine->getCategory(), c.engineCategory);
        EXPECT_EQ(engine->getOwnerId(), "UI_OPTION");
        EXPECT_TRUE(engine->isDisabled());
        QSignalSpy changed(created.get(), &UIOption::signal_optionChanged);
        created->setValue(QStringLiteral("a"));
        // The same value again is no change, so the count stays at 1.
        created->setValue(QStringLiteral("a"));
        EXPECT_EQ(changed.count(), 1);
        // The wrapper goes first and takes its listener off the option.
        created.reset();
        // A listener left on the option would be called here, after its wrapper is gone.
        engine->setValue(std::string("b"));
    }

    // Wrappers made by wrapping a group do not listen.
    OptionGroup* engineGroup = group("g");
    Option* member = option(Option::BOOLEAN, Option::OPTION_CATEGORY_GENERAL, "m");
    engineGroup->addOption(member);
    UIOptionGroup wrapper;
    wrapper.init(engineGroup);
    QSignalSpy silent(wrapper.getChildren()[0], &UIOption::signal_optionChanged);
    wrapper.getChildren()[0]->setValue(true);
    EXPECT_EQ(silent.count(), 0);

    std::unique_ptr<UIOptionGroup> made(UIOptionGroup::createUIOptionGroup("UI_options", ""));
    std::unique_ptr<OptionGroup> madeEngine(made->getOptionGroup());
    std::unique_ptr<UIOption> added(UIOption::createUIOption(UIOption::BOOLEAN, UIOption::CATEGORY_GENERAL, "x", "", false));
    std::unique_ptr<Option> addedEngine(added->getOption());
    made->addOption(added.get());
    EXPECT_EQ(madeEngine->getOwnerId(), "UI_OPTION");
    EXPECT_EQ(madeEngine->getOptions()->size(), 1u);
    // The group stamps its id as the option's owner.
    EXPECT_EQ(addedEngine->getOwnerId(), "UI_options");
    EXPECT_EQ(made->getChildren().size(), 1);
    // The wrapper takes its listener off the option while the option lives.
    added.reset();
}

TEST(OptionList, CategoryTitles)
{
    // Category 0 has an empty title, while 4 and -1, one above and one below the titled range,
    // share the fallback text.
    EXPECT_TRUE(UIOptionList::getCategoryString(0).isEmpty());
    EXPECT_EQ(UIOptionList::getCategoryString(4), QStringLiteral("No category"));
    EXPECT_EQ(UIOptionList::getCategoryString(-1), QStringLiteral("No category"));
    EXPECT_EQ(UIOptionList::getCategoryString(1), QStringLiteral("settings.category.general.title"));
}

} // namespace
