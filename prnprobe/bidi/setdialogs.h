// The BIDI set and spooler-administration dialogs (bidi/setdialogs.cpp)
// and the job-stream dialogs PrtOpen, PrtAbortDoc and PrtNewPage
// (bidi/opendialogs.cpp), as the command table names them.
#ifndef PRNPROBE_BIDI_SETDIALOGS_H
#define PRNPROBE_BIDI_SETDIALOGS_H

#include "shell/prnprobe.h"

#include <calyx/win.h>

// The network address of the port addition by fields (empty at start).
extern char vszNetAddr[NAME_CHARS];
// The device handle as text, shared by the abort and new-page dialogs.
extern char szFileHandle[40];

MRESULT EXPENTRY Prt_S_StartJob_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY Prt_S_Reset_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY Prt_S_Response_Fmt_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY Prt_S_SetSw_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY Prt_S_Bidi_Start_Passthru_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY Prt_Q_Alert_Level_Proc1(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY Prt_Set_Drvsync_Time_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY Prt_BIDI_Extra_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY Prt_CreateQueue_Or_AddPort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY PrtSpl_Set_Port_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY Prt_Get_CopyJob_Driver_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

MRESULT EXPENTRY Prt_Open_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY PrtAbortDocDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY PrtNewPageDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
