/*
 * Takes the Wi-Fi receiver handler through discovery, the user's choice and network configuration,
 * with announcements made by a fake mDNS announcer. A test may first store a remembered receiver;
 * it then makes the handler, whose discovery begins once the engine thread supplies the service
 * type. Announcements pass through the handler to its notifier, whose signals the fixture records
 * in lists, and the results are read from those lists and from the stored settings. The announcer
 * and the settings are shared by the whole process, so the fixture clears both before and after
 * each test.
 */
#include "BridgeTestSupport.h"

#include "BroadCastPluginHandler.h"
#include "NtfWifiReceiverImpl.h"
#include "WifiReceiverControl.h"
#include "WifiReceiverHandler.h"
#include "mdns_fake_announcer.h"

#include <QSettings>

#include <memory>

namespace {

using bridgetest::onEngineThread;
using bridgetest::processEvents;

const char* const kServiceType = "_velkwifi._tcp";
const unsigned char kKitchen[4] = {10, 0, 0, 5};
const unsigned char kLounge[4] = {192, 168, 1, 20};
const unsigned char kIntruder[4] = {192, 168, 1, 66};

class WifiReceiverHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mdns_fake_announcer_clear();
        mdns_fake_announcer_use(1);
        bridgetest::clearReceiverSettings();
    }
    void TearDown() override
    {
        // The handler goes first, and the events still queued run while the view and the lists
        // exist. Only then is the fake announcer emptied and switched off.
        handler.reset();
        processEvents();
        mdns_fake_announcer_clear();
        mdns_fake_announcer_use(0);
        bridgetest::clearReceiverSettings();
    }

    void remember(const QString& name, const QString& address, int port)
    {
        QSettings settings;
        settings.setValue("receiver/name", name);
        settings.setValue("receiver/address", address);
        settings.setValue("receiver/port", port);
        // Writes the values out at once, so that the handler finds them through its own settings
        // object.
        settings.sync();
    }

    // A handler with a control (its requests go nowhere) whose discovery
    // runs, and a view that records what the notifier says.
    void makeHandler()
    {
        handler = std::make_unique<WifiReceiverHandler>();
        handler->setWifiReceiverControl(&control);
        // The notifier is connected before discovery starts, so that the first list can't be
        // missed.
        NtfWifiReceiverImpl* notifier = handler->getNotifier();
        QObject::connect(notifier, &NtfReceiver::signal_wifiReceiverSelect, &view,
                         [this](QStringList names) { lists.append(names); });
        QObject::connect(notifier, &NtfReceiver::signal_addressSet, &view,
                         [this](bool success) { addressAnswers.append(success); });
        // The service type arrives on the engine's thread, as it does in the program, and with a
        // control and a type in place discovery starts by itself.
        onEngineThread([this] { handler->notifyServiceDiscoveryInfo(0, kServiceType); });
        ASSERT_TRUE(handler->isDiscoveryRunning());
    }

    void announce(const char* name, const unsigned char address[4], unsigned short port)
    {
        mdns_fake_announce(kServiceType, name, address, port);
        // Two steps bring an announcement to the lists: the flush passes it on, and the events
        // then run what was queued for the GUI thread. A test may therefore look at the lists as
        // soon as this returns.
        mdns_fake_announcer_flush();
        processEvents();
    }

    // Reads through a new settings object, synchronised first, to see what the handler has
    // written. A missing key gives an empty string, and a port comes back as text.
    QString stored(const char* key)
    {
        QSettings settings;
        settings.sync();
        return settings.value(key).toString();
    }

    // Declared before the handler, which keeps a pointer to it, and so destroyed after it.
    WifiReceiverControl control{nullptr};
    std::unique_ptr<WifiReceiverHandler> handler;
    QObject view;
    QList<QStringList> lists;
    QList<bool> addressAnswers;
};

TEST_F(WifiReceiverHandlerTest, AnnouncedReceiversAreListedForTheUser)
{
    makeHandler();
    announce("Kitchen", kKitchen, 8080);
    announce("Kitchen", kKitchen, 8080);
    announce("Lounge", kLounge, 9000);
    // Three announcements give two lists, as the repeated "Kitchen" changes nothing. Each list
    // holds all the names found so far, not just the new one.
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[0], QStringList{"Kitchen"});
    EXPECT_EQ(lists[1], (QStringList{"Kitchen", "Lounge"}));
    EXPECT_TRUE(stored("receiver/name").isEmpty());

    // The user's choice is addressed and remembered; the search ends.
    EXPECT_TRUE(handler->getNotifier()->selectReceiver("Kitchen"));
    EXPECT_EQ(stored("receiver/name"), QStringLiteral("Kitchen"));
    EXPECT_EQ(stored("receiver/address"), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(stored("receiver/port"), QStringLiteral("8080"));
    EXPECT_FALSE(handler->isDiscoveryRunning());
    EXPECT_TRUE(handler->getFoundNames().isEmpty());
    EXPECT_EQ(handler->getNotifier()->getReceiverName(), QStringLiteral("Kitchen"));
}

// Service names travel as UTF-8: listed, remembered and found again as the
// receiver announces them.
TEST_F(WifiReceiverHandlerTest, NamesAreReadAsUtf8)
{
    // The name holds a character that takes two bytes in UTF-8; read byte by byte it would become
    // two wrong characters and would not match the stored name.
    const QString sala = QStringLiteral("Sala São Paulo");
    makeHandler();
    announce(sala.toUtf8().constData(), kLounge, 9000);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0], QStringList{sala});
    EXPECT_TRUE(handler->getNotifier()->selectReceiver(sala));
    EXPECT_EQ(stored("receiver/name"), sala);

    // The next run takes it again without asking.
    handler.reset();
    // The new handler plays the next run of the program: the settings stay, while the lists from
    // the first run have to go.
    lists.clear();
    makeHandler();
    announce(sala.toUtf8().constData(), kLounge, 9000);
    EXPECT_TRUE(lists.isEmpty());
    EXPECT_EQ(handler->getReceiverName(), sala);
}

TEST_F(WifiReceiverHandlerTest, RememberedReceiverAtItsAddressIsTakenAgain)
{
    remember("Kitchen", "10.0.0.5", 8080);
    makeHandler();
    // Name and address match what is remembered and only the port differs. The receiver is taken
    // without asking and the new port, 8081, is stored.
    announce("Kitchen", kKitchen, 8081);
    EXPECT_TRUE(lists.isEmpty());
    EXPECT_EQ(stored("receiver/port"), QStringLiteral("8081"));
    // Others found before the device answers are still offered.
    announce("Lounge", kLounge, 9000);
    EXPECT_EQ(lists.size(), 1);

    // Taking the receiver again does not end the search by itself; the device's confirmation does.
    onEngineThread([this] { handler->notifyAddressSet(true); });
    processEvents();
    EXPECT_EQ(addressAnswers, QList<bool>{true});
    EXPECT_FALSE(handler->isDiscoveryRunning());
}

// Any device can announce the remembered name: from another address it is
// only offered, and the remembered receiver stays as it was.
TEST_F(WifiReceiverHandlerTest, RememberedNameFromAnotherAddressIsOnlyOffered)
{
    remember("Kitchen", "10.0.0.5", 8080);
    makeHandler();
    // Name and port are the remembered ones, so the address alone decides that the receiver is
    // offered and not taken.
    announce("Kitchen", kIntruder, 8080);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0], QStringList{"Kitchen"});
    EXPECT_EQ(stored("receiver/address"), QStringLiteral("10.0.0.5"));
    EXPECT_TRUE(handler->isDiscoveryRunning());
}

TEST_F(WifiReceiverHandlerTest, AfterAChoiceOnlyTheChosenReceiverCounts)
{
    makeHandler();
    announce("Kitchen", kKitchen, 8080);
    ASSERT_TRUE(handler->selectReceiver("Kitchen"));
    // The choice has ended the search, so it has to be started again to show what later
    // announcements do.
    handler->startMdns();
    ASSERT_TRUE(handler->isDiscoveryRunning());
    lists.clear();
    announce("Lounge", kLounge, 9000);
    // A name that was only remembered is still offered from another address, but after a choice in
    // this run it is ignored.
    announce("Kitchen", kIntruder, 8080);
    EXPECT_TRUE(lists.isEmpty());
    EXPECT_TRUE(handler->getFoundNames().isEmpty());
    EXPECT_EQ(stored("receiver/address"), QStringLiteral("10.0.0.5"));
}

TEST_F(WifiReceiverHandlerTest, SelectingUnknownOrEmptyNames)
{
    remember("Kitchen", "10.0.0.5", 8080);
    makeHandler();
    // An unknown name is refused and the remembered receiver stays.
    EXPECT_FALSE(handler->selectReceiver("Nowhere"));
    EXPECT_EQ(stored("receiver/name"), QStringLiteral("Kitchen"));
    // An empty name also answers false, yet it forgets the remembered receiver: name and address
    // become empty and the port 0. False therefore does not mean that nothing changed.
    EXPECT_FALSE(handler->selectReceiver(QString()));
    EXPECT_TRUE(stored("receiver/name").isEmpty());
    EXPECT_TRUE(stored("receiver/address").isEmpty());
    EXPECT_EQ(stored("receiver/port"), QStringLiteral("0"));
}

TEST_F(WifiReceiverHandlerTest, NetworksAndConfiguration)
{
    makeHandler();
    QList<QStringList> networkLists;
    QList<bool> successes;
    QList<QString> selfNames;
    NtfWifiReceiverImpl* notifier = handler->getNotifier();
    QObject::connect(notifier, &NtfReceiver::signal_networksFound, &view,
                     [&](bool success, QStringList ssids, QList<int> methods) {
                         successes.append(success);
                         networkLists.append(ssids);
                         // The two lists run in parallel, one method for each network name.
                         EXPECT_EQ(ssids.size(), methods.size());
                     });
    QObject::connect(notifier, &NtfReceiver::signal_configuredNetworksFound, &view,
                     [&](QString self, QStringList, QList<int>) { selfNames.append(self); });
    WifiApInfo home;
    home.ssid = "Casa";
    home.encryptionMethod = 3;
    WifiApInfo office;
    office.ssid = "Escritorio";
    // The four notifications are sent in one go and reach the view in this order once the events
    // run. An empty network list still counts as a success.
    onEngineThread([&] {
        handler->notifyNetworksList({home, office});
        handler->notifyNetworksList({});
        handler->notifyConfiguration(2, "", 0, {home});
        handler->notifyConfiguration(1, "", 0, {office, home});
    });
    processEvents();
    EXPECT_EQ(successes, (QList<bool>{true, true}));
    EXPECT_EQ(networkLists[0], (QStringList{"Casa", "Escritorio"}));
    EXPECT_TRUE(networkLists[1].isEmpty());
    // Two configurations give one signal, and the name kept is "Escritorio", the first network in
    // the second call's list.
    EXPECT_EQ(selfNames.size(), 1);
    EXPECT_EQ(handler->getReceiverName(), QStringLiteral("Escritorio"));
    EXPECT_EQ(stored("receiver/name"), QStringLiteral("Escritorio"));
    EXPECT_FALSE(notifier->findNetworks());
}

TEST_F(WifiReceiverHandlerTest, DiscoveryStartsOnTheFirstInformationOnly)
{
    // Made by hand, because makeHandler would set a control and supply the service type.
    handler = std::make_unique<WifiReceiverHandler>();
    handler->startMdns();
    EXPECT_FALSE(handler->isDiscoveryRunning());
    onEngineThread([this] { handler->notifyServiceDiscoveryInfo(0, ""); });
    EXPECT_FALSE(handler->isDiscoveryRunning());
    // The empty type before it already was the first information, so this one is kept but starts
    // nothing. An explicit start then works.
    onEngineThread([this] { handler->notifyServiceDiscoveryInfo(0, kServiceType); });
    EXPECT_FALSE(handler->isDiscoveryRunning());
    handler->getNotifier()->startMdns();
    EXPECT_TRUE(handler->isDiscoveryRunning());
    handler->getNotifier()->stopMdns();
    EXPECT_FALSE(handler->isDiscoveryRunning());

    // Without a control the access-point requests answer false at once.
    QSignalSpy added(handler->getNotifier(), &NtfReceiver::signal_accessPointAdded);
    handler->getNotifier()->addAccessPoint("Casa", 3, "secret");
    // No events were processed in between, so the answer was emitted within the call.
    EXPECT_EQ(added.count(), 1);
    EXPECT_FALSE(added.at(0).at(0).toBool());
}

// The start screen finds the Wi-Fi notifier as the broadcast plug-in's first
// receiver notifier.
TEST_F(WifiReceiverHandlerTest, BroadcastHandlerPublishesTheWifiNotifier)
{
    // Declared before the plug-in and the handler that use its device, so that it outlives them.
    bridgetest::FakeWifiDevice wifi;
    ASSERT_NE(wifi.device(), nullptr);
    FakeBroadcastPlugin plugin;
    plugin.devices = {wifi.device()};
    BroadCastPluginHandler broadcast(&plugin, "data", "lib");
    broadcast.init(0);
    broadcast.start();
    // Only the first notifier of the receiver type counts, as that is the one the start screen
    // takes. If there is none, the pointer stays null and the cast below fails the test.
    AbstractNotifier* first = nullptr;
    for (AbstractNotifier* notifier : *broadcast.getNotifiers()) {
        if (notifier->getType() == AbstractNotifier::NOTIFIER_RECEIVER) {
            first = notifier;
            break;
        }
    }
    EXPECT_NE(broadcast.getWifiReceiverControl(), nullptr);
    EXPECT_NE(dynamic_cast<NtfWifiReceiverImpl*>(first), nullptr);
}

} // namespace
