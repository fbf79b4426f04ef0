// CPU per RTP datagram of the pipeline, side by side with ffmpeg's RTP
// receiver on the same session.
//
// A recorded session of tests/data/rtp/ (its RTP and RTCP datagrams with their
// arrival times) is looped into a longer one: each round moves the sequence
// numbers, the RTP timestamps and the sender reports' RTP and NTP times on by
// the round's length, so the receivers see one sender going on. A replayer
// process sends it over loopback at the sender's own timing, from its first
// datagram, to two receivers at once: a controller of this process that opened
// the session's description (UDP sources, RTP parser, depacketisers, and a sink
// that counts units on the pushing thread), and `ffmpeg -i <sdp> -c copy -f null`.
// Each receiver's CPU time (user and system, all threads) from the moment both
// listen to their end is taken for a short run and a long one; the difference
// over the difference of datagrams is the CPU per datagram with start-up and
// shut-down taken out.
//
//   rtp_ffmpeg_bench [session [rounds]]   (session: h264_aac, still_aac256, latm)
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mediahandler.h"
#include "ruda_debug.h"
#include "ruda_mhcontrol.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Datagram {
    double time; // seconds from the session's first datagram
    int port;    // the recorded destination port
    Bytes bytes;
};

struct Session {
    std::string sdp;
    std::vector<Datagram> datagrams;
    std::map<int, double> clockRates; // by RTP port
    int firstPort = 0;
};

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The media ports and their RTP clock rates, from the description.
void readDescription(Session* session)
{
    std::istringstream lines(session->sdp);
    std::string line;
    int port = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("m=", 0) == 0) {
            std::istringstream words(line.substr(2));
            std::string media;
            words >> media >> port;
            if (!session->firstPort || port < session->firstPort)
                session->firstPort = port;
        } else if (line.rfind("a=rtpmap:", 0) == 0 && port) {
            size_t slash = line.find('/');
            if (slash != std::string::npos)
                session->clockRates[port] = std::atof(line.c_str() + slash + 1);
        }
    }
}

Session load(const std::string& name)
{
    Session session;
    std::string base = std::string(ORVIK_TEST_DATA_DIR "/rtp/") + name;
    Bytes sdp = readFile(base + ".sdp");
    session.sdp.assign(sdp.begin(), sdp.end());
    readDescription(&session);
    Bytes file = readFile(base + ".pcap");
    size_t at = 24;
    double first = -1.0;
    while (at + 16 <= file.size()) {
        uint32_t seconds, micros, length;
        std::memcpy(&seconds, &file[at], 4);
        std::memcpy(&micros, &file[at + 4], 4);
        std::memcpy(&length, &file[at + 8], 4);
        const uint8_t* ip = &file[at + 16];
        at += 16 + length;
        if (at > file.size() || length < 28)
            break;
        double time = seconds + micros / 1e6;
        if (first < 0)
            first = time;
        session.datagrams.push_back({time - first, ip[22] << 8 | ip[23], Bytes(ip + 28, ip + length)});
    }
    return session;
}

uint32_t read32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0] << 24 | at[1] << 16 | at[2] << 8 | at[3]);
}

void write32(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

// The session looped: each round comes one round length after the one before,
// its sequence numbers go on from the last round's, its media and report
// times move on by the round length.
std::vector<Datagram> looped(const Session& session, int rounds)
{
    double span = session.datagrams.back().time;
    double roundLength = std::ceil(span + 0.5);
    std::map<int, uint16_t> packetsPerPort;
    for (const Datagram& datagram : session.datagrams)
        packetsPerPort[datagram.port]++;
    std::vector<Datagram> out;
    for (int round = 0; round < rounds; ++round) {
        double shift = round * roundLength;
        for (Datagram datagram : session.datagrams) {
            datagram.time += shift;
            Bytes& bytes = datagram.bytes;
            bool rtcp = (datagram.port - session.firstPort) % 2 == 1;
            auto rate = session.clockRates.find(rtcp ? datagram.port - 1 : datagram.port);
            uint32_t ticks = rate == session.clockRates.end()
                                 ? 0
                                 : static_cast<uint32_t>(std::llround(shift * rate->second));
            if (!rtcp && bytes.size() >= 12) {
                uint16_t sequence = static_cast<uint16_t>((bytes[2] << 8 | bytes[3]) +
                                                          round * packetsPerPort[datagram.port]);
                bytes[2] = static_cast<uint8_t>(sequence >> 8);
                bytes[3] = static_cast<uint8_t>(sequence);
                write32(&bytes[4], read32(&bytes[4]) + ticks);
            } else if (rtcp && bytes.size() >= 28 && bytes[1] == 200) {
                // Sender report: NTP seconds and the RTP timestamp of the same instant.
                write32(&bytes[8], read32(&bytes[8]) + static_cast<uint32_t>(shift));
                write32(&bytes[16], read32(&bytes[16]) + ticks);
            }
            out.push_back(std::move(datagram));
        }
    }
    return out;
}

// The description with its media moved to ports from base on.
std::string onPorts(const Session& session, int base)
{
    std::istringstream lines(session.sdp);
    std::string line, out;
    while (std::getline(lines, line)) {
        if (line.rfind("m=", 0) == 0) {
            std::istringstream words(line.substr(2));
            std::string media, rest;
            int port = 0;
            words >> media >> port;
            std::getline(words, rest);
            line = "m=" + media + " " + std::to_string(port - session.firstPort + base) + rest;
        }
        out += line + "\n";
    }
    return out;
}

double cpuSeconds(const rusage& usage)
{
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

// CPU seconds of another process so far, all its threads (in clock ticks).
double processCpu(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t name = text.rfind(')');
    if (name == std::string::npos)
        return 0.0;
    std::istringstream fields(text.substr(name + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14)
            utime = std::stoull(field);
        else if (index == 15)
            stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double selfCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

bool portTaken(int port)
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool taken = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
    close(fd);
    return taken;
}

// Sends the datagrams at their times to both receivers' ports; runs in a
// process of its own, so that its CPU counts for neither receiver.
// It starts when a byte comes on go.
[[noreturn]] void replay(const std::vector<Datagram>& datagrams, int firstPort, const std::vector<int>& bases, int go)
{
    char byte;
    if (read(go, &byte, 1) != 1)
        _exit(1);
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    auto start = std::chrono::steady_clock::now();
    for (const Datagram& datagram : datagrams) {
        std::this_thread::sleep_until(start + std::chrono::duration<double>(datagram.time));
        for (int base : bases) {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<uint16_t>(datagram.port - firstPort + base));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            sendto(fd, datagram.bytes.data(), datagram.bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                   sizeof to);
        }
    }
    _exit(0);
}

// The sink: counts the units reaching it, on the thread that pushes them.
std::atomic<size_t> g_units{0};
uint32_t s_sinkTypes[] = {MH_DATATYPE_H264_VIDEO, MH_DATATYPE_AAC_AUDIO, MH_DATATYPE_LATM_AUDIO,
                          MH_DATATYPE_LATM_CONFIG};

int sinkReceived(mh_element* element, mh_inputstream* stream)
{
    mh_packet* packet = nullptr;
    while (element->pop_data(stream, &packet, 0) == 0) {
        mediahandler_packet_release(packet);
        g_units++;
    }
    return 0;
}

int sinkInit(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks);

int sinkCapabilities(mh_capabilities* capabilities)
{
    capabilities->kind = MH_KIND_SINK;
    capabilities->input_types = s_sinkTypes;
    capabilities->input_count = sizeof s_sinkTypes / sizeof s_sinkTypes[0];
    capabilities->single_instance = 1;
    capabilities->init = sinkInit;
    return 0;
}

int sinkInit(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    mh_capabilities capabilities{};
    sinkCapabilities(&capabilities);
    mediahandler_initparams* init = mediahandler_new_initparams();
    init->capabilities = &capabilities;
    init->data_received = sinkReceived;
    int made = mediahandler_create(out, init, params, callbacks);
    mediahandler_delete_initparams(init);
    return made;
}

struct Run {
    size_t datagrams = 0;
    double pipelineCpu = 0.0;
    size_t units = 0;
    double ffmpegCpu = 0.0;
    bool ffmpegOk = false;
};

// The first base from `from` on at which every port of the session (media and
// RTCP) is free.
int freeBase(const Session& session, int from)
{
    for (int base = from; base < from + 2000; base += 10) {
        bool free = true;
        for (const auto& media : session.clockRates) {
            int port = media.first - session.firstPort + base;
            free = free && !portTaken(port) && !portTaken(port + 1);
        }
        if (free)
            return base;
    }
    return from;
}

Run runOnce(const Session& session, int rounds)
{
    Run run;
    const int pipelineBase = freeBase(session, 46000);
    const int ffmpegBase = freeBase(session, 48000);
    std::vector<Datagram> datagrams = looped(session, rounds);
    run.datagrams = datagrams.size();
    std::string sdpPath = "/tmp/rtp_ffmpeg_bench_" + std::to_string(getpid()) + ".sdp";
    {
        std::ofstream out(sdpPath);
        out << onPorts(session, ffmpegBase);
    }
    int keys[2];
    if (pipe(keys) != 0)
        return run;
    pid_t ffmpeg = fork();
    if (ffmpeg == 0) {
        dup2(keys[0], 0);
        close(keys[1]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execlp("ffmpeg", "ffmpeg", "-hide_banner", "-nostats", "-loglevel", "error", "-protocol_whitelist",
               "file,udp,rtp", "-i", sdpPath.c_str(), "-map", "0", "-c", "copy", "-f", "null", "-",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(keys[0]);
    // The replayer is made before the pipeline's CPU is counted.
    int go[2];
    if (pipe(go) != 0)
        return run;
    std::vector<int> bases = {pipelineBase, ffmpegBase};
    pid_t replayer = fork();
    if (replayer == 0) {
        close(go[1]);
        close(keys[1]);
        replay(datagrams, session.firstPort, bases, go[0]);
    }
    close(go[0]);
    auto listening = [&] {
        for (const auto& media : session.clockRates) {
            if (!portTaken(media.first - session.firstPort + ffmpegBase))
                return false;
        }
        return true;
    };
    for (int waited = 0; waited < 200 && !listening(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    g_units = 0;
    mh_controller* controller = nullptr;
    ruda_mhcontrol_create(&controller);
    std::string sdp = onPorts(session, pipelineBase);
    if (ruda_mhcontrol_open_sdpstring(controller, sdp.c_str()) != 0)
        std::fprintf(stderr, "the pipeline did not open the session\n");
    // Both receivers listen: what each spent loading and opening is left out.
    double before = selfCpu();
    double ffmpegBefore = processCpu(ffmpeg);

    if (write(go[1], "g", 1) != 1)
        std::fprintf(stderr, "the replayer did not start\n");
    close(go[1]);
    int status = 0;
    waitpid(replayer, &status, 0);
    // The last units on their way, then both receivers end.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ruda_mhcontrol_delete(controller);
    run.pipelineCpu = selfCpu() - before;
    run.units = g_units.load();

    if (write(keys[1], "q", 1) != 1)
        kill(ffmpeg, SIGINT);
    close(keys[1]);
    rusage usage{};
    wait4(ffmpeg, &status, 0, &usage);
    run.ffmpegCpu = cpuSeconds(usage) - ffmpegBefore;
    run.ffmpegOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    unlink(sdpPath.c_str());
    return run;
}

// A run again when ffmpeg failed (a port taken between the look and its bind).
Run measured(const Session& session, int rounds)
{
    Run run;
    for (int attempt = 0; attempt < 3 && !run.ffmpegOk; ++attempt)
        run = runOnce(session, rounds);
    return run;
}

void print(const char* what, const Run& run)
{
    std::printf("%-6s %6zu datagrams: pipeline %7.1f ms CPU (%zu units), ffmpeg %7.1f ms CPU%s\n", what,
                run.datagrams, run.pipelineCpu * 1e3, run.units, run.ffmpegCpu * 1e3,
                run.ffmpegOk ? "" : " (ffmpeg failed)");
}

}

int main(int argc, char** argv)
{
    std::string name = argc > 1 ? argv[1] : "h264_aac";
    int rounds = argc > 2 ? std::atoi(argv[2]) : 10;
    ruda_debug_set_level(RUDA_DEBUG_ERROR);
    signal(SIGPIPE, SIG_IGN);
    Session session = load(name);
    if (session.datagrams.empty() || rounds < 2) {
        std::fprintf(stderr, "no session \"%s\" or fewer than 2 rounds\n", name.c_str());
        return 1;
    }
    ruda_mhcontrol_register_plugin(sinkCapabilities);
    std::printf("%s: %zu datagrams over %.1f s a round\n", name.c_str(), session.datagrams.size(),
                session.datagrams.back().time);
    // The short run's CPU is mostly what each receiver spends on a session at
    // all (ffmpeg: finding the streams' parameters); three runs average it.
    Run shortRun;
    const int kShortRuns = 3;
    for (int i = 0; i < kShortRuns; ++i) {
        Run run = measured(session, 1);
        print("short", run);
        shortRun.datagrams = run.datagrams;
        shortRun.pipelineCpu += run.pipelineCpu / kShortRuns;
        shortRun.ffmpegCpu += run.ffmpegCpu / kShortRuns;
    }
    Run longRun = measured(session, rounds);
    print("long", longRun);
    double datagrams = static_cast<double>(longRun.datagrams - shortRun.datagrams);
    double pipeline = (longRun.pipelineCpu - shortRun.pipelineCpu) / datagrams * 1e6;
    double ffmpeg = (longRun.ffmpegCpu - shortRun.ffmpegCpu) / datagrams * 1e6;
    std::printf("CPU per datagram: pipeline %.2f us, ffmpeg %.2f us, ratio %.2f\n", pipeline, ffmpeg,
                pipeline / ffmpeg);
    return 0;
}
