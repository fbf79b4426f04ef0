/*
 * Passes property reads and writes on to the manager and turns its results into this API's codes,
 * keeping a missing property apart from other failures on reads.
 */
#include "velk_property.h"

#include "ruda_manager.h"

extern "C" {

int velk_property_set(velk_handle, int property, const char* value)
{
    return ruda_manager_set_property(property, value) == RUDA_OK ? VELK_OK : VELK_ERROR;
}

int velk_property_get(velk_handle, int property, char** value)
{
    if (!value)
        return VELK_ERROR_INVALID_ARGUMENT;
    int result = ruda_manager_get_property(property, value);
    if (result == RUDA_ERROR_NOT_FOUND)
        return VELK_ERROR_NOT_FOUND;
    return result == RUDA_OK ? VELK_OK : VELK_ERROR;
}

}
