// The job-flow family: the queue-manager and device-context job steps and
// the driver-data tests, and the state they carry from one command to the
// next.
#ifndef PRNPROBE_JOBFLOW_JOBFLOW_H
#define PRNPROBE_JOBFLOW_JOBFLOW_H

#include <calyx/gpi.h>
#include <calyx/spl.h>
#include <calyx/win.h>

// Handle texts hold 40 bytes.
#define HANDLE_TEXT 40
// Text fields of the open record: 127 characters are kept.
#define OPEN_FIELD_TEXT 128

extern HSPL vhspl;
extern HDC vhdc;
extern char szHandleGlobal[HANDLE_TEXT];
extern ULONG ulHandleGlobal;
extern char szFileHandle[HANDLE_TEXT];
extern char vszDocName[260];
extern ULONG ulWritelen;
extern char szLengthGlobal[HANDLE_TEXT];

// The held driver-data record: pDrivData points at cbDrivAlloc bytes (at
// least the 40-byte header and a name's room, whatever its cb says), or
// null while none is held.
extern PDRIVDATA pDrivData;
extern ULONG cbDrivAlloc;

// A zero-filled block of cb bytes, never smaller than a DRIVDATA (the
// header fields are read and written at their fixed offsets).  Answers the
// allocation code; *pcbAlloc is the size allocated.
APIRET AllocDrivData(ULONG cb, PDRIVDATA *ppdd, ULONG *pcbAlloc);
// Makes pdd (of cbAlloc bytes) the held record; the old one is released.
void HoldDrivData(PDRIVDATA pdd, ULONG cbAlloc);
// The held record's bytes that may be copied: its cb, as far as its
// allocation reaches (0 when none is held or its cb is not positive).
ULONG HeldDrivBytes(void);

// Writes the device name (at most 31 characters and its zero) into the
// record's name field; the bytes after the zero stay as they were.
void SetDeviceName(PDRIVDATA pdd, PCSZ pszName);

BOOL DrivDataHeld(void);

MRESULT EXPENTRY SplQMSetQueDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplQMDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void SplQmIni(void);
void Spl_Enable(void);
void Spl_Disable(void);

MRESULT EXPENTRY GetDrivDataQProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SaveDrivDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY GetDrivDataDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY DcPostDevModeDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY DcPostEscapeDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY DcStartDocWPropDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
