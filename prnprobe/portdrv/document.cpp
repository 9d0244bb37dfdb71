// The port driver's document path: open a port, write, start a page,
// abort a document, reset the abort, close.  Each test binds its entry
// point, calls it with the handle in hDrvFile and shows the outcome.
#include "portdrv/portdrv.h"
#include "portdrv/portdrv_ids.h"

#include <cstdlib>
#include <cstring>

namespace {

// One explanation line per code a test distinguishes.
struct RcText {
    // Compared for equality from the top, so the first row with a code wins. NO_ERROR has no row;
    // callers test for success before searching.
    ULONG rc;
    const char *pszLine;
};

// RunOpen also uses this table when its own allocation fails, so the ERROR_NOT_ENOUGH_MEMORY row
// serves a case in which the driver was not called.
const RcText kOpenRcs[] = {
    {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED (Not authorized to open printer port).\n"},
    {ERROR_NOT_ENOUGH_MEMORY, "ERROR_NOT_ENOUGH_MEMORY (Not enough memory to satisfy request).\n"},
    {ERROR_WRITE_FAULT, "ERROR_WRITE_FAULT) (Failure attempting to write to device)\n"},
    {ERROR_INVALID_PARAMETER,
     "ERROR_INVALID_PARAMETER (An invalid parameter was specified, most likely an invalid pointer was passed to "
     "PrtOpen).\n"},
    {ERROR_DEVICE_IN_USE, "ERROR_DEVICE_IN_USE (Device in use by another application).\n"},
    {ERROR_VC_DISCONNECTED, "ERROR_VC_DISCONNECTED (Unable to connect to the remote printer)\n"},
};

const RcText kCloseRcs[] = {
    {ERROR_INVALID_HANDLE,
     "ERROR_INVALID_HANDLE (Invalid handle given. For all error codes except this, the SplPdClose must be "
     "reissued).\n"},
    {ERROR_WRITE_FAULT, "ERROR_WRITE_FAULT (Failure attempting to write buffered data to the device, or the END_JOB "
                        "bracket failed to be transmitted to the printer)\n"},
};

const RcText kAbortRcs[] = {
    {ERROR_INVALID_HANDLE, "ERROR_INVALID_HANDLE (Invalid handle given).\n"},
    {ERROR_WRITE_FAULT, "ERROR_WRITE_FAULT (Failure attempting to write reset sequence to the device).\n"},
};

// Shared by the reset-abort and new-page tests, for which an invalid handle is the one code
// explained.
const RcText kHandleRcs[] = {
    {ERROR_INVALID_HANDLE, "ERROR_INVALID_HANDLE (Invalid handle given).\n"},
};

const RcText kWriteRcs[] = {
    {ERROR_INVALID_HANDLE, "ERROR_INVALID_HANDLE (Invalid handle given).\n"},
    {ERROR_OUT_OF_PAPER, "ERROR_OUT_OF_PAPER ( The printer is out of paper ).\n"},
    {ERROR_WRITE_FAULT, "ERROR_WRITE_FAULT ( Failure attempting to write to the device, Specific error alerts "
                        "should be sent to the spooler to define the problem ).\n"},
    {ERROR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER ( Invalid buffer given ).\n"},
};

// The table's length comes from its array type, so rows can be added without touching a count. A
// code without a row gets the fallback line: 2 in a table that lacks it prints rc=2{INVALID RETURN
// CODE}.
template <size_t N> void Explain(PPDTEXT pText, const RcText (&table)[N], ULONG rc) {
    for (const RcText &row : table)
        if (row.rc == rc) {
            // The line goes through "%s" so that a percent sign in a table text would not be taken
            // as a format.
            PdTextAppend(pText, "%s", row.pszLine);
            return;
        }
    PdTextAppend(pText, "rc=%ld{INVALID RETURN CODE}\n", PdLong(rc));
}

// ---------------------------------------------------------------------------
// Open.

// The write test's data: 21 characters, the terminator not sent.
const char kWriteData[] = "012345678901234567890";
constexpr ULONG kWriteDataBytes = sizeof kWriteData - 1;
// Changing the text to another length stops the build here instead of silently changing what is
// sent.
static_assert(kWriteDataBytes == 21, "the write test sends 21 bytes");

// The fields of dialog 8500 with the place each is read into: the port
// and the path go to the shared buffers, the numbers and names to the
// open record.
enum class OpenKind { SharedText, Number, Name };
// The kind decides which one of the three pointers is used; the other two are null in each row. A
// row whose kind and pointer disagree would make InitOpen or RunOpen go through a null pointer.
struct OpenField {
    long id;
    OpenKind kind;
    char *pszShared;                    // SharedText: the shared buffer shown and read
    ULONG PRTOPENSTRUCT0::*pulMember;   // Number: the record member read into
    PSZ PRTOPENSTRUCT0::*pszMember;     // Name: the record member pointing at the text
};

// InitOpen and RunOpen both walk this table, so a row added here is filled and read without
// further code. The order of the Name rows decides which slot of szNames each text gets: user name
// 0, form name 1, driver name 2, interpreter 3.
const OpenField kOpenFields[] = {
    {DID_PDOPEN_PORTNAME, OpenKind::SharedText, vszPortName, nullptr, nullptr},
    {DID_PDOPEN_DLLPATH, OpenKind::SharedText, vszDllPath, nullptr, nullptr},
    {DID_PDOPEN_VERSION, OpenKind::Number, nullptr, &PRTOPENSTRUCT0::ulVersion, nullptr},
    {DID_PDOPEN_JOBID, OpenKind::Number, nullptr, &PRTOPENSTRUCT0::ulSpoolerJobID, nullptr},
    {DID_PDOPEN_USERNAME, OpenKind::Name, nullptr, nullptr, &PRTOPENSTRUCT0::pszUserName},
    {DID_PDOPEN_FORMNAME, OpenKind::Name, nullptr, nullptr, &PRTOPENSTRUCT0::pszFormName},
    {DID_PDOPEN_DRIVERNAME, OpenKind::Name, nullptr, nullptr, &PRTOPENSTRUCT0::pszDriverName},
    {DID_PDOPEN_INTERPRETER, OpenKind::Name, nullptr, nullptr, &PRTOPENSTRUCT0::pszInterpreter},
    {DID_PDOPEN_LOGICALUNIT, OpenKind::Number, nullptr, &PRTOPENSTRUCT0::ulLogicalUnit, nullptr},
    {DID_PDOPEN_STARTPAGE, OpenKind::Number, nullptr, &PRTOPENSTRUCT0::ulStartPage, nullptr},
    {DID_PDOPEN_ENDPAGE, OpenKind::Number, nullptr, &PRTOPENSTRUCT0::ulEndPage, nullptr},
};
// Must match the number of Name rows above. RunOpen does not check its slot index, so a fifth Name
// row without a larger count would write past szNames.
constexpr ULONG kOpenNames = 4;

// The open record with its four texts in one block.  The driver may keep
// the pointer, so the block of an open lives until the next open.
struct OpenBlock {
    // Its name members point into szNames of the same block, so a copy of the block would still
    // point at the texts of the original.
    PRTOPENSTRUCT0 os;
    char szNames[kOpenNames][PD_FIELD_CHARS];
};
// Owns the block of the latest open that got as far as calling the driver; null before that.
OpenBlock *g_pLastOpen = nullptr;

// The port and path show what the shared buffers hold now, while numbers start at 0 and names
// empty each time the dialog opens.
void InitOpen(HWND hwnd) {
    for (const OpenField &f : kOpenFields) {
        switch (f.kind) {
        case OpenKind::SharedText:
            WinSetDlgItemText(hwnd, f.id, f.pszShared);
            break;
        case OpenKind::Number:
            PdShowNumber(hwnd, f.id, 0);
            break;
        case OpenKind::Name:
            WinSetDlgItemText(hwnd, f.id, "");
            break;
        }
    }
}

// Collects the fields into a fresh block, binds SPLPDOPEN, then calls it. Ownership of the block
// passes to g_pLastOpen only once the entry point is known; before that, each early return has to
// free it or not have it yet.
void RunOpen(HWND hwnd) {
    char szText[PD_TEXT_CHARS];
    PDTEXT text;
    PdTextInit(&text, szText, sizeof szText);

    // Zeroed memory means that a record member without a row in kOpenFields reaches the driver as
    // 0 or null.
    OpenBlock *pBlock = static_cast<OpenBlock *>(calloc(1, sizeof(OpenBlock)));
    // Tested before a field is read, so the shared port and path keep their old contents on this
    // path.
    if (pBlock == nullptr) {
        PdTextAppend(&text, "CALL UNSUCCESSFULL\n");
        PdTextAppend(&text, "SplPdOpen rc = %ld\n", PdLong(ERROR_NOT_ENOUGH_MEMORY));
        Explain(&text, kOpenRcs, ERROR_NOT_ENOUGH_MEMORY);
        PdShowText(&text, "SplPdOpen results");
        return;
    }
    ULONG iName = 0;
    for (const OpenField &f : kOpenFields) {
        switch (f.kind) {
        case OpenKind::SharedText:
            // Written straight into the shared buffer, so the new text stays for later dialogs
            // even if the binding or the open fails. The buffer must hold PD_FIELD_CHARS
            // characters.
            PdReadText(hwnd, f.id, PD_FIELD_CHARS, f.pszShared);
            break;
        case OpenKind::Number:
            // A typed -1 is stored as 4294967295, the same 32 bits.
            pBlock->os.*f.pulMember = static_cast<ULONG>(PdReadNumber(hwnd, f.id));
            break;
        case OpenKind::Name:
            PdReadText(hwnd, f.id, PD_FIELD_CHARS, pBlock->szNames[iName]);
            // The record gets the address of the slot, not a copy of the text, which is why the
            // block must outlive the call. An empty field gives a pointer to an empty string, not
            // null.
            pBlock->os.*f.pszMember = pBlock->szNames[iName];
            ++iName;
            break;
        }
    }

    PdBind(&text, PD_LOAD_OPEN, vszDllPath, "SPLPDOPEN", pfnSplPdOpen);
    if (pfnSplPdOpen == nullptr) {
        // The driver has not seen this block, so it can go at once; g_pLastOpen still holds the
        // previous one.
        free(pBlock);
        return;
    }
    // The earlier block is released only now that a new open will really be made. On the first
    // open this frees null, which does nothing.
    free(g_pLastOpen);
    g_pLastOpen = pBlock;

    ULONG flDevice = 0;
    // The driver writes the handle straight into the shared hDrvFile, from where the other
    // document tests take it.
    ULONG rc = pfnSplPdOpen(vszPortName, &hDrvFile, &flDevice, &pBlock->os);
    if (rc == NO_ERROR) {
        // The text is not restarted, so lines left by a binding step that failed without stopping
        // the test stand ahead of the result.
        PdTextAppend(&text, "SplPdOpen CALL SUCCESSFULL\n");
        PdTextAppend(&text, "pszPortName = %s\n", vszPortName);
        PdTextAppend(&text, "phDevice = %ld\n", static_cast<long>(hDrvFile));
        PdTextAppend(&text, "DeviceFlags = %ld\n", PdLong(flDevice));
    } else {
        PdTextAppend(&text, "CALL UNSUCCESSFULL\n");
        PdTextAppend(&text, "SplPdOpen rc = %ld\n", PdLong(rc));
        Explain(&text, kOpenRcs, rc);
    }
    PdShowText(&text, "SplPdOpen results");
}

// ---------------------------------------------------------------------------
// The handle tests: one dialog shape each (hDevice and DllPath fields,
// some with more), one entry point called with hDrvFile.

void InitHandleFields(HWND hwnd, long idHandle, long idPath) {
    // Shows the current shared handle, so after a successful open the next dialog already offers
    // it.
    PdShowNumber(hwnd, idHandle, static_cast<long>(hDrvFile));
    WinSetDlgItemText(hwnd, idPath, vszDllPath);
}

// Reads the path and (unless the dialog only shows it) the handle back.
void ReadHandleFields(HWND hwnd, long idHandle, long idPath, BOOL fReadHandle) {
    // The number read replaces the shared handle before the binding is tried, so an edited value
    // stays for the following dialogs even when the entry point is not found.
    if (fReadHandle)
        hDrvFile = static_cast<HFILE>(PdReadNumber(hwnd, idHandle));
    PdReadText(hwnd, idPath, PD_FIELD_CHARS, vszDllPath);
}

// Composes the text without showing it, so a caller can append lines of its own before PdShowText.
// The table comes as pointer and count; cRcs must be its number of rows.
void ShowHandleResult(PPDTEXT pText, ULONG rc, PCSZ pszSuccess, const RcText *pRcs, size_t cRcs) {
    // Discards what the binding wrote. Callers therefore append their extra lines after this call,
    // not before it.
    PdTextRestart(pText);
    if (rc == NO_ERROR) {
        PdTextAppend(pText, "%s", pszSuccess);
        PdTextAppend(pText, "hDevice = %ld\n", static_cast<long>(hDrvFile));
    } else {
        PdTextAppend(pText, "CALL UNSUCCESSFULL\n");
        // Declared outside the loop because its end value is tested below: i equal to cRcs means
        // that no row matched.
        size_t i = 0;
        for (; i < cRcs; ++i)
            if (pRcs[i].rc == rc) {
                PdTextAppend(pText, "%s", pRcs[i].pszLine);
                break;
            }
        if (i == cRcs)
            PdTextAppend(pText, "rc=%ld{INVALID RETURN CODE}\n", PdLong(rc));
    }
}

// The handle field is display only here: FALSE leaves hDrvFile alone, and the shared handle is
// closed whatever the field says. The variable keeps its number after the close.
void RunClose(HWND hwnd) {
    char szText[PD_TEXT_CHARS];
    PDTEXT text;
    PdTextInit(&text, szText, sizeof szText);
    ReadHandleFields(hwnd, DID_PDCLOSE_HDEVICE, DID_PDCLOSE_DLLPATH, FALSE);
    PdBind(&text, PD_LOAD_BOXED, vszDllPath, "SPLPDCLOSE", pfnSplPdClose);
    // Nothing more to show: PdBindEntry has already put up a box for the failed lookup. PdDialog
    // still ends the dialog after this return.
    if (pfnSplPdClose == nullptr)
        return;
    ULONG rc = pfnSplPdClose(hDrvFile);
    ShowHandleResult(&text, rc, "SplPdClose CALL SUCCESSFULL\n", kCloseRcs,
                     sizeof kCloseRcs / sizeof kCloseRcs[0]);
    PdShowText(&text, "SplPdClose results");
}

// Passes a null data pointer together with the byte count and flags typed in the dialog, so a
// count other than 0 goes out with no data behind it.
void RunAbortDoc(HWND hwnd) {
    char szText[PD_TEXT_CHARS];
    PDTEXT text;
    PdTextInit(&text, szText, sizeof szText);
    ReadHandleFields(hwnd, DID_PDABORT_HDEVICE, DID_PDABORT_DLLPATH, TRUE);
    ULONG cbData = static_cast<ULONG>(PdReadNumber(hwnd, DID_PDABORT_CBDATA));
    ULONG ulFlags = static_cast<ULONG>(PdReadNumber(hwnd, DID_PDABORT_FLAGS));
    PdBind(&text, PD_LOAD_BOXED, vszDllPath, "SPLPDABORTDOC", pfnSplPdAbortDoc);
    if (pfnSplPdAbortDoc == nullptr)
        return;
    ULONG rc = pfnSplPdAbortDoc(hDrvFile, nullptr, cbData, ulFlags);
    ShowHandleResult(&text, rc, "SplPdAbortDoc CALL SUCCESSFULL\n", kAbortRcs,
                     sizeof kAbortRcs / sizeof kAbortRcs[0]);
    // Echoed only on success, and after ShowHandleResult because that call restarts the text.
    if (rc == NO_ERROR) {
        PdTextAppend(&text, "cbData = %ld\n", PdLong(cbData));
        PdTextAppend(&text, "ulFlags = %ld\n", PdLong(ulFlags));
    }
    PdShowText(&text, "SplPdAbortDoc results");
}

// Takes the handle from the dialog and needs nothing else; its failures are explained from
// kHandleRcs.
void RunResetAbort(HWND hwnd) {
    char szText[PD_TEXT_CHARS];
    PDTEXT text;
    PdTextInit(&text, szText, sizeof szText);
    ReadHandleFields(hwnd, DID_PDRESET_HDEVICE, DID_PDRESET_DLLPATH, TRUE);
    PdBind(&text, PD_LOAD_BOXED, vszDllPath, "SPLPDRESETABORT", pfnSplPdResetAbort);
    if (pfnSplPdResetAbort == nullptr)
        return;
    ULONG rc = pfnSplPdResetAbort(hDrvFile);
    ShowHandleResult(&text, rc, "SplPdResetAbort CALL SUCCESSFULL\n", kHandleRcs,
                     sizeof kHandleRcs / sizeof kHandleRcs[0]);
    PdShowText(&text, "SplPdResetAbort results");
}

void RunWrite(HWND hwnd) {
    char szText[PD_TEXT_CHARS];
    PDTEXT text;
    PdTextInit(&text, szText, sizeof szText);
    ReadHandleFields(hwnd, DID_PDWRITE_HDEVICE, DID_PDWRITE_DLLPATH, TRUE);
    PdBind(&text, PD_LOAD_BOXED, vszDllPath, "SPLPDWRITE", pfnSplPdWrite);
    if (pfnSplPdWrite == nullptr)
        return;
    // The driver gets a local, writable copy, so the constant itself is not handed out. The copy
    // is 22 bytes with the terminator, of which 21 are sent.
    char data[sizeof kWriteData];
    memcpy(data, kWriteData, sizeof data);
    ULONG cbWritten = 0;
    ULONG rc = pfnSplPdWrite(hDrvFile, data, kWriteDataBytes, &cbWritten);
    ShowHandleResult(&text, rc, "SplPdWrite CALL SUCCESSFULL\n", kWriteRcs,
                     sizeof kWriteRcs / sizeof kWriteRcs[0]);
    PdShowText(&text, "SplPdWrite results");
}

void RunNewPage(HWND hwnd) {
    // The page number is always 2; the dialog's field is neither filled nor read.
    constexpr ULONG kPageNumber = 2;
    char szText[PD_TEXT_CHARS];
    PDTEXT text;
    PdTextInit(&text, szText, sizeof szText);
    ReadHandleFields(hwnd, DID_PDNEWPAGE_HDEVICE, DID_PDNEWPAGE_DLLPATH, TRUE);
    // The path just read counts only if no earlier test has loaded the module.
    PdBind(&text, PD_LOAD_BOXED, vszDllPath, "SPLPDNEWPAGE", pfnSplPdNewPage);
    if (pfnSplPdNewPage == nullptr)
        return;
    ULONG rc = pfnSplPdNewPage(hDrvFile, kPageNumber);
    ShowHandleResult(&text, rc, "SplPdNewPage CALL SUCCESSFULL\n", kHandleRcs,
                     sizeof kHandleRcs / sizeof kHandleRcs[0]);
    // The page number line goes behind the handle line and is left out when the call failed.
    if (rc == NO_ERROR)
        PdTextAppend(&text, "ulPageNumber = %ld\n", PdLong(kPageNumber));
    PdShowText(&text, "SplPdNewPage results");
}

} // namespace

// The init and run functions are passed as plain pointers and get nothing but the window, so
// whatever the two share has to live in the globals.
MRESULT EXPENTRY SplPdOpen_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return PdDialog(hwnd, msg, mp1, mp2, DID_PDOPEN_OK, InitOpen, RunOpen);
}

// The lambda captures nothing, which lets it convert to the plain function pointer PdDialog takes;
// a capture would not compile.
MRESULT EXPENTRY SplPdClose_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return PdDialog(
        hwnd, msg, mp1, mp2, DID_PDCLOSE_OK,
        [](HWND h) { InitHandleFields(h, DID_PDCLOSE_HDEVICE, DID_PDCLOSE_DLLPATH); }, RunClose);
}

MRESULT EXPENTRY SplPdAbortDoc_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return PdDialog(
        hwnd, msg, mp1, mp2, DID_PDABORT_OK,
        [](HWND h) {
            InitHandleFields(h, DID_PDABORT_HDEVICE, DID_PDABORT_DLLPATH);
            // Always byte count 0 and flags 1 at the start.
            PdShowNumber(h, DID_PDABORT_CBDATA, 0);
            // These starting values are only an offer: RunAbortDoc reads both fields back on OK.
            PdShowNumber(h, DID_PDABORT_FLAGS, 1);
        },
        RunAbortDoc);
}

MRESULT EXPENTRY SplPdResetAbort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return PdDialog(
        hwnd, msg, mp1, mp2, DID_PDRESET_OK,
        [](HWND h) { InitHandleFields(h, DID_PDRESET_HDEVICE, DID_PDRESET_DLLPATH); }, RunResetAbort);
}

// The dialog gives only the handle and the path; the data written is fixed in RunWrite.
MRESULT EXPENTRY SplPdWrite_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return PdDialog(
        hwnd, msg, mp1, mp2, DID_PDWRITE_OK,
        [](HWND h) { InitHandleFields(h, DID_PDWRITE_HDEVICE, DID_PDWRITE_DLLPATH); }, RunWrite);
}

MRESULT EXPENTRY SplPdNewPage_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return PdDialog(
        hwnd, msg, mp1, mp2, DID_PDNEWPAGE_OK,
        [](HWND h) { InitHandleFields(h, DID_PDNEWPAGE_HDEVICE, DID_PDNEWPAGE_DLLPATH); }, RunNewPage);
}
