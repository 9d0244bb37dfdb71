// The field rows, the report text and the report box of the
// port-administration and control-panel tests.
#include "privspl/privspl.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

char vszversionName[NAME_CHARS] = "";
char vszRemoteQueueName[NAME_CHARS] = "";

// Only rows marked fShowBuffer are preset from their buffer; the other controls are left
// untouched.
void FillFields(HWND hwnd, const PRIVFIELD *pRows, ULONG cRows) {
    for (ULONG i = 0; i < cRows; ++i)
        if (pRows[i].fShowBuffer)
            WinSetDlgItemText(hwnd, pRows[i].idControl, pRows[i].pszBuffer);
}

void ReadFields(HWND hwnd, const PRIVFIELD *pRows, ULONG cRows) {
    for (ULONG i = 0; i < cRows; ++i)
        WinQueryDlgItemText(hwnd, pRows[i].idControl, pRows[i].cchRead, pRows[i].pszBuffer);
}

void AddLine(std::string &report, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char line[512];
    // vsnprintf answers the full length without the terminator, so n = 511 still fits in line,
    // while n = 512 takes the second pass.
    int n = vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    if (n < 0)
        return;
    if (static_cast<size_t>(n) < sizeof line) {
        report.append(line, static_cast<size_t>(n));
        return;
    }
    // A line longer than the scratch buffer (a long device id or path).
    std::string big(static_cast<size_t>(n) + 1, '\0');
    // The first pass used up ap, so the list must be started again before it is read a second
    // time.
    va_start(ap, fmt);
    vsnprintf(&big[0], big.size(), fmt, ap);
    va_end(ap);
    // Drops the extra byte that held the terminator, which would otherwise end up inside the
    // report.
    big.resize(static_cast<size_t>(n));
    report += big;
}

void ShowReport(const std::string &report, PCSZ pszTitle) {
    WinMessageBox(HWND_DESKTOP, vhwnd, report.c_str(), pszTitle, 0, MB_OK | MB_MOVEABLE);
}

PCSZ AnswerText(PCSZ psz, const void *pAnswer, ULONG cbAnswer) {
    if (psz == nullptr || pAnswer == nullptr)
        return nullptr;
    uintptr_t begin = reinterpret_cast<uintptr_t>(pAnswer), at = reinterpret_cast<uintptr_t>(psz);
    // Subtracting begin avoids an overflowing begin + cbAnswer. With cbAnswer 100 and psz at
    // offset 90, the terminator must lie in the last 10 bytes.
    if (at < begin || at - begin >= cbAnswer)
        return nullptr;
    return memchr(psz, 0, cbAnswer - (at - begin)) != nullptr ? psz : nullptr;
}
