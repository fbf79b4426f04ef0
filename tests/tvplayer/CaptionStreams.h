#pragma once

#include <cstdint>
#include <vector>

// A caption data group and when it is presented: seconds after the stream's
// first picture.
struct TimedCaption {
    double seconds;
    std::vector<uint8_t> dataGroup;
};

// A transport stream made by TestStream with closed captions added by the TS
// builder on a PID of their own: the PAT and PMT become the builder's, the
// PMT listing the caption stream (component tag 0x30, data component
// 0x0008) after the stream's own; each caption PES goes in just before the
// first picture whose time reaches its own.
std::vector<uint8_t> withCaptions(const std::vector<uint8_t>& stream, uint16_t pid,
                                  const std::vector<TimedCaption>& captions);
