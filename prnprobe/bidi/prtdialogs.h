// The BIDI command dialogs: the values they share, the value lists with
// their choice dialog, and the generic dialog that serves the query and
// set commands without input data.
//
// Every BIDI dialog follows one pattern: it empties the log when it opens,
// takes its title and command from the menu command that opened it, shows
// the shared values and the Flag, lets the "?" button pick the Flag from
// FlagList, and on OK stores the fields back and hands the call to
// PrtUtilQuery or PrtUtilSet (bidi/prtworker.h).  bidi/dlgpattern.h has
// that pattern as helpers; the dialogs with input data are declared in
// bidi/querydlgs.h, the bad-parameter checks in bidi/badparams.h, and
// their ids in bidi/bidi_ids.h.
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
// Value lists, their helpers and the two choice dialogs.
#include "bidi/choice.h"

// Control ids the BIDI dialogs share (IDE_BIDI_COMPUTER, IDE_BIDI_NAME,
// IDE_BIDI_FLAG, IDB_BIDI_FLAGLIST, IDT_BIDI_NAME) and the templates of the
// generic dialog (IDD_BIDI_GENERIC, IDD_BIDI_READ_ALERT) are named in
// bidi/bidi_ids.h, which choice.h brings in.

// ---------------------------------------------------------------------------
// The generic dialog, template 9037 (template 9400 for BIDI_READ_ALERT,
// whose OK 9408 sends the alert handle typed in 9407 as one ULONG of input
// data, with the Flag the other dialogs show), and its table: for each menu command the title, the command, the label of
// the name field and the shared value that field edits.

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
