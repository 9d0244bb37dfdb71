// Replay suites: `--script DIR` runs every *.pps of the folder, in name
// order, each in a process of its own (a fork of this one, made before
// anything of the window system or of drive C exists), on a fresh drive C
// of its own or, with --root, all on that one in turn.  The transcripts
// follow each other under a header line; the run holds only when every
// script held.  With --junit the reports of the scripts become one report
// with one test suite per script.
#include <calyx/host.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vxwin {

namespace {

std::string quoted(const std::string &s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string xmlEscape(const std::string &s) {
    std::string out;
    for (unsigned char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (c < 0x20 && c != '\t' && c != '\n') {
                char b[8];
                snprintf(b, sizeof b, "\\x%02X", c);
                out += b;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

bool readAll(int fd, std::string &out) {
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        out.append(buf, static_cast<size_t>(n));
    }
}

bool writeAll(int fd, const std::string &s) {
    size_t off = 0;
    while (off < s.size()) {
        ssize_t n = write(fd, s.data() + off, s.size() - off);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

// The count named NAME="N" in the first tag of text, or 0.
unsigned long countOf(const std::string &text, const char *name) {
    std::string key = std::string(" ") + name + "=\"";
    size_t at = text.find(key);
    size_t end = text.find('>');
    if (at == std::string::npos || (end != std::string::npos && at > end))
        return 0;
    return strtoul(text.c_str() + at + key.size(), nullptr, 10);
}

struct Ran {
    std::string file;
    int status;        // the exit status, or -1 when a signal ended it
    int signal = 0;
    std::string suite; // its <testsuite> element (with --junit)
    unsigned long tests = 0, failures = 0, errors = 0;
};

// What a script's status means, for the summary.
std::string meaning(const Ran &r) {
    if (r.status < 0)
        return std::string("ended by signal ") + std::to_string(r.signal) + " (" + strsignal(r.signal) + ")";
    if (r.status == 1)
        return "an expectation failed";
    if (r.status == 2)
        return "the script could not run";
    return "status " + std::to_string(r.status);
}

volatile sig_atomic_t g_stopSignal = 0;

void onEndSignal(int sig) { g_stopSignal = sig; }

} // namespace

// The scripts of a suite folder: its *.pps regular files (not those of
// folders inside it), in byte order of their names.  False with the
// reason when the folder cannot be read or holds none.
bool SuiteScripts(const std::string &dir, std::vector<std::string> &files, std::string &why) {
    DIR *d = opendir(dir.c_str());
    if (!d) {
        why = strerror(errno);
        return false;
    }
    std::string base = dir;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    while (struct dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".pps") != 0)
            continue;
        std::string path = base + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.push_back(path);
    }
    closedir(d);
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        why = "it holds no *.pps script";
        return false;
    }
    return true;
}

// Runs the suite.  In the parent it never returns (it exits with the
// suite's status); in each child it returns the script that child runs,
// with the JUnit file it writes (empty without --junit).
std::string RunSuite(const std::string &dir, const char *junit, std::string &childJunit) {
    std::vector<std::string> files;
    std::string why;
    if (!SuiteScripts(dir, files, why)) {
        fprintf(stderr, "prnprobe: cannot read script %s: %s\n", dir.c_str(), why.c_str());
        exit(2);
    }
    int junitFd = -1;
    std::string scratch;
    if (junit) {
        junitFd = open(junit, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (junitFd < 0) {
            fprintf(stderr, "prnprobe: cannot write the JUnit report %s: %s\n", junit, strerror(errno));
            exit(2);
        }
        const char *tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/prnprobe-suite-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) {
            fprintf(stderr, "prnprobe: cannot make a folder for the scripts' reports: %s\n", strerror(errno));
            exit(2);
        }
        scratch = buf.data();
    }
    // An end signal stops the suite after the script that runs (which,
    // of the same process group, gets it too and ends through its hooks);
    // the suite then ends with 128 and the signal's number.
    struct sigaction sa {};
    sa.sa_handler = onEndSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);

    std::vector<Ran> ran;
    for (size_t i = 0; i < files.size() && !g_stopSignal; ++i) {
        const std::string &file = files[i];
        std::string report = scratch.empty() ? std::string() : scratch + "/" + std::to_string(i) + ".xml";
        printf("script %s\n", quoted(file).c_str());
        fflush(nullptr);
        int errPipe[2];
        if (pipe2(errPipe, O_CLOEXEC) != 0) {
            fprintf(stderr, "prnprobe: cannot run %s: %s\n", file.c_str(), strerror(errno));
            exit(2);
        }
        pid_t pid = fork();
        if (pid < 0) {
            fprintf(stderr, "prnprobe: cannot run %s: %s\n", file.c_str(), strerror(errno));
            exit(2);
        }
        if (pid == 0) {
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            signal(SIGHUP, SIG_DFL);
            dup2(errPipe[1], STDERR_FILENO);
            close(errPipe[0]);
            close(errPipe[1]);
            if (junitFd >= 0)
                close(junitFd);
            childJunit = report;
            return file;
        }
        close(errPipe[1]);
        // What the script says on standard error goes on to ours; the last
        // line names a script error in the report.
        std::string err;
        readAll(errPipe[0], err);
        close(errPipe[0]);
        writeAll(STDERR_FILENO, err);
        int ws = 0;
        while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
        }
        Ran r{file, WIFEXITED(ws) ? WEXITSTATUS(ws) : -1};
        if (WIFSIGNALED(ws))
            r.signal = WTERMSIG(ws);
        if (!report.empty()) {
            std::string xml;
            int fd = open(report.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                readAll(fd, xml);
                close(fd);
                unlink(report.c_str());
            }
            size_t b = xml.find("  <testsuite ");
            size_t e = xml.find("</testsuite>");
            if (b != std::string::npos && e != std::string::npos) {
                r.suite = xml.substr(b, e + strlen("</testsuite>") - b) + "\n";
                r.tests = countOf(r.suite, "tests");
                r.failures = countOf(r.suite, "failures");
                r.errors = countOf(r.suite, "errors");
            } else {
                // No report of its own (a script that did not parse, or a
                // crash): one test case holding the error.
                std::string msg = err;
                while (!msg.empty() && msg.back() == '\n')
                    msg.pop_back();
                size_t nl = msg.rfind('\n');
                if (nl != std::string::npos)
                    msg = msg.substr(nl + 1);
                if (msg.empty())
                    msg = meaning(r);
                std::string name = xmlEscape(file);
                r.tests = 1;
                r.errors = 1;
                r.suite = "  <testsuite name=\"" + name + "\" tests=\"1\" failures=\"0\" errors=\"1\">\n" +
                          "    <testcase classname=\"" + name + "\" name=\"the script\">\n" +
                          "      <error message=\"" + xmlEscape(msg) + "\">" + xmlEscape(msg) + "</error>\n" +
                          "    </testcase>\n  </testsuite>\n";
            }
        }
        ran.push_back(r);
    }
    if (!scratch.empty())
        rmdir(scratch.c_str());

    size_t held = 0;
    for (auto &r : ran)
        held += r.status == 0;
    if (g_stopSignal && ran.size() < files.size())
        printf("suite %s stopped by signal %d (%s) after %zu of %zu scripts\n", quoted(dir).c_str(),
               static_cast<int>(g_stopSignal), strsignal(g_stopSignal), ran.size(), files.size());
    printf("suite %s: %zu script%s, %zu held", quoted(dir).c_str(), ran.size(), ran.size() == 1 ? "" : "s", held);
    if (held < ran.size())
        printf(", %zu failed", ran.size() - held);
    printf("\n");
    int status = 0;
    for (auto &r : ran) {
        if (r.status == 0)
            continue;
        printf("failed %s (%s)\n", quoted(r.file).c_str(), meaning(r).c_str());
        fprintf(stderr, "prnprobe: script %s failed: %s\n", r.file.c_str(), meaning(r).c_str());
        // Any script that could not run makes the suite's status 2.
        status = r.status == 1 && status != 2 ? 1 : 2;
    }
    fflush(nullptr);
    if (junitFd >= 0) {
        unsigned long tests = 0, failures = 0, errors = 0;
        for (auto &r : ran) {
            tests += r.tests;
            failures += r.failures;
            errors += r.errors;
        }
        std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"prnprobe\" tests=\"" +
                        std::to_string(tests) + "\" failures=\"" + std::to_string(failures) + "\" errors=\"" +
                        std::to_string(errors) + "\">\n";
        for (auto &r : ran)
            x += r.suite;
        x += "</testsuites>\n";
        if (!writeAll(junitFd, x))
            fprintf(stderr, "prnprobe: cannot write the JUnit report %s: %s\n", junit, strerror(errno));
        close(junitFd);
    }
    if (g_stopSignal)
        exit(128 + g_stopSignal);
    exit(status);
}

} // namespace vxwin
