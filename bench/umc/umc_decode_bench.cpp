// CPU time of a decoder session against Debian's ffmpeg on the same input,
// each a whole process, taken in turns: a round runs one of each, the order
// alternating from round to round, so that both sides meet the same load
// and both pay a process start. A session plays its file to its end as fast
// as it decodes (sound to no device, pictures to the probe); ffmpeg decodes
// the same picture and sound stream to its null output, with as many
// decoding threads as the session's picture decoder used (one for pictures
// up to standard definition, which the session decodes in one thread).
// Reported: the medians of user, system and wall time per picture, and the
// ratio of the CPU medians.
//
// Inputs: "oneseg", the sample multiplex's one-segment service (H.264 and
// LATM AAC) looped to two minutes; "hd", a 1080p25 H.264 and AAC stream of
// 20 s made by ffmpeg.
//
//   umc_decode_bench [rounds] [oneseg|hd ...]    (default: 9 rounds, oneseg)
//   umc_decode_bench --play <file> <video PID> <audio PID>   (one session)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "umc_probe.h"
#include "umc_session.h"

namespace {

const char* const kSample = ORVIK_SAMPLE_MULTIPLEX_DIR "/473142857.ts";

struct Input {
    std::string name;
    std::string path;
    unsigned videoPid = 0;
    unsigned audioPid = 0;
};

std::string tempPath(const char* name)
{
    return std::string("/tmp/orvik-umc-bench-") + name;
}

// The sample looped to two minutes, so that start-up counts little; its
// one-segment service.
Input oneSegment()
{
    std::ifstream in(kSample, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::string out = tempPath("sample-2min.ts");
    std::ofstream file(out, std::ios::binary);
    for (int i = 0; i < 12; ++i)
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return {"one-segment service, 480x270 H.264 + LATM AAC, 2 min", out, 0x181, 0x183};
}

Input hd()
{
    std::string out = tempPath("hd-1080p.ts");
    std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 "
                          "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 20 -c:v libx264 -preset veryfast "
                          "-b:v 8M -g 25 -bf 2 -pix_fmt yuv420p -c:a aac -ac 2 -b:a 128k -f mpegts "
                          "-mpegts_start_pid 0x100 " +
                          out;
    if (std::system(command.c_str()) != 0)
        return {};
    return {"1080p25 H.264 (8 Mbit/s, B-pictures) + AAC, 20 s", out, 0x100, 0x101};
}

struct Ended {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    static void record(umc_session*, int status, void* user)
    {
        auto* self = static_cast<Ended*>(user);
        if (status != UMC_STATUS_STOPPED && status != UMC_STATUS_ERROR)
            return;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->ended = true;
        self->changed.notify_all();
    }
};

// The child's part: plays the file to its end and prints the pictures decoded
// and the picture decoder's threads.
int play(const char* path, unsigned videoPid, unsigned audioPid)
{
    umc_probe_set_file_speed(0);
    umc_probe_set_audio_output("null");
    Ended ended;
    umc_session* session = nullptr;
    umc_session_create(&session);
    session->mode = UMC_MODE_FILE;
    session->file_path = path;
    session->video_pid = videoPid;
    session->audio_pid = audioPid;
    session->status_report = Ended::record;
    session->status_user = &ended;
    umc_session_start(session);
    {
        std::unique_lock<std::mutex> lock(ended.mutex);
        ended.changed.wait(lock, [&] { return ended.ended; });
    }
    umc_probe_playback counts{};
    umc_probe_get_playback(session, &counts);
    umc_session_delete(session);
    std::printf("%llu %d\n", static_cast<unsigned long long>(counts.pictures), counts.picture_threads);
    return counts.pictures > 0 ? 0 : 1;
}

struct Run {
    double user = 0, system = 0, wall = 0;
    double cpu() const { return user + system; }
};

// Runs a program to its end; its times, or none when it failed.
bool measure(const std::vector<std::string>& arguments, Run* run, std::string* out)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    auto begun = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[256];
    ssize_t got = 0;
    out->clear();
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        out->append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    run->wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    run->user = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
    run->system = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string hex(unsigned pid)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", pid);
    return text;
}

void compare(const std::string& self, const Input& input, int rounds)
{
    std::vector<std::string> session = {self, "--play", input.path, std::to_string(input.videoPid),
                                        std::to_string(input.audioPid)};
    // ffmpeg decodes with the session's picture threads, learnt from the
    // session's run, which comes first in the first round.
    auto ffmpeg = [&](int threads) {
        return std::vector<std::string>{"ffmpeg", "-hide_banner", "-loglevel", "error", "-threads",
                                        std::to_string(threads), "-i", input.path, "-map",
                                        "0:i:" + hex(input.videoPid), "-map", "0:i:" + hex(input.audioPid),
                                        "-f", "null", "-"};
    };
    std::vector<Run> ours, theirs;
    unsigned long pictures = 0;
    int threads = 0;
    std::string out;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            bool sessionTurn = (turn == 0) == (round % 2 == 0);
            Run run;
            if (!measure(sessionTurn ? session : ffmpeg(threads), &run, &out)) {
                std::fprintf(stderr, "%s failed on %s\n", sessionTurn ? "the session" : "ffmpeg", input.path.c_str());
                return;
            }
            if (sessionTurn) {
                char* end = nullptr;
                pictures = std::strtoul(out.c_str(), &end, 10);
                threads = static_cast<int>(std::strtol(end, nullptr, 10));
                if (threads <= 0) {
                    std::fprintf(stderr, "the session told no picture threads: \"%s\"\n", out.c_str());
                    return;
                }
            }
            (sessionTurn ? ours : theirs).push_back(run);
        }
    }
    auto column = [](const std::vector<Run>& runs, double (*of)(const Run&)) {
        std::vector<double> values;
        for (const Run& run : runs)
            values.push_back(of(run));
        return median(values);
    };
    auto user = [](const Run& r) { return r.user; };
    auto system = [](const Run& r) { return r.system; };
    auto cpu = [](const Run& r) { return r.cpu(); };
    auto wall = [](const Run& r) { return r.wall; };
    double per = pictures ? 1000.0 / static_cast<double>(pictures) : 0;
    std::printf("%s: %lu pictures, %d decoding thread%s each side, medians of %d alternating runs (ms per picture)\n",
                input.name.c_str(), pictures, threads, threads == 1 ? "" : "s", rounds);
    std::printf("  %-8s user %.3f  system %.3f  cpu %.3f  wall %.3f\n", "session", column(ours, user) * per,
                column(ours, system) * per, column(ours, cpu) * per, column(ours, wall) * per);
    std::printf("  %-8s user %.3f  system %.3f  cpu %.3f  wall %.3f\n", "ffmpeg", column(theirs, user) * per,
                column(theirs, system) * per, column(theirs, cpu) * per, column(theirs, wall) * per);
    std::printf("  session/ffmpeg: cpu %.2fx, wall %.2fx\n", column(ours, cpu) / column(theirs, cpu),
                column(ours, wall) / column(theirs, wall));
    std::fflush(stdout);
}

}

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--play") == 0)
        return play(argv[2], static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)),
                    static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)));
    int rounds = 9;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        if (std::atoi(argv[i]) > 0)
            rounds = std::atoi(argv[i]);
        else
            names.emplace_back(argv[i]);
    }
    if (names.empty())
        names.emplace_back("oneseg");
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the start: %.2f %.2f %.2f on %ld cores\n", load[0], load[1], load[2],
                    sysconf(_SC_NPROCESSORS_ONLN));
    for (const std::string& name : names) {
        Input input = name == "hd" ? hd() : oneSegment();
        if (input.path.empty()) {
            std::fprintf(stderr, "no input %s (ffmpeg missing?)\n", name.c_str());
            return 1;
        }
        compare("/proc/self/exe", input, rounds);
    }
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
