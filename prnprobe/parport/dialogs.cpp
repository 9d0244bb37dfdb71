// The parallel-port dialogs: the carried-over values, the three choice
// lists with their dialog, and the nine command dialogs.
//
// Every command dialog is described by a table of field rows (control,
// kind, the value it shows and keeps, limit): the rows fill the dialog on
// WM_INITDLG and are read back on OK; the command's own function then
// builds the request record from what was read and its worker is started.
#include "parport/parport.h"

#include <cstdio>
#include <cstring>

#ifndef WM_BUTTON1DBLCLK
#define WM_BUTTON1DBLCLK 0x0073
#endif
#ifndef WM_BUTTON2DBLCLK
#define WM_BUTTON2DBLCLK 0x0076
#endif

// ---------------------------------------------------------------------------
// Carried-over state

HFILE hPPort = 0;
// These buffers are both the fields' starting text and the place where OK stores what was typed;
// 40 bytes hold 39 characters and the terminator.
CHAR szInFile[PP_FILE_CHARS] = "IN1284.DAT";
CHAR szOutFile[PP_FILE_CHARS] = "OUT1284.DAT";
BOOL fAppend = TRUE;
BOOL fEdit = TRUE;
// FillOpen copies this into the request record. DosOpen then writes its answer to the record's
// copy, not to this variable.
ULONG ulAction = 0;
// Holds the id of the worker started last; the next successful start overwrites it.
TID tidPPThreadID = 0;

PPortChoice PFileAttribList[] = {
    {"FILE_NORMAL", 0x0},   {"FILE_READONLY", 0x1},  {"FILE_HIDDEN", 0x2}, {"FILE_SYSTEM", 0x4},
    {"FILE_DIRECTORY", 0x10}, {"FILE_ARCHIVED", 0x20}, {PP_LIST_END, 0x0},
};

PPortChoice POpenList[] = {
    {"FAIL_IF_EXISTS", 0x0}, {"OPEN_IF_EXISTS", 0x1}, {"REPLACE_IF_EXISTS", 0x2},
    {"FAIL_IF_NEW", 0x0},    {"CREATE_IF_NEW", 0x10}, {PP_LIST_END, 0x10},
};

// The end row starts at 0x42042, which is ACCESS_READWRITE 0x2, SHARE_DENYNONE 0x40,
// FLAGS_FAIL_ON_ERROR 0x2000 and FLAGS_NONSPOOLED 0x40000 together.
PPortChoice PModeList[] = {
    {"ACCESS_READONLY", 0x0},
    {"ACCESS_WRITEONLY", 0x1},
    {"ACCESS_READWRITE", 0x2},
    {"SHARE_DENYREADWRITE", 0x10},
    {"SHARE_DENYWRITE", 0x20},
    {"SHARE_DENYREAD", 0x30},
    {"SHARE_DENYNONE", 0x40},
    {"FLAGS_NOINHERIT", 0x80},
    {"FLAGS_NO_LOCALITY", 0x0},
    {"FLAGS_SEQUENTIAL", 0x100},
    {"FLAGS_RANDOM", 0x200},
    {"FLAGS_RANDOMSEQUENTIA", 0x300},
    {"FLAGS_NO_CACHE", 0x1000},
    {"FLAGS_FAIL_ON_ERROR", 0x2000},
    {"FLAGS_WRITE_THROUGH", 0x4000},
    {"FLAGS_DASD", 0x8000},
    {"FLAGS_NONSPOOLED", 0x40000},
    {"FLAGS_PROTECTED_HANDLE", 0x40000000},
    {PP_LIST_END, 0x42042},
};

namespace {

constexpr ULONG kMaxChoiceRows = 64;
constexpr ULONG kWorkerStack = 16384;

// The choice dialog keeps its list and the mask it showed.
struct ChoiceState {
    // Borrowed from the caller and not freed here; the state block itself belongs to the dialog
    // window.
    PPPortChoice pList;
    // The mask at the time the dialog opened, kept so that Cancel can hand it back unchanged.
    ULONG ulShown;
};

} // namespace

// Every list must carry its end row: the scan stops at the marker or after 64 rows, and has no
// other knowledge of the array's real size.
PPPortChoice PPChoiceEnd(PPPortChoice pList) {
    if (pList == nullptr)
        return nullptr;
    for (ULONG i = 0; i < kMaxChoiceRows; ++i)
        if (strncmp(pList[i].szItem, PP_LIST_END, PP_CHOICE_ITEM_CHARS) == 0)
            return &pList[i];
    return nullptr;
}

// A null list, or one whose end row is not found, counts as 0.
ULONG PPChoiceValue(PPPortChoice pList) {
    PPPortChoice pEnd = PPChoiceEnd(pList);
    return pEnd != nullptr ? pEnd->ulFlag : 0;
}

// Writes only the end row, so the selectable rows keep their flags; without an end row nothing is
// stored.
VOID PPChoiceSetValue(PPPortChoice pList, ULONG ulValue) {
    if (PPPortChoice pEnd = PPChoiceEnd(pList))
        pEnd->ulFlag = ulValue;
}

// ---------------------------------------------------------------------------
// The choice dialog

MRESULT EXPENTRY PChoiceDlgProcMux(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Null before WM_INITDLG has stored the state and again after a dismissal has freed it, which
    // is why the handlers below test it.
    ChoiceState *pState = static_cast<ChoiceState *>(WinQueryWindowPtr(hwnd, QWL_USER));
    auto dismissWithSelection = [&]() {
        // ORs the flags of the selected rows: ACCESS_READWRITE 0x2 and SHARE_DENYNONE 0x40 give
        // 0x42. With no row selected the result is 0.
        ULONG ulMask = 0;
        SHORT sItem = LIT_FIRST;
        ULONG cRows = pState != nullptr && PPChoiceEnd(pState->pList) != nullptr
                          ? static_cast<ULONG>(PPChoiceEnd(pState->pList) - pState->pList)
                          : 0;
        for (;;) {
            // Each query starts from the row found last, so the loop walks the selection in list
            // order. A negative answer means there are no more selected rows.
            sItem = static_cast<SHORT>(SHORT1FROMMR(
                WinSendDlgItemMsg(hwnd, IDL_PP_CHOICES, LM_QUERYSELECTION, MPFROMSHORT(sItem), MPVOID)));
            if (sItem < 0 || static_cast<ULONG>(sItem) >= cRows)
                break;
            ulMask |= pState->pList[sItem].ulFlag;
        }
        // The pointer is cleared before the dialog is dismissed, so that WM_DESTROY finds null and
        // does not free the state a second time. Callers must return without using pState again.
        delete pState;
        WinSetWindowPtr(hwnd, QWL_USER, nullptr);
        WinDismissDlg(hwnd, ulMask);
    };
    switch (msg) {
    case WM_INITDLG: {
        // For WM_INITDLG, mp2 carries the creation parameter that PickList gave to WinDlgBox, here
        // the list.
        auto *pNew = new ChoiceState{static_cast<PPPortChoice>(PVOIDFROMMP(mp2)), 0};
        WinSetWindowPtr(hwnd, QWL_USER, pNew);
        PPPortChoice pEnd = PPChoiceEnd(pNew->pList);
        ULONG cRows = pEnd != nullptr ? static_cast<ULONG>(pEnd - pNew->pList) : 0;
        pNew->ulShown = pEnd != nullptr ? pEnd->ulFlag : 0;
        // Rows are appended in array order, so a list-box index is also the array index;
        // dismissWithSelection relies on this when it looks up flags. A sorted list box would
        // break it.
        for (ULONG i = 0; i < cRows; ++i)
            WinSendDlgItemMsg(hwnd, IDL_PP_CHOICES, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                              MPFROMP(pNew->pList[i].szItem));
        // Every row sharing a bit with the mask; rows of value 0 never.
        for (ULONG i = 0; i < cRows; ++i)
            if ((pNew->pList[i].ulFlag & pNew->ulShown) != 0)
                WinSendDlgItemMsg(hwnd, IDL_PP_CHOICES, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
        // FALSE tells the system that the focus was not moved here, so it sets the default focus
        // itself.
        return MRFROMLONG(FALSE);
    }
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK:
        if (pState != nullptr) {
            dismissWithSelection();
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_CONTROL:
        // A double click on a row is a double click on the dialog.
        if (SHORT1FROMMP(mp1) == IDL_PP_CHOICES && SHORT2FROMMP(mp1) == LN_ENTER && pState != nullptr) {
            dismissWithSelection();
            return 0;
        }
        break;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            if (pState != nullptr)
                dismissWithSelection();
            return 0;
        // Cancel answers the mask the dialog opened with, because PickList stores whatever comes
        // back. An answer of 0 would wipe the list's value.
        case DID_CANCEL: {
            ULONG ulShown = pState != nullptr ? pState->ulShown : 0;
            delete pState;
            WinSetWindowPtr(hwnd, QWL_USER, nullptr);
            WinDismissDlg(hwnd, ulShown);
            return 0;
        }
        default:
            return 0;
        }
    // Frees the state when the window goes away without OK, Cancel or a double click; after one of
    // those the pointer is already null and the delete does nothing.
    case WM_DESTROY:
        delete pState;
        WinSetWindowPtr(hwnd, QWL_USER, nullptr);
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// The command dialogs

namespace {

enum PortFieldKind {
    FIELD_TEXT,    // a shared text buffer: shown, and stored on OK
    FIELD_HANDLE,  // the shared port handle, in decimal
    FIELD_LIST,    // a choice list's current value, in decimal
    FIELD_CHECK,   // a shared check-box state
    FIELD_DEFAULT, // a default shown anew every time, not kept
};

// Rows point straight at the shared variables, so one table serves both directions: InitFields
// shows the value and ReadFields stores it.
struct PortFieldRow {
    ULONG idControl;
    PortFieldKind kind;
    PVOID pValue;     // FIELD_TEXT: CHAR[], FIELD_HANDLE: HFILE, FIELD_LIST: the list, FIELD_CHECK: BOOL
    // Excludes the terminator, so the buffer behind pValue must have at least cchLimit + 1 bytes.
    ULONG cchLimit;   // text: characters kept
    PCSZ pszDefault;  // FIELD_DEFAULT
};

// What OK read from the fields, by control.
struct PortFieldValues {
    // Six slots bound what ReadFields takes in; the longest table here has four rows, so a table
    // of more than six needs larger arrays.
    CHAR szText[6][PP_TEXT_CHARS];
    ULONG aulId[6];
    ULONG cValues;
    // The result points into this object and lives only as long as it does. A control without a
    // row gives an empty string, not null.
    PCSZ Text(ULONG id) const {
        for (ULONG i = 0; i < cValues; ++i)
            if (aulId[i] == id)
                return szText[i];
        return "";
    }
    ULONG Number(ULONG id) const { return static_cast<ULONG>(ReadNumber(Text(id))); }
};

// A command: its title, its fields, how its record is made and its worker.
struct PPortCommand {
    PCSZ pszTitle;
    PCSZ pszTextLabel; // the label of field 11082 in the shared templates, or null
    // Filled together with cRows by the ROWS macro.
    const PortFieldRow *pRows;
    ULONG cRows;
    // Runs after ReadFields, so a fill function may take a value from the shared variables or from
    // the values read.
    VOID (*pfnFill)(PPPORTDATA, const PortFieldValues &);
    PFNTHREAD pfnWorker;
};

// Copied by value into the tables below, so it has to be defined before them.
const PortFieldRow kHandleRow = {IDE_PP_HANDLE, FIELD_HANDLE, &hPPort, 0, nullptr};

const PortFieldRow kOpenRows[] = {
    {IDE_PP_DEVICENAME, FIELD_TEXT, vszPortName, NAME_CHARS - 1, nullptr},
    {IDE_PP_FILEATTRIB, FIELD_LIST, PFileAttribList, 0, nullptr},
    {IDE_PP_OPENFLAG, FIELD_LIST, POpenList, 0, nullptr},
    {IDE_PP_OPENMODE, FIELD_LIST, PModeList, 0, nullptr},
};
const PortFieldRow kHandleRows[] = {kHandleRow};
const PortFieldRow kWriteRows[] = {kHandleRow, {IDE_PP_TEXT, FIELD_TEXT, szInFile, PP_FILE_CHARS - 1, nullptr}};
// The mode has no shared variable behind it: each opening shows 2 again, and the typed text
// reaches the record only through PortFieldValues.
const PortFieldRow kSetModeRows[] = {kHandleRow, {IDE_PP_TEXT, FIELD_DEFAULT, nullptr, PP_TEXT_CHARS - 1, "2"}};
const PortFieldRow kReadRows[] = {
    kHandleRow,
    {IDE_PP_TEXT, FIELD_TEXT, szOutFile, PP_FILE_CHARS - 1, nullptr},
    {IDC_PP_APPEND, FIELD_CHECK, &fAppend, 0, nullptr},
    {IDC_PP_EDIT, FIELD_CHECK, &fEdit, 0, nullptr},
};
// The handle is kept between openings, while the three numbers go back to their defaults each
// time.
const PortFieldRow kTimeoutRows[] = {
    kHandleRow,
    {IDE_PP_TEXT, FIELD_DEFAULT, nullptr, PP_TEXT_CHARS - 1, "15000"},
    {IDE_PP_REQTIMEOUT, FIELD_DEFAULT, nullptr, PP_TEXT_CHARS - 1, "15000"},
    {IDE_PP_CHANNEL, FIELD_DEFAULT, nullptr, PP_TEXT_CHARS - 1, "1"},
};

// Cuts the text to cbDst - 1 characters and terminates it. The fixed "%s" keeps percent signs in
// typed text from being taken as a format.
VOID CopyText(PCHAR pchDst, size_t cbDst, PCSZ pszSrc) { snprintf(pchDst, cbDst, "%s", pszSrc); }

// Takes the name from the shared variable, since the dialogs that show only a handle have no name
// field.
VOID FillPortName(PPPORTDATA p, const PortFieldValues &) { CopyText(p->szPortName, sizeof p->szPortName, vszPortName); }

// Uses the shared lists rather than the values read, because ReadFields has already stored the
// three numbers in the lists' end rows.
VOID FillOpen(PPPORTDATA p, const PortFieldValues &v) {
    FillPortName(p, v);
    p->ulAction = ulAction;
    p->ulAttribute = PPChoiceValue(PFileAttribList);
    p->fsOpenFlags = PPChoiceValue(POpenList);
    p->fsOpenMode = PPChoiceValue(PModeList);
}

// szMisc1 carries the input file name to PPWriteThread, which works by handle and does not read
// the port name.
VOID FillWrite(PPPORTDATA p, const PortFieldValues &) { CopyText(p->szMisc1, sizeof p->szMisc1, szInFile); }

// szMisc1 carries the output file name; the two check boxes travel as copies, so later changes in
// a dialog do not affect a running worker.
VOID FillRead(PPPORTDATA p, const PortFieldValues &) {
    CopyText(p->szMisc1, sizeof p->szMisc1, szOutFile);
    p->fAppend = fAppend;
    p->fEdit = fEdit;
}

// Keeps the mode twice: as typed, for the "entered" part of the report, and as a number cut to 16
// bits, so that 65538 would be sent as 2.
VOID FillSetMode(PPPORTDATA p, const PortFieldValues &v) {
    FillPortName(p, v);
    CopyText(p->szMisc1, sizeof p->szMisc1, v.Text(IDE_PP_TEXT));
    p->usComMode = static_cast<USHORT>(v.Number(IDE_PP_TEXT));
}

// IDE_PP_TEXT is the idle time-out in this dialog, although other dialogs use the same control for
// a file name or a mode.
VOID FillTimeouts(PPPORTDATA p, const PortFieldValues &v) {
    FillPortName(p, v);
    p->TimeoutChannel.ulIdleTimeOut = v.Number(IDE_PP_TEXT);
    p->TimeoutChannel.ulReqTimeOut = v.Number(IDE_PP_REQTIMEOUT);
    p->TimeoutChannel.ulLogChannel = v.Number(IDE_PP_CHANNEL);
}

// Expands to two initialisers, pRows and cRows. It works only on a real array; a pointer would
// give a wrong count.
#define ROWS(a) a, sizeof(a) / sizeof((a)[0])

const PPortCommand kOpen = {"PPortOpen", nullptr, ROWS(kOpenRows), FillOpen, PPOpenThread};
const PPortCommand kWrite = {"PPortWrite", "InputFileName", ROWS(kWriteRows), FillWrite, PPWriteThread};
const PPortCommand kRead = {"PPortRead", "OutputFileName", ROWS(kReadRows), FillRead, PPReadThread};
const PPortCommand kClose = {"PPortClose", nullptr, ROWS(kHandleRows), FillPortName, PPCloseThread};
const PPortCommand kSetMode = {"SetCommMode", "CommMode", ROWS(kSetModeRows), FillSetMode, PPSetmodeThread};
const PPortCommand kQueryMode = {"QueryCommunicationMode", nullptr, ROWS(kHandleRows), FillPortName,
                                 PPQuerymodeThread};
const PPortCommand kSetTimeouts = {"SetTransferModeTimeout", nullptr, ROWS(kTimeoutRows), FillTimeouts,
                                   PPSetRdTOThread};
const PPortCommand kQueryTimeouts = {"QueryTransferModeTimeout", nullptr, ROWS(kHandleRows), FillPortName,
                                     PPQueryRdTOThread};
const PPortCommand kQueryDevId = {"QueryDevID", nullptr, ROWS(kHandleRows), FillPortName, PPQueryDevIDThread};

// Shows the value as signed decimal, so the mode mask 0x42042 appears as 270402 and 0xFFFFFFFF as
// -1. The longest result, 11 characters, fits the buffer.
VOID ShowNumber(HWND hwnd, ULONG id, ULONG ulValue) {
    char sz[16];
    snprintf(sz, sizeof sz, "%d", static_cast<int>(ulValue));
    WinSetDlgItemText(hwnd, id, sz);
}

VOID InitFields(HWND hwnd, const PPortCommand &cmd) {
    WinSetWindowText(hwnd, cmd.pszTitle);
    // Templates are shared between commands, so the label is set here; a null label leaves the
    // template's own text.
    if (cmd.pszTextLabel != nullptr)
        WinSetDlgItemText(hwnd, IDT_PP_TEXT, cmd.pszTextLabel);
    for (ULONG i = 0; i < cmd.cRows; ++i) {
        const PortFieldRow &r = cmd.pRows[i];
        switch (r.kind) {
        case FIELD_TEXT:
            // Keeps the user from typing more than the shared buffer can take back on OK.
            WinSendDlgItemMsg(hwnd, r.idControl, EM_SETTEXTLIMIT, MPFROMSHORT(r.cchLimit), MPVOID);
            WinSetDlgItemText(hwnd, r.idControl, static_cast<PCSZ>(r.pValue));
            break;
        case FIELD_HANDLE:
            // Loaded atomically because PPOpenThread may store a new handle from its own thread
            // while a dialog is being filled.
            ShowNumber(hwnd, r.idControl,
                       static_cast<ULONG>(__atomic_load_n(static_cast<HFILE *>(r.pValue), __ATOMIC_RELAXED)));
            break;
        case FIELD_LIST:
            ShowNumber(hwnd, r.idControl, PPChoiceValue(static_cast<PPPortChoice>(r.pValue)));
            break;
        case FIELD_CHECK:
            (void)WinCheckButton(hwnd, r.idControl, *static_cast<BOOL *>(r.pValue) ? 1 : 0);
            break;
        case FIELD_DEFAULT:
            WinSetDlgItemText(hwnd, r.idControl, r.pszDefault);
            break;
        }
    }
}

// Reads every field, keeps what the program remembers, and answers what
// was read for the record.
VOID ReadFields(HWND hwnd, const PPortCommand &cmd, PortFieldValues &v) {
    // Runs the rows in table order and gives each the next slot, pairing its text with its control
    // id so that the fill functions can look it up.
    v.cValues = 0;
    for (ULONG i = 0; i < cmd.cRows && v.cValues < 6; ++i) {
        const PortFieldRow &r = cmd.pRows[i];
        PCHAR psz = v.szText[v.cValues];
        v.aulId[v.cValues++] = r.idControl;
        // Leaves a valid empty string in the slot should the query write nothing.
        psz[0] = '\0';
        if (r.kind == FIELD_CHECK) {
            // Brings any nonzero button state down to TRUE; PPReadThread compares fEdit with
            // exactly 1.
            BOOL fChecked = WinQueryButtonCheckstate(hwnd, r.idControl) != 0 ? TRUE : FALSE;
            *static_cast<BOOL *>(r.pValue) = fChecked;
            snprintf(psz, PP_TEXT_CHARS, "%d", static_cast<int>(fChecked));
            continue;
        }
        WinQueryDlgItemText(hwnd, r.idControl, PP_TEXT_CHARS, psz);
        switch (r.kind) {
        case FIELD_TEXT:
            // The size is the limit plus the terminator: 39 + 1 fills the 40 bytes of a file name
            // buffer.
            CopyText(static_cast<PCHAR>(r.pValue), r.cchLimit + 1, psz);
            break;
        case FIELD_HANDLE:
            // A handle typed by hand becomes the shared one, so later dialogs show it and
            // StartCommand picks it up for this record.
            __atomic_store_n(static_cast<HFILE *>(r.pValue), static_cast<HFILE>(static_cast<ULONG>(ReadNumber(psz))),
                             __ATOMIC_RELAXED);
            break;
        case FIELD_LIST:
            // The number in the field replaces the list's value, so a mask typed by hand counts as
            // much as one chosen from the list.
            PPChoiceSetValue(static_cast<PPPortChoice>(r.pValue), static_cast<ULONG>(ReadNumber(psz)));
            break;
        // FIELD_DEFAULT rows end here: their text stays in v and no shared variable changes.
        default:
            break;
        }
    }
}

// OK: the record is made zero-filled and whole, filled, and handed to a
// new worker, which owns it from then on; the dialog does not wait.
VOID StartCommand(HWND hwnd, const PPortCommand &cmd) {
    PortFieldValues v;
    // Must come before the handle is loaded and pfnFill is called, since both use what it stores.
    ReadFields(hwnd, cmd, v);
    PVOID pv = nullptr;
    // Allocated by the system call because the worker releases the record with DosFreeMem.
    if (DosAllocMem(&pv, sizeof(PPORTDATA), PAG_COMMIT | PAG_READ | PAG_WRITE) == NO_ERROR) {
        PPPORTDATA p = static_cast<PPPORTDATA>(pv);
        memset(p, 0, sizeof *p);
        p->hPPort = __atomic_load_n(&hPPort, __ATOMIC_RELAXED);
        cmd.pfnFill(p, v);
        // Once this succeeds the worker may already have freed the record, so p must not be
        // touched afterwards.
        if (DosCreateThread(&tidPPThreadID, cmd.pfnWorker, reinterpret_cast<ULONG_PTR>(p), CREATE_READY,
                            kWorkerStack) != NO_ERROR)
            DosFreeMem(p); // no worker took it
    }
    WinDismissDlg(hwnd, TRUE);
    // Posted rather than sent, so the dialog does not wait for the main window to handle it.
    WinPostMsg(vhwnd, UM_REPAINT_LOG, MPVOID, MPVOID);
}

// Common procedure of the nine dialogs. It keeps no state per window: all that differs comes from
// cmd, and all that lasts is in the shared variables.
MRESULT CommandDlgProc(const PPortCommand &cmd, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        InitFields(hwnd, cmd);
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            StartCommand(hwnd, cmd);
            return 0;
        case DID_CANCEL:
            WinDismissDlg(hwnd, FALSE);
            return 0;
        // Other command ids are swallowed, so a dialog with extra buttons must handle them before
        // calling this function.
        default:
            return 0;
        }
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// A "?" button of the open dialog: the list's choice becomes its value.
VOID PickList(HWND hwnd, PPPortChoice pList, ULONG idField) {
    // Modal: returns once the choice dialog is dismissed. That dialog preselects from the list's
    // stored value, not from a number typed in the field but not yet confirmed.
    ULONG ulValue = WinDlgBox(HWND_DESKTOP, hwnd, PChoiceDlgProcMux, NULLHANDLE, IDD_PP_CHOICES, pList);
    // List and field are updated together, because OK reads the field back into the list and an
    // old number there would undo the choice. The list keeps the new value even if the open dialog
    // is then cancelled.
    PPChoiceSetValue(pList, ulValue);
    ShowNumber(hwnd, idField, ulValue);
}

} // namespace

MRESULT EXPENTRY PPrt_Open_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The three list buttons are taken out first, since CommandDlgProc would ignore them;
    // everything else, OK and Cancel included, goes on to it.
    if (msg == WM_COMMAND) {
        switch (SHORT1FROMMP(mp1)) {
        case IDB_PP_FILEATTRIB:
            PickList(hwnd, PFileAttribList, IDE_PP_FILEATTRIB);
            return 0;
        case IDB_PP_OPENFLAG:
            PickList(hwnd, POpenList, IDE_PP_OPENFLAG);
            return 0;
        case IDB_PP_OPENMODE:
            PickList(hwnd, PModeList, IDE_PP_OPENMODE);
            return 0;
        default:
            break;
        }
    }
    return CommandDlgProc(kOpen, hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY PPrt_Write_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The system calls a dialog procedure with a fixed signature, so each command has a thin one
    // of its own that supplies its table.
    return CommandDlgProc(kWrite, hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY PPrt_Read_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return CommandDlgProc(kRead, hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY PPrt_Close_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return CommandDlgProc(kClose, hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY PPrt_Setmode_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return CommandDlgProc(kSetMode, hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY PPrt_Querymode_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return CommandDlgProc(kQueryMode, hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY PPrt_SetRdTO_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return CommandDlgProc(kSetTimeouts, hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY PPrt_QueryRdTO_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return CommandDlgProc(kQueryTimeouts, hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY PPrt_QueryDevID_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Uses the same handle-only rows as close, query mode and query time-outs; only the title and
    // the worker differ.
    return CommandDlgProc(kQueryDevId, hwnd, msg, mp1, mp2);
}
