// The program's shared state and the helpers every test family uses.
#ifndef PRNPROBE_SHELL_PRNPROBE_H
#define PRNPROBE_SHELL_PRNPROBE_H

#include <calyx/kernel.h>
#include <calyx/win.h>

// ---------------------------------------------------------------------------
// Result log: 256 slots of 128 characters.  Tests append with LogPrintf; a
// line longer than 127 characters is cut, lines past the 256th are dropped.
#define LOG_LINES 256
#define LOG_LINE_CHARS 128

extern char szLineBuf[LOG_LINES][LOG_LINE_CHARS];
extern long iLength[LOG_LINES];
extern USHORT numlines;
extern USHORT nlines;

// Appends one line (printf-style) and answers its slot, or -1 when the log
// is full.  The stored length is that of the text kept in the slot.
int LogPrintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Completes the last line written with more text (cut at the slot's end).
void LogAppendLast(const char *text);
// Publishes the lines written so far: nlines = numlines, post 4800 to vhwnd.
void LogPublish(void);

// User messages to the client window.
#define UM_REPAINT_LOG 4800
#define UM_PRTQUERY_RESULT 4900
#define UM_CREATEPORT_RESULT 4901

// ---------------------------------------------------------------------------
// Shared input globals, each 260 characters.
#define NAME_CHARS 260
extern char vszComputerName[NAME_CHARS];
extern char vszQueueName[NAME_CHARS];
extern char vszNameEntry[NAME_CHARS];
extern char vszPrntDevName[NAME_CHARS];
extern char vszDriverName[NAME_CHARS];
extern char vszPortName[NAME_CHARS];
extern char vszPortDriverName[NAME_CHARS];
extern char vszDllPath[NAME_CHARS];

extern ULONG ulLevelGlobal;
extern ULONG ulJobIdGlobal;
extern ULONG ulIndex;
extern ULONG ulType;
extern ULONG ulInterpreterID;
extern long badParamsQuery;
extern long badParamsSet;

extern HAB vhab;
extern HWND vhwnd;
extern HWND hwndFrame;
extern RECTL rcl; // the rectangle of the last paint

// ---------------------------------------------------------------------------
// The window procedure of the client window and the command dispatcher.
MRESULT EXPENTRY ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// A row of the command table: what a menu command does after ulType and
// ulIndex are set.  Families wire their rows by defining their handlers and
// listing them in the dispatcher's table.
typedef void (*PFNCOMMAND)(ULONG id);

// Opens dialog id modally with the given procedure, owner vhwnd, resources
// from the program file, no creation data; the result is ignored.
void OpenDialog(ULONG idDlg, PFNWP pfnDlgProc);

// atoi rules: leading blanks, optional sign, digits; anything else ends the
// number; no digits gives 0.
long ReadNumber(const char *text);

#endif
