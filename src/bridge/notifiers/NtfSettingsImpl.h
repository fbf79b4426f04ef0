#pragma once

#include "NtfSettings.h"

class NtfSettingsImpl : public NtfSettings {
public:
    void setOptionGroupHandler(UIOptionGroupHandler* handler) override { _optionGroupHandler = handler; }
    // Null until the engine handler sets the registry while loading.
    UIOptionGroupHandler* getOptionGroupHandler() override { return _optionGroupHandler; }
    void saveSettings() override { emit signal_saveSettings(); }

private:
    UIOptionGroupHandler* _optionGroupHandler = nullptr;
};
