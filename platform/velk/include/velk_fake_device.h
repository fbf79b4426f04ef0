/* The stand-in for receiver hardware that answers device requests: tests and
 * the virtual tuner configure it. Every accepted request is answered with its
 * client event on the dispatcher thread. */
#ifndef VELK_FAKE_DEVICE_H
#define VELK_FAKE_DEVICE_H

#include "velk_device.h"

RUDA_EXTERN_C_BEGIN

/* Adds a device that supports the request types whose bits are set in
 * supported_requests; answers its id (from 1). Default answers: result 1,
 * two networks, two receivers (the first one current), a firmware version. */
int velk_fake_device_add(const char* name, uint32_t supported_requests);
/* Removes every fake device and what was configured for them. */
void velk_fake_device_clear(void);
/* Makes the device refuse (1) or accept (0) requests of the type. */
int velk_fake_device_set_refused(int id, int type, int refused);
/* Makes the device accept requests of the type and never answer them (1),
 * as a receiver that lost a request does; 0 answers again. */
int velk_fake_device_set_silent(int id, int type, int silent);
/* Replaces the event that answers requests of the type (its id is kept). */
int velk_fake_device_set_answer(int id, int type, const velk_event_data* answer);
/* Copies the payload of the last accepted request of the type (size bytes at
 * most) and answers how many requests of that type were accepted. */
int velk_fake_device_last_request(int id, int type, void* payload, size_t size);

RUDA_EXTERN_C_END

#endif
