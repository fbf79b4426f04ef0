// Access units of "mpeg4-generic" RTP payloads (RFC 3640) and the fmtp
// parameters that describe their AU headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mh_faults.h"
#include "ruda_isma.h"

namespace mh {

struct Mpeg4Fmtp {
    long streamType = 0;
    long profileLevel = 0;
    std::string config; // hex text
    int mode = 0;       // 1 generic, 2 CELP-cbr, 3 CELP-vbr, 4 AAC-lbr, 5 AAC-hbr
    long objectType = 0;
    long constantSize = 0;
    long constantDuration = 0;
    long maxDisplacement = 0;
    long deinterleaveBufferSize = 0;
    long sizeLength = 0;
    long indexLength = 0;
    long indexDeltaLength = 0;
    long ctsDeltaLength = 0;
    long dtsDeltaLength = 0;
    long randomAccessIndication = 0;
    long streamStateIndication = 0;
    long auxiliaryDataSizeLength = 0;
};

// Reads the parameters (names compared without case); unknown ones are passed over.
void parseMpeg4Fmtp(const char* text, Mpeg4Fmtp* fmtp);

// What of the parameters is out of its range ("sizeLength 64 is not from 0 to
// 16"): field lengths of the AU headers beyond what they can be, negative
// sizes. Empty when all are within.
std::string mpeg4FmtpFault(const Mpeg4Fmtp& fmtp);

// The bytes of a hex configuration text, two characters a byte (an odd last
// character is left out).
std::vector<uint8_t> decodeConfig(const std::string& hex);

// The frame length of an AAC AudioSpecificConfig, in samples (1024, 960, or
// 512 and 480 for low delay); 0 for a configuration of another kind or one
// that does not read.
uint32_t aacFrameLength(const std::vector<uint8_t>& audioSpecificConfig);

struct AccessUnit {
    uint32_t size = 0;
    uint32_t index = 0;
    int ctsFlag = 0;
    uint32_t ctsDelta = 0;
    int dtsFlag = 0;
    uint32_t dtsDelta = 0;
    int randomAccess = 0;
    uint32_t streamState = 0;
    const ruda_isma_au_header* isma = nullptr; // its ISMACryp header (protected streams), kept with the data
    const uint8_t* data = nullptr; // into the payload, or into the unit reassembled from fragments
    int64_t timeOffset = 0;        // RTP clock ticks after the payload's timestamp
};

// What the depacketiser reads of the RTP packet a payload came in.
struct PayloadInfo {
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    bool marker = false;
};

class Mpeg4GenericDepacketiser {
public:
    // A unit fragmented over payloads growing past this is dropped.
    static const size_t kMaximumUnit = 16 << 20;

    // isma: the stream's ISMACryp parameters, null for a clear stream.
    Mpeg4GenericDepacketiser(const Mpeg4Fmtp& fmtp, const ruda_isma_state* isma);
    Mpeg4GenericDepacketiser(const Mpeg4GenericDepacketiser&) = delete;
    Mpeg4GenericDepacketiser& operator=(const Mpeg4GenericDepacketiser&) = delete;

    // The access units of a payload in order, each with the offset of its
    // time: from the AU index (the SDP's constant duration, or the AAC frame
    // length of its configuration, per unit) or from its CTS delta. A unit
    // fragmented over several payloads (one AU header whose size runs past
    // the payload) comes out whole with the payload that completes it. The
    // units point into the payload or into the depacketiser until the next
    // call.
    void handle(const uint8_t* payload, size_t length, const PayloadInfo& info, std::vector<AccessUnit>* units);

    // RTP clock ticks an access unit lasts; 0 when not known.
    uint32_t frameDuration() const { return m_frameDuration; }

    const FaultLog& faults() const { return m_faults; }

private:
    bool readHeaders(const uint8_t* payload, size_t length, std::vector<AccessUnit>* units, size_t* dataStart);
    void timeUnits(std::vector<AccessUnit>* units) const;
    void handleFragment(const AccessUnit& header, const uint8_t* data, size_t length, const PayloadInfo& info,
                        std::vector<AccessUnit>* units);

    Mpeg4Fmtp m_fmtp;
    const ruda_isma_state* m_isma;
    uint32_t m_frameDuration = 0;
    std::vector<ruda_isma_au_header> m_ismaHeaders; // of the units of the last payload, in order
    // The unit being reassembled from fragments.
    bool m_inProgress = false;
    AccessUnit m_fragmentHeader;
    ruda_isma_au_header m_fragmentIsma{};
    uint32_t m_fragmentTimestamp = 0;
    uint16_t m_expected = 0;
    std::vector<uint8_t> m_unit;
    // The timestamp of a unit given up: its later fragments are dropped too.
    bool m_abandoned = false;
    uint32_t m_abandonedTimestamp = 0;
    FaultLog m_faults;
};

}
