/*
 * Decodes the payloads of DVB and ISDB-T descriptors into list elements, frequencies and channel
 * numbers. Handlers get the bytes after a descriptor's tag and length, read them through a bounded
 * SiReader and return 0 on success and 1 on bad input or lack of memory. Event texts pass through
 * two stages: the short and extended handlers collect them in one element, and the description and
 * name functions later build UTF-8 strings from it. The short event must be handled before its
 * extended pieces, since these join the last element of the list. Network descriptors are walked
 * in one pass, and the channel list this yields is then written to the program table.
 */
#include "mpeg2_si_descriptors.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "mpeg2_si_reader.h"
#include "mpeg2_si_sql.h"
#include "mpeg2_si_text.h"
#include "ruda_mem.h"
#include "ruda_string.h"

using mpeg2_si::SiReader;

namespace {

// Both limits are in Hz and inclusive. The delivery handlers convert to Hz before inBand compares.
constexpr uint32_t kLowestFrequency = 177500000;
constexpr uint32_t kHighestFrequency = 862000000;

// The memory is zeroed, so fields a handler does not set read as 0, and a text that leaves its
// last byte unused is already terminated.
template <typename Element>
Element* newElement()
{
    return static_cast<Element*>(ruda_mem_calloc(sizeof(Element)));
}

// An event's texts are read up to their lengths: only what comes before the
// four arrays of 4 kB and the lengths are cleared (clearing all of them for
// each event cost more than the event's decoding).
mpeg2_event_text_element* newTextElement()
{
    auto* element = static_cast<mpeg2_event_text_element*>(ruda_mem_realloc(nullptr, sizeof(mpeg2_event_text_element)));
    if (!element)
        return nullptr;
    // Everything before name is zeroed, including the language. A field added behind name would
    // not be covered and would need its own line below.
    std::memset(element, 0, offsetof(mpeg2_event_text_element, name));
    element->name[0] = element->text[0] = element->extended[0] = 0;
    element->items[0] = 0;
    element->name_length = element->text_length = element->items_length = element->extended_length = 0;
    return element;
}

// Accepts null and reports it as a failure, so callers can pass an allocation straight in. The
// extended event handler goes on writing to the element after this call, so it depends on the list
// holding the element itself.
template <typename Element>
int append(ruda_list_t* list, Element* element)
{
    if (!element)
        return 1;
    return ruda_list_add(list, element, sizeof(Element), 0, 0) == RUDA_OK ? 0 : 1;
}

// The terminator is written even when fewer than three bytes are left; the three letters then keep
// what they held.
void readLanguage(SiReader& in, char language[4])
{
    const uint8_t* code = in.bytes(3);
    if (code)
        std::memcpy(language, code, 3);
    language[3] = '\0';
}

// Copies a length-prefixed text; false when it runs past the reader.
bool readText(SiReader& in, uint8_t* into, int32_t* length)
{
    // The length is one byte, so a text has at most 255 bytes and the target needs room for 256
    // with the terminator. On failure neither the target nor the length is changed.
    uint8_t size = in.u8();
    const uint8_t* bytes = in.bytes(size);
    if (in.failed() || !bytes)
        return false;
    std::memcpy(into, bytes, size);
    into[size] = 0;
    *length = size;
    return true;
}

// Treats the list's tail as the element, which works only if each element type starts with its
// list link.
template <typename Element>
Element* lastElement(ruda_list_t* list)
{
    return list && list->tail ? reinterpret_cast<Element*>(list->tail) : nullptr;
}

// In two-byte texts a zero byte is half of a character, not an end.
bool isTwoByteText(const uint8_t* text, int length)
{
    return length > 0 && (text[0] == 0x14 || text[0] == 0x11);
}

// Takes eight decimal digits, four bits each, from the highest down: 0x03460000 becomes 3460000.
uint32_t bcdToNumber(uint32_t bcd)
{
    uint32_t value = 0;
    for (int shift = 28; shift >= 0; shift -= 4)
        value = value * 10 + ((bcd >> shift) & 0x0F);
    return value;
}

// Returns 0 for a frequency outside the band, so 0 means none. The parameter has 64 bits because
// the callers' products can exceed 32: 99999999 * 100 is 9999999900 and would otherwise wrap
// before the comparison.
uint32_t inBand(uint64_t frequency)
{
    return frequency >= kLowestFrequency && frequency <= kHighestFrequency ? static_cast<uint32_t>(frequency) : 0;
}

}

extern "C" {

int _handle_service_descriptor(const uint8_t* payload, int length, ruda_list_t* names)
{
    if (!payload || length < 2 || !names)
        return 1;
    SiReader in(payload, static_cast<size_t>(length));
    auto* element = newElement<mpeg2_name_element>();
    if (!element)
        return 1;
    // -1 marks both values as unknown, as 0 could be taken for a real one.
    element->service_type = -1;
    element->logical_channel_number = -1;
    in.u8(); // the service type: service types come from the PMT
    if (!readText(in, element->provider_name, &element->provider_name_length) ||
        !readText(in, element->service_name, &element->service_name_length)) {
        // The element is not in the list yet, so it has to be freed here.
        ruda_mem_free(element);
        return 1;
    }
    // A name framed by the shift codes 0x0E ... 0x0F is stored without them.
    if (element->service_name_length >= 2 && element->service_name[0] == 0x0E &&
        element->service_name[element->service_name_length - 1] == 0x0F) {
        // Source and target overlap, so this must be memmove. The bytes 0E 41 42 0F become 41 42
        // with length 2, and the two zeros below overwrite the leftover 42 and 0F.
        std::memmove(element->service_name, element->service_name + 1, element->service_name_length - 2);
        element->service_name_length -= 2;
        element->service_name[element->service_name_length] = 0;
        element->service_name[element->service_name_length + 1] = 0;
    }
    return append(names, element);
}

int _handle_multilingual_service_name_descriptor(const uint8_t* payload, int length, ruda_list_t* names)
{
    if (!payload || length < 0 || !names)
        return 1;
    SiReader in(payload, static_cast<size_t>(length));
    // The smallest entry has five bytes: three of language and two lengths of 0. Up to four bytes
    // left at the end are ignored. If a later entry is damaged the call returns 1, but the names
    // already appended stay in the list.
    while (in.left() > 4) {
        auto* element = newElement<mpeg2_name_element>();
        if (!element)
            return 1;
        element->service_type = -1;
        element->logical_channel_number = -1;
        readLanguage(in, element->language);
        if (!readText(in, element->provider_name, &element->provider_name_length) ||
            !readText(in, element->service_name, &element->service_name_length)) {
            ruda_mem_free(element);
            return 1;
        }
        if (append(names, element) != 0)
            return 1;
    }
    return 0;
}

int _handle_short_event_descriptor(const uint8_t* payload, int length, ruda_list_t* texts)
{
    if (!payload || length < 4 || !texts)
        return 1;
    SiReader in(payload, static_cast<size_t>(length));
    auto* element = newTextElement();
    if (!element)
        return 1;
    // Name and text are stored as they were sent, character-set selector included. They become
    // UTF-8 only in ruda_mpeg2_event_name and ruda_mpeg2_event_description.
    readLanguage(in, element->language);
    if (!readText(in, element->name, &element->name_length) || !readText(in, element->text, &element->text_length)) {
        ruda_mem_free(element);
        return 1;
    }
    return append(texts, element);
}

int _handle_extended_event_descriptor(const uint8_t* payload, int length, ruda_list_t* texts)
{
    if (!payload || length < 5 || !texts)
        return 1;
    SiReader in(payload, static_cast<size_t>(length));
    // The upper four bits number the piece within its series, starting at 0; the lower four are
    // not used.
    int number = in.u8() >> 4;
    char language[4] = {};
    readLanguage(in, language);
    // The items get a reader of their own, so a wrong item length cannot run on into the text that
    // follows them.
    SiReader items = in.sub(in.u8());
    uint8_t size = in.u8();
    const uint8_t* text = in.bytes(size);
    // Checked before the list is touched, so a truncated descriptor adds no element and changes no
    // text.
    if (in.failed() || !text)
        return 1;

    // The piece joins whatever element was added last; its language is not compared with that
    // element's.
    auto* element = lastElement<mpeg2_event_text_element>(texts);
    if (!element) {
        // Extended texts without a short event: the element takes their language.
        element = newTextElement();
        if (append(texts, element) != 0)
            return 1;
        std::memcpy(element->language, language, sizeof language);
    }
    // Piece 0 starts the series again, so a series that is received twice replaces the held items
    // and text instead of doubling them.
    if (number == 0)
        element->items_length = element->extended_length = 0;

    // Items, added as lines; an item without a description continues the
    // one before it (a long item is cut over descriptors).
    while (items.left() >= 2 && !items.failed()) {
        uint8_t descriptionLength = items.u8();
        const uint8_t* description = items.bytes(descriptionLength);
        uint8_t itemLength = items.u8();
        const uint8_t* item = items.bytes(itemLength);
        if (items.failed())
            return 1;
        std::string line;
        if (descriptionLength > 0) {
            // Items are converted here, unlike the other texts, because each may have its own
            // character set and they are joined into one string. With description Year and item
            // 1999, a second line is stored as a line break followed by "Year: 1999".
            char* utf8 = ruda_mpeg2_text_to_utf8(description, descriptionLength);
            line = std::string(element->items_length > 0 ? "\n" : "") + (utf8 ? utf8 : "") + ": ";
            ruda_mem_free(utf8);
        }
        char* utf8 = ruda_mpeg2_text_to_utf8(item, itemLength);
        line += utf8 ? utf8 : "";
        ruda_mem_free(utf8);
        // One byte is kept for the terminator. As items_length never passes MPEG2_SI_TEXT_SIZE -
        // 1, the subtraction cannot go below 0; a line that does not fit is cut.
        size_t room = MPEG2_SI_TEXT_SIZE - 1 - static_cast<size_t>(element->items_length);
        size_t count = std::min(room, line.size());
        std::memcpy(element->items + element->items_length, line.data(), count);
        element->items_length += static_cast<int32_t>(count);
        element->items[element->items_length] = 0;
    }

    // The text: a later piece repeats the character-set selector, which is
    // dropped (three bytes for 0x10, one for the others) and the piece is
    // appended after what is held.
    const uint8_t* piece = text;
    int pieceLength = size;
    // Only a continuation loses its selector, as the first piece's selector has to stay in front
    // for the later conversion. With text already held, a 50-byte piece starting 10 00 02 adds 47
    // bytes.
    if (element->extended_length > 0 && pieceLength > 0 && text[0] < 0x20) {
        int selector = size >= 3 && text[0] == 0x10 && text[1] == 0x00 ? 3 : 1;
        piece += selector;
        pieceLength -= selector;
    }
    // Whether the text is two-byte is decided by its first byte, which is in the held text once
    // there is any; a continuation has just lost its own selector. In one-byte texts a closing
    // zero is dropped, since it would end up in the middle of the joined text.
    const uint8_t* held = element->extended_length > 0 ? element->extended : piece;
    if (pieceLength > 0 && piece[pieceLength - 1] == 0 && !isTwoByteText(held, element->extended_length > 0
                                                                                   ? element->extended_length
                                                                                   : pieceLength))
        pieceLength--;
    int have = element->extended_length;
    // A piece that does not fit is left out whole, not cut as the items are, and the call still
    // succeeds with what is held.
    if (pieceLength <= 0 || have + pieceLength > MPEG2_SI_TEXT_SIZE - 1)
        return 0;
    std::memcpy(element->extended + have, piece, static_cast<size_t>(pieceLength));
    element->extended_length = have + pieceLength;
    element->extended[element->extended_length] = 0;
    return 0;
}

// Joins the short text, the items and the extended text in that order, one line break between
// them, and leaves out empty parts. The caller frees the result with ruda_mem_free.
char* ruda_mpeg2_event_description(const mpeg2_event_text_element* element)
{
    if (!element)
        return nullptr;
    std::string description;
    auto add = [&description](const std::string& part) {
        if (part.empty())
            return;
        if (!description.empty())
            description += "\n";
        description += part;
    };
    char* utf8 = ruda_mpeg2_text_to_utf8(element->text, static_cast<size_t>(element->text_length));
    add(utf8 ? utf8 : "");
    ruda_mem_free(utf8);
    // The items are already UTF-8 and must not be converted a second time.
    add(std::string(element->items, static_cast<size_t>(element->items_length)));
    utf8 = ruda_mpeg2_text_to_utf8(element->extended, static_cast<size_t>(element->extended_length));
    add(utf8 ? utf8 : "");
    ruda_mem_free(utf8);
    char* copy = nullptr;
    ruda_string_duplicate(&copy, description.c_str());
    // Shown on screen and stored with recordings: no control character but
    // the line breaks.
    ruda_mpeg2_clean_description(copy);
    return copy;
}

char* ruda_mpeg2_event_name(const mpeg2_event_text_element* element)
{
    if (!element)
        return nullptr;
    char* name = ruda_mpeg2_name_to_utf8(element->name, static_cast<size_t>(element->name_length));
    // Null means the conversion failed and is passed on; only an empty name leads to the
    // substitute below.
    if (!name || name[0] != '\0')
        return name;
    ruda_mem_free(name);
    // No title was sent: the first line of the description, cut at a word
    // end when long, stands for it.
    constexpr size_t kLongest = 60;
    // Kept in UTF-8 bytes, not characters, so the limit of 60 is reached sooner in texts with
    // multi-byte characters.
    char* description = ruda_mpeg2_event_description(element);
    std::string line = description ? description : "";
    ruda_mem_free(description);
    line = line.substr(0, line.find('\n'));
    if (line.size() > kLongest) {
        // The search starts at index 60, so a word that ends exactly there is kept whole. A space
        // before index 30 would throw away too much of the line, so the cut is then made at 60
        // regardless of words.
        size_t cut = line.rfind(' ', kLongest);
        if (cut == std::string::npos || cut < kLongest / 2) {
            cut = kLongest;
            // Bytes of the form 10xxxxxx continue a character. If a two-byte character occupies 59
            // and 60, the byte at 60 matches, the cut moves back to 59 and the character is left
            // out whole.
            while (cut > 0 && (static_cast<uint8_t>(line[cut]) & 0xC0) == 0x80)
                cut--; // not inside a UTF-8 character
        }
        line = line.substr(0, cut) + "…";
    }
    char* copy = nullptr;
    ruda_string_duplicate(&copy, line.c_str());
    ruda_mpeg2_remove_control_characters(copy);
    return copy;
}

int _handle_component_descriptor(const uint8_t* payload, int length, ruda_list_t* components)
{
    if (!payload || length < 6 || !components)
        return 1;
    SiReader in(payload, static_cast<size_t>(length));
    auto* element = newElement<mpeg2_component_element>();
    if (!element)
        return 1;
    // The six bytes guaranteed by the length check cover the three numbers and the language, so
    // these reads cannot fail.
    element->stream_content = in.u8() & 0x0F;
    element->component_type = in.u8();
    element->component_tag = in.u8();
    readLanguage(in, element->language);
    // The text has no length of its own and takes the rest of the payload. It stays as sent, and
    // one byte less than the array is copied so that the zeroed last byte ends it.
    size_t size = std::min<size_t>(in.left(), MPEG2_SI_TEXT_SIZE - 1);
    if (size > 0)
        std::memcpy(element->text, in.bytes(size), size);
    element->text_length = static_cast<int32_t>(size);
    return append(components, element);
}

int _handle_teletext_descriptor(const uint8_t* payload, int length, ruda_list_t* teletexts)
{
    if (!payload || length < 5 || !teletexts)
        return 1;
    SiReader in(payload, static_cast<size_t>(length));
    while (in.left() >= 5) {
        auto* element = newElement<mpeg2_teletext_element>();
        if (!element)
            return 1;
        readLanguage(in, element->language);
        uint8_t typeAndMagazine = in.u8();
        // Five bits of type and three of magazine share the byte: 0x11 gives type 2 and magazine
        // 1. The page byte is stored as it was sent.
        element->type = typeAndMagazine >> 3;
        element->magazine = typeAndMagazine & 0x07;
        element->page = in.u8();
        if (append(teletexts, element) != 0)
            return 1;
    }
    return 0;
}

int _handle_subtitling_descriptor(const uint8_t* payload, int length, ruda_list_t* subtitlings)
{
    if (!payload || length < 8 || !subtitlings)
        return 1;
    SiReader in(payload, static_cast<size_t>(length));
    // Each entry has exactly eight bytes: three of language, one of type and two page ids of two
    // bytes. An incomplete entry at the end is ignored.
    while (in.left() >= 8) {
        auto* element = newElement<mpeg2_subtitling_element>();
        if (!element)
            return 1;
        readLanguage(in, element->language);
        element->subtitling_type = in.u8();
        element->composition_page_id = in.u16();
        element->ancillary_page_id = in.u16();
        if (append(subtitlings, element) != 0)
            return 1;
    }
    return 0;
}

int _handle_parental_rating_descriptor(const uint8_t* payload, int length, ruda_list_t* ratings)
{
    if (!payload || length < 0 || !ratings)
        return 1;
    SiReader in(payload, static_cast<size_t>(length));
    // Entries have four bytes, three of country and one of rating, and the rating is stored
    // unconverted. An empty payload is accepted and adds nothing.
    while (in.left() >= 4) {
        auto* element = newElement<mpeg2_parental_rating_element>();
        if (!element)
            return 1;
        readLanguage(in, element->country);
        element->rating = in.u8();
        if (append(ratings, element) != 0)
            return 1;
    }
    return 0;
}

// Only checks that the payload is long enough for its type in the first byte; nothing is stored.
// Types other than 1 and 2 are accepted at any length.
int _handle_logo_transmission_descriptor(const uint8_t* payload, int length)
{
    if (!payload || length < 1)
        return 1;
    switch (payload[0]) {
    case 1: return length >= 7 ? 0 : 1;
    case 2: return length >= 3 ? 0 : 1;
    default: return 0;
    }
}

// The BCD number counts steps of 100 Hz: 0x03460000 is 3460000 and gives 346000000 Hz. A frequency
// outside the band still returns 0 as success but sets *frequency to 0, so callers must look at
// the value too.
int _handle_cable_delivery_system_descriptor(const uint8_t* payload, int length, uint32_t* frequency)
{
    if (!payload || length < 4 || !frequency)
        return 1;
    SiReader in(payload, static_cast<size_t>(length));
    *frequency = inBand(static_cast<uint64_t>(bcdToNumber(in.u32())) * 100);
    return 0;
}

// The plain 32-bit number counts steps of 10 Hz, so 50600000 gives 506000000 Hz. An out-of-band
// value is reported as 0, as for cable.
int _handle_terrestrial_delivery_system_descriptor(const uint8_t* payload, int length, uint32_t* frequency)
{
    if (!payload || length < 4 || !frequency)
        return 1;
    SiReader in(payload, static_cast<size_t>(length));
    *frequency = inBand(static_cast<uint64_t>(in.u32()) * 10);
    return 0;
}

int _handle_isdbt_delivery_system_descriptor(const uint8_t* payload, int length, mpeg2_isdbt_delivery* delivery)
{
    if (!payload || length < 2 || !delivery)
        return 1;
    SiReader in(payload, static_cast<size_t>(length));
    uint16_t head = in.u16();
    *delivery = mpeg2_isdbt_delivery{};
    // The first word packs 12 bits of area code, 2 of guard interval and 2 of transmission mode:
    // 0x06D9 gives 109, 2 and 1.
    delivery->area_code = static_cast<uint16_t>(head >> 4);
    delivery->guard_interval = static_cast<uint8_t>(head >> 2 & 0x03);
    delivery->transmission_mode = static_cast<uint8_t>(head & 0x03);
    // Frequencies come in steps of 1/7 MHz, and adding 3 before dividing rounds to the nearest Hz:
    // 3317 gives 473857143, where plain division gives 473857142. The product needs 64 bits from
    // 4295 on. Entries beyond MPEG2_SI_MAX_FREQUENCIES are ignored.
    while (in.left() >= 2 && delivery->frequency_count < MPEG2_SI_MAX_FREQUENCIES)
        delivery->frequencies[delivery->frequency_count++] =
            static_cast<uint32_t>((static_cast<uint64_t>(in.u16()) * 1000000 + 3) / 7);
    return 0;
}

// Outputs are optional and are written only when a matching descriptor is found, so the caller
// sets their starting values; *skip is only ever set to 1. *channels must be null or a block from
// ruda_mem, because a new list replaces and frees it. If a later descriptor is truncated the call
// returns 1 and leaves *channels alone, but name, frequency and skip may already have changed.
int _handle_nit_descriptors(const uint8_t* descriptors, int length, int receiver_word, char* name, int name_size,
                            int* name_length, uint32_t* frequency, mpeg2_logical_channel** channels, int* skip)
{
    if (length < 0 || (length > 0 && !descriptors))
        return 1;
    SiReader in(descriptors, static_cast<size_t>(length));
    std::vector<mpeg2_logical_channel> logical;
    bool keyed = false;
    uint16_t key = 0;
    while (in.left() > 2) {
        uint8_t tag = in.u8();
        uint8_t size = in.u8();
        const uint8_t* payload = in.bytes(size);
        if (!payload)
            return 1;
        switch (tag) {
        case 0x40: // network name
            if (name && name_size > 0) {
                // A long name is cut to leave room for the terminator: with name_size 32, a
                // 40-byte name gives 31 bytes. The bytes are not converted.
                int copied = std::min<int>(size, name_size - 1);
                std::memcpy(name, payload, static_cast<size_t>(copied));
                name[copied] = '\0';
                if (name_length)
                    *name_length = copied;
            }
            break;
        case 0x43: // satellite delivery
            if (skip)
                *skip = 1;
            break;
        case 0x44: // cable delivery
            // A cable frequency is taken only when receiver_word is 2; otherwise the entry is
            // marked to be skipped. If several delivery descriptors yield a frequency, the last
            // one stands, even when it is 0 for out of band.
            if (receiver_word == 2) {
                uint32_t found = 0;
                if (_handle_cable_delivery_system_descriptor(payload, size, &found) == 0 && frequency)
                    *frequency = found;
            } else if (skip) {
                *skip = 1;
            }
            break;
        case 0x5A: { // terrestrial delivery
            uint32_t found = 0;
            if (_handle_terrestrial_delivery_system_descriptor(payload, size, &found) == 0 && frequency)
                *frequency = found;
            break;
        }
        case 0xFA: { // ISDB-T delivery: the first of its frequencies
            mpeg2_isdbt_delivery delivery;
            if (_handle_isdbt_delivery_system_descriptor(payload, size, &delivery) == 0 &&
                delivery.frequency_count > 0 && frequency)
                *frequency = inBand(delivery.frequencies[0]);
            break;
        }
        case 0x83: { // logical channels: {service id, 6 flag bits and 10 bits of number} per entry
            if (!channels || size < 4)
                break;
            // A further descriptor of this kind replaces the numbers of the one before it instead
            // of adding to them.
            logical.clear();
            SiReader entries(payload, size);
            for (int i = 0; i < size / 4; ++i) {
                uint16_t service = entries.u16();
                // The mask removes the six flag bits: 0xFC05 gives channel number 5.
                logical.push_back({service, static_cast<uint16_t>(entries.u16() & 0x03FF), 0});
            }
            break;
        }
        case 0xCD: { // TS information: the remote control key, the whole transport stream's number
            if (!channels || size < 1)
                break;
            keyed = true;
            key = payload[0];
            break;
        }
        default:
            break;
        }
    }
    if (channels && (keyed || !logical.empty())) {
        // The key first, for every service; the per-service numbers after it.
        if (keyed) {
            // Service id 0 stands for every program of the multiplex. With key 5 and service 101
            // on number 12 the list is {0, 5}, {101, 12}: all programs get 5 first, then 101 gets
            // 12. The other order would overwrite the 12.
            mpeg2_logical_channel everyService{0, key, 0};
            logical.insert(logical.begin(), everyService);
        }
        // The list is handed over without a count, so this mark is the only thing that ends a walk
        // through it. The condition above guarantees at least one entry.
        logical.back().last = 1;
        auto* list = static_cast<mpeg2_logical_channel*>(ruda_mem_calloc(sizeof(mpeg2_logical_channel) * logical.size()));
        if (list) {
            std::copy(logical.begin(), logical.end(), list);
            // The old list is released only once the new one exists; if the allocation fails the
            // caller keeps the old one and the call still returns 0.
            ruda_mem_free(*channels);
            *channels = list;
        }
    }
    return 0;
}

// Writes the channel numbers into the program rows of one multiplex. Returns 0 when there is no
// list or at least one program matched, and 1 when no entry matched a stored program. The results
// of the single updates are not looked at.
int _update_program_logical_numbers(ruda_db_t* database, int multiplex_id, const mpeg2_logical_channel* channels)
{
    using namespace mpeg2_si;
    if (!channels)
        return 0;
    bool answered = false;
    // There is no bound but the last mark, so the list must hold at least one entry and its final
    // entry must carry it.
    for (const mpeg2_logical_channel* entry = channels;; ++entry) {
        bool everyProgram = entry->service_id == 0;
        Rows programs;
        Statement select =
            everyProgram
                ? format("SELECT * FROM program WHERE program.fk_multiplex_id = '%d';", multiplex_id)
                : format("SELECT * FROM program WHERE program.fk_multiplex_id = '%d' AND program.program_number = '%d';",
                         multiplex_id, entry->service_id);
        // A failed query only skips its entry; the following ones are still applied.
        if (programs.run(database, select)) {
            while (programs.next()) {
                answered = true;
                execute(database, RowValues()
                                      .number("logical_channel_number", entry->logical_channel_number)
                                      .update("program", programs.integer("id")));
            }
        }
        if (entry->last)
            break;
    }
    return answered ? 0 : 1;
}

}
