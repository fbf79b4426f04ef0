/*
 * Keeps an ordered list of member options and ties each one to the group by writing the group's id
 * into its owner id. Adding, removing and finding run under the group's mutex, and members are not
 * deleted with the group.
 */
#include "OptionGroup.h"

#include <algorithm>

#include "CeMutex.h"

OptionGroup::OptionGroup()
    : _mutex(new CeMutex())
{
}

OptionGroup::~OptionGroup()
{
    delete _mutex;
}

bool OptionGroup::isOptionGroup()
{
    return true;
}

void OptionGroup::init(std::string ownerId, std::string id, std::string description)
{
    Option::init(OPTIONGROUP, OPTION_CATEGORY_NOCATEGORY, std::move(ownerId), std::move(id), std::move(description),
                 false);
}

void OptionGroup::addOption(Option* option)
{
    if (!option)
        return;
    CeMutexLocker lock(_mutex);
    if (std::find(_options.begin(), _options.end(), option) != _options.end())
        return;
    // Takes the id as it is now, so init() must come before the first addOption(); a later change
    // of the group's id does not reach its members.
    option->setOwnerId(getId());
    _options.push_back(option);
}

void OptionGroup::removeOption(Option* option)
{
    CeMutexLocker lock(_mutex);
    auto found = std::find(_options.begin(), _options.end(), option);
    if (found != _options.end())
        _options.erase(found);
}

std::vector<Option*>* OptionGroup::getOptions()
{
    CeMutexLocker lock(_mutex);
    return &_options;
}

Option* OptionGroup::getOption(std::string id)
{
    CeMutexLocker lock(_mutex);
    // Looks at direct members only, not inside nested groups.
    for (Option* option : _options) {
        if (option->getId() == id)
            return option;
    }
    return nullptr;
}
