// Google Benchmark programs of the shell: repetitions in random interleaving
// by default, every repetition kept, and ratios against the baseline of the
// same run printed after the usual table.
#pragma once

#include "stats.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace shellbench {

// Keeps the time per iteration of every repetition, shows only the aggregates.
class KeepingReporter : public benchmark::ConsoleReporter {
public:
    KeepingReporter() : ConsoleReporter(OO_Tabular) {} // plain text: the figures go to files
    void ReportRuns(const std::vector<Run> &runs) override {
        std::vector<Run> shown;
        for (const Run &r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times[key(r)].push_back(r.GetAdjustedRealTime());
            else
                shown.push_back(r);
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }
    // Keyed by function name and arguments ("BM_Script/1000"), whatever the
    // minimum time or repetition settings add to the full name.
    std::map<std::string, std::vector<double>> times; // in each benchmark's time unit

private:
    static std::string key(const Run &r) {
        return r.run_name.args.empty() ? r.run_name.function_name
                                       : r.run_name.function_name + "/" + r.run_name.args;
    }
};

struct Ratio {
    const char *what;
    const char *subject;
    double subjectDivisor; // the time is divided by it (per command ...)
    const char *baseline;
    double baselineDivisor;
    double goal;
    const char *unit;
};

// Runs the benchmarks with the given default flags (the command line may
// override them) and prints one figure per ratio.  Answers the exit status;
// a goal that is not met is a figure, not a failure.
inline int runWithRatios(int argc, char **argv, const char *title, std::vector<std::string> defaults,
                         const std::vector<Ratio> &ratios) {
    std::vector<std::string> args{argv[0]};
    for (auto &d : defaults) {
        std::string key = d.substr(0, d.find('='));
        bool given = false;
        for (int i = 1; i < argc; ++i)
            if (strncmp(argv[i], key.c_str(), key.size()) == 0)
                given = true;
        if (!given)
            args.push_back(d);
    }
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    std::vector<char *> av;
    for (auto &a : args)
        av.push_back(a.data());
    av.push_back(nullptr);
    int ac = static_cast<int>(args.size());
    benchmark::Initialize(&ac, av.data());
    if (benchmark::ReportUnrecognizedArguments(ac, av.data()))
        return 2;
    printf("%s\n", title);
    printMachine(stdout);
    fflush(stdout);
    KeepingReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    benchmark::Shutdown();
    printf("\n");
    for (const Ratio &r : ratios) {
        auto a = rep.times.find(r.subject), b = rep.times.find(r.baseline);
        if (a == rep.times.end() || b == rep.times.end()) {
            printf("  RATIO %-38s not measured (filtered out or failed)\n", r.what);
            continue;
        }
        std::vector<double> sa, sb, paired;
        for (double t : a->second)
            sa.push_back(t / r.subjectDivisor);
        for (double t : b->second)
            sb.push_back(t / r.baselineDivisor);
        for (size_t i = 0; i < sa.size() && i < sb.size(); ++i)
            paired.push_back(sa[i] / sb[i]);
        Summary ssa = summarize(sa), ssb = summarize(sb);
        printRow(stdout, r.subject, ssa, r.unit);
        printRow(stdout, r.baseline, ssb, r.unit);
        printGoal(stdout, r.what, ssa.median / ssb.median, summarize(paired), r.goal);
    }
    fflush(stdout);
    return 0;
}

} // namespace shellbench
