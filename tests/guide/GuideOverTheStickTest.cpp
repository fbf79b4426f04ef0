// The programme guide in the running program over the sample multiplexes:
// the engine loads the real broadcast plug-in and the middleware's plug-ins,
// the virtual stick plays the two multiplexes, a scan of their location finds
// the six services and their week of guide, and the guide shows them. The
// clocks stand on the second day of the sample guide.
#include "GuideTestSupport.h"

#include "Action.h"
#include "CeHandler.h"
#include "ContentEngine.h"
#include "ESGTableProcessThread.h"
#include "ESGView.h"
#include "ESGViewControl.h"
#include "Option.h"
#include "OptionGroup.h"
#include "Plugin.h"
#include "ProgramItemRole.h"
#include "UIControl.h"
#include "VariableHandler.h"
#include "ruda_time.h"
#include "sms_virtual_stick.h"

#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QSettings>
#include <QTableWidget>

namespace {

using bridgetest::waitFor;

// Midday of the sample guide's second day (it starts 17 December 2026 at
// 06:00 Brasília time and lasts a week).
const std::time_t kGuideDay = QDateTime(QDate(2026, 12, 18), QTime(15, 0), Qt::UTC).toSecsSinceEpoch();

class GuideOverTheStick : public guidetest::GuideTest {
protected:
    void SetUp() override
    {
        GuideTest::SetUp();
        // The player's keep-awake hold finds no desktop service.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent");
        ruda_time_set_offset(int64_t(kGuideDay) - int64_t(std::time(nullptr)));
        CeClock::setTestClock(kGuideDay, 50);
        sms_virtual_stick_reset();
        sms_virtual_stick_set_folder(ORVIK_SAMPLE_MULTIPLEX_DIR);
        sms_virtual_stick_set_speed(4);
        QSettings().clear();
        bridgetest::queuePlugins({});
        bridgetest::preparePluginDirectories(QStringLiteral("guide-stick"));
        const QString library =
            VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_LIB_PATH"), true).toString();
        const QString build = QStringLiteral(ORVIK_LIBRARY_DIR);
        // The decoder's session library gives the player a back-end, so that
        // the first channel really plays and the receiver stays on its multiplex.
        for (const char* plugin : {"libtvplugin.so", "libsitables.so", "libtuner.so", "libumcsession.so"})
            QFile::link(build + QLatin1Char('/') + QLatin1String(plugin), library + QLatin1Char('/') + QLatin1String(plugin));
        QDir().mkpath(library + QStringLiteral("/locations"));
        for (const char* file : {"scan_conf.txt", "locations/fullscan.txt", "locations/sample-multiplexes.txt"})
            QFile::copy(build + QLatin1Char('/') + QLatin1String(file), library + QLatin1Char('/') + QLatin1String(file));
        words = new DictionaryHandler();
        words->loadTranslations();
        control = std::make_unique<UIControl>(QSettings::UserScope);
        ASSERT_TRUE(control->init(words));
        control->slot_start();
    }
    void TearDown() override
    {
        if (control && !control->isQuitRequested())
            control->quit();
        control.reset();
        bridgetest::processEvents();
        sms_virtual_stick_reset();
        ruda_time_set_offset(0);
        QSettings().clear();
        GuideTest::TearDown();
    }
    void send(Action::Actions code) { control->slot_actionReceived(new Action(nullptr, code)); }

    // The controller deletes it.
    DictionaryHandler* words = nullptr;
    std::unique_ptr<UIControl> control;
};

TEST_F(GuideOverTheStick, TheGuideShowsTheSampleMultiplexes)
{
    ASSERT_TRUE(waitFor([&] { return control->getCeHandler()->getPluginState(Plugin::BROADCAST_PLUGIN) ==
                                     Plugin::PLUGIN_ACTIVE_NO_DB; },
                        20000));
    std::vector<Plugin*> broadcast = ContentEngine::getInstance()->getPluginsOfType(Plugin::BROADCAST_PLUGIN);
    ASSERT_EQ(broadcast.size(), 1u);
    (*broadcast.front()->getOptions())[0]->getOption("settings.option.id.location")->setValue(
        std::string("Sample multiplexes"));
    send(Action::START_SCAN);
    ASSERT_TRUE(waitFor([&] { return control->getCeHandler()->getPluginState(Plugin::BROADCAST_PLUGIN) ==
                                     Plugin::PLUGIN_ACTIVE; },
                        60000));
    FFServices* services = control->getServices();
    ASSERT_TRUE(waitFor([&] { return services && services->getSize() == 6; }, 20000));
    // As after a first scan, the first channel plays: the receiver tunes to its
    // multiplex and takes in its guide, a service at a time. (What the scan
    // itself caught of the guide depends on how soon each multiplex told its
    // services' names.) Wait for the first programmes.
    control->play(services->getService(0));
    int richest = -1;
    ASSERT_TRUE(waitFor(
        [&] {
            for (int c = 0; c < services->getSize(); ++c)
                if (services->getService(c) && services->getService(c)->count() > 0 &&
                    (richest < 0 || services->getService(c)->count() > services->getService(richest)->count()))
                    richest = c;
            return richest >= 0;
        },
        60000));
    // A few engine seconds more for the services that follow.
    bridgetest::waitFor([] { return false; }, 3000);
    send(Action::SHOW_ESG);
    auto* guideControl = qobject_cast<ESGViewControl*>(control->getEsgViewControl());
    ASSERT_NE(guideControl, nullptr);
    ESGView* view = guideControl->getView();
    // The table follows the channel model at the next refresh tick.
    view->slot_servicesListUpdated(services);
    view->slot_tptTimerTimeout();
    guideControl->start(nullptr, false);
    QTableWidget* table = view->getTable();
    ASSERT_EQ(table->columnCount(), 6);
    ASSERT_GT(table->rowCount(), 0);

    // That service's column shows its programmes, each in the slot of its start.
    QStringList titles;
    for (int r = 0; r < table->rowCount(); ++r) {
        view->setDataForTableWidgetItemIndex(r, richest);
        titles << table->item(r, richest)->data(ProgramItemRole::ITEM_ROLE_TITLE).toString();
    }
    FFService* shown = services->getService(richest);
    for (int j = 0; j < shown->count(); ++j) {
        const QDateTime start = shown->getProgram(j)->getStartDateTime();
        if (start.date() >= QDateTime::fromSecsSinceEpoch(kGuideDay).date() &&
            start.date() < QDateTime::fromSecsSinceEpoch(kGuideDay).date().addDays(7))
            EXPECT_TRUE(titles.contains(shown->getProgram(j)->getTitle())) << j;
    }
    const QImage image = uitest::renderScene(*guideControl->getScene(), QRectF(0, 0, 1280, 720));
    EXPECT_FALSE(uitest::isBlank(image));
    uitest::keepImage(image, QStringLiteral("guide-sample-multiplexes"));
}

} // namespace
