/*
 * Matches each answer from the middleware to the request that caused it and hands it to the
 * listener of the control that asked. All Device objects share one router holding the live
 * devices, their records and a queue of waiting requests per event id. A request is queued through
 * expectAnswer before it is sent; handleEvent later takes the front entry and finds the device by
 * its record, and dispatch picks the listener. The first device registers the handler and the last
 * one removes it. Where both are needed, the listener mutex is taken before the router mutex.
 */
#include "Device.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "CeClock.h"
#include "CeMutex.h"
#include "DeviceEvent.h"
#include "FirmwareControl.h"
#include "FirmwareControlListener.h"
#include "ReceiverControl.h"
#include "ReceiverControlListener.h"
#include "WifiReceiverControl.h"
#include "WifiReceiverControlListener.h"
#include "ruda_debug.h"
#include "velk_callback.h"
#include "velk_device.h"

namespace {

// The registering and the removing loop both run over this range, ends included, so an event id
// outside it does not reach handleEvent through them.
const int firstEvent = VELK_EVENT_DEVICE_ADDRESS_SET;
const int lastEvent = VELK_EVENT_RECEIVER_DEFAULTS_SET;
// Request type n is answered by event n + 41.
const int answerOffset = VELK_EVENT_DEVICE_ADDRESS_SET - VELK_DEVICE_REQUEST_SET_ADDRESS;

// Engine-clock seconds within which a request must be answered; an upload
// of firmware takes longer than the rest.
const std::time_t answerTimeout = 30;
const std::time_t uploadTimeout = 600;

// One request waiting for its answer. The record pointer is only compared, never followed, so an
// entry may outlive the record it names.
struct Expected {
    const void* device;
    DeviceRequester requester;
    std::time_t deadline;
};

std::time_t timeoutFor(int requestType)
{
    return requestType == VELK_DEVICE_REQUEST_UPLOAD_FIRMWARE ? uploadTimeout : answerTimeout;
}

// Withdraws the requests of the event id nobody answered in time: a request
// the device never answers would otherwise take the answer of every later
// one, of any device. Router mutex held.
void dropExpired(std::deque<Expected>& waiting, int eventId)
{
    std::time_t now = CeClock::now();
    // A deadline equal to the current second counts as passed: a request made at second 1000 with
    // a timeout of 30 is kept at 1029 and withdrawn at 1030.
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (it->deadline > now) {
            ++it;
            continue;
        }
        // The record is not read: its device may be gone by now.
        ruda_debug_log("engine: a device request awaiting event %d was not answered in time; withdrawn", eventId);
        it = waiting.erase(it);
    }
}

// The live devices and the answers they wait for. The handler is registered
// while any Device lives; the requests waiting go with the last device.
struct Router {
    std::mutex mutex;
    // Parallel to records: the device at index i was built for the record at index i, so both
    // vectors change together under the router mutex.
    std::vector<Device*> devices;
    std::vector<void*> records;
    // Keyed by event id, not by request type, with the oldest request at the front of each queue.
    std::map<int, std::deque<Expected>> expected;

    // Serialises adding and removing the registrations; the handler never takes it.
    std::mutex registrationMutex;
    // Counts the live Device objects, not the callbacks, and is guarded by registrationMutex.
    int registrations = 0;
};

// Created on first use and never deleted, so a Device destroyed late in program exit still finds
// its mutexes and queues.
Router& router()
{
    static Router* instance = new Router;
    return *instance;
}

}

// One mutex for all devices: deliveries are serialised across them, and a listener that takes long
// also holds up opening and closing controls on other devices.
CeMutex* Device::_listenerMutex = new CeMutex();

Device::Device(void* device)
    : _device(device)
    , _wifiControl(nullptr)
    , _wifiListener(nullptr)
    , _firmwareControl(nullptr)
    , _firmwareListener(nullptr)
    , _receiverControl(nullptr)
    , _receiverListener(nullptr)
{
    Router& r = router();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.devices.push_back(this);
        r.records.push_back(device);
    }
    // Held through the whole loop, so that a second device built at the same time cannot finish
    // its constructor before every event id is registered.
    std::lock_guard<std::mutex> lock(r.registrationMutex);
    if (r.registrations++ == 0) {
        for (int id = firstEvent; id <= lastEvent; ++id)
            velk_callback_add(0, id, &Device::handleEvent, &r);
    }
}

Device::~Device()
{
    Router& r = router();
    {
        // Waits for a delivery to this device that may be running.
        CeMutexLocker listenerLock(_listenerMutex);
        std::lock_guard<std::mutex> lock(r.mutex);
        auto found = std::find(r.devices.begin(), r.devices.end(), this);
        if (found != r.devices.end()) {
            // The record goes first because its index is computed from found, which erasing from
            // devices invalidates.
            r.records.erase(r.records.begin() + (found - r.devices.begin()));
            r.devices.erase(found);
        }
        delete _wifiControl;
        delete _firmwareControl;
        delete _receiverControl;
        _wifiControl = nullptr;
        _wifiListener = nullptr;
        _firmwareControl = nullptr;
        _firmwareListener = nullptr;
        _receiverControl = nullptr;
        _receiverListener = nullptr;
    }
    // Removing waits for a running handler, which takes the listener lock:
    // none of this object's locks may be held here.
    std::lock_guard<std::mutex> lock(r.registrationMutex);
    if (--r.registrations == 0) {
        for (int id = firstEvent; id <= lastEvent; ++id)
            velk_callback_remove(0, id, &Device::handleEvent, &r);
        // With the handler gone no answer is taken any more: requests still
        // waiting would take the answers of the next devices' requests.
        std::lock_guard<std::mutex> routerLock(r.mutex);
        r.expected.clear();
    }
}

std::string Device::getName()
{
    if (!_device)
        return std::string();
    const char* name = static_cast<velk_device*>(_device)->name;
    // A record may carry a null name, and building a std::string from null is undefined.
    return name ? name : "";
}

// Support for the address request stands for the whole Wi-Fi kind. Control and listener are set
// under the lock that deliveries hold, so an event sees either both or neither. A null listener is
// accepted; dispatch then drops the answers.
WifiReceiverControl* Device::openWifiReceiverControl(WifiReceiverControlListener* listener)
{
    CeMutexLocker lock(_listenerMutex);
    if (_wifiControl || !_device ||
        velk_device_supports_request_type(static_cast<velk_device*>(_device), VELK_DEVICE_REQUEST_SET_ADDRESS) != 1)
        return nullptr;
    _wifiControl = new WifiReceiverControl(_device);
    _wifiListener = listener;
    return _wifiControl;
}

// Works like the Wi-Fi open, but tests the list request, since the address request is used by both
// kinds of control.
ReceiverControl* Device::openReceiverControl(ReceiverControlListener* listener)
{
    CeMutexLocker lock(_listenerMutex);
    if (_receiverControl || !_device ||
        velk_device_supports_request_type(static_cast<velk_device*>(_device), VELK_DEVICE_REQUEST_LIST_RECEIVERS) != 1)
        return nullptr;
    _receiverControl = new ReceiverControl(_device);
    _receiverListener = listener;
    return _receiverControl;
}

FirmwareControl* Device::openFirmwareControl(FirmwareControlListener* listener)
{
    CeMutexLocker lock(_listenerMutex);
    if (_firmwareControl || !_device ||
        velk_device_supports_request_type(static_cast<velk_device*>(_device),
                                          VELK_DEVICE_REQUEST_GET_FIRMWARE_VERSION) != 1)
        return nullptr;
    _firmwareControl = new FirmwareControl(_device);
    _firmwareListener = listener;
    return _firmwareControl;
}

// The pointer is compared before anything is deleted, so closing twice or passing another device's
// control changes nothing. Requests still waiting stay queued: their answers must be taken in
// turn, or they would be matched to later requests.
void Device::closeWifiReceiverControl(WifiReceiverControl* control)
{
    CeMutexLocker lock(_listenerMutex);
    if (!control || control != _wifiControl)
        return;
    delete _wifiControl;
    _wifiControl = nullptr;
    _wifiListener = nullptr;
}

void Device::closeReceiverControl(ReceiverControl* control)
{
    CeMutexLocker lock(_listenerMutex);
    if (!control || control != _receiverControl)
        return;
    delete _receiverControl;
    _receiverControl = nullptr;
    _receiverListener = nullptr;
}

void Device::closeFirmwareControl(FirmwareControl* control)
{
    CeMutexLocker lock(_listenerMutex);
    if (!control || control != _firmwareControl)
        return;
    delete _firmwareControl;
    _firmwareControl = nullptr;
    _firmwareListener = nullptr;
}

// Must run before the request is sent. Expired entries are dropped first, so the queue is tidied
// on each new request as well as on each event.
void Device::expectAnswer(void* device, int requestType, DeviceRequester requester)
{
    Router& r = router();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::deque<Expected>& waiting = r.expected[requestType + answerOffset];
    dropExpired(waiting, requestType + answerOffset);
    waiting.push_back({device, requester, CeClock::now() + timeoutFor(requestType)});
}

// Undoes expectAnswer after a refusal. If the entry has already expired or been taken, nothing
// changes.
void Device::withdrawAnswer(void* device, int requestType, DeviceRequester requester)
{
    Router& r = router();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::deque<Expected>& waiting = r.expected[requestType + answerOffset];
    // The newest entry of this device and requester is the refused request's.
    for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) {
        if (it->device == device && it->requester == requester) {
            // A reverse iterator's base lies one element further on, so it is advanced first. With
            // three entries and a match on the last, next(it).base() is index 2, the matched entry
            // itself.
            waiting.erase(std::next(it).base());
            return;
        }
    }
}

void Device::handleEvent(velk_event_data* event, void* user)
{
    if (!event || !user)
        return;
    // Taken before the lookup and kept through dispatch, so the device found cannot be destroyed
    // before its listener has been called.
    CeMutexLocker listenerLock(_listenerMutex);
    Router& r = router();
    Device* device = nullptr;
    Expected owner{nullptr, DEVICE_REQUESTER_WIFI, 0};
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        std::deque<Expected>& waiting = r.expected[event->id];
        // Expiry comes before the front is read, so a late answer cannot be given to a request
        // that has already timed out.
        dropExpired(waiting, event->id);
        if (waiting.empty()) {
            ruda_debug_log_category(RUDA_DEBUG_INFO, "engine: device event %d answers no request; dropped", event->id);
            return;
        }
        // The entry is taken even if its device is gone; leaving it would shift the later answers
        // by one request.
        owner = waiting.front();
        waiting.pop_front();
        // A destroyed device has removed its record from the list, so device stays null and the
        // answer goes no further.
        auto found = std::find(r.records.begin(), r.records.end(), owner.device);
        if (found != r.records.end())
            device = r.devices[found - r.records.begin()];
    }
    // The router mutex is released by now: a listener may send a new request from its
    // notification, and expectAnswer takes that mutex.
    if (device)
        device->dispatch(*event, owner.requester);
}

// Runs with the listener mutex held by handleEvent. The requester matters only for the address
// answer; every other event id handled here belongs to one kind of control. A null listener means
// the control is closed or was opened without one, and the answer is dropped.
void Device::dispatch(const velk_event_data& event, DeviceRequester requester)
{
    switch (event.id) {
    case VELK_EVENT_DEVICE_ADDRESS_SET:
        // Both the Wi-Fi and the receiver control set addresses: the one that asked hears.
        if (requester == DEVICE_REQUESTER_RECEIVER) {
            if (_receiverListener)
                _receiverListener->notifyAddressSet(DeviceEvent::success(event));
        } else if (_wifiListener) {
            _wifiListener->notifyAddressSet(DeviceEvent::success(event));
        }
        break;
    case VELK_EVENT_WIFI_SERVICE_DISCOVERY_INFO:
        if (_wifiListener)
            _wifiListener->notifyServiceDiscoveryInfo(DeviceEvent::discoveryMethod(event),
                                                      DeviceEvent::discoveryServiceType(event));
        break;
    case VELK_EVENT_WIFI_NETWORKS_LIST:
        if (_wifiListener)
            _wifiListener->notifyNetworksList(DeviceEvent::networks(event));
        break;
    case VELK_EVENT_WIFI_CONFIGURATION:
        if (_wifiListener) {
            DeviceEvent::Configuration configuration = DeviceEvent::configuration(event);
            _wifiListener->notifyConfiguration(configuration.mode, configuration.ssid, configuration.method,
                                               configuration.networks);
        }
        break;
    case VELK_EVENT_WIFI_ACCESS_POINT_ADDED:
        if (_wifiListener)
            _wifiListener->notifyAccessPointAdded(DeviceEvent::success(event));
        break;
    case VELK_EVENT_WIFI_ACCESS_POINT_DELETED:
        if (_wifiListener)
            _wifiListener->notifyAccessPointDeleted(DeviceEvent::success(event));
        break;
    case VELK_EVENT_WIFI_IDLE_TIMEOUT_SET:
        if (_wifiListener)
            _wifiListener->notifyIdleTimeoutSet(DeviceEvent::success(event));
        break;
    case VELK_EVENT_WIFI_USB_NETWORK_MODE_SET:
        if (_wifiListener)
            _wifiListener->notifyUsbNetworkModeEnabled(DeviceEvent::success(event));
        break;
    case VELK_EVENT_FIRMWARE_VERSION:
        if (_firmwareListener) {
            DeviceEvent::FirmwareVersion version = DeviceEvent::firmwareVersion(event);
            _firmwareListener->notifyFirmwareVersion(version.first, version.value, version.second);
        }
        break;
    case VELK_EVENT_FIRMWARE_UPLOADED:
        if (_firmwareListener)
            _firmwareListener->notifyFirmwareUploaded(DeviceEvent::success(event));
        break;
    case VELK_EVENT_RECEIVERS_LIST:
        if (_receiverListener)
            _receiverListener->notifyReceiversList(DeviceEvent::receivers(event));
        break;
    case VELK_EVENT_RECEIVER_SELECTED:
        if (_receiverListener)
            _receiverListener->notifyReceiverSelected(DeviceEvent::success(event));
        break;
    case VELK_EVENT_RECEIVER_DEFAULTS_SET:
        if (_receiverListener)
            _receiverListener->notifyReceiverDefaultsSet(DeviceEvent::success(event));
        break;
    default:
        break;
    }
}
