// What every port-driver test shares: the module and its entry points, the
// result text and the binding.
#include "portdrv/portdrv.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// The selections of the BIDI command tests and the scratch text are also
// named by the converter tests; a definition there stands for the same
// variable, so these are weak.
#define PD_SHARED __attribute__((weak))

// Gives each port-driver test its result text, its binding and its dialog skeleton. PdDialog calls
// a test's run function on OK; that function reads its fields with PdReadText and PdReadNumber,
// binds an entry point through PdBindEntry and shows the outcome with PdShowText. The module
// handle and the resolved entry points are kept in globals, so a later test skips the steps
// already done. Failures met while binding are written into the caller's own PDTEXT, which must be
// initialised with PdTextInit before the binding is called.
HMODULE hPdrMod = 0;
HFILE hDrvFile = 0;
// PdShowNumber takes its limit from the size declared in the header, so a definition that replaces
// this one must also hold NAME_CHARS characters.
PD_SHARED char szTemp1[NAME_CHARS] = "";

PFNSPLPDOPEN pfnSplPdOpen = nullptr;
PFNSPLPDCLOSE pfnSplPdClose = nullptr;
PFNSPLPDWRITE pfnSplPdWrite = nullptr;
PFNSPLPDNEWPAGE pfnSplPdNewPage = nullptr;
PFNSPLPDABORTDOC pfnSplPdAbortDoc = nullptr;
PFNSPLPDRESETABORT pfnSplPdResetAbort = nullptr;
PFNSPLPDQUERY pfnSplPdQuery = nullptr;
PFNSPLPDSET pfnSplPdSet = nullptr;
PFNSPLPDSENDCMD pfnSplPdSendCmd = nullptr;
PFNSPLPDENUMPORT pfnSplPdEnumPort = nullptr;
PFNSPLPDGETPORTICON pfnSplPdGetPortIcon = nullptr;
PFNSPLPDINSTALLPORT pfnSplPdInstallPort = nullptr;
PFNSPLPDREMOVEPORT pfnSplPdRemovePort = nullptr;
PFNSPLPDSETPORT pfnSplPdSetPort = nullptr;
PFNSPLPDREMOTESETPORT pfnSplPdRemoteSetPort = nullptr;
PFNSPLPDGETPORTCONFIG pfnSplPdGetPortConfig = nullptr;

PD_SHARED ULONG ulCommand = 0;
PD_SHARED ULONG flOptions = 0;
PD_SHARED ULONG ulInputID = 0;
PD_SHARED ULONG ulOutputID = 0;
// These two are the records themselves, not pointers, in spite of the prefix. They are not weak,
// so a second definition elsewhere would fail to link.
INDATABIDIQINPUTBINS pInDataBidiQInputBins = {0, 0};
INDATABIDIQOUTPUTBINS pInDataBidiQOutputBins = {0, 0};

// ---------------------------------------------------------------------------
// The result text.

void PdTextInit(PPDTEXT pText, char *pszBuf, ULONG cchBuf) {
    // The buffer stays the caller's and must outlive the PDTEXT. With cchBuf 0 nothing is written
    // to it, and PdTextFull answers true from the start.
    pText->pszText = pszBuf;
    pText->cchText = cchBuf;
    pText->ulPos = 0;
    if (cchBuf > 0)
        pszBuf[0] = '\0';
}

void PdTextRestart(PPDTEXT pText) {
    // Moving the position alone would leave the old text readable up to its terminator, because
    // PdShowText passes the buffer from its start. Hence the terminator at the front as well.
    pText->ulPos = 0;
    if (pText->cchText > 0)
        pText->pszText[0] = '\0';
}

void PdTextAppend(PPDTEXT pText, const char *fmt, ...) {
    if (pText->cchText == 0 || pText->ulPos + 1 >= pText->cchText)
        return; // full: the rest is cut
    // The free space counts the terminator, and the check above leaves at least 2 here.
    ULONG room = pText->cchText - pText->ulPos;
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(pText->pszText + pText->ulPos, room, fmt, ap);
    va_end(ap);
    // A formatting error leaves the position where it was, so the next piece overwrites whatever
    // was written.
    if (n < 0)
        return;
    // vsnprintf answers the full length wanted, not the length written. At position 390 of 400 the
    // room is 10; a piece of 25 characters keeps 9, the position becomes 399 and the text counts
    // as full.
    ULONG kept = static_cast<ULONG>(n) < room ? static_cast<ULONG>(n) : room - 1;
    pText->ulPos += kept;
}

// The same test as in PdTextAppend: the position stops at cchText - 1, the place of the
// terminator.
BOOL PdTextFull(const PDTEXT *pText) { return pText->cchText == 0 || pText->ulPos + 1 >= pText->cchText; }

ULONG PdShowText(const PDTEXT *pText, PCSZ pszTitle) {
    return WinMessageBox(HWND_DESKTOP, vhwnd, pText->pszText, pszTitle, 0, MB_OK | MB_MOVEABLE);
}

// ---------------------------------------------------------------------------
// Binding.

namespace {

// The load's failure name is cleared first and has room for 128 characters.
constexpr ULONG kFailNameChars = 128;

void LoadFailureLines(PPDTEXT pText, PDLOADFAMILY family, APIRET rc, const char *pszFailName) {
    switch (family) {
    case PD_LOAD_OPEN:
        PdTextAppend(pText, "DosLoadModule failure\n");
        PdTextAppend(pText, "DosLoadModule rc = %ld\n", PdLong(rc));
        PdTextAppend(pText, "hmod = %X\n", static_cast<unsigned>(hPdrMod));
        break;
    case PD_LOAD_BOXED:
        PdTextAppend(pText, "DosLoadModule UNSUCCESSFULL\n");
        PdTextAppend(pText, "rc = %ld\n", PdLong(rc));
        // Only the low 16 bits are shown: a handle of 0x12345 prints as 2345.
        PdTextAppend(pText, "hmod = %X\n", static_cast<unsigned>(hPdrMod & 0xFFFF));
        break;
    case PD_LOAD_INTEXT:
        PdTextAppend(pText, "DosLoadModule CALL FAILED\n");
        PdTextAppend(pText, "rc = %ld\n", PdLong(rc));
        PdTextAppend(pText, "hmod = %X\n", static_cast<unsigned>(hPdrMod & 0xFFFF));
        break;
    }
    PdTextAppend(pText, "FailName = %s\n", pszFailName);
}

} // namespace

ULONG PdBindEntry(PPDTEXT pText, PDLOADFAMILY family, PCSZ pszPath, PCSZ pszName, PFN *ppfn, BOOL fStopAtBox) {
    ULONG fl = 0;
    // pszPath matters only while no module is loaded; with a handle present it is ignored.
    if (hPdrMod == 0) {
        char szFailName[kFailNameChars];
        memset(szFailName, 0, sizeof szFailName);
        APIRET rc = DosLoadModule(szFailName, sizeof szFailName, pszPath, &hPdrMod);
        if (rc != NO_ERROR) {
            szFailName[kFailNameChars - 1] = '\0';
            LoadFailureLines(pText, family, rc, szFailName);
            // The in-text family leaves its lines in pText for the caller to show.
            if (family != PD_LOAD_INTEXT)
                PdShowText(pText, "DosLoadModule results");
            fl |= PD_BOUND_LOADBOX;
            if (fStopAtBox)
                return fl;
        }
    }
    // An entry point found earlier ends the work here, without asking the module again.
    if (*ppfn != nullptr)
        return fl;

    ULONG ulprocType = 0;
    // Ordinal 0 makes the lookup go by name. The type is used only in the failure text, and
    // without fStopAtBox a failure here still goes on to the address query.
    APIRET rc = DosQueryProcType(hPdrMod, 0, pszName, &ulprocType);
    if (rc != NO_ERROR) {
        // Drops lines left by an earlier failure, so each box shows its own failure alone.
        PdTextRestart(pText);
        PdTextAppend(pText, "DosQueryProcType failure\n");
        PdTextAppend(pText, "DosQueryProcType for %s rc = %ld\n", pszName, PdLong(rc));
        PdTextAppend(pText, "ulprocType = %ld\n", PdLong(ulprocType));
        PdShowText(pText, "DosQueryProcType results");
        fl |= PD_BOUND_TYPEBOX;
        if (fStopAtBox)
            return fl;
    }

    PFN pfn = nullptr;
    rc = DosQueryProcAddr(hPdrMod, 0, pszName, &pfn);
    if (rc != NO_ERROR) {
        PdTextRestart(pText);
        PdTextAppend(pText, "DosQueryProcAddr failure\n");
        PdTextAppend(pText, "DosQueryProcAddr for %s rc = %ld\n", pszName, PdLong(rc));
        PdTextAppend(pText, "pfn = %lX\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pfn)));
        PdShowText(pText, "DosQueryProcAddr results");
        fl |= PD_BOUND_ADDRBOX;
        // *ppfn stays null on this path, which is what the callers test before calling through it.
        return fl;
    }
    *ppfn = pfn;
    return fl;
}

// ---------------------------------------------------------------------------
// Fields.

void PdShowNumber(HWND hwnd, ULONG idField, long lValue) {
    snprintf(szTemp1, sizeof szTemp1, "%ld", lValue);
    WinSetDlgItemText(hwnd, idField, szTemp1);
}

long PdReadNumber(HWND hwnd, ULONG idField) {
    // Cleared first because the buffer still holds the last number shown or read; a query that
    // writes nothing then yields an empty text.
    szTemp1[0] = '\0';
    WinQueryDlgItemText(hwnd, idField, PD_FIELD_CHARS, szTemp1);
    return ReadNumber(szTemp1);
}

void PdReadText(HWND hwnd, ULONG idField, LONG cchMax, char *pszBuf) {
    // Needs room for at least one character; a failed query leaves an empty string, not old
    // contents.
    pszBuf[0] = '\0';
    WinQueryDlgItemText(hwnd, idField, cchMax, pszBuf);
}

void PdEndDialog(HWND hwnd) { WinDismissDlg(hwnd, 1); }

MRESULT PdDialog(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, long idOk, void (*init)(HWND), void (*run)(HWND)) {
    switch (msg) {
    case WM_INITDLG:
        init(hwnd);
        break;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == idOk) {
            // The test runs before the dialog is dismissed, since it reads its fields from this
            // window. Returning 0 afterwards keeps the command from the default procedure, which
            // would dismiss the dialog itself.
            run(hwnd);
            PdEndDialog(hwnd);
            return 0;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
