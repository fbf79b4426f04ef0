#pragma once

#include <map>
#include <string>

class CeMutex;

// A scope timer: counts how often a named section runs and how much processor
// time (clock ticks) it takes in total. The tables are process-wide.
class Profiler {
public:
    explicit Profiler(std::string name);
    ~Profiler();

    static void count(std::string name);
    static void addTime(std::string name, long ticks);
    static double getTime();
    // Reports nothing.
    static void output();
    static int getCallCount(std::string name);
    static long getTotalTime(std::string name);

    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;

private:
    static CeMutex* _mutex;
    static std::map<std::string, int>* _functionCalls;
    static std::map<std::string, long>* _cumulativeTime;

    std::string _name;
    long _start;
    long _end;
};
