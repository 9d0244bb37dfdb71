// Value lists of the set and job-stream dialogs, and the multiple-choice
// dialog 9028.
#include "bidi/lists_set.h"

// Gives the set and job-stream dialogs named rows for their flag values, and a dialog that
// combines several rows of one list into a single value. The list arrives with WM_INITDLG, is kept
// in the window's QWL_USER pointer and is fetched again for each command. The combined value
// leaves as the dialog result; the procedure itself does not write it into the list.
ChoiceList ResetList[] = {
    {"POWER ON", 1},
    {"BIDI SW PROTOCOL", 2},
    {"POWER ON & EXIT BIDI SW", 4},
    {"PRINTER & EXIT BIDI SW", 4},
    {CHOICE_LIST_END, 1},
};

ChoiceList ResponseList[] = {
    {"FIRST BYTE CHAR", 0x01},
    {"LAST BYTE CHAR", 0x02},
    {"LENGTH FIELD", 0x04},
    {"LENGTH FLD PREFIX", 0x08},
    {"LENGTH FLD LENGTH", 0x10},
    {CHOICE_LIST_END, 1},
};

ChoiceList FileAttribList[] = {
    {"FILE_ARCHIVED", 0x20},
    {"FILE_DIRECTORY", 0x10},
    {"FILE_SYSTEM", 0x04},
    {"FILE_HIDDEN", 0x02},
    {"FILE_READONLY", 0x01},
    {CHOICE_LIST_END, 0},
};

// Rows of value 0 add no bit to the combined value, so choosing one alone gives 0.
ChoiceList OpenList[] = {
    {"FAIL_IF_EXISTS", 0},
    {"OPEN_IF_EXISTS", 0x01},
    {"REPLACE_IF_EXISTS", 0x02},
    {"CREATE_IF_NEW", 0x10},
    {"FAIL_IF_NEW", 0},
    {"OPEN_WITH_JOB_OPTION", 0x200},
    {CHOICE_LIST_END, 0x10},
};

// Access, sharing and other flags are combined in one value: ACCESS_READWRITE and SHARE_DENYNONE
// together give 0x02 | 0x40 = 0x42.
ChoiceList ModeList[] = {
    {"ACCESS_READWRITE", 0x02},
    {"ACCESS_WRITEONLY", 0x01},
    {"ACCESS_READONELY", 0},
    {"SHARE_DENYNONE", 0x40},
    {"SHARE_DENYREAD", 0x30},
    {"SHARE_DENYWRITE", 0x20},
    {"SHARE_DENYREADWRITE", 0x10},
    {"FLAGS_NOINHERIT    ", 0x80},
    {"FLAGS_RANDOMSEQUENTIAL", 0x300},
    {"FLAGS_RANDOM", 0x200},
    {"FLAGS_SEQUENTIAL", 0x100},
    {"FLAGS_NO_LOCALITY", 0},
    {"FLAGS_NO_CHACHE", 0x1000},
    {"FLAGS_FAIL_ON_ERROR", 0x2000},
    {"FLAGS_WIRTE_THROUGH", 0x4000},
    {"FLAGS_DASD", 0x8000},
    {"FLAGS_NONSPOOLED", 0x40000},
    {CHOICE_LIST_END, 0x40},
};

MRESULT EXPENTRY ChoiceDlgProcMux(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        PChoiceList pList = static_cast<PChoiceList>(PVOIDFROMMP(mp2));
        WinSetWindowPtr(hwnd, QWL_USER, pList);
        ULONG ulCurrent = ChoiceListValue(pList);
        ULONG cRows = ChoiceListCount(pList);
        // Appending keeps the list box in table order, so a row's index is also its index in
        // pList. Both the preselection and the OK branch rely on this; a sorted insert would pair
        // texts with wrong values.
        for (ULONG i = 0; i < cRows; ++i)
            WinSendDlgItemMsg(hwnd, IDL_CHOICE_MUX, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(pList[i].szItem));
        // A row of value 0 shares no bit with anything: never preselected.
        for (ULONG i = 0; i < cRows; ++i)
            if ((pList[i].ulFlag & ulCurrent) != 0)
                WinSendDlgItemMsg(hwnd, IDL_CHOICE_MUX, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
        return MRFROMLONG(FALSE);
    }
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == IDL_CHOICE_MUX && SHORT2FROMMP(mp1) == LN_ENTER) {
            WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(0, FALSE));
            return 0;
        }
        break;
    case WM_COMMAND: {
        PChoiceList pList = static_cast<PChoiceList>(WinQueryWindowPtr(hwnd, QWL_USER));
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: {
            ULONG cRows = ChoiceListCount(pList);
            ULONG ulValue = 0;
            SHORT sel = LIT_FIRST;
            // Each query continues after the row found last, until no selected row is left. The
            // guard allows one pass for each row and one more to meet the end.
            for (ULONG guard = 0; guard <= cRows; ++guard) {
                sel = static_cast<SHORT>(SHORT1FROMMR(
                    WinSendDlgItemMsg(hwnd, IDL_CHOICE_MUX, LM_QUERYSELECTION, MPFROMSHORT(sel), MPVOID)));
                if (sel < 0 || static_cast<ULONG>(sel) >= cRows)
                    break;
                ulValue |= pList[sel].ulFlag;
            }
            WinDismissDlg(hwnd, ulValue);
            return 0;
        }
        case DID_CANCEL:
            // Cancel returns the list's current value, so a caller that stores the result changes
            // nothing.
            WinDismissDlg(hwnd, ChoiceListValue(pList));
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
