// Writes the seed corpus of the caption fuzz target with the TS builder's
// caption writer: management data, statements using each kind of control,
// and damaged data. Run by hand after the builder changes:
//
//     make_caption_fuzz_corpus tests/fuzz/corpus/captions
#include <cstdio>
#include <fstream>
#include <string>

#include "CaptionBuilder.h"

using namespace tsbuilder;

namespace {

void write(const std::string& folder, const std::string& name, const Bytes& bytes)
{
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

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
    write(folder, "statement-wait-repeat",
          statement(0x01, CaptionText().text("a").wait(15).repeat(0, "-").underline(true).repeat(3, "b")
                              .forward(2).raw({0x08, 0x0A, 0x0B, 0x0D}).text("c")));
    write(folder, "statement-designations",
          statement(0x01, CaptionText().raw({0x1B, 0x24, 0x42, 0x30, 0x21, 0x1B, 0x28, 0x4A, 0x19, 0x63, 0x1D, 0x61,
                                             0x0E, 0x41, 0x0F, 0x1B, 0x7C, 0xE1, 0x95, 0x40, 0x41, 0x95, 0x4F})));
    Bytes damaged = statement(0x01, CaptionText().text("crc"));
    damaged[8] ^= 0x10;
    write(folder, "bad-crc", damaged);
    write(folder, "statement-codes", CaptionText().clearScreen().position(1, 1).text("raw").wait(5).text("!").bytes());
    return 0;
}
