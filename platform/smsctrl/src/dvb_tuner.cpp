// The DVB back-end: an adapter of the kernel's DVB interface behind the chip
// library's calls. Every call of the frontend runs on the control thread; the
// reading thread reads the DVR device into a queue and the data thread hands
// the bytes to the library's data callback (the demultiplexer), so that a
// slow moment of the demultiplexer does not leave the device unread. See
// dvb_frontend.h for the seam.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <linux/dvb/frontend.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "control_queue.h"
#include "delivery_gate.h"
#include "dvb_frontend.h"
#include "ruda_debug.h"
#include "sms_lite.h"
#include "tuner_backend.h"

namespace {

using Clock = std::chrono::steady_clock;

// The lock wait follows the frontend: a lock, or the frontend's own time-out
// (FE_TIMEDOUT), ends it; without a signal or carrier by kSignalWaitMs there
// is nothing to lock to; a signal that has not locked by kLockLimitMs will
// not. A lock after the driver's own wait (4 s) still lets the stream flow
// (the driver learns of it from the lock indication and the statistics).
constexpr int kSignalWaitMs = 1500;
constexpr int kLockLimitMs = 10000;
constexpr int kLockPollMs = 50;
// How often the adapter's folder is looked at for a stick pulled out or
// plugged in again.
constexpr int kPresencePollMs = 300;
// The pause before the DVR device is opened again after an error.
constexpr int kReopenPauseMs = 100;
constexpr size_t kReadSize = 188 * 128;
// The DVR device's buffer, and the queue after it: over 2 s of a full
// multiplex at 23 Mbit/s (the kernel's default holds about 0.65 s).
constexpr size_t kDvrBufferBytes = 188 * 32768;
constexpr size_t kQueueBytes = kDvrBufferBytes;
constexpr size_t kSpareBuffers = 64;
constexpr uint32_t kBandwidthMhz = 6;
// Without a figure from the kernel, a lock counts as a good signal (a
// quality of 100), so that the driver does not take the stream for lost.
constexpr int32_t kAssumedSnr = 20;
// The relative scale (0 to 65535) spread over the signal-to-noise ratios
// between no picture and a perfect one.
constexpr int64_t kRelativeFullScaleDb = 30;
constexpr int64_t kRelativeFullScale = 65535;

Clock::duration scaled(int milliseconds)
{
    return std::chrono::microseconds(static_cast<int64_t>(milliseconds * 1000.0 * layerTimeScale()));
}

std::mutex g_openerMutex;
dvb::FrontendOpener g_opener;
dvb::DvrOpener g_dvrOpener;

dvb::FrontendOpener opener()
{
    std::lock_guard<std::mutex> lock(g_openerMutex);
    if (g_opener)
        return g_opener;
    return dvb::openKernelFrontend;
}

dvb::DvrOpener dvrOpener()
{
    std::lock_guard<std::mutex> lock(g_openerMutex);
    if (g_dvrOpener)
        return g_dvrOpener;
    return [](const std::string& path, size_t bytes) { return dvb::openKernelDvr(path, bytes); };
}

// Decibels from thousandths, rounded, within what a record can hold sensibly.
int32_t decibels(int64_t thousandths)
{
    int64_t clamped = std::clamp<int64_t>(thousandths, -1000000, 1000000);
    return static_cast<int32_t>((clamped + (clamped < 0 ? -500 : 500)) / 1000);
}

int32_t snrOf(const dvb::Measure& cnr, bool locked)
{
    switch (cnr.scale) {
    case FE_SCALE_DECIBEL:
        return decibels(cnr.value);
    case FE_SCALE_RELATIVE:
        return static_cast<int32_t>(std::clamp<int64_t>(cnr.value, 0, kRelativeFullScale) * kRelativeFullScaleDb /
                                    kRelativeFullScale);
    default:
        return locked ? kAssumedSnr : 0;
    }
}

// The kernel's reading as the chip's statistics record.
SmsLiteStatistics statisticsOf(const dvb::Reading& reading, uint32_t frequency)
{
    SmsLiteStatistics figures{};
    bool locked = reading.status & FE_HAS_LOCK;
    figures.rf_locked = reading.status & FE_HAS_SIGNAL ? 1 : 0;
    figures.demod_locked = locked ? 1 : 0;
    figures.snr = snrOf(reading.cnr, locked);
    // dBm when the kernel measures in decibels; a relative strength (the
    // older calls always are) as a percentage of its scale.
    if (reading.strength.scale == FE_SCALE_DECIBEL)
        figures.in_band_power = decibels(reading.strength.value);
    if (reading.strength.scale == FE_SCALE_RELATIVE)
        figures.strength_percent = static_cast<int32_t>(
            (std::clamp<int64_t>(reading.strength.value, 0, kRelativeFullScale) * 100 + kRelativeFullScale / 2) /
            kRelativeFullScale);
    figures.frequency = frequency;
    figures.bandwidth_mhz = kBandwidthMhz;
    return figures;
}

// The adapter folder the setting names, or nothing.
std::string namedAdapter()
{
    const char* named = std::getenv("ORVIK_DVB_ADAPTER");
    return named ? named : "";
}

// The adapter folders to try, in order: the one the setting names, else
// every "adapterN" under the root by number.
std::vector<std::string> candidateAdapters()
{
    std::string named = namedAdapter();
    if (!named.empty())
        return {named};
    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dvbAdapterRoot(), error)) {
        std::string name = entry.path().filename().string();
        const std::string prefix = "adapter";
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            !std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                         [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        found.emplace_back(std::strtoul(name.c_str() + prefix.size(), nullptr, 10), entry.path().string());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& adapter : found)
        paths.push_back(std::move(adapter.second));
    return paths;
}

bool hasFrontend(const std::string& adapter)
{
    std::error_code error;
    return std::filesystem::exists(adapter + "/frontend0", error);
}

class DvbTuner : public TunerBackend {
public:
    int start(const SmsLiteInitParams& params, const SmsAdrPersonalitiesApi*) override
    {
        // The kernel has chosen the stick's driver and firmware: the
        // personalities are not asked.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_started)
            return 1;
        if (!openAdapter())
            return 2;
        m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wake < 0) {
            ruda_debug_log("DVB adapter: no event descriptor for the data thread: %s", std::strerror(errno));
            m_frontend.reset();
            return 3;
        }
        m_data = params.data_callback;
        m_started = true;
        m_stopping = false;
        m_locked = false;
        m_tuned = 0;
        m_dvrPath = m_adapter + "/dvr0";
        m_dropped = 0;
        m_controls.start(params.ctrl_callback);
        m_readThread = std::thread([this] { runReader(); });
        m_dataThread = std::thread([this] { runDelivery(); });
        m_controls.post(Clock::now(), SMS_LITE_DEVICE_ARRIVED, 0);
        watchPresenceLater();
        return 0;
    }

    int stop() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_started)
                return 0;
            m_stopping = true;
            m_dataChanged.notify_all();
            m_queueChanged.notify_all();
        }
        wakeData();
        m_controls.stop();
        m_readThread.join();
        m_dataThread.join();
        std::lock_guard<std::mutex> lock(m_mutex);
        emptyQueue();
        close(m_wake);
        m_wake = -1;
        m_frontend.reset();
        m_adapter.clear();
        m_dvrPath.clear();
        m_started = false;
        m_locked = false;
        return 0;
    }

    int tune(uint32_t frequency) override
    {
        // No block taken from the queue before this tune reaches the library after it.
        std::unique_lock<std::mutex> handOvers = m_gate.retune();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_gate.advance();
        if (!m_started)
            return 1;
        uint64_t generation = ++m_generation;
        m_locked = false; // what the DVR device and the queue still hold belong to the last channel
        emptyQueue();
        m_tuned = frequency;
        m_controls.post(Clock::now(), SMS_LITE_TUNE_REPLY, 0,
                        [this, frequency, generation](std::vector<uint8_t>&, uint32_t&, uint32_t& status) {
                            status = startTune(frequency, generation) ? 0 : 1;
                        });
        return 0;
    }

    int statistics() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started)
            return 1;
        uint64_t generation = m_generation;
        m_controls.post(Clock::now(), SMS_LITE_STATISTICS_REPLY, 0,
                        [this, generation](std::vector<uint8_t>& data, uint32_t&, uint32_t&) {
                            dvb::Reading reading;
                            if (!readFrontend(reading))
                                reading = dvb::Reading{};
                            else if (reading.status & FE_HAS_LOCK)
                                markLocked(generation);
                            SmsLiteStatistics figures = statisticsOf(reading, m_tuned);
                            data.resize(sizeof figures);
                            std::memcpy(data.data(), &figures, sizeof figures);
                        });
        return 0;
    }

private:
    // Control thread (or start, before it runs): the first candidate adapter
    // whose frontend opens and receives ISDB-T. Each reason to pass over an
    // adapter is logged once.
    bool openAdapter()
    {
        dvb::FrontendOpener open = opener();
        bool named = !namedAdapter().empty();
        for (const std::string& adapter : candidateAdapters()) {
            std::string why;
            std::unique_ptr<dvb::Frontend> frontend;
            if (hasFrontend(adapter))
                frontend = open(adapter, why);
            else if (named)
                why = "no frontend0 (ORVIK_DVB_ADAPTER names it)";
            else
                continue; // a folder without frontend: a stick on its way in or out
            if (!frontend) {
                reportOnce(adapter + ": " + why);
                continue;
            }
            ruda_debug_log_category(RUDA_DEBUG_INFO, "DVB adapter %s: \"%s\"", adapter.c_str(),
                                    frontend->name().c_str());
            m_frontend = std::move(frontend);
            m_adapter = adapter;
            m_frontendGone = false;
            return true;
        }
        return false;
    }

    void reportOnce(const std::string& line)
    {
        if (m_reported.insert(line).second)
            ruda_debug_log_category(RUDA_DEBUG_WARNING, "DVB adapter %s", line.c_str());
    }

    // Control thread.
    bool readFrontend(dvb::Reading& reading)
    {
        if (!m_frontend)
            return false;
        if (m_frontend->read(reading))
            return true;
        noteFailure("reading the frontend's status");
        return false;
    }

    // Control thread: a call of the frontend failed; a stick that is gone
    // is reported by the next look at the folder (and logged once).
    void noteFailure(const char* what)
    {
        int error = errno;
        if (m_frontendGone)
            return;
        m_frontendGone = error == ENODEV;
        ruda_debug_log("DVB adapter %s: %s failed: %s", m_adapter.c_str(), what, std::strerror(error));
    }

    // Control thread: the tune request, then the lock watch. False when the
    // frontend is gone or refuses the tune.
    bool startTune(uint32_t frequency, uint64_t generation)
    {
        if (!m_frontend)
            return false;
        if (!m_frontend->tune(frequency)) {
            noteFailure(("tuning " + std::to_string(frequency) + " Hz").c_str());
            return false;
        }
        watchLock(generation, Clock::now());
        return true;
    }

    void watchLock(uint64_t generation, Clock::time_point tuned)
    {
        m_controls.post(Clock::now() + scaled(kLockPollMs), ControlQueue::kNoIndication, 0,
                        [this, generation, tuned](std::vector<uint8_t>&, uint32_t& code, uint32_t&) {
                            code = checkLock(generation, tuned);
                        });
    }

    // Control thread: lock; no lock when the frontend gave up, found no
    // signal to lock to, or the stick is gone; else another look later.
    // Nothing once a later tune took over.
    uint32_t checkLock(uint64_t generation, Clock::time_point tuned)
    {
        if (generation != m_generation)
            return ControlQueue::kNoIndication;
        dvb::Reading reading;
        bool read = readFrontend(reading);
        if (read && (reading.status & FE_HAS_LOCK) && markLocked(generation))
            return SMS_LITE_LOCK;
        if (!m_frontend || m_frontendGone || (read && (reading.status & FE_TIMEDOUT)))
            return SMS_LITE_NO_LOCK;
        auto waited = Clock::now() - tuned;
        bool signal = reading.status & (FE_HAS_SIGNAL | FE_HAS_CARRIER);
        if (waited >= scaled(kLockLimitMs) || (!signal && waited >= scaled(kSignalWaitMs)))
            return SMS_LITE_NO_LOCK;
        watchLock(generation, tuned);
        return ControlQueue::kNoIndication;
    }

    // Bytes flow once the tune has locked; a lock after the driver's wait
    // (seen in statistics) lets them flow too.
    bool markLocked(uint64_t generation)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (generation != m_generation)
            return false;
        m_locked = true;
        return true;
    }

    void watchPresenceLater()
    {
        m_controls.post(Clock::now() + scaled(kPresencePollMs), ControlQueue::kNoIndication, 0,
                        [this](std::vector<uint8_t>&, uint32_t& code, uint32_t&) {
                            code = watchPresence();
                            watchPresenceLater();
                        });
    }

    // Control thread: the stick pulled out or plugged in again.
    uint32_t watchPresence()
    {
        if (m_frontend && (m_frontendGone || !hasFrontend(m_adapter))) {
            ruda_debug_log_category(RUDA_DEBUG_INFO, "DVB adapter %s was removed", m_adapter.c_str());
            m_frontend.reset();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_dvrPath.clear();
                m_locked = false;
            }
            wakeData();
            return SMS_LITE_DEVICE_REMOVED;
        }
        if (!m_frontend && openAdapter()) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_dvrPath = m_adapter + "/dvr0";
            }
            wakeData();
            return SMS_LITE_DEVICE_ARRIVED;
        }
        return ControlQueue::kNoIndication;
    }

    void wakeData()
    {
        uint64_t one = 1;
        if (m_wake >= 0 && write(m_wake, &one, sizeof one) < 0 && errno != EAGAIN)
            ruda_debug_log("DVB adapter: cannot wake the data thread: %s", std::strerror(errno));
    }

    // The reading thread: reads the DVR device of the adapter in use into
    // the queue once the tune has locked (what it held of the last channel
    // is dropped); the data thread hands it on.
    void runReader()
    {
        dvb::DvrOpener openDvr = dvrOpener();
        int dvr = -1;
        std::string opened;
        bool openFailureLogged = false;
        uint64_t overflows = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stopping) {
            if (dvr >= 0 && opened != m_dvrPath) {
                close(dvr);
                dvr = -1;
            }
            if (dvr < 0 && !m_dvrPath.empty()) {
                opened = m_dvrPath;
                lock.unlock();
                dvr = openDvr(opened, kDvrBufferBytes);
                int error = errno;
                lock.lock();
                if (dvr < 0 && !openFailureLogged) {
                    ruda_debug_log("DVB adapter: cannot open %s: %s", opened.c_str(), std::strerror(error));
                    openFailureLogged = true;
                }
                openFailureLogged = openFailureLogged && dvr < 0;
            }
            if (dvr < 0) {
                m_dataChanged.wait_for(lock, scaled(m_dvrPath.empty() ? kPresencePollMs : kReopenPauseMs));
                continue;
            }
            std::vector<uint8_t> buffer = spareBuffer();
            uint64_t generation = m_generation;
            lock.unlock();
            ssize_t count = readSome(dvr, buffer);
            int error = errno;
            lock.lock();
            // Bytes read while a tune began belong to the last channel.
            if (count > 0 && m_locked && generation == m_generation) {
                buffer.resize(static_cast<size_t>(count));
                queue(std::move(buffer));
            } else {
                m_spare.push_back(std::move(buffer));
            }
            if (count == 0) {
                // The end of the file: a writer of a FIFO has gone; the next one finds it open again.
                close(dvr);
                dvr = -1;
            } else if (count < 0 && error == EOVERFLOW) {
                if (overflows++ == 0)
                    ruda_debug_log("DVB adapter: %s overflowed: the stream was not read fast enough and lost packets",
                                   opened.c_str());
            } else if (count < 0 && error != EAGAIN) {
                ruda_debug_log("DVB adapter: reading %s failed: %s", opened.c_str(), std::strerror(error));
                close(dvr);
                dvr = -1;
                m_dataChanged.wait_for(lock, scaled(kReopenPauseMs));
            }
        }
        if (dvr >= 0)
            close(dvr);
    }

    // Reading thread, lock held: a buffer of a read's size, reused.
    std::vector<uint8_t> spareBuffer()
    {
        std::vector<uint8_t> buffer;
        if (!m_spare.empty()) {
            buffer = std::move(m_spare.back());
            m_spare.pop_back();
        }
        buffer.resize(kReadSize);
        return buffer;
    }

    // Reading thread, lock held: bytes for the data thread. When it fell
    // more than the queue behind, the newest bytes are dropped (logged once
    // per start), as the device itself would.
    void queue(std::vector<uint8_t>&& bytes)
    {
        if (m_queuedBytes + bytes.size() > kQueueBytes) {
            if (m_dropped++ == 0)
                ruda_debug_log("DVB adapter: the demultiplexer fell %zu bytes behind; the stream lost packets",
                               m_queuedBytes);
            m_spare.push_back(std::move(bytes));
            return;
        }
        m_queuedBytes += bytes.size();
        m_queue.push_back(std::move(bytes));
        m_queueChanged.notify_one();
    }

    // Lock held: forgets what waits in the queue (a new tune).
    void emptyQueue()
    {
        for (std::vector<uint8_t>& bytes : m_queue)
            m_spare.push_back(std::move(bytes));
        m_queue.clear();
        m_queuedBytes = 0;
    }

    // The data thread: hands the queued bytes to the library's data callback.
    void runDelivery()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stopping) {
            m_queueChanged.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                break;
            std::vector<uint8_t> bytes = std::move(m_queue.front());
            m_queue.pop_front();
            m_queuedBytes -= bytes.size();
            const uint64_t stamp = m_gate.stamp();
            SmsLiteDataCallback callback = m_data;
            lock.unlock();
            m_gate.handOver(stamp, callback, bytes.data(), static_cast<uint32_t>(bytes.size()));
            lock.lock();
            if (m_spare.size() < kSpareBuffers)
                m_spare.push_back(std::move(bytes));
        }
    }

    // Waits for bytes or a wake-up: the count read, 0 at the end of the file,
    // -1 with errno on an error, and -1 with EAGAIN when nothing was read.
    ssize_t readSome(int dvr, std::vector<uint8_t>& buffer)
    {
        pollfd watched[2] = {{dvr, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            if (errno != EINTR)
                return -1;
            errno = EAGAIN;
            return -1;
        }
        if (watched[1].revents & POLLIN) {
            uint64_t count = 0;
            if (::read(m_wake, &count, sizeof count) < 0 && errno != EAGAIN)
                return -1;
        }
        if (!(watched[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            errno = EAGAIN;
            return -1;
        }
        ssize_t count = ::read(dvr, buffer.data(), buffer.size());
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
            errno = EAGAIN;
            return -1;
        }
        return count;
    }

    std::mutex m_mutex;
    bool m_started = false;
    bool m_stopping = false;
    SmsLiteDataCallback m_data = nullptr;
    DeliveryGate m_gate;
    ControlQueue m_controls;

    // Control thread only (and start and stop, while it does not run).
    std::unique_ptr<dvb::Frontend> m_frontend;
    std::string m_adapter;
    bool m_frontendGone = false;
    std::set<std::string> m_reported;

    // Under the lock (read alone where atomic).
    std::atomic<uint64_t> m_generation{0}; // of the latest tune
    std::atomic<bool> m_locked{false};
    std::atomic<uint32_t> m_tuned{0};
    std::string m_dvrPath; // empty while no stick is there
    std::condition_variable m_dataChanged;
    std::deque<std::vector<uint8_t>> m_queue; // read, for the data thread
    size_t m_queuedBytes = 0;
    std::vector<std::vector<uint8_t>> m_spare; // buffers to read into again
    uint64_t m_dropped = 0;
    std::condition_variable m_queueChanged;
    std::thread m_readThread;
    std::thread m_dataThread;
    int m_wake = -1;
};

DvbTuner& tuner()
{
    static DvbTuner* instance = new DvbTuner;
    return *instance;
}

}

TunerBackend& dvbTuner()
{
    return tuner();
}

namespace dvb {

void setFrontendOpener(FrontendOpener opener)
{
    std::lock_guard<std::mutex> lock(g_openerMutex);
    g_opener = std::move(opener);
}

void setDvrOpener(DvrOpener opener)
{
    std::lock_guard<std::mutex> lock(g_openerMutex);
    g_dvrOpener = std::move(opener);
}

}
