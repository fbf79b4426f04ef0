// The kernel side of a DVB adapter, as the library's DVB back-end uses it:
// the frontend (tune, status, figures) and the demultiplexer filter that
// sends every packet to the DVR device. The DVR device itself is read as a
// file. Tests put a script in the kernel's place (setFrontendOpener).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace dvb {

// One quality figure as the kernel gives it: scale FE_SCALE_DECIBEL (value in
// 0.001 dB), FE_SCALE_RELATIVE (0 to 65535) or FE_SCALE_NOT_AVAILABLE.
struct Measure {
    uint8_t scale = 0;
    int64_t value = 0;
};

struct Reading {
    uint32_t status = 0; // FE_HAS_* bits
    Measure cnr;         // carrier to noise
    Measure strength;    // signal strength
};

// The open frontend and demultiplexer of one adapter. Calls answer false on
// failure with errno set (ENODEV once the stick is gone).
class Frontend {
public:
    virtual ~Frontend() = default;
    // What the kernel calls the frontend.
    virtual std::string name() const = 0;
    // Starts tuning an ISDB-T channel: 6 MHz, every layer and parameter
    // found by the demodulator itself.
    virtual bool tune(uint32_t frequency) = 0;
    virtual bool read(Reading& reading) = 0;
};

// Opens "frontend0" and "demux0" of an adapter folder, checks that the
// frontend receives ISDB-T and starts the filter; null with the reason in
// `why` when any of it fails.
using FrontendOpener = std::function<std::unique_ptr<Frontend>(const std::string& adapter, std::string& why)>;

std::unique_ptr<Frontend> openKernelFrontend(const std::string& adapter, std::string& why);
// Null: the kernel's again.
void setFrontendOpener(FrontendOpener opener);

}
