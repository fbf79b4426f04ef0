// Services and programmes: the two service lists, their order, the
// programme queries and the attribute readers.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "BroadcastPluginImpl.h"
#include "BroadcastProvider.h"
#include "ContentEngine.h"
#include "ProgramImpl.h"
#include "ServiceImpl.h"
#include "ruda_mem.h"
#include "ruda_string.h"
#include "velk_esg.h"

namespace {

// Every middleware text read of the process goes one at a time.
CeMutex& getstringLock()
{
    // Built on the first call, so it is ready whenever the first text read happens, whatever the
    // order of static initialisation.
    static CeMutex lock;
    return lock;
}

std::string lowered(const std::string& text)
{
    // The lowering works in place on a C string, so it gets a writable copy with its own
    // terminator. The result is read back up to the first zero byte.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    ruda_utf8_to_lower(buffer.data());
    return buffer.data();
}

}

std::string BroadcastPluginImpl::getStringAttribute(const velk_esg_object* object, int attribute)
{
    // Text reads alone take this lock; the integer, boolean and array readers below go without it.
    CeMutexLocker lock(&getstringLock());
    char* text = nullptr;
    std::string out;
    if (velk_attribute_get_str(object, attribute, &text) == VELK_OK && text)
        out = text;
    // The text is copied into out first, because the buffer is the caller's to free. A failed read
    // gives an empty string, the same as an attribute with no text.
    ruda_mem_free(text);
    return out;
}

int BroadcastPluginImpl::getIntAttribute(const velk_esg_object* object, int attribute)
{
    // A failed read and a stored 0 look alike to the caller.
    int value = 0;
    return velk_attribute_get_int(object, attribute, &value) == VELK_OK ? value : 0;
}

bool BroadcastPluginImpl::getBoolAttribute(const velk_esg_object* object, int attribute)
{
    int value = 0;
    return velk_attribute_get_bool(object, attribute, &value) == VELK_OK && value != 0;
}

std::vector<int> BroadcastPluginImpl::getIntArrayAttribute(const velk_esg_object* object, int attribute)
{
    int* values = nullptr;
    int count = 0;
    std::vector<int> out;
    // The values are copied before the middleware's array is freed, so the result doesn't depend
    // on it. A failure or a count of 0 gives an empty vector.
    if (velk_attribute_get_array_int(object, attribute, &values, &count) == VELK_OK && values && count > 0)
        out.assign(values, values + count);
    ruda_mem_free(values);
    return out;
}

std::vector<velk_esg_object> BroadcastPluginImpl::getFeeds(const velk_esg_object* object)
{
    velk_esg_object* feeds = nullptr;
    int count = 0;
    std::vector<velk_esg_object> out;
    if (velk_esg_object_feeds_get(object, &feeds, &count) == VELK_OK && feeds && count > 0)
        out.assign(feeds, feeds + count);
    ruda_mem_free(feeds);
    return out;
}

bool BroadcastPluginImpl::logicalChannelNumberSorter(Service* a, Service* b)
{
    // The order has three groups: video, then audio, then the other types. Channel number, partial
    // reception, service id and name break ties within video and within audio only.
    int typeA = a->getStreamType();
    int typeB = b->getStreamType();
    bool knownA = typeA == AvContent::STREAM_TYPE_VIDEO || typeA == AvContent::STREAM_TYPE_AUDIO;
    bool knownB = typeB == AvContent::STREAM_TYPE_VIDEO || typeB == AvContent::STREAM_TYPE_AUDIO;
    if (knownA && knownB && typeA == typeB) {
        int channelA = a->getChannelNumber();
        int channelB = b->getChannelNumber();
        if (channelA != channelB)
            return channelA < channelB;
        // The services of one remote control key: the full-segment ones
        // first (the one-segment service is a small copy of one of them for
        // handhelds), each kind by service id.
        auto* serviceA = dynamic_cast<ServiceImpl*>(a);
        auto* serviceB = dynamic_cast<ServiceImpl*>(b);
        bool partialA = serviceA && serviceA->isPartialReception();
        bool partialB = serviceB && serviceB->isPartialReception();
        // Exactly one of the two is partial here. If it is b, the answer is true and a, the
        // full-segment service, comes first.
        if (partialA != partialB)
            return partialB;
        int idA = serviceA ? serviceA->getServiceId() : 0;
        int idB = serviceB ? serviceB->getServiceId() : 0;
        // Ids decide only when both are positive; 0 stands for a service that is not a
        // ServiceImpl. Otherwise the names decide.
        if (idA != idB && idA > 0 && idB > 0)
            return idA < idB;
        std::string nameA = a->getName();
        std::string nameB = b->getName();
        return std::strcmp(nameA.c_str(), nameB.c_str()) < 0;
    }
    if (knownA && knownB)
        return typeA == AvContent::STREAM_TYPE_VIDEO;
    if (knownA != knownB)
        return knownA;
    // Neither type is known here. The unsigned comparison puts negative numbers last: -1 becomes
    // the largest value and sorts after 5.
    return static_cast<unsigned>(a->getChannelNumber()) < static_cast<unsigned>(b->getChannelNumber());
}

int BroadcastPluginImpl::parseParentalRating(const std::string& text)
{
    if (text.empty())
        return -1;
    // A leading L gives 0 whatever follows it, while -1 means no usable rating.
    if (text[0] == 'L')
        return 0;
    char* end = nullptr;
    long age = std::strtol(text.c_str(), &end, 10);
    // Trailing text is ignored, so "16+" gives 16. Text with no leading number, such as "abc",
    // leaves end at the start and gives -1.
    return end == text.c_str() ? -1 : static_cast<int>(age);
}

bool BroadcastPluginImpl::sortProgramsByTime(Program* a, Program* b)
{
    // Strictly less, so the stable sorts that use it keep programmes with equal start times in
    // their incoming order.
    return a->getStartTimeT() < b->getStartTimeT();
}

// Called with the list lock held.
std::vector<Service*> BroadcastPluginImpl::getMwServices()
{
    BroadcastProvider* provider = firstProvider();
    velk_esg_object* objects = nullptr;
    int count = 0;
    if (provider && velk_services_get(provider->getProviderData(), &objects, &count) == VELK_OK) {
        for (int i = 0; i < count; ++i) {
            const velk_esg_object& object = objects[i];
            // Services already owned keep their objects, so pointers handed out earlier stay valid
            // across a re-read. The check comes before the type loop; inside it, the second type
            // of a new service would be taken for a known one.
            bool known = std::any_of(_ownServices.begin(), _ownServices.end(),
                                     [&](ServiceImpl* service) { return service->getId() == object.id; });
            if (known)
                continue;
            // A service that carries both television and radio is listed as both.
            for (int type : getIntArrayAttribute(&object, VELK_ATTRIBUTE_SERVICE_TYPES)) {
                if (type != AvContent::STREAM_TYPE_VIDEO && type != AvContent::STREAM_TYPE_AUDIO)
                    continue;
                auto* service = new ServiceImpl(object, this);
                service->getChannelNumber();
                service->isProtected();
                service->getName();
                _ownServices.push_back(service);
            }
        }
    }
    ruda_mem_free(objects);
    // New services were appended at the end, so the whole list is sorted again. Services that the
    // middleware no longer lists are not removed here.
    std::stable_sort(_ownServices.begin(), _ownServices.end(), logicalChannelNumberSorter);
    return std::vector<Service*>(_ownServices.begin(), _ownServices.end());
}

std::vector<Service*> BroadcastPluginImpl::getServices()
{
    CeMutexLocker lock(&_listLock);
    // Without a provider the flag stays false, and a later call tries again. deleteServices
    // doesn't touch the flag, so a list that was valid stays empty during a scan until
    // scanFinished clears it.
    if (!_serviceListValid && firstProvider()) {
        _services = getMwServices();
        _serviceListValid = true;
    }
    return _services;
}

Service* BroadcastPluginImpl::getService(std::string name)
{
    for (Service* service : getServices()) {
        // Names may repeat; the first match in the sorted order wins.
        if (service->getName() == name)
            return service;
    }
    return nullptr;
}

void BroadcastPluginImpl::updateServiceList()
{
    CeMutexLocker lock(&_listLock);
    // Reads the middleware even when the list is marked valid, which is how services added since
    // the last read get in.
    _services = getMwServices();
    sendNotifyServiceUpdate(this, &_services);
}

// Called with the list lock held.
void BroadcastPluginImpl::deleteServices()
{
    _services.clear();
    _programMap.clear();
    // The versions are keyed by service pointer. If they stayed, a new service allocated at an old
    // address could inherit its version, and updateChangedPrograms would skip it.
    _eventsVersions.clear();
    for (ServiceImpl* service : _ownServices)
        delete service;
    _ownServices.clear();
}

std::vector<Program*> BroadcastPluginImpl::getPrograms()
{
    CeMutexLocker lock(&_listLock);
    std::vector<Program*> programs;
    for (const auto& entry : _programMap)
        programs.push_back(entry.second);
    return programs;
}

Program* BroadcastPluginImpl::getProgram(int id)
{
    CeMutexLocker lock(&_listLock);
    auto found = _programMap.find(id);
    return found == _programMap.end() ? nullptr : found->second;
}

std::vector<Program*> BroadcastPluginImpl::search(std::vector<std::string> words)
{
    // The words are lowered once here, and titles and descriptions are lowered in the loop, so
    // case doesn't matter. One matching word is enough; no words find nothing, and an empty word
    // matches every text.
    for (std::string& word : words)
        word = lowered(word);
    std::vector<Program*> found;
    if (getState() == PLUGIN_OFFLINE)
        return found;
    auto containsAWord = [&](const std::string& text) {
        return std::any_of(words.begin(), words.end(),
                           [&](const std::string& word) { return text.find(word) != std::string::npos; });
    };
    for (Program* program : getPrograms()) {
        // Checked again for each programme, so a receiver that goes away ends a long search early.
        // The matches so far are still sorted and returned.
        if (getState() == PLUGIN_OFFLINE)
            break;
        if (containsAWord(lowered(program->getTitle())) || containsAWord(lowered(program->getDescription())))
            found.push_back(program);
    }
    std::stable_sort(found.begin(), found.end(), sortProgramsByTime);
    return found;
}

std::vector<Program*> BroadcastPluginImpl::getProgramsWithTitles(std::vector<std::string> titles)
{
    std::vector<Program*> found;
    if (getState() != PLUGIN_ACTIVE)
        return found;
    CeMutexLocker lock(&_listLock);
    int now = static_cast<int>(ContentEngine::getInstance()->getTimeI(true));
    std::vector<Program*> candidates;
    for (ServiceImpl* service : _ownServices) {
        if (Program* current = service->getCurrentProgram())
            candidates.push_back(current);
        // The window is the next 86400 seconds, one day. The current programme is added separately
        // above because it began before now.
        std::vector<Program*> coming = service->getPrograms(now, now + 86400);
        candidates.insert(candidates.end(), coming.begin(), coming.end());
    }
    std::stable_sort(candidates.begin(), candidates.end(), sortProgramsByTime);
    std::vector<bool> open(titles.size(), true);
    for (Program* program : candidates) {
        std::string title = program->getTitle();
        for (size_t i = 0; i < titles.size(); ++i) {
            // Each title entry takes the earliest programme still free for it, and the break lets
            // a programme fill one entry only. With News at 18:00 and 20:00, a single "News"
            // yields the first and "News" listed twice yields both. Results come in start order,
            // not title order.
            if (open[i] && titles[i] == title) {
                found.push_back(program);
                open[i] = false;
                break;
            }
        }
    }
    return found;
}

std::vector<Service*> BroadcastPluginImpl::getConflicting(Service* service)
{
    std::vector<Service*> conflicting;
    auto* own = dynamic_cast<ServiceImpl*>(service);
    // A null service ends here too, with an empty result.
    if (!own)
        return conflicting;
    CeMutexLocker lock(&_listLock);
    for (ServiceImpl* other : _ownServices) {
        int conflict = 0;
        // The first failed check ends the loop, and the conflicts found before it are still
        // returned.
        if (velk_services_check_for_conflicts(own->getDataPtr(), other->getDataPtr(), &conflict) != VELK_OK)
            break;
        if (conflict == 1)
            conflicting.push_back(other);
    }
    return conflicting;
}

void BroadcastPluginImpl::setPlayableStatus(Service* service)
{
    // A given service only marks its conflicting ones unplayable, so marks from several calls add
    // up. A null service clears them all.
    if (service) {
        for (Service* other : getConflicting(service))
            other->setPlayable(false);
        return;
    }
    CeMutexLocker lock(&_listLock);
    for (ServiceImpl* own : _ownServices)
        own->setPlayable(true);
}

void BroadcastPluginImpl::flush()
{
    CeMutexLocker lock(&_listLock);
    // The cast holds because _services is filled only from getMwServices, which lists ServiceImpl
    // objects.
    for (Service* service : _services)
        static_cast<ServiceImpl*>(service)->flush();
}
