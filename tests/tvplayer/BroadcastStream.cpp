/*
 * Builds short test broadcasts, counts the pictures ffmpeg finds in one, and damages one on
 * purpose. A stream starts as elementary files that ffmpeg encodes into a folder; these are read
 * back, cut into pictures and sound frames, and muxed on one 90 kHz timeline. Everything is timed
 * by picture index, with tables and sound slotted in around the pictures. A failed ffmpeg run ends
 * the work early with an empty result. The damage step works on the finished bytes, packet by
 * packet, from a seeded generator, so a seed repeats its result.
 */
#include "BroadcastStream.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "ExternalTool.h"

using tsbuilder::Bytes;

namespace {

constexpr uint64_t kPtsBase = 900000;  // 10 s: no time stamp near zero
constexpr int64_t kClockLead = 45000;  // pictures are stamped 0.5 s ahead of the clock
constexpr uint16_t kPmtPid = 0x1F0;
constexpr uint16_t kProgram = 1;

Bytes readFile(const std::string& path)
{
    // A file that cannot be opened gives empty bytes, not an error.
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool runFfmpeg(std::vector<std::string> arguments)
{
    std::string ffmpeg = externaltool::find("ffmpeg");
    if (ffmpeg.empty())
        return false;
    // These go in front of the caller's arguments; -y lets a second run in the same folder
    // overwrite its files without asking.
    arguments.insert(arguments.begin(), {"-hide_banner", "-v", "error", "-y"});
    return externaltool::run(ffmpeg, arguments).status == 0;
}

// MPEG-2 pictures in decoding order: each begins with its sequence header,
// GOP header or picture header, whichever comes first after the last
// picture's slices.
std::vector<Bytes> mpeg2Pictures(const Bytes& stream)
{
    std::vector<size_t> begins;
    bool inPicture = false;
    for (size_t at = 0; at + 3 < stream.size(); ++at) {
        if (stream[at] != 0 || stream[at + 1] != 0 || stream[at + 2] != 1)
            continue;
        uint8_t code = stream[at + 3];
        if (code == 0xB3 || code == 0xB8 || code == 0x00) {
            // Only the first header after slices opens a picture. For B3, B8, 00, slices, 00 the
            // pictures begin at B3 and at the second 00. Bytes before the first header are
            // dropped.
            if (inPicture || begins.empty())
                begins.push_back(at);
            inPicture = false;
        } else if (code >= 0x01 && code <= 0xAF) {
            inPicture = true; // slices
        }
    }
    std::vector<Bytes> out;
    for (size_t k = 0; k < begins.size(); ++k) {
        size_t end = k + 1 < begins.size() ? begins[k + 1] : stream.size();
        out.emplace_back(stream.begin() + static_cast<long>(begins[k]), stream.begin() + static_cast<long>(end));
    }
    return out;
}

// MPEG-1 layer II frames: a sync word and a length from the bit rate.
std::vector<Bytes> mpegAudioFrames(const Bytes& stream)
{
    static const int kBitRates[] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
    static const int kRates[] = {44100, 48000, 32000, 0};
    std::vector<Bytes> frames;
    for (size_t at = 0; at + 4 <= stream.size();) {
        // The masked bit only tells whether a CRC follows, so both 0xFC and 0xFD pass. There is no
        // search for a later sync word: the first mismatch ends the list.
        if (stream[at] != 0xFF || (stream[at + 1] & 0xFE) != 0xFC)
            break;
        int bitRate = kBitRates[stream[at + 2] >> 4];
        int rate = kRates[(stream[at + 2] >> 2) & 3];
        if (bitRate == 0 || rate == 0)
            break;
        // At 128 kbit/s and 48 kHz this is 144000 * 128 / 48000 = 384 bytes, plus one when the
        // padding bit is set.
        size_t length = static_cast<size_t>(144000 * bitRate / rate + ((stream[at + 2] >> 1) & 1));
        if (at + length > stream.size())
            break;
        frames.emplace_back(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + length));
        at += length;
    }
    return frames;
}

}

std::vector<Bytes> BroadcastStream::packets(const std::string& folder, tsbuilder::Packetizer& packetizer) const
{
    bool h264 = encoder != "mpeg2video";
    std::string videoPath = folder + "/video." + (h264 ? "h264" : "m2v");
    std::vector<std::string> video = {"-f", "lavfi", "-i", source, "-t", std::to_string(seconds)};
    if (!filters.empty())
        video.insert(video.end(), {"-vf", filters});
    // Without B pictures decoding order is display order, so the muxer can stamp pictures by index
    // alone.
    video.insert(video.end(), {"-pix_fmt", "yuv420p", "-c:v", encoder, "-g", "25", "-bf", "0", "-b:v", "1500k"});
    if (h264)
        video.insert(video.end(), {"-preset", "veryfast", "-x264-params",
                                   "aud=1:repeat-headers=1" + (x264Params.empty() ? "" : ":" + x264Params)});
    video.insert(video.end(), encoderOptions.begin(), encoderOptions.end());
    video.insert(video.end(), {"-f", h264 ? "h264" : "mpeg2video", videoPath});
    if (!runFfmpeg(video))
        return {};
    Bytes pictures = readFile(videoPath);
    std::vector<Bytes> units = h264 ? tsbuilder::h264AccessUnits(pictures) : mpeg2Pictures(pictures);
    std::vector<Bytes> sound;
    bool latm = soundEncoder == "aac";
    if (!soundEncoder.empty()) {
        std::string audioPath = folder + (latm ? "/sound.latm" : "/sound.mp2");
        if (!runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", std::to_string(seconds),
                        "-ac", "2", "-c:a", soundEncoder, "-b:a", latm ? "64k" : "128k", "-f", latm ? "latm" : "mp2",
                        audioPath}))
            return {};
        sound = latm ? tsbuilder::loasFrames(readFile(audioPath)) : mpegAudioFrames(readFile(audioPath));
    }
    // Samples per sound frame, in 90 kHz ticks at 48 kHz.
    const uint64_t soundTicks = latm ? 1920 : 2160;

    std::vector<tsbuilder::PmtStream> streams = {{static_cast<uint8_t>(h264 ? 0x1B : 0x02), videoPid, {}}};
    if (!sound.empty())
        streams.push_back({static_cast<uint8_t>(latm ? 0x11 : 0x03), audioPid, {}});
    Bytes pat = tsbuilder::pat(1, {{kProgram, kPmtPid}});
    Bytes pmt = tsbuilder::pmt(kProgram, videoPid, streams, pmtVersion);
    const uint64_t start = kPtsBase + static_cast<uint64_t>(startSeconds * 90000);
    std::vector<Bytes> out;
    auto add = [&](const std::vector<Bytes>& more) { out.insert(out.end(), more.begin(), more.end()); };
    size_t soundAt = 0;
    for (size_t index = 0; index < units.size(); ++index) {
        // 3600 ticks are one picture at 25 a second, so the source must run at that rate.
        uint64_t pts = start + index * 3600;
        // The tables go ahead of the first picture and then every 0.2 s, so a reader meets them
        // before any PES.
        if (index % 5 == 0) {
            add(packetizer.section(0, pat));
            add(packetizer.section(kPmtPid, pmt));
        }
        // PCR counts at 27 MHz, 300 to a tick. With startSeconds 0 the first is (900000 - 45000) *
        // 300 = 256500000.
        int64_t pcr = (static_cast<int64_t>(pts) - kClockLead) * 300;
        add(packetizer.pes(videoPid, tsbuilder::pes(0xE0, pts, units[index]), &pcr));
        // The sound frames due by this picture's end.
        Bytes payload;
        uint64_t firstPts = 0;
        // With AAC, picture 0 takes the frames at 0 and 1920; the one at 3840 is past 3600 and
        // waits for picture 1.
        for (; soundAt < sound.size() && soundAt * soundTicks < (index + 1) * 3600; ++soundAt) {
            if (payload.empty())
                firstPts = start + soundAt * soundTicks;
            payload.insert(payload.end(), sound[soundAt].begin(), sound[soundAt].end());
        }
        // A picture with no sound frame due sends no sound PES.
        if (!payload.empty())
            add(packetizer.pes(audioPid, tsbuilder::pes(0xC0, firstPts, payload)));
    }
    return out;
}

Bytes BroadcastStream::make(const std::string& folder) const
{
    // The packetizer is new on each call, so parts that must follow on from each other need
    // packets() with a shared one.
    tsbuilder::Packetizer packetizer;
    return tsbuilder::join(packets(folder, packetizer));
}

int ffmpegPictures(const std::string& path)
{
    std::string ffmpeg = externaltool::find("ffmpeg");
    if (ffmpeg.empty())
        return -1;
    externaltool::Result result = externaltool::run(
        ffmpeg, {"-hide_banner", "-v", "error", "-i", path, "-map", "0:v:0", "-fps_mode", "passthrough", "-f",
                 "framecrc", "-"});
    if (result.status != 0)
        return -1;
    std::istringstream lines(result.out);
    std::string line;
    int count = 0;
    // framecrc prints one line per picture; its header lines begin with #.
    while (std::getline(lines, line))
        count += !line.empty() && line[0] != '#';
    return count;
}

std::vector<uint8_t> Damage::apply(const std::vector<uint8_t>& stream) const
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    // A burst starts with the chance that makes burstLoss of all packets lost.
    double burstStart = burstLength > 0 ? burstLoss / burstLength : 0;
    std::vector<uint8_t> out;
    out.reserve(stream.size());
    int burstLeft = 0;
    for (size_t at = 0; at + tsbuilder::kPacketSize <= stream.size(); at += tsbuilder::kPacketSize) {
        // A burstLoss of 0.07 with length 7 starts a burst at a chance of 0.01 per packet. Inside
        // a burst nothing is drawn.
        if (burstLeft == 0 && chance(random) < burstStart)
            burstLeft = burstLength;
        if (burstLeft > 0) {
            --burstLeft;
            continue;
        }
        if (chance(random) < lost)
            continue;
        size_t start = out.size();
        out.insert(out.end(), stream.begin() + static_cast<long>(at),
                   stream.begin() + static_cast<long>(at + tsbuilder::kPacketSize));
        if (chance(random) < flagged) {
            // This sets the transport error bit; PID and continuity counter stay readable, while
            // everything after the four header bytes is garbled.
            out[start + 1] |= 0x80;
            for (size_t i = start + 4; i < start + tsbuilder::kPacketSize; ++i)
                out[i] = static_cast<uint8_t>(random());
        }
    }
    return out;
}
