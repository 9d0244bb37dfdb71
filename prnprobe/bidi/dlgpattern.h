// The pattern every BIDI command dialog shares, as helpers a dialog
// procedure calls from its branches:
//
//   WM_INITDLG  BidiDlgOpen (empties the log unless the dialog keeps it,
//               sets the title), then BidiFillFields over the dialog's
//               field table;
//   "?"         PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, ...)
//               (or the multiple-choice dialog for a flags field);
//   OK          BidiReadFields over the same table, build the input data,
//               then BidiDlgSend: PrtUtilQuery or PrtUtilSet, nlines,
//               dismiss with 0, post 4800;
//   Cancel      dismiss with 0, nothing is sent.
#ifndef PRNPROBE_BIDI_DLGPATTERN_H
#define PRNPROBE_BIDI_DLGPATTERN_H

#include "bidi/prtdialogs.h"

// One field of a dialog: its control, what it shows and stores.
enum BIDIFIELDKIND {
    BIDIF_TEXT,   // a shared text (psz, NAME_CHARS characters), read at most 40 characters
    BIDIF_NUMBER, // a ULONG (pul), shown in decimal, read with atoi rules
    BIDIF_LIST,   // the value a list's end row holds (pList), shown and read as a number
};

typedef struct _BIDIFIELD {
    LONG id;
    BIDIFIELDKIND kind;
    char *psz;
    ULONG *pul;
    PChoiceList pList;
} BIDIFIELD;

// A field table's rows.
#define BIDI_TEXT_FIELD(id, psz) {(id), BIDIF_TEXT, (psz), nullptr, nullptr}
#define BIDI_NUMBER_FIELD(id, pul) {(id), BIDIF_NUMBER, nullptr, (pul), nullptr}
#define BIDI_LIST_FIELD(id, list) {(id), BIDIF_LIST, nullptr, nullptr, (list)}

VOID BidiFillFields(HWND hwnd, const BIDIFIELD *pFields, ULONG cFields);
VOID BidiReadFields(HWND hwnd, const BIDIFIELD *pFields, ULONG cFields);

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
