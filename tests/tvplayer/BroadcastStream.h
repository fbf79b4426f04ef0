#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TsBuilder.h"

// A service as a broadcast sends it, made from elementary streams that
// ffmpeg encodes (from one of its test sources) and muxed with the project's
// TS builder: PAT and PMT, a picture stream that carries the clock, one
// picture per PES, and AAC in LATM, a few frames per PES.
struct BroadcastStream {
    // The picture: an ffmpeg source and filters ("testsrc2=size=480x270"),
    // its codec (libx264 or mpeg2video) and extra encoder options.
    std::string source = "testsrc2=size=480x270:rate=25";
    std::string filters;
    std::string encoder = "libx264";
    std::vector<std::string> encoderOptions;
    std::string x264Params; // joined to the ones every picture stream has
    // The sound: AAC in LATM (aac) or MPEG-1 layer II (mp2); "" for none.
    std::string soundEncoder = "aac";
    double seconds = 10.0;
    uint16_t videoPid = 0x100;
    uint16_t audioPid = 0x101;
    // Where its time stamps begin, after an earlier part; the PMT's version.
    double startSeconds = 0;
    uint8_t pmtVersion = 0;

    // The service's packets in sending order, or none when ffmpeg failed;
    // the packetizer's continuity counters run on from an earlier part.
    std::vector<tsbuilder::Bytes> packets(const std::string& folder, tsbuilder::Packetizer& packetizer) const;
    tsbuilder::Bytes make(const std::string& folder) const;
};


// Pictures of ffmpeg's own reading of a transport stream file (its
// demultiplexer and decoder, every picture passed through); -1 when ffmpeg
// cannot be run.
int ffmpegPictures(const std::string& path);

// Damage as reception does it, with a seeded generator: packets lost one by
// one, lost in bursts of a length, or marked in error by the demodulator
// (their payload garbled). Rates are fractions of the packets.
struct Damage {
    double lost = 0;
    double burstLoss = 0;
    int burstLength = 7;
    double flagged = 0;
    unsigned seed = 1;

    std::vector<uint8_t> apply(const std::vector<uint8_t>& stream) const;
};
