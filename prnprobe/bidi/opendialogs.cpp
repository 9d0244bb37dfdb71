// The job-stream dialogs of the PRT menu: PrtOpen (9130), PrtAbortDoc
// (9000) and PrtNewPage (9004).  They call on the window thread through
// PrtUtilOpen, PrtUtilAbortDoc and PrtUtilNewPage, which write the outcome
// to the log.
#include "bidi/bidi_set_ids.h"
#include "bidi/lists_set.h"
#include "bidi/prtdialogs.h"
#include "bidi/prtworker.h"
#include "bidi/set_fields.h"
#include "bidi/setdialogs.h"

#include <calyx/bidi.h>

#include <cstdio>
#include <cstring>

// The device handle as text, shared by the abort and new-page dialogs and
// by the job-flow dialog.  Weak: the job-flow family may define it.
char szFileHandle[40] __attribute__((weak)) = "";

namespace {

#define OPEN_NAME_CHARS 40
char szUserName[OPEN_NAME_CHARS] = "";
char szFormName[OPEN_NAME_CHARS] = "";
char szInterpreter[OPEN_NAME_CHARS] = "";

// The open dialog's structure, kept whole between uses.
PRTOPENSTRUCT0 g_open = {0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0};

// Each field's read limit counts the terminating zero.
const BIDIFIELD kOpenFields[] = {
    {IDE_PRTOPEN_DEVICE, BF_TEXT, vszPortName, NAME_CHARS - 1},
    {IDE_PRTOPEN_FILEATTRIB, BF_LIST, FileAttribList, NAME_CHARS - 1},
    {IDE_PRTOPEN_OPENFLAG, BF_LIST, OpenList, NAME_CHARS - 1},
    {IDE_PRTOPEN_OPENMODE, BF_LIST, ModeList, NAME_CHARS - 1},
    {IDE_PRTOPEN_VERSION, BF_ULONG, &g_open.ulVersion, NAME_CHARS - 1},
    {IDE_PRTOPEN_JOBID, BF_ULONG, &ulJobIdGlobal, NAME_CHARS - 1},
    {IDE_PRTOPEN_USER, BF_TEXT, szUserName, 30 - 1},
    {IDE_PRTOPEN_FORM, BF_TEXT, szFormName, OPEN_NAME_CHARS - 1},
    {IDE_PRTOPEN_DRIVER, BF_TEXT, vszDriverName, NAME_CHARS - 1},
    {IDE_PRTOPEN_INTERPRETER, BF_TEXT, szInterpreter, OPEN_NAME_CHARS - 1},
    {IDE_PRTOPEN_LOGICALUNIT, BF_ULONG, &g_open.ulLogicalUnit, NAME_CHARS - 1},
    {IDE_PRTOPEN_STARTPAGE, BF_ULONG, &g_open.ulStartPage, NAME_CHARS - 1},
    {IDE_PRTOPEN_ENDPAGE, BF_ULONG, &g_open.ulEndPage, NAME_CHARS - 1},
};

// The "?" buttons of the open dialog and the lists they open.
struct OpenChoice {
    ULONG idButton;
    ULONG idField;
    PChoiceList pList;
};

const OpenChoice kOpenChoices[] = {
    {IDB_PRTOPEN_FILEATTRIB, IDE_PRTOPEN_FILEATTRIB, FileAttribList},
    {IDB_PRTOPEN_OPENFLAG, IDE_PRTOPEN_OPENFLAG, OpenList},
    {IDB_PRTOPEN_OPENMODE, IDE_PRTOPEN_OPENMODE, ModeList},
};

// The abort dialog's remembered data length.
ULONG g_cbAbortData = 0;

#define DOC_FIELD_CHARS 20 // the handle, length and page number are read up to this
#define ABORT_DATA_MAX (1u << 20) // larger data blocks are not allocated

void endAndPublish(HWND hwnd) {
    nlines = numlines;
    WinDismissDlg(hwnd, 0);
    WinPostMsg(vhwnd, UM_REPAINT_LOG, MPVOID, MPVOID);
}

HFILE handleField(HWND hwnd) {
    WinQueryDlgItemText(hwnd, IDE_PRTDOC_HDEVICE, DOC_FIELD_CHARS + 1, szFileHandle);
    return static_cast<HFILE>(ReadNumber(szFileHandle));
}

ULONG numberField(HWND hwnd, ULONG id) {
    char sz[DOC_FIELD_CHARS + 1];
    WinQueryDlgItemText(hwnd, id, sizeof sz, sz);
    return static_cast<ULONG>(ReadNumber(sz));
}

void showNumber(HWND hwnd, ULONG id, ULONG value) {
    char sz[16];
    snprintf(sz, sizeof sz, "%ld", static_cast<long>(static_cast<LONG>(value)));
    WinSetDlgItemText(hwnd, id, sz);
}

} // namespace

MRESULT EXPENTRY Prt_Open_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        numlines = 0;
        FillBidiFields(hwnd, kOpenFields, BIDI_FIELD_COUNT(kOpenFields));
        return MRFROMLONG(FALSE);
    case WM_COMMAND: {
        ULONG id = SHORT1FROMMP(mp1);
        for (const OpenChoice &c : kOpenChoices)
            if (c.idButton == id) {
                PickListValue(hwnd, IDD_CHOICE_MUX, ChoiceDlgProcMux, c.pList, c.idField);
                return 0;
            }
        switch (id) {
        case DID_OK:
            ReadBidiFields(hwnd, kOpenFields, BIDI_FIELD_COUNT(kOpenFields));
            g_open.ulSpoolerJobID = ulJobIdGlobal;
            g_open.pszUserName = szUserName;
            g_open.pszFormName = szFormName;
            g_open.pszDriverName = vszDriverName;
            g_open.pszInterpreter = szInterpreter;
            PrtUtilOpen(vszPortName, ChoiceListValue(FileAttribList), ChoiceListValue(OpenList),
                        ChoiceListValue(ModeList), &g_open);
            endAndPublish(hwnd);
            return 0;
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return 0;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY PrtAbortDocDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        numlines = 0;
        WinSetDlgItemText(hwnd, IDE_PRTDOC_HDEVICE, szFileHandle);
        showNumber(hwnd, IDE_PRTDOC_CBDATA, g_cbAbortData);
        return MRFROMLONG(FALSE);
    case WM_CONTROL:
        // The text area reports every edit: the length follows the text.
        if (SHORT2FROMMP(mp1) == MLN_CHANGE) {
            g_cbAbortData = static_cast<ULONG>(WinQueryWindowTextLength(WinWindowFromID(hwnd, IDM_PRTDOC_DATA)));
            showNumber(hwnd, IDE_PRTDOC_CBDATA, g_cbAbortData);
            return 0;
        }
        break;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: {
            HFILE hFile = handleField(hwnd);
            g_cbAbortData = numberField(hwnd, IDE_PRTDOC_CBDATA);
            PVOID pBlock = nullptr;
            if (g_cbAbortData != 0 && g_cbAbortData <= ABORT_DATA_MAX &&
                DosAllocMem(&pBlock, g_cbAbortData + 1, PAG_COMMIT | PAG_READ | PAG_WRITE) == NO_ERROR) {
                memset(pBlock, 0, g_cbAbortData + 1);
                WinQueryDlgItemText(hwnd, IDM_PRTDOC_DATA, static_cast<LONG>(g_cbAbortData + 1),
                                    static_cast<PSZ>(pBlock));
            }
            // A length the block could not be had for goes without a block:
            // the call answers for it.
            PrtUtilAbortDoc(hFile, pBlock, g_cbAbortData);
            if (pBlock != nullptr)
                DosFreeMem(pBlock);
            endAndPublish(hwnd);
            return 0;
        }
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY PrtNewPageDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        numlines = 0;
        WinSetDlgItemText(hwnd, IDE_PRTDOC_HDEVICE, szFileHandle);
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: {
            HFILE hFile = handleField(hwnd);
            PrtUtilNewPage(hFile, numberField(hwnd, IDE_PRTDOC_PAGE));
            endAndPublish(hwnd);
            return 0;
        }
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
