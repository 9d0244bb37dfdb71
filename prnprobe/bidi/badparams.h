// The bad-parameter checks of PrtQuery and PrtSet: raw argument values
// from two lists, an input address typed as a number and any length, one
// call on the window thread through the run-time binding, and the code
// with the arguments in a message box.
#ifndef PRNPROBE_BIDI_BADPARAMS_H
#define PRNPROBE_BIDI_BADPARAMS_H

#include <calyx/types.h>
#include <calyx/win.h>

// One row of a type or command list.
typedef struct _BADPARAMROW {
    PCSZ pszItem;  // the list's text
    ULONG ulValue; // the value the row stands for
    PCSZ pszName;  // the command's name line (query commands), or null
} BADPARAMROW;

extern const BADPARAMROW kBadQueryTypes[];
extern const ULONG kBadQueryTypeCount;
extern const BADPARAMROW kBadQueryCommands[];
extern const ULONG kBadQueryCommandCount;
extern const BADPARAMROW kBadSetTypes[];
extern const ULONG kBadSetTypeCount;
extern const BADPARAMROW kBadSetCommands[];
extern const ULONG kBadSetCommandCount;

// The input length each dialog remembers (0 at start).
extern ULONG cbInDataBadQuery;
extern ULONG cbInDataBadSet;

#define BAD_RESULT_CHARS 800

// The message-box texts, written into pszBuf (cbBuf bytes, cut to fit,
// always terminated).  Answer their length.
ULONG FormatBadQueryResult(PSZ pszBuf, ULONG cbBuf, ULONG rc, PCSZ pszComputerName, PCSZ pszDeviceName,
                           ULONG ulType, ULONG ulCommand, ULONG cbInData);
ULONG FormatBadSetResult(PSZ pszBuf, ULONG cbBuf, ULONG rc, PCSZ pszComputerName, PCSZ pszPortName, ULONG ulType,
                         ULONG ulCommand, ULONG cbInData);

MRESULT EXPENTRY Prt_Q_CheckBadParams_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY Prt_S_CheckBadParams_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
