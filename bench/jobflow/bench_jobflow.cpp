// bench_jobflow: a print job's bytes through the spooler, each figure
// against a baseline measured in the same run.
//
//   bench_jobflow [--quick]
//
// Build with -DCMAKE_BUILD_TYPE=Release for figures worth quoting.
//
// Spooling: a 10 MB job through SplQmWrite in 4 KB pieces (SplQmOpen,
// SplQmStartDoc, 2,560 writes, SplQmEndDoc, SplQmClose), against the
// baseline of writing the same 4 KB pieces to a new file in the same
// folder (open, 2,560 writes, close).  Throughput ratio = baseline time /
// spooler time; goal >= 0.8.  Rounds alternate, the median of each counts.
//
// Printing: the same job sent by a print pass (CalyxSplPrintPass) through
// PARALLEL.PDR to the virtual printer of LPT1, against the same baseline.
// No goal: the port path ends in the virtual printer, which rewrites its
// state file for every piece it takes.
//
// Memory: a 100 MB job spooled, then printed; the rise of the process's
// resident high-water mark (VmHWM, reset before each) over each.  Goal: no
// whole-job buffer, a rise well under the job's size (<= 8 MB).
#include "temp_root.h"

#include <calyx/kernel.h>
#include <calyx/spl.h>

#include <fcntl.h>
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
    int fd = open("/proc/self/clear_refs", O_WRONLY);
    if (fd >= 0) {
        if (write(fd, "5", 1) != 1) {
        }
        close(fd);
    }
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

constexpr size_t kPiece = 4096;

// Spools a job of `total` bytes in 4 KB pieces; its id, 0 on failure.
ULONG Spool(size_t total, const char *piece) {
    std::string q = "VXQUEUE1", type = "VX_Q_RAW";
    DEVOPENSTRUC dos{};
    dos.pszLogAddress = &q[0];
    dos.pszDataType = &type[0];
    HSPL h = SplQmOpen("*", 4, reinterpret_cast<PQMOPENDATA>(&dos));
    if (h == 0 || !SplQmStartDoc(h, "bench"))
        return 0;
    for (size_t done = 0; done < total; done += kPiece)
        if (!SplQmWrite(h, static_cast<LONG>(std::min(kPiece, total - done)), const_cast<char *>(piece)))
            return 0;
    ULONG id = SplQmEndDoc(h);
    SplQmClose(h);
    return id;
}

double WriteFile(const std::string &path, size_t total, const char *piece) {
    double t0 = Now();
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    for (size_t done = 0; done < total; done += kPiece)
        if (write(fd, piece, std::min(kPiece, total - done)) < 0)
            break;
    close(fd);
    double t = Now() - t0;
    unlink(path.c_str());
    return t;
}

void Ratio(const char *what, double ratio, const char *goal, bool met) {
    printf("  RATIO %-44s %.3f  goal %s: %s\n", what, ratio, goal, met ? "met" : "NOT met");
}

} // namespace

int main(int argc, char **argv) {
    bool quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
    std::string root = MakeTempRoot("prnprobe-jfbench");
    if (root.empty())
        return 1;
    CalyxSetHostRoot(root.c_str());
    if (CalyxSplReset() != NO_ERROR)
        return fprintf(stderr, "no spooler\n"), 1;
    printf("bench_jobflow (%s build%s)\n", JFBENCH_BUILD_TYPE, quick ? ", quick" : "");

    std::vector<char> piece(kPiece, '7');
    const size_t job = 10u << 20;
    const int rounds = quick ? 3 : 7;
    std::vector<double> spool, file, print, file2;
    for (int r = 0; r < rounds; ++r) {
        double t0 = Now();
        ULONG id = Spool(job, piece.data());
        spool.push_back(Now() - t0);
        if (id == 0)
            return fprintf(stderr, "spooling failed\n"), 1;
        file.push_back(WriteFile(root + "/BASE.DAT", job, piece.data()));
        t0 = Now();
        ULONG printed = 0;
        if (CalyxSplPrintPass("VXQUEUE1", &printed) != NO_ERROR || printed != 1)
            return fprintf(stderr, "printing failed\n"), 1;
        print.push_back(Now() - t0);
        file2.push_back(WriteFile(root + "/BASE2.DAT", job, piece.data()));
    }
    double ms = Median(spool) * 1e3, mf = Median(file) * 1e3, mp = Median(print) * 1e3, mf2 = Median(file2) * 1e3;
    printf("10 MB in 4 KB pieces: SplQmWrite %.1f ms median (%.0f MB/s), file write %.1f ms median (%.0f MB/s)\n", ms,
           10e3 / ms, mf, 10e3 / mf);
    printf("10 MB print pass through PARALLEL.PDR: %.1f ms median (%.0f MB/s), file write %.1f ms median\n", mp,
           10e3 / mp, mf2);
    Ratio("spool throughput / file write", mf / ms, ">= 0.8", mf / ms >= 0.8);
    Ratio("print throughput / file write", mf2 / mp, "none (reported)", true);

    // Memory over a 100 MB job.
    const size_t big = quick ? (20u << 20) : (100u << 20);
    ResetPeak();
    long base = StatusKB("VmHWM:");
    ULONG id = Spool(big, piece.data());
    long spoolRise = StatusKB("VmHWM:") - base;
    if (id == 0)
        return fprintf(stderr, "spooling the large job failed\n"), 1;
    ResetPeak();
    base = StatusKB("VmHWM:");
    ULONG printed = 0;
    APIRET rc = CalyxSplPrintPass("VXQUEUE1", &printed);
    long printRise = StatusKB("VmHWM:") - base;
    if (rc != NO_ERROR || printed != 1)
        return fprintf(stderr, "printing the large job failed\n"), 1;
    printf("%zu MB job: resident peak +%ld KB while spooling, +%ld KB while printing\n", big >> 20, spoolRise,
           printRise);
    Ratio("peak rise spooling / job size", spoolRise / 1024.0 / (big >> 20), "<= 0.08 (8 MB of 100)",
          spoolRise <= 8 * 1024);
    Ratio("peak rise printing / job size", printRise / 1024.0 / (big >> 20), "<= 0.08 (8 MB of 100)",
          printRise <= 8 * 1024);

    CalyxSplClose();
    if (!RemoveTempRoot(root))
        fprintf(stderr, "could not remove %s\n", root.c_str());
    return 0;
}
