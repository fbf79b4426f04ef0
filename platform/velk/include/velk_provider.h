/* A provider as the middleware's clients hold it: a small record naming it,
 * and, while it is mounted, the data through which its services, programme
 * events and feeds are read. */
#ifndef VELK_PROVIDER_H
#define VELK_PROVIDER_H

#include "velk_attribute.h"

RUDA_EXTERN_C_BEGIN

/* A mounted provider's data. It begins with the owner record that every
 * object read through the provider names as its owner, so it must stay in
 * place while such objects are used. */
typedef struct velk_provider_data {
    velk_object_owner owner;  /* kind VELK_OWNER_PROVIDER: its velk_esg_interface and database */
    int32_t provider_id;
    int32_t task_id;          /* of the provider's task: feeds are opened there */
} velk_provider_data;

typedef struct velk_provider {
    int32_t type;             /* the protocol word: enum velk_provider_type */
    int32_t id;
    int32_t task_id;
    int32_t reserved;
    velk_provider_data* data; /* while mounted; null otherwise */
} velk_provider;

/* *providers gets a new array (ruda_mem_free) of the providers the middleware
 * knows and whose plug-in is loaded, in the order they were made, none of
 * them mounted; VELK_ERROR_NO_ITEMS with count 0 when there is none. */
int velk_providers_get(velk_handle handle, velk_provider** providers, int* count);
/* Opens the provider's database and fills provider->data. The data stays
 * valid until velk_deinit, so objects read through it never dangle; mounting
 * the same provider again hands out the same data. VELK_ERROR when the
 * database cannot be opened or no service-guide record serves its type. */
int velk_provider_mount(velk_provider* provider);
/* Forgets provider->data; VELK_ERROR_INVALID_ARGUMENT when it is not mounted. */
int velk_provider_unmount(velk_provider* provider);
/* Asks the mounted provider's task to start (request 516) and waits up to 5 s
 * for its report; at once VELK_OK when it runs already. */
int velk_provider_activate(velk_provider* provider);
/* Asks the provider's task to stop (request 518) and waits up to 5 s for its
 * report; at once VELK_OK when it does not run. */
int velk_provider_deactivate(velk_provider* provider);

/* Provider properties read by number. */
enum velk_provider_property {
    VELK_PROVIDER_PROPERTY_CHAR_ENCODING = 8 /* the character set of the provider's texts */
};

/* *value gets a new copy (ruda_mem_free) of the provider's property;
 * VELK_ERROR_NOT_FOUND when the provider has not set it. */
int velk_provider_property_get(const velk_provider* provider, int property, char** value);

RUDA_EXTERN_C_END

#endif
