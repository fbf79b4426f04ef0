/*
 * Keeps a provider's services and programme events in static lists under one mutex and answers the
 * middleware's guide calls from them. The constructor empties the lists, registers the guide and
 * provider records, then adds the provider; from then on the middleware reaches the data through
 * plain callbacks. A callback takes the lock, finds its record by id and hands out a duplicated
 * string, an allocated array or a number. The test changes the same lists through the FakeGuide
 * methods, and each change of a service's events also moves that service's version on.
 */
#include "FakeGuide.h"

#include <algorithm>

#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_string.h"
#include "ruda_time.h"
#include "velk_attribute.h"

std::mutex FakeGuideAccess::mutex;
std::vector<FakeGuide::Service> FakeGuideAccess::services;
std::vector<FakeGuide::Event> FakeGuideAccess::events;
std::map<int, int> FakeGuideAccess::eventsResult;
std::map<int, uint32_t> FakeGuideAccess::versions;
uint32_t FakeGuideAccess::lastVersion = 0;
std::map<int, int> FakeGuideAccess::eventQueries;

namespace {

using Access = FakeGuideAccess;

// The caller must hold the mutex for as long as it uses the pointer: it points into the vector,
// which addService may reallocate. The first of several equal ids wins, and an unknown id gives
// null.
const FakeGuide::Service* serviceOf(int id)
{
    for (const FakeGuide::Service& service : Access::services) {
        if (service.id == id)
            return &service;
    }
    return nullptr;
}

const FakeGuide::Event* eventOf(int id)
{
    for (const FakeGuide::Event& event : Access::events) {
        if (event.id == id)
            return &event;
    }
    return nullptr;
}

// Makes room for at least one element, so an empty list still asks for a non-zero size. The array
// belongs to the caller; nothing here keeps or frees it.
int* idArray(const std::vector<int>& ids)
{
    auto* array = static_cast<int*>(ruda_mem_calloc(sizeof(int) * std::max<size_t>(ids.size(), 1)));
    std::copy(ids.begin(), ids.end(), array);
    return array;
}

// For text attributes out is a char**, which receives a duplicate of the value. The copy ends at
// the first NUL, as it is made from c_str().
int text(const std::string& value, void* out)
{
    return ruda_string_duplicate(static_cast<char**>(out), value.c_str()) == RUDA_OK ? 0 : 1;
}

int number(int value, void* out)
{
    *static_cast<int*>(out) = value;
    return 0;
}

int timeText(std::time_t value, void* out)
{
    char buffer[RUDA_DATE_TIME_STR_SIZE];
    ruda_time_to_date_time_str(value, buffer, sizeof buffer);
    return text(buffer, out);
}

// Runs read with the mutex held, so the record can't change or move under it. read must not lock
// the mutex again, since std::mutex is not recursive. An unknown id returns 1 and leaves the
// caller's out untouched.
template <typename Read>
int onService(int id, Read read)
{
    std::lock_guard<std::mutex> lock(Access::mutex);
    const FakeGuide::Service* service = serviceOf(id);
    return service ? read(*service) : 1;
}

template <typename Read>
int onEvent(int id, Read read)
{
    std::lock_guard<std::mutex> lock(Access::mutex);
    const FakeGuide::Event* event = eventOf(id);
    return event ? read(*event) : 1;
}

int createDb(ruda_db_t*)
{
    return 0;
}

// Ids come in the order the services were added. With no services the call still succeeds, with a
// count of 0.
int servicesGet(ruda_db_t*, int** ids, int* count)
{
    std::lock_guard<std::mutex> lock(Access::mutex);
    std::vector<int> found;
    for (const FakeGuide::Service& service : Access::services)
        found.push_back(service.id);
    *ids = idArray(found);
    *count = static_cast<int>(found.size());
    return 0;
}

int eventsGet(ruda_db_t*, int service, int** ids, int* count)
{
    std::lock_guard<std::mutex> lock(Access::mutex);
    // Counted before the forced result is looked at, so failed queries count as well.
    Access::eventQueries[service]++;
    // A forced failure returns its code without writing ids or count. VELK_ERROR_NO_ITEMS is
    // instead answered with 0 and an empty list, and a forced 0 acts as if nothing were forced.
    auto forced = Access::eventsResult.find(service);
    if (forced != Access::eventsResult.end() && forced->second != 0 && forced->second != VELK_ERROR_NO_ITEMS)
        return forced->second;
    bool none = forced != Access::eventsResult.end() && forced->second == VELK_ERROR_NO_ITEMS;
    std::vector<int> found;
    for (const FakeGuide::Event& event : Access::events) {
        if (event.service == service && !none)
            found.push_back(event.id);
    }
    *ids = idArray(found);
    *count = static_cast<int>(found.size());
    return 0;
}

int eventsVersions(ruda_db_t*, const int* services, int count, uint32_t* versions)
{
    std::lock_guard<std::mutex> lock(Access::mutex);
    // A service whose events were never changed since the last clear() reads as version 0, because
    // the map creates the missing entry.
    for (int i = 0; i < count; ++i)
        versions[i] = Access::versions[services[i]];
    return 0;
}

// Under the guide's lock.
void changed(int service)
{
    // One counter serves all services, and clear() does not reset it. If it stood at 7 before a
    // clear, the next change gets 8, so a service id used again does not repeat an earlier number.
    Access::versions[service] = ++Access::lastVersion;
}

// Two services conflict when their frequencies differ: 473000000 against 479000000 gives 1, equal
// ones give 0. The return value is separate: it is 1 when either id is unknown, and result is then
// not written.
int conflicts(ruda_db_t*, int first, int second, int* result)
{
    std::lock_guard<std::mutex> lock(Access::mutex);
    const FakeGuide::Service* a = serviceOf(first);
    const FakeGuide::Service* b = serviceOf(second);
    if (!a || !b)
        return 1;
    *result = a->frequency != b->frequency ? 1 : 0;
    return 0;
}

int serviceName(ruda_db_t*, int id, void* out)
{
    return onService(id, [&](const FakeGuide::Service& s) { return text(s.name, out); });
}
int serviceChannel(ruda_db_t*, int id, void* out)
{
    return onService(id, [&](const FakeGuide::Service& s) { return number(s.channel, out); });
}
int serviceTypes(ruda_db_t*, int id, void* out)
{
    return onService(id, [&](const FakeGuide::Service& s) {
        // This attribute fills a velk_int_array in place; its values array passes to the caller
        // like the id lists.
        auto* array = static_cast<velk_int_array*>(out);
        array->values = idArray(s.types);
        array->count = static_cast<int32_t>(s.types.size());
        return 0;
    });
}
// No service is protected, but the lookup still makes an unknown id fail.
int serviceProtected(ruda_db_t*, int id, void* out)
{
    return onService(id, [&](const FakeGuide::Service&) { return number(0, out); });
}
int servicePartialReception(ruda_db_t*, int id, void* out)
{
    return onService(id, [&](const FakeGuide::Service& s) { return number(s.partialReception ? 1 : 0, out); });
}
int serviceRating(ruda_db_t*, int id, void* out)
{
    return onService(id, [&](const FakeGuide::Service& s) { return text(s.rating, out); });
}
// The time is narrowed to int, so test events need times that fit one.
int eventStart(ruda_db_t*, int id, void* out)
{
    return onEvent(id, [&](const FakeGuide::Event& e) { return number(static_cast<int>(e.start), out); });
}
int eventEnd(ruda_db_t*, int id, void* out)
{
    return onEvent(id, [&](const FakeGuide::Event& e) { return number(static_cast<int>(e.end), out); });
}
int eventStartText(ruda_db_t*, int id, void* out)
{
    return onEvent(id, [&](const FakeGuide::Event& e) { return timeText(e.start, out); });
}
int eventEndText(ruda_db_t*, int id, void* out)
{
    return onEvent(id, [&](const FakeGuide::Event& e) { return timeText(e.end, out); });
}
int eventTitle(ruda_db_t*, int id, void* out)
{
    return onEvent(id, [&](const FakeGuide::Event& e) { return text(e.title, out); });
}
int eventDescription(ruda_db_t*, int id, void* out)
{
    return onEvent(id, [&](const FakeGuide::Event& e) { return text(e.description, out); });
}
int eventRating(ruda_db_t*, int id, void* out)
{
    return onEvent(id, [&](const FakeGuide::Event& e) { return text(e.rating, out); });
}

}

FakeGuide::FakeGuide()
{
    // The lists are static and outlive a guide, so whatever an earlier one left is dropped first.
    clear();
    m_task = std::make_unique<FakeProviderTask>(kTaskId, kProviderType);
    auto* guide = static_cast<velk_esg_interface*>(ruda_mem_calloc(sizeof(velk_esg_interface)));
    guide->name = "FAKE";
    guide->task_id = kTaskId;
    guide->provider_type = kProviderType;
    guide->create_db = createDb;
    guide->services_get = servicesGet;
    guide->program_events_get = eventsGet;
    guide->program_events_versions_get = eventsVersions;
    guide->check_services_for_conflicts = conflicts;
    // Getters are found by object group, then by attribute id, so NAME and PARENTAL_RATING appear
    // in both groups with different functions. Each function must write the type its attribute
    // has: a char* for text, an int for numbers, a velk_int_array for the service types.
    velk_attribute_getter* services = guide->attribute_getters[velk_esg_attribute_group(VELK_OBJECT_SERVICE)].get;
    services[VELK_ATTRIBUTE_NAME] = serviceName;
    services[VELK_ATTRIBUTE_CHANNEL_NUMBER] = serviceChannel;
    services[VELK_ATTRIBUTE_SERVICE_TYPES] = serviceTypes;
    services[VELK_ATTRIBUTE_IS_PROTECTED] = serviceProtected;
    services[VELK_ATTRIBUTE_PARENTAL_RATING] = serviceRating;
    services[VELK_ATTRIBUTE_PARTIAL_RECEPTION] = servicePartialReception;
    velk_attribute_getter* events = guide->attribute_getters[velk_esg_attribute_group(VELK_OBJECT_PROGRAM_EVENT)].get;
    events[VELK_ATTRIBUTE_START_TIME] = eventStart;
    events[VELK_ATTRIBUTE_END_TIME] = eventEnd;
    events[VELK_ATTRIBUTE_START_TIME_STRING] = eventStartText;
    events[VELK_ATTRIBUTE_END_TIME_STRING] = eventEndText;
    events[VELK_ATTRIBUTE_NAME] = eventTitle;
    events[VELK_ATTRIBUTE_DESCRIPTION] = eventDescription;
    events[VELK_ATTRIBUTE_PARENTAL_RATING] = eventRating;
    ruda_manager_register_interface(VELK_INTERFACE_ESG, guide);
    auto* provider = static_cast<velk_provider_interface*>(ruda_mem_calloc(sizeof(velk_provider_interface)));
    *provider = velk_provider_interface{"FAKE", kTaskId, kProviderType};
    ruda_manager_register_interface(VELK_INTERFACE_PROVIDER, provider);
    // Both records are registered by the time the provider is added. The id and database handed
    // back are not kept, as the callbacks ignore their database argument.
    int id = 0;
    ruda_db_t* database = nullptr;
    ruda_manager_add_provider(kProviderType, "FAKE", &id, &database);
}

// The task goes before the data is emptied. The callbacks use no FakeGuide object, so a late call
// finds empty lists rather than a dead guide.
FakeGuide::~FakeGuide()
{
    m_task.reset();
    clear();
}

// Moves no version, since versions follow events only.
void FakeGuide::addService(const Service& service)
{
    std::lock_guard<std::mutex> lock(Access::mutex);
    Access::services.push_back(service);
}

// The event and its version change under one lock, so no callback sees one without the other. The
// service need not have been added.
void FakeGuide::addEvent(const Event& event)
{
    std::lock_guard<std::mutex> lock(Access::mutex);
    Access::events.push_back(event);
    changed(event.service);
}

// An unknown id changes nothing and moves no version.
void FakeGuide::setTitle(int event, const std::string& title)
{
    std::lock_guard<std::mutex> lock(Access::mutex);
    for (Event& existing : Access::events) {
        if (existing.id == event) {
            existing.title = title;
            changed(existing.service);
        }
    }
}

void FakeGuide::failEvents(int service, int result)
{
    std::lock_guard<std::mutex> lock(Access::mutex);
    Access::eventsResult[service] = result;
    // The version moves although the events are the same, because the answer to their query is now
    // another.
    changed(service);
}

// Drops forced results and query counts too, but leaves the registration, the task and lastVersion
// alone.
void FakeGuide::clear()
{
    std::lock_guard<std::mutex> lock(Access::mutex);
    Access::services.clear();
    Access::events.clear();
    Access::eventsResult.clear();
    Access::versions.clear();
    Access::eventQueries.clear();
}

int FakeGuide::eventQueries(int service)
{
    std::lock_guard<std::mutex> lock(Access::mutex);
    return Access::eventQueries[service];
}
