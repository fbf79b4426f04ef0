/*
 * Wraps a middleware condition that is allocated zeroed, initialised on construction, and
 * destroyed before its memory is freed.
 */
#include "CeCondition.h"

#include "ruda_mem.h"
#include "ruda_thread.h"

CeCondition::CeCondition()
    : _cond(static_cast<ruda_cond*>(ruda_mem_calloc(sizeof(ruda_cond_t))))
{
    ruda_cond_init(_cond);
}

CeCondition::CeCondition(unsigned milliseconds)
    : CeCondition()
{
    // No other thread can hold the object yet, so no signal() call can shorten this pause.
    wait(milliseconds);
}

CeCondition::~CeCondition()
{
    ruda_cond_destroy(_cond);
    ruda_mem_free(_cond);
}

bool CeCondition::wait(unsigned milliseconds)
{
    return ruda_cond_wait(_cond, milliseconds) == RUDA_ERROR_TIMEOUT;
}

bool CeCondition::signal()
{
    ruda_cond_signal(_cond);
    return true;
}
