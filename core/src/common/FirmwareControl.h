#pragma once

#include <string>

// Reads and replaces a device's firmware, opened through
// Device::openFirmwareControl; results come to its FirmwareControlListener.
class FirmwareControl {
public:
    explicit FirmwareControl(void* device);
    ~FirmwareControl();

    bool getVersion();
    bool upload(std::string path);

    FirmwareControl(const FirmwareControl&) = delete;
    FirmwareControl& operator=(const FirmwareControl&) = delete;

private:
    void* _device;
};
