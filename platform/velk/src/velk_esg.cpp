/*
 * Answers service-guide queries by calling the function table of an object's owner and wrapping
 * the ids it finds in new objects. A mounted provider yields services, and these lead on to events
 * and feeds; recordings yield feeds through the recorder's table instead. Each new object carries
 * its type, its id and the owner pointer of the object it came from, so it can be passed straight
 * to the next query, and the owner must outlive it. Object arrays are allocated with
 * ruda_mem_calloc and left to the caller.
 */
#include "velk_esg.h"

#include <algorithm>
#include <vector>

#include "ruda_mem.h"

namespace {

// Gives the guide table only for objects owned by a provider. The kind must be checked before the
// cast, because a recorder's owner holds a table of another type in the same field.
const velk_esg_interface* providerTable(const velk_esg_object* object)
{
    if (!object || !object->owner)
        return nullptr;
    const auto* owner = static_cast<const velk_object_owner*>(object->owner);
    return owner->kind == VELK_OWNER_PROVIDER ? static_cast<const velk_esg_interface*>(owner->table) : nullptr;
}

// Does not check for null: call it only after providerTable has returned a table for the object,
// which proves that the owner is there.
ruda_db_t* databaseOf(const velk_esg_object* object)
{
    return static_cast<const velk_object_owner*>(object->owner)->database;
}

// Turns the ids a getter found into objects of the type and owner.
template <typename Id>
int handOut(int result, Id* ids, int found, int type, void* owner, velk_esg_object** objects, int* count)
{
    // Takes over the id array whatever the result, so it is freed on each way out and callers must
    // not touch it afterwards.
    if (result != 0) {
        ruda_mem_free(ids);
        return VELK_ERROR;
    }
    // A query that worked but found nothing is told apart from a failed one. The outputs keep the
    // null and 0 that clearOutputs gave them.
    if (found <= 0 || !ids) {
        ruda_mem_free(ids);
        return VELK_ERROR_NO_ITEMS;
    }
    // The outputs are set only after this allocation succeeds, so a caller never sees a count
    // without an array.
    auto* made = static_cast<velk_esg_object*>(ruda_mem_calloc(sizeof(velk_esg_object) * static_cast<size_t>(found)));
    if (!made) {
        ruda_mem_free(ids);
        return VELK_ERROR;
    }
    for (int i = 0; i < found; ++i)
        made[i] = velk_esg_object{type, static_cast<uint32_t>(ids[i]), owner};
    ruda_mem_free(ids);
    *objects = made;
    *count = found;
    return VELK_OK;
}

// Resets both outputs before the query, so that a caller who ignores the error code finds an empty
// list. It fails when either pointer is null, and then writes to neither.
bool clearOutputs(velk_esg_object** objects, int* count)
{
    if (!objects || !count)
        return false;
    *objects = nullptr;
    *count = 0;
    return true;
}

}

extern "C" {

int velk_services_get(const velk_provider* provider, velk_esg_object** services, int* count)
{
    // The outputs are cleared first in this chain, so they are also reset when the provider turns
    // out to be null or not mounted.
    if (!clearOutputs(services, count) || !provider || !provider->data || !provider->data->owner.table)
        return VELK_ERROR_INVALID_ARGUMENT;
    velk_provider_data* data = provider->data;
    const auto* esg = static_cast<const velk_esg_interface*>(data->owner.table);
    if (data->owner.kind != VELK_OWNER_PROVIDER || !esg->services_get)
        return VELK_ERROR_INVALID_ARGUMENT;
    int* ids = nullptr;
    int found = 0;
    int result = esg->services_get(data->owner.database, &ids, &found);
    // The services point to the owner inside the mounted data, not to the client's provider
    // record, so they stay usable after an unmount.
    return handOut(result, ids, found, VELK_OBJECT_SERVICE, &data->owner, services, count);
}

int velk_program_events_get(const velk_esg_object* service, velk_esg_object** events, int* count)
{
    const velk_esg_interface* esg = providerTable(service);
    if (!clearOutputs(events, count) || !esg || service->type != VELK_OBJECT_SERVICE || !esg->program_events_get)
        return VELK_ERROR_INVALID_ARGUMENT;
    int* ids = nullptr;
    int found = 0;
    int result = esg->program_events_get(databaseOf(service), static_cast<int>(service->id), &ids, &found);
    return handOut(result, ids, found, VELK_OBJECT_PROGRAM_EVENT, service->owner, events, count);
}

// Fetches the events of several services between from and to with one query. The services must
// share one owner, because a single table and database serve the whole request. Equal from and to
// are accepted.
int velk_program_events_window_get(const velk_esg_object* services, int count, int from, int to,
                                   velk_esg_object** events, int* per_service, int* event_count)
{
    if (!clearOutputs(events, event_count) || !services || count <= 0 || from > to)
        return VELK_ERROR_INVALID_ARGUMENT;
    const velk_esg_interface* esg = providerTable(&services[0]);
    if (!esg || !esg->program_events_window_get)
        return VELK_ERROR_INVALID_ARGUMENT;
    std::vector<int> programs(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (services[i].type != VELK_OBJECT_SERVICE || services[i].owner != services[0].owner)
            return VELK_ERROR_INVALID_ARGUMENT;
        programs[static_cast<size_t>(i)] = static_cast<int>(services[i].id);
    }
    // Starts at zero, so services for which the query writes no count report 0.
    std::vector<int> counts(static_cast<size_t>(count), 0);
    int* ids = nullptr;
    int found = 0;
    int result = esg->program_events_window_get(databaseOf(&services[0]), programs.data(), count, from, to, &ids,
                                                counts.data(), &found);
    // The caller's array needs room for count entries and may be null. It is filled before handOut
    // runs, so the counts arrive even when the answer is VELK_ERROR_NO_ITEMS.
    if (per_service)
        std::copy(counts.begin(), counts.end(), per_service);
    return handOut(result, ids, found, VELK_OBJECT_PROGRAM_EVENT, services[0].owner, events, event_count);
}

// Writes into the caller's array, which needs room for count entries. As in the window query, the
// services must all belong to the owner of the first.
int velk_program_events_versions_get(const velk_esg_object* services, int count, uint32_t* versions)
{
    if (!services || !versions || count <= 0)
        return VELK_ERROR_INVALID_ARGUMENT;
    const velk_esg_interface* esg = providerTable(&services[0]);
    if (!esg || !esg->program_events_versions_get)
        return VELK_ERROR_INVALID_ARGUMENT;
    std::vector<int> programs(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (services[i].type != VELK_OBJECT_SERVICE || services[i].owner != services[0].owner)
            return VELK_ERROR_INVALID_ARGUMENT;
        programs[static_cast<size_t>(i)] = static_cast<int>(services[i].id);
    }
    return esg->program_events_versions_get(databaseOf(&services[0]), programs.data(), count, versions) == 0
               ? VELK_OK
               : VELK_ERROR;
}

// Serves two kinds of owner: recordings go to the recorder's table and services to the provider's.
// Any other pairing of type and owner is refused.
int velk_esg_object_feeds_get(const velk_esg_object* object, velk_esg_object** feeds, int* count)
{
    if (!clearOutputs(feeds, count) || !object || !object->owner)
        return VELK_ERROR_INVALID_ARGUMENT;
    const auto* owner = static_cast<const velk_object_owner*>(object->owner);
    if (owner->kind == VELK_OWNER_RECORDER && object->type == VELK_OBJECT_RECORDING && owner->table) {
        const auto* table = static_cast<const ruda_recorder_attribute_table*>(owner->table);
        if (!table->feeds_get)
            return VELK_ERROR_INVALID_ARGUMENT;
        // The recorder gives unsigned ids and the provider's table signed ones, which is why
        // handOut is a template.
        uint32_t* ids = nullptr;
        int found = 0;
        int result = table->feeds_get(owner->database, 0, object->id, &ids, &found);
        return handOut(result, ids, found, VELK_OBJECT_FEED, object->owner, feeds, count);
    }
    const velk_esg_interface* esg = providerTable(object);
    if (!esg || object->type != VELK_OBJECT_SERVICE || !esg->feeds_get)
        return VELK_ERROR_INVALID_ARGUMENT;
    int* ids = nullptr;
    int found = 0;
    int result = esg->feeds_get(owner->database, 0, static_cast<int>(object->id), &ids, &found);
    return handOut(result, ids, found, VELK_OBJECT_FEED, object->owner, feeds, count);
}

// The first service's provider answers for both ids; the result is written to conflict by its
// table.
int velk_services_check_for_conflicts(const velk_esg_object* service, const velk_esg_object* other, int* conflict)
{
    const velk_esg_interface* esg = providerTable(service);
    if (!esg || !other || !conflict || !esg->check_services_for_conflicts)
        return VELK_ERROR_INVALID_ARGUMENT;
    return esg->check_services_for_conflicts(databaseOf(service), static_cast<int>(service->id),
                                             static_cast<int>(other->id), conflict) == 0
               ? VELK_OK
               : VELK_ERROR;
}

}
