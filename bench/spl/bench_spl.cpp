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
//    level 2 and SplQueryQueue level 4, at 1,000, 10,000 and 60,000 jobs,
//    against memcpy of the answer's bytes.  Goal: at most 10 at 10,000 and
//    60,000.  The kept answer (the same call again, nothing changed) is
//    shown beside it.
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

// Median of `reps` timings of `calls` calls each, in seconds per call.
template <class F> double PerCall(int reps, int calls, F &&f) {
    std::vector<double> t;
    for (int r = 0; r < reps; ++r) {
        double a = Now();
        for (int i = 0; i < calls; ++i)
            f();
        t.push_back((Now() - a) / calls);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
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

double CopyFloor(size_t bytes, int reps, int calls) {
    HostBuffer src(bytes), dst(bytes);
    memset(src.data(), 0x5A, bytes);
    return PerCall(reps, calls, [&] {
        memcpy(dst.data(), src.data(), bytes);
        g_sink = dst.data()[bytes / 2];
    });
}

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
        for (size_t n : sizes) {
            std::string root = LaidRoot("answers", n);
            CalyxSetHostRoot(root.c_str());
            const int reps = quick ? 5 : (n >= 60000 ? 15 : 31);
            struct Call {
                const char *what;
                ULONG (*call)(void *, ULONG);
            } calls[] = {{"SplEnumJob level 2", [](void *b, ULONG cb) { return EnumJobs("VXQUEUE1", b, cb); }},
                         {"SplQueryQueue level 4", [](void *b, ULONG cb) { return QueryQueue4("VXQUEUE1", b, cb); }}};
            for (const Call &c : calls) {
                ULONG need = c.call(nullptr, 0) + 4096; // room for the answer as it changes
                HostBuffer buf(need);
                std::vector<double> after, kept, sized;
                size_t bytes = 0;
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
                    after.push_back(Now() - t0);
                    sized.push_back(t1 - t0);
                    bytes = size;
                    c.call(buf.data(), size); // the answer is kept from here on
                    t0 = Now();
                    c.call(buf.data(), size);
                    kept.push_back(Now() - t0);
                }
                double floor = CopyFloor(bytes, 7, n >= 60000 ? 20 : 100);
                double a = Median(after), k = Median(kept), ratio = a / floor;
                bool judged = n >= 10000;
                printf("  RATIO %s after a change, %5zu jobs (size query + fetch): %.1f (goal <= 10%s: %s)  %.0f us"
                       " (size %.0f us), memcpy of the %zu bytes %.0f us; kept answer %.0f us (ratio %.1f)\n",
                       c.what, n, ratio, judged ? "" : ", not judged below 10,000",
                       judged ? Verdict(ratio <= 10) : "shown", a * 1e6, Median(sized) * 1e6, bytes, floor * 1e6,
                       k * 1e6, k / floor);
            }
            RemoveRoot(root);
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
