#pragma once

#include <string>

#include "DeviceRequest.h"

class CeMutex;
class FirmwareControl;
class FirmwareControlListener;
class ReceiverControl;
class ReceiverControlListener;
class WifiReceiverControl;
class WifiReceiverControlListener;
struct velk_event_data;

// The engine's view of one middleware device and the controls open on it (at
// most one of each kind). Requests go to the middleware; the answers come back
// as device events on the middleware's callback thread, each to the control
// that asked and its listener.
//
// Routing: the event record does not name its device. Every request records,
// before it leaves, which device record and which kind of control expects its
// answer; the middleware answers requests in the order they were made, so an
// event goes to the oldest request still waiting for an answer of its id. A
// request not answered within its time (30 engine-clock seconds, 600 for a
// firmware upload) is withdrawn, so that one lost answer does not send every
// later answer to the wrong device. An event nobody waits for is dropped.
class Device {
public:
    // The record is the middleware's and must outlive the object.
    explicit Device(void* device);
    ~Device();

    // Empty without a record.
    std::string getName();

    // Null when a control of the kind is open, without a record, or when the
    // device does not offer the kind. The control stays the device's.
    WifiReceiverControl* openWifiReceiverControl(WifiReceiverControlListener* listener);
    ReceiverControl* openReceiverControl(ReceiverControlListener* listener);
    FirmwareControl* openFirmwareControl(FirmwareControlListener* listener);
    // Once they return, no notification of that control runs or will start.
    void closeWifiReceiverControl(WifiReceiverControl* control);
    void closeReceiverControl(ReceiverControl* control);
    void closeFirmwareControl(FirmwareControl* control);

    // The registered handler of device events (middleware callback thread).
    static void handleEvent(velk_event_data* event, void* user);
    // For the controls: an answer to a request of the type is expected (or,
    // after a refusal, no longer expected) for the device record.
    static void expectAnswer(void* device, int requestType, DeviceRequester requester);
    static void withdrawAnswer(void* device, int requestType, DeviceRequester requester);

    // Held for the whole of every event delivery and by every close.
    static CeMutex* _listenerMutex;

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

private:
    void dispatch(const velk_event_data& event, DeviceRequester requester);

    void* _device;
    WifiReceiverControl* _wifiControl;
    WifiReceiverControlListener* _wifiListener;
    FirmwareControl* _firmwareControl;
    FirmwareControlListener* _firmwareListener;
    ReceiverControl* _receiverControl;
    ReceiverControlListener* _receiverListener;
};
