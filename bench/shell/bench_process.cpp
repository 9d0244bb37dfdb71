// Whole-process benchmarks of the shell, each against a baseline measured
// in the same run, rounds interleaved so that drift of the machine hits
// both sides alike:
//
//   startup  wall time from spawning the process to the end of the client
//            area's first paint and to the end of the first frame of its
//            main window (Qt face, offscreen platform): the program's bench
//            main against the minimal Qt program that builds the same menu
//            (goal: ratio <= 1.3); measured twice, free to use every CPU
//            and bound to one CPU
//   memory   peak resident set of the program idling after its first frame
//            against the same minimal Qt program (goal: ratio <= 1.2)
//   script   prnprobe --script with 1,000 and 10,000 "menu 3 / press 1"
//            pairs: time per command, its growth from 1,000 to 10,000
//            (goal: per-command time at 10,000 <= 1.5 x that at 1,000);
//            bound to one CPU
//
// usage: bench_shell_process [--rounds N] [--raw] [--only startup|memory|script]...
//   --rounds N  measured rounds of every benchmark (default: startup 80,
//               memory 10, script 15); three uncounted warm-up rounds of
//               the start-up come first.  A start-up on a machine shared
//               with other work varies by a tenth from round to round:
//               80 rounds keep the medians within about 0.02 of each other
//               from one run to the next
//   --raw       also print the start-up figures of every round
#include "report.h"
#include "scratch.h"
#include "stats.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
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
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

using shellbench::monotonicNs;
using shellbench::Summary;
using shellbench::summarize;

struct Run {
    bool ok = false;
    long long started = 0;  // just before the spawn
    long long ended = 0;    // the process has been reaped
    long long painted = -1; // the child's "paint" line
    long long framed = -1;  // the child's "frame" line
    long hwm = -1, rss = -1;
    long maxrssKb = 0; // from the kernel's accounting of the reaped child
    int status = -1;
};

// Starts argv with the extra environment, reads its standard output until
// it ends (at most timeoutMs), reaps it.
// With discardOutput the child writes to /dev/null and the harness only
// waits for it: the child then holds the pipe as descriptor 3, unused, so
// that its end still shows as the end of the pipe.
Run spawnAndWait(const std::vector<std::string> &args, const std::vector<std::string> &extraEnv,
                 bool discardOutput = false, int timeoutMs = 60000) {
    Run r;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return r;
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        bool overridden = false;
        for (auto &x : extraEnv)
            if (strncmp(*e, x.c_str(), x.find('=') + 1) == 0)
                overridden = true;
        if (!overridden)
            env.push_back(*e);
    }
    for (auto &x : extraEnv)
        env.push_back(x);
    std::vector<char *> envp, argv;
    for (auto &s : env)
        envp.push_back(const_cast<char *>(s.c_str()));
    envp.push_back(nullptr);
    for (auto &s : args)
        argv.push_back(const_cast<char *>(s.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (discardOutput) {
        posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 3);
    } else {
        posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
    }
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid;
    r.started = monotonicNs();
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        fprintf(stderr, "bench: cannot start %s: %s\n", args[0].c_str(), strerror(rc));
        return r;
    }
    std::string text;
    long long deadline = r.started + static_cast<long long>(timeoutMs) * 1000000LL;
    char buf[65536];
    for (;;) {
        long long left = (deadline - monotonicNs()) / 1000000LL;
        if (left <= 0) {
            fprintf(stderr, "bench: %s did not finish in %d ms; stopping it\n", args[0].c_str(), timeoutMs);
            kill(pid, SIGKILL);
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        // Only the report lines matter; a transcript is not kept.
        if (text.size() < 4096)
            text.append(buf, static_cast<size_t>(std::min<ssize_t>(n, 4096)));
    }
    close(out[0]);
    struct rusage ru {};
    int status = 0;
    wait4(pid, &status, 0, &ru);
    r.ended = monotonicNs();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.maxrssKb = ru.ru_maxrss;
    std::istringstream lines(text);
    std::string l;
    while (std::getline(lines, l)) {
        if (l.rfind("paint ", 0) == 0)
            r.painted = atoll(l.c_str() + 6);
        else if (l.rfind("frame ", 0) == 0)
            r.framed = atoll(l.c_str() + 6);
        else if (l.rfind("mem ", 0) == 0)
            sscanf(l.c_str(), "mem hwm=%ld rss=%ld", &r.hwm, &r.rss);
    }
    r.ok = r.status == 0;
    return r;
}

struct Setup {
    std::string dir;  // scratch folder of this run
    std::string root; // drive C of the program
};

const std::vector<std::string> kQtEnv = {"QT_QPA_PLATFORM=offscreen"};

std::vector<std::string> programArgs(const Setup &s) {
    return {SHELLBENCH_PROGRAM, "--root", s.root};
}
std::vector<std::string> baselineArgs() { return {SHELLBENCH_BASELINE}; }

std::vector<std::string> withIdle(unsigned ms) {
    std::vector<std::string> e = kQtEnv;
    e.push_back("SHELLBENCH_IDLE_MS=" + std::to_string(ms));
    return e;
}

bool g_raw = false; // print every round

double ms(long long ns) { return static_cast<double>(ns) / 1e6; }

// Runs fn with this process (and so every child it starts) bound to one
// CPU, the last one it may use; the binding is undone afterwards.  On a
// machine of virtual CPUs a process that starts on an idle CPU now and then
// waits milliseconds for it to wake, whichever program it is; bound to one
// CPU, the rounds agree with each other.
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
    if (bound)
        sched_setaffinity(0, sizeof before, &before);
    return result;
}

bool startup(const Setup &s, int rounds, bool pinned, FILE *out) {
    if (pinned)
        return onOneCpu([&] { return startup(s, rounds, false, out); });
    cpu_set_t now;
    CPU_ZERO(&now);
    sched_getaffinity(0, sizeof now, &now);
    int cpus = CPU_COUNT(&now);
    std::string mode = cpus == 1 ? "one CPU" : std::to_string(cpus) + " CPUs";
    fprintf(out, "\n[startup] spawn to the first paint, Qt face, offscreen; %d rounds, %s\n", rounds,
            cpus == 1 ? "bound to one CPU" : ("free to use " + mode).c_str());
    struct Times {
        double paint, frame;
    };
    auto once = [&](bool program) -> Times {
        Run r = program ? spawnAndWait(programArgs(s), withIdle(0)) : spawnAndWait(baselineArgs(), withIdle(0));
        if (!r.ok || r.painted < 0 || r.framed < 0) {
            fprintf(stderr, "bench: %s run failed (status %d, paint %s, frame %s)\n",
                    program ? "program" : "baseline", r.status, r.painted < 0 ? "missing" : "seen",
                    r.framed < 0 ? "missing" : "seen");
            return {-1, -1};
        }
        return {ms(r.painted - r.started), ms(r.framed - r.started)};
    };
    for (int i = 0; i < 3; ++i) { // warm the caches: not counted
        once(true);
        once(false);
    }
    std::vector<double> progPaint, basePaint, pairedPaint, progFrame, baseFrame, pairedFrame;
    for (int i = 0; i < rounds; ++i) {
        Times p, b;
        if (i % 2 == 0) {
            p = once(true);
            b = once(false);
        } else {
            b = once(false);
            p = once(true);
        }
        if (p.paint < 0 || b.paint < 0)
            return false;
        progPaint.push_back(p.paint);
        basePaint.push_back(b.paint);
        pairedPaint.push_back(p.paint / b.paint);
        progFrame.push_back(p.frame);
        baseFrame.push_back(b.frame);
        pairedFrame.push_back(p.frame / b.frame);
        if (g_raw)
            fprintf(out, "    round %2d: program %.3f / %.3f ms, baseline %.3f / %.3f ms (paint / frame)\n", i,
                    p.paint, p.frame, b.paint, b.frame);
    }
    auto label = [&](const char *what) { return std::string(what) + ", " + mode; };
    Summary spp = summarize(progPaint), sbp = summarize(basePaint);
    Summary spf = summarize(progFrame), sbf = summarize(baseFrame);
    shellbench::printRow(out, label("program, client painted").c_str(), spp, "ms");
    shellbench::printRow(out, label("baseline, client painted").c_str(), sbp, "ms");
    shellbench::printRow(out, label("program, first frame done").c_str(), spf, "ms");
    shellbench::printRow(out, label("baseline, first frame done").c_str(), sbf, "ms");
    shellbench::printGoal(out, label("startup to client paint").c_str(), spp.median / sbp.median,
                          summarize(pairedPaint), 1.3);
    // With every CPU free the program has no excuse of a busy core: its
    // first frame may take at most 1.2 times the minimal program's.
    shellbench::printGoal(out, label("startup to first frame").c_str(), spf.median / sbf.median,
                          summarize(pairedFrame), cpus == 1 ? 1.3 : 1.2);
    return true;
}

bool memory(const Setup &s, int rounds, FILE *out) {
    const unsigned idle = 300;
    fprintf(out, "\n[memory] idle %u ms after the first frame, Qt face, offscreen; %d rounds\n", idle, rounds);
    std::vector<double> phwm, bhwm, prss, brss, pmax, bmax, paired;
    for (int i = 0; i < rounds; ++i) {
        Run p, b;
        if (i % 2 == 0) {
            p = spawnAndWait(programArgs(s), withIdle(idle));
            b = spawnAndWait(baselineArgs(), withIdle(idle));
        } else {
            b = spawnAndWait(baselineArgs(), withIdle(idle));
            p = spawnAndWait(programArgs(s), withIdle(idle));
        }
        if (!p.ok || !b.ok || p.hwm <= 0 || b.hwm <= 0) {
            fprintf(stderr, "bench: memory run failed (program %d, baseline %d)\n", p.status, b.status);
            return false;
        }
        phwm.push_back(p.hwm / 1024.0);
        bhwm.push_back(b.hwm / 1024.0);
        prss.push_back(p.rss / 1024.0);
        brss.push_back(b.rss / 1024.0);
        pmax.push_back(p.maxrssKb / 1024.0);
        bmax.push_back(b.maxrssKb / 1024.0);
        paired.push_back(static_cast<double>(p.hwm) / static_cast<double>(b.hwm));
    }
    Summary sp = summarize(phwm), sb = summarize(bhwm);
    shellbench::printRow(out, "program peak RSS when idle (VmHWM)", sp, "MiB");
    shellbench::printRow(out, "baseline peak RSS when idle (VmHWM)", sb, "MiB");
    shellbench::printRow(out, "program RSS when idle (VmRSS)", summarize(prss), "MiB");
    shellbench::printRow(out, "baseline RSS when idle (VmRSS)", summarize(brss), "MiB");
    shellbench::printRow(out, "program max RSS of the whole run", summarize(pmax), "MiB");
    shellbench::printRow(out, "baseline max RSS of the whole run", summarize(bmax), "MiB");
    shellbench::printGoal(out, "peak memory program/baseline", sp.median / sb.median, summarize(paired), 1.2);
    return true;
}

std::string writeScript(const Setup &s, int pairs) {
    std::string path = s.dir + "/pairs-" + std::to_string(pairs) + ".pps";
    std::ofstream f(path);
    f << "# " << pairs << " About dialogs opened and closed\n";
    for (int i = 0; i < pairs; ++i)
        f << "menu 3\npress 1\n";
    return path;
}

bool script(const Setup &s, int rounds, FILE *out) {
    const int small = 1000, large = 10000;
    fprintf(out,
            "\n[script] prnprobe --script, \"menu 3 / press 1\" pairs (one command = one pair), "
            "transcript to /dev/null; %d rounds, bound to one CPU\n",
            rounds);
    std::string p0 = writeScript(s, 0), p1 = writeScript(s, small), p2 = writeScript(s, large);
    auto run = [&](const std::string &path) -> double {
        Run r = spawnAndWait({PRNPROBE_BIN, "--root", s.root, "--script", path}, {}, true);
        if (!r.ok) {
            fprintf(stderr, "bench: prnprobe --script %s ended with %d\n", path.c_str(), r.status);
            return -1;
        }
        return ms(r.ended - r.started);
    };
    run(p0);
    run(p1);
    std::vector<double> t0, t1, t2, per1, per2, paired;
    for (int i = 0; i < rounds; ++i) {
        double a = run(p0), b = run(p1), c = run(p2);
        if (a < 0 || b < 0 || c < 0)
            return false;
        t0.push_back(a);
        t1.push_back(b);
        t2.push_back(c);
        // The cost of the commands alone: the empty script's run (start-up
        // and shutdown) of the same round taken off.
        double c1 = (b - a) * 1000.0 / small, c2 = (c - a) * 1000.0 / large;
        per1.push_back(c1);
        per2.push_back(c2);
        paired.push_back(c2 / c1);
    }
    shellbench::printRow(out, "empty script (start-up and shutdown)", summarize(t0), "ms");
    shellbench::printRow(out, "1,000 pairs, whole run", summarize(t1), "ms");
    shellbench::printRow(out, "10,000 pairs, whole run", summarize(t2), "ms");
    Summary s1 = summarize(per1), s2 = summarize(per2);
    shellbench::printRow(out, "per command at 1,000", s1, "us");
    shellbench::printRow(out, "per command at 10,000", s2, "us");
    shellbench::printGoal(out, "per-command 10,000/1,000", s2.median / s1.median, summarize(paired), 1.5);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    int rounds = 0;
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) {
            rounds = atoi(argv[++i]);
        } else if (a == "--raw") {
            g_raw = true;
        } else if (a == "--only" && i + 1 < argc) {
            only.insert(argv[++i]);
        } else {
            fprintf(stderr, "usage: %s [--rounds N] [--raw] [--only startup|memory|script]...\n", argv[0]);
            return 2;
        }
    }
    auto wanted = [&](const char *name) { return only.empty() || only.count(name) > 0; };

    std::string dir = shellbench::scratchDir("process", true);
    Setup s{dir, dir + "/root"};
    mkdir(s.root.c_str(), 0755);

    FILE *out = stdout;
    printf("bench_shell_process: whole-process benchmarks of the shell\n");
    shellbench::printMachine(out);
    bool ok = true;
    if (ok && wanted("startup"))
        ok = startup(s, rounds ? rounds : 80, false, out) && startup(s, rounds ? rounds : 80, true, out);
    if (ok && wanted("memory"))
        ok = memory(s, rounds ? rounds : 10, out);
    if (ok && wanted("script"))
        ok = onOneCpu([&] { return script(s, rounds ? rounds : 15, out); });
    fflush(out);
    return ok ? 0 : 1;
}
