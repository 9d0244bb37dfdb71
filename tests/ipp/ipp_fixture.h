// The IPP printer the tests talk to: ippeveprinter on a free loopback port
// with a spool folder and attributes of its own.  ippeveprinter will not
// start without a DNS-SD responder, so when the machine runs none the
// fixture starts a private system message bus and avahi-daemon on it first
// (and stops exactly those at the end).  Every wait is bounded; a printer
// that cannot be started fails the tests.  Starting a responder of its own
// needs root (avahi-daemon runs as nothing else); without root the machine
// must run one on its system bus.
#pragma once

#include "temp_root.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace ipptest {

using Clock = std::chrono::steady_clock;

inline std::string ReadFile(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A child process with its output in a file; stopped (TERM, then KILL
// after a bounded wait) when the object goes.
class Child {
public:
    Child() = default;
    ~Child() { Stop(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    // Starts the program (looked up in PATH) with its output in log.  The
    // child is told to end when this process ends, however it ends, so
    // that no responder or printer outlives a killed test run.
    bool Start(const std::vector<std::string> &argv, const std::string &log) {
        std::string path = Which(argv[0]);
        if (path.empty())
            return false;
        std::vector<char *> args;
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        pid_t parent = getpid();
        pid_t pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            // Only calls safe between fork and exec.
            prctl(PR_SET_PDEATHSIG, SIGKILL); // also when it is stopped
            if (getppid() != parent)
                _exit(127);
            int in = open("/dev/null", O_RDONLY);
            int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0)
                _exit(127);
            dup2(in, 0);
            dup2(out, 1);
            dup2(out, 2);
            execve(path.c_str(), args.data(), environ);
            _exit(127);
        }
        pid_ = pid;
        return true;
    }

    static std::string Which(const std::string &name) {
        if (name.find('/') != std::string::npos)
            return access(name.c_str(), X_OK) == 0 ? name : "";
        const char *env = getenv("PATH");
        std::string dirs = env != nullptr ? env : "/usr/bin:/bin";
        dirs += ":/usr/sbin:/sbin";
        size_t at = 0;
        while (at <= dirs.size()) {
            size_t colon = dirs.find(':', at);
            std::string d = dirs.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
            std::string full = (d.empty() ? "." : d) + "/" + name;
            if (access(full.c_str(), X_OK) == 0)
                return full;
            if (colon == std::string::npos)
                break;
            at = colon + 1;
        }
        return "";
    }

    // True while the child has not ended.
    bool Running() {
        if (pid_ <= 0)
            return false;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    void Signal(int sig) {
        if (pid_ > 0)
            kill(pid_, sig);
    }
    void Stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGCONT);
        kill(pid_, SIGTERM);
        auto until = Clock::now() + std::chrono::seconds(3);
        while (Clock::now() < until) {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// Runs a command line through the shell; answers its exit status and its
// standard output.
inline int Run(const std::string &cmd, std::string *out = nullptr) {
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr)
        return -1;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    int st = pclose(p);
    if (out != nullptr)
        *out = text;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A loopback port nobody listens on at this moment (the kernel's pick).
inline int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = -1;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

inline bool Accepts(int port) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// Waits (at most the bound) until the condition holds.
template <class F> bool WaitFor(F &&cond, std::chrono::milliseconds most) {
    auto until = Clock::now() + most;
    for (;;) {
        if (cond())
            return true;
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The DNS-SD responder ippeveprinter needs, and the printer itself.
class Printer {
public:
    // Empty on success, else why the printer could not be started.
    std::string Start(const std::string &attributes) {
        // One responder per machine: runs of the IPP tests (and benchmark)
        // in other build folders wait for this one to end.
        lock_ = open("/tmp/prnprobe-ipp-fixture.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (lock_ < 0)
            return "the fixture's lock file cannot be opened";
        if (!WaitFor([&] { return flock(lock_, LOCK_EX | LOCK_NB) == 0; }, std::chrono::seconds(90)))
            return "another run of the IPP tests held the fixture's lock for 90 s";
        dir_ = MakeTempRoot("prnprobe-ipp");
        if (dir_.empty())
            return "no temporary directory";
        spool_ = dir_ + "/spool";
        mkdir(spool_.c_str(), 0700);
        std::string why = StartResponder();
        if (!why.empty())
            return why;
        for (int attempt = 0; attempt < 3; ++attempt) {
            port_ = FreePort();
            if (port_ <= 0)
                return "no free loopback port";
            log_ = dir_ + "/ippeveprinter.log";
            // "-c print-command.sh": each job is done at once (the
            // printer's own simulation would take seconds per job), but
            // those of a SLOW port while the test wants them in print; -k
            // keeps its file.
            if (!printer_.Start({"ippeveprinter", "-v", "-k", "-c", PrintCommand(), "-n", "localhost", "-p", std::to_string(port_), "-d",
                                 spool_, "-a", attributes, "PrnProbe Test"},
                                log_))
                return "ippeveprinter cannot be run (package cups-ipp-utils)";
            bool up = WaitFor([&] { return !printer_.Running() || Accepts(port_); }, std::chrono::seconds(10));
            if (up && printer_.Running())
                return "";
            printer_.Stop();
            // The port may have been taken in between: another one.
        }
        return "ippeveprinter did not start: " + ReadFile(log_);
    }

    void Stop() {
        printer_.Stop();
        avahi_.Stop();
        bus_.Stop();
        if (ownBus_) {
            // The address the process had before, if any.
            if (hadAddress_)
                setenv("DBUS_SYSTEM_BUS_ADDRESS", oldAddress_.c_str(), 1);
            else
                unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
            ownBus_ = false;
        }
        RemoveTempRoot(dir_);
        dir_.clear();
        if (lock_ >= 0) {
            close(lock_);
            lock_ = -1;
        }
    }
    ~Printer() { Stop(); }

    // The printer's print command (see print-command.sh).
    static std::string PrintCommand() {
#ifdef IPP_TEST_DATA
        return IPP_TEST_DATA "/print-command.sh";
#else
        return "/bin/true";
#endif
    }
    std::string Uri() const { return "ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print"; }
    int Port() const { return port_; }
    const std::string &Spool() const { return spool_; }
    const std::string &Dir() const { return dir_; }
    std::string Log() const { return ReadFile(log_); }
    Child &Process() { return printer_; }

    // What ipptool reads from the printer with one of its standard tests:
    // the "name (type) = value" lines.
    std::string Ipptool(const std::string &test, const std::string &defines = "") const {
        std::string out;
        Run("ipptool -T 10 -tv " + defines + " " + Uri() + " " + test + " 2>&1", &out);
        return out;
    }
    // One attribute's value as ipptool prints it ("" when absent).
    static std::string Value(const std::string &ipptoolOut, const std::string &name) {
        std::istringstream in(ipptoolOut);
        std::string line;
        while (std::getline(in, line)) {
            size_t at = line.find_first_not_of(' ');
            if (at == std::string::npos || line.compare(at, name.size() + 2, name + " (") != 0)
                continue;
            size_t eq = line.find(" = ", at);
            if (eq != std::string::npos)
                return line.substr(eq + 3);
        }
        return "";
    }

private:
    // A responder already on the system bus serves; otherwise a bus and a
    // responder of the fixture's own.
    std::string StartResponder() {
        if (Run("dbus-send --system --print-reply --reply-timeout=1000 --dest=org.freedesktop.Avahi / "
                "org.freedesktop.Avahi.Server.GetVersionString >/dev/null 2>&1") == 0)
            return "";
        std::string busConf = dir_ + "/bus.conf", bus = dir_ + "/bus";
        std::ofstream(busConf) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>system</type><listen>unix:path="
                               << bus
                               << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                  "<allow user=\"*\"/><allow own=\"*\"/><allow send_type=\"method_call\"/>"
                                  "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                                  "</policy></busconfig>\n";
        if (!bus_.Start({"dbus-daemon", "--nofork", "--config-file=" + busConf}, dir_ + "/bus.log"))
            return "dbus-daemon cannot be run (package dbus)";
        if (!WaitFor([&] { return access(bus.c_str(), F_OK) == 0 || !bus_.Running(); }, std::chrono::seconds(5)) ||
            !bus_.Running())
            return "the private message bus did not start: " + ReadFile(dir_ + "/bus.log");
        const char *old = getenv("DBUS_SYSTEM_BUS_ADDRESS");
        hadAddress_ = old != nullptr;
        oldAddress_ = old != nullptr ? old : "";
        setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);
        ownBus_ = true;
        std::string avahiConf = dir_ + "/avahi.conf";
        std::ofstream(avahiConf) << "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
                                    "[wide-area]\nenable-wide-area=no\n"
                                    "[publish]\npublish-addresses=no\npublish-hinfo=no\npublish-workstation=no\n";
        std::vector<std::string> argv = {"avahi-daemon", "-f", avahiConf, "--no-chroot", "--no-rlimits"};
        if (geteuid() == 0)
            argv.push_back("--no-drop-root");
        if (!avahi_.Start(argv, dir_ + "/avahi.log"))
            return "avahi-daemon cannot be run (package avahi-daemon)";
        bool up = WaitFor(
            [&] {
                return !avahi_.Running() ||
                       Run("dbus-send --system --print-reply --reply-timeout=500 --dest=org.freedesktop.Avahi / "
                           "org.freedesktop.Avahi.Server.GetVersionString >/dev/null 2>&1") == 0;
            },
            std::chrono::seconds(10));
        if (!up || !avahi_.Running())
            return "avahi-daemon did not start: " + ReadFile(dir_ + "/avahi.log");
        return "";
    }

    std::string dir_, spool_, log_;
    int port_ = -1;
    int lock_ = -1;
    bool ownBus_ = false, hadAddress_ = false;
    std::string oldAddress_;
    Child bus_, avahi_, printer_;
};

} // namespace ipptest
