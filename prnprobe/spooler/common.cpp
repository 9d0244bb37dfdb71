// What every spooler test shares: answer buffers, reading them within
// their bounds, and the number fields and check boxes of the set dialogs.
#include "spooler/spooler.h"
#include "spooler/field_rows.h"

#include "shell/helpers.h"
#include "shell/prnprobe.h"

#include <calyx/kernel.h>

#include <cstdio>
#include <cstring>

// Reads spooler answers without leaving the buffer they came in, and moves texts and numbers
// between dialog fields and records. A SpoolerAnswer pairs a buffer's start with its size; a
// string pointer found in a record is checked against that range, and a null or stray one gives a
// placeholder text instead. AllocAnswer and FreeAnswer bracket the life of such a buffer, so
// strings taken from it must be used before it is freed.
PCSZ SpoolerAnswer::Text(PCSZ psz) const {
    if (psz == nullptr)
        return "(Null)";
    const BYTE *p = reinterpret_cast<const BYTE *>(psz);
    if (base == nullptr || p < base || p >= base + cb)
        return "(Bad pointer)";
    size_t room = static_cast<size_t>(base + cb - p);
    if (memchr(p, 0, room) == nullptr)
        return "(Bad pointer)";
    return psz;
}

// Gives the precision for a %.*s, so a fixed-width name needs no terminator. The width is first
// cut to the bytes left: a 13-byte record starting 5 bytes before the end is searched for 5.
int SpoolerAnswer::NameChars(const void *p, size_t cch) const {
    const BYTE *b = static_cast<const BYTE *>(p);
    if (!Holds(b, 0))
        return 0;
    size_t room = static_cast<size_t>(base + cb - b);
    if (cch > room)
        cch = room;
    return static_cast<int>(strnlen(reinterpret_cast<const char *>(b), cch));
}

PVOID AllocAnswer(ULONG cb) {
    PVOID p = nullptr;
    if (DosAllocMem(&p, cb, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR)
        return nullptr;
    return p;
}

void FreeAnswer(PVOID p) {
    if (p != nullptr)
        DosFreeMem(p);
}

long DlgNumber(HWND hwnd, ULONG id) {
    char szNumber[10]; // at most 9 characters
    WinQueryDlgItemText(hwnd, id, sizeof szNumber, szNumber);
    return ReadNumber(szNumber);
}

long RowNumber(HWND hwnd, ULONG id, LONG cch) {
    char szNumber[NAME_CHARS];
    // A negative or too large cch means the whole buffer less its NUL.
    if (cch < 0 || cch >= static_cast<LONG>(sizeof szNumber))
        cch = sizeof szNumber - 1;
    WinQueryDlgItemText(hwnd, id, cch + 1, szNumber);
    return ReadNumber(szNumber);
}

void SetDlgNumber(HWND hwnd, ULONG id, long value) {
    char szNumber[24];
    snprintf(szNumber, sizeof szNumber, "%ld", value);
    WinSetDlgItemText(hwnd, id, szNumber);
}

void LogDriverData(const SpoolerAnswer &a, const DRIVDATA *pdd, const char *const fmt[3]) {
    if (pdd == nullptr)
        return;
    if (!a.Holds(pdd, DRIVDATA_HEADER_SIZE)) {
        LogPrintf(fmt[2], "(Bad pointer)");
        return;
    }
    LogPrintf(fmt[0], L32(pdd->cb));
    LogPrintf(fmt[1], L32(pdd->lVersion));
    // The name may fill its array without a NUL, so it is copied and terminated before printing.
    char szDevice[sizeof pdd->szDeviceName + 1];
    memcpy(szDevice, pdd->szDeviceName, sizeof pdd->szDeviceName);
    szDevice[sizeof pdd->szDeviceName] = '\0';
    LogPrintf(fmt[2], szDevice);
}

// The field points at buf itself, so buf must outlive each use of the record.
void ReadText(HWND hwnd, ULONG id, TextBuffer &buf, LONG cchMax, PSZ &field) {
    if (cchMax >= static_cast<LONG>(sizeof buf))
        cchMax = sizeof buf - 1;
    WinQueryDlgItemText(hwnd, id, cchMax + 1, buf);
    field = buf;
}

void LimitFields(HWND hwnd, const ULONG *ids, int n) {
    for (int i = 0; i < n; ++i)
        WinSendDlgItemMsg(hwnd, ids[i], EM_SETTEXTLIMIT, MPFROMSHORT(NAME_CHARS), MPVOID);
}

void ShowCodeBox(HWND hwnd, USHORT ids, APIRET rc) {
    char szRc[16];
    snprintf(szRc, sizeof szRc, "%lu", static_cast<unsigned long>(rc));
    ErrorMessage(hwnd, ids, szRc);
}

PVOID ValueBuffer::FromText(PSZ psz) {
    // A record's text field points at its own 260-character buffer, so the
    // bytes the call is told of are there as they are.
    return psz;
}

// Clears the whole buffer first, as a call may be told of more bytes than the number has. The
// pointer is good only while this ValueBuffer lives.
PVOID ValueBuffer::FromUShort(USHORT us) {
    memset(bytes, 0, sizeof bytes);
    memcpy(bytes, &us, sizeof us);
    return bytes;
}
