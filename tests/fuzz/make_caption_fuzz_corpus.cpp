// Writes the seed corpus of the caption fuzz target with the TS builder's
// caption writer: management data, statements using each kind of control,
// whole caption PES of the sizes broadcasters send (a caption of two or
// three lines, a live roll-up of many, a statement with a DRCS unit), and
// damaged data. Run by hand after the builder changes:
//
//     make_caption_fuzz_corpus tests/fuzz/corpus/captions
#include <cstdio>
#include <fstream>
#include <string>

#include "CaptionBuilder.h"

using namespace tsbuilder;

namespace {

// Builds each seed in memory and stores it as one file named after the case it covers. Most seeds
// go through statement(), which does the nesting from text to PES; those with management data, a
// second unit or extra group arguments spell the nesting out in main. The target folder must exist
// beforehand, since opening a file for writing does not create directories. A rerun replaces files
// of the same name.
void write(const std::string& folder, const std::string& name, const Bytes& bytes)
{
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Wraps from the inside out: the text's unit becomes statement data, that goes into a data group
// under the given id, and the group into PES data.
Bytes statement(uint8_t id, const CaptionText& text)
{
    return captionPesData(captionDataGroup(id, captionStatementData(text.unit())));
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    CaptionLanguage portuguese;
    CaptionLanguage english;
    // This entry is used again in pes-management-offset-time, so a change here alters both
    // management seeds.
    english.tag = 1;
    english.code = "eng";
    english.format = 9;
    english.rollup = 1;
    write(folder, "management-two-languages",
          captionPesData(captionDataGroup(0x00, captionManagementData({portuguese, english}))));
    write(folder, "statement-colours-positions",
          statement(0x01, CaptionText().clearScreen().size(CaptionText::Middle).position(7, 4).foreground(3)
                              .background(4).text("Legenda ação").newLine().palette(1).foreground(1).text("é€")));
    write(folder, "statement-layout",
          statement(0x01, CaptionText().format(9).displayArea(10, 20, 600, 400).characterSize(30, 30).spacing(2, 10)
                              .coordinates(100, 200).text("x").size(CaptionText::Small).text("y")));
    // A repeat count of 0 sits beside an ordinary 3, so the edge value and the common case are
    // both in the seed.
    write(folder, "statement-wait-repeat",
          statement(0x01, CaptionText().text("a").wait(15).repeat(0, "-").underline(true).repeat(3, "b")
                              .forward(2).raw({0x08, 0x0A, 0x0B, 0x0D}).text("c")));
    // Passed through raw() because these are control bytes, not characters: 0x1B opens an escape
    // sequence, 0x0E and 0x0F shift between sets.
    write(folder, "statement-designations",
          statement(0x01, CaptionText().raw({0x1B, 0x24, 0x42, 0x30, 0x21, 0x1B, 0x28, 0x4A, 0x19, 0x63, 0x1D, 0x61,
                                             0x0E, 0x41, 0x0F, 0x1B, 0x7C, 0xE1, 0x95, 0x40, 0x41, 0x95, 0x4F})));
    write(folder, "statement-special-characters",
          statement(0x01, CaptionText().clearScreen().text("♪ ¤¦¨´¸¼½¾…█‘’“”•™⅛⅜⅝⅞ ÿ").invoke(CaptionText::LS3R)
                              .text("♪").invoke(CaptionText::LS3).text("•").invoke(CaptionText::LS0)
                              .designate(1, CaptionText::kSpecial).invoke(CaptionText::LS1).text("♪")));
    write(folder, "statement-sizes-palettes",
          statement(0x01, CaptionText().size(CaptionText::Small).text("a").size(CaptionText::Tiny).text("b")
                              .size(CaptionText::DoubleHeight).text("c").size(CaptionText::DoubleWidth).text("d")
                              .size(CaptionText::DoubleSize).text("e").palette(3).foreground(12).background(5)
                              .palette(7).foreground(15).text("f")));

    // Whole PES as a broadcaster sends them.
    write(folder, "pes-caption-three-lines",
          statement(0x01, CaptionText().clearScreen().foreground(7).background(8).palette(0).position(7, 8)
                              .text("♪ Eu sei que vou te amar ♪").position(8, 8).foreground(3)
                              .text("- Você não vai dizer nada?").position(9, 8).foreground(6)
                              .text("[MÚSICA SUAVE] Está tudo bem, ação!")));
    // Calls on a named CaptionText add to that object, so a loop can build one statement piece by
    // piece and drop the return values.
    CaptionText rollup;
    rollup.displayArea(80, 300, 800, 208).position(0, 0);
    for (int line = 0; line < 12; ++line)
        rollup.text("REPÓRTER: a chuva continua forte na região, linha " + std::to_string(line)).newLine().wait(5);
    write(folder, "pes-live-rollup", statement(0x01, rollup));
    CaptionText fullScreen;
    fullScreen.clearScreen();
    for (int row = 0; row < 10; ++row) {
        fullScreen.position(row, 2);
        // Foregrounds run from 0 to 5 and backgrounds from 8 to 15; rows 8 and 9 wrap round to
        // backgrounds 8 and 9 again.
        for (int word = 0; word < 6; ++word)
            fullScreen.foreground(word % 8).background(8 + row % 8).text(word % 2 ? "canção " : "ÁRVORE ");
        // Even rows switch underlining on and odd rows switch it off, but just before the last
        // words: the six words of row 1 follow row 0's "on" code with no "off" between.
        fullScreen.underline(row % 2 == 0).text("“fim” ♪");
    }
    write(folder, "pes-full-screen", statement(0x02, fullScreen));
    // A downloaded character (G0 <- DRCS-1 and back), its pattern in a unit
    // of its own: one code, one font of 16 x 16 dots at two levels.
    Bytes withDrcs = CaptionText().clearScreen().position(8, 4).raw({0x1B, 0x28, 0x20, 0x41, 0x21, 0x1B, 0x28, 0x4A})
                         .text(" Olá").unit();
    // The bytes 0x41 and 0x21 match the set designated and the character printed in the statement
    // above, so they must change together.
    Bytes drcs{0x01, 0x41, 0x21, 0x01, 0x00, 0x00, 0x10, 0x10};
    // Two levels take one bit a dot, so 16 x 16 dots are 32 bytes behind the 8 bytes above, 40 in
    // all. Other dimensions in those bytes need another length here.
    drcs.resize(drcs.size() + 16 * 16 / 8, 0x5A);
    Bytes drcsUnit = captionDataUnit(0x30, drcs);
    withDrcs.insert(withDrcs.end(), drcsUnit.begin(), drcsUnit.end());
    write(folder, "pes-statement-and-drcs",
          captionPesData(captionDataGroup(0x01, captionStatementData(withDrcs, 1, 0x123456789))));
    CaptionLanguage portugueseOffset;
    portugueseOffset.format = 9;
    portugueseOffset.displayMode = 0xC;
    portugueseOffset.displayCondition = 0x00;
    write(folder, "pes-management-offset-time",
          captionPesData(captionDataGroup(0x20, captionManagementData({portugueseOffset, english},
                                                                      CaptionText().format(7).unit(), 2, 0x000010000),
                                          1)));

    Bytes damaged = statement(0x01, CaptionText().text("crc"));
    // Flipped after the group is complete, so the stored CRC no longer fits the data; a 16-bit CRC
    // catches a single changed bit.
    damaged[8] ^= 0x10;
    write(folder, "bad-crc", damaged);
    // Bare statement codes with no unit, group or PES around them: the fuzz target also runs its
    // input directly as codes on a screen.
    write(folder, "statement-codes", CaptionText().clearScreen().position(1, 1).text("raw").wait(5).text("!").bytes());
    return 0;
}
