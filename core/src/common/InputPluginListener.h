#pragma once

#include <vector>

#include "PluginListener.h"

// The abstract inputs of an input device; the key-map files name them.
enum InputPluginEvent {
    INPUT_UP = 1,
    INPUT_DOWN,
    INPUT_LEFT,
    INPUT_RIGHT,
    INPUT_ACTION1,
    INPUT_ACTION2,
    INPUT_ACTION3,
    INPUT_ACTION4,
    INPUT_VOL_UP,
    INPUT_VOL_DOWN,
    INPUT_MUTE,
    INPUT_CH_UP,
    INPUT_CH_DOWN,
    INPUT_ENTER,
    INPUT_RETURN,
    INPUT_EXIT,
    INPUT_INFO,
    INPUT_ESG,
    INPUT_SETTINGS,
    INPUT_MENU,
    INPUT_PLAY,
    INPUT_STOP,
    INPUT_PAUSE,
    INPUT_FAST_FORWARD,
    INPUT_REWIND,
    INPUT_SKIP_FORWARD,
    INPUT_SKIP_BACKWARDS,
    INPUT_RECORD,
    INPUT_LEFT_TO_RIGHT,
    INPUT_RIGHT_TO_LEFT,
    INPUT_NUMERIC_0,
    INPUT_NUMERIC_1,
    INPUT_NUMERIC_2,
    INPUT_NUMERIC_3,
    INPUT_NUMERIC_4,
    INPUT_NUMERIC_5,
    INPUT_NUMERIC_6,
    INPUT_NUMERIC_7,
    INPUT_NUMERIC_8,
    INPUT_NUMERIC_9
};

// Receives batches of input events, on a thread of the plug-in's choosing.
class InputPluginListener : public PluginListener {
public:
    virtual void notifyInputEventReceived(Plugin* plugin, std::vector<InputPluginEvent> events) {}
};
