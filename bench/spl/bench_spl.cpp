// bench_spl: the spooler on the paths a user takes, each figure a ratio
// against a floor or baseline measured side by side in the same run.
//
//   bench_spl [--quick]
//
// Build with -DCMAKE_BUILD_TYPE=Release for figures worth quoting.  Every
// figure is printed on a line of its own that starts with "  RATIO", with
// its goal and whether it is met (scripts/bench gathers those lines).
//
// 1. Submission as a whole process: `vxspl submit QUEUE FILE` of one 4 KB
//    file, with 0, 10,000 and 60,000 jobs in the store, against a small
//    program (splbase_submit) that opens the same store with the same
//    settings and does the same transaction and file write; medians of
//    runs taken in turn.  Goal: at most 1.5 at every size.  Peak memory of
//    the vxspl process (its maximum resident size) at 60,000 jobs against
//    an empty store: at most 1.5.
// 2. An answer after a change: a job of the queue is held or released (a
//    committed change), then the size query and the fetch of SplEnumJob
//    level 2 and SplQueryQueue level 4, timed together, at 1,000, 10,000
//    and 60,000 jobs, against memcpy of the answer's bytes (in cache),
//    timed in the same repetition; the figure is the ratio of the medians,
//    with the quartiles of the per-repetition ratios.  Goal: at most 10 at
//    10,000 and 60,000, and linear growth (from 10,000 to 60,000 jobs the
//    cost grows at most 1.5 times as much as the memcpy of its bytes).  Shown beside it, without a goal: the same call
//    again with nothing changed, and the first call of a process (the
//    store closed and opened again, the queue's jobs read, size and fetch).
// 3. A process that keeps the store open while another process commits one
//    job (a `vxspl submit`): the cost of its next call (SplQueryJob level 2
//    of a job of another queue) at 60,000 jobs against 10 jobs.  Goal: at
//    most 2.
//
// Stores of many jobs are laid straight into the database (each job with a
// spool file: links of one 4 KB file).  Answer buffers come from
// DosAllocMem, as the program's do.
#include "temp_root.h"

#include <calyx/kernel.h>
#include <calyx/spl.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

double Now() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

volatile unsigned char g_sink;

// Answer buffers come from DosAllocMem, as the program's do (committed,
// zero-filled, whole pages).
struct HostBuffer {
    explicit HostBuffer(size_t cb) {
        if (DosAllocMem(&p, static_cast<ULONG>(cb > 0 ? cb : 1), PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) {
            fprintf(stderr, "DosAllocMem failed\n");
            exit(1);
        }
    }
    ~HostBuffer() { DosFreeMem(p); }
    unsigned char *data() { return static_cast<unsigned char *>(p); }
    void *p = nullptr;
};

std::string MakeRoot(const char *tag) {
    std::string root = MakeTempRoot((std::string("splbench-") + tag).c_str());
    if (root.empty()) {
        perror("mkdtemp");
        exit(1);
    }
    return root;
}

void RemoveRoot(const std::string &root) {
    CalyxSplClose();
    if (!RemoveTempRoot(root))
        fprintf(stderr, "could not remove %s\n", root.c_str());
}

ULONG EnumJobs(const char *queue, void *buf, ULONG cb) {
    ULONG r, t, need = 0;
    APIRET rc = SplEnumJob(nullptr, queue, 2, buf, cb, &r, &t, &need, nullptr);
    if (buf != nullptr && rc != NO_ERROR) {
        fprintf(stderr, "SplEnumJob: %lu\n", (unsigned long)rc);
        exit(1);
    }
    return need;
}

ULONG QueryQueue4(const char *queue, void *buf, ULONG cb) {
    ULONG need = 0;
    APIRET rc = SplQueryQueue(nullptr, queue, 4, buf, cb, &need);
    if (buf != nullptr && rc != NO_ERROR) {
        fprintf(stderr, "SplQueryQueue: %lu\n", (unsigned long)rc);
        exit(1);
    }
    return need;
}

// A store under a new root, with `jobs` jobs laid in queue (identifiers
// from 1, each with a 4 KB file).
std::string LaidRoot(const char *tag, size_t jobs, const char *queue = "VXQUEUE1") {
    std::string root = MakeRoot(tag);
    CalyxSetHostRoot(root.c_str());
    ULONG r = 0, t = 0, need = 0;
    SplEnumQueue(nullptr, 0, nullptr, 0, &r, &t, &need, nullptr); // lays the store
    CalyxSplClose();
    if (jobs == 0)
        return root;
    std::string spool = root + "/SPOOL", first = spool + "/laid.bin";
    {
        std::vector<char> data(4096, 'L');
        int fd = open(first.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || write(fd, data.data(), data.size()) != 4096)
            exit(1);
        close(fd);
    }
    sqlite3 *db = nullptr;
    sqlite3_open((spool + "/SPOOL.DB").c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    std::string sql = std::string("INSERT INTO jobs(id, queue, seq, priority, user, status, submitted, size, comment,"
                                  " document, notify, datatype, parms, status_text, qproc, qproc_parms, driver,"
                                  " drivdata, printer, port, pages_spooled, pages_sent, pages_printed,"
                                  " time_printed, ext_status, start_page, end_page, owner_pid) VALUES(?1, '") +
                      queue +
                      "', ?1, 50, 'user', 0, 1700000000, 4096, '', 'Laid document', 'user', 'VX_Q_RAW', '', '',"
                      " 'VXQPROC', '', 'XKENULL.XKE Null Printer', ?2, 'PRINTER1', 'LPT1', 1, 0, 0, 0, 0, 0, 0, 0)";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    std::vector<unsigned char> drivdata(56, 0);
    for (size_t i = 1; i <= jobs; ++i) {
        sqlite3_bind_int(st, 1, static_cast<int>(i));
        sqlite3_bind_blob(st, 2, drivdata.data(), static_cast<int>(drivdata.size()), SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE)
            exit(1);
        sqlite3_reset(st);
        char name[32];
        snprintf(name, sizeof name, "/%05zu.SPL", i);
        if (link(first.c_str(), (spool + name).c_str()) != 0)
            exit(1);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    unlink(first.c_str());
    return root;
}

// Runs a program to its end: wall time in seconds and its peak resident
// size in KB.
struct Run {
    double wall = 0;
    long maxKB = 0;
};

Run RunProgram(const std::vector<std::string> &argv) {
    std::vector<char *> a;
    for (const std::string &s : argv)
        a.push_back(const_cast<char *>(s.c_str()));
    a.push_back(nullptr);
    double t0 = Now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execv(a[0], a.data());
        _exit(127);
    }
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    Run r;
    r.wall = Now() - t0;
    r.maxKB = ru.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed (%d)\n", a[0], status);
        exit(1);
    }
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The q-quantile (0 to 1) of v, by the nearest rank.
double Quantile(std::vector<double> v, double q) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

const char *Verdict(bool met) { return met ? "met" : "NOT met"; }

} // namespace

int main(int argc, char **argv) {
    bool quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
    printf("bench_spl (%s build%s)\n", SPLBENCH_BUILD_TYPE, quick ? ", quick" : "");
    const std::string vxspl = SPLBENCH_VXSPL, baseline = SPLBENCH_BASELINE;
    std::vector<char> data(4096, '4');
    // SPLBENCH_ONLY=submit|answers|open runs one part.
    const char *only = getenv("SPLBENCH_ONLY");
    auto part = [&](const char *name) { return only == nullptr || strcmp(only, name) == 0; };

    // ---- 1. submission as a whole process, and its peak memory
    if (part("submit")) {
        std::string file = MakeRoot("file") + "/doc.txt";
        {
            int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd < 0 || write(fd, data.data(), data.size()) != 4096)
                return 1;
            close(fd);
        }
        const size_t sizes[] = {0, 10000, 60000};
        const int runs = quick ? 9 : 31;
        long emptyKB = 0;
        for (size_t n : sizes) {
            std::string root = LaidRoot("submit", n);
            std::vector<double> tv, tb;
            long peak = 0;
            RunProgram({vxspl, "--root", root, "submit", "VXQUEUE1", file}); // the caches warm
            RunProgram({baseline, root, file});
            for (int i = 0; i < runs; ++i) {
                Run v = RunProgram({vxspl, "--root", root, "submit", "VXQUEUE1", file});
                Run b = RunProgram({baseline, root, file});
                tv.push_back(v.wall);
                tb.push_back(b.wall);
                peak = std::max(peak, v.maxKB);
            }
            if (n == 0)
                emptyKB = peak;
            double mv = Median(tv), mb = Median(tb), ratio = mv / mb;
            printf("  RATIO vxspl submit, %5zu jobs in the store: %.2f (goal <= 1.5: %s)  vxspl %.2f ms, baseline %.2f ms,"
                   " median of %d each\n",
                   n, ratio, Verdict(ratio <= 1.5), mv * 1e3, mb * 1e3, runs);
            if (n == 60000) {
                double m = static_cast<double>(peak) / static_cast<double>(emptyKB);
                printf("  RATIO vxspl submit peak memory, 60000 jobs against an empty store: %.2f (goal <= 1.5: %s)"
                       "  %ld KB against %ld KB\n",
                       m, Verdict(m <= 1.5), peak, emptyKB);
            }
            CalyxSetHostRoot(root.c_str());
            RemoveRoot(root);
        }
    }

    // ---- 2. an answer after a change, and the kept answer
    if (part("answers")) {
        const size_t sizes[] = {1000, 10000, 60000};
        double perJob[2][3] = {}, ratios[2][3] = {}; // after a change, by call and size
        for (size_t si = 0; si < 3; ++si) {
            size_t n = sizes[si];
            std::string root = LaidRoot("answers", n);
            CalyxSetHostRoot(root.c_str());
            const int reps = quick ? 15 : (n >= 60000 ? 101 : 201);
            struct Call {
                const char *what;
                ULONG (*call)(void *, ULONG);
            } calls[] = {{"SplEnumJob level 2", [](void *b, ULONG cb) { return EnumJobs("VXQUEUE1", b, cb); }},
                         {"SplQueryQueue level 4", [](void *b, ULONG cb) { return QueryQueue4("VXQUEUE1", b, cb); }}};
            for (size_t ci = 0; ci < 2; ++ci) {
                const Call &c = calls[ci];
                ULONG need = c.call(nullptr, 0) + 4096; // room for the answer as it changes
                HostBuffer buf(need);
                HostBuffer fsrc(need), fdst(need); // the floor's buffers
                memset(fsrc.data(), 0x5A, need);
                std::vector<double> after, kept, sized, floor, ratio, keptRatio;
                size_t bytes = c.call(nullptr, 0);
                const int copies = n >= 60000 ? 10 : 40;
                for (int i = 0; i < reps; ++i) {
                    // A committed change: the first job held, or released.
                    if (i % 2 == 0)
                        SplHoldJob(nullptr, "VXQUEUE1", 1);
                    else
                        SplReleaseJob(nullptr, "VXQUEUE1", 1);
                    double t0 = Now();
                    ULONG size = c.call(nullptr, 0);
                    double t1 = Now();
                    c.call(buf.data(), size);
                    double t2 = Now();
                    bytes = size;
                    c.call(buf.data(), size); // nothing changed from here on
                    double t3 = Now();
                    c.call(buf.data(), size);
                    double t4 = Now();
                    // The floor, in the same repetition: memcpy of as many
                    // bytes, in cache (one copy first, untimed).
                    memcpy(fdst.data(), fsrc.data(), bytes);
                    double f0 = Now();
                    for (int k = 0; k < copies; ++k) {
                        memcpy(fdst.data(), fsrc.data(), bytes);
                        g_sink = fdst.data()[(bytes / 2 + static_cast<size_t>(k)) % bytes];
                    }
                    double fl = (Now() - f0) / copies;
                    after.push_back(t2 - t0);
                    sized.push_back(t1 - t0);
                    kept.push_back(t4 - t3);
                    floor.push_back(fl);
                    ratio.push_back((t2 - t0) / fl);
                    keptRatio.push_back((t4 - t3) / fl);
                }
                double a = Median(after), f = Median(floor), r = a / f;
                perJob[ci][si] = a / static_cast<double>(n);
                ratios[ci][si] = r;
                bool judged = n >= 10000;
                printf("  RATIO %s after a change, %5zu jobs (size query + fetch): %.1f (goal <= 10%s: %s)"
                       "  paired p25-p75 %.1f-%.1f; %.1f us (size %.1f us), memcpy of the %zu bytes %.1f us,"
                       " median of %d interleaved\n",
                       c.what, n, r, judged ? "" : ", not judged below 10,000",
                       judged ? Verdict(r <= 10) : "shown", Quantile(ratio, 0.25), Quantile(ratio, 0.75), a * 1e6,
                       Median(sized) * 1e6, bytes, f * 1e6, reps);
                double k = Median(kept);
                printf("  RATIO %s, the same call again, %5zu jobs (nothing changed): %.1f (reported, no goal)"
                       "  paired p25-p75 %.1f-%.1f; %.1f us\n",
                       c.what, n, k / f, Quantile(keptRatio, 0.25), Quantile(keptRatio, 0.75), k * 1e6);
                // A new process's first call: the store opened, the queue's
                // jobs read, the size query and the fetch.
                const int opens = quick ? 3 : (n >= 60000 ? 15 : 31);
                std::vector<double> first, firstRatio;
                for (int i = 0; i < opens; ++i) {
                    CalyxSplClose();
                    double t0 = Now();
                    ULONG size = c.call(nullptr, 0);
                    c.call(buf.data(), size);
                    double t = Now() - t0;
                    memcpy(fdst.data(), fsrc.data(), bytes);
                    double f0 = Now();
                    for (int k2 = 0; k2 < copies; ++k2) {
                        memcpy(fdst.data(), fsrc.data(), bytes);
                        g_sink = fdst.data()[(bytes / 3 + static_cast<size_t>(k2)) % bytes];
                    }
                    double fl = (Now() - f0) / copies;
                    first.push_back(t);
                    firstRatio.push_back(t / fl);
                }
                printf("  RATIO %s, first call of a process (open + size query + fetch), %5zu jobs: %.0f (reported,"
                       " no goal)  paired p25-p75 %.0f-%.0f; %.0f us, median of %d\n",
                       c.what, n, Median(firstRatio), Quantile(firstRatio, 0.25), Quantile(firstRatio, 0.75),
                       Median(first) * 1e6, opens);
            }
            RemoveRoot(root);
        }
        // Linear growth: from 10,000 to 60,000 jobs the cost grows no faster
        // than the copy of the answer's bytes (which leaves the caches on
        // the way).
        const char *what[] = {"SplEnumJob level 2", "SplQueryQueue level 4"};
        for (int ci = 0; ci < 2; ++ci) {
            double g = ratios[ci][2] / ratios[ci][1];
            printf("  RATIO %s after a change, its growth from 10000 to 60000 jobs against the growth of the memcpy:"
                   " %.2f (goal <= 1.5, linear: %s)  per job %.2f ns at 60000, %.2f ns at 10000, %.2f ns at 1000\n",
                   what[ci], g, Verdict(g <= 1.5), perJob[ci][2] * 1e9, perJob[ci][1] * 1e9, perJob[ci][0] * 1e9);
        }
    }

    // ---- 3. a process keeps the store open while another commits one job
    if (part("open")) {
        std::string file = MakeRoot("file3") + "/doc.txt";
        {
            int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd < 0 || write(fd, data.data(), data.size()) != 4096)
                return 1;
            close(fd);
        }
        const size_t sizes[] = {10, 60000};
        double cost[2] = {0, 0};
        const int reps = quick ? 9 : 31;
        for (int s = 0; s < 2; ++s) {
            std::string root = LaidRoot("open", sizes[s]);
            CalyxSetHostRoot(root.c_str());
            // A job of its own queue to ask for, and every job read once.
            ULONG probe = 0;
            {
                std::string q = "VXQUEUE2", dt = SPL_DEFAULT_DATATYPE;
                DEVOPENSTRUC dop{};
                dop.pszLogAddress = q.data();
                dop.pszDataType = dt.data();
                HSPL h = SplQmOpen("*", 9, reinterpret_cast<PQMOPENDATA>(&dop));
                if (SplQmStartDoc(h, "probe") && SplQmWrite(h, 4096, data.data()))
                    probe = SplQmEndDoc(h);
                SplQmClose(h);
            }
            ULONG need = EnumJobs("VXQUEUE1", nullptr, 0);
            HostBuffer all(need);
            EnumJobs("VXQUEUE1", all.data(), need);
            std::vector<double> t;
            PRJINFO2 rec[16];
            for (int i = 0; i < reps; ++i) {
                RunProgram({vxspl, "--root", root, "submit", "VXQUEUE1", file});
                double t0 = Now();
                ULONG cb = 0;
                if (SplQueryJob(nullptr, "VXQUEUE2", probe, 2, rec, sizeof rec, &cb) != NO_ERROR)
                    return fprintf(stderr, "SplQueryJob failed\n"), 1;
                t.push_back(Now() - t0);
            }
            cost[s] = Median(t);
            RemoveRoot(root);
        }
        double ratio = cost[1] / cost[0];
        printf("  RATIO next call after another process committed, 60000 jobs against 10: %.2f (goal <= 2: %s)"
               "  %.0f us against %.0f us, median of %d\n",
               ratio, Verdict(ratio <= 2), cost[1] * 1e6, cost[0] * 1e6, reps);
    }
    return 0;
}
