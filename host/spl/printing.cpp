// Printing: the queue processor that sends queued jobs to their printers'
// ports.
//
// A print pass (CalyxSplPrintPass, run by "vxspl print") takes, queue by
// queue, every job that can print now and sends it through the port
// driver of its printer's port: SplPdOpen with the job's open record, the
// spool file in pieces of kPiece bytes, SplPdNewPage after each page,
// SplPdClose.  The spool file keeps no page boundaries, so a job of n
// spooled pages is sent as n equal parts.  While it prints the job is
// PRJ_QS_PRINTING with its pages sent and printed, and its printer shows it
// as the job it prints; then the job leaves the queue (its file with it),
// or stays with PRJ_COMPLETE when the queue keeps its jobs
// (PRQ8_SETTING_KEEPJOBS).
//
// What may print: a job queued (not held, not spooling, not complete) in a
// queue that is active (not held) and within its hours, whose printer is not paused and prints
// no other job; jobs go by priority (highest first), then by position.
// Between pages the pass looks at the store again: a job deleted meanwhile
// (SplDeleteJob, SplControlDevice PRD_DELETE) is aborted at the port; a job
// sent back to the queue (PRD_RESTART) is aborted and prints again from
// its start at the next pass; a printer paused meanwhile stops the job
// after the page (it goes back to the queue, PRJ_DESTPAUSED) and the
// printer's other jobs wait.  A printer that does not take the data
// (off line, not answering, out of paper) stops the job: it goes back to
// the queue with PRJ_DESTOFFLINE or PRJ_DESTNOPAPER and PRJ_INTERV, and
// the printer's other jobs wait for the next pass.
//
// A port driver that can follow a job at the printer (VXIPP.PDR: its
// entries VXIPPDOCJOB and VXIPPJOBSTATE) gets the job, and the job stays
// PRJ_QS_PRINTING with PRJ4_INPRINTER (the printer's job id in a file next
// to the spool file, <spool file>.PJ) while the printer has it; every pass
// first (and last) asks the printer for the state of such jobs: a job the
// printer completed completes here; one it canceled or aborted (or no
// longer knows) is held with PRJ_ERROR, so that it is neither lost nor sent
// again unasked; until then the status text tells what the printer does
// with it.  A job deleted or restarted here while the printer has it is
// canceled at the printer (CancelAtPrinter).  The printer's other jobs wait here meanwhile (a printer may
// take one job at a time, and a job waiting here can still be changed).  A port whose driver cannot tell keeps the job done once
// SplPdClose took it.  A document the port does not take (a failed write
// or close) never counts as printed.
//
// The pass holds the spooler lock only while it reads or changes the
// store, never while the port driver works, so the program's own calls
// (and SplControlDevice on the busy printer) go on while a job prints.
#include "bidi_route.h"
#include "spooler.h"

#include <calyx/portdrv.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

using namespace vxspl;

namespace {

constexpr size_t kPiece = 64 * 1024;

std::atomic<PFNCALYXPRINTHOOK> g_hook{nullptr};

// The printer a job prints on: its own, else its queue's first.
Device *printerOf(Store &s, const Queue &q, const Job &j) {
    if (!j.printer.empty())
        if (Device *d = s.FindDevice(j.printer))
            return d;
    for (const std::string &name : SplitList(q.printers))
        if (Device *d = s.FindDevice(name))
            return d;
    return nullptr;
}

// A queue prints between its start and until times (minutes after local
// midnight; equal times: always).
bool available(const Queue &q) {
    if (q.startTime == q.untilTime)
        return true;
    time_t t = time(nullptr);
    struct tm parts;
    localtime_r(&t, &parts);
    int now = parts.tm_hour * 60 + parts.tm_min;
    if (q.startTime < q.untilTime)
        return now >= q.startTime && now < q.untilTime;
    return now >= q.startTime || now < q.untilTime; // a window over midnight
}

bool printable(const Job &j) {
    return !j.transient && (j.status & PRJ_QSTATUS) == PRJ_QS_QUEUED && (j.status & PRJ_COMPLETE) == 0;
}

constexpr uint16_t kDestBits = PRJ_DESTOFFLINE | PRJ_DESTPAUSED | PRJ_DESTNOPAPER | PRJ_INTERV | PRJ_ERROR;

// What the pass takes from the store to print one job.
struct Work {
    uint16_t id = 0;
    std::string queue, device, user, driver, form, spoolPath;
    uint32_t pages = 1;
};

// The next job to print (id 0: none), marked as printing.  Printers that
// cannot print now (paused, or busy) are skipped; their queued jobs show
// why.  Under the spooler lock.
APIRET nextJob(const std::string &queueFilter, const std::vector<std::string> &stalled,
               const std::vector<uint16_t> &skipped, Work &w) {
    Store &s = TheStore();
    APIRET rc = s.Enter();
    if (rc != NO_ERROR)
        return rc;
    return Change([&](Store &st) -> APIRET {
        for (auto &qp : st.queues) {
            Queue &q = *qp;
            if (!queueFilter.empty() && !SameName(q.name, queueFilter))
                continue;
            if ((q.status & PRQ_STATUS_MASK) != PRQ_ACTIVE || !available(q))
                continue;
            std::vector<Job *> order;
            for (Job *j : q.jobs)
                if (printable(*j) && std::find(skipped.begin(), skipped.end(), j->id) == skipped.end())
                    order.push_back(j);
            std::stable_sort(order.begin(), order.end(),
                             [](const Job *a, const Job *b) { return a->priority > b->priority; });
            for (Job *j : order) {
                Device *d = printerOf(st, q, *j);
                if (d == nullptr)
                    continue;
                bool isStalled = std::find_if(stalled.begin(), stalled.end(), [&](const std::string &n) {
                                     return SameName(n, d->name);
                                 }) != stalled.end();
                if (isStalled)
                    continue;
                if ((d->status & PRD_STATUS_MASK) == PRD_PAUSED) {
                    uint16_t status = static_cast<uint16_t>((j->status & ~kDestBits) | PRJ_DESTPAUSED);
                    if (status != j->status) {
                        j->status = status;
                        APIRET r = st.SaveJob(*j);
                        if (r != NO_ERROR)
                            return r;
                    }
                    continue;
                }
                if (PrintingJob(st, d->name) != nullptr)
                    continue; // another pass prints on it, or the printer has one
                j->status = static_cast<uint16_t>((j->status & ~(PRJ_QSTATUS | kDestBits)) | PRJ_QS_PRINTING);
                j->pagesSent = 0;
                j->pagesPrinted = 0;
                j->extStatus = (j->extStatus & ~(PRJ4_BYTES_SENT | PRJ4_INPRINTER)) | PRJ4_JOBSTARTED;
                j->printer = d->name;
                j->port = d->port;
                j->statusText = "Printing";
                APIRET r = st.SaveJob(*j);
                if (r != NO_ERROR)
                    return r;
                w.id = j->id;
                w.queue = q.name;
                w.device = d->name;
                w.user = j->user;
                w.driver = j->driver;
                w.spoolPath = st.SpoolPath(j->id);
                w.pages = j->pagesSpooled == 0 ? 1 : j->pagesSpooled;
                return NO_ERROR;
            }
        }
        return NO_ERROR;
    });
}

enum class Check { Go, Gone, Requeued, Paused };

// Between pages: what became of the job and its printer.
Check checkJob(const Work &w, uint32_t pagesSent) {
    std::lock_guard<std::mutex> guard(Lock());
    Store &s = TheStore();
    if (s.Enter() != NO_ERROR)
        return Check::Gone;
    Check result = Check::Go;
    APIRET rc = Change([&](Store &st) -> APIRET {
        Job *j = st.FindJob(w.id);
        if (j == nullptr)
            return (result = Check::Gone), NO_ERROR;
        if ((j->status & PRJ_QSTATUS) != PRJ_QS_PRINTING)
            return (result = Check::Requeued), NO_ERROR;
        Device *d = st.FindDevice(w.device);
        if (d != nullptr && (d->status & PRD_STATUS_MASK) == PRD_PAUSED) {
            result = Check::Paused;
            return NO_ERROR;
        }
        j->pagesSent = pagesSent;
        j->pagesPrinted = pagesSent;
        j->extStatus |= PRJ4_BYTES_SENT;
        return st.SaveJob(*j);
    });
    return rc == NO_ERROR ? result : Check::Gone;
}

// The job goes back to the queue, with the reason its printer gives.
void requeue(const Work &w, uint16_t bits, const char *why) {
    std::lock_guard<std::mutex> guard(Lock());
    if (TheStore().Enter() != NO_ERROR)
        return;
    Change([&](Store &st) -> APIRET {
        Job *j = st.FindJob(w.id);
        if (j == nullptr || (j->status & PRJ_QSTATUS) != PRJ_QS_PRINTING)
            return NO_ERROR;
        j->status = static_cast<uint16_t>((j->status & ~(PRJ_QSTATUS | kDestBits)) | PRJ_QS_QUEUED | bits);
        j->pagesSent = 0;
        j->pagesPrinted = 0;
        j->extStatus &= ~(PRJ4_JOBSTARTED | PRJ4_BYTES_SENT);
        j->statusText = why;
        return st.SaveJob(*j);
    });
}

// The job has printed: it leaves its queue, or stays complete.
void complete(const Work &w, uint32_t pages) {
    std::lock_guard<std::mutex> guard(Lock());
    if (TheStore().Enter() != NO_ERROR)
        return;
    bool dropped = false;
    Change([&](Store &st) -> APIRET {
        Job *j = st.FindJob(w.id);
        if (j == nullptr)
            return NO_ERROR;
        Queue *q = st.FindQueue(j->queue);
        if (q != nullptr && (q->settings & PRQ8_SETTING_KEEPJOBS) != 0) {
            j->status = static_cast<uint16_t>((j->status & ~(PRJ_QSTATUS | kDestBits)) | PRJ_QS_QUEUED | PRJ_COMPLETE);
            j->pagesSent = pages;
            j->pagesPrinted = pages;
            j->extStatus = (j->extStatus & ~PRJ4_JOBSTARTED) | PRJ4_BYTES_SENT | PRJ4_STACKED;
            j->timePrinted = Now();
            j->statusText = "Printed";
            return st.SaveJob(*j);
        }
        dropped = true;
        return st.DropJob(w.id);
    });
    if (dropped)
        unlink(w.spoolPath.c_str());
}

enum class Outcome { Printed, HandedOver, NotPrinted, PrinterStopped };

// The entries of a port driver that follows its jobs at the printer.
typedef ULONG(APIENTRY FNDOCJOB)(HFILE, PULONG);
typedef ULONG(APIENTRY FNJOBSTATE)(PSZ, ULONG, PULONG);

bool followEntries(const bidi::PortDriver *pd, FNDOCJOB *&docJob, FNJOBSTATE *&jobState) {
    PFN a = nullptr, b = nullptr;
    if (pd == nullptr || DosQueryProcAddr(pd->hmod, 0, "VXIPPDOCJOB", &a) != NO_ERROR || a == nullptr ||
        DosQueryProcAddr(pd->hmod, 0, "VXIPPJOBSTATE", &b) != NO_ERROR || b == nullptr)
        return false;
    docJob = reinterpret_cast<FNDOCJOB *>(reinterpret_cast<void (*)(void)>(a));
    jobState = reinterpret_cast<FNJOBSTATE *>(reinterpret_cast<void (*)(void)>(b));
    return true;
}

// The printer took the job: it stays printing, at the printer, until the
// printer tells it ended.  False when the job is no longer the pass's (it
// was deleted meanwhile).
bool handOver(const Work &w, ULONG printerJob) {
    std::string path = w.spoolPath + ".PJ";
    std::string tmp = path + ".new";
    FILE *f = fopen(tmp.c_str(), "we");
    if (f == nullptr)
        return false;
    bool ok = fprintf(f, "%lu\n", static_cast<unsigned long>(printerJob)) > 0;
    ok = fclose(f) == 0 && ok && rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(tmp.c_str());
        return false;
    }
    std::lock_guard<std::mutex> guard(Lock());
    if (TheStore().Enter() != NO_ERROR)
        return false;
    bool kept = false;
    Change([&](Store &st) -> APIRET {
        Job *j = st.FindJob(w.id);
        if (j == nullptr || (j->status & PRJ_QSTATUS) != PRJ_QS_PRINTING)
            return NO_ERROR;
        kept = true;
        j->pagesSent = w.pages;
        j->pagesPrinted = 0;
        j->extStatus = (j->extStatus & ~PRJ4_HELDINPRINTER) | PRJ4_INPRINTER | PRJ4_BYTES_SENT;
        j->statusText = "Sent to the printer";
        return st.SaveJob(*j);
    });
    if (!kept)
        unlink(path.c_str());
    return kept;
}

// Sends one job to its printer's port.  PrinterStopped: the printer cannot
// print now (its other jobs then wait for the next pass).
Outcome printJob(const Work &w) {
    std::string port;
    const bidi::PortDriver *pd = nullptr;
    APIRET rc = bidi::PortDriverOf(w.device, port, &pd);
    if (rc != NO_ERROR || pd->newPage == nullptr) {
        requeue(w, PRJ_ERROR | PRJ_INTERV, "The printer's port has no port driver");
        return Outcome::PrinterStopped;
    }
    int fd = open(w.spoolPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        requeue(w, PRJ_ERROR, "The spool file cannot be read");
        return Outcome::NotPrinted;
    }
    off_t size = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);

    std::vector<char> portName(port.begin(), port.end());
    portName.push_back('\0');
    std::string user = w.user, driver = w.driver, form = "A4";
    PRTOPENSTRUCT0 os{};
    os.ulVersion = 0;
    os.ulSpoolerJobID = w.id;
    os.pszUserName = &user[0];
    os.pszFormName = &form[0];
    os.pszDriverName = &driver[0];
    HFILE h = 0;
    ULONG flags = 0;
    rc = pd->open(portName.data(), &h, &flags, &os);
    if (rc != NO_ERROR) {
        close(fd);
        requeue(w, rc == ERROR_DEVICE_IN_USE ? 0 : PRJ_ERROR | PRJ_INTERV,
                rc == ERROR_DEVICE_IN_USE ? "The port is in use" : "The port cannot be opened");
        return Outcome::PrinterStopped;
    }

    std::vector<char> piece(kPiece);
    uint64_t total = static_cast<uint64_t>(size < 0 ? 0 : size), sent = 0;
    Check stop = Check::Go;
    APIRET wrc = NO_ERROR;
    uint32_t page = 0;
    for (page = 1; page <= w.pages && stop == Check::Go && wrc == NO_ERROR; ++page) {
        uint64_t end = total * page / w.pages;
        while (sent < end) {
            size_t want = static_cast<size_t>(std::min<uint64_t>(kPiece, end - sent));
            ssize_t n = read(fd, piece.data(), want);
            if (n <= 0) {
                wrc = ERROR_READ_FAULT;
                break;
            }
            ULONG written = 0;
            wrc = pd->write(h, piece.data(), static_cast<ULONG>(n), &written);
            if (wrc != NO_ERROR)
                break;
            sent += static_cast<uint64_t>(n);
        }
        if (wrc != NO_ERROR)
            break;
        pd->newPage(h, page);
        stop = checkJob(w, page);
        if (PFNCALYXPRINTHOOK hook = g_hook.load())
            hook(w.id, page);
        if (stop == Check::Go && page < w.pages)
            stop = checkJob(w, page); // what the hook (or anyone) changed meanwhile
    }
    close(fd);
    if (wrc != NO_ERROR || stop != Check::Go) {
        if (pd->abortDoc != nullptr)
            pd->abortDoc(h, nullptr, 0, 0);
        pd->close(h);
        if (wrc == ERROR_READ_FAULT) {
            requeue(w, PRJ_ERROR, "The spool file cannot be read");
            return Outcome::NotPrinted;
        }
        if (wrc == ERROR_OUT_OF_PAPER)
            requeue(w, PRJ_DESTNOPAPER | PRJ_INTERV, "The printer is out of paper");
        else if (wrc != NO_ERROR)
            requeue(w, PRJ_DESTOFFLINE | PRJ_INTERV, "The printer is off line");
        else if (stop == Check::Paused)
            requeue(w, PRJ_DESTPAUSED, "The printer is paused");
        return wrc != NO_ERROR || stop == Check::Paused ? Outcome::PrinterStopped : Outcome::NotPrinted;
    }
    // A driver that follows its jobs at the printer names the printer's job.
    ULONG printerJob = 0;
    FNDOCJOB *docJob = nullptr;
    FNJOBSTATE *jobState = nullptr;
    if (followEntries(pd, docJob, jobState) && docJob(h, &printerJob) != NO_ERROR)
        printerJob = 0;
    rc = pd->close(h);
    if (rc != NO_ERROR) {
        // The printer did not take the end of the document.
        if (rc == ERROR_OUT_OF_PAPER)
            requeue(w, PRJ_DESTNOPAPER | PRJ_INTERV, "The printer is out of paper");
        else
            requeue(w, PRJ_ERROR | PRJ_INTERV, "The printer did not take the job");
        return Outcome::PrinterStopped;
    }
    if (printerJob != 0 && handOver(w, printerJob))
        return Outcome::HandedOver;
    complete(w, w.pages);
    return Outcome::Printed;
}

// ---------------------------------------------------------------------------
// Jobs at the printer.

struct AtPrinter {
    uint16_t id = 0;
    std::string device, spoolPath;
    uint32_t pages = 1;
};

std::string printerJobPath(const std::string &spoolPath) { return spoolPath + ".PJ"; }

ULONG readPrinterJob(const std::string &spoolPath) {
    FILE *f = fopen(printerJobPath(spoolPath).c_str(), "re");
    if (f == nullptr)
        return 0;
    unsigned long v = 0;
    if (fscanf(f, "%lu", &v) != 1 || v > 0x7FFFFFFFul)
        v = 0;
    fclose(f);
    return static_cast<ULONG>(v);
}

// What the printer's job state makes of the spooler's job.
enum class AtPrinterState { Waiting, Held, Printing, Stopped, Done, Failed };

// Moves a job at the printer on.  Only a job still at the printer changes.
void moveOn(const AtPrinter &a, AtPrinterState st, const char *why) {
    std::lock_guard<std::mutex> guard(Lock());
    if (TheStore().Enter() != NO_ERROR)
        return;
    Change([&](Store &s) -> APIRET {
        Job *j = s.FindJob(a.id);
        if (j == nullptr || (j->status & PRJ_QSTATUS) != PRJ_QS_PRINTING || (j->extStatus & PRJ4_INPRINTER) == 0)
            return NO_ERROR;
        uint32_t ext = j->extStatus & ~PRJ4_HELDINPRINTER;
        uint16_t status = j->status;
        if (st == AtPrinterState::Held)
            ext |= PRJ4_HELDINPRINTER;
        if (st == AtPrinterState::Failed) {
            // Held with the error: the tester releases it (it prints again)
            // or deletes it.
            status = static_cast<uint16_t>((status & ~(PRJ_QSTATUS | kDestBits)) | PRJ_QS_PAUSED | PRJ_ERROR);
            ext &= ~(PRJ4_INPRINTER | PRJ4_JOBSTARTED);
            j->pagesPrinted = 0;
        }
        if (status == j->status && ext == j->extStatus && j->statusText == why)
            return NO_ERROR;
        j->status = status;
        j->extStatus = ext;
        j->statusText = why;
        return s.SaveJob(*j);
    });
}

// Asks the printers for the state of the jobs they have (of one queue, or
// of every queue) and moves them on; the count of jobs that completed.
ULONG followJobs(const std::string &queueFilter) {
    std::vector<AtPrinter> list;
    {
        std::lock_guard<std::mutex> guard(Lock());
        Store &s = TheStore();
        if (s.Enter() != NO_ERROR)
            return 0;
        for (auto &kv : s.jobs) {
            const Job &j = *kv.second;
            if ((j.status & PRJ_QSTATUS) != PRJ_QS_PRINTING || (j.extStatus & PRJ4_INPRINTER) == 0)
                continue;
            if (!queueFilter.empty() && !SameName(j.queue, queueFilter))
                continue;
            list.push_back({j.id, j.printer, s.SpoolPath(j.id), j.pagesSpooled == 0 ? 1 : j.pagesSpooled});
        }
    }
    ULONG completed = 0;
    for (const AtPrinter &a : list) {
        ULONG printerJob = readPrinterJob(a.spoolPath);
        if (printerJob == 0) {
            moveOn(a, AtPrinterState::Failed, "The printer's job is not known");
            continue;
        }
        std::string port;
        const bidi::PortDriver *pd = nullptr;
        FNDOCJOB *docJob = nullptr;
        FNJOBSTATE *jobState = nullptr;
        if (bidi::PortDriverOf(a.device, port, &pd) != NO_ERROR || !followEntries(pd, docJob, jobState)) {
            moveOn(a, AtPrinterState::Printing, "The printer's port cannot tell the job's state");
            continue;
        }
        std::vector<char> portName(port.begin(), port.end());
        portName.push_back('\0');
        ULONG state = 0;
        APIRET rc = jobState(portName.data(), printerJob, &state);
        if (rc == VXERR_SPL_INV_JOB_ID) {
            moveOn(a, AtPrinterState::Failed, "The printer no longer knows the job");
            continue;
        }
        if (rc != NO_ERROR) {
            moveOn(a, AtPrinterState::Printing, "The printer does not answer");
            continue;
        }
        switch (state) {
        case 3: moveOn(a, AtPrinterState::Waiting, "Waiting at the printer"); break;
        case 4: moveOn(a, AtPrinterState::Held, "Held at the printer"); break;
        case 5: moveOn(a, AtPrinterState::Printing, "Printing at the printer"); break;
        case 6: moveOn(a, AtPrinterState::Stopped, "Stopped at the printer"); break;
        case 7: moveOn(a, AtPrinterState::Failed, "Canceled at the printer"); break;
        case 8: moveOn(a, AtPrinterState::Failed, "Aborted at the printer"); break;
        case 9: {
            bool still = false;
            {
                std::lock_guard<std::mutex> guard(Lock());
                Job *j = TheStore().Enter() == NO_ERROR ? TheStore().FindJob(a.id) : nullptr;
                still = j != nullptr && (j->status & PRJ_QSTATUS) == PRJ_QS_PRINTING &&
                        (j->extStatus & PRJ4_INPRINTER) != 0;
            }
            if (!still)
                break;
            Work w;
            w.id = a.id;
            w.spoolPath = a.spoolPath;
            complete(w, a.pages);
            unlink(printerJobPath(a.spoolPath).c_str());
            ++completed;
            break;
        }
        default: break;
        }
    }
    return completed;
}

} // namespace

namespace vxspl {

const Job *PrintingJob(Store &s, const std::string &device) {
    for (auto &kv : s.jobs) {
        const Job &j = *kv.second;
        if ((j.status & PRJ_QSTATUS) == PRJ_QS_PRINTING && SameName(j.printer, device))
            return &j;
    }
    return nullptr;
}

PrinterCancel JobAtPrinter(Store &s, const Job &j) {
    PrinterCancel c;
    if ((j.status & PRJ_QSTATUS) != PRJ_QS_PRINTING || (j.extStatus & PRJ4_INPRINTER) == 0)
        return c;
    c.device = j.printer;
    c.spoolPath = s.SpoolPath(j.id);
    c.printerJob = readPrinterJob(c.spoolPath);
    return c;
}

void CancelAtPrinter(const PrinterCancel &c) {
    if (c.spoolPath.empty())
        return;
    unlink(printerJobPath(c.spoolPath).c_str());
    if (c.printerJob == 0)
        return;
    std::string port;
    const bidi::PortDriver *pd = nullptr;
    if (bidi::PortDriverOf(c.device, port, &pd) != NO_ERROR || pd->set == nullptr)
        return;
    std::vector<char> portName(port.begin(), port.end());
    portName.push_back('\0');
    // SETJOBIN: the printer's job id, then the spooler's (none: the job is
    // gone here).  A printer that cannot be reached keeps the job; the
    // spooler's job is deleted all the same.
    ULONG in[2] = {c.printerJob, 0};
    pd->set(portName.data(), TYPE_SHORT_WAIT, BIDI_CANCELJOB, in, sizeof in);
}

const char *DeviceStatusText(Store &s, const Device &d, const Job *pj) {
    if ((d.status & PRD_STATUS_MASK) == PRD_PAUSED)
        return "Paused";
    if (pj != nullptr)
        return "Printing";
    for (auto &kv : s.jobs) {
        const Job &j = *kv.second;
        if ((j.status & PRJ_QSTATUS) != PRJ_QS_QUEUED || !SameName(j.printer, d.name))
            continue;
        if ((j.status & PRJ_DESTOFFLINE) != 0)
            return "Offline";
        if ((j.status & PRJ_DESTNOPAPER) != 0)
            return "Out of paper";
    }
    return "Idle";
}

} // namespace vxspl


CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY CalyxSplPrintPass(PCSZ pszQueueName, PULONG pcPrinted) {
    std::string queue;
    if (pszQueueName != nullptr && ReadCallerString(pszQueueName, SPL_TEXT_MAX, queue) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    {
        std::lock_guard<std::mutex> guard(Lock());
        APIRET rc = TheStore().Enter();
        if (rc != NO_ERROR)
            return rc;
        if (!queue.empty() && TheStore().FindQueue(queue) == nullptr)
            return NERR_QNotFound;
    }
    ULONG printed = followJobs(queue);
    std::vector<std::string> stalled;
    std::vector<uint16_t> skipped;
    for (;;) {
        Work w;
        APIRET rc;
        {
            std::lock_guard<std::mutex> guard(Lock());
            rc = nextJob(queue, stalled, skipped, w);
        }
        if (rc != NO_ERROR)
            return rc;
        if (w.id == 0)
            break;
        switch (printJob(w)) {
        case Outcome::Printed:
            ++printed;
            break;
        case Outcome::HandedOver:
            break; // it counts when the printer completes it
        case Outcome::PrinterStopped:
            stalled.push_back(w.device);
            break;
        case Outcome::NotPrinted:
            // Deleted, sent back (it may print again in this pass, from its
            // start) or unreadable (it waits for the next pass).
            break;
        }
        {
            std::lock_guard<std::mutex> guard(Lock());
            Job *j = TheStore().Enter() == NO_ERROR ? TheStore().FindJob(w.id) : nullptr;
            if (j != nullptr && (j->status & PRJ_ERROR) != 0)
                skipped.push_back(w.id);
        }
    }
    printed += followJobs(queue);
    if (pcPrinted != nullptr)
        WriteCallerUlong(pcPrinted, printed);
    return NO_ERROR;
}

CALYX_EXTERN_C CALYX_EXPORT VOID APIENTRY CalyxSplSetPrintHook(PFNCALYXPRINTHOOK pfn) { g_hook.store(pfn); }

