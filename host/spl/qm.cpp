// The queue manager: spooler handles that turn written bytes into jobs.
//
// SplQmStartDoc commits the job's row (status spooling, owned by this
// process) and creates its spool file; SplQmWrite appends to the file;
// SplQmEndDoc commits the job as queued with its size.  A job is the
// caller's once SplQmEndDoc has answered its identifier: the row is
// committed then and the file's bytes were written before.  A process that
// dies while spooling leaves a spooling row; the next process that opens
// the store removes it with its file.
#include "callermem.h"
#include "emit.h"
#include "spooler.h"

#include <calyx/gpi.h>
#include <calyx/kernel.h>

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <map>

using namespace vxspl;

namespace {

struct Session {
    std::string root; // the host root the handle was opened under
    std::string queue;
    std::string driver, datatype, comment, qproc, qprocParms, user;
    Bytes drivdata;
    bool hold = false;
    std::unique_ptr<Job> job; // the document being spooled
    uint16_t lastJob = 0;     // the last job this handle ended
    int fd = -1;
    std::string tmpPath; // the document's named file while it is spooled
    bool anonymous = false; // the file has no name until the document ends
    uint64_t written = 0;
    uint64_t maxBytes = 0; // 0: no limit
    uint32_t pages = 0;
};

std::map<ULONG, Session> &sessions() {
    static auto *m = new std::map<ULONG, Session>;
    return *m;
}
ULONG g_nextHandle = 1;

bool sameRoot(const Session &s) {
    const char *root = CalyxHostRoot();
    return root != nullptr && s.root == root;
}

Session *find(HSPL h) {
    if (h == 0 || h > 0x7FFFFFFF)
        return nullptr;
    auto it = sessions().find(static_cast<ULONG>(h));
    return it == sessions().end() ? nullptr : &it->second;
}

// A document already being spooled may end while the spooler is disabled.
bool enterForDoc() { return TheStore().Enter(true) == NO_ERROR; }

// A failed call sets the caller's last error (WinGetLastError).
BOOL failed(LONG err) {
    CalyxSetLastError(err);
    return FALSE;
}

void closeFile(Session &s) {
    if (s.fd >= 0)
        close(s.fd);
    s.fd = -1;
}

// Forgets the document being spooled: its job leaves the queue and its
// file is removed.  Nothing of it was ever committed.
bool dropDoc(Session &ss) {
    if (!ss.job)
        return false;
    closeFile(ss);
    if (!ss.tmpPath.empty()) {
        unlink(ss.tmpPath.c_str());
        TheStore().DoneWriting();
    }
    TheStore().RemoveTransient(ss.job.get());
    ss.job.reset();
    ss.tmpPath.clear();
    ss.written = 0;
    ss.pages = 0;
    return true;
}

// A document starts as a job of this process only: it gets an identifier
// and a file, and shows in its queue here; its row is written, once, when
// the document ends.
bool startDoc(Session &ss, const std::string &doc) {
    if (ss.job)
        return failed(PMERR_SPL_INV_PARM);
    if (!sameRoot(ss) || !enterForDoc())
        return failed(PMERR_SPL_SPOOLER_DISABLED);
    Store &s = TheStore();
    if (SpoolerDisabled(s.SpoolDir()))
        return failed(PMERR_SPL_SPOOLER_DISABLED);
    s.Problem(NO_ERROR, std::string());
    Queue *q = s.FindQueue(ss.queue);
    if (q == nullptr)
        return failed(PMERR_SPL_QUEUE_NOT_FOUND);
    if (q->maxJobs != 0 && q->jobs.size() >= q->maxJobs) {
        s.Problem(NERR_QFull, "the queue " + q->name + " holds its maximum of jobs");
        return failed(PMERR_SPL_QUEUE_FULL);
    }
    uint16_t id = s.NewJobId();
    if (id == 0) {
        s.Problem(PMERR_SPL_QUEUE_FULL, "all 65535 job identifiers are in use");
        return failed(PMERR_SPL_QUEUE_FULL);
    }
    auto j = std::make_unique<Job>();
    j->id = id;
    j->queue = q->name;
    j->seq = s.NextSeq();
    j->user = ss.user;
    j->status = PRJ_QS_SPOOLING;
    j->submitted = Now();
    j->document = doc;
    j->comment = ss.comment;
    j->notify = ss.user;
    j->datatype = ss.datatype;
    j->qproc = ss.qproc.empty() ? q->prproc : ss.qproc;
    j->qprocParms = ss.qprocParms;
    j->driver = ss.driver.empty() ? q->driver : ss.driver;
    j->drivdata = ss.drivdata.empty() ? q->drivdata : ss.drivdata;
    std::vector<std::string> printers = SplitList(q->printers);
    j->printer = printers.empty() ? std::string() : printers.front();
    Device *d = j->printer.empty() ? nullptr : s.FindDevice(j->printer);
    j->port = d != nullptr ? d->port : std::string();
    j->ownerPid = CallerPid();
    j->transient = true;
    // The document's file has no name until it ends (a writer that dies
    // leaves nothing behind); where the file system cannot do that, it has
    // a name of its own that tells which process writes it.
    std::string path;
    int fd = open(s.SpoolDir().c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    ss.anonymous = fd >= 0;
    if (ss.anonymous) {
        j->spoolName = Store::SpoolCalyxName(id);
    } else {
        std::string name = Store::TransientName(id);
        j->spoolName = "C:\\SPOOL\\" + name;
        path = s.SpoolDir() + "/" + name;
        s.NoteWriting(name);
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            s.DoneWriting();
            return failed(PMERR_SPL_CANNOT_WRITE);
        }
    }
    ss.maxBytes = static_cast<uint64_t>(q->maxKB) * 1024;
    ss.fd = fd;
    ss.tmpPath = path;
    ss.written = 0;
    ss.pages = 0;
    ss.job = std::move(j);
    s.AddTransient(ss.job.get());
    return true;
}

// Commits the document as a job: one transaction writes its row, and its
// file takes the job's name before the commit (a file without a row is
// removed at the next opening; a row always has its file).
ULONG endDoc(Session &ss) {
    if (!ss.job) {
        failed(PMERR_SPL_NO_DATA);
        return 0;
    }
    if (!sameRoot(ss) || !enterForDoc()) {
        failed(PMERR_SPL_CANNOT_WRITE);
        return 0;
    }
    Job *j = ss.job.get();
    std::string finalPath;
    bool noted = false;
    APIRET rc = Change([&](Store &s) -> APIRET {
        Queue *q = s.FindQueue(j->queue);
        if (q == nullptr)
            return NERR_QNotFound;
        if (q->maxJobs != 0 && q->jobs.size() > q->maxJobs) {
            s.Problem(NERR_QFull, "the queue " + q->name + " holds its maximum of jobs");
            return NERR_QFull;
        }
        // Another process may have taken the identifier meanwhile.
        auto taken = s.jobs.find(j->id);
        if (taken != s.jobs.end()) {
            s.RemoveTransient(j);
            uint16_t id = s.NewJobId();
            s.AddTransient(j);
            if (id == 0) {
                s.Problem(PMERR_SPL_QUEUE_FULL, "all 65535 job identifiers are in use");
                return NERR_QFull;
            }
            j->id = id;
        }
        j->status = static_cast<uint16_t>((j->status & ~PRJ_QSTATUS) | (ss.hold ? PRJ_QS_PAUSED : PRJ_QS_QUEUED));
        j->size = ss.written > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(ss.written);
        j->pagesSpooled = ss.pages == 0 && ss.written > 0 ? 1 : ss.pages;
        j->ownerPid = 0;
        finalPath = s.SpoolPath(j->id);
        // Noted before the file takes the name: should this process die
        // before the commit, the next opening knows the file is abandoned.
        s.NoteWriting(finalPath.substr(finalPath.rfind('/') + 1));
        noted = true;
        if (ss.anonymous) {
            // No job has this identifier, so a file of its name is one a
            // killed process left: it goes.
            unlink(finalPath.c_str());
            char self[64];
            snprintf(self, sizeof self, "/proc/self/fd/%d", ss.fd);
            if (linkat(AT_FDCWD, self, AT_FDCWD, finalPath.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                finalPath.clear();
                return ERROR_CANNOT_MAKE;
            }
        } else if (rename(ss.tmpPath.c_str(), finalPath.c_str()) != 0) {
            finalPath.clear();
            return ERROR_CANNOT_MAKE;
        }
        return s.SaveJob(*j);
    });
    closeFile(ss);
    if (rc != NO_ERROR) {
        if (TheStore().ProblemCode() == NO_ERROR)
            TheStore().Problem(rc, "the job could not be committed");
        // The row was not committed: the file goes with the document.
        if (!finalPath.empty())
            unlink(finalPath.c_str());
        if (noted)
            TheStore().DoneWriting();
        dropDoc(ss);
        failed(rc == NERR_QFull ? PMERR_SPL_QUEUE_FULL : rc == NERR_QNotFound ? PMERR_SPL_QUEUE_NOT_FOUND
                                                                               : PMERR_SPL_CANNOT_WRITE);
        return 0;
    }
    if (noted)
        TheStore().DoneWriting();
    if (!ss.anonymous && !ss.tmpPath.empty()) {
        TheStore().DoneWriting(); // the named file became the job's
        ss.tmpPath.clear();
    }
    ULONG id = j->id;
    TheStore().AdoptTransient(std::move(ss.job));
    ss.tmpPath.clear();
    ss.lastJob = static_cast<uint16_t>(id);
    return id;
}

// "USER=name" and "HOLD", separated by blanks.
void spoolerParams(const std::string &parms, Session &ss) {
    size_t i = 0;
    while (i < parms.size()) {
        while (i < parms.size() && parms[i] == ' ')
            ++i;
        size_t j = parms.find(' ', i);
        if (j == std::string::npos)
            j = parms.size();
        std::string word = parms.substr(i, j - i);
        if (word.size() > 5 && SameName(word.substr(0, 5), "USER="))
            ss.user = word.substr(5, 32);
        else if (SameName(word, "HOLD"))
            ss.hold = true;
        i = j;
    }
}

} // namespace

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplQmInitialize(PULONG pulReserved) {
    if (pulReserved == nullptr)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> guard(Lock());
    APIRET rc = TheStore().Enter();
    if (rc != NO_ERROR) {
        CalyxSetLastError(rc == NERR_SpoolerNotRunning ? PMERR_SPL_SPOOLER_DISABLED : PMERR_SPL_INV_PARM);
        return rc;
    }
    return WriteCallerUlong(pulReserved, 0);
}

namespace {
HSPL qmOpen(PCSZ pszToken, LONG lCount, PQMOPENDATA pqmdopData);
} // namespace

// A failed open sets the caller's last error: the queue that is not there,
// a disabled spooler, or a bad argument.
CALYX_EXTERN_C CALYX_EXPORT HSPL APIENTRY SplQmOpen(PCSZ pszToken, LONG lCount, PQMOPENDATA pqmdopData) {
    CalyxSetLastError(0);
    HSPL h = qmOpen(pszToken, lCount, pqmdopData);
    if (h == NULLHANDLE) {
        LONG e = CalyxTakeLastError();
        CalyxSetLastError(e != 0 ? e : PMERR_SPL_INV_PARM);
    }
    return h;
}

namespace {

HSPL qmOpen(PCSZ pszToken, LONG lCount, PQMOPENDATA pqmdopData) {
    if (lCount < 1 || lCount > QMOPEN_MAX_COUNT || pqmdopData == nullptr)
        return NULLHANDLE;
    std::string token;
    if (pszToken != nullptr && ReadCallerString(pszToken, SPL_TEXT_MAX, token) != NO_ERROR)
        return NULLHANDLE;
    PSZ fields[QMOPEN_MAX_COUNT] = {};
    if (ReadCaller(pqmdopData, fields, static_cast<size_t>(lCount) * sizeof(PSZ)) != NO_ERROR)
        return NULLHANDLE;
    std::string address;
    if (ReadName(fields[0], address) != NO_ERROR)
        return NULLHANDLE;
    Session ss;
    // "QUEUE", or "COMPUTER\QUEUE" for this machine.
    size_t slash = address.rfind('\\');
    if (slash != std::string::npos) {
        std::string computer = address.substr(0, slash);
        if (CheckComputer(computer.c_str()) != NO_ERROR)
            return NULLHANDLE;
        address.erase(0, slash + 1);
    }
    ss.queue = address;
    std::optional<std::string> t[QMOPEN_MAX_COUNT];
    for (LONG i = 1; i < lCount; ++i) {
        if (i == 2)
            continue;
        if (ReadText(fields[i], t[i]) != NO_ERROR)
            return NULLHANDLE;
    }
    if (lCount > 2 && fields[2] != nullptr && ReadDrivData(fields[2], ss.drivdata) != NO_ERROR)
        return NULLHANDLE;
    ss.driver = t[1].value_or("");
    ss.datatype = t[3].value_or("");
    if (ss.datatype.empty())
        ss.datatype = SPL_DEFAULT_DATATYPE;
    if (ss.datatype.size() > DTLEN)
        return NULLHANDLE;
    ss.comment = t[4].value_or("");
    ss.qproc = t[5].value_or("");
    ss.qprocParms = t[6].value_or("");
    ss.user = DefaultUser();
    spoolerParams(t[7].value_or(""), ss);

    std::lock_guard<std::mutex> guard(Lock());
    if (TheStore().Enter(true) != NO_ERROR)
        return NULLHANDLE;
    Store &s = TheStore();
    if (SpoolerDisabled(s.SpoolDir())) {
        CalyxSetLastError(PMERR_SPL_SPOOLER_DISABLED);
        return NULLHANDLE;
    }
    Queue *q = s.FindQueue(ss.queue);
    if (q == nullptr) {
        CalyxSetLastError(PMERR_SPL_QUEUE_NOT_FOUND);
        return NULLHANDLE;
    }
    ss.queue = q->name;
    ss.root = CalyxHostRoot();
    if (!ss.qproc.empty() && s.FindQProc(ss.qproc) == nullptr)
        return NULLHANDLE;
    ULONG h = g_nextHandle;
    for (int tries = 0; tries < 0x10000 && sessions().count(h) != 0; ++tries)
        h = h >= 0x7FFFFFFF ? 1 : h + 1;
    if (sessions().count(h) != 0)
        return NULLHANDLE;
    g_nextHandle = h >= 0x7FFFFFFF ? 1 : h + 1;
    sessions().emplace(h, std::move(ss));
    return h;
}

} // namespace

CALYX_EXTERN_C CALYX_EXPORT BOOL APIENTRY SplQmStartDoc(HSPL hspl, PCSZ pszDocName) {
    std::string doc;
    if (pszDocName != nullptr && ReadCallerString(pszDocName, SPL_TEXT_MAX, doc) != NO_ERROR)
        return failed(PMERR_SPL_INV_PARM);
    std::lock_guard<std::mutex> guard(Lock());
    Session *ss = find(hspl);
    if (ss == nullptr)
        return failed(PMERR_SPL_INV_HSPL);
    return startDoc(*ss, doc) ? TRUE : FALSE;
}

CALYX_EXTERN_C CALYX_EXPORT BOOL APIENTRY SplQmWrite(HSPL hspl, LONG lCount, PVOID pData) {
    std::lock_guard<std::mutex> guard(Lock());
    Session *ss = find(hspl);
    if (ss == nullptr)
        return failed(PMERR_SPL_INV_HSPL);
    if (lCount < 0)
        return failed(PMERR_SPL_INV_PARM);
    if (lCount == 0)
        return TRUE;
    if (pData == nullptr)
        return failed(PMERR_SPL_INV_PARM);
    // Data written before a document was started opens one without a name.
    if (!ss->job && !startDoc(*ss, std::string()))
        return FALSE;
    if (ss->maxBytes != 0 && ss->written + static_cast<uint64_t>(lCount) > ss->maxBytes)
        return failed(PMERR_SPL_CANNOT_WRITE);
    const char *p = static_cast<const char *>(pData);
    size_t left = static_cast<size_t>(lCount);
    while (left > 0) {
        // The kernel reads the caller's bytes: a bad address gives EFAULT.
        ssize_t n = write(ss->fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0 && (errno == ENOSPC || errno == EDQUOT))
                TheStore().Problem(ERROR_DISK_FULL, "the disk is full");
            else if (n < 0 && errno != EFAULT)
                TheStore().Problem(ERROR_WRITE_FAULT, std::string("the spool file cannot be written: ") +
                                                          strerror(errno));
            return failed(n < 0 && errno == EFAULT ? PMERR_SPL_INV_PARM : PMERR_SPL_CANNOT_WRITE);
        }
        p += n;
        left -= static_cast<size_t>(n);
        ss->written += static_cast<uint64_t>(n);
    }
    return TRUE;
}

CALYX_EXTERN_C CALYX_EXPORT ULONG APIENTRY SplQmEndDoc(HSPL hspl) {
    std::lock_guard<std::mutex> guard(Lock());
    Session *ss = find(hspl);
    if (ss == nullptr) {
        failed(PMERR_SPL_INV_HSPL);
        return 0;
    }
    return endDoc(*ss);
}

CALYX_EXTERN_C CALYX_EXPORT BOOL APIENTRY SplQmAbortDoc(HSPL hspl) {
    std::lock_guard<std::mutex> guard(Lock());
    Session *ss = find(hspl);
    if (ss == nullptr)
        return failed(PMERR_SPL_INV_HSPL);
    if (!ss->job)
        return failed(PMERR_SPL_NO_DATA);
    return dropDoc(*ss) ? TRUE : FALSE;
}

CALYX_EXTERN_C CALYX_EXPORT BOOL APIENTRY SplQmAbort(HSPL hspl) {
    std::lock_guard<std::mutex> guard(Lock());
    Session *ss = find(hspl);
    if (ss == nullptr)
        return failed(PMERR_SPL_INV_HSPL);
    dropDoc(*ss);
    closeFile(*ss);
    sessions().erase(static_cast<ULONG>(hspl));
    return TRUE;
}

CALYX_EXTERN_C CALYX_EXPORT BOOL APIENTRY SplQmClose(HSPL hspl) {
    std::lock_guard<std::mutex> guard(Lock());
    Session *ss = find(hspl);
    if (ss == nullptr)
        return failed(PMERR_SPL_INV_HSPL);
    BOOL ok = TRUE;
    if (ss->job && endDoc(*ss) == 0)
        ok = FALSE;
    closeFile(*ss);
    sessions().erase(static_cast<ULONG>(hspl));
    return ok;
}

CALYX_EXTERN_C CALYX_EXPORT BOOL APIENTRY SplQmNewPage(HSPL hspl, ULONG ulPageNumber) {
    std::lock_guard<std::mutex> guard(Lock());
    Session *ss = find(hspl);
    if (ss == nullptr)
        return failed(PMERR_SPL_INV_HSPL);
    if (ulPageNumber == 0)
        return failed(PMERR_SPL_INV_PARM);
    if (!ss->job && !startDoc(*ss, std::string()))
        return FALSE;
    ++ss->pages;
    return TRUE;
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplQmGetJobID(HSPL hspl, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                                                          PULONG pcbNeeded) {
    std::lock_guard<std::mutex> guard(Lock());
    Session *ss = find(hspl);
    if (ss == nullptr) {
        CalyxSetLastError(PMERR_SPL_INV_HSPL);
        return VXERR_SPL_INV_HSPL;
    }
    if (ulLevel != 0)
        return ERROR_INVALID_LEVEL;
    if (pcbNeeded == nullptr || (pBuf == nullptr && cbBuf != 0))
        return ERROR_INVALID_PARAMETER;
    uint16_t id = ss->job ? ss->job->id : ss->lastJob;
    if (id == 0)
        return VXERR_SPL_INV_JOB_ID;
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    std::string computer = host, queue = ss->queue;
    return DeliverQuery(pBuf, cbBuf, pcbNeeded, [&](auto &v) {
        QMJOBINFO r{};
        r.ulJobID = id;
        r.pszComputerName = v.Str(computer);
        r.pszQueueName = v.Str(queue);
        v.Put(&r, sizeof r);
    });
}

// ---------------------------------------------------------------------------
// Host calls.

CALYX_EXTERN_C CALYX_EXPORT BOOL APIENTRY CalyxSplQmSetJobProperties(HSPL hspl, const DRIVDATA *pdd) {
    std::lock_guard<std::mutex> guard(Lock());
    Session *ss = find(hspl);
    if (ss == nullptr)
        return failed(PMERR_SPL_INV_HSPL);
    if (ss->job)
        return failed(PMERR_SPL_INV_PARM);
    Bytes b;
    if (pdd == nullptr || ReadDrivData(pdd, b) != NO_ERROR)
        return failed(PMERR_SPL_INV_PARM);
    ss->drivdata = std::move(b);
    return TRUE;
}

CALYX_EXTERN_C CALYX_EXPORT VOID APIENTRY CalyxSplClose(void) {
    std::lock_guard<std::mutex> guard(Lock());
    for (auto &kv : sessions())
        dropDoc(kv.second);
    for (auto &kv : sessions())
        closeFile(kv.second);
    sessions().clear();
    TheStore().Close();
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY CalyxSplReset(void) {
    std::lock_guard<std::mutex> guard(Lock());
    APIRET rc = TheStore().Enter(true);
    if (rc != NO_ERROR)
        return rc;
    // The factory state has the spooler enabled.
    unlink((TheStore().SpoolDir() + "/SPOOL.OFF").c_str());
    rc = Change([](Store &s) -> APIRET {
        APIRET w = s.Wipe();
        return w != NO_ERROR ? w : s.LayDefaults();
    });
    if (rc != NO_ERROR)
        return rc;
    TheStore().RemoveSpoolFiles();
    // Documents being spooled lost their jobs with the rest.
    for (auto &kv : sessions()) {
        dropDoc(kv.second);
        kv.second.lastJob = 0;
    }
    return NO_ERROR;
}
