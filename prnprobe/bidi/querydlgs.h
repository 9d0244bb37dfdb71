// The BIDI query dialogs that send input data, and their command tables:
// pass-through (read and send), interpreter (and packet size), bins, job
// lists, fonts, status, alert wait and the port-from-queue family.
#ifndef PRNPROBE_BIDI_QUERYDLGS_H
#define PRNPROBE_BIDI_QUERYDLGS_H

#include "bidi/dlgpattern.h"

// What a menu command of one of these dialogs shows and sends.
typedef struct _PRTQUERYDLGCMD {
    ULONG idMenu;
    PCSZ pszTitle;  // null: the template's title stays
    ULONG ulCommand;
    BOOL fSet;      // PrtUtilSet instead of PrtUtilQuery
    PCSZ pszLabel;  // the label the dialog sets (null: the template's)
    char *pszName;  // the shared text of the name field (null where the dialog has none of its own)
    ULONG *pulValue; // the number the dialog's value field shows and stores (null: none)
    ULONG ulLevel;  // the level shown when the dialog opens (port from queue)
} PRTQUERYDLGCMD;

// The row of menu command idMenu in the table of dialog idDlg, or null.
const PRTQUERYDLGCMD *FindPrtQueryDlgCommand(ULONG idDlg, ULONG idMenu);

// The values these dialogs keep of their own (the shared ones are in
// prnprobe.h): the packet size, the maximum number of jobs, the font id,
// and the alert handle of the alert-read dialog; all 0 at start.
extern ULONG ulPacketSize;
extern ULONG ulMaxJobs;
extern ULONG ulFontID;
extern ULONG ulAlertHandle;

MRESULT EXPENTRY Prt_Q_PassThru_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY Prt_Q_Interpreter_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY Prt_Q_OutputBins_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY Prt_Q_Jobs_Complete_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY Prt_Q_Fonts_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY Prt_Q_Status_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY Prt_Q_Alert_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY PrtGetPortFromQ_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
