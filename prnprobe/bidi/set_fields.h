// Field rows of the set and job-stream dialogs: one row per field names
// the control, how its text stands for the value, where the value lives
// and how many characters are read back.  One table per dialog fills the
// fields when it opens and reads them back on OK.
#ifndef PRNPROBE_BIDI_SET_FIELDS_H
#define PRNPROBE_BIDI_SET_FIELDS_H

#include "bidi/prtdialogs.h"

enum BIDIFIELDKIND {
    BF_TEXT,   // a text buffer (char[cchBuf]), shown and stored as typed
    BF_ULONG,  // a ULONG, decimal (atoi rules)
    BF_USHORT, // a USHORT, decimal, kept to 16 bits
    BF_CHAR,   // a BYTE: shown as its decimal value, read as the code of the first character typed
    BF_TIME,   // a USHORT shown with "%il" (the number and the letter l), read as a number
    BF_LIST,   // the current value of a value list (its end row), decimal
};

typedef struct _BIDIFIELD {
    ULONG id;
    BIDIFIELDKIND kind;
    void *pv;     // char[cchBuf], ULONG, USHORT, BYTE or ChoiceList[]
    LONG cchRead; // at most this many characters are read back (and, for text, the buffer holds one more)
} BIDIFIELD;

#define BIDI_FIELD_COUNT(table) (sizeof(table) / sizeof((table)[0]))

// Shows each row's value in its field.
VOID FillBidiFields(HWND hwnd, const BIDIFIELD *pRows, ULONG cRows);
// Reads each row's field back into its value.
VOID ReadBidiFields(HWND hwnd, const BIDIFIELD *pRows, ULONG cRows);

#endif
