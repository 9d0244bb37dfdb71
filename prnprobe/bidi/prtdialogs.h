// The BIDI command dialogs: the values they share, the value lists with
// their choice dialog, and the generic dialog that serves the query and
// set commands without input data.
//
// Every BIDI dialog follows one pattern: it empties the log when it opens,
// takes its title and command from the menu command that opened it, shows
// the shared values and the Flag, lets the "?" button pick the Flag from
// FlagList, and on OK stores the fields back and hands the call to
// PrtUtilQuery or PrtUtilSet (bidi/prtworker.h).
#ifndef PRNPROBE_BIDI_PRTDIALOGS_H
#define PRNPROBE_BIDI_PRTDIALOGS_H

#include <calyx/types.h>
#include <calyx/win.h>

#include "shell/prnprobe.h"

// ---------------------------------------------------------------------------
// Values the BIDI dialogs share besides those of the shell (prnprobe.h).
extern char vszObjectName[NAME_CHARS]; // object name of the spooler-administration commands
extern char vszControl[NAME_CHARS];    // object name of the extra administration commands
extern char szTemp[NAME_CHARS];        // scratch text of number fields (window thread)

// Names and numbers are read from the fields up to this many characters.
#define BIDI_FIELD_CHARS 40

// ---------------------------------------------------------------------------
// Value lists.
//
// A value list is an array of rows ending with the row whose szItem is
// "{LIST_END}".  That last row is no value of the list: its ulFlag holds
// the current value of the dialog field the list serves.  The field shows
// it when a dialog opens, takes it back on OK, and a choice made with the
// list replaces both.
#define CHOICE_ITEM_CHARS 25
#define CHOICE_LIST_END "{LIST_END}"
#define CHOICE_MAX_ROWS 64 // no list is longer; a list without an end row is read no further

typedef struct _ChoiceList {
    CHAR szItem[CHOICE_ITEM_CHARS];
    ULONG ulFlag;
} ChoiceList, *PChoiceList;

// The Flag of every BIDI dialog (the ulType argument): single choice.
extern ChoiceList FlagList[];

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

// The single-choice dialog, template 9026 ("Choices ?", list box 9027, OK
// 1, Cancel 2).  Creation parameter: the value list.  The dialog's result
// is the chosen row's value, or the current value on Cancel and when no
// row is chosen.  A double click in the list (LN_ENTER) counts as OK.
#define IDD_CHOICE 9026
#define IDL_CHOICE 9027
MRESULT EXPENTRY ChoiceDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---------------------------------------------------------------------------
// Control ids the BIDI dialogs share.
#define IDE_BIDI_COMPUTER 9031 // ComputerName
#define IDE_BIDI_NAME 9032     // DeviceName, QueueName, PortName or ObjectName
#define IDE_BIDI_FLAG 9033     // Flag
#define IDB_BIDI_FLAGLIST 9036 // "?" of the Flag
#define IDT_BIDI_NAME 102      // the label of the name field

// ---------------------------------------------------------------------------
// The generic dialog, template 9037 (template 9400 for BIDI_READ_ALERT),
// and its table: for each menu command the title, the command, the label of
// the name field and the shared value that field edits.
#define IDD_BIDI_GENERIC 9037
#define IDD_BIDI_READ_ALERT 9400

typedef struct _PRTGENERICCMD {
    ULONG idMenu;
    PCSZ pszTitle;
    ULONG ulCommand;
    PCSZ pszLabel;
    char *pszValue; // NAME_CHARS characters
} PRTGENERICCMD;

extern const PRTGENERICCMD kPrtGenericCommands[];
extern const ULONG kPrtGenericCommandCount;

// The row of a menu command, or null.
const PRTGENERICCMD *FindPrtGenericCommand(ULONG idMenu);
// TRUE for the commands the generic dialog hands to PrtUtilSet.
BOOL IsPrtSetCommand(ULONG ulCommand);

MRESULT EXPENTRY Prt_Q_Alert_Level_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
