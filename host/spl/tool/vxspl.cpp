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
//
// Tables go to standard output; submit prints each new job's identifier
// alone on one line, in the order of the files.  Bad arguments print the usage and exit 2; a call the
// spooler refuses (an unknown queue or job among them) prints the call and
// its code on standard error and exits 1.
#include <calyx/kernel.h>
#include <calyx/spl.h>

#include "../bidi_route.h"
#include "../lpt_tool.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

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
    fputs("The root defaults to $XDG_DATA_HOME/prnprobe/root, else ~/.local/share/prnprobe/root.\n", f);
}

int usage() {
    printUsage(stderr);
    return 2;
}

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
    return 1;
}

const char *text(PCSZ p) { return p != nullptr ? p : "-"; }

// Runs an enumeration with the size it asks for.
template <class F> APIRET enumerate(std::vector<unsigned char> &buf, ULONG &count, F &&call) {
    ULONG total = 0, needed = 0;
    count = 0;
    APIRET rc = call(nullptr, 0, &count, &total, &needed);
    if (rc != NO_ERROR && rc != NERR_BufTooSmall && rc != ERROR_MORE_DATA)
        return rc;
    if (needed == 0)
        return NO_ERROR;
    buf.assign(needed, 0);
    return call(buf.data(), needed, &count, &total, &needed);
}

bool parseJob(const char *s, ULONG &job) {
    char *end = nullptr;
    errno = 0;
    unsigned long v = strtoul(s, &end, 10);
    if (end == s || *end != '\0' || errno != 0 || v > 0xFFFFFFFFul || s[0] == '-')
        return false;
    job = static_cast<ULONG>(v);
    return true;
}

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
    printf("%-12s %-6s %5s %-20s %-28s %s\n", "QUEUE", "STATUS", "JOBS", "PRINTERS", "DRIVER", "COMMENT");
    const PRQINFO3 *q = reinterpret_cast<const PRQINFO3 *>(buf.data());
    for (ULONG i = 0; i < n; ++i)
        printf("%-12s %-6s %5u %-20s %-28s %s\n", text(q[i].pszName),
               (q[i].fsStatus & PRQ_STATUS_MASK) == PRQ_PAUSED ? "held" : "ready", q[i].cJobs, text(q[i].pszPrinters),
               text(q[i].pszDriverName), text(q[i].pszComment));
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
    printf("%-10s %-8s %-7s %-28s %s\n", "PRINTER", "PORT", "STATUS", "DRIVERS", "COMMENT");
    const PRDINFO3 *d = reinterpret_cast<const PRDINFO3 *>(buf.data());
    for (ULONG i = 0; i < n; ++i)
        printf("%-10s %-8s %-7s %-28s %s\n", text(d[i].pszPrinterName), text(d[i].pszLogAddr),
               (d[i].fsStatus & PRD_STATUS_MASK) == PRD_PAUSED ? "paused" : "ready", text(d[i].pszDrivers),
               text(d[i].pszComment));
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
    printf("%-8s %-10s %s\n", "PORT", "DRIVER", "PATH");
    const PRPORTINFO1 *p = reinterpret_cast<const PRPORTINFO1 *>(buf.data());
    for (ULONG i = 0; i < n; ++i)
        printf("%-8s %-10s %s\n", text(p[i].pszPortName), text(p[i].pszPortDriverName),
               text(p[i].pszPortDriverPathName));
    return 0;
}

int cmdJobs(const char *queue) {
    std::vector<unsigned char> buf;
    ULONG n = 0;
    APIRET rc = enumerate(buf, n, [queue](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG need) {
        return SplEnumJob(nullptr, queue, 2, p, cb, r, t, need, nullptr);
    });
    if (rc != NO_ERROR)
        return failed("SplEnumJob", rc);
    printf("%5s %4s %-8s %10s %-16s %s\n", "JOB", "POS", "STATUS", "SIZE", "USER", "DOCUMENT");
    const PRJINFO2 *j = reinterpret_cast<const PRJINFO2 *>(buf.data());
    for (ULONG i = 0; i < n; ++i)
        printf("%5u %4u %-8s %10lu %-16s %s\n", j[i].uJobId, j[i].uPosition, jobState(j[i].fsStatus),
               static_cast<unsigned long>(j[i].ulSize), text(j[i].pszUserName), text(j[i].pszDocument));
    return 0;
}

// Why the spooler refused the last document, for the message.
void tellProblem(const std::string &file) {
    char cause[512] = "";
    APIRET why = CalyxSplLastProblem(cause, sizeof cause);
    if (why != NO_ERROR && cause[0] != '\0')
        fprintf(stderr, "vxspl: %s could not be spooled, rc = %lu (%s)\n", file.c_str(),
                static_cast<unsigned long>(why), cause);
    else
        fprintf(stderr, "vxspl: %s could not be spooled\n", file.c_str());
}

// One job per file, in order, each identifier on a line of its own; a file
// that cannot be read or spooled is told and the others still go.  Exit
// status 1 when any failed.
int cmdSubmit(const char *queue, const std::vector<std::string> &files, const std::string &doc,
              const std::string &user, bool hold) {
    // Ask for the queue first, so that an unknown one exits with its code.
    ULONG needed = 0;
    APIRET rc = SplQueryQueue(nullptr, queue, 0, nullptr, 0, &needed);
    if (rc != NERR_BufTooSmall && rc != NO_ERROR)
        return failed("SplQueryQueue", rc);
    std::string parms;
    if (!user.empty())
        parms = "USER=" + user;
    if (hold)
        parms += parms.empty() ? "HOLD" : " HOLD";
    std::string address = queue, datatype = SPL_DEFAULT_DATATYPE;
    DEVOPENSTRUC dop{};
    dop.pszLogAddress = address.data();
    dop.pszDataType = datatype.data();
    dop.pszSpoolerParams = parms.data();
    HSPL h = SplQmOpen("*", 9, reinterpret_cast<PQMOPENDATA>(&dop));
    if (h == NULLHANDLE)
        return failed("SplQmOpen", NERR_QNotFound);
    int status = 0;
    static char chunk[65536];
    for (const std::string &file : files) {
        int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            fprintf(stderr, "vxspl: cannot read %s: %s\n", file.c_str(), strerror(errno));
            status = 1;
            continue;
        }
        std::string name = doc;
        if (name.empty()) {
            size_t slash = file.rfind('/');
            name = slash != std::string::npos ? file.substr(slash + 1) : file;
        }
        bool ok = SplQmStartDoc(h, name.c_str()) != FALSE;
        bool readFailed = false;
        ssize_t n;
        while (ok && (n = read(fd, chunk, sizeof chunk)) != 0) {
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fprintf(stderr, "vxspl: cannot read %s: %s\n", file.c_str(), strerror(errno));
                ok = false;
                readFailed = true;
                break;
            }
            ok = SplQmWrite(h, static_cast<LONG>(n), chunk) != FALSE;
        }
        close(fd);
        ULONG job = ok ? SplQmEndDoc(h) : 0;
        if (job == 0) {
            if (!readFailed)
                tellProblem(file);
            SplQmAbortDoc(h);
            status = 1;
            continue;
        }
        printf("%lu\n", static_cast<unsigned long>(job));
        fflush(stdout);
    }
    SplQmClose(h);
    return status;
}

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
    std::string root;
    if (!args.empty() && args[0] == "--root") {
        if (args.size() < 2 || args[1].empty())
            return usage();
        root = args[1];
        args.erase(args.begin(), args.begin() + 2);
    } else if (!args.empty() && args[0].rfind("--root=", 0) == 0) {
        root = args[0].substr(7);
        if (root.empty())
            return usage();
        args.erase(args.begin());
    }
    if (args.empty())
        return usage();
    if (args[0] == "--help" || args[0] == "-h") {
        printUsage(stdout);
        return 0;
    }
    if (root.empty())
        root = defaultRoot();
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
            return usage();
    } else if (cmd == "jobs") {
        if (n != 2)
            return usage();
    } else if (cmd == "hold" || cmd == "release") {
        if (n != 3 || !parseJob(args[2].c_str(), job))
            return usage();
    } else if (cmd == "submit") {
        if (n < 3)
            return usage();
        for (size_t i = 2; i < n; ++i) {
            if (args[i] == "--hold") {
                hold = true;
            } else if ((args[i] == "--doc" || args[i] == "--user") && i + 1 < n) {
                (args[i] == "--doc" ? doc : user) = args[i + 1];
                ++i;
            } else if (args[i].rfind("--", 0) == 0) {
                return usage();
            } else {
                files.push_back(args[i]);
            }
        }
        if (files.empty())
            return usage();
    } else if (cmd == "printer" || cmd == "bidi-answer") {
        if (n < 2)
            return usage(); // the rest is checked by the Prt part
    } else if (cmd == "print") {
        for (size_t i = 1; i < n; ++i) {
            if (args[i] == "--every" && i + 1 < n) {
                if (!parseJob(args[i + 1].c_str(), every) || every == 0)
                    return usage();
                ++i;
            } else if (printQueue.empty() && args[i].rfind("--", 0) != 0) {
                printQueue = args[i];
            } else {
                return usage();
            }
        }
    } else if (cmd == "lpt") {
        if (!(n == 2 || (n == 5 && args[2] == "set")))
            return usage();
    } else {
        return usage();
    }

    APIRET rc = CalyxSetHostRoot(root.c_str());
    if (rc != NO_ERROR) {
        fprintf(stderr, "vxspl: cannot use %s as the host root (rc = %lu)\n", root.c_str(),
                static_cast<unsigned long>(rc));
        return 1;
    }
    int status = 0;
    if (cmd == "printer" || cmd == "bidi-answer") {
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
            rc = CalyxSplPrintPass(printQueue.empty() ? nullptr : printQueue.c_str(), &printed);
            status = rc == NO_ERROR ? 0 : failed("CalyxSplPrintPass", rc);
            if (status == 0 && (every == 0 || printed != 0)) {
                printf("%lu printed\n", static_cast<unsigned long>(printed));
                fflush(stdout);
            }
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
    CalyxSplClose();
    return status;
}
