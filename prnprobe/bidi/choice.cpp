// The value-list helpers and the two choice dialogs.
#include "bidi/choice.h"

#include "bidi/bidi_ids.h"
#include "bidi/prtdialogs.h"

#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------
// Value lists

PChoiceList ChoiceListEnd(PChoiceList pList) {
    // A null list is answered with null, so the count, value and set helpers, which all come
    // through here, need no null test of their own.
    if (pList == nullptr)
        return nullptr;
    // The compare stops at CHOICE_ITEM_CHARS, so an item that fills its field without a zero is
    // not read past. The first end row found wins, and rows behind it are never seen.
    for (ULONG i = 0; i < CHOICE_MAX_ROWS; ++i)
        if (strncmp(pList[i].szItem, CHOICE_LIST_END, CHOICE_ITEM_CHARS) == 0)
            return &pList[i];
    return nullptr;
}

// The end row's index is the count: with the end row at index 3 the answer is 3. A null list or
// one without an end row counts as empty, so the dialogs insert nothing.
ULONG ChoiceListCount(PChoiceList pList) {
    PChoiceList pEnd = ChoiceListEnd(pList);
    return pEnd != nullptr ? static_cast<ULONG>(pEnd - pList) : 0;
}

ULONG ChoiceListValue(PChoiceList pList) {
    PChoiceList pEnd = ChoiceListEnd(pList);
    return pEnd != nullptr ? pEnd->ulFlag : 0;
}

// Without an end row there is no place for the value, and it is dropped silently.
VOID ChoiceListSetValue(PChoiceList pList, ULONG ulValue) {
    if (PChoiceList pEnd = ChoiceListEnd(pList))
        pEnd->ulFlag = ulValue;
}

VOID ShowListValue(HWND hwnd, ULONG idField, PChoiceList pList) {
    char sz[16];
    // The cast through LONG keeps the sign where long is wider than 32 bits: 0xFFFFFFFF shows as
    // -1, not 4294967295.
    snprintf(sz, sizeof sz, "%ld", static_cast<long>(static_cast<LONG>(ChoiceListValue(pList))));
    WinSetDlgItemText(hwnd, idField, sz);
}

ULONG ReadListValue(HWND hwnd, ULONG idField, PChoiceList pList) {
    // szTemp is a shared buffer, so its former text is lost with each call.
    WinQueryDlgItemText(hwnd, idField, BIDI_FIELD_CHARS + 1, szTemp);
    ULONG ulValue = static_cast<ULONG>(ReadNumber(szTemp));
    ChoiceListSetValue(pList, ulValue);
    return ulValue;
}

// The preselection comes from the end row, not from the field's text, so a typed number counts
// only once ReadListValue has stored it. Cancel answers the current value, which makes storing the
// answer right in both cases.
VOID PickListValue(HWND hwnd, ULONG idDlg, PFNWP pfnDlgProc, PChoiceList pList, ULONG idField) {
    ULONG ulValue = WinDlgBox(HWND_DESKTOP, hwnd, pfnDlgProc, NULLHANDLE, idDlg, pList);
    ChoiceListSetValue(pList, ulValue);
    ShowListValue(hwnd, idField, pList);
}

// ---------------------------------------------------------------------------
// The choice dialogs share everything but the list box, the preselection
// and the answer.

namespace {

struct ChoiceKind {
    ULONG idList;
    bool fMultiple;
};

const ChoiceKind kSingle = {IDL_CHOICE, false};
const ChoiceKind kMultiple = {IDL_CHOICE_MUX, true};

// With a current value of 5, multiple choice selects rows 1 and 4 but not 2; single choice selects
// just a row of value 5.
bool Preselect(const ChoiceKind &kind, ULONG ulRow, ULONG ulCurrent) {
    return kind.fMultiple ? (ulRow & ulCurrent) != 0 : ulRow == ulCurrent;
}

// The answer of OK: the selected row (single), the OR of the selected rows
// (multiple), or the current value when nothing is selected.
ULONG ChosenValue(HWND hwnd, const ChoiceKind &kind, PChoiceList pList) {
    ULONG cRows = ChoiceListCount(pList);
    ULONG ulValue = ChoiceListValue(pList);
    SHORT sel = static_cast<SHORT>(SHORT1FROMMR(
        WinSendDlgItemMsg(hwnd, kind.idList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
    if (!kind.fMultiple)
        return sel >= 0 && static_cast<ULONG>(sel) < cRows ? pList[sel].ulFlag : ulValue;
    ULONG ulOr = 0;
    // Each query starts from the last selected row. The walk ends at a negative answer, at an
    // index outside the rows, or when the answer does not advance, so it cannot loop forever.
    while (sel >= 0 && static_cast<ULONG>(sel) < cRows) {
        ulOr |= pList[sel].ulFlag;
        SHORT next = static_cast<SHORT>(SHORT1FROMMR(
            WinSendDlgItemMsg(hwnd, kind.idList, LM_QUERYSELECTION, MPFROMSHORT(sel), MPVOID)));
        if (next <= sel)
            break;
        sel = next;
    }
    return ulOr;
}

MRESULT ChoiceProc(const ChoiceKind &kind, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        PChoiceList pList = static_cast<PChoiceList>(PVOIDFROMMP(mp2));
        WinSetWindowPtr(hwnd, QWL_USER, pList);
        ULONG ulCurrent = ChoiceListValue(pList);
        ULONG cRows = ChoiceListCount(pList);
        // Rows are appended in list order, so a list box index is also the index into pList.
        // ChosenValue relies on this; a sorted list box would answer wrong values.
        for (ULONG i = 0; i < cRows; ++i)
            WinSendDlgItemMsg(hwnd, kind.idList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(pList[i].szItem));
        for (ULONG i = 0; i < cRows; ++i)
            if (Preselect(kind, pList[i].ulFlag, ulCurrent))
                WinSendDlgItemMsg(hwnd, kind.idList, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
        return MRFROMLONG(FALSE);
    }
    case WM_CONTROL:
        // A double click on a list item counts as OK.
        if (SHORT1FROMMP(mp1) == kind.idList && SHORT2FROMMP(mp1) == LN_ENTER) {
            // Posted, not sent: the notification returns before the dialog is dismissed.
            WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(0, FALSE));
            return 0;
        }
        break;
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK:
        // So does a double click of either button on the dialog itself.
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(0, FALSE));
        return MRFROMLONG(TRUE);
    case WM_COMMAND: {
        PChoiceList pList = static_cast<PChoiceList>(WinQueryWindowPtr(hwnd, QWL_USER));
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            WinDismissDlg(hwnd, ChosenValue(hwnd, kind, pList));
            return 0;
        case DID_CANCEL:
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

} // namespace

MRESULT EXPENTRY ChoiceDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return ChoiceProc(kSingle, hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY ChoiceDlgProcMux(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return ChoiceProc(kMultiple, hwnd, msg, mp1, mp2);
}
