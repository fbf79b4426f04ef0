#pragma once

#include <ctime>
#include <string>
#include <vector>

class Program;
class Service;

// A reminder as "ce_db.dat" keeps it. The programme's id is only the
// plug-in's number of the moment: a guide rebuilt by a channel search may
// give it to another programme. What names the programme in any guide is
// its service, its start and, where the guide has one, its title.
struct StoredReminder {
    std::string contentId;
    std::string service;
    std::time_t start = 0;
    std::string title;

    // What the reminder of this programme stores.
    static StoredReminder of(Program* program);

    // A row written before the reminder kept its programme's details: only
    // its id is known.
    bool knowsOnlyTheId() const { return start == 0; }
    bool matches(Program* program) const;
    // The programme with the stored id when it is this reminder's, else the
    // first of the programmes that is; null when none is.
    Program* find(Program* withTheId, const std::vector<Program*>& programs) const;
    // Why the reminder can never fire, or null while its programme may still
    // come: its start has passed, its service is no longer there, or the
    // guide gives its time on that service to other programmes.
    const char* gone(const std::vector<Program*>& programs, const std::vector<Service*>& services,
                     std::time_t now) const;
};
