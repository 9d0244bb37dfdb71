// Value lists and the two choice dialogs of the BIDI tests.
//
// A value list is an array of rows ending with the row whose szItem is
// "{LIST_END}".  That last row is no value of the list: its ulFlag holds
// the current value of the dialog field the list serves.  The field shows
// it when a dialog opens, takes it back on OK, and a choice made with the
// list replaces both.
//
// The lists themselves live in bidi/lists.cpp, the helpers and the choice
// dialogs in bidi/choice.cpp.
#ifndef PRNPROBE_BIDI_CHOICE_H
#define PRNPROBE_BIDI_CHOICE_H

#include <calyx/types.h>
#include <calyx/win.h>

#include "bidi/bidi_ids.h"

#define CHOICE_ITEM_CHARS 25
#define CHOICE_LIST_END "{LIST_END}"
#define CHOICE_MAX_ROWS 64 // no list is longer; a list without an end row is read no further

typedef struct _ChoiceList {
    CHAR szItem[CHOICE_ITEM_CHARS];
    ULONG ulFlag;
} ChoiceList, *PChoiceList;

// ---------------------------------------------------------------------------
// The lists (rows in order; the end row starts with the field's initial
// value).
extern ChoiceList FlagList[];       // the Flag of every BIDI dialog (ulType): single choice
extern ChoiceList StatusList[];     // status query flags: multiple choice
extern ChoiceList AlertList[];      // wait-for-alert flags: multiple choice
extern ChoiceList ResetList[];      // reset type: multiple choice
extern ChoiceList ResponseList[];   // response format type: multiple choice
extern ChoiceList FileAttribList[]; // PrtOpen file attribute: multiple choice
extern ChoiceList OpenList[];       // PrtOpen open flag: multiple choice
extern ChoiceList ModeList[];       // PrtOpen open mode: multiple choice

// ---------------------------------------------------------------------------
// Helpers.

// The end row of a list, or null when none is found within CHOICE_MAX_ROWS.
PChoiceList ChoiceListEnd(PChoiceList pList);
// The number of rows before the end row.
ULONG ChoiceListCount(PChoiceList pList);
// The field value the end row holds (0 without an end row), and setting it.
ULONG ChoiceListValue(PChoiceList pList);
VOID ChoiceListSetValue(PChoiceList pList, ULONG ulValue);

// Field helpers for a dialog: show the list's value in field idField
// (decimal); read the field back (decimal, atoi rules) into the list and
// answer the value; and the "?" button: open choice dialog idDlg with
// pfnDlgProc on the list, store its answer in the list and show it.
VOID ShowListValue(HWND hwnd, ULONG idField, PChoiceList pList);
ULONG ReadListValue(HWND hwnd, ULONG idField, PChoiceList pList);
VOID PickListValue(HWND hwnd, ULONG idDlg, PFNWP pfnDlgProc, PChoiceList pList, ULONG idField);

// ---------------------------------------------------------------------------
// The choice dialogs.  Creation parameter: the value list; the dialog
// leaves the list itself alone and answers a value.

// Single choice, template 9026 ("Choices ?", list box 9027, OK 1, Cancel
// 2).  Opens with every row whose value equals the current value selected.
// OK, or a double click of either mouse button on the dialog or on a
// list item, answers the selected row's value (the current value when no
// row is selected); Cancel answers the current value.
MRESULT EXPENTRY ChoiceDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Multiple choice, template 9028 (multiple-selection list box 9029).
// Opens with every row selected whose value shares a bit with the current
// value (rows of value 0 never are); OK or a double click answers the OR
// of the selected rows' values (0 when none is selected); Cancel answers
// the current value.
MRESULT EXPENTRY ChoiceDlgProcMux(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
