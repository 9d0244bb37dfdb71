// vxspl: the spooler from the command line.
//
//   vxspl [--root DIR] queues
//   vxspl [--root DIR] printers | drivers | ports
//   vxspl [--root DIR] jobs QUEUE
//   vxspl [--root DIR] submit QUEUE FILE... [--doc NAME] [--user NAME] [--hold]
//   vxspl [--root DIR] hold QUEUE JOB | release QUEUE JOB
//   vxspl [--root DIR] reset
//   vxspl [--root DIR] print [QUEUE] [--every MS]
//   vxspl [--root DIR] lpt PORT [set KEY VALUE]
//   vxspl [--root DIR] ipp add PORT URI [--printer NAME] [--queue NAME] | ipp list
//
// Tables go to standard output; submit prints each new job's identifier
// alone on one line, in the order of the files.  Bad arguments print the usage and exit 2; a call the
// spooler refuses (an unknown queue or job among them) prints the call and
// its code on standard error and exits 1.
#include <calyx/gpi.h>
#include <calyx/kernel.h>
#include <calyx/spl.h>
#include <calyx/spltool.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs one spooler command given on the command line and turns its outcome into the exit status.
// main takes the root off the front of the arguments, checks the words of the command, sets the
// host root and only then calls the spooler, so a mistake found by these checks leaves the store
// untouched. The listing commands fetch their records through enumerate, and submit sends its
// files one after another through a single open spooler handle. Helpers hand their exit status
// back instead of ending the process, so that main reaches CalyxSplClose after a failed command
// too.
const char kUsage[] =
    "usage: vxspl [--root DIR] COMMAND\n"
    "commands:\n"
    "  queues                      list the queues\n"
    "  printers                    list the print devices\n"
    "  drivers                     list the printer drivers\n"
    "  ports                       list the ports\n"
    "  jobs QUEUE                  list the jobs of a queue\n"
    "  submit QUEUE FILE... [--doc NAME] [--user NAME] [--hold]\n"
    "                              spool each file as a new job; prints their ids\n"
    "  hold QUEUE JOB              hold a job\n"
    "  release QUEUE JOB           release a held job\n"
    "  reset                       lay the factory defaults again\n"
    "  print [QUEUE] [--every MS]  send the jobs that can print to their printers' ports;\n"
    "                              with --every, again every MS milliseconds until stopped\n";

// The printer-side commands (printer, bidi-answer) come from the Prt part
// of the spooler, with their own usage lines.
void printUsage(FILE *f) {
    fputs(kUsage, f);
    fputs(CalyxPrtToolUsage(), f);
    fputs(CalyxLptToolUsage(), f);
    fputs(CalyxIppToolUsage(), f);
    fputs("The root defaults to $XDG_DATA_HOME/prnprobe/root, else ~/.local/share/prnprobe/root.\n", f);
}

// Answers the exit status for a bad command line, so that main can return the call directly.
int usage() {
    printUsage(stderr);
    return 2;
}

// The usage lines of one command (with their continuation lines), from the
// whole usage text; false when the text has none for it.
bool commandUsage(const std::string &cmd, std::string &out) {
    // The same four texts printUsage writes, joined so that a command of any part can be found by
    // one search.
    std::string all = std::string(kUsage) + CalyxPrtToolUsage() + CalyxLptToolUsage() + CalyxIppToolUsage();
    bool inside = false;
    size_t start = 0;
    // Goes through the text line by line; a last line without a newline is still taken, since
    // start then moves to the end of the text and stops the loop.
    while (start < all.size()) {
        size_t nl = all.find('\n', start);
        std::string line = all.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        start = nl == std::string::npos ? all.size() : nl + 1;
        // A command's line starts with exactly two blanks, its name, and then a blank or the end
        // of the line. The blank after the name keeps "print" from matching "  printers". Lines
        // starting with three blanks leave the state as it is, so the "with --every" line stays
        // with print, while the next command's line ends the block. Usage texts of the other parts
        // must keep this layout to be found.
        if (line.rfind("  " + cmd + " ", 0) == 0 || line == "  " + cmd)
            inside = true;
        else if (line.rfind("   ", 0) != 0)
            inside = false;
        if (inside)
            out += line + "\n";
    }
    // Lines are appended to out and it is never cleared here, so the answer is right only when the
    // caller passes an empty string.
    return !out.empty();
}

// A bad command line: which argument is wrong and why, then the usage of
// the command (or the whole usage when the command is unknown).
int badArg(const std::string &cmd, const std::string &why) {
    // An empty cmd means the mistake belongs to no known command, such as a bad --root; the
    // message then names only the program.
    if (cmd.empty())
        fprintf(stderr, "vxspl: %s\n", why.c_str());
    else
        fprintf(stderr, "vxspl: %s: %s\n", cmd.c_str(), why.c_str());
    std::string lines;
    // The first line collected starts with the two blanks commandUsage matched on, so skipping two
    // characters puts the command name right behind the prefix.
    if (!cmd.empty() && commandUsage(cmd, lines))
        fprintf(stderr, "usage: vxspl [--root DIR] %s", lines.c_str() + 2);
    else
        fprintf(stderr, "usage: vxspl [--root DIR] COMMAND   (vxspl --help lists the commands)\n");
    return 2;
}

#ifndef PRNPROBE_VERSION
// Used only when the build does not define the version itself.
#define PRNPROBE_VERSION "0"
#endif

// Reports a refused call and answers exit status 1, so callers can return it directly. A code
// missing from the switch is still reported, by its number alone.
int failed(const char *call, APIRET rc) {
    const char *what = "";
    switch (rc) {
    case NERR_QNotFound: what = " (queue not found)"; break;
    case NERR_JobNotFound: what = " (job not found)"; break;
    case NERR_DestNotFound: what = " (print device not found)"; break;
    case NERR_JobInvalidOp: what = " (not possible for this job)"; break;
    case NERR_SpoolerNotRunning: what = " (the spooler's store cannot be reached)"; break;
    case ERROR_INVALID_PARAMETER: what = " (bad parameter)"; break;
    case ERROR_DISK_FULL: what = " (the disk is full)"; break;
    case ERROR_ACCESS_DENIED: what = " (the spool folder or the store is read-only)"; break;
    case ERROR_BUSY: what = " (another process holds the store's write lock too long)"; break;
    case ERROR_FILE_NOT_FOUND: what = " (the job's spool file is gone)"; break;
    case NERR_QFull: what = " (the queue is full)"; break;
    default: break;
    }
    fprintf(stderr, "vxspl: %s failed, rc = %lu%s\n", call, static_cast<unsigned long>(rc), what);
    // Only codes that concern the store itself get the noted cause. The note stays until a later
    // store failure replaces it, so with a code such as NERR_QNotFound it could describe something
    // unrelated.
    if (rc == NERR_SpoolerNotRunning || rc == ERROR_DISK_FULL || rc == ERROR_ACCESS_DENIED || rc == ERROR_BUSY) {
        char why[1024];
        // The answer is the full length of the note, even when the buffer held only part of it, so
        // it serves here just to tell whether there is a note.
        if (CalyxSplLastError(why, sizeof why) > 0)
            fprintf(stderr, "vxspl: %s\n", why);
    }
    return 1;
}

// A null string becomes "-", which keeps the cell visible in its column and keeps a null pointer
// out of the std::string cells.
const char *text(PCSZ p) { return p != nullptr ? p : "-"; }

// A table whose columns take the width of their longest cell (at least
// the width given), so that long names keep the columns aligned.  A
// negative width right-aligns the column; the last column is not padded.
void printTable(const std::vector<int> &widths, const std::vector<std::vector<std::string>> &rows) {
    // Widths are settled over all rows before anything is printed, so one long name in the last
    // row widens its column from the header on. The sign of a width only gives the alignment and
    // is dropped here.
    std::vector<size_t> w(widths.size());
    for (size_t c = 0; c < widths.size(); ++c)
        w[c] = static_cast<size_t>(widths[c] < 0 ? -widths[c] : widths[c]);
    for (const auto &r : rows)
        for (size_t c = 0; c < r.size() && c < w.size(); ++c)
            w[c] = std::max(w[c], r[c].size());
    // A row may have no more cells than there are widths, because this pass reads w[c] and
    // widths[c] without checking the index.
    for (const auto &r : rows) {
        std::string line;
        for (size_t c = 0; c < r.size(); ++c) {
            if (c > 0)
                line += ' ';
            bool last = c + 1 == r.size();
            // The comparison guards the unsigned subtraction. With a width of -5 and no longer
            // cell, "12" gets three blanks in front and the header "JOBS" gets one.
            size_t pad = w[c] > r[c].size() ? w[c] - r[c].size() : 0;
            if (widths[c] < 0)
                line += std::string(pad, ' ') + r[c];
            else
                line += r[c] + (last ? std::string() : std::string(pad, ' '));
        }
        printf("%s\n", line.c_str());
    }
}

// Runs an enumeration with the size it asks for.
template <class F> APIRET enumerate(std::vector<unsigned char> &buf, ULONG &count, F &&call) {
    // Works in two calls: the first passes no buffer and only learns the size, the second fills a
    // buffer of that size. The records are then read in place, so buf has to outlive every use of
    // them.
    ULONG total = 0, needed = 0;
    count = 0;
    APIRET rc = call(nullptr, 0, &count, &total, &needed);
    // With no buffer given, the two codes for too little room are the expected answer and not a
    // failure; other codes end the enumeration.
    if (rc != NO_ERROR && rc != NERR_BufTooSmall && rc != ERROR_MORE_DATA)
        return rc;
    // Nothing to fetch: buf stays as the caller passed it and the second call is left out.
    if (needed == 0)
        return NO_ERROR;
    buf.assign(needed, 0);
    // The code of this call goes back as it is, without another try, so callers must check it
    // before they read the records.
    return call(buf.data(), needed, &count, &total, &needed);
}

// Reads a whole decimal number from 0 to 4294967295 and leaves job alone when it answers false.
// The print command uses it for its interval as well.
bool parseJob(const char *s, ULONG &job) {
    char *end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an old value would make
    // a good number look bad.
    errno = 0;
    unsigned long v = strtoul(s, &end, 10);
    // Each test stops a different input: end == s an empty word, *end a tail as in "12x", errno
    // and the limit a number such as 4294967296. The minus sign needs its own test, because
    // strtoul accepts it and answers the negated value as unsigned.
    if (end == s || *end != '\0' || errno != 0 || v > 0xFFFFFFFFul || s[0] == '-')
        return false;
    job = static_cast<ULONG>(v);
    return true;
}

// Only the bits under PRJ_QSTATUS are looked at, so other flags set in the status do not change
// the word shown.
const char *jobState(USHORT fs) {
    switch (fs & PRJ_QSTATUS) {
    case PRJ_QS_PAUSED: return "held";
    case PRJ_QS_SPOOLING: return "spooling";
    case PRJ_QS_PRINTING: return "printing";
    default: return "queued";
    }
}

int cmdQueues() {
    std::vector<unsigned char> buf;
    ULONG n = 0;
    APIRET rc = enumerate(buf, n, [](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG need) {
        return SplEnumQueue(nullptr, 3, p, cb, r, t, need, nullptr);
    });
    if (rc != NO_ERROR)
        return failed("SplEnumQueue", rc);
    std::vector<std::vector<std::string>> rows{{"QUEUE", "STATUS", "JOBS", "PRINTERS", "DRIVER", "COMMENT"}};
    const PRQINFO3 *q = reinterpret_cast<const PRQINFO3 *>(buf.data());
    // Only PRQ_PAUSED is singled out as held; a queue in another state is listed as ready.
    for (ULONG i = 0; i < n; ++i)
        rows.push_back({text(q[i].pszName), (q[i].fsStatus & PRQ_STATUS_MASK) == PRQ_PAUSED ? "held" : "ready",
                        std::to_string(q[i].cJobs), text(q[i].pszPrinters), text(q[i].pszDriverName),
                        text(q[i].pszComment)});
    printTable({12, 6, -5, 20, 28, 0}, rows);
    return 0;
}

int cmdPrinters() {
    std::vector<unsigned char> buf;
    ULONG n = 0;
    APIRET rc = enumerate(buf, n, [](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG need) {
        return SplEnumDevice(nullptr, 3, p, cb, r, t, need, nullptr);
    });
    if (rc != NO_ERROR)
        return failed("SplEnumDevice", rc);
    std::vector<std::vector<std::string>> rows{{"PRINTER", "PORT", "STATUS", "DRIVERS", "COMMENT"}};
    const PRDINFO3 *d = reinterpret_cast<const PRDINFO3 *>(buf.data());
    for (ULONG i = 0; i < n; ++i)
        rows.push_back({text(d[i].pszPrinterName), text(d[i].pszLogAddr),
                        (d[i].fsStatus & PRD_STATUS_MASK) == PRD_PAUSED ? "paused" : "ready", text(d[i].pszDrivers),
                        text(d[i].pszComment)});
    printTable({10, 8, 7, 28, 0}, rows);
    return 0;
}

int cmdDrivers() {
    std::vector<unsigned char> buf;
    ULONG n = 0;
    APIRET rc = enumerate(buf, n, [](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG need) {
        return SplEnumDriver(nullptr, 0, p, cb, r, t, need, nullptr);
    });
    if (rc != NO_ERROR)
        return failed("SplEnumDriver", rc);
    printf("DRIVER\n");
    // At this level the buffer is an array of fixed fields of DRIVNLEN + 1 bytes, not of
    // structures, so the step is computed by hand. The precision stops the output at DRIVNLEN
    // characters even if a field is filled to its end.
    for (ULONG i = 0; i < n; ++i)
        printf("%.*s\n", DRIVNLEN, reinterpret_cast<const char *>(buf.data()) + i * (DRIVNLEN + 1));
    return 0;
}

int cmdPorts() {
    std::vector<unsigned char> buf;
    ULONG n = 0;
    APIRET rc = enumerate(buf, n, [](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG need) {
        return SplEnumPort(nullptr, 1, p, cb, r, t, need, nullptr);
    });
    if (rc != NO_ERROR)
        return failed("SplEnumPort", rc);
    std::vector<std::vector<std::string>> rows{{"PORT", "DRIVER", "PATH", "URI"}};
    const PRPORTINFO1 *p = reinterpret_cast<const PRPORTINFO1 *>(buf.data());
    for (ULONG i = 0; i < n; ++i) {
        // The URI of a port whose driver keeps one (an IPP port).
        char uri[1024] = {0};
        // The answer of the call is not looked at: uri starts out zeroed, so a port for which
        // nothing is written shows "-".
        CalyxPortUri(p[i].pszPortName, p[i].pszPortDriverPathName, uri, sizeof uri);
        rows.push_back({text(p[i].pszPortName), text(p[i].pszPortDriverName), text(p[i].pszPortDriverPathName),
                        uri[0] != '\0' ? uri : "-"});
    }
    printTable({8, 10, 28, 0}, rows);
    return 0;
}

int cmdJobs(const char *queue) {
    std::vector<unsigned char> buf;
    ULONG n = 0;
    // The queue name is captured because enumerate passes only the buffer arguments to the call it
    // makes twice.
    APIRET rc = enumerate(buf, n, [queue](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG need) {
        return SplEnumJob(nullptr, queue, 2, p, cb, r, t, need, nullptr);
    });
    if (rc != NO_ERROR)
        return failed("SplEnumJob", rc);
    std::vector<std::vector<std::string>> rows{{"JOB", "POS", "STATUS", "SIZE", "USER", "DOCUMENT"}};
    const PRJINFO2 *j = reinterpret_cast<const PRJINFO2 *>(buf.data());
    for (ULONG i = 0; i < n; ++i)
        rows.push_back({std::to_string(j[i].uJobId), std::to_string(j[i].uPosition), jobState(j[i].fsStatus),
                        std::to_string(static_cast<unsigned long>(j[i].ulSize)), text(j[i].pszUserName),
                        text(j[i].pszDocument)});
    printTable({-5, -4, 8, -10, 16, 0}, rows);
    return 0;
}

// Why a document could not be spooled, from what the failed call left:
// the store's own account first (its code and cause), else the system's.
void spoolFailure(const std::string &file, const char *step, int err) {
    char cause[512] = "";
    // Has to be asked before anything else calls the spooler, since it tells of the last problem.
    // The caller saves errno and passes it as err for the same reason.
    APIRET why = CalyxSplLastProblem(cause, sizeof cause);
    const char *f = file.c_str();
    const char *lead = "vxspl: %s: the job could not be spooled (%s): ";
    fprintf(stderr, lead, f, step);
    // PMERR_SPL_QUEUE_FULL covers two cases, told apart by the word "identifiers" in the cause.
    // This test must stay ahead of the general queue-full branch below, and the word must stay in
    // the store's text, or running out of job ids would be reported as a full queue.
    if (why == PMERR_SPL_QUEUE_FULL && strstr(cause, "identifiers") != nullptr)
        fprintf(stderr, "no job id is free (all 65535 are taken), rc = %lu\n", static_cast<unsigned long>(why));
    else if (why == ERROR_DISK_FULL || err == ENOSPC || err == EDQUOT)
        fprintf(stderr, "the disk of the spool folder is full, rc = %lu\n", static_cast<unsigned long>(ERROR_DISK_FULL));
    else if (why == ERROR_BUSY)
        fprintf(stderr, "%s, rc = %lu\n", cause, static_cast<unsigned long>(why));
    else if (why == ERROR_ACCESS_DENIED || err == EACCES || err == EROFS || err == EPERM)
        fprintf(stderr, "the spool folder cannot be written: %s\n", strerror(err != 0 ? err : EACCES));
    else if (err == EFBIG)
        fprintf(stderr, "the file is larger than the queue takes\n");
    else if (why == PMERR_SPL_QUEUE_FULL || why == NERR_QFull)
        fprintf(stderr, "the queue holds as many jobs as it takes, rc = %lu\n", static_cast<unsigned long>(why));
    else if (why != NO_ERROR && cause[0] != '\0')
        fprintf(stderr, "%s, rc = %lu\n", cause, static_cast<unsigned long>(why));
    else
        fprintf(stderr, "the spooler refused it\n");
    char note[1024];
    if (CalyxSplLastError(note, sizeof note) > 0)
        fprintf(stderr, "vxspl: %s\n", note);
}

// One file as one job on the open handle h: 0, 1 (this file failed) or 2
// (a bad document name).
int submitOne(HSPL h, const char *file, const std::string &doc) {
    // O_NONBLOCK keeps the open from waiting forever on a named pipe that has no writer.
    int fd = open(file, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        fprintf(stderr, "vxspl: cannot read %s: %s\n", file, strerror(errno));
        return 1;
    }
    struct stat st;
    // Opening a folder for reading succeeds, so it has to be caught here, before a job is started
    // for it.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        fprintf(stderr, "vxspl: cannot submit %s: it is a directory, not a file\n", file);
        close(fd);
        return 1;
    }
    // Once the file is open, reads should wait for data again; left non-blocking, a pipe whose
    // writer is slow would fail with EAGAIN and lose the job.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string name = doc;
    // Without --doc the document is named after the last part of the path: "/tmp/a.txt" becomes
    // "a.txt".
    if (name.empty()) {
        const char *slash = strrchr(file, '/');
        name = slash != nullptr ? slash + 1 : file;
    }
    // main has checked a name given with --doc, but a name taken from the path is first measured
    // here.
    if (name.size() > SPL_TEXT_MAX) {
        fprintf(stderr, "vxspl: submit: the document name is %zu characters; it may have at most %d\n", name.size(),
                SPL_TEXT_MAX);
        close(fd);
        SplQmAbortDoc(h);
        return 2;
    }
    // Cleared so that a failure which sets no errno is not blamed on an earlier, unrelated one.
    errno = 0;
    if (SplQmStartDoc(h, name.c_str()) == FALSE) {
        // Saved before close and SplQmAbortDoc, either of which may change errno.
        int err = errno;
        close(fd);
        SplQmAbortDoc(h);
        spoolFailure(file, "starting the document", err);
        return 1;
    }
    char chunk[65536];
    ssize_t n;
    // A read of 0 is the end of the file. A read broken off by a signal is tried again; another
    // read error aborts the document, so a half-read file does not become a job.
    while ((n = read(fd, chunk, sizeof chunk)) != 0) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            fprintf(stderr, "vxspl: cannot read %s: %s\n", file, strerror(err));
            close(fd);
            SplQmAbortDoc(h);
            return 1;
        }
        errno = 0;
        if (SplQmWrite(h, static_cast<LONG>(n), chunk) == FALSE) {
            // A refused write that left no errno is passed on as EFBIG, which spoolFailure words
            // as a file larger than the queue takes, unless the store's own account gives a cause
            // it tests earlier.
            int err = errno == 0 ? EFBIG : errno;
            close(fd);
            SplQmAbortDoc(h);
            spoolFailure(file, "writing the document", err);
            return 1;
        }
    }
    close(fd);
    errno = 0;
    // The job's identifier, with 0 standing for failure.
    ULONG job = SplQmEndDoc(h);
    if (job == 0) {
        int err = errno;
        SplQmAbortDoc(h);
        spoolFailure(file, "ending the document", err);
        return 1;
    }
    printf("%lu\n", static_cast<unsigned long>(job));
    // Flushed after each job, so that a program reading through a pipe sees the id while later
    // files are still being spooled.
    fflush(stdout);
    return 0;
}

// One job per file, in order, each identifier on a line of its own; a file
// that cannot be read or spooled is told and the others still go.  Exit
// status 1 when any failed (2 when a document name was too long).
int cmdSubmit(const char *queue, const std::vector<std::string> &files, const std::string &doc,
              const std::string &user, bool hold) {
    // Ask for the queue first, so that an unknown one exits with its code.
    ULONG needed = 0;
    // No buffer is passed, so NERR_BufTooSmall is a good answer too: it shows that the queue was
    // found.
    APIRET rc = SplQueryQueue(nullptr, queue, 0, nullptr, 0, &needed);
    if (rc != NERR_BufTooSmall && rc != NO_ERROR)
        return failed("SplQueryQueue", rc);
    // Builds the blank-separated parameters, for example "USER=ann HOLD", or "HOLD" alone. A blank
    // inside the user name would split it in two, which is why main refuses one.
    std::string parms;
    if (!user.empty())
        parms = "USER=" + user;
    if (hold)
        parms += parms.empty() ? "HOLD" : " HOLD";
    // The structure takes writable pointers, so the texts are copied into local strings. They must
    // live, unchanged, for as long as the structure is used.
    std::string address = queue, datatype = SPL_DEFAULT_DATATYPE;
    DEVOPENSTRUC dop{};
    dop.pszLogAddress = address.data();
    dop.pszDataType = datatype.data();
    dop.pszSpoolerParams = parms.data();
    HSPL h = SplQmOpen("*", 9, reinterpret_cast<PQMOPENDATA>(&dop));
    if (h == NULLHANDLE)
        return failed("SplQmOpen", NERR_QNotFound);
    // Keeps the worst result: one name that is too long gives 2 even if other files gave 0 or 1,
    // and the remaining files are still tried.
    int status = 0;
    for (const std::string &f : files)
        status = std::max(status, submitOne(h, f.c_str(), doc));
    SplQmClose(h);
    return status;
}

// A variable that is set but empty counts as unset. With neither XDG_DATA_HOME nor HOME the root
// falls under the current folder.
std::string defaultRoot() {
    const char *xdg = getenv("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg != '\0')
        return std::string(xdg) + "/prnprobe/root";
    const char *home = getenv("HOME");
    return std::string(home != nullptr && *home != '\0' ? home : ".") + "/.local/share/prnprobe/root";
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // --help and --version answer at once, wherever they stand: --help
    // after a command gives that command's usage.
    for (size_t i = 0; i < args.size(); ++i) {
        // This pass looks at every word before the command is parsed, so --version or --help wins
        // even where it stands as the value of another option.
        if (args[i] == "--version") {
            printf("vxspl %s\n", PRNPROBE_VERSION);
            return 0;
        }
        if (args[i] == "--help" || args[i] == "-h") {
            std::string cmd;
            // Finds the command as the first word before --help that is neither --root nor its
            // folder: in "--root /x submit --help" the word /x is skipped and submit is taken.
            for (size_t j = 0; j < i; ++j) {
                if (args[j] == "--root") {
                    ++j;
                    continue;
                }
                if (args[j].rfind("--root=", 0) == 0)
                    continue;
                cmd = args[j];
                break;
            }
            std::string lines;
            if (!cmd.empty() && commandUsage(cmd, lines)) {
                printf("usage: vxspl [--root DIR] %s", lines.c_str() + 2);
                return 0;
            }
            printUsage(stdout);
            return 0;
        }
    }
    std::string root;
    // --root is recognized only as the first argument. Its words are erased so that args[0] is the
    // command from here on.
    if (!args.empty() && args[0] == "--root") {
        if (args.size() < 2 || args[1].empty())
            return badArg("", "--root needs a folder");
        root = args[1];
        args.erase(args.begin(), args.begin() + 2);
    } else if (!args.empty() && args[0].rfind("--root=", 0) == 0) {
        root = args[0].substr(7);
        if (root.empty())
            return badArg("", "--root needs a folder");
        args.erase(args.begin());
    }
    if (args.empty())
        return usage();
    if (args[0].rfind("-", 0) == 0 && args[0] != "--help" && args[0] != "-h")
        return badArg("", "unknown option '" + args[0] + "'");
    if (args[0] == "--help" || args[0] == "-h") {
        printUsage(stdout);
        return 0;
    }
    if (root.empty())
        root = defaultRoot();
    // n counts the command word itself, so "jobs QUEUE" has n == 2 and "hold QUEUE JOB" has n ==
    // 3.
    const std::string cmd = args[0];
    const size_t n = args.size();

    // Check the command line before the store is touched.
    std::string doc, user;
    std::vector<std::string> files;
    bool hold = false;
    ULONG job = 0;
    ULONG every = 0;
    std::string printQueue;
    if (cmd == "queues" || cmd == "printers" || cmd == "drivers" || cmd == "ports" || cmd == "reset") {
        if (n != 1)
            return badArg(cmd, "takes no argument ('" + args[1] + "' is one too many)");
    } else if (cmd == "jobs") {
        if (n != 2)
            return badArg(cmd, n < 2 ? "needs a queue name" : "takes one queue name ('" + args[2] + "' is one too many)");
    } else if (cmd == "hold" || cmd == "release") {
        if (n < 3)
            return badArg(cmd, "needs a queue name and a job id");
        if (n > 3)
            return badArg(cmd, "takes a queue name and a job id ('" + args[3] + "' is one too many)");
        if (!parseJob(args[2].c_str(), job))
            return badArg(cmd, "'" + args[2] + "' is not a job id (a number from 0 to 4294967295)");
    } else if (cmd == "submit") {
        if (n < 3)
            return badArg(cmd, "needs a queue name and a file");
        // The word after the queue is taken as a file whatever it looks like; options are
        // recognized from the following word on.
        files.push_back(args[2]);
        for (size_t i = 3; i < n; ++i) {
            if (args[i] == "--hold") {
                hold = true;
            } else if (args[i] == "--doc" || args[i] == "--user") {
                if (i + 1 >= n)
                    return badArg(cmd, args[i] + " needs a value");
                (args[i] == "--doc" ? doc : user) = args[i + 1];
                // Steps onto the value, so the checks below find the option's name at args[i - 1].
                ++i;
                // The job's user field takes 32 characters, one word (the
                // spooler's parameters are blank-separated): a longer or
                // blank-holding name is refused rather than cut.
                if (args[i - 1] == "--user" && user.size() > 32)
                    return badArg(cmd, "the user name is " + std::to_string(user.size()) +
                                           " characters; a job's user field takes at most 32");
                // An empty user is refused here because cmdSubmit reads an empty string as no user
                // given. An empty --doc passes, and the file's own name is used then.
                if (args[i - 1] == "--user" && (user.empty() || user.find_first_of(" \t") != std::string::npos))
                    return badArg(cmd, "the user name must be one word, without blanks");
                if (args[i - 1] == "--doc" && doc.size() > SPL_TEXT_MAX)
                    return badArg(cmd, "the document name is " + std::to_string(doc.size()) +
                                           " characters; it may have at most " + std::to_string(SPL_TEXT_MAX));
            } else if (args[i].rfind("-", 0) == 0) {
                return badArg(cmd, "unknown option '" + args[i] + "'");
            } else {
                files.push_back(args[i]);
            }
        }
    } else if (cmd == "printer" || cmd == "bidi-answer") {
        // checked by the Prt part
    } else if (cmd == "print") {
        for (size_t i = 1; i < n; ++i) {
            if (args[i] == "--every") {
                if (i + 1 >= n)
                    return badArg(cmd, "--every needs a number of milliseconds");
                // Zero is refused because every == 0 means a single pass.
                if (!parseJob(args[i + 1].c_str(), every) || every == 0)
                    return badArg(cmd, "--every: '" + args[i + 1] + "' is not a number from 1 to 4294967295");
                ++i;
            } else if (args[i].rfind("-", 0) == 0) {
                return badArg(cmd, "unknown option '" + args[i] + "'");
            } else if (printQueue.empty()) {
                printQueue = args[i];
            } else {
                return badArg(cmd, "'" + args[i] + "' is one argument too many");
            }
        }
    } else if (cmd == "lpt") {
        if (n < 2)
            return badArg(cmd, "needs a port (LPT1 to LPT3)");
        if (n > 2 && args[2] != "set")
            return badArg(cmd, "unknown word '" + args[2] + "' (only set KEY VALUE may follow the port)");
        // "lpt PORT" makes two words and "lpt PORT set KEY VALUE" makes five; no other count is a
        // complete command.
        if (n != 2 && n != 5)
            return badArg(cmd, "set takes a KEY and a VALUE");
    } else if (cmd == "ipp") {
        if (n < 2 || (args[1] != "add" && args[1] != "list"))
            return badArg(cmd, "needs add PORT URI or list");
    } else {
        return badArg("", "unknown command '" + cmd + "'");
    }

    // Comes before the first spooler call, because the store opens for whatever host root is
    // current.
    APIRET rc = CalyxSetHostRoot(root.c_str());
    if (rc != NO_ERROR) {
        // Saved first, since the output below could change it. The code decides the wording where
        // it is clear enough; otherwise errno does.
        int err = errno;
        fprintf(stderr, "vxspl: cannot use %s as the host root: %s (rc = %lu)\n", root.c_str(),
                rc == ERROR_ACCESS_DENIED          ? "it is not writable"
                : rc == ERROR_PATH_NOT_FOUND && err == ENOTDIR ? "a file stands where a folder should be"
                : err != 0                          ? strerror(err)
                                                    : "it cannot be created",
                static_cast<unsigned long>(rc));
        return 1;
    }
    // SIGINT and SIGTERM (vxspl print --every runs until stopped) close the
    // store on the way out.
    CalyxCatchEndSignals();
    int status = 0;
    if (cmd == "printer" || cmd == "bidi-answer") {
        // Builds an argv-style array: the command word first, a null pointer last and not counted.
        // The pointers lead into args, which must not change while the tool runs.
        std::vector<char *> words;
        for (auto &w : args)
            words.push_back(w.data());
        words.push_back(nullptr);
        status = CalyxPrtTool(static_cast<int>(args.size()), words.data());
    } else if (cmd == "lpt") {
        std::vector<char *> words;
        for (auto &w : args)
            words.push_back(w.data());
        words.push_back(nullptr);
        status = CalyxLptTool(static_cast<int>(args.size()), words.data());
    } else if (cmd == "ipp") {
        std::vector<char *> words;
        for (auto &w : args)
            words.push_back(w.data());
        words.push_back(nullptr);
        status = CalyxIppTool(static_cast<int>(args.size()), words.data());
    } else if (cmd == "queues") {
        status = cmdQueues();
    } else if (cmd == "printers") {
        status = cmdPrinters();
    } else if (cmd == "drivers") {
        status = cmdDrivers();
    } else if (cmd == "ports") {
        status = cmdPorts();
    } else if (cmd == "jobs") {
        status = cmdJobs(args[1].c_str());
    } else if (cmd == "submit") {
        status = cmdSubmit(args[1].c_str(), files, doc, user, hold);
    } else if (cmd == "hold" || cmd == "release") {
        rc = cmd == "hold" ? SplHoldJob(nullptr, args[1].c_str(), job) : SplReleaseJob(nullptr, args[1].c_str(), job);
        status = rc == NO_ERROR ? 0 : failed(cmd == "hold" ? "SplHoldJob" : "SplReleaseJob", rc);
        if (status == 0)
            printf("job %lu %s\n", static_cast<unsigned long>(job), cmd == "hold" ? "held" : "released");
    } else if (cmd == "print") {
        // A pass; with --every, a pass every so often, as a daemon would.
        for (;;) {
            ULONG printed = 0;
            // A null name stands for no queue given on the command line.
            rc = CalyxSplPrintPass(printQueue.empty() ? nullptr : printQueue.c_str(), &printed);
            status = rc == NO_ERROR ? 0 : failed("CalyxSplPrintPass", rc);
            // A single pass reports its count even when it is 0; with --every, passes that printed
            // nothing stay silent.
            if (status == 0 && (every == 0 || printed != 0)) {
                printf("%lu printed\n", static_cast<unsigned long>(printed));
                fflush(stdout);
            }
            // A failed pass ends the loop even with --every, and its status becomes the exit
            // status.
            if (every == 0 || status != 0)
                break;
            usleep(static_cast<useconds_t>(every) * 1000);
        }
    } else if (cmd == "reset") {
        rc = CalyxSplReset();
        status = rc == NO_ERROR ? 0 : failed("CalyxSplReset", rc);
        if (status == 0)
            printf("factory defaults laid\n");
    }
    // Reached by failed commands as well. The returns above this point happen before a command has
    // run.
    CalyxSplClose();
    return status;
}
