#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Which of the four test patterns of the sample multiplexes a picture (24-bit
// RGB) shows, from how grey and how saturated its middle part is (the title
// and the clock drawn over it are left out); "" when none.
inline std::string patternKind(const std::vector<uint8_t>& rgb, int width, int height)
{
    if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * size_t(height) * 3)
        return "";
    int grey = 0, saturated = 0, count = 0;
    for (int y = height * 15 / 100; y < height * 81 / 100; y += 2) {
        for (int x = 0; x < width; x += 2) {
            const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
            int spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            grey += spread < 24;
            saturated += spread > 120;
            ++count;
        }
    }
    double g = double(grey) / count, s = double(saturated) / count;
    if (g > 0.9)
        return "cellauto";
    if (g > 0.3 && g < 0.7 && s > 0.3 && s < 0.7)
        return "smptehdbars";
    if (g < 0.1 && s > 0.85)
        return "testsrc2";
    if (g < 0.1 && s > 0.35 && s <= 0.85)
        return "mandelbrot";
    return "";
}
