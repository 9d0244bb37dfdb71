// The common pattern of the BIDI command dialogs.
#include "bidi/dlgpattern.h"

#include "bidi/prtworker.h"

#include <cstdio>

// Shows and reads dialog numbers as decimal text, and carries a command dialog from its opening to
// the sent call, the dismissal and the repaint request.
VOID BidiShowNumber(HWND hwnd, LONG id, ULONG ulValue) {
    char sz[16];
    // The signed cast shows 0xFFFFFFFF as -1. The longest text, -2147483648, takes 11 characters
    // and a zero, within the 16.
    snprintf(sz, sizeof sz, "%ld", static_cast<long>(static_cast<LONG>(ulValue)));
    WinSetDlgItemText(hwnd, id, sz);
}

ULONG BidiReadNumber(HWND hwnd, LONG id) {
    WinQueryDlgItemText(hwnd, id, BIDI_FIELD_CHARS + 1, szTemp);
    return static_cast<ULONG>(ReadNumber(szTemp));
}

VOID BidiDlgOpen(HWND hwnd, PCSZ pszTitle, BOOL fKeepLog) {
    if (!fKeepLog)
        numlines = 0;
    if (pszTitle != nullptr)
        WinSetWindowText(hwnd, pszTitle);
}

VOID BidiDlgSend(HWND hwnd, BOOL fSet, PSZ pszName, ULONG ulCommand, PVOID pInData, ULONG cbInData) {
    ULONG ulFlag = ChoiceListValue(FlagList);
    if (fSet)
        PrtUtilSet(vszComputerName, pszName, ulFlag, ulCommand, pInData, cbInData);
    else
        PrtUtilQuery(vszComputerName, pszName, ulFlag, ulCommand, pInData, cbInData);
    nlines = numlines;
    WinDismissDlg(hwnd, 0);
    WinPostMsg(vhwnd, UM_REPAINT_LOG, MPVOID, MPVOID);
}
