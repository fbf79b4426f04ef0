#pragma once

#include <string>
#include <vector>

#include "Option.h"

class CeMutex;

// An option holding other options (not owned), in insertion order. Its list
// is guarded by its own mutex.
class OptionGroup : public Option {
public:
    OptionGroup();
    virtual ~OptionGroup();

    bool isOptionGroup() override;
    using Option::init;
    // An option of type OPTIONGROUP, category 0, not disabled.
    virtual void init(std::string ownerId, std::string id, std::string description);
    // Sets the option's owner id to this group's id and appends it, once.
    virtual void addOption(Option* option);
    virtual void removeOption(Option* option);
    // The member list; callers iterate it without the lock.
    virtual std::vector<Option*>* getOptions();
    // The first listed option with that id; null when none.
    virtual Option* getOption(std::string id);

protected:
    std::vector<Option*> _options;
    CeMutex* _mutex;
};
