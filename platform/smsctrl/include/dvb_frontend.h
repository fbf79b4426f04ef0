// The kernel side of a DVB adapter, as the library's DVB back-end uses it:
// the frontend (tune, status, figures), the demultiplexer filter that sends
// every packet to the DVR device, and the DVR device with its buffer. Tests
// put a script in the kernel's place (setFrontendOpener, setDvrOpener) or
// answer the kernel frontend's ioctl calls themselves (kernelFrontend).
#pragma once

#include <cstddef>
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
    uint32_t status = 0; // FE_HAS_* bits, FE_TIMEDOUT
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

// The kernel's ioctl, or a test's answers in its place.
using Ioctl = std::function<int(int fd, unsigned long request, void* argument)>;
int kernelIoctl(int fd, unsigned long request, void* argument);

// The kernel's frontend over descriptors already open: the frontend and the
// demultiplexer whose filter is set (both closed when it goes), its calls
// made through ioctl. Figures come from the statistics properties
// (DTV_STAT_CNR, DTV_STAT_SIGNAL_STRENGTH); a driver without them is asked
// the older calls (FE_READ_SNR, FE_READ_SIGNAL_STRENGTH), whose scale is
// taken as relative.
std::unique_ptr<Frontend> kernelFrontend(int frontend, int demux, std::string name, Ioctl ioctl);

// Opens an adapter's DVR device for reading without blocking and asks for a
// kernel buffer of bufferBytes (DMX_SET_BUFFER_SIZE); -1 with errno when it
// cannot be opened. A driver that refuses the size keeps its own (logged).
using DvrOpener = std::function<int(const std::string& path, size_t bufferBytes)>;
int openKernelDvr(const std::string& path, size_t bufferBytes, const Ioctl& ioctl = kernelIoctl);
// Null: the kernel's again.
void setDvrOpener(DvrOpener opener);

}
