#pragma once

#include <string>

// Answers to a firmware control's requests, on the middleware's callback thread.
class FirmwareControlListener {
public:
    virtual ~FirmwareControlListener() {}
    virtual void notifyFirmwareVersion(std::string first, int value, std::string second) {}
    virtual void notifyFirmwareUploaded(bool success) {}
};
