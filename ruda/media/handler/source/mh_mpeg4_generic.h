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

// The bytes of a hex configuration text, two characters a byte (an odd last
// character is left out).
std::vector<uint8_t> decodeConfig(const std::string& hex);

struct AccessUnit {
    uint32_t size = 0;
    uint32_t index = 0;
    int ctsFlag = 0;
    uint32_t ctsDelta = 0;
    int dtsFlag = 0;
    uint32_t dtsDelta = 0;
    int randomAccess = 0;
    uint32_t streamState = 0;
    ruda_isma_au_header isma{};
    const uint8_t* data = nullptr; // into the payload
};

class Mpeg4GenericDepacketiser {
public:
    // isma: the stream's ISMACryp parameters, null for a clear stream.
    Mpeg4GenericDepacketiser(const Mpeg4Fmtp& fmtp, const ruda_isma_state* isma);

    // Splits a payload into its access units, in order; a unit whose size
    // runs past the payload ends the list.
    void split(const uint8_t* payload, size_t length, std::vector<AccessUnit>* units);

    const FaultLog& faults() const { return m_faults; }

private:
    bool readHeaders(const uint8_t* payload, size_t length, std::vector<AccessUnit>* units, size_t* dataStart);

    Mpeg4Fmtp m_fmtp;
    const ruda_isma_state* m_isma;
    FaultLog m_faults;
};

}
