/*
 * Puts an in-memory provider and push source in the place of the real ones. A test fills the
 * Provider with services, events and feeds, and calls reach it in two ways: lists, opening and
 * closing through the extern "C" functions at the end, attributes through the getter table its
 * constructor fills. Both go through g_provider to a method that locks the data and searches the
 * services. PushSource keeps the listeners attached through its registered interface and calls
 * them, on the test's own thread, when the test pushes a packet.
 */
#include "FakeProvider.h"

#include <algorithm>
#include <cstring>

#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_time.h"

namespace fake {

namespace {

// The C functions and table entries receive no pointer to the fake, so they find it here. It is
// null while no Provider exists.
Provider* g_provider = nullptr;
PushSource* g_source = nullptr;

// The value is really a char**. The text is copied into zeroed memory one byte longer than itself,
// so "por" takes 4 bytes and stays terminated. The receiver frees it with ruda_mem_free.
int deliverText(void* value, const std::string& text)
{
    auto* copy = static_cast<char*>(ruda_mem_calloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size());
    *static_cast<char**>(value) = copy;
    return 0;
}

// The value must point to an int; the attribute asked for decides between this and deliverText.
int deliverInt(void* value, int number)
{
    *static_cast<int*>(value) = number;
    return 0;
}

// A table entry is a plain function that is not told which attribute it serves. Each instantiation
// therefore carries its attribute as a template argument and passes it on to the common lookup.
template <int Attribute>
int serviceGetter(ruda_db_t*, int id, void* value)
{
    return g_provider->serviceAttribute(static_cast<uint32_t>(id), Attribute, value);
}

template <int Attribute>
int eventGetter(ruda_db_t*, int id, void* value)
{
    return g_provider->eventAttribute(static_cast<uint32_t>(id), Attribute, value);
}

template <int Attribute>
int feedGetter(ruda_db_t*, int id, void* value)
{
    return g_provider->feedAttribute(static_cast<uint32_t>(id), Attribute, value);
}

// The array comes from the middleware's allocator, because the receiver releases it with
// ruda_mem_free. Callers handle an empty list themselves and pass null instead.
velk_esg_object* newObjects(const std::vector<velk_esg_object>& objects)
{
    auto* array = static_cast<velk_esg_object*>(ruda_mem_calloc(objects.size() * sizeof(velk_esg_object)));
    std::copy(objects.begin(), objects.end(), array);
    return array;
}

// The registered record can outlast the PushSource; without one, attaching is refused with 1.
int pushAttach(const uint32_t* feedIds, int count, velk_push_callback callback, void* user)
{
    return g_source ? g_source->attach(feedIds, count, callback, user) : 1;
}

int pushDetach(const uint32_t* feedIds, int count, velk_push_callback callback, void* user)
{
    return g_source ? g_source->detach(feedIds, count, callback, user) : 1;
}

}

// Fills the getter table first and then links the structures the recorder follows: the record
// points to the mount, whose owner points to the table. These are pointers into this object, so it
// must stay at its address while they are in use.
Provider::Provider()
{
    g_provider = this;
    // Getters are grouped by object type, and within a group the attribute number is the index.
    auto& service = m_esg.attribute_getters[velk_esg_attribute_group(VELK_OBJECT_SERVICE)];
    service.get[VELK_ATTRIBUTE_NAME] = serviceGetter<VELK_ATTRIBUTE_NAME>;
    service.get[VELK_ATTRIBUTE_SOURCE_ID] = serviceGetter<VELK_ATTRIBUTE_SOURCE_ID>;
    service.get[VELK_ATTRIBUTE_CHANNEL_NUMBER] = serviceGetter<VELK_ATTRIBUTE_CHANNEL_NUMBER>;
    auto& event = m_esg.attribute_getters[velk_esg_attribute_group(VELK_OBJECT_PROGRAM_EVENT)];
    event.get[VELK_ATTRIBUTE_END_TIME] = eventGetter<VELK_ATTRIBUTE_END_TIME>;
    event.get[VELK_ATTRIBUTE_START_TIME] = eventGetter<VELK_ATTRIBUTE_START_TIME>;
    event.get[VELK_ATTRIBUTE_END_TIME_STRING] = eventGetter<VELK_ATTRIBUTE_END_TIME_STRING>;
    event.get[VELK_ATTRIBUTE_START_TIME_STRING] = eventGetter<VELK_ATTRIBUTE_START_TIME_STRING>;
    event.get[VELK_ATTRIBUTE_LANGUAGE] = eventGetter<VELK_ATTRIBUTE_LANGUAGE>;
    event.get[VELK_ATTRIBUTE_DESCRIPTION] = eventGetter<VELK_ATTRIBUTE_DESCRIPTION>;
    event.get[VELK_ATTRIBUTE_IS_FREE] = eventGetter<VELK_ATTRIBUTE_IS_FREE>;
    event.get[VELK_ATTRIBUTE_IS_PROTECTED] = eventGetter<VELK_ATTRIBUTE_IS_PROTECTED>;
    event.get[VELK_ATTRIBUTE_NAME] = eventGetter<VELK_ATTRIBUTE_NAME>;
    event.get[VELK_ATTRIBUTE_PARENTAL_RATING] = eventGetter<VELK_ATTRIBUTE_PARENTAL_RATING>;
    auto& feed = m_esg.attribute_getters[velk_esg_attribute_group(VELK_OBJECT_FEED)];
    feed.get[VELK_ATTRIBUTE_LANGUAGE] = feedGetter<VELK_ATTRIBUTE_LANGUAGE>;
    feed.get[VELK_ATTRIBUTE_FEED_TYPE] = feedGetter<VELK_ATTRIBUTE_FEED_TYPE>;
    feed.get[VELK_ATTRIBUTE_STREAM_ID] = feedGetter<VELK_ATTRIBUTE_STREAM_ID>;

    m_owner.kind = VELK_OWNER_PROVIDER;
    m_owner.table = &m_esg;
    // The fake's getters read no database; any non-null handle marks the data as there.
    m_owner.database = reinterpret_cast<ruda_db_t*>(this);
    // This is a copy, so m_owner has to be complete before it is made. Objects handed out later
    // point to m_owner itself.
    m_mount.owner = m_owner;
    m_record.type = 7;
    m_record.data = &m_mount;
}

Provider::~Provider()
{
    // Cleared whichever Provider is destroyed, so only one may live at a time.
    g_provider = nullptr;
}

Provider* Provider::current()
{
    return g_provider;
}

// Ids are not checked for repeats. With two services of the same id, attributes come from the
// first, while the event and feed lists join both.
void Provider::addService(const Service& service)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_services.push_back(service);
}

// Replaces the whole list, and an unknown service id changes nothing. Feeds already open stay in
// the open list even if they are no longer in the service.
void Provider::setFeeds(uint32_t serviceId, const std::vector<Feed>& feeds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Service& service : m_services) {
        if (service.id == serviceId)
            service.feeds = feeds;
    }
}

// Builds the reference without looking the service up, so it also works for an id that was never
// added. No lock is needed, as the owner does not change after construction.
velk_esg_object Provider::service(uint32_t id)
{
    return velk_esg_object{VELK_OBJECT_SERVICE, id, &m_owner};
}

// Holds for every later open until switched off again. Refused calls still count in openCalls.
void Provider::failOpen(bool fail)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failOpen = fail;
}

// While set, close fails and the feeds stay in the open list.
void Provider::failClose(bool fail)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failClose = fail;
}

// The hook runs on the thread that opens the feeds, once per feed, after all feeds of the call are
// in the open list. An empty function removes it.
void Provider::onOpen(std::function<void(const velk_esg_object&)> hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onOpen = std::move(hook);
}

void Provider::onClose(std::function<void(const velk_esg_object&)> hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onClose = std::move(hook);
}

// A copy in the order of opening; a feed opened twice is in it twice.
std::vector<uint32_t> Provider::openFeeds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

// Counts calls, not feeds: opening three feeds in one call adds one.
int Provider::openCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openCalls;
}

// An empty text makes the property count as not found.
void Provider::setCharEncoding(const std::string& encoding)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_charEncoding = encoding;
}

// Counts every listing that reaches the provider, also for an unknown service, so a test can tell
// whether the feeds were read again.
int Provider::feedsCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_feedsCalls;
}

int Provider::services(velk_esg_object** objects, int* count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<velk_esg_object> found;
    for (const Service& service : m_services)
        found.push_back({VELK_OBJECT_SERVICE, service.id, &m_owner});
    *objects = found.empty() ? nullptr : newObjects(found);
    *count = static_cast<int>(found.size());
    // Nothing to list is reported as an answer of its own, together with a null array and count 0.
    return found.empty() ? VELK_ERROR_NO_ITEMS : VELK_OK;
}

int Provider::events(uint32_t serviceId, velk_esg_object** objects, int* count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<velk_esg_object> found;
    for (const Service& service : m_services) {
        if (service.id == serviceId) {
            for (const Event& event : service.events)
                found.push_back({VELK_OBJECT_PROGRAM_EVENT, event.id, &m_owner});
        }
    }
    *objects = found.empty() ? nullptr : newObjects(found);
    *count = static_cast<int>(found.size());
    // An unknown service and a service without events give the same answer.
    return found.empty() ? VELK_ERROR_NO_ITEMS : VELK_OK;
}

int Provider::feeds(uint32_t serviceId, velk_esg_object** objects, int* count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_feedsCalls++;
    std::vector<velk_esg_object> found;
    for (const Service& service : m_services) {
        if (service.id == serviceId) {
            for (const Feed& feed : service.feeds)
                found.push_back({VELK_OBJECT_FEED, feed.id, &m_owner});
        }
    }
    *objects = found.empty() ? nullptr : newObjects(found);
    *count = static_cast<int>(found.size());
    return found.empty() ? VELK_ERROR_NO_ITEMS : VELK_OK;
}

// Works in two steps: the open list changes under the lock, then the hook is called without it.
int Provider::open(const velk_esg_object* feeds, int count)
{
    std::function<void(const velk_esg_object&)> hook;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_openCalls++;
        // A refused open leaves the open list alone and calls no hook.
        if (m_failOpen)
            return VELK_ERROR;
        for (int i = 0; i < count; ++i)
            m_open.push_back(feeds[i].id);
        // Copied under the lock, so that a hook replaced meanwhile does not disturb the calls
        // below.
        hook = m_onOpen;
    }
    // Outside the lock because a hook may call back into the provider, for instance openFeeds,
    // which would wait forever for the mutex its own thread holds.
    for (int i = 0; hook && i < count; ++i)
        hook(feeds[i]);
    return VELK_OK;
}

int Provider::close(const velk_esg_object* feeds, int count)
{
    std::function<void(const velk_esg_object&)> hook;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_failClose)
            return VELK_ERROR;
        for (int i = 0; i < count; ++i) {
            // Removes a single entry per feed: with 11, 12, 11 open, closing 11 leaves 12, 11. A
            // feed that is not open is skipped, and the call still succeeds.
            auto found = std::find(m_open.begin(), m_open.end(), feeds[i].id);
            if (found != m_open.end())
                m_open.erase(found);
        }
        // As in open, the hook is copied here and called after the lock is released. It also runs
        // for feeds that were not open.
        hook = m_onClose;
    }
    for (int i = 0; hook && i < count; ++i)
        hook(feeds[i]);
    return VELK_OK;
}

int Provider::property(int id, char** value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Any other property is not found, whatever the encoding is.
    if (id != VELK_PROVIDER_PROPERTY_CHAR_ENCODING || m_charEncoding.empty())
        return VELK_ERROR_NOT_FOUND;
    return deliverText(value, m_charEncoding);
}

// Tells two failures apart: an unknown service gives VELK_ERROR, a known service without that
// attribute VELK_ERROR_NOT_FOUND. For the name the value is a char**, for the two numbers an int*.
int Provider::serviceAttribute(uint32_t id, int attribute, void* value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Service& service : m_services) {
        if (service.id != id)
            continue;
        switch (attribute) {
        case VELK_ATTRIBUTE_NAME: return deliverText(value, service.name);
        case VELK_ATTRIBUTE_SOURCE_ID: return deliverInt(value, service.source);
        case VELK_ATTRIBUTE_CHANNEL_NUMBER: return deliverInt(value, service.channel);
        default: return VELK_ERROR_NOT_FOUND;
        }
    }
    return VELK_ERROR;
}

// The provider's time texts: "YYYY-MM-DDTHH:MM:SS" in UTC.
static std::string utcText(int time)
{
    char text[RUDA_DATE_TIME_STR_SIZE] = {};
    ruda_time_to_date_time_str(static_cast<time_t>(time), text, sizeof text);
    return text;
}

// Events are found by their id alone, across all services, so an id used twice answers from the
// first service that has it.
int Provider::eventAttribute(uint32_t id, int attribute, void* value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Service& service : m_services) {
        for (const Event& event : service.events) {
            if (event.id != id)
                continue;
            switch (attribute) {
            case VELK_ATTRIBUTE_END_TIME: return deliverInt(value, event.end);
            case VELK_ATTRIBUTE_START_TIME: return deliverInt(value, event.start);
            case VELK_ATTRIBUTE_END_TIME_STRING: return deliverText(value, utcText(event.end));
            case VELK_ATTRIBUTE_START_TIME_STRING: return deliverText(value, utcText(event.start));
            // As the provider: no text without a language descriptor.
            case VELK_ATTRIBUTE_LANGUAGE:
                return event.language.empty() ? VELK_ERROR : deliverText(value, event.language);
            case VELK_ATTRIBUTE_DESCRIPTION: return deliverText(value, event.description);
            case VELK_ATTRIBUTE_IS_FREE: return deliverInt(value, event.isFree);
            case VELK_ATTRIBUTE_IS_PROTECTED: return deliverInt(value, event.isProtected);
            case VELK_ATTRIBUTE_NAME: return deliverText(value, event.name);
            case VELK_ATTRIBUTE_PARENTAL_RATING: return deliverText(value, event.rating);
            default: return VELK_ERROR_NOT_FOUND;
            }
        }
    }
    return VELK_ERROR;
}

// As with events, the feed's id alone decides, so ids must not repeat between services.
int Provider::feedAttribute(uint32_t id, int attribute, void* value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Service& service : m_services) {
        for (const Feed& feed : service.feeds) {
            if (feed.id != id)
                continue;
            switch (attribute) {
            case VELK_ATTRIBUTE_LANGUAGE:
                // A feed without a language, like the video feeds in the fixture, answers with an
                // error instead of an empty text.
                return feed.language.empty() ? VELK_ERROR : deliverText(value, feed.language);
            case VELK_ATTRIBUTE_FEED_TYPE: return deliverInt(value, feed.type);
            case VELK_ATTRIBUTE_STREAM_ID: return deliverInt(value, feed.pid);
            default: return VELK_ERROR_NOT_FOUND;
            }
        }
    }
    return VELK_ERROR;
}

PushSource::PushSource()
{
    // Set before the record is registered, so an attach arriving at once already finds the source.
    g_source = this;
    // Handed over to the manager and not freed by the destructor.
    auto* record = static_cast<velk_push_source_interface*>(ruda_mem_calloc(sizeof(velk_push_source_interface)));
    record->name = "FAKE PUSH SOURCE";
    record->attach_push_callback = pushAttach;
    record->detach_push_callback = pushDetach;
    ruda_manager_register_interface(VELK_INTERFACE_PUSH_SOURCE, record);
}

PushSource::~PushSource()
{
    // From now on pushAttach and pushDetach answer 1 instead of reaching a destroyed object.
    g_source = nullptr;
}

PushSource* PushSource::current()
{
    return g_source;
}

// Returns how many callbacks were called, 0 when nobody listens to the feed.
int PushSource::push(uint32_t feedId, const uint8_t* packet, int length)
{
    // Held while the callbacks run, unlike in Provider's hooks. A detach on another thread thus
    // waits for the push to end, and no callback comes after it returns. In turn, a callback must
    // not attach, detach or push itself, since it would block on this mutex.
    std::lock_guard<std::mutex> lock(m_mutex);
    int called = 0;
    for (const Listener& listener : m_listeners) {
        if (listener.feed == feedId) {
            listener.callback(packet, length, listener.user);
            called++;
        }
    }
    return called;
}

int PushSource::attachedCallbacks(uint32_t feedId) const
{
    // Counts registrations, so the same callback attached twice to a feed counts as two.
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(std::count_if(m_listeners.begin(), m_listeners.end(),
                                          [&](const Listener& listener) { return listener.feed == feedId; }));
}

int PushSource::attach(const uint32_t* feedIds, int count, velk_push_callback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // All or nothing, as the tuner's delivery table answers.
    for (int i = 0; i < count; ++i) {
        // All feeds are checked before the first is added: if 12 is refused, attaching 11 and 12
        // together adds neither.
        if (m_refused.count(feedIds[i]))
            return 1;
    }
    for (int i = 0; i < count; ++i)
        m_listeners.push_back({feedIds[i], callback, user});
    return 0;
}

void PushSource::refuse(uint32_t feedId, bool refused)
{
    // Concerns later attaches only; listeners already attached go on receiving packets.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (refused)
        m_refused.insert(feedId);
    else
        m_refused.erase(feedId);
}

int PushSource::detach(const uint32_t* feedIds, int count, velk_push_callback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < count; ++i) {
        auto found = std::find_if(m_listeners.begin(), m_listeners.end(), [&](const Listener& listener) {
            // Feed, callback and user must all match, so two users of one callback can be detached
            // separately.
            return listener.feed == feedIds[i] && listener.callback == callback && listener.user == user;
        });
        // One registration goes per feed named; a feed that was not attached is passed over, and
        // the answer is 0 all the same.
        if (found != m_listeners.end())
            m_listeners.erase(found);
    }
    return 0;
}

// Builds an MPEG transport stream packet of 188 bytes beginning with the sync byte 0x47; whatever
// is not set below stays 0xFF.
std::vector<uint8_t> packet(int pid, uint32_t number)
{
    std::vector<uint8_t> bytes(188, 0xFF);
    bytes[0] = 0x47;
    // The 13-bit pid is split over two bytes: 0x112 gives 0x01 here and 0x12 in the next. The
    // upper three bits, which are flags, stay clear.
    bytes[1] = static_cast<uint8_t>((pid >> 8) & 0x1F);
    bytes[2] = static_cast<uint8_t>(pid & 0xFF);
    // The continuity counter has only four bits, so number 18 appears as 2 and the byte becomes
    // 0x12.
    bytes[3] = static_cast<uint8_t>(0x10 | (number & 0x0F));
    // The full number goes into the payload, in the machine's own byte order, so packets can still
    // be told apart after the counter has wrapped at 16.
    std::memcpy(&bytes[4], &number, sizeof number);
    return bytes;
}

}

// The provider calls, answered by the fake in place of the middleware's own
// (the test program's definitions take precedence over the library's); for the recorder's own objects
// (a recording's feeds) by the recorder's feeds getter, as the middleware does.
extern "C" {

int velk_services_get(const velk_provider*, velk_esg_object** services, int* count)
{
    *services = nullptr;
    *count = 0;
    // The provider argument is ignored: the current fake answers for any record.
    return fake::g_provider ? fake::g_provider->services(services, count) : VELK_ERROR;
}

int velk_program_events_get(const velk_esg_object* service, velk_esg_object** events, int* count)
{
    *events = nullptr;
    *count = 0;
    // A null service gives the same error as having no provider; the outputs are already cleared
    // by then.
    return fake::g_provider && service ? fake::g_provider->events(service->id, events, count) : VELK_ERROR;
}

int velk_esg_object_feeds_get(const velk_esg_object* object, velk_esg_object** feeds, int* count)
{
    *feeds = nullptr;
    *count = 0;
    if (!object || !object->owner)
        return VELK_ERROR_INVALID_ARGUMENT;
    const auto* owner = static_cast<const velk_object_owner*>(object->owner);
    // The owner's kind decides who answers: a recorder's table is asked directly, and anything
    // else goes to the fake provider.
    if (owner->kind == VELK_OWNER_RECORDER) {
        const auto* table = static_cast<const ruda_recorder_attribute_table*>(owner->table);
        uint32_t* ids = nullptr;
        int found = 0;
        // A failing getter and an empty list both end as no items, and the id array is released on
        // this path too.
        if (table->feeds_get(owner->database, 0, object->id, &ids, &found) != 0 || found == 0) {
            ruda_mem_free(ids);
            return VELK_ERROR_NO_ITEMS;
        }
        std::vector<velk_esg_object> objects;
        // Each feed takes over the recording's owner, so later attribute reads go to the
        // recorder's table and not to the provider.
        for (int i = 0; i < found; ++i)
            objects.push_back({VELK_OBJECT_FEED, ids[i], object->owner});
        ruda_mem_free(ids);
        *feeds = fake::newObjects(objects);
        *count = found;
        return VELK_OK;
    }
    // The object's type is not looked at; its id is taken as a service id.
    return fake::g_provider ? fake::g_provider->feeds(object->id, feeds, count) : VELK_ERROR;
}

// Takes effect before it returns, with no message to a provider task. The last argument has no
// influence.
int velk_feeds_open(const velk_esg_object* feeds, int count, int)
{
    return fake::g_provider ? fake::g_provider->open(feeds, count) : VELK_ERROR;
}

int velk_feeds_close(const velk_esg_object* feeds, int count, int)
{
    return fake::g_provider ? fake::g_provider->close(feeds, count) : VELK_ERROR;
}

int velk_provider_property_get(const velk_provider*, int property, char** value)
{
    *value = nullptr;
    // The value was set to null first, so a caller may free it whatever the result is.
    return fake::g_provider ? fake::g_provider->property(property, value) : VELK_ERROR;
}

}
