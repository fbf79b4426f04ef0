// The scan-location page on its own: the chosen location, the list keys,
// and the delayed scan request after the channel-search button.
#include "SettingsTestSupport.h"

#include "Action.h"
#include "ProgramTimers.h"
#include "SettingsScanConfigurationWidget.h"
#include "UIOption.h"

#include <QLabel>
#include <QListWidget>
#include <QToolButton>

namespace {

using settingstest::FakeScanNotifier;
using settingstest::OptionFixture;
using settingstest::SceneHost;

class ScanConfigurationPageTest : public settingstest::SettingsTest {
protected:
    void build(const std::string& value)
    {
        location = options.add(Option::SCAN_CONFIGURATION, "settings.option.id.location",
                               "settings.option.description.location");
        location->setPossibleStringValuesList({"Full Scan", "Belo Horizonte - MG", "Sample multiplexes"});
        location->setValue(value);
        page = new SettingsScanConfigurationWidget();
        page->initialize(options.wrap(location));
        page->setScanNotifier(&scan);
        host = std::make_unique<SceneHost>(page);
    }

    OptionFixture options;
    Option* location = nullptr;
    SettingsScanConfigurationWidget* page = nullptr;
    FakeScanNotifier scan;
    std::unique_ptr<SceneHost> host;
};

TEST_F(ScanConfigurationPageTest, TheStoredLocationIsChosenAndOnlyEnterChoosesAnother)
{
    build("Belo Horizonte - MG");
    EXPECT_EQ(page->getList()->currentRow(), 1);
    EXPECT_EQ(page->getValueLabel()->text(), QStringLiteral("Belo Horizonte - MG"));
    EXPECT_FALSE(page->getSearchButton()->text().isEmpty());
    EXPECT_NE(page->getSearchButton()->text(), QStringLiteral("button.channelsearch"));
    host->keep(QStringLiteral("settings-page-scan-location"));

    // The keys walk the rows; the location is chosen with ENTER only.
    page->getList()->setFocus();
    Action down(nullptr, Action::DOWN);
    page->handleAction(&down);
    EXPECT_EQ(down.getAction(), Action::NO_ACTION);
    EXPECT_EQ(page->getList()->currentRow(), 2);
    EXPECT_EQ(page->getValueLabel()->text(), QStringLiteral("Belo Horizonte - MG"));
    Action enter(nullptr, Action::ENTER);
    page->handleAction(&enter);
    EXPECT_EQ(enter.getAction(), Action::NO_ACTION);
    EXPECT_EQ(page->getValueLabel()->text(), QStringLiteral("Sample multiplexes"));
    EXPECT_EQ(location->getValue(), "Belo Horizonte - MG");
    page->restore();
    EXPECT_EQ(page->getList()->currentRow(), 1);
    EXPECT_EQ(page->getValueLabel()->text(), QStringLiteral("Belo Horizonte - MG"));

    // At the first row UP is left to the page, which moves the focus on; the
    // keys stand on the chosen row again.
    page->getList()->setCurrentRow(0);
    Action up(nullptr, Action::UP);
    page->handleAction(&up);
    EXPECT_EQ(up.getAction(), Action::UP);
    EXPECT_EQ(page->getList()->currentRow(), 1);
    page->getList()->clearFocus();
    Action unfocused(nullptr, Action::UP);
    page->handleAction(&unfocused);
    EXPECT_EQ(unfocused.getAction(), Action::UP);
}

// Presses inside the half second add nothing: one request, after the first
// press's delay, carrying the location stored by the press.
TEST_F(ScanConfigurationPageTest, PressesWithinTheDelayAskForOneScan)
{
    build("Full Scan");
    QSignalSpy requests(page, &SettingsScanConfigurationWidget::signal_scanButtonPressed);
    page->getList()->setFocus();
    page->getList()->setCurrentRow(2);
    Action enter(nullptr, Action::ENTER);
    page->handleAction(&enter);
    // A row the keys only passed is not what the search takes.
    page->getList()->setCurrentRow(1);
    page->getSearchButton()->click();
    EXPECT_EQ(location->getValue(), "Sample multiplexes");
    ASSERT_TRUE(page->getStartTimer().isActive());
    EXPECT_EQ(page->getStartTimer().interval(), 500);
    EXPECT_TRUE(page->getStartTimer().isSingleShot());
    const int remaining = page->getStartTimer().remainingTime();
    page->getSearchButton()->click();
    EXPECT_LE(page->getStartTimer().remainingTime(), remaining);
    EXPECT_EQ(requests.count(), 0);

    fireTimer(page->getStartTimer());
    bridgetest::processEvents();
    EXPECT_EQ(requests.count(), 1);
    EXPECT_FALSE(page->getStartTimer().isActive());
    EXPECT_TRUE(requests.at(0).at(0).toBool());
    EXPECT_EQ(scan.selected, std::vector<std::string>{"Sample multiplexes"});
}

} // namespace
