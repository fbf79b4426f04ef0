#pragma once

#include <vector>

#include "AvContent.h"

class Program;

// A broadcast channel. The broadcast plug-in derives its services from it,
// fills the members and owns the objects.
class Service : public AvContent {
public:
    Service(unsigned int id, Plugin* plugin);
    virtual ~Service();

    void setQuality(unsigned int quality) { _quality = quality; }
    // Same id and the plug-ins answer the same id text.
    bool equals(Service* other);
    bool operator<(const Service& other) const { return getId() < other.getId(); }
    bool operator==(const Service& other) const { return getId() == other.getId(); }
    bool operator!=(const Service& other) const { return getId() != other.getId(); }

    bool isProtected() override;
    StreamType getStreamType() override;
    std::string getName() override;

    // all: every programme sorted by start time; otherwise the current and
    // coming ones.
    virtual std::vector<Program*> getPrograms(bool all) = 0;
    virtual unsigned int getQuality();
    virtual int getChannelNumber();
    virtual int getOriginalNetwork();
    virtual Program* getCurrentProgram();
    // While the plug-in is active: empty unless a programme starts in
    // [from, to); then every programme starting in [from, to].
    virtual std::vector<Program*> getPrograms(int from, int to);

protected:
    unsigned int _quality;
};
