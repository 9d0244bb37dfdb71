// The records of the spooler's answers, emitted through a Sizer (to count
// their bytes) or a Writer (to lay them into the caller's buffer).
#ifndef VXSPL_EMIT_H
#define VXSPL_EMIT_H

#include "spooler.h"

namespace vxspl {

// Fits a count into a 16-bit field by stopping at the top. 70000 becomes 65535, where a plain cast
// would wrap round to 4464.
inline USHORT Clip16(size_t n) { return n > 0xFFFF ? 0xFFFF : static_cast<USHORT>(n); }

// 1-based position of a job in its queue (0 when it is in none).
inline USHORT PositionOf(Store &s, const Job &j) {
    Queue *q = s.FindQueue(j.queue);
    if (q == nullptr)
        return 0;
    // Jobs are compared by address, so j must be the store's own object; a copy would give 0. The
    // third job is found at i = 2 and answers 3.
    for (size_t i = 0; i < q->jobs.size(); ++i)
        if (q->jobs[i] == &j)
            return Clip16(i + 1);
    return 0;
}

// The level 0 record is the bare two-byte id. EmitQueue builds the id list of its level 2 from it.
template <class V> void EmitJob0(V &v, const Job &j) {
    USHORT id = j.id;
    v.Put(&id, sizeof id);
}

// The position is passed in rather than looked up. A caller that walks a queue can count along,
// which saves a PositionOf search for each job.
template <class V> void EmitJob2(V &v, const Job &j, USHORT pos) {
    PRJINFO2 r{};
    r.uJobId = j.id;
    r.uPriority = j.priority;
    r.pszUserName = v.Str(j.user);
    r.uPosition = pos;
    r.fsStatus = j.status;
    r.ulSubmitted = j.submitted;
    r.ulSize = j.size;
    r.pszComment = v.Str(j.comment);
    r.pszDocument = v.Str(j.document);
    v.Put(&r, sizeof r);
}

template <class V> void EmitJob3(V &v, const Job &j, USHORT pos) {
    PRJINFO3 r{};
    r.uJobId = j.id;
    r.uPriority = j.priority;
    r.pszUserName = v.Str(j.user);
    r.uPosition = pos;
    r.fsStatus = j.status;
    r.ulSubmitted = j.submitted;
    r.ulSize = j.size;
    r.pszComment = v.Str(j.comment);
    r.pszDocument = v.Str(j.document);
    r.pszNotifyName = v.Str(j.notify);
    r.pszDataType = v.Str(j.datatype);
    r.pszParms = v.Str(j.parms);
    r.pszStatus = v.Str(j.statusText);
    r.pszQueue = v.Str(j.queue);
    r.pszQProcName = v.Str(j.qproc);
    r.pszQProcParms = v.Str(j.qprocParms);
    r.pszDriverName = v.Str(j.driver);
    // Driver data goes through Blob, not Str, as it is binary and may hold zero bytes.
    r.pDriverData = v.Blob(j.drivdata);
    r.pszPrinterName = v.Str(j.printer);
    v.Put(&r, sizeof r);
}

template <class V> void EmitJob4(V &v, const Job &j, USHORT pos) {
    PRJINFO4 r{};
    r.uJobId = j.id;
    r.uPriority = j.priority;
    r.pszUserName = v.Str(j.user);
    r.uPosition = pos;
    r.fsStatus = j.status;
    r.ulSubmitted = j.submitted;
    r.ulSize = j.size;
    r.pszComment = v.Str(j.comment);
    r.pszDocument = v.Str(j.document);
    // A transient job reports the spool name stored with it. For other jobs the name is derived
    // from the id.
    r.pszSpoolFileName = v.Str(j.transient ? j.spoolName : Store::SpoolCalyxName(j.id));
    r.pszPortName = v.Str(j.port);
    r.pszStatus = v.Str(j.statusText);
    r.ulPagesSpooled = j.pagesSpooled;
    r.ulPagesSent = j.pagesSent;
    r.ulPagesPrinted = j.pagesPrinted;
    r.ulTimePrinted = j.timePrinted;
    r.ulExtendJobStatus = j.extStatus;
    r.ulStartPage = j.startPage;
    r.ulEndPage = j.endPage;
    v.Put(&r, sizeof r);
}

// A job at a job level (0, 2, 3, 4).
template <class V> void EmitJob(V &v, const Job &j, USHORT pos, ULONG level) {
    switch (level) {
    case 0: EmitJob0(v, j); break;
    case 2: EmitJob2(v, j, pos); break;
    case 3: EmitJob3(v, j, pos); break;
    case 4: EmitJob4(v, j, pos); break;
    default: break;
    }
}

// Must list the same levels as EmitJob, which emits nothing for a level it doesn't know.
inline bool JobLevel(ULONG level) { return level == 0 || level == 2 || level == 3 || level == 4; }

// Fills the record but doesn't Put it, so that level 6 can extend it before it goes out. The
// caller passes r zeroed.
template <class V> void FillQueue3(V &v, const Queue &q, PRQINFO3 &r) {
    r.pszName = v.Str(q.name);
    r.uPriority = q.priority;
    r.uStartTime = q.startTime;
    r.uUntilTime = q.untilTime;
    r.fsType = q.type;
    r.pszSepFile = v.Str(q.sepfile);
    r.pszPrProc = v.Str(q.prproc);
    r.pszParms = v.Str(q.parms);
    r.pszComment = v.Str(q.comment);
    r.fsStatus = q.status;
    r.cJobs = Clip16(q.jobs.size());
    r.pszPrinters = v.Str(q.printers);
    r.pszDriverName = v.Str(q.driver);
    r.pDriverData = v.Blob(q.drivdata);
}

// A queue at a queue level.  enumeration: level 0 is a fixed name record
// (a query answers the name itself).
template <class V> void EmitQueue(V &v, const Queue &q, ULONG level, bool enumeration) {
    switch (level) {
    case 0:
        if (enumeration) {
            PutNameRecord(v, q.name, QNLEN + 1);
        } else {
            v.Put(q.name.c_str(), q.name.size() + 1);
        }
        break;
    case 1:
    // Level 2 is the level 1 record followed by the ids of the queue's jobs.
    case 2: {
        PRQINFO1 r{};
        r.pszName = v.Str(q.name);
        r.uPriority = q.priority;
        r.fsStatus = q.status;
        r.cJobs = Clip16(q.jobs.size());
        r.fsType = q.type;
        r.pszComment = v.Str(q.comment);
        r.pszPrinters = v.Str(q.printers);
        v.Put(&r, sizeof r);
        if (level == 2) {
            for (const Job *j : q.jobs)
                EmitJob0(v, *j);
            static const uint8_t kPad[8] = {};
            // The two-byte ids are filled up to a multiple of 8, so that whatever record follows
            // starts aligned. Three jobs take 6 bytes and get 2 of padding; four take 8 and get
            // none.
            size_t pad = Round8(q.jobs.size() * sizeof(USHORT)) - q.jobs.size() * sizeof(USHORT);
            if (pad != 0)
                v.Put(kPad, pad);
        }
        break;
    }
    case 3:
    case 4:
    // These three share one header. Level 3 stops there, level 4 adds a PRJINFO2 for each job and
    // level 7 a PRJINFO4.
    case 7: {
        PRQINFO3 r{};
        FillQueue3(v, q, r);
        v.Put(&r, sizeof r);
        USHORT pos = 0;
        if (level == 4)
            for (const Job *j : q.jobs)
                EmitJob2(v, *j, ++pos);
        if (level == 7)
            for (const Job *j : q.jobs)
                EmitJob4(v, *j, ++pos);
        break;
    }
    case 5: {
        PSZ p = v.Str(q.name);
        v.Put(&p, sizeof p);
        break;
    }
    case 6: {
        PRQINFO3 r3{};
        FillQueue3(v, q, r3);
        PRQINFO6 r{};
        // This relies on PRQINFO6 starting with the same fields in the same layout as PRQINFO3. A
        // change to either structure must keep that, or the copied fields land in the wrong
        // places.
        memcpy(&r, &r3, sizeof r3);
        r.pszRemoteComputerName = v.Str(q.remoteComputer);
        r.pszRemoteQueueName = v.Str(q.remoteQueue);
        v.Put(&r, sizeof r);
        break;
    }
    case 8: {
        PRQINFO8 r{};
        r.pszName = v.Str(q.name);
        r.fsType = q.type;
        r.fsStatus = q.status;
        r.flSettings = q.settings;
        r.ulTimeoutToBackup = q.timeoutBackup;
        r.ulMaxJobs = q.maxJobs;
        r.ulMaxPagesPerJob = q.maxPages;
        r.ulMaxKBPerJob = q.maxKB;
        r.pszComment = v.Str(q.comment);
        r.pszPorts = v.Str(q.ports);
        r.pszDriverName = v.Str(q.driver);
        r.pszRemoteComputerName = v.Str(q.remoteComputer);
        r.pszRemoteQueueName = v.Str(q.remoteQueue);
        r.pszBackupComputerName = v.Str(q.backupComputer);
        r.pszBackupQueueName = v.Str(q.backupQueue);
        r.pszQueueSetup = v.Str(q.queueSetup);
        v.Put(&r, sizeof r);
        break;
    }
    // A short record with just the remote computer and queue names.
    case 90: {
        PRQINFO90 r{};
        r.pszRemoteComputerName = v.Str(q.remoteComputer);
        r.pszRemoteQueueName = v.Str(q.remoteQueue);
        v.Put(&r, sizeof r);
        break;
    }
    default:
        break;
    }
}

// A single query stops at level 8. Level 90 is offered to enumerations alone, though EmitQueue
// itself would handle it for both.
inline bool QueueQueryLevel(ULONG level) { return level <= 8; }
inline bool QueueEnumLevel(ULONG level) { return level <= 8 || level == 90; }

} // namespace vxspl

#endif
