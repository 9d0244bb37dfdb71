// BIDI query results: the result block a PrtQuery worker posts to the
// client window with message 4900, the query result window (dialog 10001)
// that shows it, and the decoders that turn the returned buffer into lines.
#ifndef PRNPROBE_BIDI_BIDI_H
#define PRNPROBE_BIDI_BIDI_H

#include <calyx/bidi.h>
#include <calyx/win.h>

#include "bidi/bidi_ids.h"

#include <stddef.h>

// ---------------------------------------------------------------------------
// The result block of one PrtQuery (PRTSETSTEMP).
//
// The PrtQuery worker fills it and posts it to vhwnd with message 4900
// (first parameter: the block's address, second: 0); from the post on, the
// block and everything it points to belong to the window thread, and the
// worker never touches them again.  The query result window reads the block
// while it fills its list and then releases it with FreePrtQueryResult.
//
// Allocation contract: the block itself, the two name copies and the output
// buffer are four separate DosAllocMem allocations (committed, readable,
// writable, zero-filled), because the window gives each back with
// DosFreeMem.  pInData is never dereferenced or freed by the receiver: it
// points into the worker's argument block, which the worker frees itself.
typedef struct _PRTSETSTEMP {
    PSZ pszComputerName; // the worker's own copy of the computer name (may be empty, or null)
    PSZ pszDeviceName;   // the worker's own copy of the device name (may be empty, or null)
    ULONG ulType;        // as passed to PrtQuery
    ULONG ulCommand;     // as passed to PrtQuery
    PVOID pInData;       // as passed to PrtQuery; not the receiver's to read
    ULONG cbInData;      // as passed to PrtQuery
    PVOID pOutData;      // the output buffer, BIDI_QUERY_BUFFER_SIZE (4096) bytes
    ULONG cbOutData;     // in: 4096; out: what PrtQuery left there (length returned, or needed)
    ULONG rc;            // the return code of PrtQuery
} PRTSETSTEMP, *PPRTSETSTEMP;

// Releases a result block: the two name copies, the output buffer and the
// block itself, each with DosFreeMem; null members are skipped.  A null
// block is ignored.
void FreePrtQueryResult(PPRTSETSTEMP pResult);

// ---------------------------------------------------------------------------
// The query result window, dialog 10001 (modeless, parent the desktop,
// owner the main window), opened by the client window for message 4900
// with the result block as its creation parameter.
#define UM_PLACE_RESULT_WINDOW 4097

MRESULT EXPENTRY DispPrtQueryDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Empties list box 10002 of hwnd and fills it with the lines of one query
// result: the header, the error lines, then the decoded buffer.  pBuf is
// the 4096-byte output buffer; cbBuf the length PrtQuery left in cbOutData
// (shown as cbNeeded).  cbInData is accepted and not used.
void DisplayPrtQuery(HWND hwnd, ULONG ulCommand, PVOID pBuf, ULONG cbBuf, ULONG rc, PSZ pszComputerName,
                     PSZ pszDeviceName, ULONG ulType, ULONG cbInData);

// ---------------------------------------------------------------------------
// Decoding without a window.  The decoders write each finished line (at
// most 1999 characters) to a sink; DisplayPrtQuery's sink appends the line
// to the list box, the tests' and the fuzzer's collect the strings.
#define BIDI_LINE_CHARS 2000

typedef struct _BIDILINESINK {
    void (*pfnLine)(void *pv, const char *pszLine);
    void *pv;
} BIDILINESINK;

// A range of memory outside the returned buffer that the host vouches for:
// the only place besides the buffer where the alert decoder reads the
// strings whose addresses PRTALERT carries.
typedef struct _BIDIADDRRANGE {
    uintptr_t base;
    size_t cb;
} BIDIADDRRANGE;

// What the decoders need from outside besides the buffer.
typedef struct _BIDIDECODEENV {
    // The text of a port status (BIDI_Q_PORTSTATUS): copies at most
    // cchMax - 1 characters and a zero, answers the length; 0 for none.
    // Null: no text is ever found.
    LONG (*pfnLoadString)(void *pv, ULONG idString, LONG cchMax, PSZ pszBuffer);
    void *pvLoadString;
    // Readable ranges for the alert strings (may be null with cRanges 0).
    const BIDIADDRRANGE *pRanges;
    ULONG cRanges;
} BIDIDECODEENV;

// Writes the lines of one query result to the sink: header, error lines
// and, when cbNeeded is not 0 and there is a buffer, the command's
// decoder.  pBuf holds cbBufSize readable bytes (4096 for the result
// window); no byte outside them is read.  env may be null.
void DecodePrtQuery(const BIDILINESINK *sink, const BIDIDECODEENV *env, ULONG ulCommand, const void *pBuf,
                    size_t cbBufSize, ULONG cbNeeded, ULONG rc, PCSZ pszComputerName, PCSZ pszDeviceName,
                    ULONG ulType);

// The title line of a command's decoder, or null for a command without one.
const char *PrtQueryTitle(ULONG ulCommand);

#endif
