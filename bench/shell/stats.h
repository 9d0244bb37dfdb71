// Figures of the shell benchmarks: medians, quartiles and the machine they
// ran on, printed the same way by every benchmark program so that the
// results file reads as one table.
#pragma once

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace shellbench {

struct Summary {
    double median = 0, p25 = 0, p75 = 0, min = 0, max = 0;
    size_t n = 0;
};

// Quantile by linear interpolation between the closest ranks.
inline double quantile(std::vector<double> v, double q) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    double pos = q * static_cast<double>(v.size() - 1);
    size_t lo = static_cast<size_t>(pos);
    size_t hi = std::min(lo + 1, v.size() - 1);
    double frac = pos - static_cast<double>(lo);
    return v[lo] + (v[hi] - v[lo]) * frac;
}

inline Summary summarize(const std::vector<double> &v) {
    Summary s;
    s.n = v.size();
    if (v.empty())
        return s;
    s.median = quantile(v, 0.5);
    s.p25 = quantile(v, 0.25);
    s.p75 = quantile(v, 0.75);
    s.min = *std::min_element(v.begin(), v.end());
    s.max = *std::max_element(v.begin(), v.end());
    return s;
}

inline std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                size_t b = line.find_first_not_of(" \t", colon + 1);
                return b == std::string::npos ? std::string() : line.substr(b);
            }
        }
    }
    return "unknown";
}

#ifndef SHELLBENCH_BUILD_TYPE
#define SHELLBENCH_BUILD_TYPE "unknown"
#endif

// The CPUs this process may use, as nproc counts them.
inline int usableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return static_cast<int>(std::thread::hardware_concurrency());
    return CPU_COUNT(&set);
}

inline void printMachine(FILE *out) {
    fprintf(out, "machine: %d cores (nproc), CPU \"%s\"; build type %s\n", usableCpus(), cpuModel().c_str(),
            SHELLBENCH_BUILD_TYPE);
}

// One row of the figures: a measured quantity with its spread.
inline void printRow(FILE *out, const char *what, const Summary &s, const char *unit) {
    fprintf(out, "  %-44s median %10.3f %s  (p25 %.3f, p75 %.3f, min %.3f, max %.3f, n=%zu)\n", what,
            s.median, unit, s.p25, s.p75, s.min, s.max, s.n);
}

// A goal line: the ratio of medians, the spread of the paired ratios, and
// whether the goal is met.
inline bool printGoal(FILE *out, const char *what, double ratio, const Summary &paired, double goal) {
    bool met = ratio <= goal;
    fprintf(out, "  RATIO %-38s %.3f  (paired ratios p25 %.3f, p75 %.3f)  goal <= %.2f: %s\n", what,
            ratio, paired.p25, paired.p75, goal, met ? "MET" : "NOT MET");
    return met;
}

} // namespace shellbench
