/*
 * Keeps a table of announced services and plays them to one discovery at a time. Announcing or
 * withdrawing changes the table and, if a discovery of that type is running, queues a delivery. A
 * single thread, living from initialise to deinitialise, takes deliveries off the queue in order
 * and runs the callbacks. One mutex guards all of this state, and one condition variable signals
 * both new work for the thread and finished work for a flush. The calls go initialise, start,
 * stop, deinitialise; one out of turn gets a state error.
 */
#include "mdns_fake_announcer.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mdns_fake_backend.h"

namespace {

// Type and name together identify a service; address and port may change under the same identity.
struct Announcement {
    std::string type;
    std::string name;
    std::array<unsigned char, 4> address{};
    unsigned short port = 0;
};

// Holds its own copy of the service, so later changes to the table do not alter what is already
// queued.
struct Delivery {
    bool added = true;
    Announcement service;
};

// One lock for the table, the browse state and the delivery queue. Callbacks
// run on the delivery thread without it.
std::mutex stateMutex;
std::condition_variable stateChanged;
bool inUse = false;
std::vector<Announcement> table;

bool initialised = false;
bool browsing = false;
std::string browsedType;
mdns_service_added_callback addedCallback = nullptr;
mdns_service_removed_callback removedCallback = nullptr;
void* callbackContext = nullptr;

std::deque<Delivery> queue;
// True while a callback runs without the lock. The queue is already empty during the last
// callback, so a flush needs this flag as well.
bool delivering = false;
bool stopThread = false;
std::thread deliveryThread;

void deliveryLoop()
{
    std::unique_lock<std::mutex> lock(stateMutex);
    for (;;) {
        // Stopping wins over waiting deliveries: once stopThread is set, the thread returns
        // without taking another.
        stateChanged.wait(lock, [] { return stopThread || !queue.empty(); });
        if (stopThread)
            return;
        Delivery next = queue.front();
        queue.pop_front();
        // Copied while the lock is held, because the callback itself runs after it is released.
        mdns_service_added_callback added = addedCallback;
        mdns_service_removed_callback removed = removedCallback;
        void* context = callbackContext;
        delivering = true;
        lock.unlock();
        // The callback takes a writable, zero-terminated name, so it gets a private buffer that
        // lasts for the call.
        std::vector<char> name(next.service.name.begin(), next.service.name.end());
        name.push_back('\0');
        mdnsInCallback = true;
        if (next.added && added)
            added(next.service.address.data(), next.service.port, name.data(), context);
        else if (!next.added && removed)
            removed(name.data(), context);
        mdnsInCallback = false;
        lock.lock();
        delivering = false;
        // Wakes a flush that waits for this callback to finish.
        stateChanged.notify_all();
    }
}

// The lock is held.
void queueDelivery(bool added, const Announcement& service)
{
    // Without a matching discovery nothing is queued; a later start reads the table instead.
    if (!browsing || service.type != browsedType)
        return;
    queue.push_back({added, service});
    stateChanged.notify_all();
}

} // namespace

bool mdnsFakeInUse()
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return inUse;
}

int mdnsFakeInitialize(mdns_service_added_callback added, mdns_service_removed_callback removed, void* context)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (initialised)
        return MDNS_ADAPTER_ERROR_STATE;
    addedCallback = added;
    removedCallback = removed;
    callbackContext = context;
    // A previous deinitialise leaves this true, and the new thread would return at once. The
    // thread first blocks on the lock held here, so it sees the finished setup.
    stopThread = false;
    initialised = true;
    deliveryThread = std::thread(deliveryLoop);
    return MDNS_ADAPTER_OK;
}

int mdnsFakeStart(const char* serviceType)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (!initialised || browsing)
        return MDNS_ADAPTER_ERROR_STATE;
    // Both fields must be set before the loop, since queueDelivery checks them and would drop
    // every service.
    browsing = true;
    browsedType = serviceType;
    for (const Announcement& service : table)
        queueDelivery(true, service);
    return MDNS_ADAPTER_OK;
}

int mdnsFakeStop()
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (!initialised || !browsing)
        return MDNS_ADAPTER_ERROR_STATE;
    browsing = false;
    browsedType.clear();
    // Drops what has not been delivered yet. A callback already under way is not waited for here.
    queue.clear();
    return MDNS_ADAPTER_OK;
}

int mdnsFakeDeinitialize()
{
    std::thread finished;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (!initialised)
            return MDNS_ADAPTER_ERROR_STATE;
        browsing = false;
        queue.clear();
        stopThread = true;
        stateChanged.notify_all();
        finished = std::move(deliveryThread);
    }
    // Joined outside the lock: a callback running now takes it when it returns.
    finished.join();
    std::lock_guard<std::mutex> lock(stateMutex);
    // Stays true until the join is done, so an initialise in the meantime is refused rather than
    // starting a second thread.
    initialised = false;
    addedCallback = nullptr;
    removedCallback = nullptr;
    callbackContext = nullptr;
    stateChanged.notify_all();
    return MDNS_ADAPTER_OK;
}

extern "C" {

void mdns_fake_announcer_use(int on)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    inUse = on != 0;
}

int mdns_fake_announce(const char* serviceType, const char* name, const unsigned char address[4],
                       unsigned short port)
{
    if (!serviceType || !name || !address || !*serviceType || !*name)
        return 1;
    Announcement service;
    service.type = serviceType;
    service.name = name;
    std::memcpy(service.address.data(), address, 4);
    service.port = port;
    std::lock_guard<std::mutex> lock(stateMutex);
    auto known = std::find_if(table.begin(), table.end(), [&service](const Announcement& entry) {
        return entry.type == service.type && entry.name == service.name;
    });
    // A replaced service is queued as added again, with no removal before it.
    if (known != table.end())
        *known = service;
    else
        table.push_back(service);
    queueDelivery(true, service);
    return 0;
}

int mdns_fake_withdraw(const char* serviceType, const char* name)
{
    if (!serviceType || !name)
        return 1;
    std::lock_guard<std::mutex> lock(stateMutex);
    auto known = std::find_if(table.begin(), table.end(), [serviceType, name](const Announcement& entry) {
        return entry.type == serviceType && entry.name == name;
    });
    if (known == table.end())
        return 1;
    // Copied first, because erasing invalidates the iterator and the removal still needs the type
    // and name.
    Announcement service = *known;
    table.erase(known);
    queueDelivery(false, service);
    return 0;
}

void mdns_fake_announcer_clear(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    // Queues no removals, so a running discovery is not told.
    table.clear();
}

void mdns_fake_announcer_flush(void)
{
    // Waiting here inside a callback would never end, as delivering falls only after that callback
    // returns.
    if (mdnsInCallback)
        return;
    std::unique_lock<std::mutex> lock(stateMutex);
    // Deinitialising also ends the wait, since nothing more will be delivered.
    stateChanged.wait(lock, [] { return !initialised || (queue.empty() && !delivering); });
}

} // extern "C"
