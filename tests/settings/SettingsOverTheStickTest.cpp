// The settings screen in the running program: the engine loads the real
// broadcast plug-in and the middleware's plug-ins, the virtual stick plays
// the sample multiplexes. Every page comes from the engine's options, and
// the scan-location page starts a scan of the chosen location.
#include "SettingsTestSupport.h"

#include "AbstractPluginCfgObject.h"
#include "Action.h"
#include "CeClock.h"
#include "CeHandler.h"
#include "FFServices.h"
#include "ButtonBase.h"
#include "IntroFrame.h"
#include "LocationView.h"
#include "MaintenanceViewControl.h"
#include "NtfScan.h"
#include "NtfSettings.h"
#include "QtLogCapture.h"
#include "SettingsPage.h"
#include "SettingsScanConfigurationWidget.h"
#include "SettingsView.h"
#include "SettingsViewControl.h"
#include "TabGraphicsWidget.h"
#include "UIControl.h"
#include "UIOption.h"
#include "UIOptionGroupHandler.h"
#include "UIOptionList.h"
#include "sms_virtual_stick.h"

#include <QListWidget>
#include <QTableWidget>
#include <QToolButton>

#include <set>

namespace {

using bridgetest::waitFor;

using SettingsOverTheStick = settingstest::OverTheStickTest;

// The scan-location page of the settings screen, or null.
SettingsScanConfigurationWidget* scanPageOf(SettingsViewControl* settings)
{
    for (SettingsWidget* widget : settings->getView()->getOptionWidgets()) {
        if (auto* scan = qobject_cast<SettingsScanConfigurationWidget*>(widget))
            return scan;
    }
    return nullptr;
}

TEST_F(SettingsOverTheStick, EveryPageComesFromTheEnginesOptions)
{
    SettingsViewControl* settings = host->showSettings();
    ASSERT_EQ(control()->getCurrentViewControl(), settings);
    ASSERT_TRUE(settings->isCreated());
    SettingsView* view = settings->getView();

    // The option model the settings notifier hands over, by category: one
    // page per option of a kind that has one, in the model's order.
    NtfSettings* notifier = nullptr;
    for (AbstractPluginCfgObject* configuration : *control()->getCeHandler()->getPluginConfigurations()) {
        if (configuration->getPluginType() == AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION &&
            configuration->getNotifier(AbstractNotifier::NOTIFIER_SETTINGS))
            notifier = static_cast<NtfSettings*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_SETTINGS));
    }
    ASSERT_NE(notifier, nullptr);
    QHash<int, UIOptionList*>* lists = notifier->getOptionGroupHandler()->getCategoryOptions();
    QList<Option*> expected;
    for (int category = 1; category <= 3; ++category) {
        ASSERT_TRUE(lists->contains(category)) << category;
        for (UIOption* option : lists->value(category)->options) {
            const int type = option->getOption()->getType();
            if (type == Option::LANGUAGE || type == Option::BOOLEAN || type == Option::SCAN_CONFIGURATION ||
                type == Option::OPTION_TYPE_PARENTAL_CONTROL)
                expected.append(option->getOption());
        }
    }
    QList<Option*> shown;
    for (SettingsWidget* widget : view->getOptionWidgets())
        shown.append(widget->getOption()->getOption());
    EXPECT_EQ(shown, expected);
    std::set<std::string> ids;
    for (Option* option : shown)
        ids.insert(option->getId());
    for (const char* id : {"contentengine.option.parentalcontrol.id", "settings.option.id.compositing.enabled",
                           "settings.option.id.ui.language", "settings.option.id.esg.language",
                           "settings.option.id.location"})
        EXPECT_EQ(ids.count(id), 1u) << id;

    // Three option tabs, then about and update (no device offers a receiver).
    ASSERT_EQ(view->getPages().size(), 5);
    for (int i = 0; i < view->getPages().size(); ++i) {
        view->getTabs()->setPage(view->getPages().at(i));
        bridgetest::processEvents();
        uitest::keepImage(uitest::renderScene(*settings->getScene(), settings->getView()->geometry()),
                          QStringLiteral("settings-engine-tab-%1").arg(i + 1));
    }

    // Back leaves for the start screen; the screen is not built again.
    host->send(Action::BACK);
    EXPECT_EQ(control()->getCurrentViewControl(), control()->getMaintenanceViewControl());
    host->showSettings();
    EXPECT_EQ(settings->getView()->getPages().size(), 5);
}

// The page stores the chosen location in the plug-in's option and asks for
// a scan; the controller passes it on, and the plug-in scans that location.
TEST_F(SettingsOverTheStick, TheScanLocationPageStartsAScanOfItsLocation)
{
    ASSERT_TRUE(waitFor([&] { return pluginState() == Plugin::PLUGIN_ACTIVE_NO_DB; }, 20000));
    SettingsViewControl* settings = host->showSettings();
    SettingsScanConfigurationWidget* page = scanPageOf(settings);
    ASSERT_NE(page, nullptr);
    // The row of the location (its text is in the interface language).
    QList<QListWidgetItem*> rows;
    for (int row = 0; row < page->getList()->count(); ++row) {
        if (page->getList()->item(row)->data(Qt::UserRole).toString() == QLatin1String("Sample multiplexes"))
            rows << page->getList()->item(row);
    }
    ASSERT_EQ(rows.size(), 1);
    // Chosen with a click on its row.
    emit page->getList()->itemClicked(rows.first());
    settings->getView()->getTabs()->setPage(settings->getView()->getPages().at(2));
    uitest::keepImage(uitest::renderScene(*settings->getScene(), settings->getView()->geometry()),
                      QStringLiteral("settings-engine-scan-location"));

    // The frequencies scanned are the location's: the two of the sample
    // multiplexes, not the whole band.
    NtfScan* scan = nullptr;
    for (AbstractPluginCfgObject* configuration : *control()->getCeHandler()->getPluginConfigurations()) {
        if (configuration->getPluginType() == AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST)
            scan = qobject_cast<NtfScan*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_SCAN));
    }
    ASSERT_NE(scan, nullptr);
    std::set<quint32> frequencies;
    QObject::connect(scan, &NtfScan::signal_scanStatusUpdate, settings,
                     [&](bool, bool, quint32, quint32, quint32 frequency, QStringList) {
                         if (frequency != 0)
                             frequencies.insert(frequency);
                     });

    page->getSearchButton()->click();
    EXPECT_EQ(page->getOption()->getValue(), QStringLiteral("Sample multiplexes"));
    // The request leaves half a second later; the start screen shows the scan.
    ASSERT_TRUE(waitFor([&] { return control()->getCurrentViewControl() == control()->getMaintenanceViewControl(); }));
    ASSERT_TRUE(waitFor([&] { return pluginState() == Plugin::PLUGIN_DISCOVERING; }, 10000));
    ASSERT_TRUE(waitFor([&] { return pluginState() == Plugin::PLUGIN_ACTIVE; }, 50000));
    ASSERT_TRUE(waitFor([&] { return control()->getServices() && control()->getServices()->getSize() == 6; }, 20000));
    EXPECT_FALSE(frequencies.empty());
    for (quint32 frequency : frequencies)
        EXPECT_TRUE(frequency == 473000000u || frequency == 521000000u) << frequency;
}

// A first start's search, then searches from the settings, one after the
// other, as a viewer runs them while a channel plays: each finds the six
// services and plays a channel, the first broadcaster's full-segment service
// first (its one-segment copy came first), no unnamed service in the channel
// list, and nothing logged as an error ("Service is NULL!, can't start
// playback!" came with every search from the settings).
TEST_F(SettingsOverTheStick, SearchesPlayTheFullSegmentServiceFirst)
{
    QtLogCapture errors;
    auto expectChannels = [&] {
        ASSERT_TRUE(waitFor([&] { return pluginState() == Plugin::PLUGIN_ACTIVE; }, 60000));
        ASSERT_TRUE(waitFor([&] { return control()->getServices() && control()->getServices()->getSize() == 6; },
                            20000))
            << [&] {
                   std::string out;
                   for (int i = 0; control()->getServices() && i < control()->getServices()->getSize(); ++i)
                       out += control()->getServices()->getObjectAt(i)->getTitle().toStdString() + ", ";
                   for (Service* service : control()->getCeHandler()->getServices())
                       out += "[" + service->getName() + "]";
                   return out;
               }();
        ASSERT_TRUE(waitFor([&] { return control()->isPlaying() && control()->getPlayingObject(); }, 20000));
        EXPECT_EQ(control()->getPlayingObject()->getTitle(), QStringLiteral("Orvik HD"));
        QStringList channels;
        for (int i = 0; i < control()->getServices()->getSize(); ++i)
            channels << control()->getServices()->getObjectAt(i)->getTitle();
        EXPECT_EQ(channels, (QStringList{QStringLiteral("Orvik HD"), QStringLiteral("Orvik Not\u00edcias"),
                                         QStringLiteral("Orvik 1seg"), QStringLiteral("TV Sul"),
                                         QStringLiteral("Sul Educa\u00e7\u00e3o"), QStringLiteral("R\u00e1dio Orvik")}));
    };

    // The first start: the pages, the sample multiplexes' location, the search.
    MaintenanceViewControl* start = control()->getMaintenanceViewControl();
    uitest::activateScene(*start->getScene());
    for (int page = 0; page < 7; ++page)
        start->getIntroFrame()->getRightButton()->click();
    ASSERT_TRUE(waitFor([&] { return pluginState() == Plugin::PLUGIN_ACTIVE_NO_DB; }, 20000));
    ASSERT_TRUE(waitFor([&] { return start->getLocationView()->isReceiverReady(); }));
    QTableWidget* table = start->getLocationView()->getTable();
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QTableWidgetItem* item = table->item(row, column);
            if (item && item->data(LocationView::ROLE_NAME).toString() == QStringLiteral("Sample multiplexes"))
                table->setCurrentItem(item);
        }
    }
    start->getIntroFrame()->getRightButton()->click();
    expectChannels();

    for (int search = 1; search <= 2; ++search) {
        SCOPED_TRACE(search);
        SettingsScanConfigurationWidget* page = scanPageOf(host->showSettings());
        ASSERT_NE(page, nullptr);
        const QList<QListWidgetItem*> rows =
            page->getList()->findItems(QStringLiteral("Sao Paulo - SP"), Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        page->getList()->setCurrentItem(rows.first());
        page->getSearchButton()->click();
        ASSERT_TRUE(waitFor([&] { return pluginState() == Plugin::PLUGIN_DISCOVERING; }, 10000));
        expectChannels();
    }
    EXPECT_FALSE(errors.contains(QStringLiteral("Service is NULL")))
        << errors.lines().join(QLatin1Char('\n')).toStdString();
}

} // namespace
