// Running prnprobe --script against a drive C of the test's own, setting
// up jobs there with the vxspl tool, and reading the transcript back: the
// logs as they were published, the dialogs opened, the boxes shown.
#pragma once

#include "temp_root.h"

#include <calyx/kernel.h>
#include <calyx/spl.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace spltest {

inline std::string Slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::vector<std::string> SplitLines(const std::string &text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// A script step's quoted text: blanks kept, quotes and backslashes escaped.
inline std::string Q(const std::string &text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

struct Box {
    std::string title;
    std::vector<std::string> lines;
};

// What one run of the program showed.
struct Transcript {
    int status = -1;
    std::string out, err;
    std::vector<std::vector<std::string>> logs; // every published log, in order
    std::vector<ULONG> dialogs;                 // every modal dialog shown, in order
    std::vector<Box> boxes;

    // The log as last published (empty when none was).
    std::vector<std::string> Log() const { return logs.empty() ? std::vector<std::string>{} : logs.back(); }
    bool Opened(ULONG id) const {
        for (ULONG d : dialogs)
            if (d == id)
                return true;
        return false;
    }
    size_t Failures() const {
        size_t n = 0;
        for (auto &l : SplitLines(out))
            n += l.rfind("FAIL ", 0) == 0;
        return n;
    }
};

inline Transcript ParseTranscript(int status, const std::string &out, const std::string &err) {
    Transcript t;
    t.status = status;
    t.out = out;
    t.err = err;
    std::vector<std::string> lines = SplitLines(out);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &l = lines[i];
        if (l.rfind("log ", 0) == 0) {
            size_t n = std::strtoul(l.c_str() + 4, nullptr, 10);
            std::vector<std::string> log;
            for (size_t k = 0; k < n && i + 1 < lines.size(); ++k)
                log.push_back(lines[++i].substr(3)); // "  |" and the text
            t.logs.push_back(log);
        } else if (l.rfind("dialog ", 0) == 0) {
            t.dialogs.push_back(static_cast<ULONG>(std::strtoul(l.c_str() + 7, nullptr, 10)));
        } else if (l.rfind("box ", 0) == 0) {
            Box b;
            size_t q1 = l.find('"'), q2 = l.rfind('"');
            if (q1 != std::string::npos && q2 > q1)
                b.title = l.substr(q1 + 1, q2 - q1 - 1);
            while (i + 1 < lines.size() && lines[i + 1].rfind("  |", 0) == 0)
                b.lines.push_back(lines[++i].substr(3));
            t.boxes.push_back(b);
        }
    }
    return t;
}

// A drive C of its own, with the factory defaults of the spooler, for one
// test.  The test process may call the spooler on it directly (to learn
// what a query answers) between the program's runs.
class Root {
public:
    Root() {
        dir_ = MakeTempRoot("prnprobe-spltests");
        if (dir_.empty())
            ADD_FAILURE() << "no temporary directory";
        CalyxSplClose();
        CalyxSetHostRoot(dir_.c_str());
    }
    ~Root() {
        CalyxSplClose();
        RemoveTempRoot(dir_);
    }
    Root(const Root &) = delete;
    Root &operator=(const Root &) = delete;

    const std::string &Dir() const { return dir_; }

    // Runs the program on these script steps.
    Transcript Script(const std::string &steps) {
        CalyxSplClose(); // the program is the only one in the store while it runs
        std::string script = dir_ + "/.script.pps", out = dir_ + "/.out", err = dir_ + "/.err";
        std::ofstream(script) << steps;
        std::string cmd = std::string(PRNPROBE_BIN) + " --root " + dir_ + " --script " + script + " > " + out +
                          " 2> " + err;
        int rc = std::system(cmd.c_str());
        return ParseTranscript(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, Slurp(out), Slurp(err));
    }

    // Spools a file of the given text as a new job; answers its identifier
    // (0 when the tool refused).
    ULONG Submit(const std::string &queue, const std::string &text, const std::string &options = "") {
        std::string file = dir_ + "/.doc";
        std::ofstream(file) << text;
        std::string out;
        if (Tool("submit " + queue + " " + file + " " + options, &out) != 0)
            return 0;
        return static_cast<ULONG>(std::strtoul(out.c_str(), nullptr, 10));
    }

    // Runs the vxspl tool on this root; answers its exit status.
    int Tool(const std::string &args, std::string *output = nullptr) {
        CalyxSplClose();
        std::string out = dir_ + "/.tool";
        std::string cmd = std::string(VXSPL_TOOL) + " --root " + dir_ + " " + args + " > " + out + " 2>&1";
        int rc = std::system(cmd.c_str());
        if (output)
            *output = Slurp(out);
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

private:
    std::string dir_;
};

// printf into a std::string.
inline std::string F(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
inline std::string F(const char *fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// Where a line stands in a log, or -1.
inline int Find(const std::vector<std::string> &log, const std::string &line) {
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i] == line)
            return static_cast<int>(i);
    return -1;
}

// The needed size a query answers to a first call with no buffer.
template <class Call> ULONG Needed(Call call) {
    ULONG cb = 0;
    call(nullptr, 0, &cb);
    return cb;
}

// A whole answer of a query, fetched with the size it asks for.
template <class Call> std::vector<BYTE> Fetch(Call call) {
    ULONG cb = Needed(call);
    std::vector<BYTE> buf(cb ? cb : 1);
    call(buf.data(), cb, &cb);
    return buf;
}

// The date line of a spooler time stamp ("%d:%d:%d  %d/%d/%d " with hours,
// minutes, seconds, month, day, year), computed by the C library.
inline std::string DateLine(const char *fmt, ULONG stamp) {
    time_t t = static_cast<time_t>(stamp);
    struct tm tm;
    gmtime_r(&t, &tm);
    return F(fmt, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
}

// The submission time of a job, asked of the spooler.
inline ULONG Submitted(const char *queue, ULONG job) {
    std::vector<BYTE> a = Fetch([&](PVOID p, ULONG cb, PULONG pcb) {
        return SplQueryJob("", queue, job, 2, p, cb, pcb);
    });
    return a.size() >= sizeof(PRJINFO2) ? reinterpret_cast<const PRJINFO2 *>(a.data())->ulSubmitted : 0;
}

inline std::string Joined(const std::vector<std::string> &lines) {
    std::string s;
    for (auto &l : lines)
        s += "  |" + l + "\n";
    return s;
}

} // namespace spltest
