/*
 * Walks the engine's option groups and, in each one holding the nested parental-control group,
 * writes the age and then the enabled flag.
 */
#pragma once

#include "ContentEngine.h"
#include "OptionGroup.h"

// Sets the engine's parental-control options the way the settings page does.
inline void setParentalControl(ContentEngine* engine, bool enabled, int age)
{
    for (OptionGroup* group : *engine->getOptions()) {
        Option* parental = group->getOption("contentengine.option.parentalcontrol.id");
        // A group without this entry, or where it is a plain option, is passed over.
        if (!parental || !parental->isOptionGroup())
            continue;
        auto* options = static_cast<OptionGroup*>(parental);
        options->getOption("contentengine.option.parentalcontrol.age.id")->setValue(age);
        options->getOption("contentengine.option.parentalcontrol.enabled.id")->setValue(enabled);
    }
}
