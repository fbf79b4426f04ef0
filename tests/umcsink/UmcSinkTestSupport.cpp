/*
 * Loads the sink plugin, copies out the units its sessions hold, and replays recorded datagrams on
 * ports that are free now. Replay's constructor rewrites the media ports of the description and
 * remembers each pair; send() looks up every datagram's new port there. The receiver must have
 * opened sdp(), or otherwise bound those ports, before send() runs, since UDP keeps nothing for a
 * port nobody has bound.
 */
#include "UmcSinkTestSupport.h"

#include <chrono>
#include <dlfcn.h>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

void loadSinkPlugin()
{
    static bool loaded = false;
    if (loaded)
        return;
    void* library = dlopen(ORVIK_LIBRARY_DIR "/libumcsink.so", RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    auto entry = reinterpret_cast<int (*)()>(dlsym(library, "ruda_init"));
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry(), 0);
    // Set only after every check passed, so a failed load is tried again by the next caller.
    loaded = true;
}

std::vector<Unit> unitsOf(const umc_session* session)
{
    std::vector<Unit> units;
    umc_probe_units(
        session,
        [](const umc_probe_unit* unit, void* user) {
            // Copies the bytes, so a Unit does not depend on the session's buffers.
            static_cast<std::vector<Unit>*>(user)->push_back(
                {unit->video != 0, unit->code, unit->time_stamp, Bytes(unit->data, unit->data + unit->length)});
        },
        &units);
    return units;
}

umc_session* sessionInMode(int mode)
{
    // Counts down without passing below zero: with three sessions i is 2, 1, 0, and with none the
    // body never runs.
    for (size_t i = umc_probe_session_count(); i-- > 0;) {
        umc_session* session = umc_probe_session(i);
        if (session && session->mode == mode)
            return session;
    }
    return nullptr;
}

Replay::Replay(const std::string& sdpPath, const std::string& pcapPath) : m_datagrams(readPcap(pcapPath))
{
    Bytes text = readFile(sdpPath);
    std::istringstream lines(std::string(text.begin(), text.end()));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("m=", 0) == 0) {
            size_t space = line.find(' ');
            size_t end = line.find(' ', space + 1);
            // In "m=video 5004 RTP/AVP 96" space is 7 and end is 12, which gives 5004; only that
            // number is replaced.
            int recorded = std::stoi(line.substr(space + 1, end - space - 1));
            int port = freePortPair();
            m_media.push_back({recorded, port});
            line = line.substr(0, space + 1) + std::to_string(port) + line.substr(end);
        }
        m_sdp += line + "\n";
    }
}

int Replay::targetPort(int recordedPort) const
{
    for (const Medium& medium : m_media) {
        if (medium.recordedPort == recordedPort)
            return medium.port;
        // RTCP uses the port above its medium's: if 5004 became 41000, 5005 becomes 41001.
        if (medium.recordedPort + 1 == recordedPort)
            return medium.port + 1;
    }
    return -1;
}

bool Replay::isMedia(const Datagram& datagram) const
{
    for (const Medium& medium : m_media) {
        if (medium.recordedPort == datagram.destinationPort)
            return true;
    }
    return false;
}

void Replay::send(const std::function<bool(size_t, const Datagram&)>& skip,
                  const std::function<void(size_t, UdpSender&)>& extra)
{
    UdpSender sender;
    auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < m_datagrams.size(); ++i) {
        const Datagram& datagram = m_datagrams[i];
        // Each wait counts from the common start, so delays do not add up; a late datagram goes
        // out at once.
        std::this_thread::sleep_until(
            start + std::chrono::microseconds(static_cast<int64_t>((datagram.time - m_datagrams[0].time) * 1e6)));
        // Comes before skip(), so it also runs for datagrams that are left out.
        if (extra)
            extra(i, sender);
        if (skip && skip(i, datagram))
            continue;
        int port = targetPort(datagram.destinationPort);
        if (port > 0)
            sender.send(port, datagram.bytes);
    }
}
