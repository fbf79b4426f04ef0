/*
 * Keeps the middleware mutex in a heap block the object owns, created and destroyed with it;
 * acquire and release turn any result but RUDA_OK into false.
 */
#include "CeMutex.h"

#include "ruda_mem.h"
#include "ruda_thread.h"

CeMutex::CeMutex()
    : _mutex(static_cast<ruda_mutex*>(ruda_mem_calloc(sizeof(ruda_mutex_t))))
{
    ruda_mutex_init(_mutex);
}

CeMutex::~CeMutex()
{
    ruda_mutex_destroy(_mutex);
    ruda_mem_free(_mutex);
}

bool CeMutex::acquire()
{
    return ruda_mutex_lock(_mutex) == RUDA_OK;
}

bool CeMutex::release()
{
    return ruda_mutex_unlock(_mutex) == RUDA_OK;
}
