#pragma once

#include "OptionListener.h"

class UIOption;

// Tells its wrapper of a change of the option it wraps, on the thread that
// changed the value (the GUI changes its own options only on its thread).
class UIOptionListener : public OptionListener {
public:
    explicit UIOptionListener(UIOption* owner) : _owner(owner) {}
    void optionChanged(Option* option) override;

private:
    UIOption* _owner;
};
