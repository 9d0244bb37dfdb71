// The spooler object tests: queues, jobs, printers and drivers, and the
// enumerations, with the dialogs that collect their parameters.
#ifndef PRNPROBE_SPOOLER_SPOOLER_H
#define PRNPROBE_SPOOLER_SPOOLER_H

#include "spooler/spooler_ids.h"

#include <calyx/spl.h>
#include <calyx/win.h>

#include <cstddef>

// ---------------------------------------------------------------------------
// A spooler answer: the buffer a query or enumeration filled.  The records
// and every text they point to lie inside it; a decoder reads nothing that
// does not.
struct SpoolerAnswer {
    const BYTE *base = nullptr;
    ULONG cb = 0;

    bool Holds(const void *p, size_t n) const {
        const BYTE *b = static_cast<const BYTE *>(p);
        return base != nullptr && b >= base && b <= base + cb && n <= static_cast<size_t>(base + cb - b);
    }
    // Whole records of cbRecord bytes at offset that fit, at most count.
    ULONG Fit(size_t offset, size_t cbRecord, ULONG count) const {
        if (offset > cb || cbRecord == 0)
            return 0;
        size_t room = (cb - offset) / cbRecord;
        return count < room ? count : static_cast<ULONG>(room);
    }
    // A text field as it is shown: "(Null)" when null, "(Bad pointer)" when
    // it does not lie, terminated, inside the answer.
    PCSZ Text(PCSZ psz) const;
    // A fixed-width name record of cch characters at p, cut at its zero.
    // Answers the number of characters to show.
    int NameChars(const void *p, size_t cch) const;
};

// A 32-bit value as the "%ld" of a log line shows it: signed, so a level
// typed as -1 reads -1 and a size of 0xFFFFFFFF reads -1.
inline long L32(ULONG v) { return static_cast<long>(static_cast<LONG>(v)); }

// The spooler's code as the "%ld" of a log line takes it.
inline long Rc(APIRET rc) { return L32(rc); }

// The three driver-data lines of a display (cb, lVersion, szDeviceName,
// with the formats given), when the record is there.
void LogDriverData(const SpoolerAnswer &a, const DRIVDATA *pdd, const char *const fmt[3]);

// Zero-filled, committed, readable and writable memory of exactly cb bytes
// (DosAllocMem); null when it cannot be had (0 bytes included).
PVOID AllocAnswer(ULONG cb);
void FreeAnswer(PVOID p);

// One text buffer of a request record's text field.
typedef char TextBuffer[260];
// Copies the text of an entry field into a record's text buffer (at most
// cchMax characters, cchMax < 260) and points the record field at it.
void ReadText(HWND hwnd, ULONG id, TextBuffer &buf, LONG cchMax, PSZ &field);
// Shows a spooler text in an entry field by the "(Null)" rule.
inline void SetText(HWND hwnd, ULONG id, const SpoolerAnswer &a, PCSZ psz) { WinSetDlgItemText(hwnd, id, a.Text(psz)); }
// Sets the text limit of entry fields to 260 characters.
void LimitFields(HWND hwnd, const ULONG *ids, int n);
// The error box of a failed set: string ids with the code in decimal.
void ShowCodeBox(HWND hwnd, USHORT ids, APIRET rc);

// A parameter value as a one-parameter set takes it: a buffer that really
// holds the bytes the call is told of (at most 256), the value at its
// start, or null.  A text is its field's own 260-character buffer (every
// text field of a request record points at a TextBuffer); a number is
// copied to the start of a zero-filled 256-byte buffer.
struct ValueBuffer {
    BYTE bytes[256];
    PVOID FromText(PSZ psz);
    PVOID FromUShort(USHORT us);
};

// Reads an entry field's decimal number (at most 9 characters, atoi rules).
long DlgNumber(HWND hwnd, ULONG id);
// Shows a number in decimal in an entry field.
void SetDlgNumber(HWND hwnd, ULONG id, long value);

// ---------------------------------------------------------------------------
// The common input dialog (dialog 300) of twenty-two commands: its command
// table names, for each, the label, presets and focus, and what OK runs.
MRESULT EXPENTRY InputDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---------------------------------------------------------------------------
// Queues (dialogs 1100, 700, 600).
MRESULT EXPENTRY SplCreateQueueDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplSetQueueDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplSet8QueueDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
int QueueControl(PCSZ pszComputerName, PCSZ pszQueueName, unsigned char action);
int QueryQueue(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevelQ);

// ---------------------------------------------------------------------------
// Jobs (dialogs 1400, 900, 9096).
MRESULT EXPENTRY CopyJobDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplSetJobDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplSetJob4DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
APIRET UtilCopyJob(PCSZ pszSrcComputerName, PCSZ pszSrcQueueName, ULONG idJob, PCSZ pszTrgComputerName,
                   PCSZ pszTrgQueueName);
int JobControl(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulJob, unsigned char action);
int Enum_Job(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevel);
int QueryJob(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevelQ, ULONG ulJob);
int QueryJobFile(void);
// The twenty lines of each of cReturnedJob consecutive PRJINFO4 records
// inside the answer (records that do not fit in it are not shown).
void DisplayJob4(const SpoolerAnswer &answer, const PRJINFO4 *pprj4, USHORT cReturnedJob);

// ---------------------------------------------------------------------------
// Printers and drivers (dialogs 1300, 800, 1000, 1500).
extern char vszTargetComputerName[260];
MRESULT EXPENTRY SplCreateDeviceDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplSetDeviceDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY DevControlDelDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SplQuerySetDriverDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
int DevControlDel(PCSZ pszComputerName, PCSZ pszPrintDeviceName, unsigned char action);
int QueryDevice(PCSZ pszComputerName, PCSZ pszPrintDeviceName, ULONG ulLevelD);
int QuerySetDriver(PCSZ pszComputerName, PCSZ pszDriverName, PCSZ pszPrinterName, PCSZ pszTargetComputerName,
                   PCSZ pszTargetPrinterName, ULONG ulLevel, ULONG ulAction);

// ---------------------------------------------------------------------------
// Enumerations (dialog 500 and the common input dialog).
MRESULT EXPENTRY EnumInputDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
int UtilEnumPrnt(PCSZ pszComputerName, ULONG ulfsType);
int Enum_Queueproc(PCSZ pszComputerName, ULONG ulLevel);
int Enum_Driver(PCSZ pszComputerName, ULONG ulLevel);
int Enum_QPD(PCSZ pszComputerName, unsigned char action, ULONG ulLevel);

#endif
