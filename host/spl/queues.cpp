// Queue calls: create, set, query, delete, hold, release, purge, enumerate.
#include "callermem.h"
#include "emit.h"
#include "jobimage.h"
#include "spooler.h"

#include <unistd.h>

using namespace vxspl;

namespace {

// The fields a create or set hands over; an empty optional keeps the field.
struct QueueEdit {
    // Each optional starts empty, so a fresh QueueEdit changes nothing. An optional that holds an
    // empty string is different: apply copies it and so clears the queue's text.
    std::optional<uint16_t> priority, startTime, untilTime, type;
    std::optional<std::string> sepfile, prproc, parms, comment, printers, driver, remoteComputer, remoteQueue;
    std::optional<std::string> ports, backupComputer, backupQueue, queueSetup;
    std::optional<Bytes> drivdata;
    // Except for the settings, timeouts and limits here, which only a level 8 record fills, a
    // field can also come from levels 3 or 6 or from a single parameter, unless it names ports or
    // a backup queue.
    std::optional<uint32_t> settings, timeoutBackup, maxJobs, maxPages, maxKB;
};

// Pairs each caller pointer with the optional it fills and stops at the first text that can't be
// read. Optionals filled before that point stay filled, so callers drop the whole edit on an
// error.
APIRET readTexts(std::initializer_list<std::pair<PSZ, std::optional<std::string> *>> fields) {
    for (auto &f : fields)
        if (ReadText(f.first, *f.second) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
    return NO_ERROR;
}

// A whole record at level 3, 6 or 8 (the caller has checked the size).
APIRET parseRecord(ULONG level, const void *pBuf, QueueEdit &e, std::string *name) {
    // Level 8 has its own layout and carries no priority, times, separator, processor, parameters,
    // printers or driver data. Those optionals stay empty, so a level 8 set leaves them as they
    // are in the queue.
    if (level == 8) {
        PRQINFO8 r;
        if (ReadCaller(pBuf, &r, sizeof r) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        // Create passes a string to receive the name; set passes null, because it finds its queue
        // by a separate argument and doesn't rename it.
        if (name != nullptr && ReadName(r.pszName, *name) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        e.type = r.fsType;
        e.settings = r.flSettings;
        e.timeoutBackup = r.ulTimeoutToBackup;
        e.maxJobs = r.ulMaxJobs;
        e.maxPages = r.ulMaxPagesPerJob;
        e.maxKB = r.ulMaxKBPerJob;
        return readTexts({{r.pszComment, &e.comment},
                          {r.pszPorts, &e.ports},
                          {r.pszDriverName, &e.driver},
                          {r.pszRemoteComputerName, &e.remoteComputer},
                          {r.pszRemoteQueueName, &e.remoteQueue},
                          {r.pszBackupComputerName, &e.backupComputer},
                          {r.pszBackupQueueName, &e.backupQueue},
                          {r.pszQueueSetup, &e.queueSetup}});
    }
    // A level 3 record is read into the front of the larger level 6 structure, which relies on the
    // two sharing their leading fields. Zeroing first keeps the remote names null when only level
    // 3 bytes are copied.
    PRQINFO6 r{};
    if (ReadCaller(pBuf, &r, level == 6 ? sizeof(PRQINFO6) : sizeof(PRQINFO3)) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (name != nullptr && ReadName(r.pszName, *name) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    // In a whole record PRQ_NO_PRIORITY means "leave it alone": the optional stays empty and the
    // queue keeps its priority. As a single parameter the same value selects the default priority
    // instead, see parseParm.
    if (r.uPriority != PRQ_NO_PRIORITY)
        e.priority = r.uPriority;
    e.startTime = r.uStartTime;
    e.untilTime = r.uUntilTime;
    e.type = r.fsType;
    APIRET rc = readTexts({{r.pszSepFile, &e.sepfile},
                           {r.pszPrProc, &e.prproc},
                           {r.pszParms, &e.parms},
                           {r.pszComment, &e.comment},
                           {r.pszPrinters, &e.printers},
                           {r.pszDriverName, &e.driver}});
    if (rc != NO_ERROR)
        return rc;
    // A null pointer means no driver data was handed over. The optional then stays empty, and
    // apply decides from the driver name whether the stored data is kept, cleared or replaced.
    if (r.pDriverData != nullptr) {
        Bytes b;
        if (ReadDrivData(r.pDriverData, b) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        e.drivdata = std::move(b);
    }
    // Level 3 stops short of the remote names, so their optionals stay empty and a level 3 set
    // can't wipe them.
    if (level == 6)
        return readTexts({{r.pszRemoteComputerName, &e.remoteComputer}, {r.pszRemoteQueueName, &e.remoteQueue}});
    return NO_ERROR;
}

// Tells whether a single parameter exists at the given level. SplSetQueue asks this before
// parseParm, which doesn't see the level: PRQ_REMOTE_QUEUE_PARMNUM passes at level 6 but is
// refused at 3 and 8.
bool parmAllowed(ULONG level, ULONG parm) {
    switch (parm) {
    case PRQ_PRIORITY_PARMNUM:
    case PRQ_STARTTIME_PARMNUM:
    case PRQ_UNTILTIME_PARMNUM:
    case PRQ_SEPARATOR_PARMNUM:
    case PRQ_PROCESSOR_PARMNUM:
    case PRQ_PARMS_PARMNUM:
    case PRQ_COMMENT_PARMNUM:
    case PRQ_TYPE_PARMNUM:
    case PRQ_PRINTERS_PARMNUM:
    case PRQ_DRIVERNAME_PARMNUM:
    case PRQ_DRIVERDATA_PARMNUM: return level == 3 || level == 6;
    case PRQ_REMOTE_COMPUTER_PARMNUM:
    case PRQ_REMOTE_QUEUE_PARMNUM: return level == 6;
    case PRQ_QUEUESETUP_PARMNUM: return level == 8;
    default: return false;
    }
}

// One parameter: pBuf holds the value, cbBuf its size.
APIRET parseParm(ULONG parm, const void *pBuf, ULONG cbBuf, QueueEdit &e) {
    // Numbers are passed as a USHORT in the buffer, not as a pointer-sized value. A buffer of 1
    // byte is refused; in one of 4 bytes only the first 2 are read.
    auto num = [&](std::optional<uint16_t> &field) -> APIRET {
        USHORT v = 0;
        if (cbBuf < sizeof v || ReadCaller(pBuf, &v, sizeof v) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        field = v;
        return NO_ERROR;
    };
    // The text lies in the buffer itself, so cbBuf is handed on along with SPL_TEXT_MAX to bound
    // the read. The field is set only after the read succeeds.
    auto text = [&](std::optional<std::string> &field) -> APIRET {
        std::string s;
        if (ReadCallerStringIn(static_cast<const char *>(pBuf), cbBuf, SPL_TEXT_MAX, s) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        field = std::move(s);
        return NO_ERROR;
    };
    switch (parm) {
    case PRQ_PRIORITY_PARMNUM: {
        APIRET rc = num(e.priority);
        // With one parameter there is no "unchanged" to express, so PRQ_NO_PRIORITY becomes
        // PRQ_DEF_PRIORITY. This must happen before validate, which checks the number against the
        // permitted range.
        if (rc == NO_ERROR && *e.priority == PRQ_NO_PRIORITY)
            e.priority = PRQ_DEF_PRIORITY;
        return rc;
    }
    case PRQ_STARTTIME_PARMNUM: return num(e.startTime);
    case PRQ_UNTILTIME_PARMNUM: return num(e.untilTime);
    case PRQ_TYPE_PARMNUM: return num(e.type);
    case PRQ_SEPARATOR_PARMNUM: return text(e.sepfile);
    case PRQ_PROCESSOR_PARMNUM: return text(e.prproc);
    case PRQ_PARMS_PARMNUM: return text(e.parms);
    case PRQ_COMMENT_PARMNUM: return text(e.comment);
    case PRQ_PRINTERS_PARMNUM: return text(e.printers);
    case PRQ_DRIVERNAME_PARMNUM: return text(e.driver);
    case PRQ_REMOTE_COMPUTER_PARMNUM: return text(e.remoteComputer);
    case PRQ_REMOTE_QUEUE_PARMNUM: return text(e.remoteQueue);
    case PRQ_QUEUESETUP_PARMNUM: return text(e.queueSetup);
    case PRQ_DRIVERDATA_PARMNUM: {
        Bytes b;
        // The smaller of the caller's size and SPL_MAX_DRIVDATA bounds the read, so a large cbBuf
        // can't raise the limit and a small one isn't overrun.
        size_t limit = cbBuf < SPL_MAX_DRIVDATA ? cbBuf : SPL_MAX_DRIVDATA;
        if (ReadDrivData(pBuf, b, limit) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        e.drivdata = std::move(b);
        return NO_ERROR;
    }
    default: return ERROR_INVALID_PARAMETER;
    }
}

// The ports of a list of printers, in the list's order.
std::string portsOf(Store &s, const std::string &printers) {
    std::string out;
    for (const std::string &p : SplitList(printers)) {
        // Unknown printers and printers without a port are skipped rather than reported. For
        // printers A, B and C with ports LPT1, none and LPT2 the result is "LPT1,LPT2". Two
        // printers on one port list it twice.
        Device *d = s.FindDevice(p);
        if (d == nullptr || d->port.empty())
            continue;
        if (!out.empty())
            out += ",";
        out += d->port;
    }
    return out;
}

// The default job settings of a driver named "DRIVER.Device".
Bytes defaultDrivData(Store &s, const std::string &driverDotDevice) {
    Driver *d = s.FindDriver(DriverPart(driverDotDevice));
    // Bytes 8 to 39 are overwritten below, so driver data shorter than the header can't be used.
    // An empty result means no default settings.
    if (d == nullptr || d->drivdata.size() < DRIVDATA_HEADER_SIZE)
        return {};
    // Works on a copy, so that stamping in a device name leaves the driver's own defaults
    // unchanged.
    Bytes b = d->drivdata;
    size_t dot = driverDotDevice.find('.');
    if (dot != std::string::npos) {
        // At most 31 characters go into the 32-byte name field, and the whole field is zeroed
        // first, so a terminating zero always remains and no old name shows through.
        // "DRIVER.Device" writes 6 bytes and leaves 26 zeros.
        std::string device = driverDotDevice.substr(dot + 1, 31);
        memset(b.data() + 8, 0, 32);
        memcpy(b.data() + 8, device.data(), device.size());
    }
    return b;
}

// Checks the whole edit before apply touches a queue, so a refused call leaves no half-made
// change. Only fields present in the edit are checked, and the look-ups need the store lock held
// by the caller.
APIRET validate(Store &s, const QueueEdit &e) {
    // Priorities count downwards: PRQ_MAX_PRIORITY is the smallest permitted number and
    // PRQ_MIN_PRIORITY the largest.
    if (e.priority && (*e.priority < PRQ_MAX_PRIORITY || *e.priority > PRQ_MIN_PRIORITY))
        return ERROR_INVALID_PARAMETER;
    if ((e.startTime && *e.startTime > PRQ_MAX_TIME) || (e.untilTime && *e.untilTime > PRQ_MAX_TIME))
        return ERROR_INVALID_PARAMETER;
    if (e.type && (*e.type & ~PRQ_TYPE_MASK) != 0)
        return ERROR_INVALID_PARAMETER;
    if (e.settings && (*e.settings & ~static_cast<uint32_t>(PRQ8_SETTING_MASK)) != 0)
        return ERROR_INVALID_PARAMETER;
    // An empty processor name is accepted without a look-up and clears the field; the driver check
    // below treats an empty name the same way.
    if (e.prproc && !e.prproc->empty() && s.FindQProc(*e.prproc) == nullptr)
        return NERR_QProcNotFound;
    if (e.printers)
        for (const std::string &p : SplitList(*e.printers))
            if (s.FindDevice(p) == nullptr)
                return NERR_DestNotFound;
    if (e.ports)
        for (const std::string &p : SplitList(*e.ports))
            if (s.FindPort(p) == nullptr)
                return NERR_DestNotFound;
    if (e.driver && !e.driver->empty() && s.FindDriver(DriverPart(*e.driver)) == nullptr)
        return NERR_DriverNotFound;
    return NO_ERROR;
}

// Copies the present fields into the queue in memory; saving is left to the caller. The order
// matters for printers before ports and driver before driver data, where the later step overrides
// a value derived by the earlier one.
void apply(Store &s, Queue &q, const QueueEdit &e) {
    if (e.priority)
        q.priority = *e.priority;
    if (e.startTime)
        q.startTime = *e.startTime;
    if (e.untilTime)
        q.untilTime = *e.untilTime;
    if (e.type)
        q.type = *e.type;
    if (e.sepfile)
        q.sepfile = *e.sepfile;
    if (e.prproc)
        q.prproc = *e.prproc;
    if (e.parms)
        q.parms = *e.parms;
    if (e.comment)
        q.comment = *e.comment;
    // The port list follows the printers, so changing them recomputes it. Explicit ports in the
    // same edit then replace the derived list.
    if (e.printers) {
        q.printers = *e.printers;
        q.ports = portsOf(s, q.printers);
    }
    if (e.ports)
        q.ports = *e.ports;
    if (e.driver) {
        // Must be worked out before q.driver is overwritten. Only the driver part counts: going
        // from "DRV.A" to "DRV.B" keeps existing driver data, while "OTHER.A" loads that driver's
        // defaults. Empty data is filled with defaults in either case.
        bool other = !SameName(DriverPart(*e.driver), DriverPart(q.driver));
        q.driver = *e.driver;
        if (q.driver.empty())
            q.drivdata.clear();
        else if (other || q.drivdata.empty())
            q.drivdata = defaultDrivData(s, q.driver);
    }
    if (e.drivdata)
        q.drivdata = *e.drivdata;
    if (e.remoteComputer)
        q.remoteComputer = *e.remoteComputer;
    if (e.remoteQueue)
        q.remoteQueue = *e.remoteQueue;
    if (e.settings)
        q.settings = *e.settings;
    if (e.timeoutBackup)
        q.timeoutBackup = *e.timeoutBackup;
    if (e.maxJobs)
        q.maxJobs = *e.maxJobs;
    if (e.maxPages)
        q.maxPages = *e.maxPages;
    if (e.maxKB)
        q.maxKB = *e.maxKB;
    if (e.backupComputer)
        q.backupComputer = *e.backupComputer;
    if (e.backupQueue)
        q.backupQueue = *e.backupQueue;
    if (e.queueSetup)
        q.queueSetup = *e.queueSetup;
}

// Any level other than 6 or 8 gets the level 3 size, so callers must reject unknown levels first.
size_t recordSize(ULONG level) {
    return level == 8 ? sizeof(PRQINFO8) : level == 6 ? sizeof(PRQINFO6) : sizeof(PRQINFO3);
}

// The checks and look-up shared by the queue control calls.
template <class F> APIRET queueControl(PCSZ pszComputerName, PCSZ pszQueueName, F &&fn) {
    APIRET rc = CheckComputer(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    std::string name;
    if (ReadName(pszQueueName, name) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    // The lock is held until return, covering both look-ups and fn. Enter must succeed before the
    // store is used.
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    if (TheStore().FindQueue(name) == nullptr)
        return NERR_QNotFound;
    // The look-up above answers for a missing queue before a change is begun. The queue is looked
    // up again here, in the store that Change passes in, and fn's result becomes the result of the
    // change.
    return Change([&](Store &s) -> APIRET {
        Queue *q = s.FindQueue(name);
        if (q == nullptr)
            return NERR_QNotFound;
        return fn(s, *q);
    });
}

} // namespace

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplCreateQueue(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf,
                                                           ULONG cbBuf) {
    APIRET rc = CheckComputer(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    if (ulLevel != 3 && ulLevel != 6 && ulLevel != 8)
        return ERROR_INVALID_LEVEL;
    if (pBuf == nullptr || cbBuf < recordSize(ulLevel))
        return ERROR_INVALID_PARAMETER;
    // Caller memory is read into the edit before the lock is taken; from here on the work uses
    // only these copies.
    QueueEdit e;
    std::string name;
    if ((rc = parseRecord(ulLevel, pBuf, e, &name)) != NO_ERROR)
        return rc;
    if (!ValidNewName(name, QNLEN))
        return ERROR_INVALID_NAME;
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    return Change([&](Store &s) -> APIRET {
        if (s.FindQueue(name) != nullptr)
            return NERR_QExists;
        APIRET v = validate(s, e);
        if (v != NO_ERROR)
            return v;
        auto q = std::make_unique<Queue>();
        q->name = name;
        q->seq = s.NextSeq();
        // The first queue processor is the starting value. apply runs afterwards and overrides it
        // if the record names one; a level 8 record can't, so it keeps this default.
        q->prproc = s.qprocs.empty() ? std::string() : s.qprocs.front()->name;
        apply(s, *q, e);
        if (!e.ports)
            q->ports = portsOf(s, q->printers);
        // The queue joins the list only once it has been saved. If saving fails, the unique_ptr
        // frees it and the list is unchanged.
        APIRET w = s.SaveQueue(*q);
        if (w != NO_ERROR)
            return w;
        s.queues.push_back(std::move(q));
        return NO_ERROR;
    });
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplSetQueue(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevel,
                                                        PVOID pBuf, ULONG cbBuf, ULONG ulParmNum) {
    APIRET rc = CheckComputer(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    std::string name;
    if (ReadName(pszQueueName, name) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (ulLevel != 3 && ulLevel != 6 && ulLevel != 8)
        return ERROR_INVALID_LEVEL;
    // Parameter 0 stands for the whole record and skips this test; its size is checked against
    // recordSize below.
    if (ulParmNum != 0 && !parmAllowed(ulLevel, ulParmNum))
        return ERROR_INVALID_PARAMETER;
    if (pBuf == nullptr || cbBuf == 0)
        return ERROR_INVALID_PARAMETER;
    QueueEdit e;
    if (ulParmNum == 0) {
        if (cbBuf < recordSize(ulLevel))
            return ERROR_INVALID_PARAMETER;
        rc = parseRecord(ulLevel, pBuf, e, nullptr);
    } else {
        rc = parseParm(ulParmNum, pBuf, cbBuf, e);
    }
    if (rc != NO_ERROR)
        return rc;
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    if (TheStore().FindQueue(name) == nullptr)
        return NERR_QNotFound;
    return Change([&](Store &s) -> APIRET {
        Queue *q = s.FindQueue(name);
        if (q == nullptr)
            return NERR_QNotFound;
        APIRET v = validate(s, e);
        if (v != NO_ERROR)
            return v;
        apply(s, *q, e);
        return s.SaveQueue(*q);
    });
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplQueryQueue(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevel,
                                                          PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded) {
    if (pcbNeeded == nullptr)
        return ERROR_INVALID_PARAMETER;
    APIRET rc = CheckComputer(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    std::string name;
    if (ReadName(pszQueueName, name) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (!QueueQueryLevel(ulLevel))
        return ERROR_INVALID_LEVEL;
    // A null buffer is accepted when cbBuf is 0, which lets a caller ask only for the needed size.
    if (pBuf == nullptr && cbBuf != 0)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    Queue *q = TheStore().FindQueue(name);
    if (q == nullptr) {
        WriteCallerUlong(pcbNeeded, 0);
        return NERR_QNotFound;
    }
    // Level 4 copies the jobs' records from the queue's job image.
    if (ulLevel == 4)
        return QueryQueueLevel4(*q, pBuf, cbBuf, pcbNeeded);
    // The key uses the stored queue name rather than the caller's text, so level 3 of a queue
    // stored as Q1 gives "QQ:3:Q1". The lock is still held while EmitQueue reads the queue.
    return DeliverQueryKept("QQ:" + std::to_string(ulLevel) + ":" + q->name, pBuf, cbBuf, pcbNeeded,
                            [&](auto &v) { EmitQueue(v, *q, ulLevel, false); });
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplDeleteQueue(PCSZ pszComputerName, PCSZ pszQueueName) {
    return queueControl(pszComputerName, pszQueueName, [](Store &s, Queue &q) -> APIRET {
        // A queue with jobs is refused, whatever their state, so no job is left pointing at a
        // removed queue.
        if (!q.jobs.empty())
            return NERR_QInvalidOp;
        std::string name = q.name;
        APIRET rc = s.DropQueue(name);
        if (rc != NO_ERROR)
            return rc;
        // The entry is found by address. Erasing it destroys q and invalidates the iterator, so
        // the loop ends at once and q isn't used again.
        for (auto it = s.queues.begin(); it != s.queues.end(); ++it) {
            if (it->get() == &q) {
                s.queues.erase(it);
                break;
            }
        }
        return NO_ERROR;
    });
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplHoldQueue(PCSZ pszComputerName, PCSZ pszQueueName) {
    return queueControl(pszComputerName, pszQueueName, [](Store &s, Queue &q) -> APIRET {
        // Only the bits under PRQ_STATUS_MASK are replaced; other status bits survive. Holding a
        // queue that is already paused gives the same status again.
        q.status = static_cast<uint16_t>((q.status & ~PRQ_STATUS_MASK) | PRQ_PAUSED);
        return s.SaveQueue(q);
    });
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplReleaseQueue(PCSZ pszComputerName, PCSZ pszQueueName) {
    return queueControl(pszComputerName, pszQueueName, [](Store &s, Queue &q) -> APIRET {
        q.status = static_cast<uint16_t>((q.status & ~PRQ_STATUS_MASK) | PRQ_ACTIVE);
        return s.SaveQueue(q);
    });
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplPurgeQueue(PCSZ pszComputerName, PCSZ pszQueueName) {
    std::vector<uint16_t> gone;
    APIRET rc = queueControl(pszComputerName, pszQueueName, [&](Store &s, Queue &q) -> APIRET {
        // Jobs still being spooled stay: their writer owns them.
        std::vector<uint16_t> ids;
        // The ids are collected first, so the walk over q.jobs is finished before DropJob is
        // called. With jobs 4, 5 and 6, of which 5 is spooling, 4 and 6 go and 5 stays, and
        // SplDeleteQueue still refuses the queue.
        for (const Job *j : q.jobs)
            if ((j->status & PRJ_QSTATUS) != PRJ_QS_SPOOLING)
                ids.push_back(j->id);
        for (uint16_t id : ids) {
            APIRET d = s.DropJob(id);
            if (d != NO_ERROR)
                return d;
        }
        // Set only after every drop has succeeded, so a purge that stops part-way hands no ids to
        // the unlink loop.
        gone = std::move(ids);
        return NO_ERROR;
    });
    // Spool files are removed only after the change as a whole has succeeded; on failure the files
    // stay for the jobs that may still need them.
    if (rc == NO_ERROR)
        for (uint16_t id : gone)
            unlink(TheStore().SpoolPath(id).c_str());
    return rc;
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplEnumQueue(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                                                         PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded,
                                                         PVOID pReserved) {
    APIRET rc = CheckEnumArgs(pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded, pReserved);
    if (rc != NO_ERROR)
        return rc;
    if ((rc = CheckComputer(pszComputerName)) != NO_ERROR)
        return rc;
    if (!QueueEnumLevel(ulLevel))
        return ERROR_INVALID_LEVEL;
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    Store &s = TheStore();
    // Queues are delivered in list order, where new ones are appended at the end. The lock is held
    // throughout, so the count passed here stays right for each index the callback receives.
    return DeliverEnumKept("EQ:" + std::to_string(ulLevel), s.queues.size(), pBuf, cbBuf, pcReturned, pcTotal,
                           pcbNeeded, [&](auto &v, size_t i) { EmitQueue(v, *s.queues[i], ulLevel, true); });
}
