/*
 * Checks how text in broadcast service descriptors is decoded, cleaned and gathered. The first
 * tests hand raw byte strings to the text functions: a selector at the front picks the character
 * set, control codes are taken out, and the rest becomes UTF-8. The later tests run whole
 * descriptors, mostly built with tsbuilder, through the handlers, which return 0 when they accept
 * a payload and 1 when they refuse it. Event texts pass through TextList, whose single list
 * gathers the short and extended descriptors of one event before the name and description are read
 * from it. Converted strings are buffers the tests own and release with ruda_mem_free.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TsBuilder.h"
#include "mpeg2_si_descriptors.h"
#include "mpeg2_si_text.h"
#include "ruda_list.h"
#include "ruda_mem.h"

using tsbuilder::Bytes;

namespace {

// A null result is turned into the visible text "<null>", so a failed conversion can't pass for an
// empty string. The text is copied into a std::string before the buffer is freed.
std::string utf8Of(const std::string& bytes)
{
    char* utf8 = ruda_mpeg2_text_to_utf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::string out = utf8 ? utf8 : "<null>";
    ruda_mem_free(utf8);
    return out;
}

TEST(SiText, CharacterSetsFromTheSelectorBytes)
{
    // A one-byte selector up to 0x0B stands for the part number minus 4: 0x01 gives part 5, 0x0A
    // gives part 14. After 0x10 0x00 the third byte is the part number itself, and 0x10 there is
    // 16, past the last part, so it falls back to ISO 8859-15, as does text without a selector.
    // Strings holding a 0x00 need the explicit length, or std::string would stop at that byte.
    const std::pair<std::string, const char*> cases[] = {
        {"plain", "ISO 8859-15"},
        {"\x01x", "ISO 8859-5"},
        {"\x0Ax", "ISO 8859-14"},
        {"\x08x", "ISO 8859-12"},
        {std::string("\x10\x00\x01x", 4), "ISO 8859-1"},
        {std::string("\x10\x00\x0F", 3), "ISO 8859-15"},
        {std::string("\x10\x01\x02", 3), "ISO 8859-15"}, // another form of 0x10
        {std::string("\x10\x00\x10", 3), "ISO 8859-15"},
        {"\x0Bx", "ISO 8859-15"},
        {"\x11x", "ISO 10646-1"},
        {"\x12x", "KSX1001-2004"},
        {"\x13x", "GB-2312-1980"},
        {"\x14x", "UTF16-BE"},
        {"\x15x", "UTF-8"},
        {"\xE9t\xE9", "ISO 8859-15"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(ruda_mpeg2_detect_char_encoding(reinterpret_cast<const uint8_t*>(c.first.data()), c.first.size()),
                     c.second)
            << c.first;
}

TEST(SiText, EmphasisAndControlCodesAreRemoved)
{
    // Literals are split after an escape because a hex escape swallows every hex digit behind it:
    // "\x86B" would be read as one number. In one-byte sets 0x8A is simply dropped, but in UTF-16
    // the pair E0 8A becomes the line break 00 0A while E0 86 disappears, so 11 bytes shrink to 9.
    // In UTF-8 the same code is the three bytes EE 82 86.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"A\x86" "B\x87" "C\x8A" "D", "ABCD"},
        {"\x0E" "Canal\x0F", "Canal"},
        {"\x0AJornal", "Jornal"}, // read as a selector first, then cleaned: ISO 8859-15
        {std::string("\x14\x00" "A\xE0\x8A\x00" "B\xE0\x86\x00" "C", 11), std::string("\x14\x00" "A\x00\x0A\x00" "B\x00" "C", 9)},
        // The third byte of a three-byte selector names the set and stays.
        {std::string("\x10\x00\x0F" "Caf\xE9\x86", 8), std::string("\x10\x00\x0F" "Caf\xE9", 7)},
        // In UTF-8, 0x87 and 0x8A are parts of letters (Ç, Ê).
        {"\x15" "A\xC3\x87\xC3\x83O VOC\xC3\x8A\xEE\x82\x86", "\x15" "A\xC3\x87\xC3\x83O VOC\xC3\x8A"},
    };
    for (const Case& c : cases) {
        // The function writes into its input, so it gets a private copy and the case stays intact
        // for the comparison.
        std::string bytes = c.in;
        // The length goes in as the input size and comes back as the cleaned size, valid for both
        // the returned copy and the input buffer. Bytes behind it in the input are leftovers and
        // must not be compared.
        int length = static_cast<int>(bytes.size());
        uint8_t* copy = ruda_mpeg2_remove_emphasis(reinterpret_cast<uint8_t*>(bytes.data()), &length);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(copy), static_cast<size_t>(length)), c.out);
        EXPECT_EQ(bytes.substr(0, static_cast<size_t>(length)), c.out) << "cleaned in place as well";
        ruda_mem_free(copy);
    }
}

TEST(SiText, ConvertedToUtf8)
{
    // The euro sign is there to tell ISO 8859-15 from ISO 8859-1, where its byte 0xA4 is a
    // different character.
    const std::string name = "Jornal da Manhã: ação, café e notícias €";
    // A set that can't be converted gives an empty string rather than null, the same result as
    // empty input, so callers can't tell the two apart from the result.
    struct Case {
        const char* what;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"ISO 8859-15 without a selector", tsbuilder::latin(name), name},
        {"ISO 8859-15 with its selector", tsbuilder::latinWithSelector(name), name},
        {"UTF-16", tsbuilder::utf16(name), name},
        {"UTF-16 with a line break code", std::string("\x14\x00" "A\xE0\x8A\x00" "B", 7), "A\nB"},
        {"UTF-8", "\x15" "CORAÇÃO E VOCÊ", "CORAÇÃO E VOCÊ"},
        {"emphasis inside", "Bom \x86" "dia\x87", "Bom dia"},
        {"empty", "", ""},
        {"a set this system lacks", "\x08" "abc", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8Of(c.bytes), c.utf8) << c.what;
}

// Names come to the screen, the database and recording file names: the
// control characters the conversion lets through are left out of them, in
// every character set; a description keeps its line breaks.
TEST(SiText, NamesHoldNoControlCharacters)
{
    // Just the control character goes, not the sequence it starts: after 0x1B is removed, "[2J"
    // stays as ordinary text. In UTF-8 the range 0x80 to 0x9F is written C2 80 to C2 9F, so C2 85
    // is removed while C2 A0, the first character above it, is kept. A removed line break leaves
    // no space behind, hence "AB".
    struct Case {
        const char* what;
        std::string bytes;
        std::string name;
    } cases[] = {
        {"ISO 8859-15, C0 and DEL", "TV\x01 \x1B[2JUm\x7F", "TV [2JUm"},
        {"ISO 8859-15, C1", "Canal\x85\x9B Dois\x9F", "Canal Dois"},
        {"ISO 8859-15, letters kept", tsbuilder::latin("Ação €"), "Ação €"},
        {"UTF-8 with C0 and C1", "\x15" "Rede\x07 \xC2\x85Sul\xC2\x9F", "Rede Sul"},
        {"UTF-8 letters above C1 kept", "\x15" "\xC2\xA0Gl\xC3\xB3ria", "\xC2\xA0Gl\xC3\xB3ria"},
        {"UTF-16 with a line break", std::string("\x14\x00" "A\xE0\x8A\x00" "B\x00\x1B", 9), "AB"},
    };
    for (const Case& c : cases) {
        char* name = ruda_mpeg2_name_to_utf8(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(name ? std::string(name) : "<null>", c.name) << c.what;
        ruda_mem_free(name);
    }
    // The same kind of UTF-16 text goes through the general conversion here, which shows that
    // dropping the line break belongs to the name function alone.
    EXPECT_EQ(utf8Of(std::string("\x14\x00" "A\xE0\x8A\x00" "B", 7)), "A\nB") << "texts keep their line breaks";
}

// Owns the list and clears it on destruction. Calls to read() add to what is already there, so a
// test that wants a fresh event needs a new TextList.
struct TextList {
    ruda_list_t list{};
    ~TextList() { ruda_list_clear(&list); }
    void read(const Bytes& descriptors)
    {
        // A descriptor is a tag byte, a length byte and that many payload bytes, so the next one
        // starts at 2 plus the length. The condition only makes sure of the two header bytes; the
        // caller must pass descriptors whose payloads are complete.
        for (size_t at = 0; at + 2 <= descriptors.size(); at += 2 + descriptors[at + 1]) {
            const uint8_t* payload = descriptors.data() + at + 2;
            int size = descriptors[at + 1];
            // Any tag other than 0x4D goes to the extended handler, so the input may hold these
            // two kinds only.
            int result = descriptors[at] == 0x4D ? _handle_short_event_descriptor(payload, size, &list)
                                                 : _handle_extended_event_descriptor(payload, size, &list);
            EXPECT_EQ(result, 0);
        }
    }
    std::string description() const
    {
        return textOf(ruda_mpeg2_event_description);
    }
    std::string name() const { return textOf(ruda_mpeg2_event_name); }

private:
    std::string textOf(char* (*get)(const mpeg2_event_text_element*)) const
    {
        auto* element = static_cast<mpeg2_event_text_element*>(ruda_list_first(&list));
        if (!element)
            return "<none>";
        char* utf8 = get(element);
        std::string out = utf8 ? utf8 : "<null>";
        ruda_mem_free(utf8);
        return out;
    }
};

TEST(SiText, ExtendedEventTextsAreJoined)
{
    // Comes to 1190 characters. A descriptor's length is a single byte, so its payload ends at 255
    // and this text has to be spread over several.
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "Episódio " + std::to_string(i) + ": a família viaja. ";
    struct Case {
        const char* what;
        // Repeated in front of every piece, so the joined text must not show it in the middle. For
        // UTF-16 the builder's own leading selector is cut off with substr(1), or the first piece
        // would carry it twice.
        std::string selector;
        std::string bytes;
    } cases[] = {
        {"ISO 8859-15 without selectors", "", tsbuilder::latin(longText)},
        {"every piece behind the three-byte selector", std::string("\x10\x00\x0F", 3), tsbuilder::latin(longText)},
        {"UTF-16, every piece behind its selector", "\x14", tsbuilder::utf16(longText).substr(1)},
    };
    for (const Case& c : cases) {
        TextList texts;
        texts.read(tsbuilder::shortEventDescriptor("por", tsbuilder::latin("Novela"), tsbuilder::latin("curta")));
        Bytes extended = tsbuilder::extendedEventDescriptors("por", c.selector, c.bytes);
        // A descriptor takes at most 257 bytes with its header, so more than 600 bytes means at
        // least three and the joining is really exercised.
        ASSERT_GT(extended.size(), 600u) << "several descriptors";
        texts.read(extended);
        // The extended descriptors must extend the element made by the short one instead of adding
        // their own.
        EXPECT_EQ(ruda_list_len(&texts.list), 1) << c.what;
        EXPECT_EQ(texts.name(), "Novela") << c.what;
        EXPECT_EQ(texts.description(), "curta\n" + longText) << c.what << ": the short text stays first";
    }
}

// Extended items come after the short text as lines; an item without a
// description continues the one before it; an event without a short event
// takes the first line of its texts as its title.
TEST(SiText, ExtendedItemsFollowTheTextAndEveryEventHasATitle)
{
    using tsbuilder::latin;
    // Builds one extended event descriptor. The strings must already be in broadcast encoding,
    // because the length bytes count encoded bytes: "Direção" is 7 in ISO 8859-15 but 9 in UTF-8.
    // The item loop and the text must each stay within 255 bytes.
    auto items = [](const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& text,
                    int number = 0, int last = 0) {
        Bytes loop;
        for (const auto& pair : pairs) {
            loop.push_back(static_cast<uint8_t>(pair.first.size()));
            loop.insert(loop.end(), pair.first.begin(), pair.first.end());
            loop.push_back(static_cast<uint8_t>(pair.second.size()));
            loop.insert(loop.end(), pair.second.begin(), pair.second.end());
        }
        // The descriptor's number sits in the upper four bits and the last number in the lower
        // four: 0 of 1 gives 0x01, 1 of 1 gives 0x11.
        Bytes body{static_cast<uint8_t>(number << 4 | last), 'p', 'o', 'r', static_cast<uint8_t>(loop.size())};
        body.insert(body.end(), loop.begin(), loop.end());
        body.push_back(static_cast<uint8_t>(text.size()));
        body.insert(body.end(), text.begin(), text.end());
        return tsbuilder::descriptor(0x4E, body);
    };
    // The description runs in the order short text, items, extended text. A long first line is cut
    // for the title at the end of a word and gets an ellipsis, while the description keeps it
    // whole. In the last case 0x0D alone and the pair 0x0D 0x0A each give one line break, and a
    // tab becomes a space. Its extended text is UTF-8 next to ISO 8859-15 items, so the set is
    // chosen for each string separately.
    struct Case {
        const char* what;
        Bytes descriptors;
        std::string name, description;
    } cases[] = {
        {"short event only", tsbuilder::shortEventDescriptor("por", latin("Jornal"), latin("Notícias")), "Jornal",
         "Notícias"},
        {"items after the text",
         tsbuilder::join({tsbuilder::shortEventDescriptor("por", latin("Filme"), latin("Drama.")),
                          items({{latin("Elenco"), latin("Ana, João")}, {latin("Direção"), latin("Lúcia")}}, "")}),
         "Filme", "Drama.\nElenco: Ana, João\nDireção: Lúcia"},
        {"an item continued in the next descriptor",
         tsbuilder::join({tsbuilder::shortEventDescriptor("por", latin("Filme"), ""),
                          items({{latin("Elenco"), latin("Ana, ")}}, "", 0, 1), items({{"", latin("João")}}, "", 1, 1)}),
         "Filme", "Elenco: Ana, João"},
        {"no short event: the first line names it",
         items({{latin("Sinopse"), latin("Uma longa história de amor e vingança no sertão nordestino dos anos trinta")}},
               ""),
         "Sinopse: Uma longa história de amor e vingança no sertão…",
         "Sinopse: Uma longa história de amor e vingança no sertão nordestino dos anos trinta"},
        {"no short event, extended text only", items({}, latin("Ao vivo")), "Ao vivo", "Ao vivo"},
        {"control characters leave the description, its lines stay",
         tsbuilder::join({tsbuilder::shortEventDescriptor("por", latin("Filme"), "Drama\x07\x1B.\x0D" "Fim\x85\x9F\x09!"),
                          items({{"Elenco\x01", "Ana\x9B"}}, "\x15" "Bis\xC2\x85\x0D\x0A" "Fim\x7F")}),
         "Filme", "Drama.\nFim !\nElenco: Ana\nBis\nFim"},
    };
    for (const Case& c : cases) {
        TextList texts;
        texts.read(c.descriptors);
        EXPECT_EQ(texts.name(), c.name) << c.what;
        EXPECT_EQ(texts.description(), c.description) << c.what;
    }
}

TEST(SiText, DescriptorsRunningPastTheirLengthAreRefused)
{
    // Shared by all the refused calls, so the length check after them proves that none left a
    // partial entry behind.
    ruda_list_t list{};
    const uint8_t serviceTooShort[] = {0x01};
    EXPECT_EQ(_handle_service_descriptor(serviceTooShort, 1, &list), 1);
    // The name claims 9 bytes and one is left. The two payloads after it break the same rule, with
    // 5 claimed of 2 and 8 claimed of 1.
    const uint8_t nameTooLong[] = {0x01, 0x00, 0x09, 'A'};
    EXPECT_EQ(_handle_service_descriptor(nameTooLong, sizeof nameTooLong, &list), 1);
    const uint8_t shortEventTooLong[] = {'p', 'o', 'r', 0x05, 'A', 'B'};
    EXPECT_EQ(_handle_short_event_descriptor(shortEventTooLong, sizeof shortEventTooLong, &list), 1);
    const uint8_t multilingualTooLong[] = {'p', 'o', 'r', 0x00, 0x08, 'x'};
    EXPECT_EQ(_handle_multilingual_service_name_descriptor(multilingualTooLong, sizeof multilingualTooLong, &list), 1);
    EXPECT_EQ(ruda_list_len(&list), 0);
    // The name's length of 7 counts the framing codes 0x0E and 0x0F. They are removed before
    // storing, so the element's own length must be 5.
    const uint8_t framed[] = {0x01, 0x00, 0x07, 0x0E, 'C', 'a', 'n', 'a', 'l', 0x0F};
    EXPECT_EQ(_handle_service_descriptor(framed, sizeof framed, &list), 0);
    auto* name = static_cast<mpeg2_name_element*>(ruda_list_first(&list));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name->service_name), static_cast<size_t>(name->service_name_length)),
              "Canal");
    ruda_list_clear(&list);
}

TEST(SiText, NitDescriptorLoops)
{
    using namespace tsbuilder;
    Bytes loop = networkNameDescriptor("Rede Orvik");
    // Not a multiple of 10 on purpose: the descriptor can only carry 47314285 units, so the last
    // digit is lost and 473142850 comes back.
    Bytes more = terrestrialDeliveryDescriptor(473142857);
    loop.insert(loop.end(), more.begin(), more.end());
    more = tsInformationDescriptor(7, "Orvik", std::vector<uint16_t>{});
    loop.insert(loop.end(), more.begin(), more.end());
    // Has room for the longest name a one-byte length allows, 255 bytes, and the terminating zero,
    // which nameLength does not count.
    char name[256] = {};
    int nameLength = 0;
    uint32_t frequency = 0;
    // Receives an allocated array that the test must free. It has no separate count; the entry
    // with last set to 1 ends it.
    mpeg2_logical_channel* channels = nullptr;
    int skip = 0;
    ASSERT_EQ(_handle_nit_descriptors(loop.data(), static_cast<int>(loop.size()), 0, name, sizeof name, &nameLength,
                                      &frequency, &channels, &skip),
              0);
    EXPECT_STREQ(name, "Rede Orvik");
    EXPECT_EQ(nameLength, 10);
    EXPECT_EQ(frequency, 473142850u) << "units of 10 Hz";
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels[0].service_id, 0) << "no service listed: every program";
    EXPECT_EQ(channels[0].logical_channel_number, 7);
    EXPECT_EQ(channels[0].last, 1);
    EXPECT_EQ(skip, 0);
    ruda_mem_free(channels);

    Bytes satellite = satelliteDeliveryDescriptor();
    // Outputs that the caller doesn't want may be null. A satellite delivery descriptor raises
    // skip, which the terrestrial loop above left at 0.
    ASSERT_EQ(_handle_nit_descriptors(satellite.data(), static_cast<int>(satellite.size()), 0, nullptr, 0, nullptr,
                                      &frequency, nullptr, &skip),
              0);
    EXPECT_EQ(skip, 1);
    Bytes broken = networkNameDescriptor("Rede");
    // Overwrites the length byte: 40 is claimed but only the 4 bytes of the name follow, so the
    // whole loop is refused.
    broken[1] = 40; // runs past the loop
    EXPECT_EQ(_handle_nit_descriptors(broken.data(), static_cast<int>(broken.size()), 0, name, sizeof name,
                                      &nameLength, &frequency, nullptr, &skip),
              1);
}

}
