// Closed captions as the decoder layer reads them: caption PES data made by
// the TS builder read back field by field, damaged data refused with what
// was wrong, statement codes run into text with its positions, sizes and
// colours, and the decoder choosing the language and the time.
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaptionBuilder.h"
#include "CaptionDecoder.h"
#include "CaptionParser.h"
#include "CaptionScreen.h"
#include "TestStreams.h"

using namespace tsbuilder;

namespace {

// The id carries the language, 0x01 for language 1. The builder adds lengths and CRC, so what
// comes back is a well-formed PES that tests can then damage byte by byte.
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
    // EXPECT is used because ASSERT cannot return from a function with a result. After a refusal
    // the caller still gets a group and its own checks go on.
    EXPECT_TRUE(CaptionParser::parse(data.data(), data.size(), &group, &error)) << error;
    return group;
}

std::string run(CaptionScreen& screen, const CaptionText& text)
{
    double wait = 0;
    // The codes must hold no processing wait: run() would stop there and return less than the full
    // length. The screen is the caller's, so a second call carries on from what is already
    // written.
    EXPECT_EQ(screen.run(text.bytes(), 0, &wait), text.bytes().size());
    return screen.text();
}

// Colours are compared as text so that a mismatch prints all four channels.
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
    // The inner call sets the languages, the units, time mode 2 and the time; the 3 at the end is
    // the version of the data group. The time's digits all differ, so a swapped or shifted one
    // would show.
    CaptionDataGroup management = parsed(
        captionPesData(captionDataGroup(0x20, captionManagementData({portuguese, english}, units, 2, 0x012345678), 3)));
    EXPECT_TRUE(management.isManagement());
    EXPECT_EQ(management.id, 0x20);
    EXPECT_EQ(management.version, 3);
    EXPECT_EQ(management.timeMode, 2);
    EXPECT_EQ(management.time, 0x012345678u);
    ASSERT_EQ(management.languages.size(), 2u);
    // The first language was built without setting a field, so these values are the builder's
    // defaults; the second differs from them in tag, display mode, code, format and rollup.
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
    // Two units back to back form one loop. The parser must use the first one's size to find the
    // second.
    both.insert(both.end(), more.begin(), more.end());
    CaptionDataGroup statement = parsed(captionPesData(captionDataGroup(0x22, captionStatementData(both, 1, 0x1020304))));
    EXPECT_FALSE(statement.isManagement());
    // Id 0x22 is language 2 and id 0x20 above was management data, so the 0x20 bit takes no part
    // in the language number.
    EXPECT_EQ(statement.language(), 2);
    EXPECT_EQ(statement.timeMode, 1);
    EXPECT_EQ(statement.time, 0x1020304u);
    ASSERT_EQ(statement.units.size(), 2u);
    EXPECT_EQ(statement.units[0].parameter, 0x20);
    EXPECT_EQ(statement.units[0].data, (Bytes{'O', 'i'}));
    EXPECT_EQ(statement.units[1].parameter, 0x30);
    // The bytes of a 0x30 unit come back as they were sent, not interpreted.
    EXPECT_EQ(statement.units[1].data, drcs);
}

// Damaged or foreign data is refused with what was wrong, and no cut of a
// good PES is taken.
TEST(CaptionParser, RefusesDamagedData)
{
    const Bytes good = statementGroup(0x01, CaptionText().clearScreen().text("Bom dia"));
    // The builder computes the CRC over the given bytes, so a faulty loop or unit gets past the
    // CRC check and reaches the check it is meant for.
    auto withGroup = [](uint8_t id, const Bytes& data) { return captionPesData(captionDataGroup(id, data)); };
    Bytes badCrc = good;
    // Byte 10 lies in the group's data, behind the size in byte 7. The expected message is the CRC
    // one, so the CRC has to be checked before the contents are read.
    badCrc[10] ^= 0x40;
    Bytes longGroup = good;
    longGroup[7] += 1; // the data group's size, low byte
    Bytes superimpose = good;
    // The first byte tells captions, 0x80, from superimposed text, 0x81.
    superimpose[0] = 0x81;
    Bytes otherStream = good;
    otherStream[1] = 0x00;
    struct Case {
        const char* name;
        Bytes data;
        const char* error;
    };
    // In the handmade groups 0x3F is the time mode byte and the next three bytes are the loop's
    // length. The unit is 1F, 20, a three-byte size and 41, six bytes in all. A loop length of 9
    // therefore runs past the group, and a unit size of 5 runs past a loop of 6. The last case
    // announces two languages and holds the bytes of one.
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
        // Only a fragment of the message is compared, so its wording may change around these words
        // but not in them.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Every shorter length is tried, from none up to one byte less than the whole. The full length
    // is left out because it is valid.
    for (size_t length = 0; length < good.size(); ++length) {
        CaptionDataGroup group;
        std::string error;
        EXPECT_FALSE(CaptionParser::parse(good.data(), length, &group, &error)) << length;
    }
}

// Statement codes: the text of the character sets, where each cell lands
// on the plane, its size and its colours. Without a size code cells are of
// middle size: 19 x 52 on the 960x540 plane (36-dot characters, spacing 2
// and 16).
TEST(CaptionScreen, WritesTextWithItsPositionsSizesAndColours)
{
    // These are the colours a screen starts with: opaque white on half-transparent black.
    const CaptionColour white = CaptionScreen::colour(0, 7);
    const CaptionColour shaded = CaptionScreen::colour(4, 1);
    struct Cell {
        int x, y, width, height;
        CaptionColour foreground, background;
        bool underline;
    };
    struct Case {
        const char* name;
        CaptionText codes;
        std::string text;
        // Only this cell's place and look are checked; where the later ones fall shows through the
        // text, whose line breaks follow the rows.
        Cell first; // the first cell written
    };
    // Cells step from the display area's corner: row 7, column 2 is x 2 * 19 = 38 and y 7 * 52 =
    // 364. Small cells are 26 high, so row 1 starts at 26. Characters of 30 x 30 with spacing 2
    // and 10 give (30 + 2) / 2 = 16 by 30 + 10 = 40. Coordinates name the cell's lower left
    // corner, so y 200 puts its top at 200 - 52 = 148. An area 40 wide holds two cells of 19, and
    // the third character wraps.
    const Case cases[] = {
        {"the first row of the plane", CaptionText().text("Olá"), "Olá", {0, 0, 19, 52, white, shaded, false}},
        {"a row and column", CaptionText().position(7, 2).text("ação"), "ação", {38, 364, 19, 52, white, shaded, false}},
        {"small size", CaptionText().size(CaptionText::Small).position(1, 0).text("pé"), "pé",
         {0, 26, 19, 26, white, shaded, false}},
        {"normal size", CaptionText().size(CaptionText::Normal).position(1, 1).text("pé"), "pé",
         {38, 52, 38, 52, white, shaded, false}},
        {"colours", CaptionText().foreground(3).background(4).text("A"), "A",
         {0, 0, 19, 52, {255, 255, 0, 255}, {0, 0, 255, 255}, false}},
        {"half-intensity colour, transparent background", CaptionText().foreground(13).background(8).text("C"), "C",
         {0, 0, 19, 52, {170, 0, 170, 255}, {0, 0, 0, 0}, false}},
        {"display area, character size, spacing",
         CaptionText().displayArea(100, 50, 600, 400).characterSize(30, 30).spacing(2, 10).text("x"), "x",
         {100, 50, 16, 40, white, shaded, false}},
        {"coordinates", CaptionText().coordinates(300, 200).text("z"), "z", {300, 148, 19, 52, white, shaded, false}},
        {"underline", CaptionText().underline(true).text("u"), "u", {0, 0, 19, 52, white, shaded, true}},
        {"new line", CaptionText().text("ab").newLine().text("c"), "ab\nc", {0, 0, 19, 52, white, shaded, false}},
        {"wrapped at the area's end", CaptionText().displayArea(0, 0, 40, 540).text("abc"), "ab\nc",
         {0, 0, 19, 52, white, shaded, false}},
        {"cleared", CaptionText().position(3, 3).text("old").clearScreen().text("new"), "new",
         {0, 0, 19, 52, white, shaded, false}},
        {"repeated", CaptionText().repeat(3, "-").text(">"), "--->", {0, 0, 19, 52, white, shaded, false}},
        {"back a cell, written over", CaptionText().text("ab").raw({0x08}).text("c"), "ac",
         {0, 0, 19, 52, white, shaded, false}},
        {"forward cells", CaptionText().text("a").forward(2).text("b"), "a  b", {0, 0, 19, 52, white, shaded, false}},
        {"the Latin extension", CaptionText().text("ÇÃÕÉÊàü€"), "ÇÃÕÉÊàü€", {0, 0, 19, 52, white, shaded, false}},
        {"a single shift to G2", CaptionText().raw({'n', 0x19, 0x63, 'o'}), "não", {0, 0, 19, 52, white, shaded, false}},
        {"a two-byte set leaves a blank cell",
         CaptionText().raw({0x1B, 0x24, 0x42, 0x30, 0x21, 0x1B, 0x28, 0x4A}).text("k"), " k",
         {0, 0, 19, 52, white, shaded, false}},
        {"0xA0 and 0xFF are no characters", CaptionText().raw({'a', 0xA0, 0xFF, 'b'}), "ab",
         {0, 0, 19, 52, white, shaded, false}},
        {"a 720x480 plane", CaptionText().format(9).position(7, 0).text("d"), "d", {0, 364, 19, 52, white, shaded, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen for each case keeps sizes, colours and character sets from leaking into the
        // next.
        CaptionScreen screen;
        EXPECT_EQ(run(screen, c.codes), c.text);
        // This has to stop the test, since front() on an empty list is undefined.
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
    // The format code alone changes the plane; no character needs to be written.
    run(plane, CaptionText().format(9));
    EXPECT_EQ(plane.planeWidth(), 720);
    EXPECT_EQ(plane.planeHeight(), 480);
    EXPECT_EQ(CaptionScreen().cells().size(), 0u);
}

// The builder writes each character from the set that holds it: GL, GR,
// else a single shift; after a locking shift from the set now invoked.
TEST(CaptionBuilder, WritesEachCharacterFromItsSet)
{
    struct Case {
        const char* name;
        CaptionText codes;
        Bytes bytes;
    };
    // A single shift covers one character, so 0x1D is repeated before each special one. After LS3R
    // the special set sits in GR, so ♪ becomes 0x21 + 0x80 = 0xA1, and é, pushed out of GR, needs
    // 0x19 and 0x69. Three sizes have a code of their own; the others are 0x8B with a parameter.
    // Foreground 2 is the single byte 0x82, while 9 takes the two bytes 0x90 0x49, and a palette
    // takes three.
    const Case cases[] = {
        {"alphanumeric in GL", CaptionText().text("A~"), {0x41, 0x7E}},
        {"Latin extension in GR", CaptionText().text("é€ß"), {0xE9, 0xA4, 0xDF}},
        {"ÿ at 0xAD", CaptionText().text("ÿ"), {0xAD}},
        {"special by SS3", CaptionText().text("♪¤⅞"), {0x1D, 0x21, 0x1D, 0x30, 0x1D, 0x4B}},
        {"special in GR after LS3R", CaptionText().invoke(CaptionText::LS3R).text("♪é"), {0x1B, 0x7C, 0xA1, 0x19, 0x69}},
        {"special in GL after LS3", CaptionText().invoke(CaptionText::LS3).text("“”"), {0x1B, 0x6F, 0x44, 0x45}},
        {"special designated to G1", CaptionText().designate(1, CaptionText::kSpecial).invoke(CaptionText::LS1).text("♪"),
         {0x1B, 0x29, 0x4C, 0x0E, 0x21}},
        {"every size code",
         CaptionText()
             .size(CaptionText::Small)
             .size(CaptionText::Middle)
             .size(CaptionText::Normal)
             .size(CaptionText::Tiny)
             .size(CaptionText::DoubleHeight)
             .size(CaptionText::DoubleWidth)
             .size(CaptionText::DoubleSize),
         {0x88, 0x89, 0x8A, 0x8B, 0x60, 0x8B, 0x41, 0x8B, 0x44, 0x8B, 0x45}},
        {"palette and colours", CaptionText().palette(5).foreground(2).foreground(9).background(14),
         {0x90, 0x20, 0x45, 0x82, 0x90, 0x49, 0x90, 0x5E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.codes.bytes(), c.bytes);
    }
    // U+00AD and U+00A0 are refused although their numbers look like Latin codes: 0xAD is the
    // place of ÿ, and 0xA0 holds no character. The third string begins with a character that can
    // be written, so the check must reach past the first. U+266B is a note like ♪ but is not in
    // the sets.
    for (const char* foreign : {"\u00AD", "\u00A0", "\u00FF\u3042", "\u266B"}) {
        SCOPED_TRACE(foreign);
        EXPECT_THROW(CaptionText().text(foreign), std::invalid_argument);
    }
}

// Caption PES as Brazilian broadcasters send them, one after another to one
// decoder as a session feeds it: after each, the screen's text and plane,
// and the cell of one character with its place, its character's size and
// its colours. Each row names the code it shows.
TEST(CaptionDecoder, LatinCodesPesByPes)
{
    const CaptionColour white = CaptionScreen::colour(0, 7);
    const CaptionColour shaded{0, 0, 0, 128};
    const CaptionColour yellow{255, 255, 0, 255};
    auto management = [](uint8_t format) {
        tsbuilder::CaptionLanguage portuguese;
        portuguese.format = format;
        return managementGroup({portuguese});
    };
    auto statement = [](const CaptionText& text) { return statementGroup(0x01, text); };
    // Five of these make 50 characters, as many 19-dot cells as fit in 960 dots (950).
    const std::string digits = "0123456789";
    struct Cell {
        char32_t character; // 0: the screen is empty
        int x, y, width, height;
        // The character is smaller than its cell: at middle size 18 x 36 dots in a cell of 19 x
        // 52, the rest being spacing.
        int glyphWidth, glyphHeight;
        CaptionColour foreground, background;
    };
    struct Row {
        const char* code;
        Bytes pes;
        std::string text;
        int planeWidth, planeHeight;
        Cell cell;
    };
    // The order matters, as each row starts from the screen the row before left. The é without a
    // clear comes after ♪ at x 38, the width of that normal-size cell, and on the same row at y
    // 156, but in middle size and white: the position carries over between statements, the style
    // does not. Management data empties the screen and sets the plane for the rows that follow.
    // Row 9 just fits, 9 * 52 + 52 = 520 of 540 dots, and row 8 ends at 468 of 480.
    const Row rows[] = {
        {"management data, format 7: the 960x540 plane", management(7), "", 960, 540, {}},
        {"SS3 0x21 (no size code: middle size)", statement(CaptionText().clearScreen().position(8, 10).text("♪ Tema ♪")),
         "♪ Tema ♪", 960, 540, {U'♪', 190, 416, 19, 52, 18, 36, white, shaded}},
        {"SS3 0x30..0x37, 0x40..0x4B", statement(CaptionText().clearScreen().text("¤¦¨´¸¼½¾…█‘’“”•™⅛⅜⅝⅞")),
         "¤¦¨´¸¼½¾…█‘’“”•™⅛⅜⅝⅞", 960, 540, {U'⅞', 361, 0, 19, 52, 18, 36, white, shaded}},
        {"LS3R (ESC 0x7C): 0xA1 is ♪; LS2R (ESC 0x7D)",
         statement(CaptionText().clearScreen().position(1, 0).invoke(CaptionText::LS3R).text("♪").invoke(
             CaptionText::LS2R).text("é")),
         "♪é", 960, 540, {U'é', 19, 52, 19, 52, 18, 36, white, shaded}},
        {"LS3 (ESC 0x6F): 0x44 is “; LS0",
         statement(CaptionText().clearScreen().position(1, 0).invoke(CaptionText::LS3).text("“").invoke(
             CaptionText::LS0).text("Oi").invoke(CaptionText::LS3).text("”")),
         "“Oi”", 960, 540, {U'”', 57, 52, 19, 52, 18, 36, white, shaded}},
        {"ESC ) 0x4C, LS1: the special set in G1",
         statement(CaptionText().clearScreen().designate(1, CaptionText::kSpecial).invoke(CaptionText::LS1).text("•")),
         "•", 960, 540, {U'•', 0, 0, 19, 52, 18, 36, white, shaded}},
        {"GR 0xAD: ÿ", statement(CaptionText().clearScreen().position(2, 0).raw({0xAD})), "ÿ", 960, 540,
         {U'ÿ', 0, 104, 19, 52, 18, 36, white, shaded}},
        {"GR 0xA4..0xBE where ISO 8859-15 is not Latin 1",
         statement(CaptionText().clearScreen().raw({0xA4, 0xA6, 0xA8, 0xB4, 0xB8, 0xBC, 0xBD, 0xBE})), "€ŠšŽžŒœŸ", 960,
         540, {U'Ÿ', 133, 0, 19, 52, 18, 36, white, shaded}},
        {"APS row 9 without a size code: inside the plane",
         statement(CaptionText().clearScreen().position(9, 0).text("Linha 9")), "Linha 9", 960, 540,
         {U'L', 0, 468, 19, 52, 18, 36, white, shaded}},
        {"no size code: 50 columns, the 51st wraps",
         statement(CaptionText().clearScreen().text(digits + digits + digits + digits + digits + "X")),
         digits + digits + digits + digits + digits + "\nX", 960, 540, {U'X', 0, 52, 19, 52, 18, 36, white, shaded}},
        {"COL 0x20 0x41: palette 1, RDF, COL 0x58",
         statement(CaptionText().clearScreen().palette(1).foreground(1).background(8).text("Cor")), "Cor", 960, 540,
         {U'C', 0, 0, 19, 52, 18, 36, {0, 85, 0, 255}, {0, 255, 170, 255}}},
        {"COL 0x20 0x45, WHF, COL 0x5E: palette 5, half transparent",
         statement(CaptionText().clearScreen().palette(5).foreground(7).background(14).text("Cor")), "Cor", 960, 540,
         {U'C', 0, 0, 19, 52, 18, 36, {0, 255, 85, 128}, {85, 85, 85, 128}}},
        {"COL 0x20 0x47, COL 0x4F: the table's last colour",
         statement(CaptionText().clearScreen().palette(7).foreground(15).text("Cor")), "Cor", 960, 540,
         {U'C', 0, 0, 19, 52, 18, 36, {255, 255, 85, 128}, shaded}},
        {"SSZ", statement(CaptionText().clearScreen().size(CaptionText::Small).text("p")), "p", 960, 540,
         {U'p', 0, 0, 19, 26, 18, 18, white, shaded}},
        {"NSZ", statement(CaptionText().clearScreen().size(CaptionText::Normal).text("p")), "p", 960, 540,
         {U'p', 0, 0, 38, 52, 36, 36, white, shaded}},
        {"MSZ", statement(CaptionText().clearScreen().size(CaptionText::Normal).size(CaptionText::Middle).text("p")), "p",
         960, 540, {U'p', 0, 0, 19, 52, 18, 36, white, shaded}},
        {"SZX 0x41 after MSZ: double height of normal width",
         statement(CaptionText().clearScreen().size(CaptionText::Middle).size(CaptionText::DoubleHeight).position(1, 0)
                       .text("Alto")),
         "Alto", 960, 540, {U'A', 0, 104, 38, 104, 36, 72, white, shaded}},
        {"SZX 0x44", statement(CaptionText().clearScreen().size(CaptionText::DoubleWidth).text("p")), "p", 960, 540,
         {U'p', 0, 0, 76, 52, 72, 36, white, shaded}},
        {"SZX 0x45", statement(CaptionText().clearScreen().size(CaptionText::DoubleSize).text("p")), "p", 960, 540,
         {U'p', 0, 0, 76, 104, 72, 72, white, shaded}},
        {"SZX 0x60", statement(CaptionText().clearScreen().size(CaptionText::Tiny).text("p")), "p", 960, 540,
         {U'p', 0, 0, 19, 26, 18, 18, white, shaded}},
        {"YLF, NSZ, LS3R in a statement",
         statement(CaptionText().clearScreen().position(3, 0).foreground(3).size(CaptionText::Normal).invoke(
             CaptionText::LS3R).text("♪")),
         "♪", 960, 540, {U'♪', 0, 156, 38, 52, 36, 36, yellow, shaded}},
        {"the next statement without CS: colour, size and sets start afresh", statement(CaptionText().text("é")), "♪é",
         960, 540, {U'é', 38, 156, 19, 52, 18, 36, white, shaded}},
        {"management data, format 9: the 720x480 plane", management(9), "", 720, 480, {}},
        {"APS row 8 on the 720x480 plane", statement(CaptionText().position(8, 0).text("Oito")), "Oito", 720, 480,
         {U'O', 0, 416, 19, 52, 18, 36, white, shaded}},
        {"management data, format 7 again", management(7), "", 960, 540, {}},
    };
    // One decoder serves all rows. Making a new one per row would lose the plane format and the
    // carried-over text.
    CaptionDecoder decoder;
    double time = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        decoder.take(row.pes.data(), row.pes.size(), time);
        // Advancing to the exact time of the PES is enough to show it. The clock then moves on a
        // second, so no two rows share a time.
        decoder.advance(time);
        time += 1;
        const CaptionScreen screen = decoder.screen();
        EXPECT_EQ(screen.text(), row.text);
        EXPECT_EQ(screen.planeWidth(), row.planeWidth);
        EXPECT_EQ(screen.planeHeight(), row.planeHeight);
        // Rows with an empty cell entry have character 0 and are the management ones; for them the
        // screen itself must be empty, so there is no cell to look up.
        if (!row.cell.character) {
            EXPECT_TRUE(screen.cells().empty());
            continue;
        }
        const CaptionCell* cell = nullptr;
        for (const CaptionCell& each : screen.cells()) {
            // The first match counts: in "♪ Tema ♪" that is the note at column 10, x 190.
            if (each.character == row.cell.character && !cell)
                cell = &each;
        }
        if (!cell) {
            // The failure is recorded and the loop goes on, so the later rows, which build on this
            // state, are still checked.
            ADD_FAILURE() << "no cell holds the character";
            continue;
        }
        EXPECT_EQ(cell->x, row.cell.x);
        EXPECT_EQ(cell->y, row.cell.y);
        EXPECT_EQ(cell->width, row.cell.width);
        EXPECT_EQ(cell->height, row.cell.height);
        EXPECT_EQ(cell->glyphWidth, row.cell.glyphWidth);
        EXPECT_EQ(cell->glyphHeight, row.cell.glyphHeight);
        EXPECT_EQ(colourText(cell->foreground), colourText(row.cell.foreground));
        EXPECT_EQ(colourText(cell->background), colourText(row.cell.background));
    }
    // No PES may have been refused along the way; otherwise a row could match on leftovers from
    // the one before.
    EXPECT_EQ(decoder.dropped(), 0u);
}

// The 128-colour table: the basic colours, the mixes of the four levels and
// their half-transparent forms, each palette sixteen of them.
TEST(CaptionScreen, ColoursOfTheTable)
{
    struct Case {
        int palette, index;
        CaptionColour colour;
    };
    // An entry's place in the table is palette * 16 + index. Palette 4 holds the border: index 0,
    // entry 64, is the last opaque colour, and index 1, entry 65, the first with alpha 128.
    // Palette 7 index 15 is entry 127, the end. Index 8 of palette 0 is fully transparent.
    const Case cases[] = {
        {0, 0, {0, 0, 0, 255}},       {0, 8, {0, 0, 0, 0}},          {0, 15, {170, 170, 170, 255}},
        {1, 0, {0, 0, 85, 255}},      {1, 9, {85, 0, 0, 255}},       {2, 10, {170, 0, 255, 255}},
        {4, 0, {255, 255, 170, 255}}, {4, 1, {0, 0, 0, 128}},        {4, 8, {255, 255, 255, 128}},
        {4, 9, {170, 0, 0, 128}},     {5, 0, {0, 0, 85, 128}},       {7, 15, {255, 255, 85, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.palette) + "/" + std::to_string(c.index));
        EXPECT_EQ(colourText(CaptionScreen::colour(c.palette, c.index)), colourText(c.colour));
    }
}

// At the bottom of the display area lines roll up when the language asks
// for it, and wrap to the first row otherwise.
TEST(CaptionScreen, LinesRollUpOrWrap)
{
    // An area 120 high has room for two rows of 52, 104 dots; a third would end at 156. The third
    // line therefore has to go somewhere else.
    CaptionText lines = CaptionText().displayArea(0, 0, 960, 120).text("one").newLine().text("two").newLine().text("three");
    CaptionScreen rolling;
    rolling.reset(7, true);
    // Rolling up drops the top line and moves the second into its place.
    EXPECT_EQ(run(rolling, lines), "two\nthree");
    CaptionScreen wrapping;
    wrapping.reset(7, false);
    // Wrapping goes back to the first row, where "three" covers all of "one". The text is read
    // from top to bottom, so the newest line comes first.
    EXPECT_EQ(run(wrapping, lines), "three\ntwo");
}

// A processing wait stops a statement; the rest runs from where it stopped.
TEST(CaptionScreen, StopsAtAProcessingWait)
{
    CaptionScreen screen;
    // The wait counts tenths of a second, so 15 is 1.5 s.
    CaptionText codes = CaptionText().text("a").wait(15).text("b");
    double wait = 0;
    // The returned offset lies behind the wait code, and the caller passes it in again to resume.
    // Starting from 0 would write the first character a second time.
    size_t stop = screen.run(codes.bytes(), 0, &wait);
    EXPECT_DOUBLE_EQ(wait, 1.5);
    EXPECT_EQ(screen.text(), "a");
    EXPECT_EQ(screen.run(codes.bytes(), stop, &wait), codes.bytes().size());
    // The second run puts the wait back to 0, which is how a caller tells a finished statement
    // from a paused one.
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
    // The group id is the language's tag plus one: tag 0 sends its statements as 0x01, tag 1 as
    // 0x02.
    const Bytes inPortuguese = statementGroup(0x01, CaptionText().clearScreen().text("Olá"));
    const Bytes inEnglish = statementGroup(0x02, CaptionText().clearScreen().text("Hello"));
    struct Case {
        const char* name;
        std::string preferred;
        bool withManagement;
        std::string shown;
    };
    // The last case prefers English yet shows language 1, because language codes are known only
    // from management data.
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
        // Both statements clear the screen and share one time, so if the decoder took both, the
        // English one would replace the other. "Olá" in the cases that expect it shows that the
        // English statement was left out.
        decoder.take(inEnglish.data(), inEnglish.size(), 1.0);
        decoder.advance(1.0);
        EXPECT_EQ(decoder.text(), c.shown);
    }

    // A new preference while showing: the screen starts afresh in it.
    CaptionDecoder decoder;
    // No preference is set on this decoder, so it begins with the first language listed.
    decoder.take(management.data(), management.size(), 0.0);
    decoder.take(inPortuguese.data(), inPortuguese.size(), 1.0);
    decoder.advance(1.0);
    EXPECT_EQ(decoder.text(), "Olá");
    decoder.setLanguage("eng");
    // The old text goes at once, without waiting for the next advance().
    EXPECT_EQ(decoder.text(), "");
    decoder.take(inPortuguese.data(), inPortuguese.size(), 2.0);
    // The management data is not sent again, so the decoder must have kept the list of languages
    // across the change.
    decoder.take(inEnglish.data(), inEnglish.size(), 2.0);
    decoder.advance(2.0);
    EXPECT_EQ(decoder.text(), "Hello");
}

// Statements come up at their presentation time; a wait within one holds
// its rest back; damaged data is counted, not shown; a reset clears.
TEST(CaptionDecoder, ShowsEachStatementAtItsTime)
{
    // A wait of 10 is one second, so with a presentation time of 2.0 the "b" is due at 3.0.
    const Bytes first = statementGroup(0x01, CaptionText().clearScreen().text("a").wait(10).text("b"));
    const Bytes second = statementGroup(0x01, CaptionText().clearScreen().text("next"));
    CaptionDecoder decoder;
    decoder.take(second.data(), second.size(), 5.0); // taken out of order
    decoder.take(first.data(), first.size(), 2.0);
    decoder.advance(1.9);
    EXPECT_EQ(decoder.text(), "");
    decoder.advance(2.0);
    EXPECT_EQ(decoder.text(), "a");
    // Just before the wait is over the rest must still be held back.
    decoder.advance(2.99);
    EXPECT_EQ(decoder.text(), "a");
    decoder.advance(3.0);
    EXPECT_EQ(decoder.text(), "ab");
    // The second statement was handed over first, yet it did not show until its own time, and its
    // clear removes "ab".
    decoder.advance(5.0);
    EXPECT_EQ(decoder.text(), "next");

    Bytes damaged = second;
    // The changed byte is in the group's data, so the CRC no longer matches.
    damaged[12] ^= 0xFF;
    decoder.take(damaged.data(), damaged.size(), 6.0);
    decoder.advance(6.0);
    // A refused PES leaves the screen alone: the text from before stays up and only the count goes
    // up.
    EXPECT_EQ(decoder.text(), "next");
    EXPECT_EQ(decoder.dropped(), 1u);

    const Bytes untimed = statementGroup(0x01, CaptionText().clearScreen().text("now"));
    // NAN stands for a PES without a time stamp. It compares false with every time, so a plain "is
    // it due" test would never show it; the next advance() has to bring it up.
    decoder.take(untimed.data(), untimed.size(), NAN);
    decoder.advance(6.5);
    EXPECT_EQ(decoder.text(), "now");
    // The text must be gone without another advance().
    decoder.reset();
    EXPECT_EQ(decoder.text(), "");
}

// A song's line between notes and a line of the other special characters,
// drawn over a picture as the session draws them: every character has ink
// in its cell, a space none. The picture is kept as
// test-output/captions/special-characters.png.
TEST(CaptionDecoder, DrawsTheSpecialCharacters)
{
    const Bytes song = statementGroup(0x01, CaptionText()
                                                .clearScreen()
                                                .position(8, 15)
                                                .text("♪ Tema de abertura ♪")
                                                .position(9, 15)
                                                .text("“Oi” … ¼ ½ ¾ • ™ ⅛ █"));
    CaptionDecoder decoder;
    decoder.take(song.data(), song.size(), 0.0);
    decoder.advance(0.0);
    const CaptionScreen screen = decoder.screen();
    // The drawing checks below rest on these cells, so a wrong text ends the test here.
    ASSERT_EQ(screen.text(), "♪ Tema de abertura ♪\n“Oi” … ¼ ½ ¾ • ™ ⅛ █");

    // With the picture as large as the plane, cell coordinates serve directly as pixel
    // coordinates.
    const int width = screen.planeWidth(), height = screen.planeHeight(); // one pixel a dot
    std::vector<uint8_t> rgb(static_cast<size_t>(width * height) * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        // The picture is a flat dark blue. No channel comes near 200, with or without the
        // half-transparent black over it, so only the white strokes of a character can count as
        // ink.
        rgb[i] = 40;
        rgb[i + 1] = 60;
        rgb[i + 2] = 120;
    }
    decoder.draw(rgb.data(), width, height, width * 3, PictureOverlay::Pixels::Rgb);
    const std::string folder = std::string(ORVIK_TEST_OUTPUT_DIR) + "/captions";
    std::filesystem::create_directories(folder);
    // The file is written ahead of the ink checks, so the picture is there to look at when one of
    // them fails.
    EXPECT_TRUE(writePng(folder + "/special-characters.png", rgb, width, height));

    for (const CaptionCell& cell : screen.cells()) {
        int ink = 0;
        for (int y = cell.y; y < cell.y + cell.height; ++y)
            for (int x = cell.x; x < cell.x + cell.width; ++x) {
                // Rows are width * 3 bytes without padding, the same stride that was given to
                // draw().
                const uint8_t* pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                // All three channels must be bright, which leaves out the darker edge pixels of a
                // stroke.
                ink += pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200;
            }
        SCOPED_TRACE("the cell at " + std::to_string(cell.x) + "," + std::to_string(cell.y));
        // A space must stay free of ink, which also catches a neighbour drawn beyond its own cell.
        // For the others more than 20 of the cell's 19 * 52 = 988 pixels are asked for, so a few
        // stray dots do not pass as a character.
        if (cell.character == U' ')
            EXPECT_EQ(ink, 0);
        else
            EXPECT_GT(ink, 20);
    }
}
