/*
 * Checks the notifier objects and the configuration object that holds them: lookup by type, the
 * name and type number of four notifiers, and the delivery of a status raised on an engine thread.
 * That last check depends on the order of its steps, since the status is readable at once while a
 * connected receiver hears of it only when the GUI thread processes its events.
 */
#include "BridgeTestSupport.h"

#include "AbstractPluginHandler.h"
#include "BasePluginCfgObject.h"
#include "NtfBroadcastStatistics.h"
#include "NtfPlayerStatus.h"
#include "NtfReminder.h"
#include "NtfSettingsImpl.h"

namespace {

TEST(Notifiers, ConfigurationObjectLookup)
{
    BasePluginCfgObject object;
    EXPECT_EQ(object.getName(), QStringLiteral("NONAME"));
    EXPECT_EQ(object.getPluginType(), 0);
    EXPECT_EQ(object.getNotifier(AbstractNotifier::NOTIFIER_REMINDER), nullptr);

    // Two notifiers of one type with another type between them: the lookup gives the earliest one
    // added, and the second reminder only after the first is removed.
    NtfReminder firstReminder;
    NtfReminder secondReminder;
    NtfBroadcastStatistics statistics;
    object.addNotifier(&firstReminder);
    object.addNotifier(&statistics);
    object.addNotifier(&secondReminder);
    EXPECT_EQ(object.getNotifier(AbstractNotifier::NOTIFIER_REMINDER), &firstReminder);
    EXPECT_EQ(object.getNotifier(AbstractNotifier::NOTIFIER_BROADCAST_STATISTICS), &statistics);

    // It was never added, so removing it must leave the count at 3.
    NtfPlayerStatus stranger;
    object.removeNotifier(&stranger);
    EXPECT_EQ(object.getNotifiers()->size(), 3);
    object.removeNotifier(&firstReminder);
    EXPECT_EQ(object.getNotifier(AbstractNotifier::NOTIFIER_REMINDER), &secondReminder);
}

TEST(Notifiers, NamesAndTypes)
{
    NtfBroadcastStatistics statistics;
    NtfReminder reminder;
    NtfPlayerStatus player;
    NtfSettingsImpl settings;
    struct Case {
        AbstractNotifier* notifier;
        const char* name;
        // The raw number getType() must give, so renumbering the types fails here.
        int type;
    } cases[] = {
        {&statistics, "NtfBroadCastStatistics", 1},
        {&reminder, "NtfReminder", 4},
        {&settings, "NtfSettings", 6},
        {&player, "NtfPlayerStatus", 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.notifier->getName(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.notifier->getType(), c.type);
    }
    // Overrides just these two methods, so getPluginId() shows the starting value of the base
    // class.
    class Handler : public AbstractPluginHandler {
    public:
        void quit() override {}
        QList<AbstractNotifier*>* getNotifiers() override { return nullptr; }
    } handler;
    EXPECT_EQ(handler.getPluginId(), -1);
}

// Raised on an engine thread, the status reaches a GUI-thread receiver queued.
TEST(Notifiers, StatisticsStatusFromAnEngineThread)
{
    NtfBroadcastStatistics statistics;
    EXPECT_EQ(statistics.getPluginStatus(), 0);
    QObject receiver;
    QList<int> statuses;
    QList<Qt::HANDLE> threads;
    QObject::connect(&statistics, &NtfBroadcastStatistics::signal_pluginStatusChange, &receiver, [&](int status) {
        statuses.append(status);
        threads.append(QThread::currentThreadId());
    });
    // The value is stored on the calling thread and reads 5 straight away, while the slot still
    // waits in this thread's queue.
    bridgetest::onEngineThread([&] { statistics.outputPluginStatusChange(5); });
    EXPECT_EQ(statistics.getPluginStatus(), 5);
    EXPECT_TRUE(statuses.isEmpty());
    bridgetest::processEvents();
    EXPECT_EQ(statuses, QList<int>{5});
    // value(0) gives a null handle if nothing arrived, where an index operator would fail.
    EXPECT_EQ(threads.value(0), QThread::currentThreadId());

    NtfSettingsImpl settings;
    EXPECT_EQ(settings.getOptionGroupHandler(), nullptr);
    QSignalSpy save(&settings, &NtfSettings::signal_saveSettings);
    settings.saveSettings();
    EXPECT_EQ(save.count(), 1);
}

} // namespace
