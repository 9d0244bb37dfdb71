// The BIDI query result window: dialog 10001, opened modeless by the
// client window for each PrtQuery result block (message 4900).
#include "bidi/bidi.h"

#include <calyx/kernel.h>

#include "privspl/binding.h"
#include "shell/shell_ids.h"

// The client window opens this window by the shell's name of its template.
static_assert(IDD_PRTQUERY_RESULT == IDD_SHELL_PRTQUERY_RESULT, "the result window's template");

// The spooler's low-address range is optional: a host without one leaves
// the alert decoder to the returned buffer alone.
CALYX_EXTERN_C BOOL APIENTRY CalyxBidiAddressArena(PULONG pulBase, PULONG pcbArena) __attribute__((weak));

namespace {

struct ListBoxSink {
    HWND hwnd;
};

void InsertLine(void *pv, const char *pszLine) {
    HWND hwnd = static_cast<ListBoxSink *>(pv)->hwnd;
    WinSendDlgItemMsg(hwnd, IDL_PRTQUERY_RESULT, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(pszLine));
}

LONG LoadPortStatusText(void *pv, ULONG idString, LONG cchMax, PSZ pszBuffer) {
    HWND hwnd = static_cast<ListBoxSink *>(pv)->hwnd;
    return MyDPPRTMRIloadString(WinQueryAnchorBlock(hwnd), idString, cchMax, pszBuffer);
}

// Moves the dialog, without resizing it, so that its lower-left corner is
// at half the owner's width and height from the screen's lower-left corner.
void PlaceResultWindow(HWND hwnd) {
    RECTL rcl = {0, 0, 0, 0};
    WinQueryWindowRect(WinQueryWindow(hwnd, QW_OWNER), &rcl);
    LONG cx = rcl.xRight - rcl.xLeft;
    LONG cy = rcl.yTop - rcl.yBottom;
    WinSetWindowPos(hwnd, HWND_TOP, cx / 2, cy / 2, 0, 0, SWP_MOVE | SWP_SHOW);
}

} // namespace

void FreePrtQueryResult(PPRTSETSTEMP pResult) {
    if (pResult == nullptr)
        return;
    if (pResult->pszComputerName != nullptr)
        DosFreeMem(pResult->pszComputerName);
    if (pResult->pszDeviceName != nullptr)
        DosFreeMem(pResult->pszDeviceName);
    if (pResult->pOutData != nullptr)
        DosFreeMem(pResult->pOutData);
    DosFreeMem(pResult);
}

void DisplayPrtQuery(HWND hwnd, ULONG ulCommand, PVOID pBuf, ULONG cbBuf, ULONG rc, PSZ pszComputerName,
                     PSZ pszDeviceName, ULONG ulType, ULONG cbInData) {
    (void)cbInData;
    WinSendDlgItemMsg(hwnd, IDL_PRTQUERY_RESULT, LM_DELETEALL, MPVOID, MPVOID);

    ListBoxSink box = {hwnd};
    BIDILINESINK sink = {InsertLine, &box};
    BIDIADDRRANGE arena = {0, 0};
    BIDIDECODEENV env = {LoadPortStatusText, &box, nullptr, 0};
    ULONG base = 0, cb = 0;
    if (CalyxBidiAddressArena != nullptr && CalyxBidiAddressArena(&base, &cb) && cb != 0) {
        arena.base = base;
        arena.cb = cb;
        env.pRanges = &arena;
        env.cRanges = 1;
    }
    DecodePrtQuery(&sink, &env, ulCommand, pBuf, BIDI_QUERY_BUFFER_SIZE, cbBuf, rc, pszComputerName, pszDeviceName,
                   ulType);
}

MRESULT EXPENTRY DispPrtQueryDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        WinSendDlgItemMsg(hwnd, IDL_PRTQUERY_RESULT, LM_DELETEALL, MPVOID, MPVOID);
        PPRTSETSTEMP p = static_cast<PPRTSETSTEMP>(PVOIDFROMMP(mp2));
        if (p != nullptr) {
            DisplayPrtQuery(hwnd, p->ulCommand, p->pOutData, p->cbOutData, p->rc, p->pszComputerName,
                            p->pszDeviceName, p->ulType, p->cbInData);
            // The block was handed over with the message; the list holds
            // copies of every line, so the block goes back now.
            FreePrtQueryResult(p);
        }
        PlaceResultWindow(hwnd);
        return 0;
    }
    case UM_PLACE_RESULT_WINDOW:
        PlaceResultWindow(hwnd);
        return 0;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK) {
            WinDismissDlg(hwnd, 1);
            return 0;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
