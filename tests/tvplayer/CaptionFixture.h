#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CaptionStreams.h"

struct umc_session;

// Captioned streams and the pictures they show: a plain 640x360 picture
// with captions on row 7, looked at box by box.
namespace captionfixture {

const uint16_t kCaptionPid = 0x130;
const int kWidth = 640, kHeight = 360;
const std::vector<uint8_t> kPictureColour{40, 60, 120};

struct Box {
    int left, top, right, bottom;
};
// Row 7 of the 960x540 plane from column 4, in middle size (cells 19 x 52):
// on a 640x360 picture the cells' boxes span y 242.7..277.3 from x 50.7,
// 12.7 wide each; the shorter text ends at x 266.
const Box kCaptionRow{53, 245, 264, 275};

// A statement on row 7 from column 4, in middle size, of caption data group id.
std::vector<uint8_t> statement(uint8_t id, int foreground, int background, const std::string& text);
// Management data of two languages: Portuguese (tag 0) and English (tag 1).
std::vector<uint8_t> management();
// Captions in Portuguese (yellow on blue) and English (cyan on red) from 0.2 s.
std::vector<TimedCaption> bilingualCaptions();
// Seconds of the plain picture with those captions on kCaptionPid.
std::vector<uint8_t> captionedStream(double seconds, const std::vector<TimedCaption>& captions);

struct Picture {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    std::vector<uint8_t> at(int x, int y) const;
    // The share of a box's pixels near a colour.
    double share(const Box& box, const std::vector<uint8_t>& colour, int slack = 40) const;
};

// The session's last picture as the probe draws it.
Picture pictureOf(const umc_session* session);

}
