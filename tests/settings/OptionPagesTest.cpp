// The option pages: the factory's choice by engine type, the check-box page
// and the list page (plain and language lists), restore and apply.
#include "SettingsTestSupport.h"

#include "Action.h"
#include "FFTextBrowser.h"
#include "SettingsCheckBoxWidget.h"
#include "SettingsListWidget.h"
#include "SettingsPage.h"
#include "SettingsParentalControlWidget.h"
#include "SettingsScanConfigurationWidget.h"
#include "SettingsWidgetFactory.h"
#include "UIOption.h"
#include "UIOptionGroup.h"

#include <QCheckBox>
#include <QLabel>
#include <QApplication>
#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QTest>

namespace {

using settingstest::OptionFixture;
using settingstest::SceneHost;

class OptionPagesTest : public settingstest::SettingsTest {
protected:
    QStringList rowTexts(QListWidget* list)
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    }

    // A click on the row, as the viewer chooses one with the mouse.
    void click(QListWidget* list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    OptionFixture options;
};

TEST_F(OptionPagesTest, TheFactoryPicksThePageByTheEngineType)
{
    struct Case {
        Option::OptionType type;
        const char* page;
    } cases[] = {
        {Option::NOTYPE, nullptr},
        {Option::LANGUAGE, "SettingsListWidget"},
        {Option::BOOLEAN, "SettingsCheckBoxWidget"},
        {Option::INTEGER, nullptr},
        {Option::STRING, nullptr},
        {Option::COLOR, nullptr},
        {Option::SCAN_CONFIGURATION, "SettingsScanConfigurationWidget"},
        {Option::COMPOSITE_LANGUAGE, nullptr},
        {Option::OPTION_TYPE_NUMERIC_VALUE_WITH_MIN_MAX_STEP, nullptr},
    };
    QWidget parent;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        UIOption* option = options.wrap(options.add(c.type, "settings.option.id.test"));
        SettingsWidget* page = SettingsWidgetFactory::createSettingsWidget(option, &parent);
        if (!c.page) {
            EXPECT_EQ(page, nullptr);
            continue;
        }
        ASSERT_NE(page, nullptr);
        EXPECT_STREQ(page->metaObject()->className(), c.page);
        EXPECT_EQ(page->parent(), &parent);
        EXPECT_EQ(page->getOption(), option);
    }
    UIOptionGroup* parental = options.wrap(options.parentalControl());
    EXPECT_NE(qobject_cast<SettingsParentalControlWidget*>(SettingsWidgetFactory::createSettingsWidget(parental, &parent)),
              nullptr);
    EXPECT_EQ(SettingsWidgetFactory::createSettingsWidget(nullptr, &parent), nullptr);
    UIOption empty;
    EXPECT_EQ(SettingsWidgetFactory::createSettingsWidget(&empty, &parent), nullptr);
}

TEST_F(OptionPagesTest, CheckBoxFollowsTheOptionUntilApplied)
{
    Option* hideRadio = options.add(Option::BOOLEAN, "settings.option.id.hide.radio",
                                    "settings.option.description.hide.radio");
    hideRadio->setValue(1);
    auto* page = new SettingsCheckBoxWidget();
    page->initialize(options.wrap(hideRadio));
    SceneHost host(page, QSize(1000, 120));
    EXPECT_TRUE(page->getCheckBox()->isChecked());
    EXPECT_FALSE(page->getNameLabel()->text().isEmpty());
    EXPECT_NE(page->getNameLabel()->text(), QStringLiteral("settings.option.id.hide.radio"));
    EXPECT_FALSE(page->getDescriptionBrowser()->toPlainText().isEmpty());
    host.keep(QStringLiteral("settings-page-checkbox"));

    // A change stays in the page until apply; restore throws it away.
    page->getCheckBox()->setChecked(false);
    EXPECT_EQ(hideRadio->getIntegerValue(), 1);
    page->restore();
    EXPECT_TRUE(page->getCheckBox()->isChecked());
    page->getCheckBox()->setChecked(false);
    page->applyValue();
    EXPECT_EQ(hideRadio->getIntegerValue(), 0);

    // Any integer but 1 reads as false.
    hideRadio->setValue(2);
    page->restore();
    EXPECT_FALSE(page->getCheckBox()->isChecked());
}

TEST_F(OptionPagesTest, PlainListKeepsTheOrderAndAppliesOnlyOnApply)
{
    Option* colour = options.add(Option::SCAN_CONFIGURATION, "settings.option.id.test");
    colour->setPossibleStringValuesList({"Zulu", "Alpha", "Mike"});
    colour->setValue(std::string("Alpha"));
    // A plain list: any type the factory does not make a language list of.
    auto* page = new SettingsListWidget();
    page->initialize(options.wrap(colour));
    SceneHost host(page);
    QListWidget* list = page->getList();
    EXPECT_EQ(rowTexts(list), (QStringList{"Zulu", "Alpha", "Mike"}));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(page->getSelectedLabel()->text(), QStringLiteral("Alpha"));

    // A click chooses; the option changes only on apply, and restore throws
    // the choice away.
    click(list, 2);
    EXPECT_EQ(page->getSelectedLabel()->text(), QStringLiteral("Mike"));
    EXPECT_EQ(colour->getValue(), "Alpha");
    page->restore();
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(page->getSelectedLabel()->text(), QStringLiteral("Alpha"));
    click(list, 2);
    page->applyValue();
    EXPECT_EQ(colour->getValue(), "Mike");

    // A value that no row carries: the first row, and apply writes it.
    colour->setValue(std::string("Nowhere"));
    page->restore();
    EXPECT_EQ(list->currentRow(), 0);
    page->applyValue();
    EXPECT_EQ(colour->getValue(), "Zulu");
}

// The keys walk over a focused list without changing its value: UP and DOWN
// move over the rows and past the first or the last are left to the page;
// only ENTER chooses. A value on the last row is left upwards unchanged.
TEST_F(OptionPagesTest, KeysWalkAListAndOnlyEnterChooses)
{
    Option* colour = options.add(Option::SCAN_CONFIGURATION, "settings.option.id.test");
    colour->setPossibleStringValuesList({"Zulu", "Alpha", "Mike"});
    colour->setValue(std::string("Mike"));
    auto* page = new SettingsListWidget();
    page->initialize(options.wrap(colour));
    SceneHost host(page);
    QListWidget* list = page->getList();
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    struct Step {
        Action::Actions key;
        int rowAfter;
        bool left;
        const char* chosen;
    } steps[] = {
        // Entered on the chosen last row: DOWN leaves at once.
        {Action::DOWN, 2, true, "Mike"},
        // UP walks to the first row and then leaves; nothing is chosen.
        {Action::UP, 1, false, "Mike"},
        {Action::UP, 0, false, "Mike"},
        {Action::UP, 2, true, "Mike"},
        // ENTER on a row chooses it; leaving then stays on the new choice.
        {Action::UP, 1, false, "Mike"},
        {Action::ENTER, 1, false, "Alpha"},
        {Action::DOWN, 2, false, "Alpha"},
        {Action::DOWN, 1, true, "Alpha"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.chosen) + " after " + std::to_string(int(&step - steps)));
        Action action(nullptr, step.key);
        page->handleAction(&action);
        EXPECT_EQ(action.getAction(), step.left ? step.key : Action::NO_ACTION);
        EXPECT_EQ(list->currentRow(), step.rowAfter);
        EXPECT_EQ(page->getSelectedLabel()->text(), QLatin1String(step.chosen));
    }
    EXPECT_TRUE(list->currentItem()->font().bold());
    EXPECT_FALSE(list->item(2)->font().bold());
    host.keep(QStringLiteral("settings-page-list-chosen"));
    page->applyValue();
    EXPECT_EQ(colour->getValue(), "Alpha");

    // Keys of an unfocused list are the page's.
    list->clearFocus();
    Action unfocused(nullptr, Action::ENTER);
    page->handleAction(&unfocused);
    EXPECT_EQ(unfocused.getAction(), Action::ENTER);
}

// A tab taller than the screen: the walk brings each control it focuses
// into sight of the tab's scroll area.
TEST_F(OptionPagesTest, TheFocusWalkKeepsTheFocusedControlInSight)
{
    auto* area = new QScrollArea();
    area->setWidgetResizable(true);
    auto* page = new SettingsPage();
    auto* column = new QVBoxLayout(page);
    for (int i = 0; i < 4; ++i) {
        Option* language = options.add(Option::LANGUAGE, "settings.option.id.audio.language");
        language->setPossibleStringValuesList({"por", "eng", "spa"});
        language->setValue(std::string("por"));
        auto* list = new SettingsListWidget(page);
        list->initialize(options.wrap(language));
        column->addWidget(list);
        page->addWidget(list);
    }
    area->setWidget(page);
    SceneHost host(area, QSize(1000, 300));
    ASSERT_GT(page->height(), 2 * area->viewport()->height());
    page->focusEnd(true);
    for (int step = 0; step < 3; ++step) {
        // Each list is entered on its chosen last row and left by one DOWN.
        Action down(nullptr, Action::DOWN);
        page->handleAction(&down);
        QWidget* focused = page->window()->focusWidget();
        ASSERT_NE(focused, nullptr);
        const QRect shown(focused->mapTo(area->viewport(), QPoint(0, 0)), focused->size());
        EXPECT_TRUE(area->viewport()->rect().intersects(shown)) << "step " << step;
        EXPECT_GE(shown.top(), 0) << "step " << step;
    }
}

TEST_F(OptionPagesTest, LanguageRowsAreNamedSortedAndKeyedByCode)
{
    Option* audio = options.add(Option::LANGUAGE, "settings.option.id.audio.language");
    audio->setPossibleStringValuesList({"fin", "swe", "dut", "xyz"});
    audio->setValue(std::string("swe"));
    auto* page = new SettingsListWidget();
    page->initialize(options.wrap(audio));
    SceneHost host(page);
    const QStringList rows = rowTexts(page->getList());
    ASSERT_EQ(rows.size(), 3) << rows.join(", ").toStdString();
    QStringList sorted = rows;
    sorted.sort();
    EXPECT_EQ(rows, sorted);
    // Each language by its own name.
    EXPECT_TRUE(rows.contains(QStringLiteral("Suomi")));
    EXPECT_TRUE(rows.filter(QStringLiteral("Svenska")).size() == 1);
    EXPECT_TRUE(rows.filter(QStringLiteral("(Suomi)")).size() >= 1);
    EXPECT_EQ(page->getList()->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("swe"));
    host.keep(QStringLiteral("settings-page-language-list"));

    // The programme-guide language leaves out the impaired-audience track.
    Option* guide = options.add(Option::LANGUAGE, "settings.option.id.esg.language");
    guide->setPossibleStringValuesList({"fin", "swe", "dut", "xyz"});
    auto* guidePage = new SettingsListWidget();
    guidePage->initialize(options.wrap(guide));
    SceneHost guideHost(guidePage);
    EXPECT_EQ(guidePage->getList()->count(), 2);
}

// Two codes of one language name: each row applies its own code.
TEST_F(OptionPagesTest, TwoLanguagesOfTheSameNameApplyTheirOwnCodes)
{
    Option* subtitles = options.add(Option::LANGUAGE, "settings.option.id.subtitle.language");
    // The bibliographic and the terminology code of German.
    subtitles->setPossibleStringValuesList({"ger", "deu", "por"});
    subtitles->setValue(std::string("ger"));
    auto* page = new SettingsListWidget();
    page->initialize(options.wrap(subtitles));
    SceneHost host(page);
    QListWidget* list = page->getList();
    ASSERT_EQ(list->count(), 3);
    for (const char* code : {"ger", "deu"}) {
        SCOPED_TRACE(code);
        int row = -1;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(Qt::UserRole).toString() == QLatin1String(code))
                row = i;
        }
        ASSERT_GE(row, 0);
        click(list, row);
        page->applyValue();
        EXPECT_EQ(subtitles->getValue(), code);
        // Restored from the stored code, the same row is chosen again.
        click(list, row == 0 ? 2 : 0);
        page->restore();
        EXPECT_EQ(list->currentRow(), row);
    }
    EXPECT_EQ(list->item(0)->text(), list->item(1)->text());
}

} // namespace
