// The record kept by the stand-in converter RECCNV.CNV: what the program
// handed it in its last calls, and what it answers.
#pragma once

#include <calyx/protcnv.h>

#include <atomic>

#define RECCNV_ORD_RECORD 100
#define RECCNV_BYTES 512

struct CNVRECORD {
    // What the last SPLPROTSENDCMD got.
    ULONG cSend;
    char szPort[264];
    ULONG ulType, ulCommand;
    BOOL fPdSendCmd;   // the send entry was given
    BOOL fBaseNull;    // the base converter's entry was null
    ULONG cbIn;
    BYTE in[RECCNV_BYTES];
    BOOL fInNull;
    BOOL fOutNull;
    BOOL fcbOutNull;
    ULONG cbOutOnEntry;
    // The wait thread's block: the answer area after the port name's
    // terminator (from the next 4-byte boundary), the size right after the
    // area, the input right after the size.
    BOOL fBlockLayout;
    // What the last SPLPROTXLATECMD got.
    ULONG cXlate;
    ULONG ulXlateType;
    ULONG cbXlateIn;
    BYTE xin[RECCNV_BYTES];
    PDALERTINFO alertOnEntry;
    ULONG cbXlateOutOnEntry;
    // What it answers: rc; cbWrite bytes of answer into the area (as far as
    // the area holds them) and cbReport as the answer's size.
    ULONG rc;
    BYTE answer[RECCNV_BYTES];
    ULONG cbWrite, cbReport;
    // Calls of the send entry it makes with its own arguments.
    ULONG cCallbacks;
    // While gate is set, SPLPROTSENDCMD waits inside (inside is set).
    std::atomic<int> gate;
    std::atomic<int> inside;
};

typedef CNVRECORD *(APIENTRY *PFNCNVRECORD)(void);
