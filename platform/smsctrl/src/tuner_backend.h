// Inside the chip library stand-in: what answers its calls.
#pragma once

#include <cstdint>
#include <string>

#include "sms_lite.h"

// A back-end of the chip library: the virtual stick, or a DVB adapter of the
// kernel. The library starts one of them at a time.
class TunerBackend {
public:
    virtual ~TunerBackend() = default;
    // 0 when a stick answered: the callbacks then run on the back-end's
    // threads, beginning with the device's arrival.
    virtual int start(const SmsLiteInitParams& params, const SmsAdrPersonalitiesApi* personalities) = 0;
    // 0 when stopped (also when it was not running); no callback runs after
    // it returns.
    virtual int stop() = 0;
    // Answered by SMS_LITE_TUNE_REPLY, then SMS_LITE_LOCK or SMS_LITE_NO_LOCK.
    virtual int tune(uint32_t frequency) = 0;
    // Answered by SMS_LITE_STATISTICS_REPLY with a SmsLiteStatistics record.
    virtual int statistics() = 0;
};

// Both live for the whole process: a driver may still stop the library while
// the process ends.
TunerBackend& virtualStick();
TunerBackend& dvbTuner();

// The factor the library's waits are stretched by (tests shrink it).
double layerTimeScale();

// The folder searched for DVB adapters.
std::string dvbAdapterRoot();
