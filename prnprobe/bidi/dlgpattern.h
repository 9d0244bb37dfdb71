// The pattern every BIDI command dialog shares, as helpers a dialog
// procedure calls from its branches:
//
//   WM_INITDLG  BidiDlgOpen (empties the log unless the dialog keeps it,
//               sets the title), then FillBidiFields over the dialog's
//               field table;
//   "?"         PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, ...)
//               (or the multiple-choice dialog for a flags field);
//   OK          ReadBidiFields over the same table, build the input data,
//               then BidiDlgSend: PrtUtilQuery or PrtUtilSet, nlines,
//               dismiss with 0, post 4800;
//   Cancel      dismiss with 0, nothing is sent.
#ifndef PRNPROBE_BIDI_DLGPATTERN_H
#define PRNPROBE_BIDI_DLGPATTERN_H

#include "bidi/prtdialogs.h"
#include "bidi/set_fields.h"

// The fields go in a table of rows (bidi/set_fields.h), filled with
// FillBidiFields on WM_INITDLG and read with ReadBidiFields on OK; these
// make the rows the query dialogs use: a shared text, a ULONG, and a
// list's value, each read at most 40 characters.
#define BIDI_TEXT_FIELD(id, psz) {(id), BF_TEXT, (psz), BIDI_FIELD_CHARS}
#define BIDI_NUMBER_FIELD(id, pul) {(id), BF_ULONG, (pul), BIDI_FIELD_CHARS}
#define BIDI_LIST_FIELD(id, list) {(id), BF_LIST, (list), BIDI_FIELD_CHARS}

// Shows a number in a field, and reads one (decimal, atoi rules, at most
// 40 characters).
VOID BidiShowNumber(HWND hwnd, LONG id, ULONG ulValue);
ULONG BidiReadNumber(HWND hwnd, LONG id);

// Opening: numlines = 0 unless fKeepLog; the title bar gets pszTitle
// unless it is null (the template's title stays).
VOID BidiDlgOpen(HWND hwnd, PCSZ pszTitle, BOOL fKeepLog);

// The end of OK: hands the call to PrtUtilSet (fSet) or PrtUtilQuery with
// the computer name, the name, the Flag (FlagList's value), the command
// and the input data; sets nlines to numlines, dismisses the dialog with 0
// and posts 4800 to vhwnd.
VOID BidiDlgSend(HWND hwnd, BOOL fSet, PSZ pszName, ULONG ulCommand, PVOID pInData, ULONG cbInData);

#endif
