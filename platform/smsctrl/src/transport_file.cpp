#include "transport_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ruda_debug.h"
#include "ruda_ts.h"

namespace {

constexpr size_t kPacket = 188;
constexpr double kPcrHz = 27000000.0;
// What is read of the head and of the tail to measure a file.
constexpr size_t kWindow = 4 * 1024 * 1024;
// What a reader holds: a few hundred milliseconds of a multiplex.
constexpr size_t kBlock = 256 * 1024;

struct Pcr {
    int pid = -1;
    uint64_t value = 0;
    uint64_t at = 0; // file offset of its packet
};

// The first PCR of the bytes (of pid, or of any PID for -1), or the last.
bool findPcr(const std::vector<uint8_t>& bytes, uint64_t offset, size_t unit, size_t firstSync, int pid, bool last,
             Pcr* found)
{
    bool any = false;
    for (size_t at = firstSync; at + kPacket <= bytes.size(); at += unit) {
        const uint8_t* packet = bytes.data() + at;
        if (packet[0] != RUDA_TS_SYNC_BYTE)
            continue;
        int packetPid = ruda_ts_pid(packet);
        uint64_t base = 0;
        uint16_t extension = 0;
        if ((pid != -1 && packetPid != pid) || !ruda_ts_pcr(packet, &base, &extension))
            continue;
        *found = {packetPid, base * 300 + extension, offset + at};
        any = true;
        if (!last)
            return true;
    }
    return any;
}

bool readAt(int fd, uint64_t offset, size_t count, std::vector<uint8_t>* bytes)
{
    bytes->resize(count);
    size_t got = 0;
    while (got < count) {
        ssize_t n = pread(fd, bytes->data() + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    bytes->resize(got);
    return got == count;
}

}

double pcrBitRate(const std::vector<uint8_t>& bytes, size_t unit, size_t firstSync)
{
    Pcr first, last;
    if (!findPcr(bytes, 0, unit, firstSync, -1, false, &first) ||
        !findPcr(bytes, 0, unit, firstSync, first.pid, true, &last) || last.value <= first.value || last.at <= first.at)
        return 0;
    return static_cast<double>(last.at - first.at) * 8.0 / (static_cast<double>(last.value - first.value) / kPcrHz);
}

bool loadTransportFile(const std::string& path, TransportFile& file)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    std::vector<uint8_t> head;
    bool readable = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                    readAt(fd, 0, std::min<uint64_t>(kWindow, static_cast<uint64_t>(status.st_size)), &head);
    size_t first = 0, unit = 0;
    if (!readable || head.size() < kPacket || !ruda_ts_find_sync(head.data(), head.size(), &first, &unit)) {
        close(fd);
        return false;
    }
    file.path = path;
    file.size = static_cast<uint64_t>(status.st_size);
    file.unit = unit;
    file.firstSync = first;
    file.bitsPerSecond = pcrBitRate(head, unit, first);
    // A longer file: from the head's first PCR to the last of the same PID in
    // its tail, which is framed anew (a cut or a gap may lie between).
    std::vector<uint8_t> tail;
    Pcr start, end;
    uint64_t tailStart = file.size > kWindow ? file.size - kWindow : 0;
    size_t tailSync = 0, tailUnit = 0;
    if (tailStart > head.size() / 2 && readAt(fd, tailStart, kWindow, &tail) &&
        ruda_ts_find_sync(tail.data(), tail.size(), &tailSync, &tailUnit) && tailUnit == unit &&
        findPcr(head, 0, unit, first, -1, false, &start) &&
        findPcr(tail, tailStart, unit, tailSync, start.pid, true, &end) && end.value > start.value) {
        double rate = static_cast<double>(end.at - start.at) * 8.0 / (static_cast<double>(end.value - start.value) / kPcrHz);
        // A tail whose clock jumped (a loop, a new start) measures nothing
        // useful: the head's own rate stays.
        if (file.bitsPerSecond <= 0 || (rate > file.bitsPerSecond / 2 && rate < file.bitsPerSecond * 2))
            file.bitsPerSecond = rate;
    }
    close(fd);
    file.rateFromPcr = file.bitsPerSecond > 0;
    return true;
}

TransportFileReader::TransportFileReader(const TransportFile& file)
    : m_fd(open(file.path.c_str(), O_RDONLY | O_CLOEXEC)), m_path(file.path), m_size(file.size), m_block(kBlock)
{
    if (m_fd >= 0)
        posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

TransportFileReader::~TransportFileReader()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool TransportFileReader::fill()
{
    m_blockStart += m_held;
    if (m_blockStart >= m_size)
        m_blockStart = 0;
    m_used = 0;
    m_held = 0;
    size_t want = static_cast<size_t>(std::min<uint64_t>(m_block.size(), m_size - m_blockStart));
    int error = 0;
    while (m_held < want) {
        ssize_t n = pread(m_fd, m_block.data() + m_held, want - m_held, static_cast<off_t>(m_blockStart + m_held));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        m_held += static_cast<size_t>(n);
    }
    // The pages played are not kept: a file of gigabytes stays out of memory.
    posix_fadvise(m_fd, static_cast<off_t>(m_blockStart), static_cast<off_t>(m_held), POSIX_FADV_DONTNEED);
    if (m_held > 0)
        return true;
    if (!m_failed)
        ruda_debug_log("virtual stick: %s cannot be read at %llu: %s", m_path.c_str(),
                       static_cast<unsigned long long>(m_blockStart), error ? std::strerror(error) : "it got shorter");
    m_failed = true;
    m_blockStart = 0; // the next try starts again from the beginning
    return false;
}

size_t TransportFileReader::read(uint8_t* out, size_t count)
{
    if (m_fd < 0 || m_size == 0)
        return 0;
    if (m_used == m_held && !fill())
        return 0;
    size_t taken = std::min(count, m_held - m_used);
    std::memcpy(out, m_block.data() + m_used, taken);
    m_used += taken;
    return taken;
}
