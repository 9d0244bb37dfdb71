// Queue tests: create a queue, set it whole or one parameter at a time (at
// levels 3, 6 and 8), delete, hold, purge and release it, and query it at
// every level.
#include "shell/helpers.h"
#include "shell/prnprobe.h"
#include "spooler/field_rows.h"
#include "spooler/spooler.h"

#include <cstdio>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// Create (dialog 1100): the fields of a level-6 record.

const FieldRow<PRQINFO6> kCreateRows[] = {
    TextRow(0, IDE_CRQ_NAME, 0, &PRQINFO6::pszName),
    NumberRow(0, IDE_CRQ_PRIORITY, 0, &PRQINFO6::uPriority),
    NumberRow(0, IDE_CRQ_STARTTIME, 0, &PRQINFO6::uStartTime),
    NumberRow(0, IDE_CRQ_UNTILTIME, 0, &PRQINFO6::uUntilTime),
    TextRow(0, IDE_CRQ_SEPARATOR, 0, &PRQINFO6::pszSepFile),
    TextRow(0, IDE_CRQ_PROCESSOR, 0, &PRQINFO6::pszPrProc),
    TextRow(0, IDE_CRQ_PARMS, 0, &PRQINFO6::pszParms),
    TextRow(0, IDE_CRQ_COMMENT, 0, &PRQINFO6::pszComment),
    NumberRow(0, IDE_CRQ_TYPE, 0, &PRQINFO6::fsType),
    TextRow(0, IDE_CRQ_PRINTERS, 0, &PRQINFO6::pszPrinters),
    TextRow(0, IDE_CRQ_DRIVERNAME, 0, &PRQINFO6::pszDriverName),
    TextRow(0, IDE_CRQ_REMOTE_COMPUTER, 0, &PRQINFO6::pszRemoteComputerName),
    TextRow(0, IDE_CRQ_REMOTE_QUEUE, 0, &PRQINFO6::pszRemoteQueueName),
};
// Sizes the texts array in CreateQueueOk: 13 rows give 13 buffers, one for each row, number rows
// included. A row added to the table enlarges the array with it.
constexpr size_t kCreateRowCount = sizeof kCreateRows / sizeof kCreateRows[0];

// The computer name and the level are arguments of the create call, not fields of the record, so
// they have no row. That is why they are limited or cleared by hand here while the table takes
// care of the rest.
void CreateQueueInit(HWND hwnd) {
    numlines = 0;
    WinSendDlgItemMsg(hwnd, IDE_CRQ_COMPUTER, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_CHARS), MPVOID);
    LimitRows(hwnd, kCreateRows);
    WinSetDlgItemText(hwnd, IDE_CRQ_COMPUTER, "");
    for (const FieldRow<PRQINFO6> &r : kCreateRows)
        WinSetDlgItemText(hwnd, r.field, "");
    WinSetDlgItemText(hwnd, IDE_CRQ_LEVEL, "");
}

void CreateQueueOk(HWND hwnd) {
    // The record passed to the spooler holds pointers to its strings, so the typed text has to
    // stay in place until SplCreateQueue returns. Being static, the buffers are also kept off the
    // stack, and a second create overwrites those of the first.
    static TextBuffer texts[kCreateRowCount];
    PVOID buf = AllocAnswer(1024);
    WinQueryDlgItemText(hwnd, IDE_CRQ_COMPUTER, NAME_CHARS, vszComputerName);
    ULONG ulLevel = static_cast<ULONG>(DlgNumber(hwnd, IDE_CRQ_LEVEL));
    // Stays as it is when the allocation fails, so the log line below reports that error although
    // the spooler was not called.
    APIRET rc = ERROR_NOT_ENOUGH_MEMORY;
    if (buf != nullptr) {
        PRQINFO6 *req = static_cast<PRQINFO6 *>(buf);
        // The last argument is false because these rows have box number 0: there is nothing to
        // check, and every field is read. The set dialog passes true instead, to let its boxes
        // decide.
        ReadRows(hwnd, *req, kCreateRows, texts, false);
        // The dialog has no field for driver data, so no row fills this pointer. It must be
        // cleared before the spooler sees the record.
        req->pDriverData = nullptr;
        // The record is always laid out as level 6, whatever level was typed. Level 3 is the
        // leading part of the same structure, so one record serves both. The stated size is that
        // of the whole allocation, not of the structure.
        rc = SplCreateQueue(vszComputerName, ulLevel, buf, 1024);
        FreeAnswer(buf);
    }
    LogPrintf("SplCreateQueue Err=%ld, level=%ld", Rc(rc), L32(ulLevel));
    // The dialog closes whether the create worked or not, and the logged code is the only sign of
    // failure. The set dialogs differ: they stay open on an error.
    WinDismissDlg(hwnd, 0);
    LogPublish();
}

// ---------------------------------------------------------------------------
// Set at levels 3 and 6 (dialog 700).  The records and their texts persist
// for the run: a field whose box is not checked keeps its earlier value.
// Box IDB_SETQ_DRIVERDATA has no field and no row: it never counts, and a
// set of its parameter sends no value.  The remote names (level 6 only)
// always go to the level-6 record.

template <class R> struct QueueRows {
    // One table serves levels 3 and 6 because both structures name these members alike; R picks
    // the structure the member pointers apply to. Box, field and parameter numbers do not depend
    // on R, so code that needs just those can use either instance.
    static constexpr FieldRow<R> rows[] = {
        NumberRow(IDB_SETQ_PRIORITY, IDE_SETQ_PRIORITY, PRQ_PRIORITY_PARMNUM, &R::uPriority),
        NumberRow(IDB_SETQ_STARTTIME, IDE_SETQ_STARTTIME, PRQ_STARTTIME_PARMNUM, &R::uStartTime),
        NumberRow(IDB_SETQ_UNTILTIME, IDE_SETQ_UNTILTIME, PRQ_UNTILTIME_PARMNUM, &R::uUntilTime),
        TextRow(IDB_SETQ_SEPARATOR, IDE_SETQ_SEPARATOR, PRQ_SEPARATOR_PARMNUM, &R::pszSepFile),
        TextRow(IDB_SETQ_PROCESSOR, IDE_SETQ_PROCESSOR, PRQ_PROCESSOR_PARMNUM, &R::pszPrProc),
        TextRow(IDB_SETQ_PARMS, IDE_SETQ_PARMS, PRQ_PARMS_PARMNUM, &R::pszParms),
        TextRow(IDB_SETQ_COMMENT, IDE_SETQ_COMMENT, PRQ_COMMENT_PARMNUM, &R::pszComment),
        NumberRow(IDB_SETQ_TYPE, IDE_SETQ_TYPE, PRQ_TYPE_PARMNUM, &R::fsType),
        TextRow(IDB_SETQ_PRINTERS, IDE_SETQ_PRINTERS, PRQ_PRINTERS_PARMNUM, &R::pszPrinters),
        TextRow(IDB_SETQ_DRIVERNAME, IDE_SETQ_DRIVERNAME, PRQ_DRIVERNAME_PARMNUM, &R::pszDriverName),
    };
    static constexpr size_t count = sizeof rows / sizeof rows[0];
};

// Kept out of QueueRows because PRQINFO3 has no such members and the template would not compile
// for it.
const FieldRow<PRQINFO6> kQueueRemoteRows[] = {
    TextRow(IDB_SETQ_REMOTE_COMPUTER, IDE_SETQ_REMOTE_COMPUTER, PRQ_REMOTE_COMPUTER_PARMNUM,
            &PRQINFO6::pszRemoteComputerName),
    TextRow(IDB_SETQ_REMOTE_QUEUE, IDE_SETQ_REMOTE_QUEUE, PRQ_REMOTE_QUEUE_PARMNUM, &PRQINFO6::pszRemoteQueueName),
};

// Static storage starts these records at zero: until its box has been checked once, a number goes
// out as 0 and a text as a null pointer.
PRQINFO3 prqinfo3;
PRQINFO6 prqinfo6;
TextBuffer prqinfo3Texts[QueueRows<PRQINFO3>::count], prqinfo6Texts[QueueRows<PRQINFO6>::count];
// Must have as many entries as kQueueRemoteRows has rows, which is 2. The size is written out
// here, so a new remote row needs it raised by hand.
TextBuffer prqinfo6RemoteTexts[2];

// Runs after a button click and works out the parameter number from the boxes as they stand now.
// Both counts go into the same two variables: with priority and remote computer checked, level 6
// arrives at 2 boxes, while level 3 leaves out the remote one and arrives at 1.
void ShowQueueParmNum(HWND hwnd) {
    int cChecked = 0;
    ULONG parmnum = 0;
    CountCheckedRows(hwnd, QueueRows<PRQINFO3>::rows, cChecked, parmnum);
    if (ulLevelGlobal == 6)
        CountCheckedRows(hwnd, kQueueRemoteRows, cChecked, parmnum);
    ShowCheckedParmNum(hwnd, IDE_SETQ_PARMNUM, cChecked, parmnum);
}

// The answer of the two-call query that a set dialog shows, or null when
// the first call did not answer NERR_BufTooSmall (or the second failed).
PVOID QueryForSet(ULONG ulLevel, SpoolerAnswer &a) {
    ULONG cbNeeded = 0;
    // Asks with no buffer and size 0, merely to learn the size. NERR_BufTooSmall is therefore the
    // expected answer, and anything else, even NO_ERROR, means there is no record to fetch.
    APIRET rc = SplQueryQueue(vszComputerName, vszNameEntry, ulLevel, nullptr, 0, &cbNeeded);
    if (rc != NERR_BufTooSmall)
        return nullptr;
    // Keeps the allocated size apart, because the second call gets cbNeeded again and may change
    // it. Bounds checks on the answer have to use what was really allocated.
    ULONG cb = cbNeeded;
    PVOID buf = AllocAnswer(cb);
    if (buf == nullptr)
        return nullptr;
    // If the queue's data grew between the two calls, the buffer is too small and this call fails
    // as well. The buffer is then released here, and a is left untouched.
    if (SplQueryQueue(vszComputerName, vszNameEntry, ulLevel, buf, cb, &cbNeeded) != NO_ERROR) {
        FreeAnswer(buf);
        return nullptr;
    }
    // From here the caller owns the buffer and must pass it to FreeAnswer. The answer object
    // merely points into it, so it must not be used after that.
    a.base = static_cast<const BYTE *>(buf);
    a.cb = cb;
    return buf;
}

void SetQueueInit(HWND hwnd) {
    numlines = 0;
    WinSendDlgItemMsg(hwnd, IDE_SETQ_COMPUTER, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_CHARS), MPVOID);
    WinSendDlgItemMsg(hwnd, IDE_SETQ_NAME, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_CHARS), MPVOID);
    LimitRows(hwnd, QueueRows<PRQINFO3>::rows);
    // The remote fields get their limits at any level, though they are filled at level 6 alone.
    LimitRows(hwnd, kQueueRemoteRows);
    SpoolerAnswer a;
    PVOID buf = QueryForSet(ulLevelGlobal, a);
    // Without an answer the dialog still opens, with its limits set but no values filled in.
    if (buf == nullptr)
        return;
    bool level6 = ulLevelGlobal == 6;
    if (a.Holds(buf, level6 ? sizeof(PRQINFO6) : sizeof(PRQINFO3))) {
        // A level-6 record starts with the level-3 fields, so this view is valid for both levels.
        // The remote names lie behind that part and need the level-6 view below.
        const PRQINFO3 *q = static_cast<const PRQINFO3 *>(buf);
        WinSetDlgItemText(hwnd, IDE_SETQ_COMPUTER, vszComputerName);
        SetText(hwnd, IDE_SETQ_NAME, a, q->pszName);
        FillRows(hwnd, a, *q, QueueRows<PRQINFO3>::rows);
        if (level6)
            FillRows(hwnd, a, *static_cast<const PRQINFO6 *>(buf), kQueueRemoteRows);
        WinSetDlgItemText(hwnd, IDE_SETQ_PARMNUM, "NULL");
    }
    FreeAnswer(buf);
}

// The value of a one-parameter set from a level-3 or level-6 record.
template <class R> PVOID QueueValue(const R &rec, ULONG parmnum, ValueBuffer &v) {
    PVOID value = nullptr;
    // Looks in the record's own table first and then in the remote rows, which are always taken
    // from prqinfo6, even when rec is a level-3 record. If neither table knows the number, value
    // is still null. The caller supplies v, so a value placed there outlives this call.
    if (!RowValue(rec, QueueRows<R>::rows, parmnum, v, &value))
        RowValue(prqinfo6, kQueueRemoteRows, parmnum, v, &value);
    return value;
}

void SetQueueOk(HWND hwnd) {
    bool level6 = ulLevelGlobal == 6;
    // Fills only the record that matches the current level; the two do not share values. A
    // priority set at level 3 is not carried into a later set at level 6.
    if (level6) {
        ReadRows(hwnd, prqinfo6, QueueRows<PRQINFO6>::rows, prqinfo6Texts, true);
        prqinfo6.pDriverData = nullptr;
    } else {
        ReadRows(hwnd, prqinfo3, QueueRows<PRQINFO3>::rows, prqinfo3Texts, true);
        prqinfo3.pDriverData = nullptr;
    }
    ReadRows(hwnd, prqinfo6, kQueueRemoteRows, prqinfo6RemoteTexts, true);
    // The name comes from the global entry, as do the names passed to SplSetQueue. The computer
    // and name fields of the dialog are not read back, so editing them does not redirect the set
    // to another queue.
    prqinfo3.pszName = vszNameEntry;
    prqinfo6.pszName = vszNameEntry;
    // The number in the field decides, not the boxes. If the priority box is checked but the field
    // is changed to 0, the new priority is still read into the record, and the whole record is
    // sent.
    ULONG parmnum = static_cast<ULONG>(DlgNumber(hwnd, IDE_SETQ_PARMNUM));

    APIRET rc;
    if (parmnum == 0) {
        if (level6)
            rc = SplSetQueue(vszComputerName, vszNameEntry, ulLevelGlobal, &prqinfo6, sizeof prqinfo6, 0);
        else
            rc = SplSetQueue(vszComputerName, vszNameEntry, ulLevelGlobal, &prqinfo3, sizeof prqinfo3, 0);
    } else {
        // Declared beside the call because value may point into it, so it has to live until
        // SplSetQueue returns.
        ValueBuffer v;
        PVOID value = level6 ? QueueValue(prqinfo6, parmnum, v) : QueueValue(prqinfo3, parmnum, v);
        rc = SplSetQueue(vszComputerName, vszNameEntry, ulLevelGlobal, value, 256, parmnum);
    }
    // The records already hold what was just read, even if the spooler refused it. A retry with a
    // box unchecked sends that same value again in a whole-record set.
    if (rc != NO_ERROR) {
        ShowCodeBox(hwnd, IDS_SETQUEUE_FAILED, rc); // the dialog stays open
        return;
    }
    LogPrintf("SplSetQueue is sucessful.");
    WinDismissDlg(hwnd, 0);
    LogPublish();
}

// ---------------------------------------------------------------------------
// Set at level 8 (dialog 600): every field is read; only the queue setup
// text has a box, which makes the set a one-parameter set of it.

const FieldRow<PRQINFO8> kSet8Rows[] = {
    SignedRow(IDE_SETQ8_TYPE, &PRQINFO8::fsType),
    SignedRow(IDE_SETQ8_STATUS, &PRQINFO8::fsStatus),
    LongRow(IDE_SETQ8_SETTINGS, &PRQINFO8::flSettings),
    LongRow(IDE_SETQ8_TIMEOUT, &PRQINFO8::ulTimeoutToBackup),
    LongRow(IDE_SETQ8_MAXJOBS, &PRQINFO8::ulMaxJobs),
    LongRow(IDE_SETQ8_MAXPAGES, &PRQINFO8::ulMaxPagesPerJob),
    LongRow(IDE_SETQ8_MAXKB, &PRQINFO8::ulMaxKBPerJob),
    TextRow(0, IDE_SETQ_COMMENT, 0, &PRQINFO8::pszComment, 127),
    TextRow(0, IDE_SETQ8_PORTS, 0, &PRQINFO8::pszPorts, 127),
    TextRow(0, IDE_SETQ_DRIVERNAME, 0, &PRQINFO8::pszDriverName, 127),
    TextRow(0, IDE_SETQ8_REMOTE_COMPUTER, 0, &PRQINFO8::pszRemoteComputerName, 127),
    TextRow(0, IDE_SETQ8_REMOTE_QUEUE, 0, &PRQINFO8::pszRemoteQueueName, 127),
    TextRow(0, IDE_SETQ8_BACKUP_COMPUTER, 0, &PRQINFO8::pszBackupComputerName, 127),
    TextRow(0, IDE_SETQ8_BACKUP_QUEUE, 0, &PRQINFO8::pszBackupQueueName, 127),
    TextRow(IDB_SETQ8_QUEUESETUP, IDE_SETQ8_QUEUESETUP, PRQ_QUEUESETUP_PARMNUM, &PRQINFO8::pszQueueSetup, 127),
};
// 15 rows: 7 numbers and 8 texts. Set8Ok hands the table and the buffers to ReadRows together, so
// the two must keep the same length.
constexpr size_t kSet8RowCount = sizeof kSet8Rows / sizeof kSet8Rows[0];

PRQINFO8 prqinfo8;
TextBuffer prqinfo8Texts[kSet8RowCount];
// Carry the state of the box from the last click to Set8Ok: Set8Control writes them and Set8Ok
// acts on them without looking at the box again.
int cSet8Checked;
ULONG ulSet8ParmNum;

void Set8Init(HWND hwnd) {
    numlines = 0;
    // The counters outlive the dialog. Without this reset, a box checked in an earlier run would
    // turn the next OK into a one-parameter set although the new box is clear.
    cSet8Checked = 0;
    ulSet8ParmNum = 0;
    WinSendDlgItemMsg(hwnd, IDE_SETQ_COMPUTER, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_CHARS), MPVOID);
    WinSendDlgItemMsg(hwnd, IDE_SETQ_NAME, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_CHARS), MPVOID);
    LimitRows(hwnd, kSet8Rows);
    WinSendDlgItemMsg(hwnd, IDE_SETQ_PARMNUM, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_CHARS), MPVOID);
    SpoolerAnswer a;
    PVOID buf = QueryForSet(ulLevelGlobal, a);
    if (buf == nullptr)
        return;
    if (a.Holds(buf, sizeof(PRQINFO8))) {
        const PRQINFO8 *q = static_cast<const PRQINFO8 *>(buf);
        WinSetDlgItemText(hwnd, IDE_SETQ_COMPUTER, vszComputerName);
        SetText(hwnd, IDE_SETQ_NAME, a, q->pszName);
        FillRows(hwnd, a, *q, kSet8Rows);
        WinSetDlgItemText(hwnd, IDE_SETQ_PARMNUM, "NULL");
    }
    FreeAnswer(buf);
}

// Counts afresh at each click, since CountCheckedRows works on the values it is given. Checking
// the box gives 1 and shows PRQ_QUEUESETUP_PARMNUM; clearing it gives 0 and empties the field.
void Set8Control(HWND hwnd) {
    cSet8Checked = 0;
    ulSet8ParmNum = 0;
    CountCheckedRows(hwnd, kSet8Rows, cSet8Checked, ulSet8ParmNum);
    if (cSet8Checked == 1)
        SetDlgNumber(hwnd, IDE_SETQ_PARMNUM, L32(ulSet8ParmNum));
    else
        WinSetDlgItemText(hwnd, IDE_SETQ_PARMNUM, "");
}

void Set8Ok(HWND hwnd) {
    // Passing false reads all fields whatever the box says, so nothing from an earlier set is
    // kept, unlike in SetQueueOk.
    ReadRows(hwnd, prqinfo8, kSet8Rows, prqinfo8Texts, false);

    APIRET rc;
    ValueBuffer v;
    PVOID value = nullptr;
    // The count is tested first, so the lookup runs only when the box is checked; if no row
    // matches, the whole record is sent. The parameter number field is just a display here: text
    // typed into it has no effect.
    if (cSet8Checked == 1 && RowValue(prqinfo8, kSet8Rows, ulSet8ParmNum, v, &value)) {
        // The setup text's buffer holds 260 characters: the stated 256 are there.
        rc = SplSetQueue(vszComputerName, vszNameEntry, ulLevelGlobal, value, 256, ulSet8ParmNum);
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

// Trusts cJobs as the number of records really present, so the caller must have fitted it to the
// buffer first.
void QueueJobs2(const SpoolerAnswer &a, const PRJINFO2 *jobs, ULONG cJobs) {
    for (ULONG i = 0; i < cJobs; ++i) {
        const PRJINFO2 &j = jobs[i];
        // Cleared first so that the printed date and time are defined even for members the
        // conversion leaves alone.
        DATETIME dt = {};
        PrnprobeConvertTime(j.ulSubmitted, &dt);
        LogPrintf("Job ID    = %d", j.uJobId);
        LogPrintf("Priority  = %d", j.uPriority);
        LogPrintf("User Name = %s", a.Text(j.pszUserName));
        LogPrintf("Position  = %d", j.uPosition);
        LogPrintf("Status    = %d", j.fsStatus);
        LogPrintf("Submitted = %ld", L32(j.ulSubmitted));
        // Month comes before day, and there is no zero padding: five minutes and three seconds
        // past nine prints as 9:5:3. The raw number on the line above allows a check of the
        // conversion.
        LogPrintf("Submitted    = %d:%d:%d  %d/%d/%d ", dt.hours, dt.minutes, dt.seconds, dt.month, dt.day,
                  dt.year);
        LogPrintf("Size      = %ld", L32(j.ulSize));
        LogPrintf("Comment   = %s", a.Text(j.pszComment));
        LogPrintf("Document  = %s", a.Text(j.pszDocument));
    }
}

// Levels 3, 4, 6 and 7 all begin with the PRQINFO3 fields, so these are logged once, and the level
// then decides what follows them: PRJINFO2 jobs at 4, PRJINFO4 jobs at 7, the remote names at 6.
void QueueLevel3Lines(const SpoolerAnswer &a, const BYTE *buf, ULONG ulLevel) {
    // Levels 4 and 7 need just the header at this point, because their jobs are fitted to the
    // buffer separately below. Level 6 needs its longer record, as its extra fields are read
    // without another check.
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
    // This is the queue's own count, logged at levels 3 and 6 too, where no jobs follow. At levels
    // 4 and 7 the listing goes by the fitted count, so it need not show as many.
    LogPrintf("Job count in this queue is %d", q->cJobs);
    if (ulLevel == 4) {
        const BYTE *jobs = buf + sizeof(PRQINFO3);
        // Fit gets the offset of the first job, the size of one and the count the header claims.
        // Its result, not cJobs, must bound the loop, or the listing could run past the buffer.
        ULONG n = a.Fit(sizeof(PRQINFO3), sizeof(PRJINFO2), q->cJobs);
        QueueJobs2(a, reinterpret_cast<const PRJINFO2 *>(jobs), n);
    } else if (ulLevel == 7) {
        const BYTE *jobs = buf + sizeof(PRQINFO3);
        ULONG n = a.Fit(sizeof(PRQINFO3), sizeof(PRJINFO4), q->cJobs);
        // cJobs is itself a USHORT, so a fitted count no greater than it loses nothing in this
        // cast.
        DisplayJob4(a, reinterpret_cast<const PRJINFO4 *>(jobs), static_cast<USHORT>(n));
    } else if (ulLevel == 6) {
        const PRQINFO6 *q6 = reinterpret_cast<const PRQINFO6 *>(buf);
        LogPrintf("  pszRemoteComputerName - %s", a.Text(q6->pszRemoteComputerName));
        LogPrintf("  pszRemoteQueueName    - %s", a.Text(q6->pszRemoteQueueName));
    }
}

// PRQINFO8 is read through its own type instead of the shared level-3 view, so its fields need
// their own lines.
void QueueLevel8Lines(const SpoolerAnswer &a, const BYTE *buf) {
    if (!a.Holds(buf, sizeof(PRQINFO8)))
        return;
    const PRQINFO8 *q = reinterpret_cast<const PRQINFO8 *>(buf);
    LogPrintf("Queue info Level 8: name- %s", a.Text(q->pszName));
    LogPrintf("  fsType - %X  fsStatus - %X  flSettings - %lX", static_cast<unsigned>(q->fsType),
              static_cast<unsigned>(q->fsStatus), static_cast<unsigned long>(q->flSettings));
    // These unsigned values are printed as signed: 4294967295 appears as -1, and anything above
    // 2147483647 comes out negative.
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
        // FALSE tells the system that the focus was not moved, so it goes to the default control.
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
        // The upper half of mp1 is the notification code; the control's number in the lower half
        // is not tested. A click on any button control therefore leads to a recount, and other
        // notifications are dropped.
        if (SHORT2FROMMP(mp1) == BN_CLICKED)
            ShowQueueParmNum(hwnd);
        return MRFROMLONG(0);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            SetQueueOk(hwnd);
            // Returning here keeps the message from WinDefDlgProc, whose default for WM_COMMAND is
            // to close the dialog. A failed set depends on this to leave it open.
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

// Returns 1 on every path, so the caller learns nothing from it about success; the outcome is
// found in the log. An unknown action letter makes no spooler call and logs nothing.
int QueueControl(PCSZ pszComputerName, PCSZ pszQueueName, unsigned char action) {
    APIRET rc;
    // Holds the success message until the result is known. Each one must contain exactly one %s,
    // because it is used as the format for the queue name.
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
        // The explained message is for a delete alone. With 'P', for example, the same code falls
        // through and is logged as a bare number.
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
    // The first call is made only to get the size, so any other result is logged and ends the
    // query. A failed allocation further down ends it without a log line of its own.
    if (rc != NERR_BufTooSmall) {
        LogPrintf("SplQueryQueue Err=%ld, cbNeeded=%ld", Rc(rc), L32(cbNeeded));
        return 1;
    }
    ULONG cb = cbNeeded;
    PVOID buf = AllocAnswer(cb);
    if (buf == nullptr)
        return 1;
    rc = SplQueryQueue(pszComputerName, pszQueueName, ulLevelQ, buf, cb, &cbNeeded);
    LogPrintf("SplQueryQueue Err=%ld, cbNeeded=%ld", Rc(rc), L32(cbNeeded));
    // Bounded by cb, the allocated size, since cbNeeded may have been changed by the second call.
    SpoolerAnswer a{static_cast<const BYTE *>(buf), cb};
    const BYTE *p = static_cast<const BYTE *>(buf);
    switch (ulLevelQ) {
    case 3:
    case 4:
    case 6:
    case 7:
        QueueLevel3Lines(a, p, ulLevelQ);
        break;
    case 5:
        // A level-5 answer begins with a single string pointer, not a structure, so the check
        // covers just the size of that pointer.
        if (a.Holds(p, sizeof(PSZ)))
            LogPrintf(" Queue Name - %s", a.Text(*reinterpret_cast<const PSZ *>(p)));
        break;
    case 8:
        QueueLevel8Lines(a, p);
        break;
    // Other levels are still sent to the spooler, but just the result line is logged, as there is
    // no layout to read them with.
    default:
        break;
    }
    FreeAnswer(buf);
    return 1;
}
