/*
 * Checks how the receiver handler turns a device list into text entries and how the notifier keeps
 * track of the current receiver. Lists and answers are raised on an engine thread and take effect
 * after processEvents(). A requested entry is remembered and becomes current only when an answer
 * reports success. These tests attach no control, so requests return false and the answers are
 * played in by hand.
 */
#include "BridgeTestSupport.h"

#include "NtfReceiverImpl.h"
#include "ReceiverHandler.h"

namespace {

using bridgetest::onEngineThread;
using bridgetest::processEvents;

// The number is cast without a check, so a test can also pass one that has no word of its own,
// such as 9.
ReceiverInfo receiver(int type, std::string name, bool current)
{
    ReceiverInfo info;
    info.type = static_cast<ReceiverType>(type);
    info.name = std::move(name);
    info.current = current;
    return info;
}

TEST(ReceiverHandler, EntriesFromTheDeviceList)
{
    struct Case {
        int type;
        const char* word;
    } cases[] = {{1, "DVB-T"}, {2, "DVB-C"}, {3, "DVB-S"}, {4, "ATSC"}, {5, "ISDB-T/SBTVD"}, {0, "Unknown"}, {9, "Unknown"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ReceiverHandler::receiverEntry(receiver(c.type, "Tuner", false)),
                  QStringLiteral("Tuner, type = ") + QLatin1String(c.word));
        // Only the words for 1 to 5 lead back to one number. "Unknown" stands for both 0 and 9, so
        // its way back is checked separately below.
        if (c.type >= 1 && c.type <= 5) {
            EXPECT_EQ(ReceiverHandler::typeOfWord(QLatin1String(c.word)), c.type);
        }
    }
    EXPECT_EQ(ReceiverHandler::typeOfWord(QStringLiteral("Unknown")), RECEIVER_TYPE_UNKNOWN);
}

// Answers come on the device-event thread and reach the notifier queued; the
// first receiver marked current becomes the current one.
TEST(ReceiverHandler, NotifierFollowsListsAndSelections)
{
    ReceiverHandler handler;
    NtfReceiverImpl notifier(&handler);
    QList<QStringList> lists;
    QList<bool> selections;
    QObject view;
    QObject::connect(&notifier, &NtfReceiver::signal_receiversFound, &view,
                     [&](QStringList receivers) { lists.append(receivers); });
    QObject::connect(&notifier, &NtfReceiver::signal_receiverSelected, &view,
                     [&](bool success) { selections.append(success); });

    onEngineThread([&] {
        // Two of the three are marked current; Europa comes before Outra and wins.
        handler.notifyReceiversList({receiver(5, "Antena", false), receiver(1, "Europa", true),
                                     receiver(5, "Outra", true)});
    });
    processEvents();
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].size(), 3);
    EXPECT_EQ(notifier.getReceiverName(), QStringLiteral("Europa, type = DVB-T"));

    // An empty list keeps the current receiver.
    onEngineThread([&] { handler.notifyReceiversList({}); });
    processEvents();
    EXPECT_TRUE(lists.last().isEmpty());
    EXPECT_EQ(notifier.getReceiverName(), QStringLiteral("Europa, type = DVB-T"));

    // The answer applies to the entry last requested; without a control the
    // request itself goes nowhere.
    EXPECT_FALSE(notifier.selectReceiver(QStringLiteral("Antena, type = ISDB-T/SBTVD")));
    // Replaces Antena as the remembered request, so the answers below concern Outra.
    EXPECT_FALSE(notifier.selectReceiver(QStringLiteral("Outra, type = ISDB-T/SBTVD")));
    // A failure leaves Europa current but does not forget the request: the success that follows
    // still applies to Outra.
    onEngineThread([&] { handler.notifyReceiverSelected(false); });
    processEvents();
    EXPECT_EQ(notifier.getReceiverName(), QStringLiteral("Europa, type = DVB-T"));
    onEngineThread([&] { handler.notifyReceiverSelected(true); });
    processEvents();
    EXPECT_EQ(selections, (QList<bool>{false, true}));
    EXPECT_EQ(notifier.getReceiverName(), QStringLiteral("Outra, type = ISDB-T/SBTVD"));

    QSignalSpy defaults(&notifier, &NtfReceiver::signal_receiverDefaultsSet);
    // This answer is only passed on; it does not change the current receiver.
    onEngineThread([&] { handler.notifyReceiverDefaultsSet(true); });
    processEvents();
    EXPECT_EQ(defaults.count(), 1);
    EXPECT_EQ(notifier.getReceiverName(), QStringLiteral("Outra, type = ISDB-T/SBTVD"));
}

TEST(ReceiverHandler, WithoutAControlRequestsAnswerFalse)
{
    ReceiverHandler handler;
    EXPECT_FALSE(handler.listReceivers());
    EXPECT_FALSE(handler.resetReceivers());
    EXPECT_FALSE(handler.selectReceiver(QStringLiteral("Antena, type = ISDB-T/SBTVD")));
    // With no handler at all the notifier answers by itself: requests give false and the name is
    // empty.
    NtfReceiverImpl orphan(nullptr);
    EXPECT_FALSE(orphan.selectReceiver(QStringLiteral("x")));
    EXPECT_FALSE(orphan.resetReceivers());
    EXPECT_TRUE(orphan.getReceiverName().isEmpty());
}

} // namespace
