// The value lists and the multiple-choice dialog that the set and
// job-stream dialogs use, and the ids of the status template (9049) that
// the reset dialog shares with the status and alert-wait queries.
#ifndef PRNPROBE_BIDI_LISTS_SET_H
#define PRNPROBE_BIDI_LISTS_SET_H

#include "bidi/prtdialogs.h"

// Reset type, response format type, and PrtOpen's file attribute, open
// flag and open mode: multiple choice.
extern ChoiceList ResetList[];
extern ChoiceList ResponseList[];
extern ChoiceList FileAttribList[];
extern ChoiceList OpenList[];
extern ChoiceList ModeList[];

// The multiple-choice dialog, template 9028 (list box 9029 with several
// selections, OK 1, Cancel 2).  Creation parameter: the value list.  On
// opening every row sharing a bit with the current value is selected; OK
// answers the OR of the selected rows (0 with none), Cancel the current
// value.  A double click in the list counts as OK.
#define IDD_CHOICE_MUX 9028
#define IDL_CHOICE_MUX 9029
MRESULT EXPENTRY ChoiceDlgProcMux(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The status template 9049: the shared fields, the value field 9050 with
// its label 4043 and its "?" 9051, OK 1, Cancel 2.
#define IDD_BIDI_STATUS 9049
#define IDE_BIDI_STATUSFLAGS 9050
#define IDB_BIDI_STATUSFLAGS 9051
#define IDT_BIDI_STATUSFLAGS 4043

#endif
