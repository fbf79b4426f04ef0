// A DVB adapter as the library's DVB back-end finds it, without a stick: a
// folder "adapterN" of device nodes in which "dvr0" is a FIFO, a writer that
// fills it as the kernel fills the DVR device, a scripted frontend in the
// kernel's place and a DVR opener that notes the buffer asked for.
#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <linux/dvb/frontend.h>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "dvb_frontend.h"

// What the scripted frontends answer; the test changes it at any time.
struct FrontendScript {
    std::mutex mutex;
    std::set<uint32_t> lockingFrequencies;
    dvb::Measure cnr{FE_SCALE_DECIBEL, 24000};
    dvb::Measure strength{FE_SCALE_DECIBEL, -50000};
    std::set<std::string> notIsdbt; // adapter folders whose frontend receives other systems
    bool refuseTunes = false;
    std::vector<uint32_t> tunes;
    uint32_t tuned = 0;
    // The status of each read after a tune of the frequency, as a frontend
    // goes through its search (the last one stays); the reads counted.
    std::map<uint32_t, std::vector<uint32_t>> statusSteps;
    size_t readsSinceTune = 0;
    std::vector<size_t> dvrBuffers; // asked for at each opening of a DVR device

    void set(const std::function<void(FrontendScript&)>& change)
    {
        std::lock_guard<std::mutex> lock(mutex);
        change(*this);
    }
    size_t readsSince()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return readsSinceTune;
    }
    std::vector<uint32_t> tunesAsked()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return tunes;
    }
};

class ScriptedFrontend : public dvb::Frontend {
public:
    ScriptedFrontend(std::shared_ptr<FrontendScript> script, std::string adapter)
        : m_script(std::move(script)), m_adapter(std::move(adapter))
    {
    }

    std::string name() const override { return "Scripted ISDB-T frontend"; }

    bool tune(uint32_t frequency) override
    {
        std::lock_guard<std::mutex> lock(m_script->mutex);
        if (!pluggedIn() || m_script->refuseTunes) {
            errno = pluggedIn() ? EINVAL : ENODEV;
            return false;
        }
        m_script->tunes.push_back(frequency);
        m_script->tuned = frequency;
        m_script->readsSinceTune = 0;
        return true;
    }

    bool read(dvb::Reading& reading) override
    {
        std::lock_guard<std::mutex> lock(m_script->mutex);
        if (!pluggedIn()) {
            errno = ENODEV;
            return false;
        }
        reading = dvb::Reading{};
        auto steps = m_script->statusSteps.find(m_script->tuned);
        if (steps != m_script->statusSteps.end() && !steps->second.empty())
            reading.status = steps->second[std::min(m_script->readsSinceTune, steps->second.size() - 1)];
        else if (m_script->lockingFrequencies.count(m_script->tuned))
            reading.status = FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI | FE_HAS_SYNC | FE_HAS_LOCK;
        m_script->readsSinceTune++;
        reading.cnr = m_script->cnr;
        reading.strength = m_script->strength;
        return true;
    }

private:
    // As the kernel answers a stick pulled out: ENODEV on an open frontend.
    bool pluggedIn() const { return std::filesystem::exists(m_adapter + "/frontend0"); }

    std::shared_ptr<FrontendScript> m_script;
    std::string m_adapter;
};

inline dvb::FrontendOpener scriptedOpener(std::shared_ptr<FrontendScript> script)
{
    return [script](const std::string& adapter, std::string& why) -> std::unique_ptr<dvb::Frontend> {
        std::lock_guard<std::mutex> lock(script->mutex);
        if (script->notIsdbt.count(adapter)) {
            why = "\"Scripted DVB-T frontend\" does not receive ISDB-T";
            return nullptr;
        }
        return std::make_unique<ScriptedFrontend>(script, adapter);
    };
}

// Opens the DVR FIFO as the kernel's device is opened, noting the buffer asked for.
inline dvb::DvrOpener notingDvrOpener(std::shared_ptr<FrontendScript> script)
{
    return [script](const std::string& path, size_t bufferBytes) {
        {
            std::lock_guard<std::mutex> lock(script->mutex);
            script->dvrBuffers.push_back(bufferBytes);
        }
        return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    };
}

// The device nodes of one adapter; plugged in when made.
class FakeDvbAdapter {
public:
    FakeDvbAdapter(const std::string& root, int number) : m_path(root + "/adapter" + std::to_string(number))
    {
        plugIn();
    }

    const std::string& path() const { return m_path; }
    std::string dvr() const { return m_path + "/dvr0"; }

    void plugIn()
    {
        std::filesystem::create_directories(m_path);
        std::ofstream(m_path + "/frontend0").flush();
        std::ofstream(m_path + "/demux0").flush();
        mkfifo(dvr().c_str(), 0600);
    }

    // As udev does when the stick is pulled out: the nodes go.
    void pullOut() { std::filesystem::remove_all(m_path); }

private:
    std::string m_path;
};

// Writes a transport stream into a DVR FIFO from its first byte, looping, at
// about a full ISDB-T multiplex's rate (24 Mbit/s), as the kernel fills the
// device. A reader that goes away or a FIFO pulled out is waited for.
class DvrWriter {
public:
    DvrWriter(std::string path, std::vector<uint8_t> stream) : m_path(std::move(path)), m_stream(std::move(stream))
    {
        m_thread = std::thread([this] { run(); });
    }
    ~DvrWriter()
    {
        m_stop = true;
        m_thread.join();
    }
    // Bytes taken by readers so far.
    uint64_t written() const { return m_written.load(); }

private:
    void run()
    {
        // A write to a FIFO without reader then fails with EPIPE instead of
        // ending the test.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        constexpr size_t kPerMillisecond = 188 * 16;
        int fd = -1;
        size_t at = 0;
        while (!m_stop) {
            if (fd < 0) {
                fd = open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); // ENXIO until a reader opens
                if (fd < 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                at = 0; // a new reader sees the stream from its start, as after a tune
            }
            size_t count = std::min(kPerMillisecond, m_stream.size() - at);
            ssize_t written = write(fd, m_stream.data() + at, count);
            if (written > 0) {
                m_written += static_cast<uint64_t>(written);
                at = (at + static_cast<size_t>(written)) % m_stream.size();
            } else if (written < 0 && errno != EAGAIN) {
                close(fd);
                fd = -1;
                timespec pending{0, 0};
                sigtimedwait(&pipe, nullptr, &pending);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (fd >= 0)
            close(fd);
    }

    std::string m_path;
    std::vector<uint8_t> m_stream;
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_written{0};
    std::thread m_thread;
};
