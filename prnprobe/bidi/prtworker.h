// Prt worker threads and the Prt utility calls.
//
// PrtQuery and PrtSet may block for a long time while the spooler talks to
// the printer, so the dialogs never make them on the window thread: they
// hand their parameters to PrtUtilQuery or PrtUtilSet, which copy them
// into one argument block and start a worker thread for the one call.  The
// set worker shows its outcome in a message box of its own; the query
// worker posts the result block (PRTSETSTEMP, bidi/bidi.h) to the client
// window with message 4900 and the query result window takes it over.
//
// The job-stream calls PrtOpen, PrtAbortDoc and PrtNewPage are quick and
// are made on the window thread; they append their outcome to the log.
#ifndef PRNPROBE_BIDI_PRTWORKER_H
#define PRNPROBE_BIDI_PRTWORKER_H

#include <calyx/bidi.h>
#include <calyx/kernel.h>
#include <calyx/win.h>

#include "bidi/bidi.h"

// ---------------------------------------------------------------------------
// The argument block of one worker (PRTSETS).
//
// One committed, readable and writable allocation, zero-filled, holding in
// this order: the six fields below; a copy of the caller's cbInData input
// bytes; the computer name and its zero; the device name and its zero.  Its
// size is sizeof(PRTSETS) + cbInData + the length of each name given + 2.
// Both names always point at strings inside the block (empty when the
// caller gave none); pInData always points at the input copy, which is
// where the computer name starts when there is no input.
typedef struct _PRTSETS {
    PSZ pszComputerName;
    PSZ pszDeviceName;
    ULONG ulType;    // the ulType argument of PrtQuery/PrtSet (the dialogs' "Flag")
    ULONG ulCommand; // the BIDI command code
    PVOID pInData;   // the block's own copy of the input data
    ULONG cbInData;  // its length in bytes
} PRTSETS, *PPRTSETS;

// The body of a worker: runs on the worker thread, owns the block it is
// given and releases it before it returns.
typedef VOID (*PFNPRTWORKER)(PPRTSETS pPrtSets);

// Fixed sizes of the workers' buffers.
#define PRT_OUT_BUFFER_SIZE BIDI_QUERY_BUFFER_SIZE // the PrtQuery output buffer, 4096
#define PRT_TEXT_CHARS 4096                        // the set worker's text buffer
#define PRT_THREAD_STACK 16384                     // stack of each worker

// ---------------------------------------------------------------------------
// Thread bookkeeping, touched only by StartPrtThread on the window thread.
// Nothing reads it; it records the workers started.  index is the slot of
// the most recent worker: it starts at 0 and is moved on before each start
// (the first worker's id goes to slot 1); after slot 255 the slots are used
// again from slot 0, so the table is never written past its end.
#define PRT_THREAD_SLOTS 256
namespace prtthreads {
extern TID tidThreadID[PRT_THREAD_SLOTS];
extern long index;
extern long killindex;
} // namespace prtthreads

// ---------------------------------------------------------------------------
// The utility calls (window thread only).

// An empty name counts as absent; starts the PrtQuery worker, then sets
// nlines to numlines.  Answers StartPrtThread's result.
APIRET PrtUtilQuery(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand, PVOID pInData,
                    ULONG cbInData);
// An empty name counts as absent; starts the PrtSet worker; the log is not
// touched.  Answers StartPrtThread's result.
APIRET PrtUtilSet(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand, PVOID pInData,
                  ULONG cbInData);

// Builds the argument block and starts pfnPrtThread on a worker thread with
// it.  Answers 0, the failing allocation's code (no thread starts), or the
// thread creation's code (the block is released again).  A null pInData
// with a non-zero cbInData answers ERROR_INVALID_PARAMETER and starts
// nothing.
APIRET StartPrtThread(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand, PVOID pInData,
                      ULONG cbInData, PFNPRTWORKER pfnPrtThread);

// Allocates and fills an argument block as StartPrtThread does, without
// starting anything: *ppBlock receives the block (release it with
// DosFreeMem) and *pcbBlock its size.  Answers 0 or the allocation's code
// (ERROR_NOT_ENOUGH_MEMORY as well when the size does not fit a ULONG).
APIRET BuildPrtArgBlock(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand, PVOID pInData,
                        ULONG cbInData, PPRTSETS *ppBlock, PULONG pcbBlock);

// The workers.  Each makes its call first, reports, and releases the block.
VOID PrtSetThread(PPRTSETS pPrtSets);
VOID PrtQueryThread(PPRTSETS pPrtSets);

// A message box titled "PrtSet/Query Results" with pszMsg, OK, movable,
// parent the desktop, owned by the main window.  cbMsg is not used.
// Answers the box's answer.
ULONG DisplayPrtResults(PSZ pszMsg, ULONG cbMsg);

// The unload question for a driver-unload command that succeeded: asks
// whether the driver is to be unloaded globally; on Yes has the graphics
// engine unload pszDriverName and shows its answer.  cbMsg is the length of
// the text in pszMsg; the text itself is left as it is.
VOID DisplayPrtUnLoadResults(PSZ pszMsg, ULONG cbMsg, PSZ pszDriverName);

// The text the set worker shows, written into pszBuf (cbBuf bytes, cut to
// fit, always terminated).  Answers its length.
ULONG FormatPrtSetResult(PSZ pszBuf, ULONG cbBuf, ULONG rc, PCSZ pszComputerName, PCSZ pszDeviceName, ULONG ulType,
                         ULONG ulCommand, ULONG cbInData);
// The line the set worker adds for a non-zero code ("{OTHER_ERRORS}\n" for
// a code it does not list), and for a command (null for a command without
// one).
PCSZ PrtSetErrorLine(ULONG rc);
PCSZ PrtSetCommandLine(ULONG ulCommand);

// ---------------------------------------------------------------------------
// Job-stream calls (window thread), each appending to the log.

// PrtOpen with the device name (null when empty); two log lines.  The open
// structure (may be null) goes to PrtOpen as its last argument, through
// which the spooler hands it to the port driver's SplPdOpen.
APIRET PrtUtilOpen(PSZ pszDeviceName, ULONG ulFileAttrib, ULONG ulOpenFlag, ULONG ulOpenMode,
                   PPRTOPENSTRUCT0 pPrtOpenStruct);
// PrtAbortDoc through the run-time binding, flags 0; one log line.
APIRET PrtUtilAbortDoc(HFILE hFile, PVOID pchData, ULONG cbData);
// PrtNewPage through the run-time binding; one log line.
APIRET PrtUtilNewPage(HFILE hFile, ULONG ulPageNumber);

#endif
