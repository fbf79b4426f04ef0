/* The manager's numbered properties (texts kept for the process). */
#ifndef RUDA_MANAGER_PROPERTY_H
#define RUDA_MANAGER_PROPERTY_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

/* A decimal number handed to every UMC decoder session. */
#define VELK_PROPERTY_UMC_SESSION_PARAMETER 4096

/* *text gets a new copy of the property's text, which the caller frees with
 * ruda_mem_free; RUDA_ERROR_NOT_FOUND when the property is not set. */
int ruda_manager_get_property(uint32_t id, char** text);
/* Sets the property's text; a null text removes it. */
int ruda_manager_set_property(uint32_t id, const char* text);

RUDA_EXTERN_C_END

#endif
