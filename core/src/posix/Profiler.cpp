/*
 * Times scopes by name: the constructor counts the call and notes the clock, the destructor adds
 * the elapsed ticks to the total. Both tables are used only under the one mutex.
 */
#include "Profiler.h"

#include <ctime>

#include "CeMutex.h"

// Never destroyed: profilers may run while the process exits.
CeMutex* Profiler::_mutex = new CeMutex();
std::map<std::string, int>* Profiler::_functionCalls = new std::map<std::string, int>();
std::map<std::string, long>* Profiler::_cumulativeTime = new std::map<std::string, long>();

Profiler::Profiler(std::string name)
    : _name(std::move(name))
    , _start(static_cast<long>(std::clock()))
    , _end(0)
{
    count(_name);
}

Profiler::~Profiler()
{
    // clock gives the processor time of the whole process, so work of other threads during the
    // scope counts too.
    _end = static_cast<long>(std::clock());
    // The extra tick keeps short scopes visible: start 500 and end 500 add 1.
    addTime(_name, _end - _start + 1);
}

void Profiler::count(std::string name)
{
    CeMutexLocker lock(_mutex);
    (*_functionCalls)[name] += 1;
}

void Profiler::addTime(std::string name, long ticks)
{
    CeMutexLocker lock(_mutex);
    (*_cumulativeTime)[name] += ticks;
}

double Profiler::getTime()
{
    return static_cast<double>(std::clock());
}

void Profiler::output()
{
}

int Profiler::getCallCount(std::string name)
{
    CeMutexLocker lock(_mutex);
    auto found = _functionCalls->find(name);
    // find is used because operator[] would add an entry for an unknown name.
    return found == _functionCalls->end() ? 0 : found->second;
}

long Profiler::getTotalTime(std::string name)
{
    CeMutexLocker lock(_mutex);
    auto found = _cumulativeTime->find(name);
    return found == _cumulativeTime->end() ? 0 : found->second;
}
