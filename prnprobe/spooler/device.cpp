// Printer and driver tests: create a print device, set it whole or one
// parameter at a time, pause, continue, restart or clear it, delete it,
// query it at each level, and query a printer's driver properties and copy
// them to another printer.
#include "shell/helpers.h"
#include "shell/prnprobe.h"
#include "spooler/field_rows.h"
#include "spooler/spooler.h"

#include <cstdio>
#include <cstring>

// Runs the dialogs that create, set, control and delete print devices and that query or copy
// driver properties. Each dialog procedure passes WM_INITDLG to an Init function and the OK button
// to an Ok function, which reads the fields, makes the call and, unless a set fails, closes the
// dialog and publishes the log. Names typed in one dialog are kept in shared globals and offered
// by others; ulIndex selects the variant of the control and driver dialogs. Queries ask for the
// size first, then fetch the answer and print it through a SpoolerAnswer.
char vszTargetComputerName[260] = "";

// A one-parameter device set states the record size; a number is copied
// into a value buffer that holds at least that much.
static_assert(sizeof(PRDINFO3) <= sizeof(ValueBuffer::bytes), "device value buffer");

namespace {

// ---------------------------------------------------------------------------
// Create (dialog 1300).

const ULONG kCreateDeviceLimited[] = {IDE_CRD_COMPUTER, IDE_CRD_PRINTER, IDE_CRD_LOGADDR, IDE_CRD_COMMENT,
                                      IDE_CRD_DRIVERS};
// IDE_CRD_COMPUTER is left out, so the computer field keeps what its template gives it; the
// time-out, driver data and level fields are emptied but get no text limit.
const ULONG kCreateDeviceEmptied[] = {IDE_CRD_PRINTER, IDE_CRD_LOGADDR,    IDE_CRD_COMMENT, IDE_CRD_DRIVERS,
                                      IDE_CRD_TIMEOUT, IDE_CRD_DRIVERDATA, IDE_CRD_LEVEL};

void CreateDeviceInit(HWND hwnd) {
    numlines = 0;
    // The 5 is the length of kCreateDeviceLimited and must change with it.
    LimitFields(hwnd, kCreateDeviceLimited, 5);
    for (ULONG id : kCreateDeviceEmptied)
        WinSetDlgItemText(hwnd, id, "");
}

void CreateDeviceOk(HWND hwnd) {
    // The request record holds pointers into these four buffers, so they must stay valid until
    // SplCreateDevice returns.
    static TextBuffer printerName, logAddr, comment, drivers;
    const LONG cch = NAME_CHARS - 1;
    WinQueryDlgItemText(hwnd, IDE_CRD_COMPUTER, NAME_CHARS, vszComputerName);
    ULONG ulLevel = static_cast<ULONG>(DlgNumber(hwnd, IDE_CRD_LEVEL));
    // Stands as the logged result when no buffer can be had and the call is skipped.
    APIRET rc = ERROR_NOT_ENOUGH_MEMORY;
    PVOID buf = AllocAnswer(1024);
    if (buf != nullptr) {
        PRDINFO3 *req = static_cast<PRDINFO3 *>(buf);
        ReadText(hwnd, IDE_CRD_PRINTER, printerName, cch, req->pszPrinterName);
        ReadText(hwnd, IDE_CRD_LOGADDR, logAddr, cch, req->pszLogAddr);
        ReadText(hwnd, IDE_CRD_COMMENT, comment, cch, req->pszComment);
        ReadText(hwnd, IDE_CRD_DRIVERS, drivers, cch, req->pszDrivers);
        req->usTimeOut = static_cast<USHORT>(DlgNumber(hwnd, IDE_CRD_TIMEOUT));
        // The level goes to the spooler as typed, while the record is laid out as PRDINFO3
        // whatever it is.
        rc = SplCreateDevice(vszComputerName, ulLevel, buf, 1024);
        FreeAnswer(buf);
    }
    LogPrintf("SplCreateDevice Err=%ld, cbNeeded=%ld", Rc(rc), 1024L);
    WinDismissDlg(hwnd, 0);
    LogPublish();
}

// ---------------------------------------------------------------------------
// Set (dialog 800).  The record and its texts persist for the run.

const FieldRow<PRDINFO3> kSetDeviceRows[] = {
    TextRow(IDB_SETD_LOGADDR, IDE_SETD_LOGADDR, PRD_LOGADDR_PARMNUM, &PRDINFO3::pszLogAddr),
    TextRow(IDB_SETD_COMMENT, IDE_SETD_COMMENT, PRD_COMMENT_PARMNUM, &PRDINFO3::pszComment),
    TextRow(IDB_SETD_DRIVERS, IDE_SETD_DRIVERS, PRD_DRIVERS_PARMNUM, &PRDINFO3::pszDrivers),
    NumberRow(IDB_SETD_TIMEOUT, IDE_SETD_TIMEOUT, PRD_TIMEOUT_PARMNUM, &PRDINFO3::usTimeOut),
};

// Filled by SetDeviceOk; its text fields point into prdinfoxTexts and prdPrinterName, which
// therefore live as long as it does.
PRDINFO3 prdinfox;
TextBuffer prdinfoxTexts[sizeof kSetDeviceRows / sizeof kSetDeviceRows[0]];
TextBuffer prdPrinterName;

// Shows the current settings of the device named by vszNameEntry. If the size query, the
// allocation or the level 3 query fails, the fields are left unfilled and the dialog opens all the
// same.
void SetDeviceInit(HWND hwnd) {
    numlines = 0;
    WinSendDlgItemMsg(hwnd, IDE_SETD_COMPUTER, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_CHARS), MPVOID);
    WinSendDlgItemMsg(hwnd, IDE_SETD_NAME, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_CHARS), MPVOID);
    LimitRows(hwnd, kSetDeviceRows);
    ULONG cbNeeded = 0;
    APIRET rc = SplQueryDevice(vszComputerName, vszNameEntry, 3, nullptr, 0, &cbNeeded);
    // With no buffer passed, only the two too-small codes mean that cbNeeded holds a size to go on
    // with.
    if (rc != NERR_BufTooSmall && rc != ERROR_MORE_DATA)
        return;
    // The second call writes cbNeeded again, so the size really allocated is kept apart for the
    // bounds checks.
    ULONG cb = cbNeeded;
    PVOID buf = AllocAnswer(cb);
    if (buf == nullptr)
        return;
    rc = SplQueryDevice(vszComputerName, vszNameEntry, 3, buf, cb, &cbNeeded);
    SpoolerAnswer a{static_cast<const BYTE *>(buf), cb};
    if (rc == NO_ERROR && a.Holds(buf, sizeof(PRDINFO3))) {
        const PRDINFO3 *d = static_cast<const PRDINFO3 *>(buf);
        WinSetDlgItemText(hwnd, IDE_SETD_COMPUTER, vszComputerName);
        WinSetDlgItemText(hwnd, IDE_SETD_NAME, vszNameEntry);
        FillRows(hwnd, a, *d, kSetDeviceRows);
    }
    FreeAnswer(buf);
}

// Runs after every click and counts the ticked rows anew, rather than tracking single changes,
// before the parameter number field is updated.
void SetDeviceControl(HWND hwnd) {
    int cChecked = 0;
    ULONG parmnum = 0;
    CountCheckedRows(hwnd, kSetDeviceRows, cChecked, parmnum);
    ShowCheckedParmNum(hwnd, IDE_SETD_PARMNUM, cChecked, parmnum);
}

void SetDeviceOk(HWND hwnd) {
    const LONG cch = NAME_CHARS - 1;
    ReadRows(hwnd, prdinfox, kSetDeviceRows, prdinfoxTexts, true);
    ULONG parmnum = static_cast<ULONG>(DlgNumber(hwnd, IDE_SETD_PARMNUM));
    ReadText(hwnd, IDE_SETD_NAME, prdPrinterName, cch, prdinfox.pszPrinterName);
    strcpy(vszNameEntry, prdPrinterName);

    // Another level makes no call and ends as a successful set does.
    APIRET rc = NO_ERROR;
    if (ulLevelGlobal == 3) {
        // Parameter number 0 sends the whole record; any other sends one value.
        if (parmnum == 0) {
            rc = SplSetDevice(vszComputerName, vszNameEntry, 3, &prdinfox, sizeof prdinfox, 0);
        } else {
            // v must outlive the SplSetDevice call, since value may point into it; a text value
            // points at the row's own buffer instead. The stated size is that of the whole record
            // in both cases.
            ValueBuffer v;
            PVOID value = nullptr;
            RowValue(prdinfox, kSetDeviceRows, parmnum, v, &value);
            rc = SplSetDevice(vszComputerName, vszNameEntry, 3, value, sizeof(PRDINFO3), parmnum);
        }
    }
    if (rc != NO_ERROR) {
        ShowCodeBox(hwnd, IDS_FUNCTION_FAILED, rc); // the dialog stays open
        return;
    }
    LogPrintf("SplSetDevice was sucessful.");
    WinDismissDlg(hwnd, 0);
    LogPublish();
}

// ---------------------------------------------------------------------------
// Control and delete (dialog 1000).  The last radio button clicked in any
// opening stays chosen.

USHORT RadioIndex = 0;

// ulIndex 200 opens the dialog for control only, with the delete button disabled; 230 for delete
// only, with the radio buttons and OK disabled. Another value leaves all of them as the template
// has them.
void ControlInit(HWND hwnd) {
    numlines = 0;
    WinSendDlgItemMsg(hwnd, IDE_DEVC_NAME, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_CHARS), MPVOID);
    WinSendDlgItemMsg(hwnd, IDE_DEVC_COMPUTER, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_CHARS), MPVOID);
    WinSetDlgItemText(hwnd, IDE_DEVC_NAME, vszPrntDevName);
    WinSetDlgItemText(hwnd, IDE_DEVC_COMPUTER, vszComputerName);
    if (ulIndex == 200) {
        WinEnableWindow(WinWindowFromID(hwnd, IDB_DEVC_DELETE), FALSE);
    } else if (ulIndex == 230) {
        // Relies on the radio ids being consecutive from IDR_DEVC_DELETE to IDR_DEVC_RESTART;
        // DevControlDelDlgProc tests the same range.
        for (ULONG id = IDR_DEVC_DELETE; id <= IDR_DEVC_RESTART; ++id)
            WinEnableWindow(WinWindowFromID(hwnd, id), FALSE);
        WinEnableWindow(WinWindowFromID(hwnd, DID_OK), FALSE);
    }
}

void ControlRead(HWND hwnd) {
    WinQueryDlgItemText(hwnd, IDE_DEVC_COMPUTER, NAME_CHARS, vszComputerName);
    WinQueryDlgItemText(hwnd, IDE_DEVC_NAME, NAME_CHARS, vszPrntDevName);
}

// Acts on RadioIndex, not on the buttons' state. Until a radio button has been clicked it is 0, so
// nothing is called, yet the dialog closes.
void ControlOk(HWND hwnd) {
    ControlRead(hwnd);
    switch (RadioIndex) {
    case IDR_DEVC_DELETE:
        DevControlDel(vszComputerName, vszPrntDevName, 'D');
        break;
    case IDR_DEVC_PAUSE:
        DevControlDel(vszComputerName, vszPrntDevName, 'P');
        break;
    case IDR_DEVC_CONT:
        DevControlDel(vszComputerName, vszPrntDevName, 'C');
        break;
    case IDR_DEVC_RESTART:
        DevControlDel(vszComputerName, vszPrntDevName, 'R');
        break;
    default:
        break;
    }
    WinDismissDlg(hwnd, 0);
    LogPublish();
}

// The push button's own path: it ignores RadioIndex and uses action 'X', which reaches
// SplDeleteDevice, while the radio button's 'D' sends PRD_DELETE through SplControlDevice.
void ControlDelete(HWND hwnd) {
    ControlRead(hwnd);
    DevControlDel(vszComputerName, vszPrntDevName, 'X');
    WinDismissDlg(hwnd, 0);
    LogPublish();
}

// ---------------------------------------------------------------------------
// Query and set driver (dialog 1500).

const ULONG kDriverLimited[] = {IDE_DRV_COMPUTER, IDE_DRV_DRIVER, IDE_DRV_SOURCE, IDE_DRV_TRG_COMPUTER,
                                IDE_DRV_TRG_PRINTER};

// ulIndex 271 is the plain query, so the target fields are disabled; 291 also copies to a target,
// whose last used computer name is offered again.
void DriverInit(HWND hwnd) {
    LimitFields(hwnd, kDriverLimited, 5);
    WinSetDlgItemText(hwnd, IDE_DRV_COMPUTER, vszComputerName);
    WinSetDlgItemText(hwnd, IDE_DRV_DRIVER, vszDriverName);
    WinSetDlgItemText(hwnd, IDE_DRV_SOURCE, vszPrntDevName);
    ulLevelGlobal = 2;
    WinSetDlgItemText(hwnd, IDE_DRV_LEVEL, "2");
    if (ulIndex == 271) {
        static const ULONG kTargets[] = {IDT_DRV_TRG_COMPUTER, IDE_DRV_TRG_COMPUTER, IDT_DRV_TRG_PRINTER,
                                         IDE_DRV_TRG_PRINTER};
        for (ULONG id : kTargets)
            WinEnableWindow(WinWindowFromID(hwnd, id), FALSE);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, IDE_DRV_DRIVER));
    } else if (ulIndex == 291) {
        WinSetDlgItemText(hwnd, IDE_DRV_TRG_COMPUTER, vszTargetComputerName);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, IDE_DRV_TRG_PRINTER));
    }
    numlines = 0;
}

// Reads the target fields in either variant, but only ulIndex 291 gives action 2, which uses them;
// any other gives 1, a query alone. The target printer's name is a local buffer, as it is needed
// only until QuerySetDriver returns.
void DriverOk(HWND hwnd) {
    char szTargetPrinterName[NAME_CHARS];
    WinQueryDlgItemText(hwnd, IDE_DRV_COMPUTER, NAME_CHARS, vszComputerName);
    WinQueryDlgItemText(hwnd, IDE_DRV_DRIVER, NAME_CHARS, vszDriverName);
    WinQueryDlgItemText(hwnd, IDE_DRV_SOURCE, NAME_CHARS, vszPrntDevName);
    WinQueryDlgItemText(hwnd, IDE_DRV_TRG_COMPUTER, sizeof vszTargetComputerName, vszTargetComputerName);
    WinQueryDlgItemText(hwnd, IDE_DRV_TRG_PRINTER, sizeof szTargetPrinterName, szTargetPrinterName);
    ulLevelGlobal = static_cast<ULONG>(DlgNumber(hwnd, IDE_DRV_LEVEL));
    QuerySetDriver(vszComputerName, vszDriverName, vszPrntDevName, vszTargetComputerName, szTargetPrinterName,
                   ulLevelGlobal, ulIndex == 291 ? 2 : 1);
    WinDismissDlg(hwnd, 0);
    LogPublish();
}

// The properties follow the PRDRIVINFO2 record directly as an array. The caller must have made
// sure that d lies whole inside the answer, since its count is read and the array is placed by d +
// 1.
void DriverProps(const SpoolerAnswer &a, const PRDRIVINFO2 *d) {
    const BYTE *first = reinterpret_cast<const BYTE *>(d + 1);
    // cDriverProps is the spooler's claim; Fit cuts it to the records that lie within the answer
    // from this offset on.
    ULONG n = a.Fit(static_cast<size_t>(first - a.base), sizeof(DRIVPROPS), d->cDriverProps);
    const DRIVPROPS *props = reinterpret_cast<const DRIVPROPS *>(first);
    for (ULONG i = 0; i < n; ++i) {
        const DRIVPROPS &p = props[i];
        LogPrintf("KeyName        = %s", a.Text(p.pszKeyName));
        LogPrintf("Count of bytes = %ld", L32(p.cbBuf));
        // The bytes as text up to the first zero, never past cbBuf.
        if (p.pBuf == nullptr) {
            LogPrintf("Buffer        = %s", "(Null)");
        } else if (!a.Holds(p.pBuf, p.cbBuf)) {
            LogPrintf("Buffer        = %s", "(Bad pointer)");
        } else {
            const char *bytes = static_cast<const char *>(p.pBuf);
            // With cbBuf 8 and a zero at offset 3, three bytes are printed; without a zero, all
            // eight.
            LogPrintf("Buffer        = %.*s", static_cast<int>(strnlen(bytes, p.cbBuf)), bytes);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------

MRESULT EXPENTRY SplCreateDeviceDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        CreateDeviceInit(hwnd);
        // FALSE leaves the initial focus to the dialog manager.
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            CreateDeviceOk(hwnd);
            return MRFROMLONG(0);
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return MRFROMLONG(0);
        }
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY SplSetDeviceDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        SetDeviceInit(hwnd);
        return MRFROMLONG(FALSE);
    case WM_CONTROL:
        // Only clicks count; entry fields send WM_CONTROL too, for instance while their text
        // changes.
        if (SHORT2FROMMP(mp1) == BN_CLICKED)
            SetDeviceControl(hwnd);
        return MRFROMLONG(0);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            SetDeviceOk(hwnd);
            // Returning here matters after a failed set: the default procedure closes a dialog on
            // WM_COMMAND, and this one has to stay open.
            return MRFROMLONG(0);
        case DID_CANCEL:
            // 1 tells a cancelled dialog from a successful set, which ends with 0.
            WinDismissDlg(hwnd, 1);
            return MRFROMLONG(0);
        }
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY DevControlDelDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        ControlInit(hwnd);
        return MRFROMLONG(FALSE);
    case WM_CONTROL: {
        USHORT id = SHORT1FROMMP(mp1);
        if (SHORT2FROMMP(mp1) == BN_CLICKED && id >= IDR_DEVC_DELETE && id <= IDR_DEVC_RESTART)
            RadioIndex = id;
        return MRFROMLONG(0);
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            ControlOk(hwnd);
            return MRFROMLONG(0);
        case IDB_DEVC_DELETE:
            ControlDelete(hwnd);
            return MRFROMLONG(0);
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return MRFROMLONG(0);
        }
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY SplQuerySetDriverDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        DriverInit(hwnd);
        // TRUE tells the dialog manager that the focus has been set, as DriverInit does for 271
        // and 291, so it doesn't move it to the default field.
        return MRFROMLONG(TRUE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            DriverOk(hwnd);
            return MRFROMLONG(0);
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return MRFROMLONG(0);
        }
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Carries out one action letter and logs the outcome. The result is 1 in all cases, so failure
// shows only in the log; an unknown letter returns before anything is called or logged.
int DevControlDel(PCSZ pszComputerName, PCSZ pszPrintDeviceName, unsigned char action) {
    APIRET rc;
    bool del = action == 'X';
    switch (action) {
    case 'D':
        rc = SplControlDevice(pszComputerName, pszPrintDeviceName, PRD_DELETE);
        break;
    case 'P':
        rc = SplControlDevice(pszComputerName, pszPrintDeviceName, PRD_PAUSE);
        break;
    case 'C':
        rc = SplControlDevice(pszComputerName, pszPrintDeviceName, PRD_CONT);
        break;
    case 'R':
        rc = SplControlDevice(pszComputerName, pszPrintDeviceName, PRD_RESTART);
        break;
    case 'X':
        rc = SplDeleteDevice(pszComputerName, pszPrintDeviceName);
        break;
    default:
        return 1;
    }
    if (rc == NO_ERROR) {
        if (del)
            LogPrintf("Print Device %s was deleted.", pszPrintDeviceName ? pszPrintDeviceName : "(Null)");
        else
            LogPrintf("The print job operation was performed.");
    } else if (rc == NERR_DestNotFound) {
        LogPrintf("Destination does not exist.");
    } else if (rc == NERR_DestIdle && !del) {
        // Idle has its own text only for the control actions; the same code from a delete ends in
        // the plain Errorcode line.
        LogPrintf("This print device is idle - can't do control ops.");
    } else if (rc == NERR_DestInvalidOp && del) {
        LogPrintf("The operation can't be performed on the print device.");
    } else if (rc == NERR_SpoolerNotRunning) {
        LogPrintf("The Spooler is not running.");
    } else {
        LogPrintf("Errorcode  =  %ld", Rc(rc));
    }
    return 1;
}

// Queries twice, first for the size, then for the data, and prints levels 0, 2 and 3; for another
// level only the code and size are logged.
int QueryDevice(PCSZ pszComputerName, PCSZ pszPrintDeviceName, ULONG ulLevelD) {
    ULONG cbNeeded = 0;
    APIRET rc = SplQueryDevice(pszComputerName, pszPrintDeviceName, ulLevelD, nullptr, 0, &cbNeeded);
    if (rc != NERR_BufTooSmall && rc != ERROR_MORE_DATA) {
        LogPrintf("SplQueryDevice Err=%ld, cbNeeded=%ld", Rc(rc), L32(cbNeeded));
        return 1;
    }
    // cb stays the allocated size and bounds the reads below, while cbNeeded may come back larger
    // if the device's data grew between the calls.
    ULONG cb = cbNeeded;
    PVOID buf = AllocAnswer(cb);
    if (buf == nullptr)
        return 1;
    rc = SplQueryDevice(pszComputerName, pszPrintDeviceName, ulLevelD, buf, cb, &cbNeeded);
    LogPrintf("SplQueryDevice Err=%ld, cbNeeded=%ld", Rc(rc), L32(cbNeeded));
    SpoolerAnswer a{static_cast<const BYTE *>(buf), cb};
    switch (ulLevelD) {
    case 0: // the printer name itself
        // The name may fill the buffer with no NUL, so NameChars gives the length to print.
        LogPrintf("Name is %.*s", a.NameChars(buf, cb), static_cast<const char *>(buf));
        break;
    case 2: // a pointer to the name
        if (a.Holds(buf, sizeof(PSZ)))
            LogPrintf("Name is %s", a.Text(*static_cast<const PSZ *>(buf)));
        break;
    case 3:
        if (a.Holds(buf, sizeof(PRDINFO3))) {
            const PRDINFO3 *d = static_cast<const PRDINFO3 *>(buf);
            LogPrintf("Print Device info: name - %s", a.Text(d->pszPrinterName));
            LogPrintf("User Name      = %s", a.Text(d->pszUserName));
            LogPrintf("Logical Address= %s", a.Text(d->pszLogAddr));
            LogPrintf("Job ID         = %d", d->uJobId);
            LogPrintf("Status         = %d", d->fsStatus);
            LogPrintf("Status Comment = %s", a.Text(d->pszStatus));
            LogPrintf("Comment        = %s", a.Text(d->pszComment));
            LogPrintf("Drivers        = %s", a.Text(d->pszDrivers));
            LogPrintf("Time           = %d", d->time);
            LogPrintf("Time Out       = %d", d->usTimeOut);
        }
        break;
    default:
        break;
    }
    FreeAnswer(buf);
    return 1;
}

int QuerySetDriver(PCSZ pszComputerName, PCSZ pszDriverName, PCSZ pszPrinterName, PCSZ pszTargetComputerName,
                   PCSZ pszTargetPrinterName, ULONG ulLevel, ULONG ulAction) {
    ULONG cbNeeded = 0;
    // Stays null when the size query ends with another code or the allocation fails; then the set
    // is skipped and FreeAnswer has nothing to free.
    PVOID buf = nullptr;
    ULONG cb = 0;
    APIRET rc = SplQueryDriver(pszComputerName, pszDriverName, pszPrinterName, ulLevel, nullptr, 0, &cbNeeded);
    if (rc != NERR_BufTooSmall && rc != ERROR_MORE_DATA) {
        LogPrintf("SplQueryDriver rc=%ld, cbNeeded=%ld", Rc(rc), L32(cbNeeded));
    } else {
        // The spooler may say the buffer is too small without naming a size; 4096 bytes are tried
        // then.
        cb = cbNeeded ? cbNeeded : 4096;
        buf = AllocAnswer(cb);
        if (buf != nullptr) {
            rc = SplQueryDriver(pszComputerName, pszDriverName, pszPrinterName, ulLevel, buf, cb, &cbNeeded);
            SpoolerAnswer a{static_cast<const BYTE *>(buf), cb};
            if (rc == NO_ERROR) {
                LogPrintf("SplQueryDriver rc=%ld, cbNeeded=%ld", Rc(rc), L32(cbNeeded));
                if (a.Holds(buf, sizeof(PRDRIVINFO2))) {
                    const PRDRIVINFO2 *d = static_cast<const PRDRIVINFO2 *>(buf);
                    LogPrintf("Printer Name   = %s", a.Text(d->pszPrinterName));
                    LogPrintf("Driver Name    = %s", a.Text(d->pszDriverName));
                    LogPrintf("Flags          = %d", d->usFlags);
                    LogPrintf("DrivProps count= %d", d->cDriverProps);
                    DriverProps(a, d);
                }
            }
        }
    }
    if (ulAction == 2 && buf != nullptr) {
        rc = SplSetDriver(pszTargetComputerName, pszDriverName, pszTargetPrinterName, ulLevel, buf, cb, 0);
        LogPrintf("/nSplSetDriver rc=%ld, Target Printer Name=%s", Rc(rc),
                  pszTargetPrinterName ? pszTargetPrinterName : "(Null)");
    }
    FreeAnswer(buf);
    return 1;
}
