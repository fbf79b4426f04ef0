// A transport-stream file of any size, read in blocks: what it holds is
// measured from its head and its tail, and its bytes are read as they play.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TransportFile {
    std::string path;
    uint64_t size = 0;
    double bitsPerSecond = 0;
    bool rateFromPcr = false;
    size_t unit = 188;      // 188, 192 (time code first) or 204 (Reed-Solomon bytes after)
    size_t firstSync = 0;   // where the first packet's sync byte lies
};

// Finds the file's packet size from the sync bytes of its head and measures
// its rate between a PCR of its head and one of its tail, reading a few
// megabytes whatever its size; false when it cannot be read or shows no
// packets of any size.
bool loadTransportFile(const std::string& path, TransportFile& file);

// The rate between the first and the last PCR of the first PID that carries
// one, the packets being unit bytes apart from the first sync byte; 0 when
// the bytes hold fewer than two.
double pcrBitRate(const std::vector<uint8_t>& bytes, size_t unit = 188, size_t firstSync = 0);

// Reads a file's bytes in order, from its start, back to its start after its
// end; one block at a time is held. One thread at a time.
class TransportFileReader {
public:
    explicit TransportFileReader(const TransportFile& file);
    ~TransportFileReader();
    TransportFileReader(const TransportFileReader&) = delete;
    TransportFileReader& operator=(const TransportFileReader&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Copies up to count of the next bytes (fewer at the file's end, which
    // the next read passes); 0 when the file cannot be read.
    size_t read(uint8_t* out, size_t count);

private:
    bool fill();

    int m_fd = -1;
    std::string m_path;
    uint64_t m_size = 0;
    uint64_t m_blockStart = 0; // the file offset of the held block
    std::vector<uint8_t> m_block;
    size_t m_held = 0; // bytes of the block read from the file
    size_t m_used = 0; // bytes of them handed out
    bool m_failed = false;
};
