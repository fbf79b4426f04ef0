#pragma once

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"

// Debian's avahi-daemon, started by the test on a bus of its own (a
// PrivateDbus, which the daemon takes for the system bus) and stopped by its
// process id. It runs in a mount and a network namespace of its own: its
// runtime folder (/run/avahi-daemon, where it keeps the one pid file a
// machine may have) is a fresh tmpfs, so neither the machine's daemon nor
// another test's stands in its way, and it announces only on a loopback
// interface that nothing outside sees. A caller other than root gets the
// namespaces inside a user namespace (its own user id mapped to itself) and
// a user list in which the daemon's user is the caller, whom the daemon
// hands its runtime folder to.
//
// available() says why not when there is no daemon: the program missing, no
// namespaces allowed, or no start within ten seconds.
class PrivateAvahiDaemon {
public:
    explicit PrivateAvahiDaemon(const std::string& busAddress)
    {
        const char* const candidates[] = {"/usr/sbin/avahi-daemon", "/sbin/avahi-daemon"};
        std::string program;
        for (const char* candidate : candidates) {
            if (access(candidate, X_OK) == 0)
                program = candidate;
        }
        if (program.empty()) {
            m_why = "avahi-daemon is not installed";
            return;
        }
        std::ofstream(m_dir.file("avahi-daemon.conf")) << "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\n"
                                                          "[wide-area]\n"
                                                          "enable-wide-area=no\n[publish]\npublish-hinfo=no\n"
                                                          "publish-workstation=no\n";
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        std::ofstream(m_dir.file("passwd")) << "root:x:0:0::/root:/bin/sh\navahi:x:" << uid << ":" << gid
                                            << "::/:/usr/sbin/nologin\n";
        std::ofstream(m_dir.file("group")) << "root:x:0:\navahi:x:" << gid << ":\n";

        // Everything the child needs is made before the fork: between fork
        // and exec it makes system calls only.
        const std::string config = m_dir.file("avahi-daemon.conf");
        const std::string passwd = m_dir.file("passwd");
        const std::string group = m_dir.file("group");
        const std::string log = m_dir.file("avahi-daemon.log");
        const std::string uidMap = std::to_string(uid) + " " + std::to_string(uid) + " 1\n";
        const std::string gidMap = std::to_string(gid) + " " + std::to_string(gid) + " 1\n";
        const std::string busVariable = "DBUS_SYSTEM_BUS_ADDRESS=" + busAddress;
        const char* argv[] = {program.c_str(), "-f", config.c_str(), "--no-drop-root", "--no-chroot",
                              "--no-rlimits", "--no-proc-title", nullptr};
        const char* envp[] = {busVariable.c_str(), "PATH=/usr/sbin:/usr/bin:/sbin:/bin", nullptr};
        const bool root = geteuid() == 0;

        m_pid = fork();
        if (m_pid == 0) {
            int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                dup2(out, STDOUT_FILENO);
                dup2(out, STDERR_FILENO);
                close(out);
            }
            const int isolated = CLONE_NEWNS | CLONE_NEWNET | (root ? 0 : CLONE_NEWUSER);
            if (unshare(isolated) != 0) {
                // Root may still run the daemon beside the machine's, on
                // the machine's runtime folder, when no other daemon runs.
                if (!root)
                    _exit(kNoNamespaces);
                execve(argv[0], const_cast<char**>(argv), const_cast<char**>(envp));
                _exit(kNoProgram);
            }
            if (!root && !(writeFile("/proc/self/setgroups", "deny\n") &&
                           writeFile("/proc/self/uid_map", uidMap.c_str()) &&
                           writeFile("/proc/self/gid_map", gidMap.c_str())))
                _exit(kNoNamespaces);
            if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", "/run", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0 ||
                mkdir("/run/avahi-daemon", 0755) != 0)
                _exit(kNoNamespaces);
            if (!root && (mount(passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0 ||
                          mount(group.c_str(), "/etc/group", nullptr, MS_BIND, nullptr) != 0))
                _exit(kNoNamespaces);
            if (!loopbackUp())
                _exit(kNoNamespaces);
            execve(argv[0], const_cast<char**>(argv), const_cast<char**>(envp));
            _exit(kNoProgram);
        }
        if (m_pid < 0) {
            m_why = "fork failed";
            return;
        }
        // Ready once it says so; gone at once when it could not start.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                m_why = code == kNoNamespaces ? "no namespaces may be made here"
                                              : "avahi-daemon ended at its start: " + logText();
                return;
            }
            if (logText().find("Server startup complete") != std::string::npos) {
                m_ready = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_why = "avahi-daemon did not start within 10 s: " + logText();
    }
    ~PrivateAvahiDaemon()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    PrivateAvahiDaemon(const PrivateAvahiDaemon&) = delete;
    PrivateAvahiDaemon& operator=(const PrivateAvahiDaemon&) = delete;

    bool available() const { return m_ready; }
    const std::string& why() const { return m_why; }
    std::string logText() const
    {
        std::ifstream in(m_dir.file("avahi-daemon.log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    static constexpr int kNoNamespaces = 120;
    static constexpr int kNoProgram = 121;

    static bool writeFile(const char* path, const char* text)
    {
        int fd = open(path, O_WRONLY);
        if (fd < 0)
            return false;
        const ssize_t length = static_cast<ssize_t>(strlen(text));
        const bool written = write(fd, text, static_cast<size_t>(length)) == length;
        close(fd);
        return written;
    }

    // A new network namespace's loopback is down.
    static bool loopbackUp()
    {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0)
            return false;
        ifreq request{};
        memcpy(request.ifr_name, "lo", 3);
        bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
        close(fd);
        return up;
    }

    TempDir m_dir;
    pid_t m_pid = -1;
    bool m_ready = false;
    std::string m_why;
};
