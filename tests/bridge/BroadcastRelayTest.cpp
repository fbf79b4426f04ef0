// The bridge's broadcast handler over the real plug-in: the engine loads
// libtvplugin with the middleware plug-ins from a library directory, the
// virtual stick plays the sample multiplexes, and the scan's reports and the
// plug-in's states reach the GUI thread through the handler.
#include "BridgeTestSupport.h"

#include "BroadCastPluginHandler.h"
#include "BroadcastRecorder.h"
#include "ContentEngine.h"
#include "DictionaryHandler.h"
#include "Option.h"
#include "OptionGroup.h"
#include "NtfScan.h"
#include "TvPluginHarness.h"
#include "sms_virtual_stick.h"

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <set>

namespace {

using bridgetest::processEvents;

struct ScanReport {
    bool finished;
    bool successful;
    QStringList names;
};

class BroadcastRelayOverTheStick : public ::testing::Test {
protected:
    void SetUp() override
    {
        CeClock::setTestClock(CeClock::now(), 50);
        sms_virtual_stick_reset();
        sms_virtual_stick_set_folder(ORVIK_SAMPLE_MULTIPLEX_DIR);
        sms_virtual_stick_set_speed(4);
        library.copyFromBuild("scan_conf.txt");
        library.copyFromBuild("locations/fullscan.txt");
        library.copyFromBuild("locations/sample-multiplexes.txt");
        ContentEngine* engine = ContentEngine::getInstance(library.path().c_str(), data.path().c_str());
        std::vector<Plugin*> broadcast = engine->getPluginsOfType(Plugin::BROADCAST_PLUGIN);
        ASSERT_EQ(broadcast.size(), 1u) << "the engine loaded libtvplugin";
        handler = std::make_unique<BroadCastPluginHandler>(broadcast[0], QByteArray(data.path().c_str()),
                                                           QByteArray(library.path().c_str()));
        ASSERT_TRUE(handler->init(0));
        auto* scan = static_cast<NtfScan*>(handler->getNotifiers()->at(0));
        QObject::connect(scan, &NtfScan::signal_scanStatusUpdate, &receiver,
                         [this](bool finished, bool successful, quint32, quint32, quint32, QStringList names) {
                             reports.push_back({finished, successful, names});
                         });
    }
    void TearDown() override
    {
        if (handler)
            handler->quit();
        handler.reset();
        processEvents();
        ContentEngine::getInstance()->close();
        ContentEngine::freeInstance();
        processEvents();
        sms_virtual_stick_reset();
        CeClock::useSystemClock();
    }

    tvtest::PluginLibrary library{true};
    TempDir data;
    std::unique_ptr<BroadCastPluginHandler> handler;
    QObject receiver;
    std::vector<ScanReport> reports;
};

TEST_F(BroadcastRelayOverTheStick, TheScanOfTheChosenLocationReachesTheGuiAndEndsActive)
{
    ASSERT_TRUE(handler->start());
    ASSERT_TRUE(bridgetest::waitFor([&] { return handler->getPluginState() == Plugin::PLUGIN_ACTIVE_NO_DB; }, 20000));
    QMap<QString, QString> countries = handler->getCountriesAndFlags();
    EXPECT_EQ(countries.value(QStringLiteral("Sample multiplexes")), QStringLiteral("br.png"));

    ASSERT_TRUE(handler->discover("Sample multiplexes"));
    EXPECT_TRUE(handler->isDiscovering());
    ASSERT_TRUE(bridgetest::waitFor([&] { return !reports.empty() && reports.back().finished; }, 50000));
    EXPECT_TRUE(reports.back().successful);
    std::set<QString> names;
    for (const ScanReport& report : reports) {
        for (const QString& name : report.names)
            names.insert(name);
    }
    EXPECT_EQ(names, (std::set<QString>{QStringLiteral("Orvik HD"), QString::fromUtf8("Orvik Not\xC3\xAD" "cias"),
                                        QString::fromUtf8("R\xC3\xA1" "dio Orvik"), QStringLiteral("Orvik 1seg"), QStringLiteral("TV Sul"),
                                        QString::fromUtf8("Sul Educa\xC3\xA7\xC3\xA3o")}));
    ASSERT_TRUE(bridgetest::waitFor([&] { return handler->getPluginState() == Plugin::PLUGIN_ACTIVE; }, 20000));
    EXPECT_FALSE(handler->isDiscovering());
}

// The middleware refuses a second scan while one runs: the plug-in answers
// false through the handler, and the running scan goes on to its end.
TEST_F(BroadcastRelayOverTheStick, ARefusedScanAnswersFalseThroughTheHandler)
{
    ASSERT_TRUE(handler->start());
    ASSERT_TRUE(bridgetest::waitFor([&] { return handler->getPluginState() == Plugin::PLUGIN_ACTIVE_NO_DB; }, 20000));
    ASSERT_TRUE(handler->discover("Sample multiplexes"));
    ASSERT_TRUE(bridgetest::waitFor([&] { return handler->getPluginState() == Plugin::PLUGIN_DISCOVERING; }, 5000));
    EXPECT_FALSE(handler->discover("Sample multiplexes"));
    EXPECT_EQ(handler->getPluginState(), Plugin::PLUGIN_DISCOVERING);
    ASSERT_TRUE(bridgetest::waitFor([&] { return handler->getPluginState() == Plugin::PLUGIN_ACTIVE; }, 50000));
}

// Every text id the engine and the broadcast plug-in hand to the GUI at run
// time, listed from the real objects: the options' ids and descriptions
// (shown through UIOption), their categories (UIOptionList) and the
// recorder's failures (RecorderHandler). Each has a translation in English
// and in Brazilian Portuguese, as the program loads them.
TEST_F(BroadcastRelayOverTheStick, EveryIdTheEngineAndThePlugInHandOverIsTranslated)
{
    ASSERT_TRUE(handler->start());
    ContentEngine* engine = ContentEngine::getInstance();
    engine->loadPluginOptions();
    QList<QPair<const char*, QString>> ids;
    std::function<void(Option*)> collect = [&](Option* option) {
        // Plain groups only hold options; a group with a kind of its own
        // (parental control) is shown as one.
        if (option->getType() != Option::OPTIONGROUP) {
            ids.append({"UIOption", QString::fromStdString(option->getId())});
            ids.append({"UIOption", QString::fromStdString(option->getDescription())});
            ids.append({"UIOptionList",
                        QString::fromStdString(Option::getOptionCategoryString(option->getCategory()))});
        }
        if (option->isOptionGroup()) {
            for (Option* member : *static_cast<OptionGroup*>(option)->getOptions())
                collect(member);
        }
    };
    for (OptionGroup* group : *engine->getOptions())
        collect(group);
    for (const char* error :
         {BroadcastRecorder::ERROR_INSUFFICIENT_DISK_SPACE, BroadcastRecorder::ERROR_TIMER_CONFLICT,
          BroadcastRecorder::ERROR_INVALID_RECORD_TIME, BroadcastRecorder::ERROR_INIT, BroadcastRecorder::ERROR_INTERNAL,
          BroadcastRecorder::ERROR_RECORDING})
        ids.append({"RecorderHandler", QString::fromLatin1(error)});
    // The engine's parental control and the plug-in's seven options at least.
    EXPECT_GE(ids.size(), 3 * 10);

    DictionaryHandler dictionary;
    dictionary.loadTranslations();
    for (const char* language : {"en_US", "pt_BR"}) {
        SCOPED_TRACE(language);
        dictionary.setLanguage(QString::fromLatin1(language));
        for (const auto& id : ids) {
            if (id.second.isEmpty())
                continue;
            const QString text = QCoreApplication::translate(id.first, id.second.toUtf8().constData());
            EXPECT_NE(text, id.second) << id.first << " " << id.second.toStdString();
        }
    }
}

}
