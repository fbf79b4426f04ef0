#pragma once

#include <string>

#include "OptionGroup.h"
#include "OptionListener.h"

// The parental-control settings: a switch and an age limit. A change of
// either is reported to the group's own listeners as a change of the group.
class ParentalControlOption : public OptionGroup {
public:
    class ParentalControlOptionListener : public OptionListener {
    public:
        explicit ParentalControlOptionListener(ParentalControlOption* group) : _group(group) {}
        virtual ~ParentalControlOptionListener() {}
        void optionChanged(Option* option) override;

    private:
        ParentalControlOption* _group;
    };

    ParentalControlOption();
    virtual ~ParentalControlOption();

    using OptionGroup::init;
    // Builds the group and its two options; once per group.
    virtual void init(std::string ownerId);
    virtual void optionChanged(Option* changed);

private:
    ParentalControlOptionListener* _listener;
    Option* _enabled;
    Option* _age;
};
