/*
 * Reads a provider's property by turning its number into the manager's attribute name. Unknown
 * numbers and failed lookups both answer VELK_ERROR_NOT_FOUND, and the output is cleared before
 * either is found out.
 */
#include "velk_provider.h"

#include "ruda_manager.h"
#include "velk_property.h"

extern "C" int velk_provider_property_get(const velk_provider* provider, int property, char** value)
{
    if (value)
        *value = nullptr;
    if (!provider || !value)
        return VELK_ERROR_INVALID_ARGUMENT;
    // Providers keep their properties as named attributes with the manager.
    const char* name = nullptr;
    switch (property) {
    case VELK_PROVIDER_PROPERTY_CHAR_ENCODING:
        name = VELK_PROPERTY_CHAR_ENCODING;
        break;
    default:
        return VELK_ERROR_NOT_FOUND;
    }
    return ruda_manager_get_provider_attribute(provider->id, name, value) == RUDA_OK ? VELK_OK : VELK_ERROR_NOT_FOUND;
}
