#pragma once

#include "velk_provider.h"

// A middleware provider as the plug-in holds it: a copy of its record, which
// mounting fills with the provider's data. The recorder keeps a pointer to
// the record, so the plug-in keeps the object until it closes.
class BroadcastProvider {
public:
    explicit BroadcastProvider(const velk_provider& record) : _record(record) {}

    bool mount() { return velk_provider_mount(&_record) == VELK_OK; }
    bool unmount() { return velk_provider_unmount(&_record) == VELK_OK; }
    bool activate() { return velk_provider_activate(&_record) == VELK_OK; }
    bool deactivate() { return velk_provider_deactivate(&_record) == VELK_OK; }
    bool isMounted() const { return _record.data != nullptr; }
    // The record that velk_services_get and the recorder take.
    velk_provider* getProviderData() { return &_record; }

    BroadcastProvider(const BroadcastProvider&) = delete;
    BroadcastProvider& operator=(const BroadcastProvider&) = delete;

private:
    velk_provider _record;
};
