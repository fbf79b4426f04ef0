#pragma once

struct ruda_mutex;

// A lock over the middleware's mutex. It is recursive: the holding thread may
// acquire it again and it is free once released as often as acquired.
class CeMutex {
public:
    CeMutex();
    virtual ~CeMutex();

    bool acquire();
    bool release();

    CeMutex(const CeMutex&) = delete;
    CeMutex& operator=(const CeMutex&) = delete;

private:
    ruda_mutex* _mutex;
};

// Holds a CeMutex for the life of the object.
class CeMutexLocker {
public:
    explicit CeMutexLocker(CeMutex* mutex) : _mutex(mutex) { _mutex->acquire(); }
    ~CeMutexLocker() { _mutex->release(); }

    CeMutexLocker(const CeMutexLocker&) = delete;
    CeMutexLocker& operator=(const CeMutexLocker&) = delete;

private:
    CeMutex* _mutex;
};
