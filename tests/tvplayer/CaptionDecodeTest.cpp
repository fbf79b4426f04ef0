// Closed captions as the decoder layer reads them: caption PES data made by
// the TS builder read back field by field, damaged data refused with what
// was wrong, statement codes run into text with its positions, sizes and
// colours, and the decoder choosing the language and the time.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaptionBuilder.h"
#include "CaptionDecoder.h"
#include "CaptionParser.h"
#include "CaptionScreen.h"

using namespace tsbuilder;

namespace {

Bytes statementGroup(uint8_t id, const CaptionText& text)
{
    return captionPesData(captionDataGroup(id, captionStatementData(text.unit())));
}

Bytes managementGroup(const std::vector<tsbuilder::CaptionLanguage>& languages)
{
    return captionPesData(captionDataGroup(0x00, captionManagementData(languages)));
}

CaptionDataGroup parsed(const Bytes& data)
{
    CaptionDataGroup group;
    std::string error;
    EXPECT_TRUE(CaptionParser::parse(data.data(), data.size(), &group, &error)) << error;
    return group;
}

std::string run(CaptionScreen& screen, const CaptionText& text)
{
    double wait = 0;
    EXPECT_EQ(screen.run(text.bytes(), 0, &wait), text.bytes().size());
    return screen.text();
}

std::string colourText(const CaptionColour& c)
{
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha);
}

}

// Management data: every field of every language, the offset time, the
// data units; statement data: its time, its units in order.
TEST(CaptionParser, ReadsWhatTheBuilderWrote)
{
    tsbuilder::CaptionLanguage portuguese; // tag 0, shown on reception, 960x540
    tsbuilder::CaptionLanguage english;
    english.tag = 1;
    english.displayMode = 0xD; // with a display condition
    english.displayCondition = 0x55;
    english.code = "eng";
    english.format = 9;
    english.rollup = 1;
    Bytes units = captionDataUnit(0x20, {0x0C});
    CaptionDataGroup management = parsed(
        captionPesData(captionDataGroup(0x20, captionManagementData({portuguese, english}, units, 2, 0x012345678), 3)));
    EXPECT_TRUE(management.isManagement());
    EXPECT_EQ(management.id, 0x20);
    EXPECT_EQ(management.version, 3);
    EXPECT_EQ(management.timeMode, 2);
    EXPECT_EQ(management.time, 0x012345678u);
    ASSERT_EQ(management.languages.size(), 2u);
    EXPECT_EQ(management.languages[0].tag, 0);
    EXPECT_EQ(management.languages[0].displayMode, 0);
    EXPECT_EQ(management.languages[0].code, "por");
    EXPECT_EQ(management.languages[0].format, 7);
    EXPECT_EQ(management.languages[0].coding, 0);
    EXPECT_EQ(management.languages[0].rollup, 0);
    EXPECT_EQ(management.languages[1].tag, 1);
    EXPECT_EQ(management.languages[1].displayMode, 0xD);
    EXPECT_EQ(management.languages[1].displayCondition, 0x55);
    EXPECT_EQ(management.languages[1].code, "eng");
    EXPECT_EQ(management.languages[1].format, 9);
    EXPECT_EQ(management.languages[1].rollup, 1);
    ASSERT_EQ(management.units.size(), 1u);
    EXPECT_EQ(management.units[0].data, Bytes{0x0C});

    Bytes drcs{0x01, 0x02, 0x03};
    Bytes both = CaptionText().text("Oi").unit();
    Bytes more = captionDataUnit(0x30, drcs);
    both.insert(both.end(), more.begin(), more.end());
    CaptionDataGroup statement = parsed(captionPesData(captionDataGroup(0x22, captionStatementData(both, 1, 0x1020304))));
    EXPECT_FALSE(statement.isManagement());
    EXPECT_EQ(statement.language(), 2);
    EXPECT_EQ(statement.timeMode, 1);
    EXPECT_EQ(statement.time, 0x1020304u);
    ASSERT_EQ(statement.units.size(), 2u);
    EXPECT_EQ(statement.units[0].parameter, 0x20);
    EXPECT_EQ(statement.units[0].data, (Bytes{'O', 'i'}));
    EXPECT_EQ(statement.units[1].parameter, 0x30);
    EXPECT_EQ(statement.units[1].data, drcs);
}

// Damaged or foreign data is refused with what was wrong, and no cut of a
// good PES is taken.
TEST(CaptionParser, RefusesDamagedData)
{
    const Bytes good = statementGroup(0x01, CaptionText().clearScreen().text("Bom dia"));
    auto withGroup = [](uint8_t id, const Bytes& data) { return captionPesData(captionDataGroup(id, data)); };
    Bytes badCrc = good;
    badCrc[10] ^= 0x40;
    Bytes longGroup = good;
    longGroup[7] += 1; // the data group's size, low byte
    Bytes superimpose = good;
    superimpose[0] = 0x81;
    Bytes otherStream = good;
    otherStream[1] = 0x00;
    struct Case {
        const char* name;
        Bytes data;
        const char* error;
    };
    const Case cases[] = {
        {"empty", {}, "no caption data"},
        {"superimposed text", superimpose, "no caption data"},
        {"private stream id", otherStream, "private stream id"},
        {"CRC", badCrc, "fails its CRC"},
        {"group longer than the PES", longGroup, "beyond the PES"},
        {"header bytes beyond the PES", {0x80, 0xFF, 0xFF, 0x00}, "PES data header"},
        {"unit loop beyond the group", withGroup(0x01, {0x3F, 0x00, 0x00, 0x09, 0x1F, 0x20, 0x00, 0x00, 0x01, 0x41}),
         "beyond its data group"},
        {"unit separator", withGroup(0x01, {0x3F, 0x00, 0x00, 0x06, 0x1E, 0x20, 0x00, 0x00, 0x01, 0x41}),
         "separator 0x1E"},
        {"unit beyond its loop", withGroup(0x01, {0x3F, 0x00, 0x00, 0x06, 0x1F, 0x20, 0x00, 0x00, 0x05, 0x41}),
         "beyond its loop"},
        {"languages cut short", withGroup(0x00, {0x3F, 0x02, 0x10, 'p', 'o', 'r', 0x70}), "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptionDataGroup group;
        std::string error;
        EXPECT_FALSE(CaptionParser::parse(c.data.data(), c.data.size(), &group, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    for (size_t length = 0; length < good.size(); ++length) {
        CaptionDataGroup group;
        std::string error;
        EXPECT_FALSE(CaptionParser::parse(good.data(), length, &group, &error)) << length;
    }
}

// Statement codes: the text of both character sets, where each cell lands
// on the plane, its size and its colours.
TEST(CaptionScreen, WritesTextWithItsPositionsSizesAndColours)
{
    const CaptionColour white = CaptionScreen::colour(0, 7);
    const CaptionColour shaded = CaptionScreen::colour(1, 8);
    struct Cell {
        int x, y, width, height;
        CaptionColour foreground, background;
        bool underline;
    };
    struct Case {
        const char* name;
        CaptionText codes;
        std::string text;
        Cell first; // the first cell written
    };
    const Case cases[] = {
        {"the first row of the plane, normal size", CaptionText().text("Olá"), "Olá", {0, 0, 40, 60, white, shaded, false}},
        {"a row and column, middle size", CaptionText().size(CaptionText::Middle).position(7, 2).text("ação"), "ação",
         {40, 420, 20, 60, white, shaded, false}},
        {"small size", CaptionText().size(CaptionText::Small).position(1, 0).text("pé"), "pé",
         {0, 30, 20, 30, white, shaded, false}},
        {"colours", CaptionText().foreground(3).background(4).text("A"), "A",
         {0, 0, 40, 60, {255, 255, 0, 255}, {0, 0, 255, 255}, false}},
        {"half-transparent palette", CaptionText().palette(1).foreground(1).background(8).text("B"), "B",
         {0, 0, 40, 60, {255, 0, 0, 128}, {0, 0, 0, 128}, false}},
        {"half-intensity colour", CaptionText().foreground(13).background(8).text("C"), "C",
         {0, 0, 40, 60, {170, 0, 170, 255}, {0, 0, 0, 0}, false}},
        {"display area, character size, spacing",
         CaptionText().displayArea(100, 50, 600, 400).characterSize(30, 30).spacing(2, 10).text("x"), "x",
         {100, 50, 32, 40, white, shaded, false}},
        {"coordinates", CaptionText().coordinates(300, 200).text("z"), "z", {300, 140, 40, 60, white, shaded, false}},
        {"underline", CaptionText().underline(true).text("u"), "u", {0, 0, 40, 60, white, shaded, true}},
        {"new line", CaptionText().text("ab").newLine().text("c"), "ab\nc", {0, 0, 40, 60, white, shaded, false}},
        {"wrapped at the area's end", CaptionText().displayArea(0, 0, 80, 540).text("abc"), "ab\nc",
         {0, 0, 40, 60, white, shaded, false}},
        {"cleared", CaptionText().position(3, 3).text("old").clearScreen().text("new"), "new",
         {0, 0, 40, 60, white, shaded, false}},
        {"repeated", CaptionText().repeat(3, "-").text(">"), "--->", {0, 0, 40, 60, white, shaded, false}},
        {"back a cell, written over", CaptionText().text("ab").raw({0x08}).text("c"), "ac",
         {0, 0, 40, 60, white, shaded, false}},
        {"forward cells", CaptionText().text("a").forward(2).text("b"), "a  b", {0, 0, 40, 60, white, shaded, false}},
        {"the Latin extension", CaptionText().text("ÇÃÕÉÊàü€"), "ÇÃÕÉÊàü€", {0, 0, 40, 60, white, shaded, false}},
        {"a single shift to G2", CaptionText().raw({'n', 0x19, 0x63, 'o'}), "não", {0, 0, 40, 60, white, shaded, false}},
        {"a two-byte set leaves a blank cell",
         CaptionText().raw({0x1B, 0x24, 0x42, 0x30, 0x21, 0x1B, 0x28, 0x4A}).text("k"), " k",
         {0, 0, 40, 60, white, shaded, false}},
        {"a 720x480 plane", CaptionText().format(9).position(7, 0).text("d"), "d", {0, 420, 40, 60, white, shaded, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptionScreen screen;
        EXPECT_EQ(run(screen, c.codes), c.text);
        ASSERT_FALSE(screen.cells().empty());
        const CaptionCell& cell = screen.cells().front();
        EXPECT_EQ(cell.x, c.first.x);
        EXPECT_EQ(cell.y, c.first.y);
        EXPECT_EQ(cell.width, c.first.width);
        EXPECT_EQ(cell.height, c.first.height);
        EXPECT_EQ(colourText(cell.foreground), colourText(c.first.foreground));
        EXPECT_EQ(colourText(cell.background), colourText(c.first.background));
        EXPECT_EQ(cell.underline, c.first.underline);
    }
    CaptionScreen plane;
    run(plane, CaptionText().format(9));
    EXPECT_EQ(plane.planeWidth(), 720);
    EXPECT_EQ(plane.planeHeight(), 480);
    EXPECT_EQ(CaptionScreen().cells().size(), 0u);
}

// At the bottom of the display area lines roll up when the language asks
// for it, and wrap to the first row otherwise.
TEST(CaptionScreen, LinesRollUpOrWrap)
{
    CaptionText lines = CaptionText().displayArea(0, 0, 960, 120).text("one").newLine().text("two").newLine().text("three");
    CaptionScreen rolling;
    rolling.reset(7, true);
    EXPECT_EQ(run(rolling, lines), "two\nthree");
    CaptionScreen wrapping;
    wrapping.reset(7, false);
    EXPECT_EQ(run(wrapping, lines), "three\ntwo");
}

// A processing wait stops a statement; the rest runs from where it stopped.
TEST(CaptionScreen, StopsAtAProcessingWait)
{
    CaptionScreen screen;
    CaptionText codes = CaptionText().text("a").wait(15).text("b");
    double wait = 0;
    size_t stop = screen.run(codes.bytes(), 0, &wait);
    EXPECT_DOUBLE_EQ(wait, 1.5);
    EXPECT_EQ(screen.text(), "a");
    EXPECT_EQ(screen.run(codes.bytes(), stop, &wait), codes.bytes().size());
    EXPECT_EQ(wait, 0);
    EXPECT_EQ(screen.text(), "ab");
}

// The language of the management data whose code is the preferred one, else
// its first; language 1 before any management data.
TEST(CaptionDecoder, ShowsThePreferredLanguage)
{
    tsbuilder::CaptionLanguage portuguese;
    tsbuilder::CaptionLanguage english;
    english.tag = 1;
    english.code = "eng";
    const Bytes management = managementGroup({portuguese, english});
    const Bytes inPortuguese = statementGroup(0x01, CaptionText().clearScreen().text("Olá"));
    const Bytes inEnglish = statementGroup(0x02, CaptionText().clearScreen().text("Hello"));
    struct Case {
        const char* name;
        std::string preferred;
        bool withManagement;
        std::string shown;
    };
    const Case cases[] = {
        {"preferred second", "eng", true, "Hello"},
        {"preferred first", "por", true, "Olá"},
        {"preferred missing: the first", "spa", true, "Olá"},
        {"none preferred: the first", "", true, "Olá"},
        {"no management yet: language 1", "eng", false, "Olá"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptionDecoder decoder;
        decoder.setLanguage(c.preferred);
        if (c.withManagement)
            decoder.take(management.data(), management.size(), 0.0);
        decoder.take(inPortuguese.data(), inPortuguese.size(), 1.0);
        decoder.take(inEnglish.data(), inEnglish.size(), 1.0);
        decoder.advance(1.0);
        EXPECT_EQ(decoder.text(), c.shown);
    }

    // A new preference while showing: the screen starts afresh in it.
    CaptionDecoder decoder;
    decoder.take(management.data(), management.size(), 0.0);
    decoder.take(inPortuguese.data(), inPortuguese.size(), 1.0);
    decoder.advance(1.0);
    EXPECT_EQ(decoder.text(), "Olá");
    decoder.setLanguage("eng");
    EXPECT_EQ(decoder.text(), "");
    decoder.take(inPortuguese.data(), inPortuguese.size(), 2.0);
    decoder.take(inEnglish.data(), inEnglish.size(), 2.0);
    decoder.advance(2.0);
    EXPECT_EQ(decoder.text(), "Hello");
}

// Statements come up at their presentation time; a wait within one holds
// its rest back; damaged data is counted, not shown; a reset clears.
TEST(CaptionDecoder, ShowsEachStatementAtItsTime)
{
    const Bytes first = statementGroup(0x01, CaptionText().clearScreen().text("a").wait(10).text("b"));
    const Bytes second = statementGroup(0x01, CaptionText().clearScreen().text("next"));
    CaptionDecoder decoder;
    decoder.take(second.data(), second.size(), 5.0); // taken out of order
    decoder.take(first.data(), first.size(), 2.0);
    decoder.advance(1.9);
    EXPECT_EQ(decoder.text(), "");
    decoder.advance(2.0);
    EXPECT_EQ(decoder.text(), "a");
    decoder.advance(2.99);
    EXPECT_EQ(decoder.text(), "a");
    decoder.advance(3.0);
    EXPECT_EQ(decoder.text(), "ab");
    decoder.advance(5.0);
    EXPECT_EQ(decoder.text(), "next");

    Bytes damaged = second;
    damaged[12] ^= 0xFF;
    decoder.take(damaged.data(), damaged.size(), 6.0);
    decoder.advance(6.0);
    EXPECT_EQ(decoder.text(), "next");
    EXPECT_EQ(decoder.dropped(), 1u);

    const Bytes untimed = statementGroup(0x01, CaptionText().clearScreen().text("now"));
    decoder.take(untimed.data(), untimed.size(), NAN);
    decoder.advance(6.5);
    EXPECT_EQ(decoder.text(), "now");
    decoder.reset();
    EXPECT_EQ(decoder.text(), "");
}
