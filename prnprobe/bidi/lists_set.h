// What the set and job-stream dialogs take from the shared BIDI pieces:
// the value lists and both choice dialogs (bidi/choice.h, through
// bidi/prtdialogs.h), the ids of the multiple-choice dialog 9028
// (bidi/bidi_ids.h), and the names they give the status template (9049)
// that the reset dialog shares with the status and alert-wait queries.
#ifndef PRNPROBE_BIDI_LISTS_SET_H
#define PRNPROBE_BIDI_LISTS_SET_H

#include "bidi/bidi_ids.h"
#include "bidi/prtdialogs.h"

// The status template 9049: the shared fields, the value field 9050 with
// its label 4043 and its "?" 9051, OK 1, Cancel 2.
#define IDD_BIDI_STATUS IDD_STATUS
#define IDE_BIDI_STATUSFLAGS IDE_STATUS_FLAGS
#define IDB_BIDI_STATUSFLAGS IDB_STATUS_FLAGLIST
#define IDT_BIDI_STATUSFLAGS IDT_STATUS_FLAGS

#endif
