// Job tests: copy a job to another queue, set a job (one parameter or the
// whole level-3 record, or a whole level-4 record), delete, hold and
// release it, enumerate a queue's jobs, query a job at each level and ask
// for its spool file name.
#include "shell/helpers.h"
#include "shell/prnprobe.h"
#include "spooler/field_rows.h"
#include "spooler/spooler.h"

#include <cstdio>
#include <cstring>

namespace {

// The status lines: the number and, on the same line, its decoding, cut at
// the end of the log slot.
void LogJobStatus(USHORT fsStatus) {
    // The number is written first and ShowJobStatus gets the same buffer with its full size. The
    // finished line goes to LogPrintf as an argument of "%s", so a percent sign in the decoded
    // text is not taken as a conversion.
    char szLine[LOG_LINE_CHARS];
    snprintf(szLine, sizeof szLine, "  Status      = %X", static_cast<unsigned>(fsStatus));
    ShowJobStatus(szLine, sizeof szLine, fsStatus);
    LogPrintf("%s", szLine);
}

// Works as LogJobStatus does, for the 32-bit extended status that DisplayJob4 reports; hence the
// %lX and the cast to unsigned long.
void LogExtJobStatus(ULONG ulExtendJobStatus) {
    char szLine[LOG_LINE_CHARS];
    snprintf(szLine, sizeof szLine, "  ExtendJobStatus = %lX", static_cast<unsigned long>(ulExtendJobStatus));
    ShowExtJobStatus(szLine, sizeof szLine, ulExtendJobStatus);
    LogPrintf("%s", szLine);
}

// The format must take six int conversions in the order hours, minutes, seconds, month, day, year.
// The DATETIME starts zeroed, so a field the conversion leaves alone prints as 0.
void LogSubmitted(const char *fmt, ULONG ulSubmitted) {
    DATETIME dt = {};
    PrnprobeConvertTime(ulSubmitted, &dt);
    LogPrintf(fmt, dt.hours, dt.minutes, dt.seconds, dt.month, dt.day, dt.year);
}

// The lines levels 2, 3 and 4 of a job start with.
template <class J> void JobHeadLines(const SpoolerAnswer &a, const J &j) {
    LogPrintf("Job ID      = %d", j.uJobId);
    LogPrintf("  Job Priority= %d", j.uPriority);
    LogPrintf("  User Name   = %s", a.Text(j.pszUserName));
    LogPrintf("  Position    = %d", j.uPosition);
    LogJobStatus(j.fsStatus);
    LogPrintf("  Submitted   = %ld", L32(j.ulSubmitted));
    LogSubmitted("  Submitted    = %d:%d:%d  %d/%d/%d ", j.ulSubmitted);
    LogPrintf("  Size        = %ld", L32(j.ulSize));
    LogPrintf("  Comment     = %s", a.Text(j.pszComment));
    LogPrintf("  Document    = %s", a.Text(j.pszDocument));
}

// Formats that QueryJob hands to LogDriverData for a level-3 job with driver data. Their order and
// conversions, two long numbers and then a string, have to match the values printed with them.
const char *const kJobDriverDataLines[3] = {"  pDriverData->cb           - %ld",
                                            "  pDriverData->lVersion     - %ld",
                                            "  pDriverData->szDeviceName - %s"};

// ---------------------------------------------------------------------------
// Copy (dialog 1400).

const ULONG kCopyFields[] = {IDE_CPJ_SRC_COMPUTER, IDE_CPJ_SRC_QUEUE, IDE_CPJ_TRG_COMPUTER, IDE_CPJ_TRG_QUEUE};

// The source names and the job number go into the program-wide variables, so later commands and
// dialogs start from them; the target names are locals and are forgotten. The result of
// UtilCopyJob is not looked at: the dialog closes either way and the log tells the outcome.
void CopyJobOk(HWND hwnd) {
    char szTrgComputerName[NAME_CHARS];
    char szTrgQueueName[NAME_CHARS];
    WinQueryDlgItemText(hwnd, IDE_CPJ_SRC_COMPUTER, NAME_CHARS, vszComputerName);
    WinQueryDlgItemText(hwnd, IDE_CPJ_SRC_QUEUE, NAME_CHARS, vszQueueName);
    WinQueryDlgItemText(hwnd, IDE_CPJ_TRG_COMPUTER, sizeof szTrgComputerName, szTrgComputerName);
    WinQueryDlgItemText(hwnd, IDE_CPJ_TRG_QUEUE, sizeof szTrgQueueName, szTrgQueueName);
    ulJobIdGlobal = static_cast<ULONG>(DlgNumber(hwnd, IDE_CPJ_JOBID));
    UtilCopyJob(vszComputerName, vszQueueName, ulJobIdGlobal, szTrgComputerName, szTrgQueueName);
    WinDismissDlg(hwnd, 0);
    LogPublish();
}

// ---------------------------------------------------------------------------
// Set at level 3 (dialog 900).  The record and its texts persist for the
// run; only the fields of checked boxes are overwritten.

// The rows in the order of their boxes; a row's parameter number is what
// a one-parameter set sends when its box is the only one checked.
const FieldRow<PRJINFO3> kSetJobRows[] = {
    TextRow(IDB_SETJ_NOTIFYNAME, IDE_SETJ_NOTIFYNAME, PRJ_NOTIFYNAME_PARMNUM, &PRJINFO3::pszNotifyName),
    TextRow(IDB_SETJ_DATATYPE, IDE_SETJ_DATATYPE, PRJ_DATATYPE_PARMNUM, &PRJINFO3::pszDataType),
    TextRow(IDB_SETJ_PARMS, IDE_SETJ_PARMS, PRJ_PARMS_PARMNUM, &PRJINFO3::pszParms),
    NumberRow(IDB_SETJ_POSITION, IDE_SETJ_POSITION, PRJ_POSITION_PARMNUM, &PRJINFO3::uPosition),
    TextRow(IDB_SETJ_COMMENT, IDE_SETJ_COMMENT, PRJ_COMMENT_PARMNUM, &PRJINFO3::pszComment),
    TextRow(IDB_SETJ_DOCUMENT, IDE_SETJ_DOCUMENT, PRJ_DOCUMENT_PARMNUM, &PRJINFO3::pszDocument),
    TextRow(IDB_SETJ_STATUSCOMMENT, IDE_SETJ_STATUSCOMMENT, PRJ_STATUSCOMMENT_PARMNUM, &PRJINFO3::pszStatus),
    NumberRow(IDB_SETJ_PRIORITY, IDE_SETJ_PRIORITY, PRJ_PRIORITY_PARMNUM, &PRJINFO3::uPriority),
    TextRow(IDB_SETJ_PROCPARMS, IDE_SETJ_PROCPARMS, PRJ_PROCPARMS_PARMNUM, &PRJINFO3::pszQProcParms),
};

// Static storage, so the numbers start at 0 and the text pointers at null until a box has been
// checked on OK. Values from an earlier OK go along with a later whole-record set: a priority of
// 50 read once is still 50 when only the comment and document boxes are checked next time.
PRJINFO3 prjinfo3;
// One buffer per row, number rows included, so that row i and buffer i belong together. ReadRows
// deduces one N from both arrays, so a differing size does not compile.
TextBuffer prjinfo3Texts[sizeof kSetJobRows / sizeof kSetJobRows[0]];

// The two-call job query of a set dialog: the answer, or null when the
// first call did not answer NERR_BufTooSmall or the second failed.
PVOID QueryJobForSet(ULONG ulLevel, SpoolerAnswer &a) {
    // On success the caller owns the returned buffer and has to pass it to FreeAnswer, but only
    // after the last use of a, which points into it. When null is returned a has not been filled
    // in.
    ULONG cbNeeded = 0;
    APIRET rc = SplQueryJob(vszComputerName, vszQueueName, ulJobIdGlobal, ulLevel, nullptr, 0, &cbNeeded);
    // With no buffer, "too small" is the one reply that brings a usable size. Any other code,
    // NO_ERROR included, leaves nothing to allocate for.
    if (rc != NERR_BufTooSmall)
        return nullptr;
    // The second call writes cbNeeded again, so the allocated size is kept apart; a.cb must
    // describe the buffer and not the later reply.
    ULONG cb = cbNeeded;
    PVOID buf = AllocAnswer(cb);
    if (buf == nullptr)
        return nullptr;
    if (SplQueryJob(vszComputerName, vszQueueName, ulJobIdGlobal, ulLevel, buf, cb, &cbNeeded) != NO_ERROR) {
        FreeAnswer(buf);
        return nullptr;
    }
    a.base = static_cast<const BYTE *>(buf);
    a.cb = cb;
    return buf;
}

// If the query gives no answer the dialog still opens, with its text limits set but its fields not
// filled from a job.
void SetJobInit(HWND hwnd) {
    numlines = 0;
    WinSendDlgItemMsg(hwnd, IDE_SETJ_COMPUTER, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_CHARS), MPVOID);
    LimitRows(hwnd, kSetJobRows);
    SpoolerAnswer a;
    PVOID buf = QueryJobForSet(3, a);
    if (buf == nullptr)
        return;
    // The record is read only after checking that a whole PRJINFO3 lies within the answer; a
    // shorter answer is freed without touching the fields.
    if (a.Holds(buf, sizeof(PRJINFO3))) {
        const PRJINFO3 *j = static_cast<const PRJINFO3 *>(buf);
        WinSetDlgItemText(hwnd, IDE_SETJ_COMPUTER, vszComputerName);
        SetDlgNumber(hwnd, IDE_SETJ_JOBID, L32(ulJobIdGlobal));
        FillRows(hwnd, a, *j, kSetJobRows);
        // Shown until the first button click, when SetJobControl replaces it with a number or with
        // empty text.
        WinSetDlgItemText(hwnd, IDE_SETJ_PARMNUM, "NULL");
    }
    FreeAnswer(buf);
}

// Counts afresh on each click, so clearing a box works like checking one. Both locals must start
// at 0 because CountCheckedRows adds to what it is given. With only the position box checked the
// field shows PRJ_POSITION_PARMNUM; with position and priority checked it shows 0; with none it is
// empty.
void SetJobControl(HWND hwnd) {
    int cChecked = 0;
    ULONG parmnum = 0;
    CountCheckedRows(hwnd, kSetJobRows, cChecked, parmnum);
    ShowCheckedParmNum(hwnd, IDE_SETJ_PARMNUM, cChecked, parmnum);
}

// The parameter number comes from the dialog's field, not from a new count of the boxes. The rows
// are read first because RowValue takes the value out of prjinfo3, which must already hold what
// was entered.
void SetJobOk(HWND hwnd) {
    ReadRows(hwnd, prjinfo3, kSetJobRows, prjinfo3Texts, true);
    ULONG parmnum = static_cast<ULONG>(DlgNumber(hwnd, IDE_SETJ_PARMNUM));

    APIRET rc;
    // 0 sends the whole record at level 3; another number sends just the value of the row with
    // that parameter number.
    if (parmnum == 0) {
        rc = SplSetJob(vszComputerName, vszQueueName, ulJobIdGlobal, 3, &prjinfo3, sizeof prjinfo3, 0);
    } else {
        // Declared in the same block as the SplSetJob call because value may point into it, so it
        // has to live until the call returns.
        ValueBuffer v;
        PVOID value = nullptr;
        RowValue(prjinfo3, kSetJobRows, parmnum, v, &value);
        rc = SplSetJob(vszComputerName, vszQueueName, ulJobIdGlobal, 3, value, 256, parmnum);
    }
    // The values read stay in prjinfo3 after a failure, so the next OK builds on them. Nothing is
    // logged or published on this path.
    if (rc != NO_ERROR) {
        ShowCodeBox(hwnd, IDS_SETJOB_FAILED, rc); // the dialog stays open
        return;
    }
    LogPrintf("SplSetJob is sucessful.");
    WinDismissDlg(hwnd, 0);
    LogPublish();
}

// ---------------------------------------------------------------------------
// Set at level 4 (dialog 9096): a whole record from nineteen fields.

constexpr LONG kJob4Chars = 39;

// No row has a check box or a parameter number, so ReadRows must be called with checkedOnly false
// or it would skip them all. The numbers are narrowed when read: 70000 typed into a USHORT field
// is stored as 4464 (70000 - 65536). A ULONG of 4294967295 is shown as -1.
const FieldRow<PRJINFO4> kSetJob4Rows[] = {
    NumberRow(0, IDE_SETJ4_JOBID, 0, &PRJINFO4::uJobId, kJob4Chars),
    NumberRow(0, IDE_SETJ4_PRIORITY, 0, &PRJINFO4::uPriority, kJob4Chars),
    NumberRow(0, IDE_SETJ4_POSITION, 0, &PRJINFO4::uPosition, kJob4Chars),
    NumberRow(0, IDE_SETJ4_STATUS, 0, &PRJINFO4::fsStatus, kJob4Chars),
    LongRow(IDE_SETJ4_SUBMITTED, &PRJINFO4::ulSubmitted, kJob4Chars),
    LongRow(IDE_SETJ4_SIZE, &PRJINFO4::ulSize, kJob4Chars),
    TextRow(0, IDE_SETJ4_USERNAME, 0, &PRJINFO4::pszUserName, kJob4Chars),
    TextRow(0, IDE_SETJ4_COMMENT, 0, &PRJINFO4::pszComment, kJob4Chars),
    TextRow(0, IDE_SETJ4_DOCUMENT, 0, &PRJINFO4::pszDocument, kJob4Chars),
    TextRow(0, IDE_SETJ4_SPOOLFILE, 0, &PRJINFO4::pszSpoolFileName, kJob4Chars),
    TextRow(0, IDE_SETJ4_PORTNAME, 0, &PRJINFO4::pszPortName, kJob4Chars),
    TextRow(0, IDE_SETJ4_STATUSTEXT, 0, &PRJINFO4::pszStatus, kJob4Chars),
    LongRow(IDE_SETJ4_PAGESSPOOLED, &PRJINFO4::ulPagesSpooled, kJob4Chars),
    LongRow(IDE_SETJ4_PAGESSENT, &PRJINFO4::ulPagesSent, kJob4Chars),
    LongRow(IDE_SETJ4_PAGESPRINTED, &PRJINFO4::ulPagesPrinted, kJob4Chars),
    LongRow(IDE_SETJ4_TIMEPRINTED, &PRJINFO4::ulTimePrinted, kJob4Chars),
    LongRow(IDE_SETJ4_EXTSTATUS, &PRJINFO4::ulExtendJobStatus, kJob4Chars),
    LongRow(IDE_SETJ4_STARTPAGE, &PRJINFO4::ulStartPage, kJob4Chars),
    LongRow(IDE_SETJ4_ENDPAGE, &PRJINFO4::ulEndPage, kJob4Chars),
};

// Takes the job from the same program-wide names and number as the level-3 dialog. Without an
// answer, or with one too short for a PRJINFO4, the fields are not filled.
void SetJob4Init(HWND hwnd) {
    numlines = 0;
    SpoolerAnswer a;
    PVOID buf = QueryJobForSet(4, a);
    if (buf == nullptr)
        return;
    if (a.Holds(buf, sizeof(PRJINFO4)))
        FillRows(hwnd, a, *static_cast<const PRJINFO4 *>(buf), kSetJob4Rows);
    FreeAnswer(buf);
}

void SetJob4Ok(HWND hwnd) {
    // The record's text members refer to these buffers, one per row. Every row is read on each OK,
    // so no text of an earlier OK is carried over.
    static TextBuffer texts[sizeof kSetJob4Rows / sizeof kSetJob4Rows[0]];
    PRJINFO4 *rec = static_cast<PRJINFO4 *>(AllocAnswer(sizeof(PRJINFO4)));
    if (rec == nullptr) {
        LogPrintf("          DosAllocMem failed");
    } else {
        ReadRows(hwnd, *rec, kSetJob4Rows, texts, false);
        // The job to set is the one in the dialog's job field, not ulJobIdGlobal, which only chose
        // the job shown at the start. Editing that field therefore directs the set at another job.
        APIRET rc = SplSetJob(vszComputerName, vszQueueName, rec->uJobId, 4, rec, sizeof(PRJINFO4), 0);
        LogPrintf("SplSetJob rc = %d, ComputerName=%s, QueueName = %s", static_cast<int>(rc), vszComputerName,
                  vszQueueName);
        LogPrintf("          JobId=%d, Level=4, cbBuf=%d,Parmnum=0", rec->uJobId,
                  static_cast<int>(sizeof(PRJINFO4)));
        // Freed after the log lines, since they still read rec->uJobId.
        FreeAnswer(rec);
    }
    // Closes after a failed set too, unlike the level-3 dialog; the return code is then found only
    // in the log.
    WinDismissDlg(hwnd, 0);
    LogPublish();
}

} // namespace

// ---------------------------------------------------------------------------

MRESULT EXPENTRY CopyJobDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        numlines = 0;
        // The count has to follow the length of kCopyFields.
        LimitFields(hwnd, kCopyFields, 4);
        // FALSE tells Presentation Manager that the focus was not moved, so it gives it to the
        // dialog's default control.
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            CopyJobOk(hwnd);
            return MRFROMLONG(0);
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return MRFROMLONG(0);
        }
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY SplSetJobDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        SetJobInit(hwnd);
        return MRFROMLONG(FALSE);
    case WM_CONTROL:
        // The high word of mp1 is the notification code. The control's identifier is not examined,
        // so a click on any button that reports one leads to a recount of all rows.
        if (SHORT2FROMMP(mp1) == BN_CLICKED)
            SetJobControl(hwnd);
        return MRFROMLONG(0);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            SetJobOk(hwnd);
            // Returning here keeps the message from WinDefDlgProc, which dismisses a dialog on
            // WM_COMMAND. That is what lets the dialog remain after a failed SetJobOk.
            return MRFROMLONG(0);
        case DID_CANCEL:
            // The dialog's result is 1 on cancel and 0 after a successful set.
            WinDismissDlg(hwnd, 1);
            return MRFROMLONG(0);
        }
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY SplSetJob4DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        SetJob4Init(hwnd);
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            SetJob4Ok(hwnd);
            return MRFROMLONG(0);
        case DID_CANCEL:
            WinDismissDlg(hwnd, 1);
            return MRFROMLONG(0);
        }
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

APIRET UtilCopyJob(PCSZ pszSrcComputerName, PCSZ pszSrcQueueName, ULONG idJob, PCSZ pszTrgComputerName,
                   PCSZ pszTrgQueueName) {
    // The new job's number is reported only when the copy succeeded; otherwise the return code is
    // logged in its place.
    ULONG idNewJob = 0;
    APIRET rc = SplCopyJob(pszSrcComputerName, pszSrcQueueName, idJob, pszTrgComputerName, pszTrgQueueName,
                           &idNewJob);
    if (rc == NO_ERROR)
        LogPrintf("New job ID is %d", static_cast<int>(idNewJob));
    else
        LogPrintf("Return code SplCopyJob = %d", static_cast<int>(rc));
    return rc;
}

// The first switch makes the call and picks the success text, the second turns the return code
// into a log line. The result is 1 on every path, so the outcome can be read only from the log.
int JobControl(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulJob, unsigned char action) {
    APIRET rc;
    const char *done;
    switch (action) {
    case 'D':
        rc = SplDeleteJob(pszComputerName, pszQueueName, ulJob);
        done = "Job %d was deleted.";
        break;
    case 'H':
        rc = SplHoldJob(pszComputerName, pszQueueName, ulJob);
        done = "Job %d was held.";
        break;
    case 'R':
        rc = SplReleaseJob(pszComputerName, pszQueueName, ulJob);
        done = "Job %d was released.";
        break;
    default:
        // An unknown action returns before any spooler call and logs nothing; this also ensures
        // that rc and done are set below.
        return 1;
    }
    switch (rc) {
    case NO_ERROR:
        // The text picked above is the format here, so each must hold exactly one %d.
        LogPrintf(done, static_cast<int>(ulJob));
        break;
    case NERR_JobNotFound:
        LogPrintf("%ld - Job does not exist.", Rc(rc));
        break;
    case NERR_JobInvalidOp:
        LogPrintf("%ld - This operation can't be performed on the print Job.", Rc(rc));
        break;
    case NERR_SpoolerNotRunning:
        LogPrintf("%ld - The Spooler is not running.", Rc(rc));
        break;
    default:
        LogPrintf("Errorcode = %ld", Rc(rc));
        break;
    }
    return 1;
}

// The first call passes no buffer and serves to learn the size; the second fetches the jobs. A
// missing queue turns the command into a list of queue names, provided the spooler reports a size
// for that list.
int Enum_Job(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevel) {
    ULONG cReturned = 0, cTotal = 0, cbNeeded = 0;
    APIRET rc = SplEnumJob(pszComputerName, pszQueueName, ulLevel, nullptr, 0, &cReturned, &cTotal, &cbNeeded,
                           nullptr);
    if (rc != NO_ERROR)
        LogPrintf("SplEnumJob ulErrJob = %ld, Total Jobs = %ld, Returned Jobs = %ld, cbNeeded = %ld", Rc(rc),
                  L32(cTotal), L32(cReturned), L32(cbNeeded));

    if (rc == NERR_QNotFound) {
        // No such queue: list the queues there are instead.
        ULONG cqReturned = 0, cqTotal = 0, cbqNeeded = 0;
        APIRET rcq = SplEnumQueue(pszComputerName, 5, nullptr, 0, &cqReturned, &cqTotal, &cbqNeeded, nullptr);
        if (rcq != NO_ERROR)
            LogPrintf("SplEnumQueue Err = %ld, Total = %ld, Returned = %ld, cbNeeded = %ld", Rc(rcq),
                      L32(cqTotal), L32(cqReturned), L32(cbqNeeded));
        // Without a size or without memory, control falls through to the job query below, which
        // then logs its own return code.
        PVOID qbuf = cbqNeeded ? AllocAnswer(cbqNeeded) : nullptr;
        if (qbuf != nullptr) {
            ULONG cbq = cbqNeeded;
            rcq = SplEnumQueue(pszComputerName, 5, qbuf, cbq, &cqReturned, &cqTotal, &cbqNeeded, nullptr);
            LogPrintf("SplEnumQueue Err = %ld, Total = %ld, Returned = %ld, cbNeeded = %ld", Rc(rcq),
                      L32(cqTotal), L32(cqReturned), L32(cbqNeeded));
            LogPrintf("Invalid Queue Name entered. Queues are:");
            SpoolerAnswer a{static_cast<const BYTE *>(qbuf), cbq};
            const PSZ *names = static_cast<const PSZ *>(qbuf);
            // At level 5 the answer is an array of name pointers. The loop count comes from Fit,
            // which is given the entry size and the reported count, so the walk is tied to the
            // buffer and not to cqReturned alone.
            ULONG n = a.Fit(0, sizeof(PSZ), cqReturned);
            for (ULONG i = 0; i < n; ++i)
                LogPrintf("             %s", a.Text(names[i]));
            FreeAnswer(qbuf);
            return 1;
        }
    }

    // A reported size is used as it is, so 900 needed allocates 900. When the first call reported
    // 0, a buffer of 16384 bytes is used and the second call is still made and logged.
    ULONG cb = cbNeeded ? cbNeeded : 16384;
    PVOID buf = AllocAnswer(cb);
    if (buf == nullptr)
        return 1;
    rc = SplEnumJob(pszComputerName, pszQueueName, ulLevel, buf, cb, &cReturned, &cTotal, &cbNeeded, nullptr);
    // The return code is logged but does not decide what follows; cReturned does. A call that
    // brings back only some of the jobs thus still has those printed.
    LogPrintf("SplEnumJob Err = %ld, Total Jobs = %ld, Returned Jobs = %ld, cbNeeded = %ld", Rc(rc),
              L32(cTotal), L32(cReturned), L32(cbNeeded));
    SpoolerAnswer a{static_cast<const BYTE *>(buf), cb};
    // Levels other than 0, 2 and 4 get just the summary line above.
    switch (ulLevel) {
    case 4:
        DisplayJob4(a, static_cast<const PRJINFO4 *>(buf),
                    static_cast<USHORT>(a.Fit(0, sizeof(PRJINFO4), cReturned)));
        break;
    case 2: {
        const PRJINFO2 *jobs = static_cast<const PRJINFO2 *>(buf);
        ULONG n = a.Fit(0, sizeof(PRJINFO2), cReturned);
        for (ULONG i = 0; i < n; ++i) {
            const PRJINFO2 &j = jobs[i];
            // Written out here and not through JobHeadLines: the labels are padded differently and
            // the status is a plain decimal number without its decoding.
            LogPrintf("Job ID       = %d", j.uJobId);
            LogPrintf("  Job Priority = %d", j.uPriority);
            LogPrintf("  User Name    = %s", a.Text(j.pszUserName));
            LogPrintf("  Position     = %d", j.uPosition);
            LogPrintf("  Status       = %d", j.fsStatus);
            LogPrintf("  Submitted    = %ld", L32(j.ulSubmitted));
            LogSubmitted("  Submitted    = %d:%d:%d  %d/%d/%d ", j.ulSubmitted);
            LogPrintf("  Size         = %ld", L32(j.ulSize));
            LogPrintf("  Comment      = %s", a.Text(j.pszComment));
            LogPrintf("  Document     = %s", a.Text(j.pszDocument));
        }
        break;
    }
    case 0: {
        // Level 0 has no records, just an array of 16-bit job numbers.
        const USHORT *ids = static_cast<const USHORT *>(buf);
        ULONG n = a.Fit(0, sizeof(USHORT), cReturned);
        for (ULONG i = 0; i < n; ++i)
            LogPrintf("Job ID = %d", ids[i]);
        break;
    }
    default:
        break;
    }
    FreeAnswer(buf);
    return 1;
}

// Uses the same two calls as QueryJobForSet, but works on its parameters and logs the return code
// and size of each call. It returns 1 whatever happens.
int QueryJob(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevelQ, ULONG ulJob) {
    ULONG cbNeeded = 0;
    APIRET rc = SplQueryJob(pszComputerName, pszQueueName, ulJob, ulLevelQ, nullptr, 0, &cbNeeded);
    if (rc != NERR_BufTooSmall) {
        LogPrintf("SplQueryJob Err = %ld, Needed = %ld", Rc(rc), L32(cbNeeded));
        return 1;
    }
    // Kept because the next call overwrites cbNeeded, while the bounds checks need the size really
    // allocated.
    ULONG cb = cbNeeded;
    PVOID buf = AllocAnswer(cb);
    if (buf == nullptr)
        return 1;
    rc = SplQueryJob(pszComputerName, pszQueueName, ulJob, ulLevelQ, buf, cb, &cbNeeded);
    LogPrintf("SplQueryJob Err=%ld, Needed=%ld", Rc(rc), L32(cbNeeded));
    SpoolerAnswer a{static_cast<const BYTE *>(buf), cb};
    switch (ulLevelQ) {
    case 0:
        if (a.Holds(buf, sizeof(USHORT)))
            LogPrintf("The job identifier is %d", *static_cast<const USHORT *>(buf));
        break;
    case 2:
        if (a.Holds(buf, sizeof(PRJINFO2)))
            JobHeadLines(a, *static_cast<const PRJINFO2 *>(buf));
        break;
    case 3:
        if (a.Holds(buf, sizeof(PRJINFO3))) {
            const PRJINFO3 &j = *static_cast<const PRJINFO3 *>(buf);
            JobHeadLines(a, j);
            LogPrintf("  Notify Name = %s", a.Text(j.pszNotifyName));
            LogPrintf("  Data Type   = %s", a.Text(j.pszDataType));
            LogPrintf("  Parms       = %s", a.Text(j.pszParms));
            LogPrintf("  Status      = %s", a.Text(j.pszStatus));
            LogPrintf("  Queue       = %s", a.Text(j.pszQueue));
            LogPrintf("  QProc Name  = %s", a.Text(j.pszQProcName));
            LogPrintf("  QProc Parms = %s", a.Text(j.pszQProcParms));
            LogPrintf("  Driver Name = %s", a.Text(j.pszDriverName));
            LogPrintf("  Printer Name= %s", a.Text(j.pszPrinterName));
            // Driver data is optional in the record; a job without it gets a blank line.
            if (j.pDriverData != nullptr)
                LogDriverData(a, j.pDriverData, kJobDriverDataLines);
            else
                LogPrintf(" ");
        }
        break;
    case 4:
        // Needs no Holds test here, as DisplayJob4 makes one for each record.
        DisplayJob4(a, static_cast<const PRJINFO4 *>(buf), 1);
        break;
    default:
        break;
    }
    FreeAnswer(buf);
    return 1;
}

int QueryJobFile(void) {
    char szFile[CCHMAXPATH] = "";
    APIRET rc = SplQueryJobFile(vszComputerName, vszQueueName, ulJobIdGlobal, szFile);
    // Forces an end within the array before it is printed with %s. The array also starts empty, so
    // if the call writes nothing the name line is blank.
    szFile[sizeof szFile - 1] = '\0';
    LogPrintf("SplQueryJobFile Err = %ld", Rc(rc));
    LogPrintf("File Name is %s  ", szFile);
    return 1;
}

// Serves both Enum_Job, with an array, and QueryJob, with a count of 1 that says nothing about the
// answer's size. Hence the check before each record; the first one that does not fit ends the
// listing.
void DisplayJob4(const SpoolerAnswer &a, const PRJINFO4 *pprj4, USHORT cReturnedJob) {
    for (USHORT i = 0; i < cReturnedJob; ++i) {
        const PRJINFO4 &j = pprj4[i];
        if (!a.Holds(&j, sizeof j))
            return;
        JobHeadLines(a, j);
        LogPrintf("  SpoolFileName= %s", a.Text(j.pszSpoolFileName));
        LogPrintf("  PortName    = %s", a.Text(j.pszPortName));
        LogPrintf("  Status      = %s", a.Text(j.pszStatus));
        LogPrintf("  PagesSpooled = %ld", L32(j.ulPagesSpooled));
        LogPrintf("  PagesSent    = %ld", L32(j.ulPagesSent));
        LogPrintf("  PagesPrinted = %ld", L32(j.ulPagesPrinted));
        LogPrintf("  TimePrinted   = %ld", L32(j.ulTimePrinted));
        LogExtJobStatus(j.ulExtendJobStatus);
        LogPrintf("  ulStartPage = %ld", L32(j.ulStartPage));
        LogPrintf("  ulEndPage = %ld", L32(j.ulEndPage));
    }
}
