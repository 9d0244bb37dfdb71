// What the two start-up programs of the benchmark (the program's bench main
// and the minimal Qt program) tell the harness on standard output:
//
//   paint <CLOCK_MONOTONIC ns>   the client area's first paint has ended
//   frame <CLOCK_MONOTONIC ns>   the first frame is done, back in the loop
//   mem hwm=<kB> rss=<kB>        after SHELLBENCH_IDLE_MS of idling
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace shellbench {

inline long long monotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

inline void writeLine(const char *text) {
    size_t len = strlen(text), off = 0;
    while (off < len) {
        ssize_t n = write(STDOUT_FILENO, text + off, len - off);
        if (n <= 0)
            return;
        off += static_cast<size_t>(n);
    }
}

// How long the program stays idle after its first paint before it reports
// its memory and quits (0: quit at once, nothing reported).
inline unsigned idleMs() {
    const char *v = getenv("SHELLBENCH_IDLE_MS");
    return v ? static_cast<unsigned>(strtoul(v, nullptr, 10)) : 0;
}

// "paint": the client area's first paint has ended.  "frame": the event
// that painted the first frame (menu bar, client, scroll bars) has been
// handled and the program is back in its event loop.
inline void reportMark(const char *what) {
    char line[64];
    snprintf(line, sizeof line, "%s %lld\n", what, monotonicNs());
    writeLine(line);
}

// The process's peak and current resident set, from its status file.
inline void reportMemory() {
    std::ifstream in("/proc/self/status");
    std::string l;
    long hwm = -1, rss = -1;
    while (std::getline(in, l)) {
        if (l.rfind("VmHWM:", 0) == 0)
            hwm = strtol(l.c_str() + 6, nullptr, 10);
        else if (l.rfind("VmRSS:", 0) == 0)
            rss = strtol(l.c_str() + 6, nullptr, 10);
    }
    char line[96];
    snprintf(line, sizeof line, "mem hwm=%ld rss=%ld\n", hwm, rss);
    writeLine(line);
}

} // namespace shellbench
