// The time line of an RTP stream: which sender it follows, and the time of
// each of its packets.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "mh_rtp.h"

// The offset from the senders' NTP time to the receiver's time line, shared
// by the streams of one session (the media of one description) so that they
// stay in step: the first stream with a sender report sets it. Reference
// counted: whoever keeps a pointer holds a reference.
struct mh_session_timeline {
    static mh_session_timeline* create(); // with one reference
    static mh_session_timeline* acquire(mh_session_timeline* timeline); // null passes
    static void release(mh_session_timeline* timeline);                 // null passes

    // The offset in use: the one set before, else the one proposed, which is kept.
    double adopt(double proposed);

private:
    std::atomic<int> m_references{1};
    std::mutex m_mutex;
    bool m_set = false;
    double m_offset = 0.0;
};

namespace mh {

// Follows the sender of one RTP stream (its SSRC) and times its packets, in
// seconds of the receiver's clock: a packet's time is the stream's offset
// plus its RTP clock since the stream's first packet, so that the time steps
// within a stream follow its RTP timestamps from its first packet. The
// offset starts as the first packet's arrival; a sender report moves only
// the offset: to the report's NTP time on the session's time line (the
// session's offset from NTP time is set by the first stream with a report,
// so that its time line goes on without a jump, and keeps the streams of a
// session in step). Packets of one RTP timestamp in a row (the pieces of one
// frame) keep the time of the first, also across a report.
class RtpStream {
public:
    // A packet of another source takes over once the followed one has said
    // BYE or been silent this long (a sender that restarted).
    static constexpr double kSourceTimeout = 2.0;
    // Reports of sources not followed (yet) kept, the latest of each.
    static const size_t kHeldReports = 8;

    // session: the shared time line, or null for a stream of its own.
    RtpStream(double clockRate, mh_session_timeline* session);
    ~RtpStream();
    RtpStream(const RtpStream&) = delete;
    RtpStream& operator=(const RtpStream&) = delete;

    // A media packet that arrived at now (receiver's clock, seconds): false
    // when it comes from a source other than the followed one.
    bool accept(uint32_t ssrc, uint32_t rtpTimestamp, double now, double* time);

    enum class Report { Used, Held };
    // A sender report: used when it comes from the followed source, else held
    // for its source.
    Report addReport(const SenderReport& report, double now);
    void bye(uint32_t ssrc);

    bool following() const { return m_following; }
    uint32_t ssrc() const { return m_ssrc; }

private:
    struct Mapping {
        uint32_t rtp = 0;
        double ntp = 0.0;
    };
    struct Held {
        uint32_t ssrc;
        Mapping mapping;
    };
    void follow(uint32_t ssrc, uint32_t rtpTimestamp, double now);
    void use(const Mapping& report);
    // RTP clock ticks from the stream's first packet, the timestamps'
    // wrap-arounds followed.
    int64_t ticksOf(uint32_t rtpTimestamp) const;

    double m_rate;
    mh_session_timeline* m_session;
    bool m_following = false;
    uint32_t m_ssrc = 0;
    bool m_byeSeen = false;
    double m_lastSeen = 0.0;
    // The last packet's timestamp and its ticks from the first packet.
    uint32_t m_lastRtp = 0;
    int64_t m_lastTicks = 0;
    double m_offset = 0.0;    // the time of the first packet's timestamp
    bool m_reported = false;
    double m_ntpOffset = 0.0; // from the sender's NTP time to the time line
    // The packet accepted last: its timestamp and time.
    bool m_delivered = false;
    uint32_t m_deliveredRtp = 0;
    double m_deliveredTime = 0.0;
    std::vector<Held> m_held;
};

}
