/* The provider calls the recorder makes: services, programme events and feeds
 * of the provider it is bound to, opening and closing feeds, and the
 * provider's properties. */
#ifndef RECORDER_PROVIDER_H
#define RECORDER_PROVIDER_H

#include "velk_esg.h"
#include "velk_provider.h"

#endif
