/*
 * Drives Device and its three kinds of control against fake devices, and checks both what is sent
 * and who hears the answer. A test adds fake devices, builds a Device on each middleware record,
 * opens controls with listeners and sends requests. The answers come back as client events, and
 * each listener turns its notifications into text lines in a Journal, which the test compares as a
 * whole, order included. Reading a journal first waits for outstanding events. Listeners are
 * declared before the Device that uses them, so that they outlive it. The last test feeds
 * hand-built event records straight to the DeviceEvent readers.
 */
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CeClock.h"
#include "CeMutex.h"
#include "Device.h"
#include "DeviceEvent.h"
#include "FirmwareControl.h"
#include "FirmwareControlListener.h"
#include "ReceiverControl.h"
#include "ReceiverControlListener.h"
#include "WifiReceiverControl.h"
#include "WifiReceiverControlListener.h"
#include "EngineTestSupport.h"
#include "LogCapture.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "velk_fake_device.h"

namespace {

// Bit n stands for request type n, as the shift for Stick B below shows; bit 0 stays clear, hence
// 0x3FFE and not 0x3FFF.
const uint32_t allRequests = 0x3FFE; // request types 1 to 13

// Every notification as one line, in order.
class Journal {
public:
    void add(const std::string& line)
    {
        // Notifications may arrive on another thread than the one that reads the journal.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    }
    // Returns a copy, taken after the client events have been waited for, so a test may compare
    // right after its last request without a sleep of its own.
    std::vector<std::string> lines()
    {
        // The wait must come before the lock: a notification delivered meanwhile needs the same
        // mutex in add() and would otherwise be stuck until the wait gave up.
        EXPECT_EQ(ruda_manager_wait_client_events(2000), 0);
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

std::string yes(bool value)
{
    return value ? "ok" : "failed";
}

// Writes each callback as one line that starts with the listener's name, so an answer that reached
// the wrong listener shows in the comparison.
class WifiListener : public WifiReceiverControlListener {
public:
    explicit WifiListener(std::string name) : m_name(std::move(name)) {}
    void notifyServiceDiscoveryInfo(WifiServiceDiscoveryMethod method, std::string type) override
    {
        journal.add(m_name + " discovery " + std::to_string(method) + " " + type);
    }
    void notifyAddressSet(bool success) override { journal.add(m_name + " address " + yes(success)); }
    void notifyNetworksList(std::vector<WifiApInfo> networks) override
    {
        // Two networks give "wifi networks HomeNet/3 CafeWiFi/0"; an empty list still leaves the
        // line "wifi networks", so an empty answer differs from no answer.
        std::string line = m_name + " networks";
        for (const WifiApInfo& network : networks)
            line += " " + network.ssid + "/" + std::to_string(network.encryptionMethod);
        journal.add(line);
    }
    void notifyConfiguration(WifiMode mode, std::string ssid, WifiEncryptionMethod method,
                             std::vector<WifiApInfo> networks) override
    {
        // Only the number of networks is kept, not their names: mode 1, method 3 and two networks
        // give "wifi configuration 1 HomeNet 3 2".
        journal.add(m_name + " configuration " + std::to_string(mode) + " " + ssid + " " + std::to_string(method) +
                    " " + std::to_string(networks.size()));
    }
    void notifyAccessPointAdded(bool success) override { journal.add(m_name + " added " + yes(success)); }
    void notifyAccessPointDeleted(bool success) override { journal.add(m_name + " deleted " + yes(success)); }
    void notifyIdleTimeoutSet(bool success) override { journal.add(m_name + " idle " + yes(success)); }
    void notifyUsbNetworkModeEnabled(bool success) override { journal.add(m_name + " usb " + yes(success)); }

    // Public, as the tests read it directly.
    Journal journal;

private:
    std::string m_name;
};

class ReceiverListener : public ReceiverControlListener {
public:
    explicit ReceiverListener(std::string name) : m_name(std::move(name)) {}
    void notifyReceiversList(std::vector<ReceiverInfo> receivers) override
    {
        // Each receiver is written as name/type/number, with "/current" added only for the current
        // one, as in "Virtual ISDB-T/5/0/current".
        std::string line = m_name + " receivers";
        for (const ReceiverInfo& receiver : receivers)
            line += " " + receiver.name + "/" + std::to_string(receiver.type) + "/" +
                    std::to_string(receiver.number) + (receiver.current ? "/current" : "");
        journal.add(line);
    }
    void notifyReceiverSelected(bool success) override { journal.add(m_name + " selected " + yes(success)); }
    void notifyReceiverDefaultsSet(bool success) override { journal.add(m_name + " defaults " + yes(success)); }
    void notifyAddressSet(bool success) override { journal.add(m_name + " address " + yes(success)); }

    Journal journal;

private:
    std::string m_name;
};

// Carries no name, unlike the other two listeners, so its lines start with the kind of
// notification.
class FirmwareListener : public FirmwareControlListener {
public:
    void notifyFirmwareVersion(std::string first, int value, std::string second) override
    {
        journal.add("version " + first + " " + std::to_string(value) + " " + second);
    }
    void notifyFirmwareUploaded(bool success) override { journal.add("uploaded " + yes(success)); }

    Journal journal;
};

// Fake devices and their middleware records, freed with the object.
class DeviceTest : public ::testing::Test {
protected:
    // The fake devices outlive a single test object, so the list is emptied before a test as well
    // as after it; addDevices() counts on starting from none.
    void SetUp() override { velk_fake_device_clear(); }
    void TearDown() override
    {
        // Waits for events still under way before the records and the fake devices they may
        // concern are released.
        ruda_manager_wait_client_events(2000);
        ruda_mem_free(records);
        velk_fake_device_clear();
    }

    // Adds devices and lists the middleware's records of them.
    void addDevices(const std::vector<std::pair<std::string, uint32_t>>& devices)
    {
        // The second member of the pair is the mask of request types that the device offers. The
        // ids are kept in the order of adding, so index 0 is the first device of the list.
        for (const auto& device : devices)
            ids.push_back(velk_fake_device_add(device.first.c_str(), device.second));
        int count = 0;
        // The middleware allocates the array and the fixture has to free it, which TearDown()
        // does. A second call in the same test would overwrite the pointer and lose the first
        // array.
        ASSERT_EQ(velk_device_get(0, &records, &count), 0);
        // A failed assertion here leaves only addDevices(), not the test that called it.
        ASSERT_EQ(count, static_cast<int>(devices.size()));
    }
    // Points into the array owned by the fixture, so it is valid only after addDevices() and until
    // TearDown().
    void* record(int index) { return &records[index]; }

    // Fetches the last request of one type that a fake device took, copied into a Payload. The
    // device is given by its index in ids, not by its id. The call's return value goes to accepted
    // when the caller wants it; the tests use it as the number of requests taken so far. Payload
    // must be a plain type that can be filled bytewise.
    template <typename Payload>
    Payload lastPayload(int device, int type, int* accepted = nullptr)
    {
        Payload payload;
        // Bytes the request did not supply stay 0xAA, so a field left unfilled or a payload that
        // is too short fails the comparison instead of passing as zeros.
        std::memset(&payload, 0xAA, sizeof payload);
        int count = velk_fake_device_last_request(ids[device], type, &payload, sizeof payload);
        if (accepted)
            *accepted = count;
        return payload;
    }

    // Ids of the fake devices, needed to set answers, refusals and silence.
    std::vector<int> ids;
    // Array with one entry per fake device, filled by addDevices().
    velk_device* records = nullptr;
};

}

// Each Device holds at most one open control of a kind, and opening gives null when the kind is
// taken, when the device lacks its requests or when there is no record. The test never deletes the
// controls it is given.
TEST_F(DeviceTest, ControlsOpenOncePerKindWhereTheDeviceOffersThem)
{
    WifiListener wifi("wifi");
    ReceiverListener receivers("receivers");
    FirmwareListener firmware;
    // The second device offers only the receiver requests.
    addDevices({{"Stick A", allRequests}, {"Stick B", 1u << VELK_DEVICE_REQUEST_LIST_RECEIVERS}});
    Device a(record(0));
    Device b(record(1));
    Device none(nullptr);
    EXPECT_EQ(a.getName(), "Stick A");
    // A Device without a record can still be asked: its name is empty and it opens nothing.
    EXPECT_EQ(none.getName(), "");
    EXPECT_EQ(none.openReceiverControl(&receivers), nullptr);
    EXPECT_EQ(b.openWifiReceiverControl(&wifi), nullptr);
    EXPECT_EQ(b.openFirmwareControl(&firmware), nullptr);
    EXPECT_NE(b.openReceiverControl(&receivers), nullptr);

    ReceiverControl* control = a.openReceiverControl(&receivers);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(a.openReceiverControl(&receivers), nullptr);
    // A control for the same record that this Device did not open. Closing it must change nothing,
    // so the next open is still refused; only closing the real control frees the place.
    ReceiverControl stranger(record(0));
    a.closeReceiverControl(&stranger);
    EXPECT_EQ(a.openReceiverControl(&receivers), nullptr);
    a.closeReceiverControl(control);
    EXPECT_NE(a.openReceiverControl(&receivers), nullptr);
    // The kinds do not share a place: the receiver control opened just above stays open.
    EXPECT_NE(a.openWifiReceiverControl(&wifi), nullptr);
    EXPECT_NE(a.openFirmwareControl(&firmware), nullptr);
}

TEST_F(DeviceTest, RequestPayloadsAreFilledFieldByField)
{
    WifiListener wifi("wifi");
    ReceiverListener receivers("receivers");
    addDevices({{"Stick", allRequests}});
    Device device(record(0));
    WifiReceiverControl* control = device.openWifiReceiverControl(&wifi);
    ReceiverControl* receiverControl = device.openReceiverControl(&receivers);
    ASSERT_NE(control, nullptr);

    // The port 70000 does not fit 16 bits, and only its low 16 bits are sent: 70000 - 65536 =
    // 4464.
    ASSERT_TRUE(control->setAddress("192.168.1.20", 70000));
    auto address = lastPayload<velk_device_address_request>(0, VELK_DEVICE_REQUEST_SET_ADDRESS);
    EXPECT_EQ(address.port, 4464);
    // The initialiser zeroes the rest of the array, so comparing all 48 bytes also proves that the
    // request pads the address with zeros.
    char expectedAddress[48] = "192.168.1.20";
    EXPECT_EQ(std::memcmp(address.address, expectedAddress, sizeof expectedAddress), 0);

    // A name of exactly 32 characters fills the field and leaves no room for a terminator, so it
    // is read back by length and not as a C string.
    const std::string ssid32(32, 'S');
    ASSERT_TRUE(control->addAccessPoint(ssid32, 3, ""));
    auto accessPoint = lastPayload<velk_wifi_access_point_request>(0, VELK_DEVICE_REQUEST_ADD_ACCESS_POINT);
    EXPECT_EQ(std::string(accessPoint.ssid, sizeof accessPoint.ssid), ssid32);
    EXPECT_EQ(accessPoint.encryption_method, 3);
    EXPECT_EQ(std::string(accessPoint.key, sizeof accessPoint.key), std::string(64, '\0'));

    ASSERT_TRUE(control->deleteAccessPoint("Home"));
    // This payload is the bare name field: the 4 characters of "Home" and 28 zeros make up its 32
    // bytes.
    auto name = lastPayload<std::array<char, 32>>(0, VELK_DEVICE_REQUEST_DELETE_ACCESS_POINT);
    EXPECT_EQ(std::string(name.data(), 32), "Home" + std::string(28, '\0'));
    // A negative time-out is passed on unchanged, neither refused nor raised to zero.
    ASSERT_TRUE(control->setIdleTimeout(-5));
    EXPECT_EQ(lastPayload<int32_t>(0, VELK_DEVICE_REQUEST_SET_IDLE_TIMEOUT), -5);
    // The flag travels as a 32-bit integer, 1 for true.
    ASSERT_TRUE(control->setUsbNetworkModeEnabled(true));
    EXPECT_EQ(lastPayload<int32_t>(0, VELK_DEVICE_REQUEST_SET_USB_NETWORK_MODE), 1);

    ASSERT_TRUE(receiverControl->selectReceiver(RECEIVER_TYPE_ISDB_T, "Second tuner", 1));
    auto select = lastPayload<velk_receiver_select_request>(0, VELK_DEVICE_REQUEST_SELECT_RECEIVER);
    EXPECT_EQ(select.type, RECEIVER_TYPE_ISDB_T);
    EXPECT_STREQ(select.name, "Second tuner");
    EXPECT_EQ(select.number, 1u);

    // Argument checks send nothing.
    int before = 0, after = 0;
    // Takes the count before the refused call; an equal count after it shows that the empty
    // address never reached the device, which the return value alone would not prove.
    lastPayload<velk_device_address_request>(0, VELK_DEVICE_REQUEST_SET_ADDRESS, &before);
    EXPECT_FALSE(control->setAddress("", 80));
    lastPayload<velk_device_address_request>(0, VELK_DEVICE_REQUEST_SET_ADDRESS, &after);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(control->addAccessPoint("", 0, "key"));
    EXPECT_FALSE(control->deleteAccessPoint(""));
    EXPECT_FALSE(receiverControl->selectReceiver(RECEIVER_TYPE_UNKNOWN, "x", 0));
    // The count is 1 from the accepted selection above, so the one with the unknown type was not
    // sent.
    lastPayload<velk_receiver_select_request>(0, VELK_DEVICE_REQUEST_SELECT_RECEIVER, &after);
    EXPECT_EQ(after, 1);

    EXPECT_TRUE(control->isFeatureSupported(WIFI_FEATURE_MANAGED_MODE));
    EXPECT_TRUE(control->isFeatureSupported(WIFI_FEATURE_USB_NETWORK_MODE));
    // The value 2 is neither of the two features above and is not supported, even though the
    // device offers every request.
    EXPECT_FALSE(control->isFeatureSupported(static_cast<WifiReceiverOptionalFeatures>(2)));
    // A control without a record answers false to queries and requests alike.
    WifiReceiverControl detached(nullptr);
    EXPECT_FALSE(detached.isFeatureSupported(WIFI_FEATURE_MANAGED_MODE));
    EXPECT_FALSE(detached.listNetworks());
}

// All three controls are open on one device at once, and the requests are sent without waiting in
// between. Each journal must then hold its own answers only, in the order they were asked for.
TEST_F(DeviceTest, AnswersReachTheControlThatAsked)
{
    WifiListener wifi("wifi");
    ReceiverListener receivers("receivers");
    FirmwareListener firmware;
    addDevices({{"Stick", allRequests}});
    Device device(record(0));
    WifiReceiverControl* wifiControl = device.openWifiReceiverControl(&wifi);
    ReceiverControl* receiverControl = device.openReceiverControl(&receivers);
    FirmwareControl* firmwareControl = device.openFirmwareControl(&firmware);

    // The receiver control's address answer goes to its own listener.
    ASSERT_TRUE(receiverControl->setAddress("10.0.0.2", 5000));
    // Both controls send the same kind of request, so the kind of event alone cannot tell whose
    // answer it is. If it did, one listener would hear two address lines and the other none.
    ASSERT_TRUE(wifiControl->setAddress("10.0.0.3", 5000));
    ASSERT_TRUE(receiverControl->listReceivers());
    ASSERT_TRUE(receiverControl->resetReceiversToDefaults());
    ASSERT_TRUE(wifiControl->getServiceDiscoveryInfo());
    ASSERT_TRUE(wifiControl->listNetworks());
    ASSERT_TRUE(wifiControl->getConfiguration());
    ASSERT_TRUE(firmwareControl->getVersion());
    ASSERT_TRUE(firmwareControl->upload("/lib/firmware/stick.bin"));
    // An empty path is refused before anything is sent, so the firmware journal ends with a single
    // "uploaded" line.
    EXPECT_FALSE(firmwareControl->upload(""));

    EXPECT_EQ(receivers.journal.lines(),
              (std::vector<std::string>{"receivers address ok",
                                        "receivers receivers Virtual ISDB-T/5/0/current Virtual ISDB-T (second)/5/1",
                                        "receivers defaults ok"}));
    EXPECT_EQ(wifi.journal.lines(),
              (std::vector<std::string>{"wifi address ok", "wifi discovery 1 _tvreceiver._tcp",
                                        "wifi networks HomeNet/3 CafeWiFi/0", "wifi configuration 1 HomeNet 3 2"}));
    EXPECT_EQ(firmware.journal.lines(), (std::vector<std::string>{"version 1.0.0 1 virtual", "uploaded ok"}));
}

// Two devices take the same requests but answer differently, so a mix-up shows in the result and
// not only in the number of lines.
TEST_F(DeviceTest, EachDeviceHearsOnlyItsOwnAnswers)
{
    ReceiverListener first("first"), second("second");
    addDevices({{"Stick A", allRequests}, {"Stick B", allRequests}});
    velk_event_data failed{};
    // A result of 0 is read as failure; the prepared answer is set for Stick B only.
    failed.u.result = 0;
    velk_fake_device_set_answer(ids[1], VELK_DEVICE_REQUEST_SELECT_RECEIVER, &failed);
    Device a(record(0));
    Device b(record(1));
    ReceiverControl* controlA = a.openReceiverControl(&first);
    ReceiverControl* controlB = b.openReceiverControl(&second);

    // B asks before A, against the order in which the devices were added, so answers handed out by
    // device order would be swapped.
    ASSERT_TRUE(controlB->selectReceiver(RECEIVER_TYPE_ISDB_T, "x", 0));
    ASSERT_TRUE(controlA->selectReceiver(RECEIVER_TYPE_ISDB_T, "x", 0));
    // A refused request leaves no answer expected behind it.
    velk_fake_device_set_refused(ids[0], VELK_DEVICE_REQUEST_RESET_RECEIVERS, 1);
    EXPECT_FALSE(controlA->resetReceiversToDefaults());
    // Were A's refused request still waiting, this answer could go to A: "first" would gain a
    // defaults line and "second" would lose one.
    ASSERT_TRUE(controlB->resetReceiversToDefaults());

    EXPECT_EQ(first.journal.lines(), (std::vector<std::string>{"first selected ok"}));
    EXPECT_EQ(second.journal.lines(), (std::vector<std::string>{"second selected failed", "second defaults ok"}));
}

// A request that is never answered must not catch the answer to a later request of the same type
// from another device.
TEST_F(DeviceTest, AnUnansweredRequestIsWithdrawnAndLaterAnswersFindTheirDevices)
{
    LogCapture log;
    // One clock second lasts 5 ms: the 30-second time-out passes in 150 ms.
    CeClock::setTestClock(1700000000, 5);
    ReceiverListener first("first"), second("second");
    addDevices({{"Stick A", allRequests}, {"Stick B", allRequests}});
    // Stick A takes its request and never answers it.
    velk_fake_device_set_silent(ids[0], VELK_DEVICE_REQUEST_LIST_RECEIVERS, 1);
    Device a(record(0));
    Device b(record(1));
    ReceiverControl* controlA = a.openReceiverControl(&first);
    ReceiverControl* controlB = b.openReceiverControl(&second);

    ASSERT_TRUE(controlA->listReceivers());
    // Read after the request was sent, so it is never earlier than the moment the request was
    // made.
    std::time_t asked = CeClock::now();
    // Strictly more than 30: clock seconds are whole, and a difference of exactly 30 could mean
    // slightly less than the full time.
    ASSERT_TRUE(waitUntil([&] { return CeClock::now() > asked + 30; }));
    // Same request type as the one A is still owed. With A's entry left in place, this list would
    // go to "first".
    ASSERT_TRUE(controlB->listReceivers());
    ASSERT_TRUE(controlB->selectReceiver(RECEIVER_TYPE_ISDB_T, "x", 1));
    // Asked again after another type of request, to show that the order stays right after the
    // withdrawal.
    ASSERT_TRUE(controlB->listReceivers());

    const std::string list = "second receivers Virtual ISDB-T/5/0/current Virtual ISDB-T (second)/5/1";
    EXPECT_EQ(second.journal.lines(), (std::vector<std::string>{list, "second selected ok", list}));
    EXPECT_TRUE(first.journal.lines().empty());
    EXPECT_TRUE(log.contains("a device request awaiting event 52 was not answered in time; withdrawn"));
    // This fixture does not reset the clock in TearDown(), so the test puts it back for those that
    // follow.
    CeClock::useSystemClock();
}

// Covers three ways an event can find nobody: no request was made, the control was closed in the
// meantime, or no control of the asking kind is open.
TEST_F(DeviceTest, EventsWithoutRequestOrListenerAreDropped)
{
    WifiListener wifi("wifi");
    ReceiverListener receivers("receivers");
    addDevices({{"Stick", allRequests}});
    Device device(record(0));
    WifiReceiverControl* control = device.openWifiReceiverControl(&wifi);
    velk_event_data unasked{};
    unasked.id = VELK_EVENT_WIFI_ACCESS_POINT_ADDED;
    unasked.u.result = 1;
    // Handed straight to the manager, without a request, while the wifi control is open; its
    // listener must still hear nothing.
    ruda_manager_dispatch_client_event(&unasked, sizeof unasked);
    // Closed before its answer is delivered (the delivery waits for the lock): nobody hears it.
    {
        // Holding the lock until the control is closed fixes the order. Without it the answer
        // could be delivered between the two calls and the result would depend on timing.
        CeMutexLocker hold(Device::_listenerMutex);
        ASSERT_TRUE(control->listNetworks());
        device.closeWifiReceiverControl(control);
    }
    // Covers both the unasked event and the answer to the closed control.
    EXPECT_TRUE(wifi.journal.lines().empty());

    // The wifi control's answer needs an open wifi control; the receiver's listener does not get it.
    ReceiverControl* receiverControl = device.openReceiverControl(&receivers);
    // Built directly on the record and not opened through the Device, so it can send requests but
    // has no listener there.
    WifiReceiverControl orphan(record(0));
    // The address request is the one that both kinds of control send, which makes the receiver's
    // listener the likeliest wrong addressee.
    ASSERT_TRUE(orphan.setAddress("10.0.0.1", 1));
    EXPECT_TRUE(receivers.journal.lines().empty());
    ASSERT_TRUE(receiverControl->listReceivers());
    // Exactly one line: the receiver control still works, and the orphan's answer has not turned
    // up late.
    EXPECT_EQ(receivers.journal.lines().size(), 1u);
}

// Requests of devices that are all gone (a plug-in closed) leave nothing
// behind: the devices of a later start hear their own answers at once.
TEST_F(DeviceTest, DevicesOfALaterStartHearTheirOwnAnswers)
{
    ReceiverListener earlier("earlier"), later("later");
    addDevices({{"Stick", allRequests}});
    // Silence keeps the request waiting, so it is still unanswered when its Device is destroyed at
    // the end of the block.
    velk_fake_device_set_silent(ids[0], VELK_DEVICE_REQUEST_LIST_RECEIVERS, 1);
    {
        Device device(record(0));
        ASSERT_TRUE(device.openReceiverControl(&earlier)->listReceivers());
    }
    velk_fake_device_set_silent(ids[0], VELK_DEVICE_REQUEST_LIST_RECEIVERS, 0);
    // The same fake device and record as before, so only the end of the first Device tells the two
    // requests apart. No test clock is set: the answer must come without the old request timing
    // out.
    Device device(record(0));
    ASSERT_TRUE(device.openReceiverControl(&later)->listReceivers());
    EXPECT_EQ(later.journal.lines(),
              (std::vector<std::string>{"later receivers Virtual ISDB-T/5/0/current Virtual ISDB-T (second)/5/1"}));
    EXPECT_TRUE(earlier.journal.lines().empty());
}

// Needs no fake device or manager: the readers take the record as it stands. Counts are limited to
// what fits, names to their field, and unknown numbers are passed through.
TEST(DeviceEventTest, ReadsRecordsWithinTheEventRecord)
{
    velk_event_data event{};
    event.id = VELK_EVENT_RECEIVERS_LIST;
    event.u.receivers.count = 3;
    // Only the value 1 marks the current receiver; the 2 of the third one reads as false.
    const int32_t flags[] = {1, 0, 2};
    for (int i = 0; i < 3; ++i) {
        velk_receiver_record& receiver = event.u.receivers.receivers[i];
        // 99 stands for a type the reader does not know; it has to come out unchanged.
        receiver.type = i == 2 ? 99 : RECEIVER_TYPE_ISDB_T;
        std::snprintf(receiver.name, sizeof receiver.name, "Tuner %d", i);
        receiver.number = static_cast<uint32_t>(i);
        receiver.current = flags[i];
    }
    std::vector<ReceiverInfo> receivers = DeviceEvent::receivers(event);
    ASSERT_EQ(receivers.size(), 3u);
    EXPECT_TRUE(receivers[0].current);
    EXPECT_FALSE(receivers[1].current);
    EXPECT_FALSE(receivers[2].current);
    EXPECT_EQ(receivers[2].type, 99);
    EXPECT_EQ(receivers[1].name, "Tuner 1");

    // Counts beyond what fits the record are read only as far as it goes.
    event.u.receivers.count = 1000;
    // The record has room for 4 receivers, so a count of 1000 gives 4.
    EXPECT_EQ(DeviceEvent::receivers(event).size(), 4u);
    velk_event_data networks{};
    // The largest unsigned count, which would be -1 as a signed 32-bit number, must be cut to the
    // 27 networks that fit and not be taken as none.
    networks.u.networks.count = 0xFFFFFFFF;
    // Fills the last network's name to its full 32 bytes without a terminator, so reading must
    // stop at the end of the field.
    std::memset(networks.u.networks.networks[26].name, 'N', 32);
    std::vector<WifiApInfo> list = DeviceEvent::networks(networks);
    ASSERT_EQ(list.size(), 27u);
    EXPECT_EQ(list[26].ssid, std::string(32, 'N'));

    velk_event_data configuration{};
    configuration.u.configuration.mode = 2;
    std::snprintf(configuration.u.configuration.ssid, 32, "Home");
    configuration.u.configuration.encryption_method = 4;
    configuration.u.configuration.count = 0;
    EXPECT_TRUE(DeviceEvent::configuration(configuration).networks.empty());
    configuration.u.configuration.count = 1;
    std::snprintf(configuration.u.configuration.networks[0].name, 32, "Cafe");
    configuration.u.configuration.networks[0].encryption_method = 7;
    // The networks of the configuration are stored from offset 52 of the record.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&configuration);
    // Reads the raw bytes and not the member, so a change to the structure that moves the networks
    // is noticed here.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 52)), "Cafe");
    DeviceEvent::Configuration read = DeviceEvent::configuration(configuration);
    EXPECT_EQ(read.mode, 2);
    EXPECT_EQ(read.ssid, "Home");
    EXPECT_EQ(read.method, 4);
    ASSERT_EQ(read.networks.size(), 1u);
    // The method 7 comes through as stored.
    EXPECT_EQ(read.networks[0].encryptionMethod, 7);
}
