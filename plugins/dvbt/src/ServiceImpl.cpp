/*
 * Presents one broadcast service: its attributes, fetched through BroadcastPluginImpl, and the
 * programme list it owns. addProgram only appends and marks the list unsorted; the queries sort it
 * when they need the order, and update sorts it and sets the links that getNextProgram follows, so
 * update has to run after programmes were added. The current programme is found by comparing the
 * sorted list with ContentEngine's clock. Programme queries hold the service lock and call each
 * other under it, while the plain attribute getters take no lock.
 */
#include "ServiceImpl.h"

#include <algorithm>
#include <cstdlib>

#include "BroadcastPluginImpl.h"
#include "CeResourceLoader.h"
#include "ContentEngine.h"
#include "ProgramImpl.h"
#include "ruda_mem.h"
#include "ruda_time.h"
#include "velk_esg.h"

const char* const ServiceImpl::kUnknownName = "unknown_service_name";

ServiceImpl::ServiceImpl(const velk_esg_object& object, Plugin* plugin)
    : Service(object.id, plugin)
    , _object(object)
    , _qualityCache(-1)
    , _serviceRating(nullptr)
    , _unsorted(true)
{
    _name = kUnknownName;
    _channelNumber = -1;
}

ServiceImpl::~ServiceImpl()
{
    // The service owns its programmes, so pointers handed out by getPrograms, getProgramList or
    // getCurrentProgram must not be used after this.
    CeMutexLocker lock(&_lock);
    for (Program* program : _programs)
        delete program;
    _programs.clear();
    delete _serviceRating;
}

bool ServiceImpl::hasResource(int type)
{
    if (type == 0 && _logoUri.empty())
        _logoUri = BroadcastPluginImpl::getStringAttribute(&_object, VELK_ATTRIBUTE_LOGO);
    return !_logoUri.empty();
}

Resource* ServiceImpl::getResource(int type)
{
    std::string logo = getLogoUri();
    // Type 0, the logo, is the one resource a service has; other types give null.
    if (logo.empty() || type != 0)
        return nullptr;
    return CeResourceLoader::getResource(logo, 0);
}

std::string ServiceImpl::getUri()
{
    // The first feed speaks for the service; without feeds the address is empty.
    std::vector<velk_esg_object> feeds = getFeeds();
    if (feeds.empty())
        return std::string();
    return BroadcastPluginImpl::getStringAttribute(&feeds[0], VELK_ATTRIBUTE_URI);
}

std::string ServiceImpl::getLogoUri()
{
    // Empty means "not read yet" here, so a service without a logo is asked again on each call.
    if (_logoUri.empty())
        _logoUri = BroadcastPluginImpl::getStringAttribute(&_object, VELK_ATTRIBUTE_LOGO);
    return _logoUri;
}

// The stricter of the service's own rating and its current programme's.
ParentalRating* ServiceImpl::getParentalRating()
{
    CeMutexLocker lock(&_lock);
    // Made on the first call and deleted in the destructor. The caller gets a pointer to this
    // object or to the programme's own and must not delete either.
    if (!_serviceRating) {
        std::string text = BroadcastPluginImpl::getStringAttribute(&_object, VELK_ATTRIBUTE_PARENTAL_RATING);
        int value = BroadcastPluginImpl::parseParentalRating(text);
        _serviceRating = new ParentalRating(ParentalRating::PARENTAL_RATING_SYSTEM_AGE, value);
    }
    if (Program* current = getCurrentProgram()) {
        ParentalRating* programRating = current->getParentalRating();
        if (programRating &&
            (programRating->getValue() < _serviceRating->getValue() || _serviceRating->getValue() == -1))
            return programRating;
    }
    return _serviceRating;
}

bool ServiceImpl::isProtected()
{
    // Asked for on every call; the field just holds the latest answer.
    _protected = BroadcastPluginImpl::getBoolAttribute(&_object, VELK_ATTRIBUTE_IS_PROTECTED);
    return _protected;
}

AvContent::StreamType ServiceImpl::getStreamType()
{
    std::vector<int> types = BroadcastPluginImpl::getIntArrayAttribute(&_object, VELK_ATTRIBUTE_SERVICE_TYPES);
    // Only the first listed type counts: a list of audio then video makes an audio service, and an
    // empty list or another first type gives none.
    if (!types.empty() && types[0] == STREAM_TYPE_AUDIO)
        return STREAM_TYPE_AUDIO;
    if (!types.empty() && types[0] == STREAM_TYPE_VIDEO)
        return STREAM_TYPE_VIDEO;
    return STREAM_TYPE_NONE;
}

std::string ServiceImpl::getName()
{
    if (_name == kUnknownName)
        _name = BroadcastPluginImpl::getStringAttribute(&_object, VELK_ATTRIBUTE_NAME);
    return _name;
}

std::vector<Program*> ServiceImpl::getPrograms(bool all)
{
    CeMutexLocker lock(&_lock);
    // Sorting is put off until the order is needed, so adding many programmes in a row costs one
    // sort.
    if (_unsorted)
        sortLocked();
    if (all)
        return _programs;
    // Current and coming: those that have not ended before now (one that ends
    // this very second still counts).
    std::time_t now = ContentEngine::getInstance()->getTimeI(true);
    std::vector<Program*> coming;
    for (Program* program : _programs) {
        std::time_t end = 0;
        // The end is taken from the text, not from getEndTimeT; a programme whose end text cannot
        // be converted is left out.
        if (ruda_time_from_date_time_str(program->getEndTime().c_str(), &end) == RUDA_OK && end >= now)
            coming.push_back(program);
    }
    return coming;
}

unsigned int ServiceImpl::getQuality()
{
    if (_qualityCache == -1)
        _qualityCache = BroadcastPluginImpl::getIntAttribute(&_object, VELK_ATTRIBUTE_QUALITY);
    _quality = static_cast<unsigned int>(_qualityCache);
    return _quality;
}

int ServiceImpl::getServiceId()
{
    // 0 is a valid cached answer here, unlike in getChannelNumber, which asks again for 0 as well
    // as for negative numbers.
    if (_serviceId < 0)
        _serviceId = BroadcastPluginImpl::getIntAttribute(&_object, VELK_ATTRIBUTE_STREAM_ID);
    return _serviceId;
}

bool ServiceImpl::isPartialReception()
{
    // Three states: -1 not read, 0 no, 1 yes. A plain bool could not tell "no" from "not read".
    if (_partialReception < 0)
        _partialReception = BroadcastPluginImpl::getBoolAttribute(&_object, VELK_ATTRIBUTE_PARTIAL_RECEPTION) ? 1 : 0;
    return _partialReception == 1;
}

int ServiceImpl::getChannelNumber()
{
    if (_channelNumber <= 0)
        _channelNumber = BroadcastPluginImpl::getIntAttribute(&_object, VELK_ATTRIBUTE_CHANNEL_NUMBER);
    return _channelNumber;
}

int ServiceImpl::getOriginalNetwork()
{
    return BroadcastPluginImpl::getIntAttribute(&_object, VELK_ATTRIBUTE_ORIGINAL_NETWORK);
}

// The programme on air: start <= now <= end, found by halving the sorted list.
Program* ServiceImpl::getCurrentProgram()
{
    CeMutexLocker lock(&_lock);
    // Also sorts the list if needed, which the halving below relies on; the lock is taken a second
    // time inside.
    std::vector<Program*> all = getPrograms(true);
    std::time_t now = ContentEngine::getInstance()->getTimeI(true);
    int low = 0;
    int high = static_cast<int>(all.size()) - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        std::time_t start = all[middle]->getStartTimeT();
        std::time_t end = all[middle]->getEndTimeT();
        // Both ends before now means look later, both after now means look earlier. When one
        // programme ends at the second the next starts, both match and the first one probed wins:
        // for 0-10 and 10-20 at 10, middle is 0 and the earlier is returned. In a gap between
        // programmes the range runs empty and the result is null.
        if (start < now && end < now)
            low = middle + 1;
        else if (now < start && now < end)
            high = middle - 1;
        else
            return all[middle];
    }
    return nullptr;
}

std::vector<velk_esg_object> ServiceImpl::getFeeds()
{
    return BroadcastPluginImpl::getFeeds(&_object);
}

void ServiceImpl::addProgram(Program* program)
{
    CeMutexLocker lock(&_lock);
    // Ownership passes to the service. The new programme has no link to its neighbours until
    // update runs. It must be a ProgramImpl, as update, flush and getNextProgram cast without a
    // check.
    _unsorted = true;
    _programs.push_back(program);
}

void ServiceImpl::update()
{
    CeMutexLocker lock(&_lock);
    if (_programs.empty())
        return;
    if (_unsorted)
        sortLocked();
    for (size_t i = 0; i < _programs.size(); ++i) {
        // The last programme gets null, which also clears a link left from an earlier update.
        ProgramImpl* next = i + 1 < _programs.size() ? static_cast<ProgramImpl*>(_programs[i + 1]) : nullptr;
        static_cast<ProgramImpl*>(_programs[i])->setNextProgram(next);
    }
}

ProgramImpl* ServiceImpl::getNextProgram()
{
    CeMutexLocker lock(&_lock);
    // With a programme on air the answer is its link, so it is as fresh as the last update, and
    // null for the last programme.
    if (auto* current = static_cast<ProgramImpl*>(getCurrentProgram()))
        return current->getNextProgram();
    if (_programs.empty())
        return nullptr;
    std::time_t now = ContentEngine::getInstance()->getTimeI(true);
    if (_unsorted)
        sortLocked();
    // Nothing is on air, so the first later start in sorted order is next: with 10-20 and 30-40 at
    // 25 this gives 30-40. The links are not used here.
    for (Program* program : _programs) {
        if (program->getStartTimeT() > now)
            return static_cast<ProgramImpl*>(program);
    }
    return nullptr;
}

void ServiceImpl::flush()
{
    CeMutexLocker lock(&_lock);
    // Only the programmes' texts are reset; the service's own name stays as read.
    for (Program* program : _programs)
        static_cast<ProgramImpl*>(program)->flushTexts();
}

void ServiceImpl::sortLocked()
{
    // The caller must hold the lock. The stable sort keeps programmes that compare equal in the
    // order they were added.
    std::stable_sort(_programs.begin(), _programs.end(), BroadcastPluginImpl::sortProgramsByTime);
    _unsorted = false;
}
