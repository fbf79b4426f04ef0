#include "Service.h"

#include <algorithm>
#include <cstdio>

#include "Plugin.h"
#include "Program.h"

Service::Service(unsigned int id, Plugin* plugin)
    : AvContent(id, plugin, AV_TYPE_SERVICE)
    , _quality(0)
{
    _contentType = 1;
}

Service::~Service() = default;

bool Service::equals(Service* other)
{
    if (!other || getId() != other->getId())
        return false;
    Plugin* mine = getPlugin();
    Plugin* theirs = other->getPlugin();
    if (!mine || !theirs)
        return mine == theirs;
    return mine->getId() == theirs->getId();
}

bool Service::isProtected() { return AvContent::isProtected(); }
AvContent::StreamType Service::getStreamType() { return AvContent::getStreamType(); }
std::string Service::getName() { return AvContent::getName(); }

std::vector<Program*> Service::getPrograms(bool)
{
    std::printf("BroadcastPlugin.cpp: getPrograms no base class implementation\n");
    return {};
}

unsigned int Service::getQuality() { return _quality; }
int Service::getChannelNumber() { return _channelNumber; }
int Service::getOriginalNetwork() { return -1; }
Program* Service::getCurrentProgram() { return nullptr; }

std::vector<Program*> Service::getPrograms(int from, int to)
{
    std::vector<Program*> all = getPrograms(true);
    Plugin* plugin = getPlugin();
    if (!plugin || plugin->getState() != Plugin::PLUGIN_ACTIVE || all.empty())
        return {};
    if (all.front()->getStartTimeT() > to || all.back()->getStartTimeT() < from)
        return {};
    // The list is sorted by start: the first start at or after from, and the
    // end of the starts at or before to.
    auto first = std::partition_point(all.begin(), all.end(),
                                      [from](Program* p) { return p->getStartTimeT() < from; });
    if (first == all.end() || (*first)->getStartTimeT() >= to)
        return {};
    auto last = std::partition_point(first, all.end(), [to](Program* p) { return p->getStartTimeT() <= to; });
    return std::vector<Program*>(first, last);
}
