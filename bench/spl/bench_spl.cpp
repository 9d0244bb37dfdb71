// bench_spl: the spooler's answers and job submission, each against a
// floor or baseline measured in the same run.
//
//   bench_spl [--quick]
//
// Build with -DCMAKE_BUILD_TYPE=Release for figures worth quoting.
//
// Answers: SplEnumJob level 2 and SplQueryQueue level 4 on a queue of 1,000
// and of 10,000 jobs, SplEnumQueue level 6 over 1,000 queues.  Each is timed
// per call and set against the floor of copying the same number of answer
// bytes (memcpy from one buffer into another) in the same run; the goal is
// at most 10 times the floor, and time growing linearly from 1,000 to
// 10,000 jobs.  Peak memory is the rise of the process's resident
// high-water mark over the calls (VmHWM, reset before each case).  The
// first call after a change is timed apart: it builds the answer (the
// second keeps it for the later ones).  Answer buffers come from
// DosAllocMem, as the program's do.
//
// Submission: SplQmOpen, SplQmStartDoc, one 4 KB SplQmWrite, SplQmEndDoc,
// SplQmClose per job, against writing the same row (one transaction) and
// the same 4 KB file straight through SQLite and the file system with the
// spooler's settings (WAL, synchronous NORMAL); the goal is at least half
// the baseline's rate.
#include <calyx/kernel.h>
#include <calyx/spl.h>

#include <fcntl.h>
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

long StatusKB(const char *field) {
    FILE *f = fopen("/proc/self/status", "r");
    if (f == nullptr)
        return -1;
    char line[256];
    long v = -1;
    size_t n = strlen(field);
    while (fgets(line, sizeof line, f))
        if (strncmp(line, field, n) == 0)
            v = atol(line + n);
    fclose(f);
    return v;
}

void ResetPeak() {
    FILE *f = fopen("/proc/self/clear_refs", "w");
    if (f != nullptr) {
        fputs("5", f);
        fclose(f);
    }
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

bool Submit(const char *queue, const std::vector<char> &data) {
    std::string q = queue, dt = SPL_DEFAULT_DATATYPE;
    DEVOPENSTRUC dop{};
    dop.pszLogAddress = q.data();
    dop.pszDataType = dt.data();
    HSPL h = SplQmOpen("*", 9, reinterpret_cast<PQMOPENDATA>(&dop));
    if (h == NULLHANDLE)
        return false;
    bool ok = SplQmStartDoc(h, "Benchmark document") &&
              SplQmWrite(h, static_cast<LONG>(data.size()), const_cast<char *>(data.data())) &&
              SplQmEndDoc(h) != 0;
    SplQmClose(h);
    return ok;
}

std::string MakeRoot(const char *tag) {
    const char *tmp = getenv("TMPDIR");
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/splbench-" + tag + ".XXXXXX";
    std::vector<char> b(t.begin(), t.end());
    b.push_back(0);
    if (mkdtemp(b.data()) == nullptr) {
        perror("mkdtemp");
        exit(1);
    }
    return b.data();
}

void RemoveRoot(const std::string &root) {
    CalyxSplClose();
    std::string cmd = "rm -rf '" + root + "'";
    if (system(cmd.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", root.c_str());
}

struct Result {
    const char *what;
    size_t entries;
    size_t bytes;
    double call, floor;
    long peakKB;
    long coldPeakKB;
    double cold, fill, keep;
};

// The line scripts/bench gathers into its summary, in the form every
// benchmark of the project uses: "  RATIO <what> <ratio> ... goal <op> <g>: MET".
void PrintRatio(const std::string &what, double ratio, const char *op, double goal) {
    bool met = std::string(op) == "<=" ? ratio <= goal : ratio >= goal;
    printf("  RATIO %-48s %.3f  goal %s %.2f: %s\n", what.c_str(), ratio, op, goal, met ? "MET" : "NOT MET");
}

void Print(const Result &r) {
    printf("%-22s %6zu entries %7zu bytes %8.1f us/call  floor %7.2f us  ratio %5.1f (goal <= 10: %s)  peak +%ld KB\n"
           "%-22s after a change: size %.0f us, first answer %.0f us, second (kept) %.0f us, peak +%ld KB\n",
           r.what, r.entries, r.bytes, r.call * 1e6, r.floor * 1e6, r.call / r.floor,
           r.call / r.floor <= 10 ? "met" : "NOT met", r.peakKB, "", r.cold * 1e6, r.fill * 1e6, r.keep * 1e6,
           r.coldPeakKB);
}

template <class F> Result Measure(const char *what, size_t entries, int reps, int calls, F &&call) {
    // The first call after a change builds the answer that later calls copy.
    std::string bump = "bench";
    SplSetQueue(nullptr, "VXQUEUE2", 3, bump.data(), 256, PRQ_COMMENT_PARMNUM);
    long coldBefore = StatusKB("VmRSS:");
    ResetPeak();
    double c0 = Now();
    ULONG need = call(nullptr, 0);
    double cold = Now() - c0;
    long coldPeak = StatusKB("VmHWM:") - coldBefore;
    HostBuffer buf(need);
    c0 = Now();
    call(buf.data(), need); // fills the buffer as any call after a change
    double fill = Now() - c0;
    c0 = Now();
    call(buf.data(), need); // the second one keeps the answer for the next ones
    double keep = Now() - c0;
    coldPeak = std::max(coldPeak, StatusKB("VmHWM:") - coldBefore);
    long before = StatusKB("VmRSS:");
    ResetPeak();
    double t = PerCall(reps, calls, [&] { call(buf.data(), need); });
    long peak = StatusKB("VmHWM:") - before;
    double floor = CopyFloor(need, reps, calls);
    return {what, entries, need, t, floor, peak < 0 ? 0 : peak, coldPeak < 0 ? 0 : coldPeak, cold, fill, keep};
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

ULONG EnumQueues6(void *buf, ULONG cb) {
    ULONG r, t, need = 0;
    APIRET rc = SplEnumQueue(nullptr, 6, buf, cb, &r, &t, &need, nullptr);
    if (buf != nullptr && rc != NO_ERROR) {
        fprintf(stderr, "SplEnumQueue: %lu\n", (unsigned long)rc);
        exit(1);
    }
    return need;
}

// The baseline of a submission: one row in one transaction and one file.
struct Baseline {
    sqlite3 *db = nullptr;
    sqlite3_stmt *ins = nullptr;
    std::string dir;
    int next = 1;
    explicit Baseline(const std::string &d) : dir(d) {
        sqlite3_open((dir + "/BASE.DB").c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     "CREATE TABLE jobs(id INTEGER PRIMARY KEY, queue TEXT, seq INTEGER, priority INTEGER, user TEXT,"
                     " status INTEGER, submitted INTEGER, size INTEGER, comment TEXT, document TEXT, notify TEXT,"
                     " datatype TEXT, parms TEXT, status_text TEXT, qproc TEXT, qproc_parms TEXT, driver TEXT,"
                     " drivdata BLOB, printer TEXT, port TEXT, pages_spooled INTEGER, pages_sent INTEGER,"
                     " pages_printed INTEGER, time_printed INTEGER, ext_status INTEGER, start_page INTEGER,"
                     " end_page INTEGER, owner_pid INTEGER)",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO jobs VALUES(?1, 'VXQUEUE1', ?1, 50, 'user', 0, ?2, 4096, '', 'Benchmark"
                           " document', 'user', 'VX_Q_RAW', '', '', 'VXQPROC', '', 'XKENULL.XKE Null Printer', ?3,"
                           " 'PRINTER1', 'LPT1', 1, 0, 0, 0, 0, 0, 0, 0)",
                           -1, &ins, nullptr);
    }
    ~Baseline() {
        sqlite3_finalize(ins);
        sqlite3_close(db);
    }
    bool submit(const std::vector<char> &data, const std::vector<unsigned char> &drivdata) {
        char name[64];
        snprintf(name, sizeof name, "/%05d.BSE", next);
        int fd = open((dir + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
            return false;
        close(fd);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_reset(ins);
        sqlite3_bind_int(ins, 1, next);
        sqlite3_bind_int64(ins, 2, time(nullptr));
        sqlite3_bind_blob(ins, 3, drivdata.data(), static_cast<int>(drivdata.size()), SQLITE_STATIC);
        bool ok = sqlite3_step(ins) == SQLITE_DONE;
        ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        ++next;
        return ok;
    }
};

} // namespace

int main(int argc, char **argv) {
    bool quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
    printf("bench_spl (%s build%s)\n", SPLBENCH_BUILD_TYPE, quick ? ", quick" : "");
    const int reps = quick ? 3 : 7;
    std::vector<char> data(4096, '4');

    // ---- answers on queues of 1,000 and 10,000 jobs
    std::string root = MakeRoot("answers");
    CalyxSetHostRoot(root.c_str());
    std::vector<Result> results;
    {
        std::string n1 = "Q1000", n2 = "Q10000";
        PRQINFO3 r{};
        r.pszName = n1.data();
        SplCreateQueue(nullptr, 3, &r, sizeof r);
        r.pszName = n2.data();
        SplCreateQueue(nullptr, 3, &r, sizeof r);
        double a = Now();
        for (int i = 0; i < 1000; ++i)
            if (!Submit("Q1000", data))
                return fprintf(stderr, "submission failed\n"), 1;
        for (int i = 0; i < 10000; ++i)
            if (!Submit("Q10000", data))
                return fprintf(stderr, "submission failed\n"), 1;
        printf("(11,000 jobs laid in %.1f s)\n", Now() - a);
    }
    results.push_back(Measure("SplEnumJob level 2", 1000, reps, quick ? 20 : 100,
                              [](void *b, ULONG cb) { return EnumJobs("Q1000", b, cb); }));
    results.push_back(Measure("SplEnumJob level 2", 10000, reps, quick ? 3 : 10,
                              [](void *b, ULONG cb) { return EnumJobs("Q10000", b, cb); }));
    results.push_back(Measure("SplQueryQueue level 4", 1000, reps, quick ? 20 : 100,
                              [](void *b, ULONG cb) { return QueryQueue4("Q1000", b, cb); }));
    results.push_back(Measure("SplQueryQueue level 4", 10000, reps, quick ? 3 : 10,
                              [](void *b, ULONG cb) { return QueryQueue4("Q10000", b, cb); }));
    RemoveRoot(root);

    // ---- 1,000 queues
    root = MakeRoot("queues");
    CalyxSetHostRoot(root.c_str());
    for (int i = 0; i < 998; ++i) {
        char name[16];
        snprintf(name, sizeof name, "BQ%04d", i);
        std::string comment = std::string("Benchmark queue ") + name, printers = "PRINTER1";
        PRQINFO6 r{};
        r.pszName = name;
        r.pszComment = comment.data();
        r.pszPrinters = printers.data();
        if (SplCreateQueue(nullptr, 6, &r, sizeof r) != NO_ERROR)
            return fprintf(stderr, "queue creation failed\n"), 1;
    }
    results.push_back(Measure("SplEnumQueue level 6", 1000, reps, quick ? 20 : 100,
                              [](void *b, ULONG cb) { return EnumQueues6(b, cb); }));
    RemoveRoot(root);

    for (const Result &r : results)
        Print(r);
    for (const Result &r : results)
        PrintRatio(std::string(r.what) + " " + std::to_string(r.entries) + " /copy floor", r.call / r.floor, "<=",
                   10);
    for (int i = 0; i < 2; ++i) {
        const Result &small = results[i * 2], &large = results[i * 2 + 1];
        double growth = large.call / small.call;
        double bytes = static_cast<double>(large.bytes) / small.bytes;
        printf("%-22s 1,000 -> 10,000 jobs: time x%.1f, answer bytes x%.1f (goal: linear, about x10: %s)\n",
               small.what, growth, bytes, growth <= 13.0 ? "met" : "NOT met");
        PrintRatio(std::string(small.what) + " growth 1,000->10,000 /x10", growth / 10.0, "<=", 1.3);
    }

    // ---- submissions against the baseline, interleaved in rounds
    root = MakeRoot("submit");
    CalyxSetHostRoot(root.c_str());
    std::string baseDir = root + "/BASE";
    std::string mk = "mkdir -p '" + baseDir + "'";
    if (system(mk.c_str()) != 0)
        return 1;
    std::vector<unsigned char> drivdata(56, 0);
    Baseline base(baseDir);
    const double slice = quick ? 0.2 : 0.5;
    const int rounds = quick ? 3 : 6;
    double spoolTime = 0, baseTime = 0;
    long spoolJobs = 0, baseJobs = 0;
    for (int round = 0; round < rounds; ++round) {
        double a = Now();
        while (Now() - a < slice) {
            if (!Submit("VXQUEUE1", data))
                return fprintf(stderr, "submission failed\n"), 1;
            ++spoolJobs;
        }
        spoolTime += Now() - a;
        a = Now();
        while (Now() - a < slice) {
            if (!base.submit(data, drivdata))
                return fprintf(stderr, "baseline failed\n"), 1;
            ++baseJobs;
        }
        baseTime += Now() - a;
        // Keep the queue within the job identifiers' range.
        if (spoolJobs > 40000)
            SplPurgeQueue(nullptr, "VXQUEUE1");
    }
    double spoolRate = spoolJobs / spoolTime, baseRate = baseJobs / baseTime;
    printf("Submission (open, start, 4 KB write, end, close): %.0f jobs/s; baseline (row + file): %.0f jobs/s; "
           "ratio %.2f (goal >= 0.5: %s)\n",
           spoolRate, baseRate, spoolRate / baseRate, spoolRate / baseRate >= 0.5 ? "met" : "NOT met");
    PrintRatio("job submissions/s spooler/baseline", spoolRate / baseRate, ">=", 0.5);
    RemoveRoot(root);
    return 0;
}
