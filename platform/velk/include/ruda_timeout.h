/* Timeouts: a message posted to a task at an absolute time. */
#ifndef RUDA_TIMEOUT_H
#define RUDA_TIMEOUT_H

#include <time.h>

#include "ruda_task.h"

RUDA_EXTERN_C_BEGIN

/* Posts the message to the task when the middleware's system time
 * (ruda_time_get_system_time) reaches when; a time already past posts at
 * once. The middleware owns the message from then on. *id (never 0) names
 * the timeout for a cancel. */
int ruda_timeout_req(ruda_task_t* task, time_t when, ruda_message* message, int* id);
/* Cancels a timeout that has not fired and frees its message;
 * RUDA_ERROR_NOT_FOUND when it has fired or was cancelled already. */
int ruda_timeout_cancel(ruda_task_t* task, int id);

RUDA_EXTERN_C_END

#endif
