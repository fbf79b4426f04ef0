/* The service-guide calls: services, programme events and feeds of a
 * provider (or of a recording), read on the caller's thread through the
 * owner's getters, and the opening and closing of feeds by the provider's
 * task. Arrays handed out are new blocks (ruda_mem_free); each object names
 * its owner, which must outlive it. */
#ifndef VELK_ESG_H
#define VELK_ESG_H

#include "velk_provider.h"

RUDA_EXTERN_C_BEGIN

/* The provider's services the user may see (objects of type
 * VELK_OBJECT_SERVICE). VELK_ERROR_NO_ITEMS with count 0 when there is none;
 * VELK_ERROR_INVALID_ARGUMENT for a provider that is not mounted. */
int velk_services_get(const velk_provider* provider, velk_esg_object** services, int* count);
/* The service's programme events (VELK_OBJECT_PROGRAM_EVENT), in the order
 * stored; VELK_ERROR_NO_ITEMS when there is none. */
int velk_program_events_get(const velk_esg_object* service, velk_esg_object** events, int* count);
/* The programme events of the services (all of one provider) that overlap the
 * time window [from, to), in UTC seconds as VELK_ATTRIBUTE_START_TIME and
 * VELK_ATTRIBUTE_END_TIME answer them: service after service in the order
 * given, each service's by start time; per_service (count entries, or null)
 * gets each service's number of them. One query of the provider's database
 * that reads the window, whatever the length of the guide. An event whose end
 * is not known yet counts until the service's next event; from equal to to
 * asks for what runs at that moment. VELK_ERROR_NO_ITEMS
 * when none overlaps. */
int velk_program_events_window_get(const velk_esg_object* services, int count, int from, int to,
                                   velk_esg_object** events, int* per_service, int* event_count);
/* The events version of each service (all of one provider): a number that
 * changes whenever the service's programme events are stored or rewritten,
 * so that a client reads again only the services whose version moved.
 * VELK_ERROR_INVALID_ARGUMENT when the provider keeps no versions. */
int velk_program_events_versions_get(const velk_esg_object* services, int count, uint32_t* versions);
/* The feeds (VELK_OBJECT_FEED) of a service, or of a recording;
 * VELK_ERROR_NO_ITEMS when there is none. */
int velk_esg_object_feeds_get(const velk_esg_object* object, velk_esg_object** feeds, int* count);
/* *conflict 1 when the two services cannot be received at once (they lie on
 * multiplexes of different frequency); VELK_ERROR when a multiplex is unknown. */
int velk_services_check_for_conflicts(const velk_esg_object* service, const velk_esg_object* other, int* conflict);

/* Has the provider's task deliver the feeds' streams (up to VELK_FEEDS_MAX
 * of them, retuning a receiver when they lie on another multiplex), and
 * waits for its answer: VELK_OK, or VELK_ERROR when the task refused or did
 * not answer within 20 s. The request value travels with the request to the
 * receiver driver. */
int velk_feeds_open(const velk_esg_object* feeds, int count, int request_value);
/* Stops the feeds' streams; feeds that are not open are left alone. */
int velk_feeds_close(const velk_esg_object* feeds, int count, int request_value);

RUDA_EXTERN_C_END

#endif
