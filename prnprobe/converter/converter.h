// The protocol-converter tests: the converter the program has loaded, the
// records it hands the converter, the wait thread of the asynchronous
// request, the capture callback that stands in for the port driver, and
// the result box.
#ifndef PRNPROBE_CONVERTER_CONVERTER_H
#define PRNPROBE_CONVERTER_CONVERTER_H

#include <calyx/kernel.h>
#include <calyx/protcnv.h>
#include <calyx/win.h>

#include "shell/prnprobe.h"

// ---------------------------------------------------------------------------
// State kept between commands (window thread).
extern HMODULE hModCnv;                       // the loaded converter; 0 when none
extern PFNSPLPROTSENDCMD pfnSplProtSendCmd;   // its "SPLPROTSENDCMD"
extern PFNSPLPROTXLATECMD pfnSplProtXlateCmd; // its "SPLPROTXLATECMD"
extern char szPortName[NAME_CHARS];           // port of the requests (dialog 9210)
extern char vszConverterName[NAME_CHARS];     // kept by the settings dialog 8750

// ---------------------------------------------------------------------------
// Records.

// The answer the translate tests hand the converter (260 bytes).
#define CNV_DATA_CHARS 256
typedef struct _BIDISTRUCT {
    ULONG ulCommand;
    UCHAR szData[CNV_DATA_CHARS];
} BIDISTRUCT, *PBIDISTRUCT;

// The converter's answer area.
#define CNV_OUT_CHARS 256

// The request block of the wait thread; its fields are the arguments of
// SPLPROTSENDCMD in order.
typedef struct _CNVWAIT {
    PSZ pszPortName;
    ULONG ulType;
    ULONG ulCommand;
    PFN pfnPdSendCmd;
    PFN pfnBaseProtSendCmd;
    PVOID pInData;
    ULONG cbInData;
    PVOID pOutData;
    PULONG pcbOutData;
} CNVWAIT, *PCNVWAIT;

#define CNVWAIT_BLOCK_SIZE 4096
#define CNVWAIT_STACK_SIZE 16384

// ---------------------------------------------------------------------------
// Procedures.

// The result box "Protocol Converter Results": "rc = %d " and the answer's
// characters up to its terminator or size (never beyond the 256-byte answer
// area or the 512-character text).
VOID DisplayCnvResults(ULONG rc, PVOID pAnswer, ULONG cbAnswer);

// The send callback handed to the converter: appends one record to the
// capture file <boot drive>:\<port>.DAT; answers 0 in every case.
ULONG APIENTRY CnvPdSendCmd(PSZ pszPortName, ULONG ulValue, ULONG ulCommand, PVOID pInData, ULONG cbInData);

// Builds the request block and starts the wait thread; answers the
// allocation's, the module reference's or the thread creation's code (0
// when the thread runs).
ULONG CreateCnvWaitThread(PSZ pszPortName, ULONG ulType, ULONG ulCommand, PFN pfnPdSendCmd, PVOID pInData,
                          ULONG cbInData);

// Wait threads that have not returned yet.
ULONG CnvWaitThreadsRunning(VOID);

MRESULT EXPENTRY CnvLoadDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY CnvSendCmdDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplProtSendCmd_DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void CnvUnloadCommand(void);
void CnvCommand(ULONG id);

#endif
