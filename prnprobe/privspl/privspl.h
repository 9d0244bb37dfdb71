// What the port-administration and control-panel tests share: the rows
// that fill and read their dialog fields, the report text they build line
// by line, and the box that shows it.
#ifndef PRNPROBE_PRIVSPL_PRIVSPL_H
#define PRNPROBE_PRIVSPL_PRIVSPL_H

#include "shell/prnprobe.h"

#include <string>

// The version of a port creation as typed (carried over between commands).
extern char vszversionName[NAME_CHARS];
// The remote queue of the path query (carried over between commands).
extern char vszRemoteQueueName[NAME_CHARS];

// One entry field of a dialog: its control, the buffer that OK reads it
// into (cchRead characters with the NUL), and whether WM_INITDLG shows
// that buffer in it (otherwise the field keeps the template's default).
struct PRIVFIELD {
    ULONG idControl;
    char *pszBuffer;
    LONG cchRead;
    BOOL fShowBuffer;
};

// Fills the fields that show their buffers (WM_INITDLG).
void FillFields(HWND hwnd, const PRIVFIELD *pRows, ULONG cRows);
// Reads every field into its buffer (OK).
void ReadFields(HWND hwnd, const PRIVFIELD *pRows, ULONG cRows);

#define FIELD_ROWS(arr) arr, sizeof(arr) / sizeof(arr[0])

// A report of several lines, built in one text.
void AddLine(std::string &report, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// The report in a box: parent the desktop, owner the main client window,
// an OK button, movable.
void ShowReport(const std::string &report, PCSZ pszTitle);

// The text of a string field of an answer of cbAnswer bytes at pAnswer:
// null when the field is null or does not point at a text that ends
// inside the answer.
PCSZ AnswerText(PCSZ psz, const void *pAnswer, ULONG cbAnswer);

#endif
