/*
 * Builds small captioned test streams and measures the pictures decoded from them. Caption text
 * becomes data groups, which are paired with times and merged into a plain one-colour stream by
 * withCaptions. On the way back, a session's picture is copied out as packed RGB and scored by how
 * much of a box matches a colour.
 */
#include "CaptionFixture.h"

#include <cstdlib>

#include "CaptionBuilder.h"
#include "TestStreams.h"
#include "umc_probe.h"

using namespace tsbuilder;

namespace captionfixture {

std::vector<uint8_t> statement(uint8_t id, int foreground, int background, const std::string& text)
{
    CaptionText codes;
    codes.clearScreen().size(CaptionText::Middle).position(7, 4).foreground(foreground).background(background).text(text);
    return captionDataGroup(id, captionStatementData(codes.unit()));
}

// Group id 0x00 carries this list, while a language's statements use its tag plus one: 0x01 for
// Portuguese, 0x02 for English.
std::vector<uint8_t> management()
{
    tsbuilder::CaptionLanguage portuguese;
    tsbuilder::CaptionLanguage english;
    english.tag = 1;
    english.code = "eng";
    return captionDataGroup(0x00, captionManagementData({portuguese, english}));
}

std::vector<TimedCaption> bilingualCaptions()
{
    return {{0.0, management()},
            {0.2, statement(0x01, 3, 4, "Legenda em português")},
            {0.2, statement(0x02, 6, 1, "English subtitles")}};
}

std::vector<uint8_t> captionedStream(double seconds, const std::vector<TimedCaption>& captions)
{
    TestStream stream;
    stream.width = kWidth;
    stream.height = kHeight;
    stream.red = kPictureColour[0];
    stream.green = kPictureColour[1];
    stream.blue = kPictureColour[2];
    stream.seconds = seconds;
    return withCaptions(stream.make(), kCaptionPid, captions);
}

std::vector<uint8_t> Picture::at(int x, int y) const
{
    // Three bytes a pixel, row by row: (10, 2) at width 640 starts at byte 3870. The point must
    // lie inside the picture.
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

double Picture::share(const Box& box, const std::vector<uint8_t>& colour, int slack) const
{
    int near = 0, all = 0;
    // Right and bottom are exclusive, so kCaptionRow covers 211 x 30 pixels.
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x, ++all) {
            std::vector<uint8_t> seen = at(x, y);
            bool close = true;
            for (size_t c = 0; c < 3; ++c)
                close = close && std::abs(int(seen[c]) - int(colour[c])) <= slack;
            near += close;
        }
    return all ? double(near) / all : 0;
}

Picture pictureOf(const umc_session* session)
{
    Picture picture;
    // The first call only asks for the byte count, so the buffer is sized before the second fills
    // it.
    picture.rgb.resize(umc_probe_picture(session, nullptr, 0, nullptr, nullptr));
    umc_probe_picture(session, picture.rgb.data(), picture.rgb.size(), &picture.width, &picture.height);
    return picture;
}

}
