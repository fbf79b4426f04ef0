/*
 * Answers attribute reads on service-guide objects by finding a getter function in the tables of
 * the object's owner. The typed entry points pass their output as an untyped pointer to one shared
 * reader, which checks the arguments, picks the table by the owner's kind and calls the getter
 * with the owner's database and the object's id. The getter's result code goes back to the caller
 * unchanged.
 */
#include "velk_attribute.h"

#include "ruda_debug.h"

namespace {

// The recorder's objects: timers, recordings and the feeds of recordings.
velk_attribute_getter recorderGetter(const velk_object_owner* owner, const velk_esg_object* object, int attribute)
{
    const auto* table = static_cast<const ruda_recorder_attribute_table*>(owner->table);
    switch (object->type) {
    case VELK_OBJECT_TIMER:
        return table->timer[attribute];
    case VELK_OBJECT_RECORDING:
        return table->recording[attribute];
    case VELK_OBJECT_FEED:
        return table->recording_feed[attribute];
    default:
        return nullptr;
    }
}

// A provider's objects are answered by the getter groups of its service-guide
// record; which group serves which object type is the provider's choice,
// written down with its record.
velk_attribute_getter providerGetter(const velk_object_owner* owner, const velk_esg_object* object, int attribute)
{
    const auto* esg = static_cast<const velk_esg_interface*>(owner->table);
    int group = velk_esg_attribute_group(object->type);
    // A type without a group gives -1 and stops here, before it can index the getter array.
    if (group < 0 || group >= VELK_ATTRIBUTE_GROUPS)
        return nullptr;
    return esg->attribute_getters[group].get[attribute];
}

int readAttribute(const velk_esg_object* object, int attribute, void* value)
{
    if (!object || !object->owner || !value)
        return VELK_ERROR_INVALID_ARGUMENT;
    // The table lookups index with this number unchecked, so its range has to be settled first.
    if (attribute < 0 || attribute >= VELK_ATTRIBUTES_PER_GROUP)
        return VELK_ERROR_NOT_FOUND;
    const auto* owner = static_cast<const velk_object_owner*>(object->owner);
    if (!owner->table)
        return VELK_ERROR_NOT_FOUND;
    velk_attribute_getter getter = nullptr;
    if (owner->kind == VELK_OWNER_RECORDER)
        getter = recorderGetter(owner, object, attribute);
    else if (owner->kind == VELK_OWNER_PROVIDER)
        getter = providerGetter(owner, object, attribute);
    else
        ruda_debug_log("velk_attribute: object %u of type %d has an owner of unknown kind %d", object->id,
                       object->type, owner->kind);
    if (!getter)
        return VELK_ERROR_NOT_FOUND;
    // The getter sees an untyped pointer, so the caller's output must match what the attribute
    // writes: an int, a char pointer or a velk_int_array.
    return getter(owner->database, static_cast<int>(object->id), value);
}

}

extern "C" {

int velk_attribute_get_int(const velk_esg_object* object, int attribute, int* value)
{
    return readAttribute(object, attribute, value);
}

int velk_attribute_get_bool(const velk_esg_object* object, int attribute, int* value)
{
    int result = readAttribute(object, attribute, value);
    // A stored 5 reads as 1; on failure the value is left alone, as it may not have been written.
    if (result == VELK_OK)
        *value = *value ? 1 : 0;
    return result;
}

int velk_attribute_get_str(const velk_esg_object* object, int attribute, char** value)
{
    // Cleared ahead of the read, so a refusal before any getter runs leaves null and not an old
    // pointer.
    if (value)
        *value = nullptr;
    return readAttribute(object, attribute, value);
}

int velk_attribute_get_array_int(const velk_esg_object* object, int attribute, int** values, int* count)
{
    if (!values || !count)
        return VELK_ERROR_INVALID_ARGUMENT;
    *values = nullptr;
    *count = 0;
    // A getter takes one output pointer, so values and count travel together here and are copied
    // out only on success.
    velk_int_array array{nullptr, 0};
    int result = readAttribute(object, attribute, &array);
    if (result == VELK_OK) {
        *values = array.values;
        *count = array.count;
    }
    return result;
}

}

extern "C" int velk_esg_attribute_group(int object_type)
{
    // Services and programme events use the first two groups, feeds the
    // seventh; the groups between stay empty.
    switch (object_type) {
    case VELK_OBJECT_SERVICE:
        return 0;
    case VELK_OBJECT_PROGRAM_EVENT:
        return 1;
    case VELK_OBJECT_FEED:
        return 6;
    default:
        return -1;
    }
}
