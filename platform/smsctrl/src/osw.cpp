// Events and memory of the chip library.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "sms_lite.h"
#include "tuner_backend.h"

// An event is a flag under a mutex: a set lasts until one wait consumes it or a clear drops it, so
// a set that comes before the wait is not lost. The event calls return 0 on success and 1 on a
// null event; a wait also returns 1 when its time runs out.
struct osw_event {
    std::mutex mutex;
    std::condition_variable signalled;
    bool set = false;
};

extern "C" {

int OSW_EventCreate(OSW_Event* event)
{
    if (!event)
        return 1;
    *event = new (std::nothrow) osw_event;
    return *event ? 0 : 1;
}

int OSW_EventDelete(OSW_Event* event)
{
    if (!event || !*event)
        return 1;
    delete *event;
    *event = nullptr;
    return 0;
}

int OSW_EventClear(OSW_Event* event)
{
    if (!event || !*event)
        return 1;
    std::lock_guard<std::mutex> lock((*event)->mutex);
    (*event)->set = false;
    return 0;
}

int OSW_EventSet(OSW_Event* event)
{
    if (!event || !*event)
        return 1;
    {
        std::lock_guard<std::mutex> lock((*event)->mutex);
        (*event)->set = true;
    }
    (*event)->signalled.notify_one();
    return 0;
}

int OSW_EventWait(OSW_Event* event, uint32_t milliseconds)
{
    if (!event || !*event)
        return 1;
    osw_event* waited = *event;
    // At a time scale of 0.5, 200 ms becomes 100000 microseconds.
    auto wait = std::chrono::microseconds(
        static_cast<int64_t>(static_cast<double>(milliseconds) * 1000.0 * layerTimeScale()));
    std::unique_lock<std::mutex> lock(waited->mutex);
    if (!waited->signalled.wait_for(lock, wait, [&] { return waited->set; }))
        return 1;
    waited->set = false;
    return 0;
}

void* OSW_MemAlloc(uint32_t length)
{
    // A length of 0 still asks for one byte, so null means failure alone.
    return std::calloc(1, length ? length : 1);
}

void OSW_MemFree(void* block)
{
    std::free(block);
}

}
