/*
 * Turns RTP payloads into whole NAL units, choosing the path by the type in the low five bits of
 * the first byte. Single units and aggregated units are passed on straight from the payload;
 * fragments are collected in m_unit until the end bit arrives. Payloads must be given in sequence
 * order, because a gap gives up the unit in progress.
 */
#include "mh_h264_depacketiser.h"

namespace mh {

namespace {

const uint8_t kStapA = 24;
const uint8_t kFuA = 28;

}

void H264Depacketiser::handle(const uint8_t* payload, size_t length, uint16_t sequence, const Emit& emit)
{
    // Any NAL unit is delivered whatever its size: a unit of a still picture
    // may be a few bytes, and end-of-sequence and end-of-stream units are
    // their header alone.
    if (length == 0 || length >= kMaximumPayload) {
        m_faults.note("h264: payload of %zu bytes dropped", length);
        return;
    }
    uint8_t type = payload[0] & 0x1F;
    if (type >= 1 && type <= 23) {
        emit(payload, length);
    } else if (type == kStapA) {
        size_t at = 1;
        // Two size bytes and at least one data byte must remain. The size check below keeps at
        // within length, so length - at cannot wrap.
        while (length - at > 2) {
            size_t size = static_cast<size_t>(payload[at]) << 8 | payload[at + 1];
            at += 2;
            if (size == 0 || size > length - at) {
                m_faults.note("h264: STAP-A unit of %zu bytes with %zu left; rest dropped", size, length - at);
                return;
            }
            emit(payload + at, size);
            at += size;
        }
    } else if (type == kFuA) {
        handleFragment(payload, length, sequence, emit);
    } else {
        m_faults.note("h264: packet of NAL type %u dropped", type);
    }
}

void H264Depacketiser::handleFragment(const uint8_t* payload, size_t length, uint16_t sequence, const Emit& emit)
{
    if (length < 2) {
        m_faults.note("h264: FU-A packet without its FU header dropped");
        m_inProgress = false;
        return;
    }
    uint8_t indicator = payload[0];
    uint8_t header = payload[1];
    bool start = header & 0x80;
    bool end = header & 0x40;
    if (start && end) {
        m_faults.note("h264: FU-A fragment with start and end bits dropped");
        return;
    }
    if (start) {
        if (m_inProgress)
            m_faults.note("h264: FU-A unit without its end dropped");
        m_unit.clear();
        if (m_unit.capacity() < 4096)
            m_unit.reserve(4096);
        // The unit's header byte is rebuilt from the indicator's top three bits and the FU
        // header's type: 0x7C and 0x85 give 0x65.
        m_unit.push_back(static_cast<uint8_t>((indicator & 0xE0) | (header & 0x1F)));
        m_unit.insert(m_unit.end(), payload + 2, payload + length);
        m_inProgress = true;
        // The cast lets the expected number wrap from 65535 to 0 like the sequence number itself.
        m_expected = static_cast<uint16_t>(sequence + 1);
        return;
    }
    if (!m_inProgress) {
        m_faults.note("h264: FU-A fragment without its start dropped");
        return;
    }
    // A unit with a fragment missing would reach the decoder corrupted.
    if (sequence != m_expected) {
        m_faults.note("h264: FU-A fragment lost (sequence %u, expected %u); unit dropped", sequence, m_expected);
        m_inProgress = false;
        return;
    }
    // At least two bytes are present here, so the sum cannot wrap below zero.
    if (m_unit.size() + length - 2 > kMaximumUnit) {
        m_faults.note("h264: FU-A unit over %zu bytes dropped", kMaximumUnit);
        m_inProgress = false;
        return;
    }
    m_unit.insert(m_unit.end(), payload + 2, payload + length);
    m_expected = static_cast<uint16_t>(sequence + 1);
    if (end) {
        m_inProgress = false;
        // The pointer leads into m_unit, which the next start fragment refills, so a receiver that
        // keeps the unit must copy it.
        emit(m_unit.data(), m_unit.size());
    }
}

}
