// Whole-process benchmarks of script mode, each a ratio against a baseline
// measured in the same run (rounds interleaved, medians of the rounds):
//
//   queries   1,000 BIDI queries (menu 8335 / press 1, each opening its
//             result window), bound to one CPU: wall time against the CPU
//             time (user + system) the process used (goal <= 1.3: the
//             runner waits on conditions, never sleeps)
//   windows   the cost of a step (menu 3 / press 1 pairs) with 2,000 result
//             windows left open against the same with 10 open (goal <= 1.2)
//   start     a one-line script run (--root of an existing drive C) against
//             an empty C++ program, both spawned the same way (goal <= 3)
//   memory    peak resident set of a 50 MB script against its size
//             (goal <= 2)
//
// usage: bench_shell_scriptrun [--rounds N] [--only queries|windows|start|memory]...
#include "scratch.h"
#include "stats.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

// Writes step scripts into a scratch directory, runs them as child processes and turns the wall
// time, CPU time or peak memory of each child into medians and ratios. main fills one Setup, runs
// an empty script once so that the root is in place, then calls the selected benchmarks in a fixed
// order. They all measure through runProcess, whose Proc says whether the figures can be used. A
// failed measured run ends its own benchmark with false; main still runs the others and turns the
// failure into exit status 1.
extern char **environ;

namespace {

using shellbench::Summary;
using shellbench::summarize;

// The monotonic clock does not jump when the system time is set. Its zero point is arbitrary, so
// only differences between two calls mean anything.
double nowSec() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Times are in seconds. The figures count only when ok is true: a child that could not be spawned
// or waited for leaves them at zero, and one that exited badly still fills them in.
struct Proc {
    bool ok = false;
    double wall = 0, cpu = 0;
    long maxrssKB = 0;
};

// Spawns argv with its output to /dev/null and waits for it.
Proc runProcess(const std::vector<std::string> &args) {
    // The pointers borrow the strings in args, so args must outlive the spawn; a temporary from
    // scriptRun lives until the call returns.
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    Proc p;
    pid_t pid;
    // The clock starts before the spawn, so wall covers process creation and loading as well as
    // the run itself.
    double a = nowSec();
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&fa);
        return p;
    }
    posix_spawn_file_actions_destroy(&fa);
    int st = 0;
    rusage ru{};
    // wait4 hands back the usage of this one child, where getrusage with RUSAGE_CHILDREN would add
    // up all the children waited for so far.
    if (wait4(pid, &st, 0, &ru) != pid)
        return p;
    p.wall = nowSec() - a;
    p.cpu = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec * 1e-6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec * 1e-6;
    p.maxrssKB = ru.ru_maxrss;
    // Death by a signal counts as a failure, just as a non-zero exit status does.
    p.ok = WIFEXITED(st) && WEXITSTATUS(st) == 0;
    return p;
}

// Children inherit the affinity mask of the thread that spawns them, so binding this thread also
// binds each process fn starts. The highest-numbered CPU allowed is taken: with CPUs 0 to 7 in the
// mask, that is 7. If the mask cannot be read or set, fn still runs, only unbound.
template <class F> auto onOneCpu(F fn) {
    cpu_set_t before, one;
    CPU_ZERO(&before);
    bool bound = sched_getaffinity(0, sizeof before, &before) == 0;
    int cpu = -1;
    for (int c = CPU_SETSIZE - 1; bound && c >= 0 && cpu < 0; --c)
        if (CPU_ISSET(c, &before))
            cpu = c;
    if (cpu >= 0) {
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        bound = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    auto result = fn();
    // Puts the old mask back so that benchmarks run later are not held to one CPU.
    if (bound)
        sched_setaffinity(0, sizeof before, &before);
    return result;
}

// The temporary stream closes at the end of the statement, so the text has left the stream's
// buffer before a child opens the file.
void writeFile(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::trunc) << text; }

std::string repeat(const std::string &s, int n) {
    std::string out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

struct Setup {
    std::string program, dir, root;
};

std::vector<std::string> scriptRun(const Setup &s, const std::string &script) {
    return {s.program, "--root", s.root, "--script", script};
}

bool queries(const Setup &s, int rounds, FILE *out) {
    std::string script = s.dir + "/queries.pps";
    writeFile(script, repeat("menu 8335\npress 1\n", 1000));
    return onOneCpu([&] {
        std::vector<double> walls, cpus, ratios;
        runProcess(scriptRun(s, script)); // warm-up
        for (int i = 0; i < rounds; ++i) {
            Proc p = runProcess(scriptRun(s, script));
            if (!p.ok) {
                fprintf(stderr, "bench: the query script failed\n");
                return false;
            }
            walls.push_back(p.wall * 1e3);
            cpus.push_back(p.cpu * 1e3);
            // On one CPU, threads cannot run in parallel and push CPU time above wall time, so the
            // excess over 1 is time the process was not running. 1,200 ms of wall time for 1,000
            // ms of CPU time gives 1.2.
            ratios.push_back(p.wall / p.cpu);
        }
        Summary w = summarize(walls), c = summarize(cpus);
        fprintf(out, "1,000 BIDI queries with their result windows, one CPU:\n");
        shellbench::printRow(out, "1,000 queries, wall time", w, "ms");
        shellbench::printRow(out, "1,000 queries, CPU time (user + system)", c, "ms");
        shellbench::printGoal(out, "1,000 queries wall/CPU, one CPU", w.median / c.median, summarize(ratios), 1.3);
        return true;
    });
}

bool windows(const Setup &s, int rounds, FILE *out) {
    // Per step: (N windows + 100,000 steps) - (N windows alone), over 100,000.
    const int steps = 50000; // pairs: 100,000 steps
    // Both variants share the same opening steps and the same "wait", so their cost cancels out in
    // the subtraction and only the added pairs remain.
    auto make = [&](int open, bool withSteps) {
        std::string path = s.dir + "/windows-" + std::to_string(open) + (withSteps ? "-steps" : "") + ".pps";
        writeFile(path, repeat("menu 8335\npress 1\n", open) + "wait\n" +
                            (withSteps ? repeat("menu 3\npress 1\n", steps) : std::string()));
        return path;
    };
    std::string few = make(10, false), fewSteps = make(10, true);
    std::string many = make(2000, false), manySteps = make(2000, true);
    std::vector<double> perFew, perMany, ratios;
    // One round more than asked for, as round 0 is run and then dropped. All four scripts run in
    // each round, so a slow spell of the machine tends to touch both sides of the ratio.
    for (int i = 0; i < rounds + 1; ++i) {
        Proc a = runProcess(scriptRun(s, fewSteps)), b = runProcess(scriptRun(s, few));
        Proc c = runProcess(scriptRun(s, manySteps)), d = runProcess(scriptRun(s, many));
        if (!a.ok || !b.ok || !c.ok || !d.ok) {
            fprintf(stderr, "bench: a window script failed\n");
            return false;
        }
        if (i == 0)
            continue; // warm-up
        // A pair is two steps, hence 2.0 * steps. If the long script takes 2.5 s and the short one
        // 0.5 s, the 2.0 s left over 100,000 steps make 20 us a step.
        double f = (a.wall - b.wall) / (2.0 * steps) * 1e6, m = (c.wall - d.wall) / (2.0 * steps) * 1e6;
        perFew.push_back(f);
        perMany.push_back(m);
        ratios.push_back(m / f);
    }
    Summary f = summarize(perFew), m = summarize(perMany);
    fprintf(out, "A step (menu 3 / press 1) with result windows left open:\n");
    shellbench::printRow(out, "step with 10 windows open", f, "us");
    shellbench::printRow(out, "step with 2,000 windows open", m, "us");
    shellbench::printGoal(out, "step, 2,000 windows/10 windows", m.median / f.median, summarize(ratios), 1.2);
    return true;
}

bool start(const Setup &s, const std::string &empty, int rounds, FILE *out) {
    std::string script = s.dir + "/one.pps";
    writeFile(script, "menu 8368\n");
    std::vector<double> prog, base, ratios;
    for (int i = 0; i < 5; ++i) { // warm-up
        runProcess(scriptRun(s, script));
        runProcess({empty});
    }
    // These runs are short, so each round stands for ten pairs of runs: the default of 10 rounds
    // gives 100 samples a side.
    for (int i = 0; i < rounds * 10; ++i) {
        Proc a = runProcess(scriptRun(s, script));
        Proc b = runProcess({empty});
        if (!a.ok || !b.ok) {
            fprintf(stderr, "bench: the one-line script or the empty program failed\n");
            return false;
        }
        prog.push_back(a.wall * 1e3);
        base.push_back(b.wall * 1e3);
        ratios.push_back(a.wall / b.wall);
    }
    Summary p = summarize(prog), b = summarize(base);
    fprintf(out, "Start-up of script mode:\n");
    shellbench::printRow(out, "one-line script (prnprobe --script)", p, "ms");
    shellbench::printRow(out, "empty C++ program", b, "ms");
    shellbench::printGoal(out, "one-line script/empty C++ program", p.median / b.median, summarize(ratios), 3.0);
    return true;
}

bool memory(const Setup &s, int rounds, FILE *out) {
    // 50 MB of steps that run and print nothing ("wait 0" needs no window).
    std::string script = s.dir + "/big.pps";
    const size_t size = 50u * 1000 * 1000;
    {
        std::string line = "wait 0\n";
        std::ofstream o(script, std::ios::trunc);
        // Whole lines are written until the size is reached: 7 bytes a line gives 7,142,858 lines
        // and 50,000,006 bytes. The line count printed below is fixed text and must change along
        // with size or line.
        for (size_t n = 0; n < size; n += line.size())
            o << line;
    }
    // The block above has closed the stream by now, so st_size counts the whole script.
    struct stat st;
    stat(script.c_str(), &st);
    double mb = st.st_size / 1e6;
    std::string small = s.dir + "/small.pps";
    writeFile(small, "wait 0\n");
    std::vector<double> peaks, ratios, smallPeaks;
    for (int i = 0; i < rounds; ++i) {
        Proc p = runProcess(scriptRun(s, script));
        Proc q = runProcess(scriptRun(s, small));
        if (!p.ok || !q.ok) {
            fprintf(stderr, "bench: the 50 MB script failed\n");
            return false;
        }
        peaks.push_back(p.maxrssKB / 1000.0);
        smallPeaks.push_back(q.maxrssKB / 1000.0);
        ratios.push_back(p.maxrssKB / 1000.0 / mb);
    }
    Summary p = summarize(peaks), q = summarize(smallPeaks);
    fprintf(out, "Memory of a %.1f MB script (%s lines of \"wait 0\"):\n", mb, "7,142,858");
    shellbench::printRow(out, "peak resident set, 50 MB script", p, "MB");
    shellbench::printRow(out, "peak resident set, one-line script", q, "MB");
    shellbench::printGoal(out, "peak memory/script size, 50 MB", p.median / mb, summarize(ratios), 2.0);
    unlink(script.c_str());
    return true;
}

} // namespace

int main(int argc, char **argv) {
    // 0 means not given, and each benchmark then uses its own default; text that atoi cannot read
    // ends up there too.
    int rounds = 0;
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            rounds = atoi(argv[++i]);
        else if (a == "--only" && i + 1 < argc)
            only.insert(argv[++i]);
        else {
            fprintf(stderr, "usage: bench_shell_scriptrun [--rounds N] [--only queries|windows|start|memory]...\n");
            return 2;
        }
    }
    auto want = [&](const char *w) { return only.empty() || only.count(w) != 0; };
    Setup s;
    s.program = PRNPROBE_BIN;
    s.dir = shellbench::scratchDir("scriptrun", true);
    s.root = s.dir + "/c";
    FILE *out = stdout;
    fprintf(out, "bench_shell_scriptrun: prnprobe --script as whole processes\n");
    shellbench::printMachine(out);
    // The drive C exists before the first measured run.
    writeFile(s.dir + "/none.pps", "");
    // Without this run, the first measured one could also pay for creating the drive. Its result
    // is not looked at.
    runProcess(scriptRun(s, s.dir + "/none.pps"));
    bool ok = true;
    // The call stands left of && so that it runs even when an earlier benchmark has failed; "ok &&
    // queries(...)" would skip it.
    if (want("queries"))
        ok = queries(s, rounds ? rounds : 7, out) && ok;
    if (want("windows"))
        ok = windows(s, rounds ? rounds : 5, out) && ok;
    if (want("start"))
        ok = start(s, EMPTY_PROGRAM, rounds ? rounds : 10, out) && ok;
    if (want("memory"))
        ok = memory(s, rounds ? rounds : 3, out) && ok;
    fflush(out);
    // Only failed runs show in the exit status; the benchmarks return true whatever ratio they
    // measured.
    return ok ? 0 : 1;
}
