// The virtual stick: plays transport-stream files (see sms_virtual_stick.h).
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control_queue.h"
#include "delivery_gate.h"
#include "ruda_debug.h"
#include "sms_lite.h"
#include "sms_tuner.h"
#include "sms_virtual_stick.h"
#include "transport_file.h"
#include "tuner_backend.h"

namespace {

using Clock = std::chrono::steady_clock;

// The stick presents itself as this USB device.
constexpr uint32_t kVendorId = 0x1D19;
constexpr uint32_t kProductId = 0x3101;
// How far from a file's frequency a tune still locks.
constexpr int64_t kLockRangeHz = 500000;
// What the stick takes to answer a tune, and then to lock.
constexpr auto kReplyDelay = std::chrono::milliseconds(2);
constexpr auto kLockDelay = std::chrono::milliseconds(20);
constexpr auto kStatisticsDelay = std::chrono::milliseconds(2);
constexpr size_t kChunk = 188 * 16;
// Blocks read ahead of their hand-over at most (a lag at full speed).
constexpr size_t kMaxBacklog = 4096;
// How often the data thread looks whether the played file is still there.
constexpr auto kSignalLook = std::chrono::milliseconds(300);
// How long the data thread waits before it reads a file again that could not be read.
constexpr auto kUnreadableWait = std::chrono::milliseconds(200);
// The rate of a file without PCR.
constexpr double kDefaultBitsPerSecond = 2000000;
constexpr int kDefaultSnr = 24;

std::string ownDirectory()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SmsLiteMsLibInit), &info) && info.dli_fname)
        return std::filesystem::path(info.dli_fname).parent_path().string();
    return ".";
}

// The sample multiplexes: beside the library in a build tree, in the data
// folder of an installation (ORVIK_INSTALLED_DATA_FROM_LIBRARY, relative to
// the installed libraries' folder, from cmake/OrvikInstall.cmake).
std::string defaultFolder()
{
    const std::filesystem::path own(ownDirectory());
    const std::filesystem::path installed =
        (own / ORVIK_INSTALLED_DATA_FROM_LIBRARY / "multiplexes").lexically_normal();
    std::error_code error;
    if (!std::filesystem::is_directory(own / "multiplexes", error) && std::filesystem::is_directory(installed, error))
        return installed.string();
    return (own / "multiplexes").string();
}

class VirtualStick : public TunerBackend {
public:
    // Settings.

    void reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_folderOverride.clear();
        m_reportedFolder.clear();
        m_presentOverride = -1;
        m_speedOverride = -1;
        m_snr = kDefaultSnr;
        m_silent = false;
        m_lag = Clock::duration{0};
    }

    void setFolder(const char* folder)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_folderOverride = folder ? folder : "";
    }

    void setPresent(bool present)
    {
        // A stick pulled out hands nothing over any more.
        std::unique_lock<std::mutex> handOvers;
        if (!present)
            handOvers = m_gate.retune();
        std::lock_guard<std::mutex> lock(m_mutex);
        bool was = isPresent();
        m_presentOverride = present ? 1 : 0;
        if (!m_started || was == present)
            return;
        if (!present)
            m_locked = false;
        queue(Clock::now(), present ? SMS_LITE_DEVICE_ARRIVED : SMS_LITE_DEVICE_REMOVED, 0, nullptr);
    }

    void setSpeed(double factor)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_speedOverride = std::max(0.0, factor);
        m_paceFrom = Clock::now();
        m_pacedBytes = 0;
        m_dataChanged.notify_all();
    }

    void setSnr(int snr)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_snr = snr;
    }

    void setLag(int milliseconds)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lag = std::chrono::milliseconds(std::max(0, milliseconds));
        m_dataChanged.notify_all();
    }

    void setSilent(bool silent)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_silent = silent;
    }

    uint64_t delivered() const { return m_delivered.load(); }

    // The library's calls.

    int start(const SmsLiteInitParams& params, const SmsAdrPersonalitiesApi* personalities) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_started)
            return 1;
        if (!isPresent())
            return 2; // no stick plugged in
        if (!personalities || !personalities->is_device_supported ||
            !personalities->is_device_supported(kVendorId, kProductId)) {
            ruda_debug_log("virtual stick: the driver does not support USB device %04X:%04X", kVendorId, kProductId);
            return 3;
        }
        char firmware[1024] = {};
        if (!personalities->get_firmware_path ||
            !personalities->get_firmware_path(kVendorId, kProductId, params.device_mode, firmware, sizeof firmware)) {
            ruda_debug_log("virtual stick: no firmware path for mode %u", params.device_mode);
            return 3;
        }
        ruda_debug_log_category(RUDA_DEBUG_INFO, "virtual stick: firmware %s", firmware);
        reportUnplayableFolder(folder());
        m_data = params.data_callback;
        m_started = true;
        m_stopping = false;
        m_locked = false;
        m_file = TransportFile{};
        m_reader.reset();
        m_delivered = 0;
        m_controls.start(params.ctrl_callback);
        m_dataThread = std::thread([this] { runData(); });
        queue(Clock::now(), SMS_LITE_DEVICE_ARRIVED, 0, nullptr);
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
        }
        m_controls.stop();
        m_dataThread.join();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started = false;
        m_locked = false;
        return 0;
    }

    int tune(uint32_t frequency) override
    {
        // What was read for the last tune and not handed over is dropped.
        std::unique_lock<std::mutex> handOvers = m_gate.retune();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_gate.advance();
        if (!m_started)
            return 1;
        if (!isPresent()) {
            queue(Clock::now() + kReplyDelay, SMS_LITE_TUNE_REPLY, 1, nullptr);
            return 0;
        }
        m_locked = false; // nothing flows while the tuner moves
        m_tuned = frequency;
        queue(Clock::now() + kReplyDelay, SMS_LITE_TUNE_REPLY, 0, nullptr);
        queue(Clock::now() + kLockDelay, SMS_LITE_LOCK, 0,
              [this, frequency](std::vector<uint8_t>&, uint32_t& code, uint32_t&) {
                  bool locked = lockOn(frequency);
                  code = locked ? SMS_LITE_LOCK : SMS_LITE_NO_LOCK;
                  std::lock_guard<std::mutex> relock(m_mutex);
                  if (m_silent)
                      code = ControlQueue::kNoIndication;
              });
        return 0;
    }

    int statistics() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started)
            return 1;
        queue(Clock::now() + kStatisticsDelay, SMS_LITE_STATISTICS_REPLY, 0,
              [this](std::vector<uint8_t>& data, uint32_t&, uint32_t&) {
                  std::lock_guard<std::mutex> relock(m_mutex);
                  SmsLiteStatistics figures{};
                  figures.rf_locked = m_locked ? 1 : 0;
                  figures.demod_locked = m_locked ? 1 : 0;
                  figures.snr = m_locked ? m_snr : 0;
                  figures.in_band_power = m_locked ? -55 : -95;
                  figures.frequency = m_tuned;
                  figures.bandwidth_mhz = 6;
                  data.resize(sizeof figures);
                  std::memcpy(data.data(), &figures, sizeof figures);
              });
        return 0;
    }

private:
    // Called with the lock held.
    bool isPresent() const
    {
        if (m_presentOverride >= 0)
            return m_presentOverride == 1;
        const char* setting = std::getenv("ORVIK_VIRTUAL_STICK");
        return !(setting && std::strcmp(setting, "absent") == 0);
    }

    std::string folder() const
    {
        if (!m_folderOverride.empty())
            return m_folderOverride;
        const char* setting = std::getenv("ORVIK_VIRTUAL_STICK_DIR");
        return setting && *setting ? setting : defaultFolder();
    }

    double speed() const
    {
        if (m_speedOverride >= 0)
            return m_speedOverride;
        const char* setting = std::getenv("ORVIK_VIRTUAL_STICK_SPEED");
        // Read as written ("0.5"), not by the locale's decimal mark, which a
        // Qt program sets from the user's (a comma in Portuguese).
        double factor = 1.0;
        if (setting && *setting)
            std::from_chars(setting, setting + std::strlen(setting), factor);
        return std::max(0.0, factor);
    }

    void queue(Clock::time_point due, uint32_t code, uint32_t status, ControlQueue::Prepare prepare)
    {
        m_controls.post(due, code, status, std::move(prepare));
    }

    // The centre frequency a multiplex file is named by ("473142857.ts").
    static bool frequencyOfName(const std::string& name, long long* hz)
    {
        if (name.size() < 4 || name.compare(name.size() - 3, 3, ".ts") != 0)
            return false;
        char* end = nullptr;
        *hz = std::strtoll(name.c_str(), &end, 10);
        return end != name.c_str() && std::strcmp(end, ".ts") == 0;
    }

    // A stick that can lock on nothing says so once per folder, at its start:
    // otherwise a scan only ends empty. Called with the lock held.
    void reportUnplayableFolder(const std::string& dir)
    {
        if (dir == m_reportedFolder)
            return;
        m_reportedFolder = dir;
        std::error_code error;
        if (!std::filesystem::is_directory(dir, error)) {
            ruda_debug_log("virtual stick: no folder %s, so no frequency will lock (ORVIK_VIRTUAL_STICK_DIR names "
                           "the folder of the multiplexes)",
                           dir.c_str());
            return;
        }
        for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
            long long hz = 0;
            if (frequencyOfName(entry.path().filename().string(), &hz) && entry.is_regular_file(error))
                return;
        }
        ruda_debug_log("virtual stick: %s holds no \"<frequency in Hz>.ts\" file, so no frequency will lock",
                       dir.c_str());
    }

    // The file of the multiplex on that frequency, if there is one.
    std::string fileFor(uint32_t frequency, const std::string& dir)
    {
        std::error_code error;
        std::string best;
        int64_t bestDistance = kLockRangeHz + 1;
        for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
            long long hz = 0;
            if (!frequencyOfName(entry.path().filename().string(), &hz) || !entry.is_regular_file(error))
                continue;
            int64_t distance = std::llabs(hz - static_cast<long long>(frequency));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = entry.path().string();
            }
        }
        return best;
    }

    // Runs on the control thread when the lock indication falls due.
    bool lockOn(uint32_t frequency)
    {
        std::string dir;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_tuned != frequency)
                return false; // a later tune took over
            dir = folder();
        }
        std::string path = fileFor(frequency, dir);
        // Only the file's head and tail are read here, whatever its size: the
        // data thread reads the rest in blocks as it plays.
        TransportFile file = m_file;
        bool loaded = !path.empty() && (path == m_file.path || loadTransportFile(path, file));
        if (!path.empty() && !loaded)
            ruda_debug_log("virtual stick: %s cannot be read or has no sync bytes 188, 192 or 204 bytes apart; "
                           "no lock",
                           path.c_str());
        if (loaded && path != m_file.path && !file.rateFromPcr) {
            ruda_debug_log("virtual stick: %s has no PCR, playing it at %.0f bit/s", path.c_str(),
                           kDefaultBitsPerSecond);
            file.bitsPerSecond = kDefaultBitsPerSecond;
        }
        auto reader = loaded ? std::make_shared<TransportFileReader>(file) : nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_tuned != frequency || !isPresent())
            return false;
        if (!reader || !reader->isOpen())
            return false;
        m_file = std::move(file);
        m_reader = std::move(reader);
        m_paceFrom = Clock::now();
        m_pacedBytes = 0;
        m_locked = true;
        m_dataChanged.notify_all();
        return true;
    }

    // Bytes read and not yet handed over, with the tune they were read under.
    struct Chunk {
        std::vector<uint8_t> bytes;
        uint64_t stamp = 0;
        Clock::time_point due;
    };

    // The data thread: hands the tuned file's bytes over at the stream's
    // rate, looping at its end; with a lag, each block that long after it
    // was read.
    void runData()
    {
        std::deque<Chunk> backlog;
        Clock::time_point lastLook;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stopping) {
            const Clock::time_point now = Clock::now();
            if (!backlog.empty() && backlog.front().due <= now) {
                Chunk chunk = std::move(backlog.front());
                backlog.pop_front();
                SmsLiteDataCallback callback = m_data;
                lock.unlock();
                if (m_gate.handOver(chunk.stamp, callback, chunk.bytes.data(),
                                    static_cast<uint32_t>(chunk.bytes.size())))
                    m_delivered += chunk.bytes.size();
                if (speed() == 0)
                    std::this_thread::yield();
                lock.lock();
                continue;
            }
            // Waits for a change, or until the next block falls due.
            auto waitUntil = [&](Clock::time_point until) {
                if (!backlog.empty())
                    until = std::min(until, backlog.front().due);
                if (until == Clock::time_point::max())
                    m_dataChanged.wait(lock);
                else
                    m_dataChanged.wait_until(lock, until);
            };
            if (!m_locked || !m_reader || !isPresent() || backlog.size() >= kMaxBacklog) {
                waitUntil(Clock::time_point::max());
                continue;
            }
            // The played file gone (its folder moved away) is the signal lost:
            // nothing flows and the statistics say so until a tune finds the
            // file again.
            if (now - lastLook >= kSignalLook) {
                lastLook = now;
                const std::string path = m_file.path;
                lock.unlock();
                std::error_code error;
                const bool there = std::filesystem::exists(path, error);
                lock.lock();
                if (!there && m_locked && m_file.path == path) {
                    ruda_debug_log_category(RUDA_DEBUG_INFO, "virtual stick: %s is gone, and the signal with it",
                                            path.c_str());
                    m_locked = false;
                }
                continue;
            }
            double factor = speed();
            if (factor > 0) {
                double seconds = static_cast<double>(m_pacedBytes) * 8.0 / (m_file.bitsPerSecond * factor);
                auto due = m_paceFrom + std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6));
                if (due > now) {
                    waitUntil(due);
                    continue;
                }
            }
            // Read without the lock: a tune meanwhile gives another reader,
            // and the bytes of this one are dropped at the hand-over.
            std::shared_ptr<TransportFileReader> reader = m_reader;
            Chunk chunk;
            chunk.stamp = m_gate.stamp();
            chunk.due = now + m_lag;
            chunk.bytes.resize(kChunk);
            lock.unlock();
            size_t count = reader->read(chunk.bytes.data(), chunk.bytes.size());
            lock.lock();
            if (count == 0) {
                m_dataChanged.wait_for(lock, kUnreadableWait); // logged once by the reader
                continue;
            }
            chunk.bytes.resize(count);
            backlog.push_back(std::move(chunk));
            m_pacedBytes += count;
        }
    }

    std::mutex m_mutex;
    std::string m_folderOverride;
    std::string m_reportedFolder; // the folder whose emptiness was last reported
    int m_presentOverride = -1;
    double m_speedOverride = -1;
    int m_snr = kDefaultSnr;
    bool m_silent = false;

    SmsLiteDataCallback m_data = nullptr;
    bool m_started = false;
    bool m_stopping = false;
    ControlQueue m_controls;

    uint32_t m_tuned = 0;
    bool m_locked = false;
    TransportFile m_file;                          // changed under the lock by the control thread
    std::shared_ptr<TransportFileReader> m_reader; // of the locked file
    Clock::time_point m_paceFrom;
    uint64_t m_pacedBytes = 0;
    std::atomic<uint64_t> m_delivered{0};
    Clock::duration m_lag{0};
    DeliveryGate m_gate;
    std::condition_variable m_dataChanged;
    std::thread m_dataThread;
};

VirtualStick& stick()
{
    static VirtualStick* instance = new VirtualStick;
    return *instance;
}

}

TunerBackend& virtualStick()
{
    return stick();
}

extern "C" {

void sms_virtual_stick_reset(void)
{
    stick().reset();
    sms_tuner_set_time_scale(1.0);
}

void sms_virtual_stick_set_folder(const char* folder)
{
    stick().setFolder(folder);
}

void sms_virtual_stick_set_present(int present)
{
    stick().setPresent(present != 0);
}

void sms_virtual_stick_set_speed(double factor)
{
    stick().setSpeed(factor);
}

void sms_virtual_stick_set_snr(int snr)
{
    stick().setSnr(snr);
}

void sms_virtual_stick_set_silent(int silent)
{
    stick().setSilent(silent != 0);
}

void sms_virtual_stick_set_lag(int milliseconds)
{
    stick().setLag(milliseconds);
}

void sms_virtual_stick_set_time_scale(double scale)
{
    sms_tuner_set_time_scale(scale);
}

uint64_t sms_virtual_stick_bytes_delivered(void)
{
    return stick().delivered();
}

}
