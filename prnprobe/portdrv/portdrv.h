// The port-driver tests: the module and entry points they share, the
// result text every test composes, the binding that loads the module once
// and resolves each entry point on first use, and the dialog procedures.
#ifndef PRNPROBE_PORTDRV_PORTDRV_H
#define PRNPROBE_PORTDRV_PORTDRV_H

#include "shell/prnprobe.h"

#include <calyx/portdrv.h>

// ---------------------------------------------------------------------------
// Shared state, window thread only.

// The port-driver module: 0 until the first test loads it; never released
// or replaced afterwards, whatever path a later dialog shows.
extern HMODULE hPdrMod;
// The device handle of the last successful SplPdOpen, or what a dialog's
// "hDevice:" field held at its last OK.
extern HFILE hDrvFile;
// Scratch text for numbers shown in and read from fields (decimal).
extern char szTemp1[NAME_CHARS];

// One variable per entry point; null until resolved, never reset.
extern PFNSPLPDOPEN pfnSplPdOpen;
extern PFNSPLPDCLOSE pfnSplPdClose;
extern PFNSPLPDWRITE pfnSplPdWrite;
extern PFNSPLPDNEWPAGE pfnSplPdNewPage;
extern PFNSPLPDABORTDOC pfnSplPdAbortDoc;
extern PFNSPLPDRESETABORT pfnSplPdResetAbort;
extern PFNSPLPDQUERY pfnSplPdQuery;
extern PFNSPLPDSET pfnSplPdSet;
extern PFNSPLPDSENDCMD pfnSplPdSendCmd;
extern PFNSPLPDENUMPORT pfnSplPdEnumPort;
extern PFNSPLPDGETPORTICON pfnSplPdGetPortIcon;
extern PFNSPLPDINSTALLPORT pfnSplPdInstallPort;
extern PFNSPLPDREMOVEPORT pfnSplPdRemovePort;
extern PFNSPLPDSETPORT pfnSplPdSetPort;
extern PFNSPLPDREMOTESETPORT pfnSplPdRemoteSetPort;
extern PFNSPLPDGETPORTCONFIG pfnSplPdGetPortConfig;

// The BIDI command tests' selections and input records.  ulCommand is
// shared with the converter tests, ulInterpreterID (shell) with the BIDI
// command dialogs.
extern ULONG ulCommand;
extern ULONG flOptions;
extern ULONG ulInputID;
extern ULONG ulOutputID;

typedef struct _INDATABIDIQINPUTBINS {
    ULONG ulInterpreterID;
    ULONG ulInputID;
} INDATABIDIQINPUTBINS, *PINDATABIDIQINPUTBINS;

typedef struct _INDATABIDIQOUTPUTBINS {
    ULONG ulInterpreterID;
    ULONG ulOutputID;
} INDATABIDIQOUTPUTBINS, *PINDATABIDIQOUTPUTBINS;

extern INDATABIDIQINPUTBINS pInDataBidiQInputBins;
extern INDATABIDIQOUTPUTBINS pInDataBidiQOutputBins;

// ---------------------------------------------------------------------------
// The result text: a fixed buffer and a write position.  Every piece is
// appended at the position, which advances by the length kept; what does
// not fit is cut at the buffer's end (the text stays terminated).

#define PD_TEXT_CHARS 400
#define PD_ENUM_TEXT_CHARS 800
#define PD_CONFIG_TEXT_CHARS 512

// Fields are read back at most 39 characters (40 with the terminator).
#define PD_FIELD_CHARS 40

typedef struct _PDTEXT {
    char *pszText;
    ULONG cchText; // the buffer, terminator included
    ULONG ulPos;
} PDTEXT, *PPDTEXT;

void PdTextInit(PPDTEXT pText, char *pszBuf, ULONG cchBuf);
// The text restarts: the next piece is written at the start.
void PdTextRestart(PPDTEXT pText);
void PdTextAppend(PPDTEXT pText, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// Whether the text has reached the end of its buffer.
BOOL PdTextFull(const PDTEXT *pText);
// The result box: desktop parent, vhwnd owner, OK and moveable.
ULONG PdShowText(const PDTEXT *pText, PCSZ pszTitle);

// ---------------------------------------------------------------------------
// Binding.

// Which lines a failed load appends, and whether they get a box.
typedef enum _PDLOADFAMILY {
    PD_LOAD_OPEN,   // "DosLoadModule failure", the whole handle, a box
    PD_LOAD_BOXED,  // "DosLoadModule UNSUCCESSFULL", low 16 bits, a box
    PD_LOAD_INTEXT, // "DosLoadModule CALL FAILED", low 16 bits, no box
} PDLOADFAMILY;

// What the binding showed.
#define PD_BOUND_LOADBOX 0x0001 // the load failed (its box shown when the family has one)
#define PD_BOUND_TYPEBOX 0x0002 // DosQueryProcType failed, its box shown
#define PD_BOUND_ADDRBOX 0x0004 // DosQueryProcAddr failed, its box shown

// Loads the module from pszPath unless one is loaded, then resolves
// pszName into *ppfn unless it is resolved already.  With fStopAtBox the
// binding ends at its first failure (the configuration test).  Answers the
// PD_BOUND_ flags of what failed; the entry point is usable when *ppfn is
// no longer null.
ULONG PdBindEntry(PPDTEXT pText, PDLOADFAMILY family, PCSZ pszPath, PCSZ pszName, PFN *ppfn, BOOL fStopAtBox);

// The same for a typed entry-point variable.
template <class T>
ULONG PdBind(PPDTEXT pText, PDLOADFAMILY family, PCSZ pszPath, PCSZ pszName, T &pfnEntry,
             BOOL fStopAtBox = FALSE) {
    PFN pfn = reinterpret_cast<PFN>(reinterpret_cast<void (*)(void)>(pfnEntry));
    ULONG fl = PdBindEntry(pText, family, pszPath, pszName, &pfn, fStopAtBox);
    pfnEntry = reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(pfn));
    return fl;
}

// ---------------------------------------------------------------------------
// Field helpers.

// A 32-bit value as "%ld" shows it: signed, so a -1 typed into a field
// comes back as -1, not as 4294967295.
inline long PdLong(ULONG ulValue) { return static_cast<long>(static_cast<LONG>(ulValue)); }

// Shows a number in decimal through szTemp1.
void PdShowNumber(HWND hwnd, ULONG idField, long lValue);
// Reads a field (at most 39 characters) through szTemp1 with atoi rules.
long PdReadNumber(HWND hwnd, ULONG idField);
// Reads a text field into a buffer of at least cchMax characters.
void PdReadText(HWND hwnd, ULONG idField, LONG cchMax, char *pszBuf);

// Ends the test's dialog with 1 (every port-driver test ends so).
void PdEndDialog(HWND hwnd);

// The shape every port-driver test dialog shares: init fills the fields on
// WM_INITDLG; the OK button idOk runs the test and ends the dialog with 1;
// everything else (Cancel included) goes to the default dialog procedure.
MRESULT PdDialog(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, long idOk, void (*init)(HWND), void (*run)(HWND));

// ---------------------------------------------------------------------------
// Dialog procedures (their rows are in the command table).

MRESULT EXPENTRY SplPdOpen_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplPdClose_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplPdAbortDoc_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplPdResetAbort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplPdWrite_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplPdNewPage_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplPdQuery_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplPdSet_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplPdSendCmd_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplInterpreterID_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplBidiQInputBins_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplBidiQOutputBins_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplPdEnumPort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplPdGetPortIcon_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplPdInstallPort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplPdRemovePort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplPdSetPort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplPdRemoteSetPort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplPdGetPortConfig_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
