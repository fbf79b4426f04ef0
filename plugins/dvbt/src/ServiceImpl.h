#pragma once

#include <string>
#include <vector>

#include "CeMutex.h"
#include "Service.h"
#include "velk_attribute.h"

class ProgramImpl;

// A service of the middleware and its programmes (owned). Attributes are
// read through the service's object on first use and kept; the stream type
// and original network are read every time. The service lock is re-entrant:
// the programme queries call each other under it.
class ServiceImpl : public Service {
public:
    ServiceImpl(const velk_esg_object& object, Plugin* plugin);
    virtual ~ServiceImpl();

    bool hasResource(int type) override;
    Resource* getResource(int type) override;
    std::string getUri() override;
    std::string getLogoUri() override;
    ParentalRating* getParentalRating() override;
    bool isProtected() override;
    StreamType getStreamType() override;
    std::string getName() override;
    std::vector<Program*> getPrograms(bool all) override;
    using Service::getPrograms;
    unsigned int getQuality() override;
    int getChannelNumber() override;
    // The broadcast's service id (0 when unknown), read once.
    int getServiceId();
    // A service for handhelds (ISDB-T partial reception, one segment), read once.
    bool isPartialReception();
    int getOriginalNetwork() override;
    Program* getCurrentProgram() override;

    velk_esg_object getData() const { return _object; }
    velk_esg_object* getDataPtr() { return &_object; }
    std::vector<velk_esg_object> getFeeds();
    // A copy of the programme list, without the lock.
    std::vector<Program*> getProgramList() { return _programs; }
    void addProgram(Program* program);
    // Sorts the programmes by start and links each to the next.
    void update();
    ProgramImpl* getNextProgram();
    void flush();

    static const char* const kUnknownName;

private:
    void sortLocked();

    velk_esg_object _object;
    int _qualityCache;
    ParentalRating* _serviceRating;
    std::vector<Program*> _programs;
    bool _unsorted;
    CeMutex _lock;
    int _serviceId = -1;
    int _partialReception = -1;
};
