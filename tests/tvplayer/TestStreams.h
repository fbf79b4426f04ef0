#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

// A transport stream made with FFmpeg's own encoders and muxer, so that a
// test knows exactly what is in it: a picture of one colour and a sine tone.
struct TestStream {
    AVCodecID video = AV_CODEC_ID_H264; // AV_CODEC_ID_NONE: no picture stream
    int width = 320;
    int height = 180;
    uint8_t red = 200, green = 40, blue = 40;
    AVCodecID audio = AV_CODEC_ID_AAC; // AV_CODEC_ID_NONE: no sound stream
    bool latm = false;                 // AAC in LATM rather than ADTS
    int rate = 48000;
    int tone = 1000; // Hz
    double amplitude = 0.5;
    double seconds = 2.0;

    std::vector<uint8_t> make() const;
};

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Writes 24-bit RGB rows as a PNG file, for a person to look at.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height);

// Crossings of zero per second of the left channel, halved: the tone's
// frequency.
double toneFrequency(const std::vector<int16_t>& stereo, int rate);
double rms(const std::vector<int16_t>& stereo);
