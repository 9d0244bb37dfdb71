// Enumeration tests: printers and queues by kind, queue processors,
// printer drivers, and queues, print devices and ports at every level.
#include "shell/helpers.h"
#include "shell/prnprobe.h"
#include "spooler/spooler.h"

#include <cstdio>
#include <cstring>

namespace {

// Size an enumeration allocates when the spooler reports 0 bytes needed.
constexpr ULONG kDefaultEnumSize = 16384;

// Short form of L32 for the %ld arguments of the log lines.
long L(ULONG v) { return L32(v); }

// ---------------------------------------------------------------------------
// Printer enumeration (dialog 500).

void EnumInputOk(HWND hwnd) {
    // Each ticked box adds its own SPL_PR value once; with no box ticked the filter stays 0 and
    // goes to SplEnumPrinter like that.
    ULONG ulfsType = 0;
    if (WinQueryButtonCheckstate(hwnd, IDB_ENUM_QUEUE))
        ulfsType += SPL_PR_QUEUE;
    if (WinQueryButtonCheckstate(hwnd, IDB_ENUM_DIRECT))
        ulfsType += SPL_PR_DIRECT_DEVICE;
    if (WinQueryButtonCheckstate(hwnd, IDB_ENUM_QUEUED))
        ulfsType += SPL_PR_QUEUED_DEVICE;
    if (WinQueryButtonCheckstate(hwnd, IDB_ENUM_LOCAL))
        ulfsType += SPL_PR_LOCAL_ONLY;
    WinQueryDlgItemText(hwnd, IDE_ENUM_COMPUTER, NAME_CHARS, vszComputerName);
    UtilEnumPrnt(vszComputerName, ulfsType);
    WinDismissDlg(hwnd, 0);
    LogPublish();
}

// ---------------------------------------------------------------------------
// Queues, devices and ports.

const char *const kEnumDriverDataLines3[3] = {"  pDriverData->cb -           %ld",
                                              "  pDriverData->lVersion -     %ld",
                                              "  pDriverData->szDeviceName - %s"};
// Formats for LogDriverData in the order it expects: size, version, device name. The two sets
// differ only in their blanks, each matching the layout of its own record printer.
const char *const kEnumDriverDataLines4[3] = {"  pDriverData->cb          - %ld",
                                              "  pDriverData->lVersion    - %ld",
                                              "  pDriverData->szDeviceName- %s"};

// Prints the record for levels 3 and 6. Each string passes through Text, so a null pointer or one
// outside the answer is logged as a placeholder instead of being followed.
void QueueRecord3(const SpoolerAnswer &a, const PRQINFO3 &q) {
    LogPrintf("Queue info: name - %s", a.Text(q.pszName));
    LogPrintf("  priority - %d  starttime - %d  endtime - %d fsType - %X", q.uPriority, q.uStartTime,
              q.uUntilTime, static_cast<unsigned>(q.fsType));
    LogPrintf("  fsStatus - %d  cJobs - %d ", q.fsStatus, q.cJobs);
    LogPrintf("  pszSepFile    - %s", a.Text(q.pszSepFile));
    LogPrintf("  pszPrProc     - %s", a.Text(q.pszPrProc));
    LogPrintf("  pszParms      - %s", a.Text(q.pszParms));
    LogPrintf("  pszComment    - %s", a.Text(q.pszComment));
    LogPrintf("  pszPrinters   - %s", a.Text(q.pszPrinters));
    LogPrintf("  pszDriverName - %s", a.Text(q.pszDriverName));
    LogDriverData(a, q.pDriverData, kEnumDriverDataLines3);
}

// Prints the same record type for levels 4 and 7, with fsType under another label. The job count
// comes last, just ahead of the job lines that QueueLines prints next.
void QueueRecord4(const SpoolerAnswer &a, const PRQINFO3 &q) {
    LogPrintf("Queue info:     name       - %s", a.Text(q.pszName));
    LogPrintf("  priority - %d  starttime - %d  endtime - %d fsRenderLocal - %X", q.uPriority, q.uStartTime,
              q.uUntilTime, static_cast<unsigned>(q.fsType));
    LogPrintf("  fsStatus - %d  cJobs - %d ", q.fsStatus, q.cJobs);
    LogPrintf("  pszSepFile   - %s", a.Text(q.pszSepFile));
    LogPrintf("  pszPrProc    - %s", a.Text(q.pszPrProc));
    LogPrintf("  pszParms     - %s", a.Text(q.pszParms));
    LogPrintf("  pszComment   - %s", a.Text(q.pszComment));
    LogPrintf("  pszPrinters  - %s", a.Text(q.pszPrinters));
    LogPrintf("  pszDriverName- %s", a.Text(q.pszDriverName));
    LogDriverData(a, q.pDriverData, kEnumDriverDataLines4);
    LogPrintf("Job count in this queue is %d", q.cJobs);
}

// Logs the submission time twice, as the raw count of seconds and as the date PrnprobeConvertTime
// makes of it, with no time zone applied. The parts are not padded, so five past nine reads 9:5:0.
void QueueJob2(const SpoolerAnswer &a, const PRJINFO2 &j) {
    DATETIME dt = {};
    PrnprobeConvertTime(j.ulSubmitted, &dt);
    LogPrintf("Job ID      = %d", j.uJobId);
    LogPrintf("  Job Priority= %d", j.uPriority);
    LogPrintf("  User Name   = %s", a.Text(j.pszUserName));
    LogPrintf("  Position    = %d", j.uPosition);
    LogPrintf("  Status      = %d", j.fsStatus);
    LogPrintf("  Submitted   = %ld", L(j.ulSubmitted));
    LogPrintf("  Submitted    = %d:%d:%d  %d/%d/%d ", dt.hours, dt.minutes, dt.seconds, dt.month, dt.day, dt.year);
    LogPrintf("  Size        = %ld", L(j.ulSize));
    LogPrintf("  Comment     = %s", a.Text(j.pszComment));
    LogPrintf("  Document    = %s", a.Text(j.pszDocument));
}

// Walks an answer that SplEnumQueue filled, with a record layout that depends on the level: flat
// records for 3 and 6, queues with their jobs for 4 and 7, string pointers for 5, remote name
// pairs for 90. Another level prints nothing. The count is the spooler's, so it is checked against
// the buffer in each case.
void QueueLines(const SpoolerAnswer &a, ULONG ulLevel, ULONG cReturned) {
    const BYTE *p = a.base;
    switch (ulLevel) {
    case 3:
    case 6: {
        // The stride must follow the level, because level 6 records carry extra fields; stepping
        // by PRQINFO3 would land inside the first one. QueueRecord3 can still read them, as it
        // uses only the part both types share at the start.
        size_t cbRec = ulLevel == 6 ? sizeof(PRQINFO6) : sizeof(PRQINFO3);
        ULONG n = a.Fit(0, cbRec, cReturned);
        for (ULONG i = 0; i < n; ++i, p += cbRec) {
            QueueRecord3(a, *reinterpret_cast<const PRQINFO3 *>(p));
            if (ulLevel == 6) {
                const PRQINFO6 &q6 = *reinterpret_cast<const PRQINFO6 *>(p);
                LogPrintf("  pszRemoteComputerName - %s", a.Text(q6.pszRemoteComputerName));
                LogPrintf("  pszRemoteQueueName    - %s", a.Text(q6.pszRemoteQueueName));
            }
        }
        break;
    }
    case 4:
    case 7: {
        // Each queue record is followed by its jobs, then the next queue.
        size_t cbJob = ulLevel == 4 ? sizeof(PRJINFO2) : sizeof(PRJINFO4);
        // No fixed stride is possible here, so each queue record is checked when p reaches it. A
        // queue with 2 jobs moves p by sizeof(PRQINFO3) + 2 * cbJob to the next queue.
        for (ULONG i = 0; i < cReturned; ++i) {
            if (!a.Holds(p, sizeof(PRQINFO3)))
                break;
            const PRQINFO3 &q = *reinterpret_cast<const PRQINFO3 *>(p);
            QueueRecord4(a, q);
            p += sizeof(PRQINFO3);
            // Jobs that fit from p on, at most the number the queue states; p already stands past
            // the queue record.
            ULONG cJobs = a.Fit(static_cast<size_t>(p - a.base), cbJob, q.cJobs);
            if (ulLevel == 4) {
                for (ULONG j = 0; j < cJobs; ++j)
                    QueueJob2(a, reinterpret_cast<const PRJINFO2 *>(p)[j]);
            } else {
                DisplayJob4(a, reinterpret_cast<const PRJINFO4 *>(p), static_cast<USHORT>(cJobs));
            }
            p += cJobs * cbJob;
            if (cJobs < q.cJobs)
                break; // the answer ends inside this queue's jobs
        }
        break;
    }
    case 5: {
        LogPrintf("Queues are:");
        ULONG n = a.Fit(0, sizeof(PSZ), cReturned);
        for (ULONG i = 0; i < n; ++i)
            LogPrintf("             %s", a.Text(reinterpret_cast<const PSZ *>(p)[i]));
        break;
    }
    case 90: {
        LogPrintf("Remote Names are:");
        ULONG n = a.Fit(0, sizeof(PRQINFO90), cReturned);
        for (ULONG i = 0; i < n; ++i) {
            const PRQINFO90 &r = reinterpret_cast<const PRQINFO90 *>(p)[i];
            LogPrintf("RemoteComputerName - %s", a.Text(r.pszRemoteComputerName));
            LogPrintf("RemoteQueueName    - %s", a.Text(r.pszRemoteQueueName));
        }
        break;
    }
    default:
        break;
    }
}

// Asks once without a buffer for the size, then again with one, and logs both results. Records are
// printed only if the second call succeeds; a partial answer with ERROR_MORE_DATA shows just its
// counts.
void EnumQueues(PCSZ pszComputerName, ULONG ulLevel) {
    ULONG cReturned = 0, cTotal = 0, cbNeeded = 0;
    APIRET rc = SplEnumQueue(pszComputerName, ulLevel, nullptr, 0, &cReturned, &cTotal, &cbNeeded, nullptr);
    LogPrintf("SplEnumQueue ulErr=%ld, ulLevel=%ld, cTotal=%ld, cReturned=%ld, cbNeeded=%ld", Rc(rc), L(ulLevel),
              L(cTotal), L(cReturned), L(cbNeeded));
    // Success with no buffer means there is nothing to list. Any other code leads to the second
    // call, so a lasting error is logged twice.
    if (rc == NO_ERROR)
        return;
    // cbNeeded is overwritten by the next call; cb keeps the size allocated, which bounds the
    // reads.
    ULONG cb = cbNeeded ? cbNeeded : kDefaultEnumSize;
    PVOID buf = AllocAnswer(cb);
    if (buf == nullptr)
        return;
    rc = SplEnumQueue(pszComputerName, ulLevel, buf, cb, &cReturned, &cTotal, &cbNeeded, nullptr);
    LogPrintf("SplEnumQueue ulErr=%ld, cTotal=%ld, cReturned=%ld, cbNeeded=%ld", Rc(rc), L(cTotal), L(cReturned),
              L(cbNeeded));
    if (rc == NO_ERROR)
        QueueLines(SpoolerAnswer{static_cast<const BYTE *>(buf), cb}, ulLevel, cReturned);
    FreeAnswer(buf);
}

// Fixed-width name records, one a line: "%s" and the blanks after it.
void NameRecords(const SpoolerAnswer &a, size_t cchRecord, ULONG cReturned, const char *blanks) {
    ULONG n = a.Fit(0, cchRecord, cReturned);
    for (ULONG i = 0; i < n; ++i) {
        // Record i starts i * cchRecord bytes in. A name that fills its record has no NUL, so the
        // length is given explicitly and can't run into the next name.
        const char *rec = reinterpret_cast<const char *>(a.base) + i * cchRecord;
        LogPrintf("%.*s%s", a.NameChars(rec, cchRecord), rec, blanks);
    }
}

// Follows the same two calls as EnumQueues and prints levels 0, 2 and 3: fixed-width names, name
// pointers and PRDINFO3 records. For another level only the result lines are logged.
void EnumDevices(PCSZ pszComputerName, ULONG ulLevel) {
    ULONG cReturned = 0, cTotal = 0, cbNeeded = 0;
    APIRET rc = SplEnumDevice(pszComputerName, ulLevel, nullptr, 0, &cReturned, &cTotal, &cbNeeded, nullptr);
    LogPrintf("SplEnumDevice ulErr=%ld, cTotal=%ld, cReturned=%ld, cbNeeded=%ld", Rc(rc), L(cTotal), L(cReturned),
              L(cbNeeded));
    if (rc == NO_ERROR)
        return;
    ULONG cb = cbNeeded ? cbNeeded : kDefaultEnumSize;
    PVOID buf = AllocAnswer(cb);
    if (buf == nullptr)
        return;
    rc = SplEnumDevice(pszComputerName, ulLevel, buf, cb, &cReturned, &cTotal, &cbNeeded, nullptr);
    LogPrintf("SplEnumDevice ulErr=%ld, cTotal=%ld, cReturned=%ld, cbNeeded=%ld", Rc(rc), L(cTotal), L(cReturned),
              L(cbNeeded));
    // The buffer is owned here, so this early way out has to free it too; the printing below sees
    // only successful answers.
    if (rc != NO_ERROR) {
        FreeAnswer(buf);
        return;
    }
    SpoolerAnswer a{static_cast<const BYTE *>(buf), cb};
    switch (ulLevel) {
    case 0:
        LogPrintf("Port names: ");
        NameRecords(a, PDLEN + 1, cReturned, "            ");
        LogPrintf("%s", "");
        break;
    case 2: {
        LogPrintf("Device names: ");
        // The buffer starts with the array of pointers, and each is checked by Text before its
        // name is read.
        ULONG n = a.Fit(0, sizeof(PSZ), cReturned);
        for (ULONG i = 0; i < n; ++i)
            LogPrintf("%s              ", a.Text(static_cast<const PSZ *>(buf)[i]));
        LogPrintf("%s", "");
        break;
    }
    case 3: {
        // Fit guards the fixed parts of the records; the strings they point to lie elsewhere in
        // the answer and are checked one by one in Text.
        ULONG n = a.Fit(0, sizeof(PRDINFO3), cReturned);
        for (ULONG i = 0; i < n; ++i) {
            const PRDINFO3 &d = static_cast<const PRDINFO3 *>(buf)[i];
            LogPrintf("Device info:pszPrinterName  - %s", a.Text(d.pszPrinterName));
            LogPrintf("  pszUserName - %s", a.Text(d.pszUserName));
            LogPrintf("  pszLogAddr  - %s", a.Text(d.pszLogAddr));
            LogPrintf("  uJobId      - %d   fsStatus - %X", d.uJobId, static_cast<unsigned>(d.fsStatus));
            LogPrintf("  pszStatus   - %s", a.Text(d.pszStatus));
            LogPrintf("  pszComment  - %s", a.Text(d.pszComment));
            LogPrintf("  pszDrivers  - %s", a.Text(d.pszDrivers));
            LogPrintf("  time - %d  usTimeOut - %d", d.time, d.usTimeOut);
        }
        break;
    }
    default:
        break;
    }
    FreeAnswer(buf);
}

// Prints level 0 as fixed-width names and level 1 as port, driver and path. The texts stay in the
// answer buffer, so it is freed after the last line.
void EnumPorts(PCSZ pszComputerName, ULONG ulLevel) {
    ULONG cReturned = 0, cTotal = 0, cbNeeded = 0;
    APIRET rc = SplEnumPort(pszComputerName, ulLevel, nullptr, 0, &cReturned, &cTotal, &cbNeeded, nullptr);
    LogPrintf("SplEnumPort Err=%ld, Total=%ld, Returned=%ld, Bytes Needed=%ld", Rc(rc), L(cTotal), L(cReturned),
              L(cbNeeded));
    // Unlike the queue and device lists, success alone does not end it: NO_ERROR with 120 bytes
    // needed still goes on to the second call, and only NO_ERROR with 0 stops here.
    if (rc == NO_ERROR && cbNeeded == 0)
        return;
    ULONG cb = cbNeeded ? cbNeeded : kDefaultEnumSize;
    PVOID buf = AllocAnswer(cb);
    if (buf == nullptr)
        return;
    rc = SplEnumPort(pszComputerName, ulLevel, buf, cb, &cReturned, &cTotal, &cbNeeded, nullptr);
    LogPrintf("SplEnumPort Err=%ld, Total=%ld, Returned=%ld, Needed=%ld", Rc(rc), L(cTotal), L(cReturned),
              L(cbNeeded));
    if (rc != NO_ERROR) {
        FreeAnswer(buf);
        return;
    }
    SpoolerAnswer a{static_cast<const BYTE *>(buf), cb};
    switch (ulLevel) {
    case 0:
        LogPrintf("Port names:");
        NameRecords(a, PDLEN + 1, cReturned, "            ");
        LogPrintf("%s", "");
        break;
    case 1: {
        LogPrintf("Port names: ");
        ULONG n = a.Fit(0, sizeof(PRPORTINFO1), cReturned);
        for (ULONG i = 0; i < n; ++i) {
            const PRPORTINFO1 &p = static_cast<const PRPORTINFO1 *>(buf)[i];
            LogPrintf("Port - %s, Driver - %s Path - %s              ", a.Text(p.pszPortName),
                      a.Text(p.pszPortDriverName), a.Text(p.pszPortDriverPathName));
        }
        LogPrintf("%s", "");
        break;
    }
    default:
        break;
    }
    FreeAnswer(buf);
}

} // namespace

// ---------------------------------------------------------------------------

MRESULT EXPENTRY EnumInputDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        WinSendDlgItemMsg(hwnd, IDE_ENUM_COMPUTER, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_CHARS), MPVOID);
        WinSetDlgItemText(hwnd, IDE_ENUM_COMPUTER, "");
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, IDE_ENUM_COMPUTER));
        numlines = 0;
        // TRUE, because the focus was set above; FALSE would let the dialog manager place it.
        return MRFROMLONG(TRUE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            EnumInputOk(hwnd);
            return MRFROMLONG(0);
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return MRFROMLONG(0);
        }
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Lists print destinations at level 0 for the kinds in ulfsType. The result is 1 in all cases, so
// the log alone tells what happened; after a failed allocation nothing is logged.
int UtilEnumPrnt(PCSZ pszComputerName, ULONG ulfsType) {
    ULONG cReturned = 0, cTotal = 0, cbNeeded = 0;
    APIRET rc = SplEnumPrinter(pszComputerName, 0, ulfsType, nullptr, 0, &cReturned, &cTotal, &cbNeeded, nullptr);
    // A size of 0 goes on too, whatever the code, with kDefaultEnumSize bytes: NO_ERROR and 0
    // therefore still leads to a full call. NO_ERROR with a size above 0 matches neither branch
    // and logs nothing.
    if (rc == ERROR_MORE_DATA || rc == NERR_BufTooSmall || cbNeeded == 0) {
        ULONG cb = cbNeeded ? cbNeeded : kDefaultEnumSize;
        PVOID buf = AllocAnswer(cb);
        if (buf == nullptr)
            return 1;
        rc = SplEnumPrinter(pszComputerName, 0, ulfsType, buf, cb, &cReturned, &cTotal, &cbNeeded, nullptr);
        LogPrintf("SplEnumPrinter = %ld, Queue count returned = %ld", Rc(rc), L(cReturned));
        LogPrintf("Total count = %ld, Bytes needed = %ld", L(cTotal), L(cbNeeded));
        SpoolerAnswer a{static_cast<const BYTE *>(buf), cb};
        ULONG n = a.Fit(0, sizeof(PRINTERINFO), cReturned);
        for (ULONG i = 0; i < n; ++i) {
            const PRINTERINFO &p = static_cast<const PRINTERINFO *>(buf)[i];
            // An exact comparison, not a bit test: a type that has SPL_PR_QUEUE together with
            // another bit is logged as a printer.
            if (p.flType == SPL_PR_QUEUE)
                LogPrintf("Queue Name - %s  flType - %lX  Local name - %s", a.Text(p.pszPrintDestinationName),
                          static_cast<unsigned long>(p.flType), a.Text(p.pszLocalName));
            else
                LogPrintf("Printer Name - %s  flType - %lX  Local name - %s", a.Text(p.pszPrintDestinationName),
                          static_cast<unsigned long>(p.flType), a.Text(p.pszLocalName));
            LogPrintf("Computer Name - %s Description - %s", a.Text(p.pszComputerName), a.Text(p.pszDescription));
        }
        FreeAnswer(buf);
    } else if (rc != NO_ERROR) {
        LogPrintf("SplEnumPrinter = %ld,  Queue count returned = %ld", Rc(rc), L(cReturned));
        LogPrintf("Total count    = %ld,  Bytes needed         = %d", L(cTotal), static_cast<int>(cbNeeded));
    }
    return 1;
}

// Logs the first call only when it is final; otherwise the second call's line is the one that
// appears.
int Enum_Queueproc(PCSZ pszComputerName, ULONG ulLevel) {
    ULONG cReturned = 0, cTotal = 0, cbNeeded = 0;
    APIRET rc = SplEnumQueueProcessor(pszComputerName, ulLevel, nullptr, 0, &cReturned, &cTotal, &cbNeeded,
                                      nullptr);
    // Stops only when a code other than the two too-small ones comes with a size. NO_ERROR and 0
    // bytes goes on with 16384.
    if (rc != ERROR_MORE_DATA && rc != NERR_BufTooSmall && cbNeeded != 0) {
        LogPrintf("SplEnumQueueProcessor Err=%ld, Total=%ld, Bytes Needed=%ld", Rc(rc), L(cTotal), L(cbNeeded));
        return 1;
    }
    ULONG cb = cbNeeded ? cbNeeded : kDefaultEnumSize;
    PVOID buf = AllocAnswer(cb);
    if (buf == nullptr)
        return 1;
    rc = SplEnumQueueProcessor(pszComputerName, ulLevel, buf, cb, &cReturned, &cTotal, &cbNeeded, nullptr);
    LogPrintf("SplEnumQueueProcessor Err=%ld, Total=%ld, Returned=%ld, Needed=%ld", Rc(rc), L(cTotal),
              L(cReturned), L(cbNeeded));
    if (rc == NO_ERROR) {
        // The entries are taken as 13-character name records whatever the level.
        SpoolerAnswer a{static_cast<const BYTE *>(buf), cb};
        // With 40 bytes and a stated count of 5, three records of 13 fit (39 bytes), so three
        // names are printed.
        ULONG n = a.Fit(0, QPNLEN + 1, cReturned);
        for (ULONG i = 0; i < n; ++i) {
            const char *rec = static_cast<const char *>(buf) + i * (QPNLEN + 1);
            LogPrintf("Queue Processor name - %.*s", a.NameChars(rec, QPNLEN + 1), rec);
        }
    }
    FreeAnswer(buf);
    return 1;
}

namespace {

// Serves both tries in Enum_Driver. Names are records of DRIVNLEN + 1 bytes; only whole ones
// inside the answer are printed, each up to its first NUL or its full width.
void DriverNames(const SpoolerAnswer &a, ULONG cReturned) {
    ULONG n = a.Fit(0, DRIVNLEN + 1, cReturned);
    for (ULONG i = 0; i < n; ++i) {
        const char *rec = reinterpret_cast<const char *>(a.base) + i * (DRIVNLEN + 1);
        LogPrintf("Driver name - %.*s", a.NameChars(rec, DRIVNLEN + 1), rec);
    }
}

} // namespace

// Goes on only for the two too-small codes, unlike Enum_Queueproc, which also accepts a size of 0
// with any code. NO_ERROR thus ends after the first log line.
int Enum_Driver(PCSZ pszComputerName, ULONG ulLevel) {
    ULONG cReturned = 0, cTotal = 0, cbNeeded = 0;
    APIRET rc = SplEnumDriver(pszComputerName, ulLevel, nullptr, 0, &cReturned, &cTotal, &cbNeeded, nullptr);
    LogPrintf("SplEnumDriver Err=%ld, Total=%ld, Bytes Needed=%ld", Rc(rc), L(cTotal), L(cbNeeded));
    if (rc != ERROR_MORE_DATA && rc != NERR_BufTooSmall)
        return 1;
    // The spooler said the buffer is too small but not by how much, so a call with
    // kDefaultEnumSize bytes is tried first.
    if (cbNeeded == 0) {
        PVOID buf = AllocAnswer(kDefaultEnumSize);
        if (buf != nullptr) {
            rc = SplEnumDriver(pszComputerName, ulLevel, buf, kDefaultEnumSize, &cReturned, &cTotal, &cbNeeded,
                               nullptr);
            LogPrintf("SplEnumDriver=%ld, Total=%ld, Returned=%ld, Bytes Needed=%ld", Rc(rc), L(cTotal),
                      L(cReturned), L(cbNeeded));
            // Still too small: 65535 becomes the size for the call below, replacing any size this
            // call gave.
            if (rc == ERROR_MORE_DATA)
                cbNeeded = 65535;
            else
                DriverNames(SpoolerAnswer{static_cast<const BYTE *>(buf), kDefaultEnumSize}, cReturned);
            FreeAnswer(buf);
        }
    }
    ULONG cb = cbNeeded;
    PVOID buf = AllocAnswer(cb);
    if (buf == nullptr)
        return 1;
    rc = SplEnumDriver(pszComputerName, ulLevel, buf, cb, &cReturned, &cTotal, &cbNeeded, nullptr);
    LogPrintf("SplEnumDriver=%ld, Total=%ld, Returned=%ld, Bytes Needed=%ld", Rc(rc), L(cTotal), L(cReturned),
              L(cbNeeded));
    if (rc == NO_ERROR)
        DriverNames(SpoolerAnswer{static_cast<const BYTE *>(buf), cb}, cReturned);
    FreeAnswer(buf);
    return 1;
}

// Picks the enumeration by letter: Q for queues, D for print devices, P for ports. Another letter
// does nothing, and the result is 1 either way, so callers learn of errors only from the log.
int Enum_QPD(PCSZ pszComputerName, unsigned char action, ULONG ulLevel) {
    switch (action) {
    case 'Q':
        EnumQueues(pszComputerName, ulLevel);
        break;
    case 'D':
        EnumDevices(pszComputerName, ulLevel);
        break;
    case 'P':
        EnumPorts(pszComputerName, ulLevel);
        break;
    default:
        break;
    }
    return 1;
}
