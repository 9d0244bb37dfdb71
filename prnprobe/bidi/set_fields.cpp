// Filling and reading the field rows of a dialog.
#include "bidi/set_fields.h"

#include <cstdio>

namespace {

// The text of a field, at most cch characters, into szTemp.
PCSZ readText(HWND hwnd, ULONG id, LONG cch) {
    // One more than the characters wanted, for the zero: cch 5 gives 6. A negative cch, or one too
    // large for szTemp, falls back to the whole buffer. The text lies in the shared szTemp, so it
    // must be used before the next call overwrites it.
    LONG room = cch + 1;
    if (room < 1 || room > static_cast<LONG>(sizeof szTemp))
        room = sizeof szTemp;
    WinQueryDlgItemText(hwnd, id, room, szTemp);
    return szTemp;
}

} // namespace

VOID FillBidiFields(HWND hwnd, const BIDIFIELD *pRows, ULONG cRows) {
    char sz[24];
    for (ULONG i = 0; i < cRows; ++i) {
        const BIDIFIELD &r = pRows[i];
        switch (r.kind) {
        case BF_TEXT:
            WinSetDlgItemText(hwnd, r.id, static_cast<PCSZ>(r.pv));
            // Text and list rows set their control themselves and skip the shared call after the
            // switch, which would show whatever sz holds.
            continue;
        case BF_ULONG:
            // Shown as signed, so 0xFFFFFFFF appears as -1 and not as 4294967295.
            snprintf(sz, sizeof sz, "%ld", static_cast<long>(static_cast<LONG>(*static_cast<ULONG *>(r.pv))));
            break;
        case BF_USHORT:
            snprintf(sz, sizeof sz, "%u", static_cast<unsigned>(*static_cast<USHORT *>(r.pv)));
            break;
        case BF_CHAR:
            snprintf(sz, sizeof sz, "%u", static_cast<unsigned>(*static_cast<BYTE *>(r.pv)));
            break;
        case BF_TIME:
            snprintf(sz, sizeof sz, "%il", static_cast<int>(*static_cast<USHORT *>(r.pv)));
            break;
        case BF_LIST:
            ShowListValue(hwnd, r.id, static_cast<PChoiceList>(r.pv));
            continue;
        }
        WinSetDlgItemText(hwnd, r.id, sz);
    }
}

VOID ReadBidiFields(HWND hwnd, const BIDIFIELD *pRows, ULONG cRows) {
    for (ULONG i = 0; i < cRows; ++i) {
        const BIDIFIELD &r = pRows[i];
        if (r.kind == BF_TEXT) {
            // The buffer holds cchRead characters and the zero.
            WinQueryDlgItemText(hwnd, r.id, r.cchRead + 1, static_cast<PSZ>(r.pv));
            continue;
        }
        // The remaining kinds go through the shared szTemp; each is converted before the next row
        // is read.
        PCSZ psz = readText(hwnd, r.id, r.cchRead);
        switch (r.kind) {
        case BF_ULONG:
            *static_cast<ULONG *>(r.pv) = static_cast<ULONG>(ReadNumber(psz));
            break;
        case BF_USHORT:
        // Only the low 16 bits are kept: 65537 is stored as 1. For a time shown as 30l, reading
        // stops at the letter and gives 30.
        case BF_TIME:
            *static_cast<USHORT *>(r.pv) = static_cast<USHORT>(ReadNumber(psz));
            break;
        case BF_CHAR:
            *static_cast<BYTE *>(r.pv) = static_cast<BYTE>(psz[0]);
            break;
        case BF_LIST:
            ChoiceListSetValue(static_cast<PChoiceList>(r.pv), static_cast<ULONG>(ReadNumber(psz)));
            break;
        // Not reached, as text rows have already moved on above.
        case BF_TEXT:
            break;
        }
    }
}
