#pragma once

#include "GuideTestSupport.h"

#include "Action.h"
#include "CeHandler.h"
#include "ContentEngine.h"
#include "FFServices.h"
#include "Option.h"
#include "OptionGroup.h"
#include "Plugin.h"
#include "UIControl.h"
#include "VariableHandler.h"
#include "ruda_time.h"
#include "sms_virtual_stick.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <vector>

namespace guidetest {

// The running program over the sample multiplexes: the engine loads the real
// broadcast plug-in and the middleware's plug-ins, and the virtual stick plays
// the two multiplexes. The engine's clock and the middleware's stand on
// midday of the sample guide's second day (it starts 17 December 2026 at
// 06:00 Brasília time and lasts a week).
class ProgramOverTheStick : public GuideTest {
public:
    static std::time_t guideDay() { return QDateTime(QDate(2026, 12, 18), QTime(15, 0), Qt::UTC).toSecsSinceEpoch(); }

protected:

    // The engine's clock advances a second every so many milliseconds; the
    // plug-ins are linked into a directory of that name.
    void startProgram(const QString& name, unsigned millisecondsPerSecond)
    {
        // The player's keep-awake hold finds no desktop service.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent");
        ruda_time_set_offset(int64_t(guideDay()) - int64_t(std::time(nullptr)));
        CeClock::setTestClock(guideDay(), millisecondsPerSecond);
        sms_virtual_stick_reset();
        sms_virtual_stick_set_folder(ORVIK_SAMPLE_MULTIPLEX_DIR);
        sms_virtual_stick_set_speed(4);
        QSettings().clear();
        bridgetest::queuePlugins({});
        bridgetest::preparePluginDirectories(name);
        const QString library =
            VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_LIB_PATH"), true).toString();
        root = QFileInfo(library).path();
        const QString build = QStringLiteral(ORVIK_LIBRARY_DIR);
        // The decoder's session library gives the player a back-end, so that
        // a channel really plays and the receiver stays on its multiplex.
        for (const char* plugin : {"libtvplugin.so", "libsitables.so", "libtuner.so", "libumcsession.so"})
            QFile::link(build + QLatin1Char('/') + QLatin1String(plugin),
                        library + QLatin1Char('/') + QLatin1String(plugin));
        QDir().mkpath(library + QStringLiteral("/locations"));
        for (const char* file : {"scan_conf.txt", "locations/fullscan.txt", "locations/sample-multiplexes.txt"})
            QFile::copy(build + QLatin1Char('/') + QLatin1String(file),
                        library + QLatin1Char('/') + QLatin1String(file));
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

    // Chooses the location "Sample multiplexes" and scans it to its six services.
    void scanSampleMultiplexes(int scanMs, int waitMs)
    {
        ASSERT_TRUE(bridgetest::waitFor(
            [&] { return control->getCeHandler()->getPluginState(Plugin::BROADCAST_PLUGIN) == Plugin::PLUGIN_ACTIVE_NO_DB; },
            waitMs));
        std::vector<Plugin*> broadcast = ContentEngine::getInstance()->getPluginsOfType(Plugin::BROADCAST_PLUGIN);
        ASSERT_EQ(broadcast.size(), 1u);
        (*broadcast.front()->getOptions())[0]->getOption("settings.option.id.location")->setValue(
            std::string("Sample multiplexes"));
        send(Action::START_SCAN);
        ASSERT_TRUE(bridgetest::waitFor(
            [&] { return control->getCeHandler()->getPluginState(Plugin::BROADCAST_PLUGIN) == Plugin::PLUGIN_ACTIVE; },
            scanMs));
        FFServices* services = control->getServices();
        ASSERT_TRUE(bridgetest::waitFor([&] { return services && services->getSize() == 6; }, waitMs));
    }

    void send(Action::Actions code, MediaList* list = nullptr, MediaObject* object = nullptr)
    {
        auto* action = new Action(nullptr, code);
        action->setMediaList(list);
        action->setMediaObject(object);
        control->slot_actionReceived(action);
    }

    // The controller deletes it.
    DictionaryHandler* words = nullptr;
    std::unique_ptr<UIControl> control;
    // The engine's directories: plug-ins, data and theme.
    QString root;
};

} // namespace guidetest
