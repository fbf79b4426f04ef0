// The receiver and Wi-Fi network pages over the broadcast handler's real
// notifiers, whose requests reach the platform's fake device and whose
// answers come back as device events.
#include "SettingsTestSupport.h"

#include "BroadCastPluginHandler.h"
#include "Device.h"
#include "NtfReceiver.h"
#include "NtfWifiReceiverImpl.h"
#include "ReceiverWidget.h"
#include "WifiReceiverWidget.h"
#include "ruda_mem.h"
#include "velk_event.h"
#include "velk_fake_device.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

using bridgetest::waitFor;
using settingstest::SceneHost;

// A null argument, which is also the default, returns the text without substitution. Any other
// argument, even an empty one, replaces the lowest-numbered place marker, such as %1, through
// QString::arg.
QString translated(const char* context, const char* id, const QString& argument = QString())
{
    const QString text = QCoreApplication::translate(context, id);
    return argument.isNull() ? text : text.arg(argument);
}

// Texts are kept in row order, so comparing the result with a QStringList checks the order and the
// number of rows as well as their wording.
QStringList entries(QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Emits the list's signal directly, without a mouse event, so just the slots connected to
// itemClicked react and the emit itself does not move the current row.
void clickEntry(QListWidget* list, int row)
{
    // Stops before item(row) could return null for a missing row. A fatal assertion in a helper
    // returns from the helper alone; the calling test carries on.
    ASSERT_LT(row, list->count());
    emit list->itemClicked(list->item(row));
}

// Pixels of the label that markup would have made red; the label's text is
// white on its own.
int redPixels(QLabel* label)
{
    // Renders the label as it is painted. QLabel::text() returns the source string even when the
    // label interprets it as rich text, so comparing texts cannot tell the two apart.
    const QImage image = label->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Pure red (255, 0, 0) passes all three bounds and adds 1; white (255, 255, 255) fails
            // on green and blue and adds 0. The margins also count darker reds from smoothed glyph
            // edges, such as (180, 40, 40).
            count += colour.red() > 150 && colour.green() < 90 && colour.blue() < 90 ? 1 : 0;
        }
    }
    return count;
}

// A name with markup, as a receiver may be named or a network broadcast.
const char* const kMarkedUp = "<font color=#f00>Rede</font>";

// One device of the fake list, offered by a broadcast plug-in whose handler
// opens its controls and publishes their notifiers.
class DeviceFixture : public settingstest::SettingsTest {
protected:
    // The answers the device gives from the start are set by configure.
    void startWith(const char* name, uint32_t requests, const std::function<void()>& configure = {})
    {
        // Emptying the list first makes the device added next the sole entry, which is why
        // records[0] below is the right one.
        velk_fake_device_clear();
        deviceId = velk_fake_device_add(name, requests);
        // Runs once deviceId is set, because answer() needs it, and before the handler starts, so
        // that the first requests already meet the configured answers.
        if (configure)
            configure();
        int count = 0;
        // Fills records with an array that the fixture has to release; TearDown does so with
        // ruda_mem_free.
        ASSERT_EQ(velk_device_get(nullptr, &records, &count), 0);
        device = std::make_unique<Device>(&records[0]);
        // The plug-in gets a plain pointer, and the fixture keeps the Device alive through its
        // unique_ptr. The list has to be filled before the handler is built and started on this
        // plug-in.
        plugin.devices = {device.get()};
        handler = std::make_unique<BroadCastPluginHandler>(&plugin, QByteArray("data"), QByteArray("lib"));
        ASSERT_TRUE(handler->init(0));
        ASSERT_TRUE(handler->start());
        // A device that takes addresses offers a Wi-Fi control as well; each
        // control has its notifier.
        const bool wifi = (requests & (1u << VELK_DEVICE_REQUEST_LIST_NETWORKS)) != 0;
        for (AbstractNotifier* notifier : *handler->getNotifiers()) {
            // The cast result must agree with wifi. For the tuner mask the network-list bit is
            // clear, so wifi is false and a notifier that casts to NtfWifiReceiverImpl is passed
            // over; for the Wi-Fi mask it is the other way round.
            if (notifier->getType() == AbstractNotifier::NOTIFIER_RECEIVER &&
                (qobject_cast<NtfWifiReceiverImpl*>(notifier) != nullptr) == wifi) {
                receiver = static_cast<NtfReceiver*>(notifier);
                break;
            }
        }
        ASSERT_NE(receiver, nullptr);
    }
    // Takes things down in reverse order of use: the host showing the page goes before the handler
    // whose notifier the page uses, pending events run while the Device still exists, and the
    // records are freed after the Device built from them.
    void TearDown() override
    {
        host.reset();
        handler.reset();
        bridgetest::processEvents();
        device.reset();
        ruda_mem_free(records);
        velk_fake_device_clear();
        bridgetest::clearReceiverSettings();
        QSettings settings;
        // The address row stores its fields in QSettings, which outlives the test. Left there,
        // they would appear in the next page built instead of the defaults.
        settings.remove(ReceiverWidget::REGISTRY_ID_WIFI_IP);
        settings.remove(ReceiverWidget::REGISTRY_ID_WIFI_PORT);
        SettingsTest::TearDown();
    }
    // Sets what the device replies to one kind of request. It serves both before the handler
    // starts, from configure, and in the middle of a test, where it changes the reply to later
    // requests.
    void answer(int request, const velk_event_data& event) { velk_fake_device_set_answer(deviceId, request, &event); }

    FakeBroadcastPlugin plugin;
    int deviceId = 0;
    velk_device* records = nullptr;
    std::unique_ptr<Device> device;
    std::unique_ptr<BroadCastPluginHandler> handler;
    // Borrowed from the handler's notifier list, so it must not be used once the handler is reset.
    NtfReceiver* receiver = nullptr;
    std::unique_ptr<SceneHost> host;
};

// The row text joins the receiver's name and a type label. A selection request carries them apart:
// for the second row, the name "Virtual ISDB-T (second)" and type 5.
const char* const kFirst = "Virtual ISDB-T, type = ISDB-T/SBTVD";
const char* const kSecond = "Virtual ISDB-T (second), type = ISDB-T/SBTVD";
// Request n is bit n of the mask. The network-list bit is left out, which makes startWith pick the
// plain receiver notifier.
const uint32_t kReceiverRequests = (1u << VELK_DEVICE_REQUEST_SET_ADDRESS) |
                                   (1u << VELK_DEVICE_REQUEST_LIST_RECEIVERS) |
                                   (1u << VELK_DEVICE_REQUEST_SELECT_RECEIVER) |
                                   (1u << VELK_DEVICE_REQUEST_RESET_RECEIVERS);

class ReceiverPageTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        startWith("tuner", kReceiverRequests);
        // The name arrives with a device event, so the tests wait for it rather than reading it
        // straight after the start.
        ASSERT_TRUE(waitFor([&] { return !receiver->getReceiverName().isEmpty(); }));
        ASSERT_FALSE(receiver->isWifiManagedModeSupported());
    }
    // May be called again within a test to get a fresh page on the same notifier; earlier page
    // pointers are then stale. The list arrives by event, hence the wait before returning.
    ReceiverWidget* build()
    {
        host.reset();
        page = new ReceiverWidget(receiver, false);
        host = std::make_unique<SceneHost>(page, QSize(1000, 480));
        // EXPECT instead of ASSERT because the method returns a value, and a fatal assertion
        // compiles only in a function returning void.
        EXPECT_TRUE(waitFor([&] { return page->getList()->count() > 0; }));
        return page;
    }

    ReceiverWidget* page = nullptr;
};

TEST_F(ReceiverPageTest, TheDevicesReceiversAndTheChoiceOfAnother)
{
    build();
    EXPECT_EQ(entries(page->getList()), (QStringList{kFirst, kSecond}));
    EXPECT_EQ(page->getList()->currentRow(), 0);
    EXPECT_EQ(page->getCurrentReceiverLabel()->text(), QLatin1String(kFirst));
    EXPECT_FALSE(page->getSelectButton()->isEnabled());
    EXPECT_FALSE(page->getAddressRow()->isVisible());
    host->keep(QStringLiteral("settings-page-receiver"));

    clickEntry(page->getList(), 1);
    ASSERT_TRUE(page->getSelectButton()->isEnabled());
    page->getSelectButton()->click();
    // Checked without waiting: the click sets this text at once, while the outcome comes later as
    // an event.
    EXPECT_EQ(page->getStatusLabel()->text(), translated("ReceiverWidget", "settings.receiver.selecting", kSecond));
    const QString success = translated("ReceiverWidget", "settings.receiver.select.success.please.restart.orvik");
    ASSERT_TRUE(waitFor([&] { return page->getStatusLabel()->text() == success; }));
    EXPECT_EQ(page->getCurrentReceiverLabel()->text(), QLatin1String(kSecond));
    EXPECT_FALSE(page->getSelectButton()->isEnabled());
    velk_receiver_select_request request{};
    // The call returns how many requests of this kind the device has received and copies the
    // latest into the buffer, so 1 means that one click sent one request.
    ASSERT_EQ(velk_fake_device_last_request(deviceId, VELK_DEVICE_REQUEST_SELECT_RECEIVER, &request, sizeof request), 1);
    EXPECT_STREQ(request.name, "Virtual ISDB-T (second)");
    EXPECT_EQ(request.type, 5);

    // A refused choice says so and keeps the current receiver.
    velk_event_data refused{};
    // A result of 0 is the refusal. The new answer applies from here on; the selection above has
    // already been answered.
    refused.u.result = 0;
    answer(VELK_DEVICE_REQUEST_SELECT_RECEIVER, refused);
    // The button was disabled after the success, and click() does nothing on a disabled button, so
    // another row has to be chosen first.
    clickEntry(page->getList(), 0);
    page->getSelectButton()->click();
    const QString failure = translated("ReceiverWidget", "settings.receiver.select.failure");
    ASSERT_TRUE(waitFor([&] { return page->getStatusLabel()->text() == failure; }));
    EXPECT_EQ(page->getCurrentReceiverLabel()->text(), QLatin1String(kSecond));

    // Refresh asks again; each answer replaces the whole list.
    page->getRefreshButton()->click();
    ASSERT_TRUE(waitFor([&] { return page->getList()->count() == 2; }));
    page->getRefreshButton()->click();
    ASSERT_TRUE(waitFor([&] { return page->getList()->count() == 2; }));
    // Lets rows still on their way arrive. Were answers appended, two rows would have grown to
    // four or more by now.
    bridgetest::processEvents();
    EXPECT_EQ(page->getList()->count(), 2);
}

// Receiver names come from the device: shown as they are, never read as
// markup.
TEST_F(ReceiverPageTest, AReceiverNameShowsAsItIs)
{
    // Zero initialisation leaves the first entry's number at 0 and the second's current flag
    // clear; the lines below set just what differs.
    velk_event_data receivers{};
    receivers.u.receivers.count = 2;
    receivers.u.receivers.receivers[0].type = 5;
    receivers.u.receivers.receivers[0].current = 1;
    std::snprintf(receivers.u.receivers.receivers[0].name, sizeof receivers.u.receivers.receivers[0].name, "%s",
                  kMarkedUp);
    receivers.u.receivers.receivers[1].type = 5;
    // Both entries share name and type, so the number is what tells them apart.
    receivers.u.receivers.receivers[1].number = 1;
    std::snprintf(receivers.u.receivers.receivers[1].name, sizeof receivers.u.receivers.receivers[1].name, "%s",
                  kMarkedUp);
    // Set after SetUp has taken the device's own list and before build, whose new page asks for
    // the list again.
    answer(VELK_DEVICE_REQUEST_LIST_RECEIVERS, receivers);
    build();
    clickEntry(page->getList(), 1);
    page->getSelectButton()->click();
    EXPECT_EQ(page->getStatusLabel()->text(),
              translated("ReceiverWidget", "settings.receiver.selecting", page->getList()->item(1)->text()));
    // The text comparison above would pass even if the markup were interpreted; the absence of red
    // pixels shows that it is painted literally.
    EXPECT_EQ(redPixels(page->getStatusLabel()), 0);
    ASSERT_TRUE(waitFor([&] { return page->getCurrentReceiverLabel()->text() == page->getList()->item(1)->text(); }));
    host->keep(QStringLiteral("settings-page-receiver-name-with-markup"));
    EXPECT_TRUE(page->getCurrentReceiverLabel()->text().startsWith(QLatin1String(kMarkedUp)));
    EXPECT_EQ(redPixels(page->getCurrentReceiverLabel()), 0);
}

TEST_F(ReceiverPageTest, ResetClearsTheChoiceAndListsAgain)
{
    build();
    // With a null buffer the call just counts. Listings made by SetUp and by building the page are
    // already included, so the test compares with this baseline instead of a fixed number.
    const int listsBefore = velk_fake_device_last_request(deviceId, VELK_DEVICE_REQUEST_LIST_RECEIVERS, nullptr, 0);
    page->getResetButton()->click();
    const QString done = translated("ReceiverWidget", "settings.receiver.reset.success.please.restart.orvik");
    ASSERT_TRUE(waitFor([&] { return page->getStatusLabel()->text() == done; }));
    EXPECT_TRUE(page->getCurrentReceiverLabel()->text().isEmpty());
    ASSERT_TRUE(waitFor([&] { return page->getList()->count() == 2; }));
    EXPECT_EQ(velk_fake_device_last_request(deviceId, VELK_DEVICE_REQUEST_LIST_RECEIVERS, nullptr, 0),
              listsBefore + 1);
}

// A Wi-Fi receiver among the receivers opens the address row; its apply
// stores the fields as typed and sends the address (an empty port is 0).
TEST_F(ReceiverPageTest, AWifiReceiverInTheListOpensTheAddressRow)
{
    velk_event_data list{};
    list.u.receivers.count = 2;
    list.u.receivers.receivers[0].type = 5;
    std::strcpy(list.u.receivers.receivers[0].name, "Virtual ISDB-T");
    list.u.receivers.receivers[0].current = 1;
    // Same type as the first entry, so the type is not what marks this one as a Wi-Fi receiver.
    list.u.receivers.receivers[1].type = 5;
    std::strcpy(list.u.receivers.receivers[1].name, "VELKWIFI kitchen");
    answer(VELK_DEVICE_REQUEST_LIST_RECEIVERS, list);
    build();
    ASSERT_TRUE(waitFor([&] { return page->getList()->count() == 2 && page->getAddressRow()->isVisible(); }));
    // Nothing has been stored yet, so the fields show their defaults.
    EXPECT_EQ(page->getIpEdit()->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(page->getPortEdit()->text(), QStringLiteral("1234"));
    host->keep(QStringLiteral("settings-page-receiver-wifi-address"));

    page->getIpEdit()->setText(QStringLiteral("10.0.0.9"));
    page->getPortEdit()->clear();
    page->getApplyButton()->click();
    velk_device_address_request request{};
    // The request is sent asynchronously. The buffer is captured by reference, so once the count
    // reaches 1 it holds the request that is checked below.
    ASSERT_TRUE(waitFor([&] {
        return velk_fake_device_last_request(deviceId, VELK_DEVICE_REQUEST_SET_ADDRESS, &request, sizeof request) == 1;
    }));
    EXPECT_STREQ(request.address, "10.0.0.9");
    EXPECT_EQ(request.port, 0);
    QSettings settings;
    EXPECT_EQ(settings.value(ReceiverWidget::REGISTRY_ID_WIFI_PORT).toString(), QString());

    // A list without the Wi-Fi receiver leaves the row as it is; a page built
    // later shows the stored fields.
    velk_event_data plain{};
    plain.u.receivers.count = 1;
    plain.u.receivers.receivers[0].type = 5;
    std::strcpy(plain.u.receivers.receivers[0].name, "Virtual ISDB-T");
    answer(VELK_DEVICE_REQUEST_LIST_RECEIVERS, plain);
    page->getRefreshButton()->click();
    // The previous list had two rows, so a count of one shows that the new answer has been taken
    // in.
    ASSERT_TRUE(waitFor([&] { return page->getList()->count() == 1; }));
    EXPECT_TRUE(page->getAddressRow()->isVisible());
    build();
    EXPECT_EQ(page->getIpEdit()->text(), QStringLiteral("10.0.0.9"));
    // The emptied port stays empty in the new page instead of falling back to 1234.
    EXPECT_TRUE(page->getPortEdit()->text().isEmpty());
}

// Without a notifier the constructor leaves the page with no layout and a null list, so code using
// such a page must not dereference its accessors.
TEST(ReceiverPage, WithoutANotifierThePageStaysEmpty)
{
    ReceiverWidget page(nullptr, false);
    EXPECT_EQ(page.layout(), nullptr);
    EXPECT_EQ(page.getList(), nullptr);
}

class WifiPageTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        bridgetest::clearReceiverSettings();
        QSettings settings;
        // Stored before the handler starts, so the name is in place from the beginning.
        // KnownNetworksAndTheStoredReceiver relies on it to have its own entries filtered out.
        settings.setValue(QStringLiteral("receiver/name"), QStringLiteral("Sala"));
        settings.sync();
        // A receiver on its own network (mode 1) would take that network's
        // name; this one is a client of the home network.
        startWith("wifi", 0x3FFE, [this] {
            velk_event_data configuration{};
            configuration.u.configuration.mode = 2;
            answer(VELK_DEVICE_REQUEST_GET_CONFIGURATION, configuration);
        });
        ASSERT_TRUE(receiver->isWifiManagedModeSupported());
        page = new WifiReceiverWidget(receiver, false);
        host = std::make_unique<SceneHost>(page, QSize(1000, 560));
        // The discovered networks come by event; the tests click rows 0 and 1 straight away and
        // need both present.
        ASSERT_TRUE(waitFor([&] { return page->getDiscoveredList()->count() == 2; }));
    }

    WifiReceiverWidget* page = nullptr;
};

TEST_F(WifiPageTest, NetworksAreListedAndJoined)
{
    EXPECT_EQ(entries(page->getDiscoveredList()), (QStringList{"HomeNet", "CafeWiFi"}));
    // The row carries its encryption method as item data, and the join request below has to arrive
    // with the same value, 3.
    EXPECT_EQ(page->getDiscoveredList()->item(0)->data(WifiReceiverWidget::EncryptionMethodRole).toInt(), 3);
    EXPECT_FALSE(page->getSubmitButton()->isEnabled());
    EXPECT_FALSE(page->getPasswordEdit()->isEnabled());

    clickEntry(page->getDiscoveredList(), 0);
    EXPECT_EQ(page->getStatusLabel()->text(), translated("WifiReceiverWidget", "settings.receiver.password", "HomeNet"));
    ASSERT_TRUE(page->getSubmitButton()->isEnabled());
    page->getPasswordEdit()->setText(QStringLiteral("s3cret-pass"));
    host->keep(QStringLiteral("settings-page-wifi-networks"));
    page->getSubmitButton()->click();
    // The field is emptied on submission, before the receiver has answered, so the password does
    // not stay on screen whatever the outcome.
    EXPECT_TRUE(page->getPasswordEdit()->text().isEmpty());
    EXPECT_FALSE(page->getStatusLabel()->text().contains(QStringLiteral("s3cret")));
    const QString joined = translated("WifiReceiverWidget", "settings.receiver.please.connect", "HomeNet");
    ASSERT_TRUE(waitFor([&] { return page->getStatusLabel()->text() == joined; }));
    // A successful join also empties the discovered list and disables the button, so joining again
    // needs a new listing and a new choice.
    EXPECT_EQ(page->getDiscoveredList()->count(), 0);
    EXPECT_FALSE(page->getSubmitButton()->isEnabled());
    velk_wifi_access_point_request request{};
    ASSERT_EQ(velk_fake_device_last_request(deviceId, VELK_DEVICE_REQUEST_ADD_ACCESS_POINT, &request, sizeof request),
              1);
    // The length is bounded by the array size because a name or key filling the whole field may
    // have no terminating zero.
    EXPECT_EQ(std::string(request.ssid, strnlen(request.ssid, sizeof request.ssid)), "HomeNet");
    EXPECT_EQ(std::string(request.key, strnlen(request.key, sizeof request.key)), "s3cret-pass");
    EXPECT_EQ(request.encryption_method, 3);
}

// A join the receiver refuses is reported as a failure, not as the prompt
// to follow the receiver onto the network.
TEST_F(WifiPageTest, AFailedJoinIsReported)
{
    velk_event_data refused{};
    refused.u.result = 0;
    answer(VELK_DEVICE_REQUEST_ADD_ACCESS_POINT, refused);
    clickEntry(page->getDiscoveredList(), 1);
    page->getPasswordEdit()->setText(QStringLiteral("wrong"));
    page->getSubmitButton()->click();
    const QString failed = translated("WifiReceiverWidget", "settings.receiver.join.failure", "CafeWiFi");
    ASSERT_TRUE(waitFor([&] { return page->getStatusLabel()->text() == failed; }));
    // Guards the wait above: if both texts were worded alike, reaching the failure text would not
    // distinguish a refusal from a success.
    EXPECT_NE(failed, translated("WifiReceiverWidget", "settings.receiver.please.connect", "CafeWiFi"));
    EXPECT_TRUE(page->getPasswordEdit()->text().isEmpty());
    host->keep(QStringLiteral("settings-page-wifi-join-failed"));
}

// Network names are broadcast by the networks: shown as they are, never read
// as markup.
TEST_F(WifiPageTest, ANetworkNameShowsAsItIs)
{
    velk_event_data networks{};
    networks.u.networks.count = 1;
    std::snprintf(networks.u.networks.networks[0].name, sizeof networks.u.networks.networks[0].name, "%s", kMarkedUp);
    networks.u.networks.networks[0].encryption_method = 3;
    answer(VELK_DEVICE_REQUEST_LIST_NETWORKS, networks);
    // Showing the page again makes it request the networks again, which brings in the answer just
    // set.
    page->hide();
    page->show();
    ASSERT_TRUE(waitFor([&] { return entries(page->getDiscoveredList()) == QStringList{kMarkedUp}; }));
    clickEntry(page->getDiscoveredList(), 0);
    EXPECT_EQ(page->getStatusLabel()->text(), translated("WifiReceiverWidget", "settings.receiver.password", kMarkedUp));
    host->keep(QStringLiteral("settings-page-wifi-name-with-markup"));
    EXPECT_EQ(redPixels(page->getStatusLabel()), 0);
}

TEST_F(WifiPageTest, KnownNetworksAndTheStoredReceiver)
{
    velk_event_data configuration{};
    configuration.u.configuration.mode = 2;
    configuration.u.configuration.count = 3;
    // The receiver's own name appears twice, so the filter has to drop both: three entries minus
    // two leaves "Casa".
    const char* names[] = {"Sala", "Casa", "Sala"};
    for (int i = 0; i < 3; ++i)
        std::strncpy(configuration.u.configuration.networks[i].name, names[i], 32);
    answer(VELK_DEVICE_REQUEST_GET_CONFIGURATION, configuration);
    // Shown again, the page asks for both lists again; the known list leaves
    // out the receiver's own name, and only that.
    page->hide();
    page->show();
    ASSERT_TRUE(waitFor([&] { return page->getKnownList()->count() == 1; }));
    EXPECT_EQ(entries(page->getKnownList()), QStringList{"Casa"});
    EXPECT_EQ(page->getReceiverNameLabel()->text(), QStringLiteral("Sala"));
    EXPECT_TRUE(page->getClearButton()->isEnabled());

    clickEntry(page->getKnownList(), 0);
    page->getRemoveButton()->click();
    // The row goes at once, without waiting for the device, whereas the delete request is awaited
    // below.
    EXPECT_EQ(page->getKnownList()->count(), 0);
    EXPECT_TRUE(waitFor([&] {
        return velk_fake_device_last_request(deviceId, VELK_DEVICE_REQUEST_DELETE_ACCESS_POINT, nullptr, 0) == 1;
    }));

    page->getClearButton()->click();
    // The cleared label holds a single space, not an empty string.
    EXPECT_EQ(page->getReceiverNameLabel()->text(), QStringLiteral(" "));
    QSettings settings;
    EXPECT_TRUE(settings.value(QStringLiteral("receiver/name")).toString().isEmpty());
    EXPECT_TRUE(settings.value(QStringLiteral("receiver/address")).toString().isEmpty());

    // Typing the password keeps BACK on the page.
    page->getPasswordEdit()->setEnabled(true);
    page->getPasswordEdit()->setFocus();
    EXPECT_TRUE(page->editing());
    page->getPasswordEdit()->clearFocus();
    EXPECT_FALSE(page->editing());
}

} // namespace
