/* Wake-ups of a burst of posts given at once. */
#ifndef RUDA_MSG_HOLD_H
#define RUDA_MSG_HOLD_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

/* Holds back the wake-ups of the calling thread's posts until
 * ruda_msg_release_wakeups, which wakes each task posted to once: a producer
 * posting a burst (the sections of one block of stream) wakes its task once
 * rather than once a message. The messages are queued at once all the same. */
void ruda_msg_hold_wakeups(void);
void ruda_msg_release_wakeups(void);

RUDA_EXTERN_C_END

#endif
