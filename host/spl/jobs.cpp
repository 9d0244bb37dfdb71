// Job calls: query, set, hold, release, delete, copy, enumerate, spool file.
#include "callermem.h"
#include "emit.h"
#include "jobimage.h"
#include "spooler.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

using namespace vxspl;

namespace {

// The changes one SplSetJob call asks for. parseRecord or parseParm fills it from the caller's
// memory, validate checks it, and apply and moveJob carry it out under the lock. A field without a
// value leaves the job's own as it is, which differs from a field holding an empty string.
struct JobEdit {
    std::optional<uint16_t> priority, position;
    std::optional<std::string> notify, datatype, parms, comment, document, statusText, qprocParms;
    std::optional<Bytes> drivdata;
    std::optional<uint32_t> startPage, endPage;
};

// Stops at the first text that cannot be read. The edit may then be half filled, which does no
// harm because SplSetJob drops it on any error.
APIRET readTexts(std::initializer_list<std::pair<PSZ, std::optional<std::string> *>> fields) {
    for (auto &f : fields)
        if (ReadText(f.first, *f.second) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
    return NO_ERROR;
}

// Reads a whole record. Any level but 4 is read as level 3, so the caller must have ruled out
// other levels, and it must have checked the buffer size, since the full structure is read here.
APIRET parseRecord(ULONG level, const void *pBuf, JobEdit &e) {
    if (level == 4) {
        PRJINFO4 r;
        if (ReadCaller(pBuf, &r, sizeof r) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        // In a whole record, PRJ_NO_PRIORITY and position 0 mean "leave as it is".
        if (r.uPriority != PRJ_NO_PRIORITY)
            e.priority = r.uPriority;
        if (r.uPosition != 0)
            e.position = r.uPosition;
        // The page range has no such value: a level 4 call sets both pages, even to 0.
        e.startPage = r.ulStartPage;
        e.endPage = r.ulEndPage;
        return readTexts({{r.pszComment, &e.comment}, {r.pszDocument, &e.document}, {r.pszStatus, &e.statusText}});
    }
    PRJINFO3 r;
    if (ReadCaller(pBuf, &r, sizeof r) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (r.uPriority != PRJ_NO_PRIORITY)
        e.priority = r.uPriority;
    if (r.uPosition != 0)
        e.position = r.uPosition;
    APIRET rc = readTexts({{r.pszNotifyName, &e.notify},
                           {r.pszDataType, &e.datatype},
                           {r.pszParms, &e.parms},
                           {r.pszComment, &e.comment},
                           {r.pszDocument, &e.document},
                           {r.pszStatus, &e.statusText},
                           {r.pszQProcParms, &e.qprocParms}});
    if (rc != NO_ERROR)
        return rc;
    // A null pointer leaves the job's driver data alone.
    if (r.pDriverData != nullptr) {
        Bytes b;
        if (ReadDrivData(r.pDriverData, b) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        e.drivdata = std::move(b);
    }
    return NO_ERROR;
}

// Reads a single field; pBuf is here the value itself, not a record that points to it.
APIRET parseParm(ULONG parm, const void *pBuf, ULONG cbBuf, JobEdit &e) {
    // Unlike in a whole record, 0 is refused here: a call that names this one field must give it a
    // value. Priority range is left to validate.
    auto num = [&](std::optional<uint16_t> &field) -> APIRET {
        USHORT v = 0;
        if (cbBuf < sizeof v || ReadCaller(pBuf, &v, sizeof v) != NO_ERROR || v == 0)
            return ERROR_INVALID_PARAMETER;
        field = v;
        return NO_ERROR;
    };
    // The buffer is the string, so its length is bounded by cbBuf as well as by SPL_TEXT_MAX.
    auto text = [&](std::optional<std::string> &field) -> APIRET {
        std::string s;
        if (ReadCallerStringIn(static_cast<const char *>(pBuf), cbBuf, SPL_TEXT_MAX, s) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        field = std::move(s);
        return NO_ERROR;
    };
    switch (parm) {
    case PRJ_NOTIFYNAME_PARMNUM: return text(e.notify);
    case PRJ_DATATYPE_PARMNUM: return text(e.datatype);
    case PRJ_PARMS_PARMNUM: return text(e.parms);
    case PRJ_POSITION_PARMNUM: return num(e.position);
    case PRJ_COMMENT_PARMNUM: return text(e.comment);
    case PRJ_DOCUMENT_PARMNUM: return text(e.document);
    case PRJ_STATUSCOMMENT_PARMNUM: return text(e.statusText);
    case PRJ_PRIORITY_PARMNUM: return num(e.priority);
    case PRJ_PROCPARMS_PARMNUM: return text(e.qprocParms);
    case PRJ_DRIVERDATA_PARMNUM: {
        Bytes b;
        // The smaller of the two bounds counts, so data that claims to be longer than the caller's
        // buffer is not read past its end.
        size_t limit = cbBuf < SPL_MAX_DRIVDATA ? cbBuf : SPL_MAX_DRIVDATA;
        if (ReadDrivData(pBuf, b, limit) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        e.drivdata = std::move(b);
        return NO_ERROR;
    }
    // Numbers up to PRJ_MAXPARMNUM pass the check in SplSetJob, so those that name a field which
    // cannot be set end here.
    default: return ERROR_INVALID_PARAMETER;
    }
}

// Runs before the lock is taken, so a bad value costs no store change. Position is not checked,
// because moveJob takes one past the end as last.
APIRET validate(const JobEdit &e) {
    if (e.priority && (*e.priority < PRJ_MIN_PRIORITY || *e.priority > PRJ_MAX_PRIORITY))
        return ERROR_INVALID_PARAMETER;
    if (e.datatype && e.datatype->size() > DTLEN)
        return ERROR_INVALID_PARAMETER;
    return NO_ERROR;
}

// Moves a job to a 1-based position of its queue (past the end: last)
// and writes the order back.
APIRET moveJob(Store &s, Queue &q, Job &j, size_t position) {
    // position must be at least 1, as position - 1 would wrap at 0; both parsers keep 0 out of the
    // edit. The order is held in each job's seq, and the cases below try to change only this job's
    // row.
    auto it = std::find(q.jobs.begin(), q.jobs.end(), &j);
    if (it == q.jobs.end())
        return NERR_JobNotFound;
    // The job is taken out first, so the position counts in the finished order. Moving A to 3 in A
    // B C D leaves B C D, gives at = 2 and ends as B C A D.
    q.jobs.erase(it);
    size_t at = std::min(position - 1, q.jobs.size());
    q.jobs.insert(q.jobs.begin() + static_cast<ptrdiff_t>(at), &j);
    bool hasBefore = at > 0, hasAfter = at + 1 < q.jobs.size();
    // Alone in the queue, so any seq will do and the present one stays.
    if (!hasBefore && !hasAfter)
        return s.SaveJob(j);
    if (!hasBefore) {
        // Only the order of the numbers matters, so one below the next job is enough.
        j.seq = q.jobs[at + 1]->seq - 1;
        return s.SaveJob(j);
    }
    if (!hasAfter) {
        // NextSeq alone might not lie above the job before it, so the larger of the two is taken.
        j.seq = std::max(s.NextSeq(), q.jobs[at - 1]->seq + 1);
        return s.SaveJob(j);
    }
    int64_t before = q.jobs[at - 1]->seq, after = q.jobs[at + 1]->seq;
    // There must be a whole number strictly between the neighbours. Between 1000 and 2024 the job
    // gets 1512; between 5 and 6 nothing is free and the queue is numbered again.
    if (after - before > 1) {
        j.seq = before + (after - before) / 2;
        return s.SaveJob(j);
    }
    // No room between the neighbours: number the whole queue again.
    int64_t seq = s.NextSeq();
    for (Job *k : q.jobs) {
        if (k->transient)
            continue; // has no row; its place is taken when it ends
        k->seq = seq;
        // Steps of 1024 leave room for later moves: each insertion beside the same neighbour
        // halves the gap, so ten fit before it is down to 1. The moved job is already in its place
        // in the list and is saved with the others.
        seq += 1024;
        APIRET rc = s.SaveJob(*k);
        if (rc != NO_ERROR)
            return rc;
    }
    return NO_ERROR;
}

// Changes the object only; the caller must save it. Position is left out, since moving a job also
// concerns its neighbours and is done by moveJob.
void apply(Job &j, const JobEdit &e) {
    if (e.priority)
        j.priority = *e.priority;
    if (e.notify)
        j.notify = *e.notify;
    if (e.datatype)
        j.datatype = *e.datatype;
    if (e.parms)
        j.parms = *e.parms;
    if (e.comment)
        j.comment = *e.comment;
    if (e.document)
        j.document = *e.document;
    if (e.statusText)
        j.statusText = *e.statusText;
    if (e.qprocParms)
        j.qprocParms = *e.qprocParms;
    if (e.drivdata)
        j.drivdata = *e.drivdata;
    if (e.startPage)
        j.startPage = *e.startPage;
    if (e.endPage)
        j.endPage = *e.endPage;
}

// The checks and look-ups shared by the job calls that name one job.
struct JobArgs {
    std::string queue;
};

APIRET readJobArgs(PCSZ pszComputerName, PCSZ pszQueueName, JobArgs &a) {
    APIRET rc = CheckComputer(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    return ReadName(pszQueueName, a.queue) != NO_ERROR ? ERROR_INVALID_PARAMETER : NO_ERROR;
}

// q and j may be used only after NO_ERROR: when the queue is not found, j is not set at all.
APIRET findJob(Store &s, const JobArgs &a, ULONG ulJob, Queue *&q, Job *&j) {
    q = s.FindQueue(a.queue);
    if (q == nullptr)
        return NERR_QNotFound;
    j = s.FindJobIn(*q, ulJob);
    return j == nullptr ? NERR_JobNotFound : NO_ERROR;
}

// Runs fn on one job inside a store change. The mutex is held from here until the return, so fn
// must not take Lock() or call a function that does, and whatever a caller does after jobChange
// runs without the lock.
template <class F> APIRET jobChange(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulJob, F &&fn) {
    JobArgs a;
    APIRET rc = readJobArgs(pszComputerName, pszQueueName, a);
    if (rc != NO_ERROR)
        return rc;
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    Queue *q;
    Job *j;
    // This first look-up answers a missing queue or job before any change is begun.
    if ((rc = findJob(TheStore(), a, ulJob, q, j)) != NO_ERROR)
        return rc;
    return Change([&](Store &s) -> APIRET {
        Queue *q2;
        Job *j2;
        // Looked up again in the store that Change hands over, so fn works on objects found within
        // the change and not on pointers taken before it.
        APIRET f = findJob(s, a, ulJob, q2, j2);
        return f != NO_ERROR ? f : fn(s, *q2, *j2);
    });
}

bool spooling(const Job &j) { return (j.status & PRJ_QSTATUS) == PRJ_QS_SPOOLING; }

// A failure can leave an empty or partly written target behind; SplCopyJob removes it.
APIRET copyFile(const std::string &from, const std::string &to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    APIRET rc = NO_ERROR;
    if (in < 0) {
        rc = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_READ_FAULT;
    } else if (out < 0) {
        rc = ERROR_CANNOT_MAKE;
    } else {
        char buf[65536];
        ssize_t n;
        while ((n = read(in, buf, sizeof buf)) > 0) {
            ssize_t off = 0;
            // write may take fewer bytes than asked for, so the rest is sent from off onwards. A
            // result of 0 counts as a fault too, or the loop would never end.
            while (off < n) {
                ssize_t w = write(out, buf + off, static_cast<size_t>(n - off));
                if (w <= 0) {
                    rc = ERROR_WRITE_FAULT;
                    break;
                }
                off += w;
            }
            // The break above leaves only the inner loop. Here n is still above 0, so the test
            // after the loop does not replace the write fault with a read fault.
            if (rc != NO_ERROR)
                break;
        }
        if (n < 0)
            rc = ERROR_READ_FAULT;
    }
    if (in >= 0)
        close(in);
    if (out >= 0)
        close(out);
    return rc;
}

} // namespace

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplQueryJob(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulJob,
                                                        ULONG ulLevel, PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded) {
    if (pcbNeeded == nullptr)
        return ERROR_INVALID_PARAMETER;
    JobArgs a;
    APIRET rc = readJobArgs(pszComputerName, pszQueueName, a);
    if (rc != NO_ERROR)
        return rc;
    if (!JobLevel(ulLevel))
        return ERROR_INVALID_LEVEL;
    // A null buffer is allowed with size 0, which is how a caller asks only for the size needed.
    if (pBuf == nullptr && cbBuf != 0)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    Store &s = TheStore();
    Queue *q;
    Job *j;
    if ((rc = findJob(s, a, ulJob, q, j)) != NO_ERROR) {
        WriteCallerUlong(pcbNeeded, 0);
        return rc;
    }
    // A job whose file is gone shows it in its status.
    if (s.SpoolFileGone(*j) && (rc = findJob(s, a, ulJob, q, j)) != NO_ERROR) {
        WriteCallerUlong(pcbNeeded, 0);
        return rc;
    }
    // When SpoolFileGone answers true the job has been looked up again, so j is current here.
    // Position is worked out for each answer from the queue's order.
    USHORT pos = PositionOf(s, *j);
    return DeliverQuery(pBuf, cbBuf, pcbNeeded, [&](auto &v) { EmitJob(v, *j, pos, ulLevel); });
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplSetJob(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulJob,
                                                      ULONG ulLevel, PVOID pBuf, ULONG cbBuf, ULONG ulParmNum) {
    // Read here so that a bad name is reported before a bad level; jobChange reads the names again
    // for its own use.
    JobArgs a;
    APIRET rc = readJobArgs(pszComputerName, pszQueueName, a);
    if (rc != NO_ERROR)
        return rc;
    if (ulLevel != 3 && ulLevel != 4)
        return ERROR_INVALID_LEVEL;
    // Level 4 takes whole records only; single fields go through level 3.
    if (ulLevel == 4 && ulParmNum != 0)
        return ERROR_INVALID_PARAMETER;
    if (ulParmNum > PRJ_MAXPARMNUM)
        return ERROR_INVALID_PARAMETER;
    if (pBuf == nullptr || cbBuf == 0)
        return ERROR_INVALID_PARAMETER;
    JobEdit e;
    // Parameter number 0 stands for the whole record. All caller memory is read and checked before
    // jobChange takes the lock.
    if (ulParmNum == 0) {
        if (cbBuf < (ulLevel == 4 ? sizeof(PRJINFO4) : sizeof(PRJINFO3)))
            return ERROR_INVALID_PARAMETER;
        rc = parseRecord(ulLevel, pBuf, e);
    } else {
        rc = parseParm(ulParmNum, pBuf, cbBuf, e);
    }
    if (rc == NO_ERROR)
        rc = validate(e);
    if (rc != NO_ERROR)
        return rc;
    return jobChange(pszComputerName, pszQueueName, ulJob, [&](Store &s, Queue &q, Job &j) -> APIRET {
        // A job being spooled has no row yet: its writer owns it.
        if (j.transient)
            return NERR_JobInvalidOp;
        // Applied before the move, because moveJob saves the job and its row should then hold the
        // new values.
        apply(j, e);
        if (e.position) {
            APIRET m = moveJob(s, q, j, *e.position);
            if (m != NO_ERROR)
                return m;
        }
        // Needed for edits without a position; after a move it writes the same values once more.
        return s.SaveJob(j);
    });
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplHoldJob(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulJob) {
    return jobChange(pszComputerName, pszQueueName, ulJob, [](Store &s, Queue &, Job &j) -> APIRET {
        // Only a queued job can be held, so holding a job twice answers NERR_JobInvalidOp.
        if ((j.status & PRJ_QSTATUS) != PRJ_QS_QUEUED)
            return NERR_JobInvalidOp;
        // Only the queue state is replaced; the other status bits stay.
        j.status = static_cast<uint16_t>((j.status & ~PRJ_QSTATUS) | PRJ_QS_PAUSED);
        return s.SaveJob(j);
    });
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplReleaseJob(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulJob) {
    return jobChange(pszComputerName, pszQueueName, ulJob, [](Store &s, Queue &, Job &j) -> APIRET {
        // The reverse of SplHoldJob: only a paused job can be released.
        if ((j.status & PRJ_QSTATUS) != PRJ_QS_PAUSED)
            return NERR_JobInvalidOp;
        j.status = static_cast<uint16_t>((j.status & ~PRJ_QSTATUS) | PRJ_QS_QUEUED);
        return s.SaveJob(j);
    });
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplDeleteJob(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulJob) {
    // Filled inside the change and used after it, when the job object can no longer be asked.
    uint16_t gone = 0;
    PrinterCancel atPrinter;
    APIRET rc = jobChange(pszComputerName, pszQueueName, ulJob, [&](Store &s, Queue &, Job &j) -> APIRET {
        // A job being spooled belongs to its writer until it ends or aborts.
        if (spooling(j))
            return NERR_JobInvalidOp;
        gone = j.id;
        // Must come before DropJob, while the job is still in the store to be examined.
        atPrinter = JobAtPrinter(s, j);
        return s.DropJob(j.id);
    });
    // The file goes only after the change has succeeded, so a failed delete leaves the job with
    // its file. The printer is told after jobChange has let the mutex go.
    if (rc == NO_ERROR && gone != 0) {
        unlink(TheStore().SpoolPath(gone).c_str());
        CancelAtPrinter(atPrinter);
    }
    return rc;
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplCopyJob(PCSZ pszSrcComputerName, PCSZ pszSrcQueueName, ULONG ulJob,
                                                       PCSZ pszTrgComputerName, PCSZ pszTrgQueueName, PULONG pulJob) {
    if (pulJob == nullptr)
        return ERROR_INVALID_PARAMETER;
    APIRET rc = CheckComputer(pszTrgComputerName);
    if (rc != NO_ERROR)
        return rc;
    std::string target;
    if (ReadName(pszTrgQueueName, target) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    // These outlive the change and tell the code after it how far the copy got: noted once the
    // file name was announced, made once the job was in the store's lists.
    uint16_t made = 0;
    std::string madePath;
    bool noted = false, sourceGone = false;
    rc = jobChange(pszSrcComputerName, pszSrcQueueName, ulJob, [&](Store &s, Queue &, Job &j) -> APIRET {
        if (spooling(j))
            return NERR_JobInvalidOp;
        Queue *t = s.FindQueue(target);
        if (t == nullptr)
            return NERR_QNotFound;
        // A limit of 0 means no limit. With maxJobs 5, a queue of 4 jobs takes the copy and one of
        // 5 refuses it.
        if (t->maxJobs != 0 && t->jobs.size() >= t->maxJobs)
            return NERR_QFull;
        // 0 means that no job number was to be had, so a real number is never 0 and made can use 0
        // for "nothing made".
        uint16_t id = s.NewJobId();
        if (id == 0)
            return NERR_QFull;
        // Starts as a full copy of the source; the fields set below are those that belong to the
        // new job or its queue. The copied imageSlot is only a hint, which slotOf checks before
        // use.
        auto c = std::make_unique<Job>(j);
        c->id = id;
        c->queue = t->name;
        c->seq = s.NextSeq();
        c->submitted = Now();
        c->status = static_cast<uint16_t>(j.status & ~PRJ_QSTATUS);
        c->ownerPid = 0;
        // The copy is assigned to the first printer in the target queue's list. If the list is
        // empty or the device is unknown, the port stays empty.
        std::vector<std::string> printers = SplitList(t->printers);
        c->printer = printers.empty() ? std::string() : printers.front();
        Device *d = c->printer.empty() ? nullptr : s.FindDevice(c->printer);
        c->port = d != nullptr ? d->port : std::string();
        // A job whose file is gone has nothing to copy.
        if (access(s.SpoolPath(j.id).c_str(), F_OK) != 0 && errno == ENOENT) {
            // Only remembered here, as this change is about to end with an error; the source job
            // is marked further down in a step of its own.
            sourceGone = true;
            return ERROR_FILE_NOT_FOUND;
        }
        // The file first: a copy whose row is committed always has its file.
        madePath = s.SpoolPath(id);
        // The store is given the bare file name. If the path had no slash, rfind would answer
        // npos, and npos + 1 wraps to 0, which keeps the whole name.
        s.NoteWriting(madePath.substr(madePath.rfind('/') + 1));
        noted = true;
        APIRET f = copyFile(s.SpoolPath(j.id), madePath);
        if (f == NO_ERROR)
            f = s.SaveJob(*c);
        if (f != NO_ERROR) {
            unlink(madePath.c_str());
            return f;
        }
        // The raw pointer must be taken before c is moved from. It stays valid afterwards, since
        // moving the unique_ptr does not move the job. The end of the list fits the seq taken from
        // NextSeq.
        t->jobs.push_back(c.get());
        s.jobs[id] = std::move(c);
        made = id;
        return NO_ERROR;
    });
    // Pairs with NoteWriting on success and failure alike, once the change is over.
    if (noted)
        TheStore().DoneWriting();
    if (rc != NO_ERROR) {
        // made is set only when the callback has succeeded, so an error here came from the change
        // itself. The file then belongs to no row and is removed; errors within the callback have
        // already removed theirs.
        if (made != 0)
            unlink(madePath.c_str());
        if (sourceGone) {
            // The source job shows that its file is gone.
            std::lock_guard<std::mutex> guard(Lock());
            if (TheStore().Enter() == NO_ERROR) {
                // The lock was free in between, so the job is looked up from the start and may be
                // gone, in which case nothing is marked.
                JobArgs a;
                Queue *q;
                Job *j;
                if (readJobArgs(pszSrcComputerName, pszSrcQueueName, a) == NO_ERROR &&
                    findJob(TheStore(), a, ulJob, q, j) == NO_ERROR)
                    TheStore().SpoolFileGone(*j);
            }
        }
        return rc;
    }
    return WriteCallerUlong(pulJob, made);
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplEnumJob(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevel,
                                                       PVOID pBuf, ULONG cbBuf, PULONG pcReturned, PULONG pcTotal,
                                                       PULONG pcbNeeded, PVOID pReserved) {
    APIRET rc = CheckEnumArgs(pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded, pReserved);
    if (rc != NO_ERROR)
        return rc;
    JobArgs a;
    if ((rc = readJobArgs(pszComputerName, pszQueueName, a)) != NO_ERROR)
        return rc;
    if (!JobLevel(ulLevel))
        return ERROR_INVALID_LEVEL;
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    Queue *q = TheStore().FindQueue(a.queue);
    // The counts are written even on this error, so the caller does not read old values from them.
    if (q == nullptr) {
        WriteCallerUlong(pcReturned, 0);
        WriteCallerUlong(pcTotal, 0);
        WriteCallerUlong(pcbNeeded, 0);
        return NERR_QNotFound;
    }
    // Level 2 is copied from the queue's job image.
    if (ulLevel == 2)
        return EnumJobsLevel2(*q, pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded);
    // The key keeps answers apart by level and queue: level 3 of queue Q1 gives "EJ:3:Q1".
    // Positions come from the place in the list, so index 0 is reported as 1.
    return DeliverEnumKept("EJ:" + std::to_string(ulLevel) + ":" + q->name, q->jobs.size(), pBuf, cbBuf,
                           pcReturned, pcTotal, pcbNeeded,
                           [&](auto &v, size_t i) { EmitJob(v, *q->jobs[i], Clip16(i + 1), ulLevel); });
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplQueryJobFile(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulJob,
                                                            PSZ pszJobFile) {
    if (pszJobFile == nullptr)
        return ERROR_INVALID_PARAMETER;
    JobArgs a;
    APIRET rc = readJobArgs(pszComputerName, pszQueueName, a);
    if (rc != NO_ERROR)
        return rc;
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    Queue *q;
    Job *j;
    if ((rc = findJob(TheStore(), a, ulJob, q, j)) != NO_ERROR)
        return rc;
    // A job whose file went behind the spooler's back has none to name.
    if (TheStore().SpoolFileGone(*j))
        return ERROR_FILE_NOT_FOUND;
    // A job still being spooled has no row and goes by the file name it holds itself; for any
    // other job the name follows from its number.
    std::string name = j->transient ? j->spoolName : Store::SpoolCalyxName(j->id);
    // The call has no buffer size, so the caller's buffer must have room for the name and its
    // ending zero.
    return WriteCaller(pszJobFile, name.c_str(), name.size() + 1);
}
