/*
 * Times RTP packets on the receiver's clock. accept() decides which source is followed and turns
 * its timestamps into seconds, while addReport() lets sender reports shift the offset. A report
 * that comes before its source is followed waits in m_held until follow() applies it. Streams of
 * one session share a time line that hands later callers the first offset adopted.
 */
#include "mh_rtp_stream.h"

#include <algorithm>

mh_session_timeline* mh_session_timeline::create()
{
    return new mh_session_timeline;
}

mh_session_timeline* mh_session_timeline::acquire(mh_session_timeline* timeline)
{
    if (timeline)
        timeline->m_references.fetch_add(1);
    return timeline;
}

void mh_session_timeline::release(mh_session_timeline* timeline)
{
    // fetch_sub returns the count before the decrement, so 1 means the last reference is gone.
    if (timeline && timeline->m_references.fetch_sub(1) == 1)
        delete timeline;
}

double mh_session_timeline::adopt(double proposed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_set) {
        m_set = true;
        m_offset = proposed;
    }
    return m_offset;
}

namespace mh {

RtpStream::RtpStream(double clockRate, mh_session_timeline* session)
    : m_rate(clockRate > 0 ? clockRate : 90000.0), m_session(mh_session_timeline::acquire(session))
{
}

RtpStream::~RtpStream()
{
    mh_session_timeline::release(m_session);
}

bool RtpStream::accept(uint32_t ssrc, uint32_t rtpTimestamp, double now, double* time)
{
    if (!m_following || (ssrc != m_ssrc && (m_byeSeen || now - m_lastSeen >= kSourceTimeout)))
        follow(ssrc, rtpTimestamp, now);
    else if (ssrc != m_ssrc)
        return false;
    m_lastSeen = now;
    // The ticks must be taken before m_lastRtp moves on, since ticksOf() counts from it.
    m_lastTicks = ticksOf(rtpTimestamp);
    m_lastRtp = rtpTimestamp;
    if (!m_delivered || rtpTimestamp != m_deliveredRtp) {
        m_delivered = true;
        m_deliveredRtp = rtpTimestamp;
        m_deliveredTime = m_offset + static_cast<double>(m_lastTicks) / m_rate;
    }
    *time = m_deliveredTime;
    return true;
}

RtpStream::Report RtpStream::addReport(const SenderReport& report, double now)
{
    Mapping mapping{report.rtpTimestamp, report.ntpTime()};
    if (m_following && report.ssrc == m_ssrc) {
        use(mapping);
        m_lastSeen = now;
        return Report::Used;
    }
    auto held = std::find_if(m_held.begin(), m_held.end(), [&](const Held& h) { return h.ssrc == report.ssrc; });
    if (held != m_held.end())
        m_held.erase(held);
    if (m_held.size() == kHeldReports)
        m_held.erase(m_held.begin());
    m_held.push_back({report.ssrc, mapping});
    return Report::Held;
}

void RtpStream::bye(uint32_t ssrc)
{
    // BYE only marks the source: its own packets are still accepted until another source takes
    // over.
    if (m_following && ssrc == m_ssrc)
        m_byeSeen = true;
    m_held.erase(std::remove_if(m_held.begin(), m_held.end(), [&](const Held& h) { return h.ssrc == ssrc; }),
                 m_held.end());
}

void RtpStream::follow(uint32_t ssrc, uint32_t rtpTimestamp, double now)
{
    m_following = true;
    m_ssrc = ssrc;
    m_byeSeen = false;
    m_lastRtp = rtpTimestamp;
    m_lastTicks = 0;
    m_offset = now;
    m_reported = false;
    m_delivered = false;
    auto held = std::find_if(m_held.begin(), m_held.end(), [&](const Held& h) { return h.ssrc == ssrc; });
    if (held != m_held.end()) {
        // Copied first, because erasing the element invalidates the iterator it is read through.
        Mapping mapping = held->mapping;
        m_held.erase(held);
        use(mapping);
    }
}

void RtpStream::use(const Mapping& report)
{
    // Where the stream stands at the report's timestamp, by its RTP clock.
    double since = static_cast<double>(ticksOf(report.rtp)) / m_rate;
    if (!m_reported) {
        // With offset 5.0, 2.0 s since the first packet and NTP time 1000.0, the proposal is
        // -993.0, which leaves the offset at 5.0. If the session already holds -992.5, the offset
        // becomes 5.5 instead.
        double proposed = m_offset + since - report.ntp;
        m_ntpOffset = m_session ? m_session->adopt(proposed) : proposed;
        m_reported = true;
    }
    m_offset = report.ntp + m_ntpOffset - since;
}

int64_t RtpStream::ticksOf(uint32_t rtpTimestamp) const
{
    // The signed 32-bit difference follows wrap-arounds and late packets: from 0xFFFFFFF0 to 0x10
    // is +32 ticks, and the way back is -32. Steps must stay below 2^31 ticks.
    return m_lastTicks + static_cast<int32_t>(rtpTimestamp - m_lastRtp);
}

}
