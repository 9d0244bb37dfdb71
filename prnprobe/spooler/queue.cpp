// Queue tests: create a queue, set it whole or one parameter at a time (at
// levels 3, 6 and 8), delete, hold, purge and release it, and query it at
// every level.
#include "shell/helpers.h"
#include "shell/prnprobe.h"
#include "spooler/spooler.h"

#include <cstdio>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// Create (dialog 1100).

const ULONG kCreateTexts[] = {IDE_CRQ_COMPUTER,        IDE_CRQ_NAME,        IDE_CRQ_PRIORITY,  IDE_CRQ_STARTTIME,
                              IDE_CRQ_UNTILTIME,       IDE_CRQ_SEPARATOR,   IDE_CRQ_PROCESSOR, IDE_CRQ_PARMS,
                              IDE_CRQ_COMMENT,         IDE_CRQ_TYPE,        IDE_CRQ_PRINTERS,  IDE_CRQ_DRIVERNAME,
                              IDE_CRQ_REMOTE_COMPUTER, IDE_CRQ_REMOTE_QUEUE};

void CreateQueueInit(HWND hwnd) {
    numlines = 0;
    LimitFields(hwnd, kCreateTexts, sizeof kCreateTexts / sizeof kCreateTexts[0]);
    for (ULONG id : kCreateTexts)
        WinSetDlgItemText(hwnd, id, "");
    WinSetDlgItemText(hwnd, IDE_CRQ_LEVEL, "");
}

void CreateQueueOk(HWND hwnd) {
    static TextBuffer name, sepFile, prProc, parms, comment, printers, driverName, remoteComputer,
        remoteQueue;
    PVOID buf = AllocAnswer(1024);
    WinQueryDlgItemText(hwnd, IDE_CRQ_COMPUTER, NAME_CHARS, vszComputerName);
    ULONG ulLevel = static_cast<ULONG>(DlgNumber(hwnd, IDE_CRQ_LEVEL));
    APIRET rc = ERROR_NOT_ENOUGH_MEMORY;
    if (buf != nullptr) {
        PRQINFO6 *req = static_cast<PRQINFO6 *>(buf);
        ReadText(hwnd, IDE_CRQ_NAME, name, NAME_CHARS - 1, req->pszName);
        req->uPriority = static_cast<USHORT>(DlgNumber(hwnd, IDE_CRQ_PRIORITY));
        req->uStartTime = static_cast<USHORT>(DlgNumber(hwnd, IDE_CRQ_STARTTIME));
        req->uUntilTime = static_cast<USHORT>(DlgNumber(hwnd, IDE_CRQ_UNTILTIME));
        ReadText(hwnd, IDE_CRQ_SEPARATOR, sepFile, NAME_CHARS - 1, req->pszSepFile);
        ReadText(hwnd, IDE_CRQ_PROCESSOR, prProc, NAME_CHARS - 1, req->pszPrProc);
        ReadText(hwnd, IDE_CRQ_PARMS, parms, NAME_CHARS - 1, req->pszParms);
        ReadText(hwnd, IDE_CRQ_COMMENT, comment, NAME_CHARS - 1, req->pszComment);
        req->fsType = static_cast<USHORT>(DlgNumber(hwnd, IDE_CRQ_TYPE));
        ReadText(hwnd, IDE_CRQ_PRINTERS, printers, NAME_CHARS - 1, req->pszPrinters);
        ReadText(hwnd, IDE_CRQ_DRIVERNAME, driverName, NAME_CHARS - 1, req->pszDriverName);
        req->pDriverData = nullptr;
        ReadText(hwnd, IDE_CRQ_REMOTE_COMPUTER, remoteComputer, NAME_CHARS - 1, req->pszRemoteComputerName);
        ReadText(hwnd, IDE_CRQ_REMOTE_QUEUE, remoteQueue, NAME_CHARS - 1, req->pszRemoteQueueName);
        rc = SplCreateQueue(vszComputerName, ulLevel, buf, 1024);
        FreeAnswer(buf);
    }
    LogPrintf("SplCreateQueue Err=%ld, level=%ld", Rc(rc), static_cast<long>(ulLevel));
    WinDismissDlg(hwnd, 0);
    LogPublish();
}

// ---------------------------------------------------------------------------
// Set at levels 3 and 6 (dialog 700).  The records and their texts persist
// for the run: a field whose box is not checked keeps its earlier value.

struct QueueTexts {
    TextBuffer sepFile, prProc, parms, comment, printers, driverName;
};

PRQINFO3 prqinfo3;
PRQINFO6 prqinfo6;
QueueTexts prqinfo3Texts, prqinfo6Texts;
TextBuffer prqinfo6RemoteComputer, prqinfo6RemoteQueue;

const ULONG kSetQueueBoxes[] = {
    IDB_SETQ_PRIORITY,  IDB_SETQ_STARTTIME,  IDB_SETQ_UNTILTIME,       IDB_SETQ_SEPARATOR,
    IDB_SETQ_PROCESSOR, IDB_SETQ_PARMS,      IDB_SETQ_COMMENT,         IDB_SETQ_TYPE,
    IDB_SETQ_PRINTERS,  IDB_SETQ_DRIVERNAME, IDB_SETQ_REMOTE_COMPUTER, IDB_SETQ_REMOTE_QUEUE};
const ULONG kSetQueueParms[] = {2, 3, 4, 5, 6, 8, 9, 10, 12, 13, 15, 16};
const ULONG kSetQueueLimited[] = {
    IDE_SETQ_COMPUTER,  IDE_SETQ_NAME,       IDE_SETQ_PRIORITY,        IDE_SETQ_STARTTIME,   IDE_SETQ_UNTILTIME,
    IDE_SETQ_SEPARATOR, IDE_SETQ_PROCESSOR,  IDE_SETQ_PARMS,           IDE_SETQ_COMMENT,     IDE_SETQ_TYPE,
    IDE_SETQ_PRINTERS,  IDE_SETQ_DRIVERNAME, IDE_SETQ_REMOTE_COMPUTER, IDE_SETQ_REMOTE_QUEUE};

bool Checked(HWND hwnd, ULONG id) { return WinQueryButtonCheckstate(hwnd, id) != 0; }

void ShowQueueParmNum(HWND hwnd) {
    // Boxes 721 and 722 count at level 6 only; box 720 never does.
    int n = ulLevelGlobal == 6 ? 12 : 10;
    int cChecked = 0;
    ULONG parmnum = CheckedParmNum(hwnd, kSetQueueBoxes, kSetQueueParms, n, &cChecked);
    if (cChecked >= 1)
        SetDlgNumber(hwnd, IDE_SETQ_PARMNUM, static_cast<long>(parmnum));
    else
        WinSetDlgItemText(hwnd, IDE_SETQ_PARMNUM, "");
}

// The answer of the two-call query that a set dialog shows, or null when
// the first call did not answer NERR_BufTooSmall (or the second failed).
PVOID QueryForSet(ULONG ulLevel, Answer &a) {
    ULONG cbNeeded = 0;
    APIRET rc = SplQueryQueue(vszComputerName, vszNameEntry, ulLevel, nullptr, 0, &cbNeeded);
    if (rc != NERR_BufTooSmall)
        return nullptr;
    ULONG cb = cbNeeded;
    PVOID buf = AllocAnswer(cb);
    if (buf == nullptr)
        return nullptr;
    if (SplQueryQueue(vszComputerName, vszNameEntry, ulLevel, buf, cb, &cbNeeded) != NO_ERROR) {
        FreeAnswer(buf);
        return nullptr;
    }
    a.base = static_cast<const BYTE *>(buf);
    a.cb = cb;
    return buf;
}

void SetQueueInit(HWND hwnd) {
    numlines = 0;
    LimitFields(hwnd, kSetQueueLimited, sizeof kSetQueueLimited / sizeof kSetQueueLimited[0]);
    Answer a;
    PVOID buf = QueryForSet(ulLevelGlobal, a);
    if (buf == nullptr)
        return;
    if (a.Holds(buf, ulLevelGlobal == 6 ? sizeof(PRQINFO6) : sizeof(PRQINFO3))) {
        const PRQINFO3 *q = static_cast<const PRQINFO3 *>(buf);
        WinSetDlgItemText(hwnd, IDE_SETQ_COMPUTER, vszComputerName);
        SetText(hwnd, IDE_SETQ_NAME, a, q->pszName);
        SetDlgNumber(hwnd, IDE_SETQ_PRIORITY, q->uPriority);
        SetDlgNumber(hwnd, IDE_SETQ_STARTTIME, q->uStartTime);
        SetDlgNumber(hwnd, IDE_SETQ_UNTILTIME, q->uUntilTime);
        SetText(hwnd, IDE_SETQ_SEPARATOR, a, q->pszSepFile);
        SetText(hwnd, IDE_SETQ_PROCESSOR, a, q->pszPrProc);
        SetText(hwnd, IDE_SETQ_PARMS, a, q->pszParms);
        SetText(hwnd, IDE_SETQ_COMMENT, a, q->pszComment);
        SetDlgNumber(hwnd, IDE_SETQ_TYPE, q->fsType);
        SetText(hwnd, IDE_SETQ_PRINTERS, a, q->pszPrinters);
        SetText(hwnd, IDE_SETQ_DRIVERNAME, a, q->pszDriverName);
        if (ulLevelGlobal == 6) {
            const PRQINFO6 *q6 = static_cast<const PRQINFO6 *>(buf);
            SetText(hwnd, IDE_SETQ_REMOTE_COMPUTER, a, q6->pszRemoteComputerName);
            SetText(hwnd, IDE_SETQ_REMOTE_QUEUE, a, q6->pszRemoteQueueName);
        }
        WinSetDlgItemText(hwnd, IDE_SETQ_PARMNUM, "NULL");
    }
    FreeAnswer(buf);
}

// Reads the checked boxes' fields into a level-3 or level-6 record.
template <class R> void ReadCheckedQueue(HWND hwnd, R &rec, QueueTexts &t) {
    const LONG cch = NAME_CHARS - 1;
    if (Checked(hwnd, IDB_SETQ_PRIORITY))
        rec.uPriority = static_cast<USHORT>(DlgNumber(hwnd, IDE_SETQ_PRIORITY));
    if (Checked(hwnd, IDB_SETQ_STARTTIME))
        rec.uStartTime = static_cast<USHORT>(DlgNumber(hwnd, IDE_SETQ_STARTTIME));
    if (Checked(hwnd, IDB_SETQ_UNTILTIME))
        rec.uUntilTime = static_cast<USHORT>(DlgNumber(hwnd, IDE_SETQ_UNTILTIME));
    if (Checked(hwnd, IDB_SETQ_SEPARATOR))
        ReadText(hwnd, IDE_SETQ_SEPARATOR, t.sepFile, cch, rec.pszSepFile);
    if (Checked(hwnd, IDB_SETQ_PROCESSOR))
        ReadText(hwnd, IDE_SETQ_PROCESSOR, t.prProc, cch, rec.pszPrProc);
    if (Checked(hwnd, IDB_SETQ_PARMS))
        ReadText(hwnd, IDE_SETQ_PARMS, t.parms, cch, rec.pszParms);
    if (Checked(hwnd, IDB_SETQ_COMMENT))
        ReadText(hwnd, IDE_SETQ_COMMENT, t.comment, cch, rec.pszComment);
    if (Checked(hwnd, IDB_SETQ_TYPE))
        rec.fsType = static_cast<USHORT>(DlgNumber(hwnd, IDE_SETQ_TYPE));
    if (Checked(hwnd, IDB_SETQ_PRINTERS))
        ReadText(hwnd, IDE_SETQ_PRINTERS, t.printers, cch, rec.pszPrinters);
    if (Checked(hwnd, IDB_SETQ_DRIVERNAME))
        ReadText(hwnd, IDE_SETQ_DRIVERNAME, t.driverName, cch, rec.pszDriverName);
    rec.pDriverData = nullptr; // box 720 has no field to fill
}

// The value buffer of a one-parameter set from a level-3 or level-6 record.
template <class R> PVOID QueueValue(const R &rec, ULONG parmnum, ValueBuffer &v) {
    switch (parmnum) {
    case PRQ_PRIORITY_PARMNUM:
        return v.FromUShort(rec.uPriority);
    case PRQ_STARTTIME_PARMNUM:
        return v.FromUShort(rec.uStartTime);
    case PRQ_UNTILTIME_PARMNUM:
        return v.FromUShort(rec.uUntilTime);
    case PRQ_TYPE_PARMNUM:
        return v.FromUShort(rec.fsType);
    case PRQ_SEPARATOR_PARMNUM:
        return v.FromText(rec.pszSepFile);
    case PRQ_PROCESSOR_PARMNUM:
        return v.FromText(rec.pszPrProc);
    case PRQ_PARMS_PARMNUM:
        return v.FromText(rec.pszParms);
    case PRQ_COMMENT_PARMNUM:
        return v.FromText(rec.pszComment);
    case PRQ_PRINTERS_PARMNUM:
        return v.FromText(rec.pszPrinters);
    case PRQ_DRIVERNAME_PARMNUM:
        return v.FromText(rec.pszDriverName);
    case PRQ_DRIVERDATA_PARMNUM:
        return rec.pDriverData; // always null
    case PRQ_REMOTE_COMPUTER_PARMNUM:
        return v.FromText(prqinfo6.pszRemoteComputerName);
    case PRQ_REMOTE_QUEUE_PARMNUM:
        return v.FromText(prqinfo6.pszRemoteQueueName);
    default:
        return nullptr;
    }
}

void SetQueueOk(HWND hwnd) {
    const LONG cch = NAME_CHARS - 1;
    bool level6 = ulLevelGlobal == 6;
    if (level6)
        ReadCheckedQueue(hwnd, prqinfo6, prqinfo6Texts);
    else
        ReadCheckedQueue(hwnd, prqinfo3, prqinfo3Texts);
    // The remote names always go to the level-6 record.
    if (Checked(hwnd, IDB_SETQ_REMOTE_COMPUTER))
        ReadText(hwnd, IDE_SETQ_REMOTE_COMPUTER, prqinfo6RemoteComputer, cch, prqinfo6.pszRemoteComputerName);
    if (Checked(hwnd, IDB_SETQ_REMOTE_QUEUE))
        ReadText(hwnd, IDE_SETQ_REMOTE_QUEUE, prqinfo6RemoteQueue, cch, prqinfo6.pszRemoteQueueName);
    prqinfo3.pszName = vszNameEntry;
    prqinfo6.pszName = vszNameEntry;
    ULONG parmnum = static_cast<ULONG>(DlgNumber(hwnd, IDE_SETQ_PARMNUM));

    APIRET rc;
    if (parmnum == 0) {
        if (level6)
            rc = SplSetQueue(vszComputerName, vszNameEntry, ulLevelGlobal, &prqinfo6, sizeof prqinfo6, 0);
        else
            rc = SplSetQueue(vszComputerName, vszNameEntry, ulLevelGlobal, &prqinfo3, sizeof prqinfo3, 0);
    } else {
        ValueBuffer v;
        PVOID value = level6 ? QueueValue(prqinfo6, parmnum, v) : QueueValue(prqinfo3, parmnum, v);
        rc = SplSetQueue(vszComputerName, vszNameEntry, ulLevelGlobal, value, 256, parmnum);
    }
    if (rc != NO_ERROR) {
        ShowCodeBox(hwnd, IDS_SETQUEUE_FAILED, rc); // the dialog stays open
        return;
    }
    LogPrintf("SplSetQueue is sucessful.");
    WinDismissDlg(hwnd, 0);
    LogPublish();
}

// ---------------------------------------------------------------------------
// Set at level 8 (dialog 600).

PRQINFO8 prqinfo8;
TextBuffer prqinfo8Comment, prqinfo8Ports, prqinfo8DriverName, prqinfo8RemoteComputer, prqinfo8RemoteQueue,
    prqinfo8BackupComputer, prqinfo8BackupQueue, prqinfo8QueueSetup;
int cSet8Checked;
ULONG ulSet8ParmNum;

const ULONG kSet8Limited[] = {IDE_SETQ_COMPUTER,         IDE_SETQ_NAME,          IDE_SETQ8_TYPE,
                              IDE_SETQ8_STATUS,          IDE_SETQ8_SETTINGS,     IDE_SETQ8_TIMEOUT,
                              IDE_SETQ8_MAXJOBS,         IDE_SETQ8_MAXPAGES,     IDE_SETQ8_MAXKB,
                              IDE_SETQ_COMMENT,          IDE_SETQ8_PORTS,        IDE_SETQ_DRIVERNAME,
                              IDE_SETQ8_REMOTE_COMPUTER, IDE_SETQ8_REMOTE_QUEUE, IDE_SETQ8_BACKUP_COMPUTER,
                              IDE_SETQ8_BACKUP_QUEUE,    IDE_SETQ8_QUEUESETUP,   IDE_SETQ_PARMNUM};

void Set8Init(HWND hwnd) {
    numlines = 0;
    cSet8Checked = 0;
    ulSet8ParmNum = 0;
    LimitFields(hwnd, kSet8Limited, sizeof kSet8Limited / sizeof kSet8Limited[0]);
    Answer a;
    PVOID buf = QueryForSet(ulLevelGlobal, a);
    if (buf == nullptr)
        return;
    if (a.Holds(buf, sizeof(PRQINFO8))) {
        const PRQINFO8 *q = static_cast<const PRQINFO8 *>(buf);
        WinSetDlgItemText(hwnd, IDE_SETQ_COMPUTER, vszComputerName);
        SetText(hwnd, IDE_SETQ_NAME, a, q->pszName);
        SetDlgNumber(hwnd, IDE_SETQ8_TYPE, static_cast<SHORT>(q->fsType));
        SetDlgNumber(hwnd, IDE_SETQ8_STATUS, static_cast<SHORT>(q->fsStatus));
        SetDlgNumber(hwnd, IDE_SETQ8_SETTINGS, static_cast<LONG>(q->flSettings));
        SetDlgNumber(hwnd, IDE_SETQ8_TIMEOUT, static_cast<LONG>(q->ulTimeoutToBackup));
        SetDlgNumber(hwnd, IDE_SETQ8_MAXJOBS, static_cast<LONG>(q->ulMaxJobs));
        SetDlgNumber(hwnd, IDE_SETQ8_MAXPAGES, static_cast<LONG>(q->ulMaxPagesPerJob));
        SetDlgNumber(hwnd, IDE_SETQ8_MAXKB, static_cast<LONG>(q->ulMaxKBPerJob));
        SetText(hwnd, IDE_SETQ_COMMENT, a, q->pszComment);
        SetText(hwnd, IDE_SETQ8_PORTS, a, q->pszPorts);
        SetText(hwnd, IDE_SETQ_DRIVERNAME, a, q->pszDriverName);
        SetText(hwnd, IDE_SETQ8_REMOTE_COMPUTER, a, q->pszRemoteComputerName);
        SetText(hwnd, IDE_SETQ8_REMOTE_QUEUE, a, q->pszRemoteQueueName);
        SetText(hwnd, IDE_SETQ8_BACKUP_COMPUTER, a, q->pszBackupComputerName);
        SetText(hwnd, IDE_SETQ8_BACKUP_QUEUE, a, q->pszBackupQueueName);
        SetText(hwnd, IDE_SETQ8_QUEUESETUP, a, q->pszQueueSetup);
        WinSetDlgItemText(hwnd, IDE_SETQ_PARMNUM, "NULL");
    }
    FreeAnswer(buf);
}

void Set8Control(HWND hwnd) {
    if (Checked(hwnd, IDB_SETQ8_QUEUESETUP)) {
        cSet8Checked = 1;
        ulSet8ParmNum = PRQ_QUEUESETUP_PARMNUM;
    } else {
        cSet8Checked = 0;
        ulSet8ParmNum = 0;
    }
    if (cSet8Checked == 1)
        SetDlgNumber(hwnd, IDE_SETQ_PARMNUM, static_cast<long>(ulSet8ParmNum));
    else
        WinSetDlgItemText(hwnd, IDE_SETQ_PARMNUM, "");
}

void Set8Ok(HWND hwnd) {
    const LONG cch = 127;
    prqinfo8.fsType = static_cast<USHORT>(DlgNumber(hwnd, IDE_SETQ8_TYPE));
    prqinfo8.fsStatus = static_cast<USHORT>(DlgNumber(hwnd, IDE_SETQ8_STATUS));
    prqinfo8.flSettings = static_cast<ULONG>(DlgNumber(hwnd, IDE_SETQ8_SETTINGS));
    prqinfo8.ulTimeoutToBackup = static_cast<ULONG>(DlgNumber(hwnd, IDE_SETQ8_TIMEOUT));
    prqinfo8.ulMaxJobs = static_cast<ULONG>(DlgNumber(hwnd, IDE_SETQ8_MAXJOBS));
    prqinfo8.ulMaxPagesPerJob = static_cast<ULONG>(DlgNumber(hwnd, IDE_SETQ8_MAXPAGES));
    prqinfo8.ulMaxKBPerJob = static_cast<ULONG>(DlgNumber(hwnd, IDE_SETQ8_MAXKB));
    ReadText(hwnd, IDE_SETQ_COMMENT, prqinfo8Comment, cch, prqinfo8.pszComment);
    ReadText(hwnd, IDE_SETQ8_PORTS, prqinfo8Ports, cch, prqinfo8.pszPorts);
    ReadText(hwnd, IDE_SETQ_DRIVERNAME, prqinfo8DriverName, cch, prqinfo8.pszDriverName);
    ReadText(hwnd, IDE_SETQ8_REMOTE_COMPUTER, prqinfo8RemoteComputer, cch, prqinfo8.pszRemoteComputerName);
    ReadText(hwnd, IDE_SETQ8_REMOTE_QUEUE, prqinfo8RemoteQueue, cch, prqinfo8.pszRemoteQueueName);
    ReadText(hwnd, IDE_SETQ8_BACKUP_COMPUTER, prqinfo8BackupComputer, cch, prqinfo8.pszBackupComputerName);
    ReadText(hwnd, IDE_SETQ8_BACKUP_QUEUE, prqinfo8BackupQueue, cch, prqinfo8.pszBackupQueueName);
    ReadText(hwnd, IDE_SETQ8_QUEUESETUP, prqinfo8QueueSetup, cch, prqinfo8.pszQueueSetup);

    APIRET rc;
    if (cSet8Checked == 1 && ulSet8ParmNum == PRQ_QUEUESETUP_PARMNUM) {
        // The setup text's buffer holds 260 characters: the stated 256 are there.
        rc = SplSetQueue(vszComputerName, vszNameEntry, ulLevelGlobal, prqinfo8.pszQueueSetup, 256,
                         ulSet8ParmNum);
    } else {
        ulSet8ParmNum = 0;
        rc = SplSetQueue(vszComputerName, vszNameEntry, ulLevelGlobal, &prqinfo8, sizeof prqinfo8, 0);
    }
    if (rc != NO_ERROR) {
        ShowCodeBox(hwnd, IDS_SETQUEUE_FAILED, rc);
        return;
    }
    LogPrintf("SplSetQueue is sucessful.");
    WinDismissDlg(hwnd, 0);
    LogPublish();
}

// ---------------------------------------------------------------------------
// Query.

const char *const kQueryDriverDataLines[3] = {"  pDriverData->cb           - %ld",
                                              "  pDriverData->lVersion     - %ld",
                                              "  pDriverData->szDeviceName - %s"};

void QueueJobs2(const Answer &a, const PRJINFO2 *jobs, ULONG cJobs) {
    for (ULONG i = 0; i < cJobs; ++i) {
        const PRJINFO2 &j = jobs[i];
        DATETIME dt = {};
        PrnprobeConvertTime(j.ulSubmitted, &dt);
        LogPrintf("Job ID    = %d", j.uJobId);
        LogPrintf("Priority  = %d", j.uPriority);
        LogPrintf("User Name = %s", a.Text(j.pszUserName));
        LogPrintf("Position  = %d", j.uPosition);
        LogPrintf("Status    = %d", j.fsStatus);
        LogPrintf("Submitted = %ld", static_cast<long>(j.ulSubmitted));
        LogPrintf("Submitted    = %d:%d:%d  %d/%d/%d ", dt.hours, dt.minutes, dt.seconds, dt.month, dt.day,
                  dt.year);
        LogPrintf("Size      = %ld", static_cast<long>(j.ulSize));
        LogPrintf("Comment   = %s", a.Text(j.pszComment));
        LogPrintf("Document  = %s", a.Text(j.pszDocument));
    }
}

void QueueLevel3Lines(const Answer &a, const BYTE *buf, ULONG ulLevel) {
    if (!a.Holds(buf, ulLevel == 6 ? sizeof(PRQINFO6) : sizeof(PRQINFO3)))
        return;
    const PRQINFO3 *q = reinterpret_cast<const PRQINFO3 *>(buf);
    LogPrintf("Queue info: name- %s", a.Text(q->pszName));
    LogPrintf("  priority - %d  starttime - %d  endtime - %d fsType - %X", q->uPriority, q->uStartTime,
              q->uUntilTime, static_cast<unsigned>(q->fsType));
    LogPrintf("  fsStatus - %d  cJobs - %d ", q->fsStatus, q->cJobs);
    LogPrintf("  pszSepFile    - %s", a.Text(q->pszSepFile));
    LogPrintf("  pszPrProc     - %s", a.Text(q->pszPrProc));
    LogPrintf("  pszParms      - %s", a.Text(q->pszParms));
    LogPrintf("  pszComment    - %s", a.Text(q->pszComment));
    LogPrintf("  pszPrinters   - %s", a.Text(q->pszPrinters));
    LogPrintf("  pszDriverName - %s", a.Text(q->pszDriverName));
    LogDriverData(a, q->pDriverData, kQueryDriverDataLines);
    LogPrintf("Job count in this queue is %d", q->cJobs);
    if (ulLevel == 4) {
        const BYTE *jobs = buf + sizeof(PRQINFO3);
        ULONG n = a.Fit(sizeof(PRQINFO3), sizeof(PRJINFO2), q->cJobs);
        QueueJobs2(a, reinterpret_cast<const PRJINFO2 *>(jobs), n);
    } else if (ulLevel == 7) {
        const BYTE *jobs = buf + sizeof(PRQINFO3);
        ULONG n = a.Fit(sizeof(PRQINFO3), sizeof(PRJINFO4), q->cJobs);
        DisplayJob4(a, reinterpret_cast<const PRJINFO4 *>(jobs), static_cast<USHORT>(n));
    } else if (ulLevel == 6) {
        const PRQINFO6 *q6 = reinterpret_cast<const PRQINFO6 *>(buf);
        LogPrintf("  pszRemoteComputerName - %s", a.Text(q6->pszRemoteComputerName));
        LogPrintf("  pszRemoteQueueName    - %s", a.Text(q6->pszRemoteQueueName));
    }
}

void QueueLevel8Lines(const Answer &a, const BYTE *buf) {
    if (!a.Holds(buf, sizeof(PRQINFO8)))
        return;
    const PRQINFO8 *q = reinterpret_cast<const PRQINFO8 *>(buf);
    LogPrintf("Queue info Level 8: name- %s", a.Text(q->pszName));
    LogPrintf("  fsType - %X  fsStatus - %X  flSettings - %lX", static_cast<unsigned>(q->fsType),
              static_cast<unsigned>(q->fsStatus), static_cast<unsigned long>(q->flSettings));
    LogPrintf("  ulTimeoutToBackup=%d ulMaxJobs=%d", static_cast<int>(q->ulTimeoutToBackup),
              static_cast<int>(q->ulMaxJobs));
    LogPrintf("  ulMaxPagesPerJob=%d ulMaxKBPerJob=%d", static_cast<int>(q->ulMaxPagesPerJob),
              static_cast<int>(q->ulMaxKBPerJob));
    LogPrintf("  pszComment    - %s", a.Text(q->pszComment));
    LogPrintf("  pszPorts    - %s", a.Text(q->pszPorts));
    LogPrintf("  pszDriverName - %s", a.Text(q->pszDriverName));
    LogPrintf("  pszRemoteComputerName - %s", a.Text(q->pszRemoteComputerName));
    LogPrintf("  pszRemoteQueueName    - %s", a.Text(q->pszRemoteQueueName));
    LogPrintf("  pszBackupComputerName  - %s", a.Text(q->pszBackupComputerName));
    LogPrintf("  pszBackupQueueName    - %s", a.Text(q->pszBackupQueueName));
    LogPrintf("  pszQueueSetup    - %s", a.Text(q->pszQueueSetup));
}

} // namespace

// ---------------------------------------------------------------------------

MRESULT EXPENTRY SplCreateQueueDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        CreateQueueInit(hwnd);
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            CreateQueueOk(hwnd);
            return MRFROMLONG(0);
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return MRFROMLONG(0);
        }
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY SplSetQueueDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        SetQueueInit(hwnd);
        return MRFROMLONG(FALSE);
    case WM_CONTROL:
        if (SHORT2FROMMP(mp1) == BN_CLICKED)
            ShowQueueParmNum(hwnd);
        return MRFROMLONG(0);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            SetQueueOk(hwnd);
            return MRFROMLONG(0);
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return MRFROMLONG(0);
        }
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY SplSet8QueueDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        Set8Init(hwnd);
        return MRFROMLONG(FALSE);
    case WM_CONTROL:
        if (SHORT2FROMMP(mp1) == BN_CLICKED)
            Set8Control(hwnd);
        return MRFROMLONG(0);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            Set8Ok(hwnd);
            return MRFROMLONG(0);
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return MRFROMLONG(0);
        }
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

int QueueControl(PCSZ pszComputerName, PCSZ pszQueueName, unsigned char action) {
    APIRET rc;
    const char *done;
    switch (action) {
    case 'D':
        rc = SplDeleteQueue(pszComputerName, pszQueueName);
        done = "Queue %s was deleted.";
        break;
    case 'H':
        rc = SplHoldQueue(pszComputerName, pszQueueName);
        done = "Queue %s was held.";
        break;
    case 'P':
        rc = SplPurgeQueue(pszComputerName, pszQueueName);
        done = "Queue %s was purged.";
        break;
    case 'R':
        rc = SplReleaseQueue(pszComputerName, pszQueueName);
        done = "Queue %s was released.";
        break;
    default:
        return 1;
    }
    switch (rc) {
    case NO_ERROR:
        LogPrintf(done, pszQueueName ? pszQueueName : "(Null)");
        break;
    case NERR_QNotFound:
        LogPrintf("%ld - Queue does not exist.", Rc(rc));
        break;
    case NERR_SpoolerNotRunning:
        LogPrintf("%ld - The Spooler is not running.", Rc(rc));
        break;
    case NERR_QInvalidOp:
        if (action == 'D') {
            LogPrintf("%ld - This operation can't be performed on the print queue.", Rc(rc));
            break;
        }
        [[fallthrough]];
    default:
        LogPrintf("Errorcode = %ld", Rc(rc));
        break;
    }
    return 1;
}

int QueryQueue(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevelQ) {
    ULONG cbNeeded = 0;
    APIRET rc = SplQueryQueue(pszComputerName, pszQueueName, ulLevelQ, nullptr, 0, &cbNeeded);
    if (rc != NERR_BufTooSmall) {
        LogPrintf("SplQueryQueue Err=%ld, cbNeeded=%ld", Rc(rc), static_cast<long>(cbNeeded));
        return 1;
    }
    ULONG cb = cbNeeded;
    PVOID buf = AllocAnswer(cb);
    if (buf == nullptr)
        return 1;
    rc = SplQueryQueue(pszComputerName, pszQueueName, ulLevelQ, buf, cb, &cbNeeded);
    LogPrintf("SplQueryQueue Err=%ld, cbNeeded=%ld", Rc(rc), static_cast<long>(cbNeeded));
    Answer a{static_cast<const BYTE *>(buf), cb};
    const BYTE *p = static_cast<const BYTE *>(buf);
    switch (ulLevelQ) {
    case 3:
    case 4:
    case 6:
    case 7:
        QueueLevel3Lines(a, p, ulLevelQ);
        break;
    case 5:
        if (a.Holds(p, sizeof(PSZ)))
            LogPrintf(" Queue Name - %s", a.Text(*reinterpret_cast<const PSZ *>(p)));
        break;
    case 8:
        QueueLevel8Lines(a, p);
        break;
    default:
        break;
    }
    FreeAnswer(buf);
    return 1;
}
