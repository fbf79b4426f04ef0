/*
 * Wraps a platform thread in an object whose virtual run is the thread's body. Both start methods
 * go through startWith, which fills the start record, creates the thread and enters the object in
 * a process-wide registry; entry unpacks the record on the new thread and calls run. Destroying
 * the object only drops it from the registry and frees the handle, so its owner has to join first.
 */
#include "CeThread.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "ruda_thread.h"

namespace {

// Every started thread object, until it is destroyed. Kept on the heap for the
// whole process so that threads still running at exit never meet a destroyed
// registry.
struct ThreadRegistry {
    std::mutex mutex;
    std::vector<CeThread*> threads;
    int count = 0;
};

ThreadRegistry& registry()
{
    static ThreadRegistry* instance = new ThreadRegistry;
    return *instance;
}

void enter(CeThread* thread)
{
    ThreadRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.threads.push_back(thread);
    r.count++;
}

void leave(CeThread* thread)
{
    ThreadRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto found = std::find(r.threads.begin(), r.threads.end(), thread);
    // An object started several times has as many entries, since enter adds one at each start; the
    // loop removes them all.
    while (found != r.threads.end()) {
        r.threads.erase(found);
        r.count--;
        found = std::find(r.threads.begin(), r.threads.end(), thread);
    }
}

}

CeThread::CeThread()
    : CeThread(nullptr)
{
}

// The handle slot starts out null, which join and stop take to mean that there is no thread.
CeThread::CeThread(void* argument)
    : _handle(new ruda_thread*(nullptr))
    , _argument(argument)
    , _startRecord{nullptr, nullptr}
    , _name("Unknown")
{
}

CeThread::~CeThread()
{
    leave(this);
    delete _handle;
}

void CeThread::run(void*)
{
}

void* CeThread::entry(void* record)
{
    StartRecord* start = static_cast<StartRecord*>(record);
    start->thread->run(start->argument);
    return nullptr;
}

bool CeThread::startWith(int (*create)(ruda_thread**, void* (*)(void*), void*))
{
    // Filled before the thread is created, as the new thread may read the record at once.
    _startRecord.argument = _argument;
    _startRecord.thread = this;
    create(_handle, &CeThread::entry, &_startRecord);
    enter(this);
    return true;
}

bool CeThread::start()
{
    return startWith(&ruda_thread_create);
}

bool CeThread::startlow()
{
    return startWith(&ruda_thread_create_lowprio);
}

bool CeThread::join()
{
    if (*_handle)
        ruda_thread_join(_handle, nullptr);
    return true;
}

bool CeThread::stop()
{
    if (*_handle)
        ruda_thread_destroy(_handle);
    return true;
}

void CeThread::setName(std::string name)
{
    _name = name;
}

std::string CeThread::getName()
{
    return _name;
}

void CeThread::printData()
{
}
