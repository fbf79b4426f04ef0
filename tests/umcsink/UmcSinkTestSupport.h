#pragma once

#include <functional>
#include <string>
#include <vector>

#include "PipelineTestSupport.h"
#include "umc_probe.h"

// Loads libumcsink as the middleware would and calls its ruda_init, once.
void loadSinkPlugin();

// A unit an elementary-stream session received.
struct Unit {
    bool video;
    uint32_t code;
    double timeStamp;
    Bytes bytes;
};
std::vector<Unit> unitsOf(const umc_session* session);

// The live session in that mode (enum umc_session_mode), the newest first; null when none.
umc_session* sessionInMode(int mode);

// Replays a recorded RTP session over loopback into a controller, as its
// sender sent it: from the first datagram, each at its recorded time.
class Replay {
public:
    Replay(const std::string& sdpPath, const std::string& pcapPath);
    // The description with the media moved to free ports.
    const std::string& sdp() const { return m_sdp; }
    // The port a recorded port (media or RTCP) now stands for.
    int targetPort(int recordedPort) const;
    // Sends the recorded datagrams in order with the recording's spacing;
    // skip() may leave some out, and extra() may send more before a datagram.
    void send(const std::function<bool(size_t index, const Datagram&)>& skip = nullptr,
              const std::function<void(size_t index, UdpSender&)>& extra = nullptr);
    const std::vector<Datagram>& datagrams() const { return m_datagrams; }
    // Whether a recorded datagram went to an RTP (not RTCP) port.
    bool isMedia(const Datagram& datagram) const;

private:
    struct Medium {
        int recordedPort;
        int port;
    };
    std::string m_sdp;
    std::vector<Medium> m_media;
    std::vector<Datagram> m_datagrams;
};
