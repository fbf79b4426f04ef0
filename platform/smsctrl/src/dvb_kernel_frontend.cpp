// The ioctl calls of the DVB back-end, kept small and apart from its logic:
// nothing here can be tried without a stick.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/dvb/dmx.h>
#include <linux/dvb/frontend.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "dvb_frontend.h"
#include "ruda_debug.h"

namespace dvb {

namespace {

constexpr uint32_t kBandwidthHz = 6000000;
// Every layer of the channel (A, B and C).
constexpr uint32_t kAllLayers = 7;
// The demultiplexer's PID that stands for every packet of the stream.
constexpr uint16_t kEveryPid = 0x2000;

// Zeroing the struct first keeps its reserved fields clear, so the kernel sees only the command
// and its value.
dtv_property property(uint32_t command, uint32_t value)
{
    dtv_property p{};
    p.cmd = command;
    p.u.data = value;
    return p;
}

// The figure of the whole channel: the first statistic (the others are per layer).
Measure wholeChannel(const dtv_property& p)
{
    // Without a statistic the default Measure goes back; its scale 0 is FE_SCALE_NOT_AVAILABLE,
    // which makes read() try the older call.
    if (p.u.st.len == 0)
        return {};
    dtv_stats first = p.u.st.stat[0];
    // Decibel figures are signed: an svalue of -1500 means -1.5 dB.
    if (first.scale == FE_SCALE_DECIBEL)
        return {first.scale, static_cast<int64_t>(first.svalue)};
    // Other scales use the unsigned member; the cap keeps a value above INT64_MAX from turning
    // negative.
    return {first.scale, static_cast<int64_t>(std::min<uint64_t>(first.uvalue, INT64_MAX))};
}

// Reads errno, so call it straight after the failing call, before a close can change it.
std::string failure(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// The older calls' figures (16 bits each), whose scale each driver chose:
// taken as relative, as the statistics properties would say.
Measure olderFigure(const Ioctl& ioctl, int frontend, unsigned long request)
{
    uint16_t value = 0;
    if (ioctl(frontend, request, &value) != 0)
        return {};
    return {FE_SCALE_RELATIVE, value};
}

// Owns both descriptors from construction on, so whoever passed them in must not close them.
// Frontend requests go through m_ioctl, but the destructor closes the descriptors directly.
class KernelFrontend : public Frontend {
public:
    KernelFrontend(int frontend, int demux, std::string name, Ioctl ioctl)
        : m_frontend(frontend), m_demux(demux), m_name(std::move(name)), m_ioctl(std::move(ioctl))
    {
    }
    // Closing the demultiplexer ends its filter.
    ~KernelFrontend() override
    {
        close(m_demux);
        close(m_frontend);
    }

    std::string name() const override { return m_name; }

    // Sends the whole set in one call, which the kernel works through in array order: DTV_CLEAR
    // comes first because it wipes what was set before it, DTV_TUNE last because it starts tuning
    // with what was gathered. True means only that the request was accepted; whether the channel
    // locks shows later in the status from read().
    bool tune(uint32_t frequency) override
    {
        // The cleared cache leaves every other parameter automatic.
        dtv_property properties[] = {
            property(DTV_CLEAR, 0),
            property(DTV_DELIVERY_SYSTEM, SYS_ISDBT),
            property(DTV_FREQUENCY, frequency),
            property(DTV_BANDWIDTH_HZ, kBandwidthHz),
            property(DTV_INVERSION, INVERSION_AUTO),
            property(DTV_TRANSMISSION_MODE, TRANSMISSION_MODE_AUTO),
            property(DTV_GUARD_INTERVAL, GUARD_INTERVAL_AUTO),
            property(DTV_ISDBT_LAYER_ENABLED, kAllLayers),
            property(DTV_TUNE, 0),
        };
        dtv_properties list{static_cast<uint32_t>(std::size(properties)), properties};
        return m_ioctl(m_frontend, FE_SET_PROPERTY, &list) == 0;
    }

    // Fails only when the status cannot be read, and then leaves reading untouched. A missing
    // figure is no failure; it stays marked as not available.
    bool read(Reading& reading) override
    {
        fe_status_t status{};
        if (m_ioctl(m_frontend, FE_READ_STATUS, &status) != 0)
            return false;
        reading = Reading{};
        reading.status = status;
        dtv_property figures[] = {property(DTV_STAT_CNR, 0), property(DTV_STAT_SIGNAL_STRENGTH, 0)};
        dtv_properties list{2, figures};
        // If this call fails, both figures keep the empty scale from the reset above. Each then
        // falls back on its own: with a strength but no carrier-to-noise figure, only FE_READ_SNR
        // is asked.
        if (m_ioctl(m_frontend, FE_GET_PROPERTY, &list) == 0) {
            reading.cnr = wholeChannel(figures[0]);
            reading.strength = wholeChannel(figures[1]);
        }
        // Drivers without the statistics properties (or without a figure in
        // them) may still answer the older calls.
        if (reading.cnr.scale == FE_SCALE_NOT_AVAILABLE)
            reading.cnr = olderFigure(m_ioctl, m_frontend, FE_READ_SNR);
        if (reading.strength.scale == FE_SCALE_NOT_AVAILABLE)
            reading.strength = olderFigure(m_ioctl, m_frontend, FE_READ_SIGNAL_STRENGTH);
        return true;
    }

private:
    int m_frontend;
    int m_demux;
    std::string m_name;
    Ioctl m_ioctl;
};

// The kernel lists the supported delivery systems one byte each, with len telling how many are
// filled. A failed query counts as no ISDB-T.
bool receivesIsdbt(int frontend)
{
    dtv_property systems = property(DTV_ENUM_DELSYS, 0);
    dtv_properties list{1, &systems};
    if (ioctl(frontend, FE_GET_PROPERTY, &list) != 0)
        return false;
    // The cap keeps the search inside the array whatever length is reported.
    uint32_t count = std::min<uint32_t>(systems.u.buffer.len, sizeof systems.u.buffer.data);
    return std::find(systems.u.buffer.data, systems.u.buffer.data + count, SYS_ISDBT) !=
           systems.u.buffer.data + count;
}

}

// Each failing step writes its reason before closing what was opened so far, so that the text
// still reports the failed call's errno. On success the returned object owns both descriptors.
std::unique_ptr<Frontend> openKernelFrontend(const std::string& adapter, std::string& why)
{
    // Tuning needs write access; a frontend opened read-only can only be queried.
    int frontend = open((adapter + "/frontend0").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (frontend < 0) {
        why = failure("cannot open frontend0");
        return nullptr;
    }
    dvb_frontend_info info{};
    if (ioctl(frontend, FE_GET_INFO, &info) != 0) {
        why = failure("frontend0 is no DVB frontend");
        close(frontend);
        return nullptr;
    }
    // The bounded length also copes with a name that fills the array without a terminating zero.
    std::string name(info.name, strnlen(info.name, sizeof info.name));
    if (!receivesIsdbt(frontend)) {
        why = "\"" + name + "\" does not receive ISDB-T";
        close(frontend);
        return nullptr;
    }
    int demux = open((adapter + "/demux0").c_str(), O_RDWR | O_CLOEXEC);
    if (demux < 0) {
        why = failure("cannot open demux0");
        close(frontend);
        return nullptr;
    }
    // DMX_OUT_TS_TAP routes the packets to the adapter's DVR device, and DMX_IMMEDIATE_START sets
    // the filter going without a separate DMX_START.
    dmx_pes_filter_params filter{};
    filter.pid = kEveryPid;
    filter.input = DMX_IN_FRONTEND;
    filter.output = DMX_OUT_TS_TAP;
    filter.pes_type = DMX_PES_OTHER;
    filter.flags = DMX_IMMEDIATE_START;
    if (ioctl(demux, DMX_SET_PES_FILTER, &filter) != 0) {
        why = failure("demux0 refuses the filter of every packet");
        close(demux);
        close(frontend);
        return nullptr;
    }
    return kernelFrontend(frontend, demux, name, kernelIoctl);
}

// Gives the variadic system call a fixed signature that an Ioctl can hold.
int kernelIoctl(int fd, unsigned long request, void* argument)
{
    return ioctl(fd, request, argument);
}

std::unique_ptr<Frontend> kernelFrontend(int frontend, int demux, std::string name, Ioctl ioctl)
{
    return std::make_unique<KernelFrontend>(frontend, demux, std::move(name), std::move(ioctl));
}

// The caller owns the returned descriptor. Because it does not block, a read with no data waiting
// fails with EAGAIN.
int openKernelDvr(const std::string& path, size_t bufferBytes, const Ioctl& ioctl)
{
    int dvr = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (dvr < 0)
        return -1;
    // This request takes the size itself as its argument, not a pointer to it: 4096 bytes travel
    // as the pointer value 0x1000.
    if (ioctl(dvr, DMX_SET_BUFFER_SIZE, reinterpret_cast<void*>(static_cast<uintptr_t>(bufferBytes))) != 0)
        ruda_debug_log_category(RUDA_DEBUG_WARNING, "DVB adapter: %s keeps its own buffer (%zu bytes refused: %s)",
                                path.c_str(), bufferBytes, std::strerror(errno));
    return dvr;
}

}
