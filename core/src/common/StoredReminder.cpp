/*
 * Ties a saved reminder back to a programme in a guide whose ids may have been handed out anew.
 * The record is filled once from a live programme; later lookups and the test for a hopeless
 * reminder both rest on the same comparison, so they agree on what counts as the same programme. A
 * record with only an id is compared by that id and is never declared hopeless.
 */
#include "StoredReminder.h"

#include "Program.h"
#include "Service.h"

namespace {

std::string serviceName(Program* program)
{
    Service* service = program ? program->getService() : nullptr;
    return service ? service->getName() : std::string();
}

}

StoredReminder StoredReminder::of(Program* program)
{
    StoredReminder stored;
    stored.contentId = std::to_string(program->getId());
    stored.service = serviceName(program);
    stored.start = program->getStartTimeT();
    stored.title = program->getTitle();
    return stored;
}

bool StoredReminder::matches(Program* program) const
{
    if (!program)
        return false;
    if (knowsOnlyTheId())
        return std::to_string(program->getId()) == contentId;
    if (program->getStartTimeT() != start || serviceName(program) != service)
        return false;
    const std::string guideTitle = program->getTitle();
    // A title missing on either side does not count against a match: a stored "News" still matches
    // an untitled entry with equal start and service.
    return title.empty() || guideTitle.empty() || guideTitle == title;
}

Program* StoredReminder::find(Program* withTheId, const std::vector<Program*>& programs) const
{
    if (matches(withTheId))
        return withTheId;
    if (knowsOnlyTheId())
        return nullptr;
    for (Program* program : programs) {
        if (matches(program))
            return program;
    }
    return nullptr;
}

const char* StoredReminder::gone(const std::vector<Program*>& programs, const std::vector<Service*>& services,
                                 std::time_t now) const
{
    if (knowsOnlyTheId())
        return nullptr;
    if (start <= now)
        return "its start has passed";
    // A programme without a known service: only its start decides.
    if (service.empty())
        return nullptr;
    bool serviceThere = false;
    for (Service* candidate : services)
        serviceThere = serviceThere || (candidate && candidate->getName() == service);
    if (!serviceThere)
        return "its channel is no longer there";
    for (Program* program : programs) {
        // The interval is half-open: for a stored start of 1000, a programme from 900 to 1100
        // covers it, one from 900 to 1000 does not. A gap in the guide therefore gives no reason.
        if (serviceName(program) == service && program->getStartTimeT() <= start && start < program->getEndTimeT() &&
            !matches(program))
            return "the guide shows another programme at its time";
    }
    return nullptr;
}
