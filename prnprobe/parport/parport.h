// The parallel-port tests: nine commands, each a small dialog that packs
// its fields into a request record and starts a worker thread, which calls
// the port through the kernel's device interface and shows the outcome in
// a message box titled "1284 Port Results".
#ifndef PRNPROBE_PARPORT_H
#define PRNPROBE_PARPORT_H

#include "parport/parport_ids.h"
#include "shell/prnprobe.h"

#include <calyx/devdrv.h>
#include <calyx/kernel.h>

#define PP_TEXT_CHARS 260
#define PP_BUFFER_BYTES 2048
#define PP_FILE_CHARS 40
#define PP_CHOICE_ITEM_CHARS 25
#define PP_LIST_END "{LIST_END}"

// The request record of one command, owned by the dialog until its worker
// starts and by the worker from then on.
typedef struct _PPORTDATA {
    CHAR szPortName[PP_TEXT_CHARS];
    HFILE hPPort;
    ULONG ulAction;
    ULONG ulAttribute;
    ULONG fsOpenFlags;
    ULONG fsOpenMode;
    USHORT usComMode;
    PPTIMEOUTCHANNEL TimeoutChannel;
    BOOL fAppend;
    BOOL fEdit;
    CHAR szMisc1[PP_TEXT_CHARS];
    CHAR szMisc2[PP_TEXT_CHARS];
    CHAR szDisplayBuffer[PP_BUFFER_BYTES];
} PPORTDATA, *PPPORTDATA;

// A row of a choice list; the list ends with the row named "{LIST_END}",
// whose flag is the list's current value.
typedef struct _PPortChoice {
    CHAR szItem[PP_CHOICE_ITEM_CHARS];
    ULONG ulFlag;
} PPortChoice, *PPPortChoice;

extern PPortChoice PFileAttribList[];
extern PPortChoice POpenList[];
extern PPortChoice PModeList[];

// The list's end row (null when it has none within 64 rows), and its value.
PPPortChoice PPChoiceEnd(PPPortChoice pList);
ULONG PPChoiceValue(PPPortChoice pList);
VOID PPChoiceSetValue(PPPortChoice pList, ULONG ulValue);

// Carried-over state.
extern HFILE hPPort;
extern CHAR szInFile[PP_FILE_CHARS];
extern CHAR szOutFile[PP_FILE_CHARS];
extern BOOL fAppend;
extern BOOL fEdit;
extern ULONG ulAction;
extern TID tidPPThreadID;

// Dialog procedures (named in the command table).
MRESULT EXPENTRY PPrt_Open_Proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY PPrt_Write_Proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY PPrt_Read_Proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY PPrt_Close_Proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY PPrt_Setmode_Proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY PPrt_Querymode_Proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY PPrt_SetRdTO_Proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY PPrt_QueryRdTO_Proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY PPrt_QueryDevID_Proc(HWND, ULONG, MPARAM, MPARAM);
// The choice dialog of the open dialog's "?" buttons: creation parameter a
// choice list, result the mask chosen.
MRESULT EXPENTRY PChoiceDlgProcMux(HWND, ULONG, MPARAM, MPARAM);

// Workers: each takes its record, reports, frees the record and ends.
VOID APIENTRY PPOpenThread(ULONG_PTR);
VOID APIENTRY PPCloseThread(ULONG_PTR);
VOID APIENTRY PPWriteThread(ULONG_PTR);
VOID APIENTRY PPReadThread(ULONG_PTR);
VOID APIENTRY PPSetmodeThread(ULONG_PTR);
VOID APIENTRY PPQuerymodeThread(ULONG_PTR);
VOID APIENTRY PPSetRdTOThread(ULONG_PTR);
VOID APIENTRY PPQueryRdTOThread(ULONG_PTR);
VOID APIENTRY PPQueryDevIDThread(ULONG_PTR);

// Shows the text in a movable box titled "1284 Port Results", from a
// worker thread; returns when the box is closed.
VOID DisplayPPortResults(PCSZ pszText);

// The hexadecimal dump: lines of exactly 68 bytes, 16 bytes a line, each
// line one DosWrite to hFile.
VOID DumpHex(const BYTE *pb, ULONG cb, HFILE hFile);
VOID ShowHexByte(PCHAR pchOut, BYTE b);
VOID ShowHexAscii(PCHAR pchOut, BYTE b);
// One dump line for count bytes (1 to 16) into a 70-byte buffer; answers 68.
ULONG FormatHexLine(const BYTE *pb, ULONG cb, PCHAR pchLine);

// The device-ID report for a call's code and 1024-byte answer buffer
// (which it terminates where the report's text ends).
VOID FormatDeviceIdReport(PSZ pszOut, ULONG cbOut, APIRET rc, HFILE h, PBYTE pbId);

#endif
