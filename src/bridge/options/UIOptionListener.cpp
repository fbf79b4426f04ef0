/*
 * Passes a change of the wrapped option on as its wrapper's signal and ignores other options.
 */
#include "UIOptionListener.h"

#include "UIOption.h"

void UIOptionListener::optionChanged(Option* option)
{
    if (_owner && option && option == _owner->getOption())
        emit _owner->signal_optionChanged(_owner);
}
