// The result log store and the shared input globals.
#include "shell/prnprobe.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Tests write their results here line by line: LogPrintf fills the slot at numlines, LogAppendLast
// extends the slot before it, and LogPublish copies the count to nlines and posts the repaint
// message. Setting numlines to 0, as the input dialog does when it opens, starts a new log; old
// text stays in the slots until overwritten. The other globals carry names, level and job id from
// the dialog to the tests.
char szLineBuf[LOG_LINES][LOG_LINE_CHARS];
long iLength[LOG_LINES];
USHORT numlines = 0;
USHORT nlines = 0;

char vszComputerName[NAME_CHARS] = "";
char vszQueueName[NAME_CHARS] = "";
char vszNameEntry[NAME_CHARS] = "";
char vszPrntDevName[NAME_CHARS] = "PRINTER1";
char vszDriverName[NAME_CHARS] = "XKENULL";
char vszPortName[NAME_CHARS] = "LPT1";
char vszPortDriverName[NAME_CHARS] = "C:\\CALYX\\DLL\\PARALLEL.PDR";
char vszDllPath[NAME_CHARS] = "C:\\CALYX\\DLL\\HPPD.PDR";

ULONG ulLevelGlobal = 3;
ULONG ulJobIdGlobal = 0;
ULONG ulIndex = 0;
ULONG ulType = 0;
ULONG ulInterpreterID = 0;
long badParamsQuery = 0;
long badParamsSet = 0;

HAB vhab = NULLHANDLE;
HWND vhwnd = NULLHANDLE;
HWND hwndFrame = NULLHANDLE;

int LogPrintf(const char *fmt, ...) {
    if (numlines >= LOG_LINES)
        return -1;
    int slot = numlines;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(szLineBuf[slot], LOG_LINE_CHARS, fmt, ap);
    va_end(ap);
    // vsnprintf answers the length the uncut text would have had, so the kept text is measured
    // instead.
    iLength[slot] = static_cast<long>(strlen(szLineBuf[slot]));
    ++numlines;
    return slot;
}

void LogAppendLast(const char *text) {
    if (numlines == 0 || text == nullptr)
        return;
    int slot = numlines - 1;
    size_t have = strlen(szLineBuf[slot]);
    // One byte is kept for the NUL: with 120 characters present, room is 7; a full slot gives 0
    // and keeps its text.
    size_t room = LOG_LINE_CHARS - 1 - have;
    size_t add = strnlen(text, room);
    memcpy(szLineBuf[slot] + have, text, add);
    szLineBuf[slot][have + add] = '\0';
    iLength[slot] = static_cast<long>(have + add);
}

void LogPublish(void) {
    // Set before the post, so the new count is in place when the queued message is handled.
    nlines = numlines;
    WinPostMsg(vhwnd, UM_REPAINT_LOG, MPVOID, MPVOID);
}

long ReadNumber(const char *text) {
    if (text == nullptr)
        return 0;
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negative = false;
    // Either sign is stepped over; "-12" leaves 12 in value, negated at the end.
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    unsigned long value = 0;
    while (*p >= '0' && *p <= '9')
        value = value * 10 + static_cast<unsigned long>(*p++ - '0');
    // Negated as an unsigned number: a long text wraps as the 32-bit and
    // 64-bit numbers do, and never overflows a signed one.
    return static_cast<long>(negative ? 0UL - value : value);
}

void OpenDialog(ULONG idDlg, PFNWP pfnDlgProc) {
    WinDlgBox(HWND_DESKTOP, vhwnd, pfnDlgProc, NULLHANDLE, idDlg, nullptr);
}
