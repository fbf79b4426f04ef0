#pragma once

class Option;

// Told of a value change on the thread that changed it; the option holds the
// new value already.
class OptionListener {
public:
    OptionListener() {}
    virtual ~OptionListener() {}
    virtual void optionChanged(Option* option) = 0;
};
