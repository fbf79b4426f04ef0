/*
 * Builds a parental-control group from two options, a switch and an age, and passes their changes
 * on. One listener object is attached to both options; when either changes, it calls the group's
 * optionChanged, which tells the group's own listeners without looking at which option it was.
 */
#include "ParentalControlOption.h"

void ParentalControlOption::ParentalControlOptionListener::optionChanged(Option* option)
{
    _group->optionChanged(option);
}

ParentalControlOption::ParentalControlOption()
    : _listener(new ParentalControlOptionListener(this))
    , _enabled(nullptr)
    , _age(nullptr)
{
}

ParentalControlOption::~ParentalControlOption()
{
    // The options go first: both hold a pointer to _listener, so it has to outlive them.
    delete _enabled;
    delete _age;
    delete _listener;
}

void ParentalControlOption::init(std::string ownerId)
{
    if (_enabled)
        return;
    const std::string groupId = "contentengine.option.parentalcontrol.id";
    Option::init(OPTION_TYPE_PARENTAL_CONTROL, OPTION_CATEGORY_GENERAL, ownerId, groupId,
                 "contentengine.option.parentalcontrol.description", false);

    _enabled = new Option();
    _enabled->init(BOOLEAN, OPTION_CATEGORY_GENERAL, groupId, "contentengine.option.parentalcontrol.enabled.id",
                   "contentengine.option.parentalcontrol.enabled.description", false);
    // Set before the listener is attached, so this default is not reported as a change.
    _enabled->setValue(false);
    _enabled->addOptionListener(_listener);
    addOption(_enabled);

    _age = new Option();
    _age->init(OPTION_TYPE_NUMERIC_VALUE_WITH_MIN_MAX_STEP, OPTION_CATEGORY_GENERAL, groupId,
               "contentengine.option.parentalcontrol.age.id", "contentengine.option.parentalcontrol.age.description",
               false);
    _age->setValue(0);
    _age->addOptionListener(_listener);
    _age->setPossibleIntValuesList({1, 1, 21});
    addOption(_age);
}

void ParentalControlOption::optionChanged(Option*)
{
    tellListeners();
}
