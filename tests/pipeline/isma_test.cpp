/*
 * Checks ISMACryp decryption from its parts up to whole RTP payloads. Cipher text comes from
 * OpenSSL through referenceCtr and must decrypt to the plain bytes; fmtp and header parsing are
 * tested on hand-written input. The key store is shared by the whole process, so each test that
 * stores keys uses its own stream number (71 to 74) and key indicators and closes its stream at
 * the end. The last two tests put a key in that store, push an encrypted payload through a
 * depacketiser and compare what a Collector receives.
 */
#include <atomic>
#include <cstring>
#include <string>

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include "PipelineTestSupport.h"
#include "ruda_isma.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_mh_elements.h"
#include "velk_callback.h"

namespace {

// Turns each pair of digits into one byte, so "0bad" gives 0x0B 0xAD. A single digit left at the
// end is ignored, and std::stoi throws on a pair that does not start with a hex digit.
Bytes hex(const std::string& text)
{
    Bytes bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Writes the value big-endian into 8 bytes, filling from the last byte: 0x1234 gives six zero
// bytes, then 0x12 0x34.
Bytes ivOf(uint64_t value)
{
    Bytes iv(8);
    for (int i = 7; i >= 0; --i, value >>= 8)
        iv[static_cast<size_t>(i)] = static_cast<uint8_t>(value);
    return iv;
}

// ISMACryp's key stream from OpenSSL's AES-128-CTR: the counter block is the
// salt and the byte offset divided by 16; the stream starts offset % 16 bytes
// into its first block.
Bytes referenceCtr(const Bytes& key, const Bytes& salt, uint64_t offset, const Bytes& data)
{
    // The 8 salt bytes and the 8-byte block number make up the 16-byte counter block. Offset 0x23
    // gives block number 2.
    Bytes counter = salt;
    Bytes high = ivOf(offset >> 4);
    counter.insert(counter.end(), high.begin(), high.end());
    // Zero bytes stand in for the part of the first block before the offset, so that the data
    // meets the right key stream bytes. For offset 0x23 that is 3 bytes, and the return statement
    // cuts them off again.
    Bytes input(offset % 16, 0);
    input.insert(input.end(), data.begin(), data.end());
    Bytes output(input.size());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int written = 0;
    EVP_EncryptInit_ex(context, EVP_aes_128_ctr(), nullptr, key.data(), counter.data());
    // CTR mode needs no padding, so one update call yields as many bytes as it was given and no
    // final call is needed. Encrypting and decrypting are the same XOR, which lets this function
    // make input for the decrypter.
    EVP_EncryptUpdate(context, output.data(), &written, input.data(), static_cast<int>(input.size()));
    EVP_CIPHER_CTX_free(context);
    return Bytes(output.begin() + static_cast<long>(offset % 16), output.end());
}

// Stores a key for a key indicator in a stream of its own, as the descrambler task does.
ruda_isma_stream_entry* storeKey(uint32_t streamId, const Bytes& key, const Bytes& indicator)
{
    // The caller has to close the returned entry, or the key stays in the store for later tests.
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    ruda_isma_stream_entry* entry = nullptr;
    EXPECT_EQ(_ismadescrambler_init_function_t(streamId, &entry), 0);
    ruda_isma_key_message message{};
    message.key_indicator_length = static_cast<uint32_t>(indicator.size());
    std::memcpy(message.key_indicator, indicator.data(), indicator.size());
    message.key_length = 16;
    std::memcpy(message.key, key.data(), 16);
    EXPECT_EQ(_ismafeed_keycallback_function_t(entry, &message), 0);
    return entry;
}

const Bytes kKey = hex("2b7e151628aed2a6abf7158809cf4f3c");
// The fmtp lines below carry these same 8 bytes in base64, as 8PHy8/T19vc=. Change both together.
const Bytes kSalt = hex("f0f1f2f3f4f5f6f7");

TEST(Isma, DecryptsAgainstKnownAnswers)
{
    // RFC 3686 test vector 1: counter block 00000030 0000000000000000 00000001.
    Bytes data = hex("e4095d4fb7a7b3792d6175a3261311b8");
    // The byte offset 0x10 is block 1, which gives the counter block of the vector. Decryption
    // works in place, so data holds the plain text afterwards.
    ASSERT_EQ(ruda_isma_decrypt(data.data(), data.size(), hex("ae6852f8121067cc4bf7a5765577f39e").data(),
                                hex("0000003000000000").data(), ivOf(0x10).data()),
              0);
    EXPECT_EQ(std::string(data.begin(), data.end()), "Single block msg");

    // 40 bytes from IV 0x23: 13 bytes of block salt||2, 16 of salt||3, 11 of salt||4.
    Bytes plain(40);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i * 7);
    Bytes cipher = referenceCtr(kKey, kSalt, 0x23, plain);
    ASSERT_EQ(ruda_isma_decrypt(cipher.data(), cipher.size(), kKey.data(), kSalt.data(), ivOf(0x23).data()), 0);
    EXPECT_EQ(cipher, plain);

    // The counter carries into the salt's half as a 128-bit number does.
    Bytes across = referenceCtr(kKey, kSalt, 0xFFFFFFFFFFFFFFF8ull, plain);
    // This offset lies 8 bytes into block 0x0FFFFFFFFFFFFFFF, so the 40 bytes run on into blocks
    // 0x1000000000000000 and 0x1000000000000001. A block number worked out again from a byte
    // offset that had wrapped at 64 bits would be 0 and fail here.
    ruda_isma_decrypt(across.data(), across.size(), kKey.data(), kSalt.data(), ivOf(0xFFFFFFFFFFFFFFF8ull).data());
    EXPECT_EQ(across, plain);
}

TEST(Isma, ReadsItsFmtpParameters)
{
    ruda_isma_state state;
    // The text may begin with the payload type, as here, or go without it, as in the calls further
    // down. Parameters that are not ISMACryp's, such as mode, do not disturb the parsing.
    ASSERT_EQ(ruda_isma_parse_fmtp(&state, "96 mode=AAC-hbr; ISMACrypIVLength=8; ISMACrypKeyIndicatorLength=4; "
                                           "ISMACrypSalt=8PHy8/T19vc=; ISMACrypSelectiveEncryption=1; "
                                           "ISMACrypKeyIndicatorPerAU=1"),
              0);
    EXPECT_EQ(state.iv_length, 8u);
    EXPECT_EQ(state.key_indicator_length, 4u);
    EXPECT_EQ(Bytes(state.salt, state.salt + 8), kSalt);
    EXPECT_EQ(state.selective_encryption, 1);
    EXPECT_EQ(state.key_indicator_per_au, 1);
    EXPECT_EQ(state.delta_iv_length, 0u);

    // The same state is parsed into again: the lengths of 8 and 4 from before must give way to the
    // defaults, so nothing carries over from an earlier fmtp line.
    ASSERT_EQ(ruda_isma_parse_fmtp(&state, ""), 0);
    EXPECT_EQ(state.iv_length, 4u) << "defaults";
    EXPECT_EQ(state.key_indicator_length, 0u);
    // A length of 9 is reported with 1, yet the state is left with 8, the number of IV bytes a
    // header holds.
    EXPECT_EQ(ruda_isma_parse_fmtp(&state, "ISMACrypIVLength=9"), 1) << "longer than the header's field";
    EXPECT_EQ(state.iv_length, 8u);
}

TEST(Isma, ReadsAuHeaders)
{
    ruda_isma_state state;
    ruda_isma_parse_fmtp(&state, "ISMACrypIVLength=8;ISMACrypKeyIndicatorLength=4");
    // Eight IV bytes and four key indicator bytes make the 96 bits expected below; the final ff
    // lies after the header and must not be counted. Without selective encryption no flag byte
    // comes first, and the unit counts as encrypted.
    Bytes bytes = hex("0102030405060708a1a2a3a4ff");
    mh_bitreader reader;
    mh_bitreader_init(&reader, bytes.data(), bytes.size());
    ruda_isma_au_header header{};
    unsigned bits = 0;
    ASSERT_EQ(ruda_isma_parse_header(&state, &reader, 0, &header, &bits), 0);
    EXPECT_EQ(bits, 96u);
    EXPECT_EQ(header.encrypted, 1);
    EXPECT_EQ(Bytes(header.iv, header.iv + 8), hex("0102030405060708"));
    EXPECT_EQ(Bytes(header.key_indicator, header.key_indicator + 4), hex("a1a2a3a4"));

    // Parsing again brings back the 4-byte IV and drops the key indicator. Selective encryption
    // puts one byte in front, so the header is 8 + 32 = 40 bits: the flag byte 00, then the IV
    // 0000002a.
    ruda_isma_parse_fmtp(&state, "ISMACrypSelectiveEncryption=1");
    Bytes clear = hex("000000002a");
    mh_bitreader_init(&reader, clear.data(), clear.size());
    ASSERT_EQ(ruda_isma_parse_header(&state, &reader, 0, &header, &bits), 0);
    EXPECT_EQ(header.encrypted, 0) << "selective encryption marks this unit clear";
    EXPECT_EQ(bits, 40u);
    EXPECT_EQ(Bytes(header.iv + 4, header.iv + 8), hex("0000002a")) << "a 4-byte IV fills the last bytes";

    // Three bytes are 24 bits, fewer than the 40 this header needs.
    mh_bitreader_init(&reader, clear.data(), 3);
    EXPECT_EQ(ruda_isma_parse_header(&state, &reader, 0, &header, &bits), 1) << "the payload ends inside it";
}

// Atomic, so that the counts hold whichever thread delivers the events.
std::atomic<int> g_missing{0};
std::atomic<int> g_available{0};

// Whatever is not a missing-key event counts as available, so this callback must be registered for
// those two events only.
void countEvent(velk_event_data* event, void*)
{
    (event->id == VELK_EVENT_ISMA_KEY_MISSING ? g_missing : g_available)++;
}

TEST(Isma, KeyStoreReportsMissingAndAvailableKeys)
{
    g_missing = 0;
    g_available = 0;
    const Bytes indicator = hex("7e57");
    ruda_isma_stream_entry* entry = storeKey(71, kKey, indicator);
    uint8_t key[16];
    ASSERT_EQ(ruda_isma_get_key(indicator.data(), 2, key), 0) << "clears failures counted before";
    // Events still under way from earlier calls are waited for before the callbacks are added, so
    // that they cannot get into the counts.
    ASSERT_EQ(ruda_manager_wait_client_events(2000), RUDA_OK);
    velk_callback_add(nullptr, VELK_EVENT_ISMA_KEY_MISSING, countEvent, nullptr);
    velk_callback_add(nullptr, VELK_EVENT_ISMA_KEY_AVAILABLE, countEvent, nullptr);

    const Bytes unknown = hex("0bad");
    // One event is sent per 200 failed lookups, not one per failure: 400 failures make 2.
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(ruda_isma_get_key(unknown.data(), 2, key), 1);
    ASSERT_EQ(ruda_manager_wait_client_events(2000), RUDA_OK);
    EXPECT_EQ(g_missing.load(), 2) << "after the 200th and the 400th";
    EXPECT_EQ(g_available.load(), 0);

    // The first success after failures reports the key as available; the second has no failures
    // before it and adds nothing, so the count is 1.
    ASSERT_EQ(ruda_isma_get_key(indicator.data(), 2, key), 0);
    ASSERT_EQ(ruda_isma_get_key(indicator.data(), 2, key), 0);
    ASSERT_EQ(ruda_manager_wait_client_events(2000), RUDA_OK);
    EXPECT_EQ(g_available.load(), 1);
    EXPECT_EQ(Bytes(key, key + 16), kKey);

    velk_callback_remove(nullptr, VELK_EVENT_ISMA_KEY_MISSING, countEvent, nullptr);
    velk_callback_remove(nullptr, VELK_EVENT_ISMA_KEY_AVAILABLE, countEvent, nullptr);
    _ismadescrambler_close_function_t(entry);
    EXPECT_EQ(ruda_isma_get_key(indicator.data(), 2, key), 1) << "gone with its stream";
}

TEST(Isma, KeepsTheNewestFiveKeysOfAStream)
{
    ruda_isma_stream_entry* entry = nullptr;
    ASSERT_EQ(_ismadescrambler_init_function_t(72, &entry), 0);
    // The indicators run from 51 00 01 to 51 00 06, and the first key byte repeats the number, so
    // that a lookup shows which key it found.
    for (uint8_t n = 1; n <= 6; ++n) {
        ruda_isma_key_message message{};
        message.key_indicator_length = 3;
        message.key_indicator[0] = 0x51;
        message.key_indicator[2] = n;
        message.key_length = 16;
        message.key[0] = n;
        _ismafeed_keycallback_function_t(entry, &message);
    }
    EXPECT_EQ(entry->keys.count, 5u);
    uint8_t key[16];
    const uint8_t first[] = {0x51, 0, 1}, sixth[] = {0x51, 0, 6};
    // The sixth key pushed out the oldest one, so indicator 51 00 01 is no longer found while the
    // newest is.
    EXPECT_EQ(ruda_isma_get_key(first, 3, key), 1);
    ASSERT_EQ(ruda_isma_get_key(sixth, 3, key), 0);
    EXPECT_EQ(key[0], 6);
    EXPECT_EQ(_ismafeed_keycallback_function_t(nullptr, nullptr), 0);
    _ismadescrambler_close_function_t(entry);
}

// The second unit of a payload continues the first one's byte stream: its IV
// is the first IV plus the first unit's size, under the first key indicator.
TEST(Isma, DecryptsEveryUnitOfAnMpeg4GenericPayload)
{
    const Bytes indicator = hex("c0de");
    ruda_isma_stream_entry* entry = storeKey(73, kKey, indicator);
    // Zeroed memory leaves every parameter not set here at zero or null. It is freed only after
    // the block that holds the element has ended.
    auto* params = static_cast<mh_open_params*>(ruda_mem_calloc(sizeof(mh_open_params)));
    std::strcpy(params->audio_fmtp, "97 mode=AAC-hbr;sizelength=13;indexlength=3;indexdeltalength=3;config=1190;"
                                    "ISMACrypIVLength=4;ISMACrypKeyIndicatorLength=2;ISMACrypSalt=8PHy8/T19vc=");
    Bytes first(100), second(120);
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = static_cast<uint8_t>(200 - i);
    const uint64_t offset = 0x1234;
    Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    // Both units are encrypted as one run. The first takes 100 bytes from 0x1234, so the second
    // starts at 0x1298, an IV the payload does not carry and the depacketiser has to work out.
    Bytes cipher = referenceCtr(kKey, kSalt, offset, both);
    // AU headers: IV (32 bits), key indicator (16), size (13), index (3); then size, index delta.
    Bytes payload = {0x00, 0x50, 0x00, 0x00, 0x12, 0x34, 0xC0, 0xDE,
                     static_cast<uint8_t>(100 >> 5), static_cast<uint8_t>((100 & 0x1F) << 3),
                     static_cast<uint8_t>(120 >> 5), static_cast<uint8_t>((120 & 0x1F) << 3)};
    // The first two payload bytes give the length of the AU headers in bits: 32 + 16 + 13 + 3 for
    // the first unit and 13 + 3 for the second make 80, or 0x50. A size of 100 is split into 0x03
    // and 0x20, the low 3 bits being the index.
    payload.insert(payload.end(), cipher.begin(), cipher.end());

    // Declared outside the block so that it outlives the element that delivers to it.
    Collector collector;
    {
        ElementUnderTest element(ruda_mh_rtpp_mpeg4_get_capabilities, params, nullptr);
        collector.attachTo(element.element, MH_DATATYPE_AAC_AUDIO);
        mh_inputstream* input = element.input(MH_DATATYPE_RTP_MPEG4_AUDIO_ENCRYPTED);
        element.push(input, packetOf(MH_DATATYPE_RTP_MPEG4_AUDIO_ENCRYPTED, payload));
        // Two units give three packets; the units are the last two, so the comparison starts at
        // index 1.
        ASSERT_TRUE(collector.waitForCount(3));
        std::vector<Collector::Seen> seen = collector.packets();
        EXPECT_EQ(seen[1].bytes, first);
        EXPECT_EQ(seen[2].bytes, second);
        element.element->stop(element.element);
    }
    ruda_mem_free(params);
    _ismadescrambler_close_function_t(entry);
}

// A payload whose key is not in the store is dropped, not held until the key comes.
TEST(Isma, H264PayloadsWaitForTheirKey)
{
    const Bytes indicator = hex("0123");
    auto* params = static_cast<mh_open_params*>(ruda_mem_calloc(sizeof(mh_open_params)));
    std::strcpy(params->video_fmtp, "96 ISMACrypIVLength=4;ISMACrypKeyIndicatorLength=2;ISMACrypSalt=8PHy8/T19vc=");
    Bytes unit = {0x65};
    for (int i = 0; i < 30; ++i)
        unit.push_back(static_cast<uint8_t>(i));
    // Offset 0x40 is the start of block 4, so no key stream bytes are skipped. The NAL header byte
    // 0x65 is encrypted along with the rest.
    Bytes cipher = referenceCtr(kKey, kSalt, 0x40, unit);
    Bytes payload = {0x00, 0x00, 0x00, 0x40, 0x01, 0x23};
    payload.insert(payload.end(), cipher.begin(), cipher.end());

    Collector collector;
    ruda_isma_stream_entry* entry = nullptr;
    {
        ElementUnderTest element(ruda_mh_rtpp_h264_get_capabilities, params, nullptr);
        collector.attachTo(element.element, MH_DATATYPE_H264_VIDEO);
        mh_inputstream* input = element.input(MH_DATATYPE_RTP_H264_ENCRYPTED);
        // The key is stored after the element exists, so it must be looked up when a payload
        // arrives and not when the element is set up.
        entry = storeKey(74, kKey, indicator);
        Bytes withoutKey = payload;
        // Turns the indicator 01 23 into de 23. This payload is pushed first, so if it did get
        // through it would already be counted when the good one arrives.
        withoutKey[4] = 0xDE; // an indicator no key was given for
        element.push(input, packetOf(MH_DATATYPE_RTP_H264_ENCRYPTED, withoutKey));
        element.push(input, packetOf(MH_DATATYPE_RTP_H264_ENCRYPTED, payload));
        ASSERT_TRUE(collector.waitForCount(1));
        // The unit comes out as an Annex B NAL unit: the start code 00 00 01 in front and one zero
        // byte after it.
        Bytes expected = {0, 0, 1};
        expected.insert(expected.end(), unit.begin(), unit.end());
        expected.push_back(0);
        EXPECT_EQ(collector.packets().back().bytes, expected);
        EXPECT_EQ(collector.count(), 1u) << "the payload without its key was dropped";
        element.element->stop(element.element);
    }
    ruda_mem_free(params);
    _ismadescrambler_close_function_t(entry);
}

}
