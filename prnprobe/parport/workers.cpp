// The parallel-port workers: one thread per command, started with its
// request record.  Each makes its device call, formats its report into the
// record's display buffer, shows it in its own message box, frees the
// record and ends.  They never touch the result log or a dialog.
#include "parport/parport.h"

#include <calyx/win.h>

#include <time.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Appends printf-style text to the record's display buffer (cut, and kept
// terminated, when it would not fit).
void Report(PPPORTDATA p, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void Report(PPPORTDATA p, const char *fmt, ...) {
    // The end of the text is found anew on each call, so the buffer must already hold a string.
    // Workers that used it for raw data have to call NewReport first.
    size_t len = strnlen(p->szDisplayBuffer, sizeof p->szDisplayBuffer);
    // With 2047 characters in the 2048-byte buffer there is room only for the terminator, so
    // further text is dropped.
    if (len >= sizeof p->szDisplayBuffer - 1)
        return;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(p->szDisplayBuffer + len, sizeof p->szDisplayBuffer - len, fmt, ap);
    va_end(ap);
}

// An empty string is enough, as Report appends at the first terminator; the old bytes behind it
// stay but are overwritten or never shown.
void NewReport(PPPORTDATA p) { p->szDisplayBuffer[0] = '\0'; }

// Handles are shown as the 32-bit numbers the dialogs take.
int H(HFILE h) { return static_cast<int>(static_cast<ULONG>(h)); }

// Shows the report, frees the record and ends the thread.
void Finish(PPPORTDATA p) {
    // Blocks until the user closes the box. The text lies inside the record, so the record may be
    // freed only afterwards.
    DisplayPPortResults(p->szDisplayBuffer);
    DosFreeMem(p);
    // Ends the thread, so nothing after a call to Finish runs: files and other resources must be
    // released before it.
    DosExit(EXIT_THREAD, 0);
}

// The one-byte parameter packet every printer-category call sends.
struct IoctlParm {
    BYTE bCommand = 0;
    ULONG cbParm = 1;
};

// Also serves as a mark: PPReadThread compares its stored outcome with this text to decide whether
// to start the editor.
const char kCompleted[] = "Completed, no error";
const char kTerminated[] = "Terminated with error";

} // namespace

// ---------------------------------------------------------------------------
// The report box

VOID DisplayPPortResults(PCSZ pszText) {
    // A worker thread has no message queue of its own, and a message box needs one, so the thread
    // sets up and tears down its own window environment here.
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    // Takes this queue out of the system shutdown sequence, so that shutdown does not wait for an
    // answer from a thread sitting in a message box.
    WinCancelShutdown(hmq, TRUE);
    // An invisible, disabled frame with a title bar only owns the box.
    ULONG flFrame = FCF_TITLEBAR;
    HWND hwndOwner = WinCreateStdWindow(HWND_DESKTOP, WS_DISABLED, &flFrame, nullptr, "", 0, NULLHANDLE, 0,
                                        nullptr);
    WinMessageBox(HWND_DESKTOP, hwndOwner, pszText, "1284 Port Results", 0, MB_OK | MB_MOVEABLE);
    // The owner may be null if its creation failed. Teardown runs in reverse order: window, queue,
    // then the anchor block.
    if (hwndOwner != NULLHANDLE)
        WinDestroyWindow(hwndOwner);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// ---------------------------------------------------------------------------
// The hexadecimal dump

VOID ShowHexByte(PCHAR pchOut, BYTE b) {
    // Writes exactly two characters and no terminator: 0x3A gives '3' and 'A'.
    static const char kDigits[] = "0123456789ABCDEF";
    pchOut[0] = kDigits[b >> 4];
    pchOut[1] = kDigits[b & 0x0F];
}

// Only printable ASCII is shown as itself; control bytes and those above 0x7E become a dot, so a
// line feed in the data cannot break the line.
VOID ShowHexAscii(PCHAR pchOut, BYTE b) { *pchOut = (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.'; }

ULONG FormatHexLine(const BYTE *pb, ULONG cb, PCHAR pchLine) {
    // Blanks all 70 bytes, so the buffer must be that large. The blanks also pad a short last
    // line, which keeps its text column aligned with the full lines.
    memset(pchLine, ' ', 70);
    if (cb > 16)
        cb = 16;
    // Byte i takes columns 3i and 3i + 1 in hexadecimal and column 50 + i as a character. The
    // sixteenth byte, i = 15, lands in columns 45, 46 and 65.
    for (ULONG i = 0; i < cb; ++i) {
        ShowHexByte(pchLine + 3 * i, pb[i]);
        ShowHexAscii(pchLine + 50 + i, pb[i]);
    }
    // The quotes in columns 49 and 66 enclose the 16 characters, and the newline in column 67
    // makes 68 bytes. No terminator is written, so the caller must use the returned length.
    pchLine[49] = '\'';
    pchLine[66] = '\'';
    pchLine[67] = '\n';
    return 68;
}

VOID DumpHex(const BYTE *pb, ULONG cb, HFILE hFile) {
    char szLine[70];
    // For 20 bytes this writes two lines, of 16 and 4 bytes; for 0 bytes it writes nothing. A full
    // buffer of 2048 bytes gives 128 lines.
    for (ULONG off = 0; off < cb; off += 16) {
        ULONG n = cb - off < 16 ? cb - off : 16;
        ULONG cbLine = FormatHexLine(pb + off, n, szLine);
        ULONG cbWritten = 0;
        DosWrite(hFile, szLine, cbLine, &cbWritten);
    }
}

// ---------------------------------------------------------------------------
// The device-ID report

VOID FormatDeviceIdReport(PSZ pszOut, ULONG cbOut, APIRET rc, HFILE h, PBYTE pbId) {
    // On failure the answer buffer is neither read nor changed.
    if (rc != NO_ERROR) {
        snprintf(pszOut, cbOut, "QueryDeviceID   rc = %d :   Handle = %d\n", static_cast<int>(rc), H(h));
        return;
    }
    // The length counts its own two bytes, most significant byte first.
    ULONG ulLength = (static_cast<ULONG>(pbId[0]) << 8) | pbId[1];
    // A length of 0 is reported as 0 characters instead of -2. The bytes 0x00 0x20 mean 32, which
    // leaves 30 characters after the two length bytes.
    int cChars = ulLength == 0 ? 0 : static_cast<int>(ulLength) - 2;
    pbId[1023] = '\0'; // whatever the device did, the text ends in the buffer
    // The length counts from the start of the buffer, so it is also the index just past the text:
    // for 32 the terminator goes to pbId[32] and the text runs from pbId[2] to pbId[31].
    if (ulLength < 1024) {
        pbId[ulLength] = '\0';
        // A length below the two length bytes leaves no text to show.
        if (ulLength < 2)
            pbId[2] = '\0';
        snprintf(pszOut, cbOut,
                 "QueryDeviceID   rc = %d :   Handle = %d\n   Number Of Returned Characters = %d\n%s\n",
                 static_cast<int>(rc), H(h), cChars, reinterpret_cast<const char *>(pbId + 2));
    } else {
        // The claimed length does not fit the buffer, so the number is shown as invalid and the
        // text runs to its first zero byte, at the latest the one set at index 1023.
        snprintf(pszOut, cbOut,
                 "QueryDeviceID   rc = %d :   Handle = %d\n   Number Of Returned Characters(INVALID!) = %d\n%s\n",
                 static_cast<int>(rc), H(h), cChars, reinterpret_cast<const char *>(pbId + 2));
    }
}

// ---------------------------------------------------------------------------
// Workers

VOID APIENTRY PPOpenThread(ULONG_PTR arg) {
    // The thread argument is the record's address passed as an integer; from here on this thread
    // owns the record.
    PPPORTDATA p = reinterpret_cast<PPPORTDATA>(arg);
    // The handle and the action taken are written into the record, over the values StartCommand
    // put there.
    APIRET rc = DosOpen(p->szPortName, &p->hPPort, &p->ulAction, 0, p->ulAttribute, p->fsOpenFlags, p->fsOpenMode,
                        nullptr);
    // Makes the handle the default for the dialogs that follow. The store is atomic because the
    // dialogs read and write the same variable on another thread.
    __atomic_store_n(&hPPort, p->hPPort, __ATOMIC_RELAXED);
    NewReport(p);
    Report(p, "DosOpen rc = %d :   Device Name = %s\n  Handle = %d, Action Taken = %d\n", static_cast<int>(rc),
           p->szPortName, H(p->hPPort), static_cast<int>(p->ulAction));
    Report(p, "  FileAttrib = 0x%x, OpenFlags = 0x%x\n  OpenMode = 0x%x\n", static_cast<unsigned>(p->ulAttribute),
           static_cast<unsigned>(p->fsOpenFlags), static_cast<unsigned>(p->fsOpenMode));
    Finish(p);
}

VOID APIENTRY PPCloseThread(ULONG_PTR arg) {
    PPPORTDATA p = reinterpret_cast<PPPORTDATA>(arg);
    APIRET rc = DosClose(p->hPPort);
    NewReport(p);
    // The handle comes from the record, so the report names the one this thread closed even if the
    // shared handle has changed since.
    Report(p, "DosClose rc = %d :   Handle = %d\n", static_cast<int>(rc), H(p->hPPort));
    Finish(p);
}

VOID APIENTRY PPWriteThread(ULONG_PTR arg) {
    PPPORTDATA p = reinterpret_cast<PPPORTDATA>(arg);
    // The input file, read as bytes; a name is a path of drive C.
    FILE *fp = nullptr;
    char szHost[4096];
    // The typed name is turned into a host path first, as fopen works on host names. If the
    // mapping or the open fails, fp stays null and the loop below does not run.
    if (CalyxMapPath(p->szMisc1, szHost, sizeof szHost) == NO_ERROR)
        fp = fopen(szHost, "rb");
    APIRET rc = NO_ERROR;
    ULONG ulTotal = 0;
    BOOL fShort = FALSE;
    while (fp != nullptr) {
        // The display buffer doubles as the copy buffer, so no report text may be put there until
        // the loop is over. A file of 5000 bytes goes out as 2048, 2048 and 904.
        size_t cbRead = fread(p->szDisplayBuffer, 1, sizeof p->szDisplayBuffer, fp);
        if (cbRead == 0)
            break;
        ULONG cbWritten = 0;
        rc = DosWrite(p->hPPort, p->szDisplayBuffer, static_cast<ULONG>(cbRead), &cbWritten);
        // Added before the checks, so the bytes of a failed or partial write still count in the
        // total.
        ulTotal += cbWritten;
        if (rc != NO_ERROR || cbWritten < cbRead) {
            fShort = cbWritten < cbRead;
            break;
        }
    }
    // One is added because 0 is a valid descriptor, while 0 in the report means that the file was
    // not opened.
    int iOpen = fp != nullptr ? fileno(fp) + 1 : 0;
    // The stream's state has to be read before fclose below.
    int iEof = fp != nullptr && feof(fp) ? 1 : 0;
    int iError = fp == nullptr ? 1 : (ferror(fp) ? 1 : 0);
    // A write that took fewer bytes than it was given did not complete,
    // even when the file's end had already been read.
    BOOL fDone = rc == NO_ERROR && fp != nullptr && iEof && !iError && !fShort;
    // The input name is no longer needed, so its field is reused for the outcome text.
    snprintf(p->szMisc1, sizeof p->szMisc1, "%s", fDone ? kCompleted : kTerminated);
    // The buffer still holds file data, which Report would otherwise take as text to append to.
    NewReport(p);
    Report(p, "DosWrite    rc = %d :   Handle = %d\n  TotalBytesWritten = %d\n  %s\n", static_cast<int>(rc),
           H(p->hPPort), static_cast<int>(ulTotal), p->szMisc1);
    Report(p, "  InputFileOpen (0 = Error) = %d\n  InputFileEOF (0 = Error) = %d\n", iOpen, iEof);
    Report(p, "  InputFileError (0 = OK) = %d\n", iError);
    if (fp != nullptr)
        fclose(fp);
    Finish(p);
}

VOID APIENTRY PPReadThread(ULONG_PTR arg) {
    PPPORTDATA p = reinterpret_cast<PPPORTDATA>(arg);
    HFILE hOut = 0;
    ULONG ulOutAction = 0;
    // Both forms create a missing file; they differ in whether an existing one is kept or
    // replaced.
    ULONG fsOpen = p->fAppend ? (OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW)
                              : (OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW);
    ULONG fsMode = OPEN_FLAGS_NONSPOOLED | OPEN_FLAGS_FAIL_ON_ERROR | OPEN_SHARE_DENYNONE | OPEN_ACCESS_WRITEONLY;
    APIRET rcOut = DosOpen(p->szMisc1, &hOut, &ulOutAction, 0, FILE_NORMAL, fsOpen, fsMode, nullptr);
    BOOL fOutOpen = rcOut == NO_ERROR;
    APIRET rc = NO_ERROR;
    ULONG cbRead = 0;
    ULONG cbDone = 0;
    // The port is read only once there is a file to put the data in, so nothing is taken from the
    // device and then lost because the output could not be opened.
    if (fOutOpen) {
        rc = DosRead(p->hPPort, p->szDisplayBuffer, sizeof p->szDisplayBuffer, &cbRead);
        // DumpHex below trusts this count, so it is held to the buffer's size.
        if (cbRead > sizeof p->szDisplayBuffer)
            cbRead = sizeof p->szDisplayBuffer;
        if (rc == NO_ERROR) {
            // The standard 24-character calendar form with its newline.
            time_t now = time(nullptr);
            // ctime_r needs at least 26 bytes.
            char szTime[32] = "";
            ctime_r(&now, szTime);
            snprintf(p->szMisc2, sizeof p->szMisc2, "\r\nNew Append: \r\n   Time stamp = %s\r\n", szTime);
            // Opening an existing file leaves the position at its start, so without this move the
            // new entry would overwrite the old ones.
            if (p->fAppend) {
                ULONG ulPos = 0;
                DosSetFilePtr(hOut, 0, FILE_END, &ulPos);
            }
            DosWrite(hOut, p->szMisc2, static_cast<ULONG>(strlen(p->szMisc2)), &cbDone);
            // Must run before NewReport, while the display buffer still holds the bytes read from
            // the port.
            DumpHex(reinterpret_cast<const BYTE *>(p->szDisplayBuffer), cbRead, hOut);
        }
    }
    // szMisc2 held the time-stamp header, which has been written by now, and is reused for the
    // outcome that decides about the editor.
    snprintf(p->szMisc2, sizeof p->szMisc2, "%s", rc == NO_ERROR && fOutOpen ? kCompleted : kTerminated);
    NewReport(p);
    // Two reports are made in the same buffer: this one is appended to the output file after the
    // dump, and the next is for the message box.
    Report(p, "\n   DosRead    rc = %d :   Handle = %d\n   Total bytes read from port = %d = 0x%x\n",
           static_cast<int>(rc), H(p->hPPort), static_cast<int>(cbRead), static_cast<unsigned>(cbRead));
    if (fOutOpen) {
        DosWrite(hOut, p->szDisplayBuffer, static_cast<ULONG>(strlen(p->szDisplayBuffer)), &cbDone);
        // Closed before the editor is started, so that it finds the finished file and no handle of
        // this thread on it.
        DosClose(hOut);
    }
    NewReport(p);
    // The last line of this part is the output file name, which szMisc1 still holds.
    Report(p, "DosRead    rc = %d :   Port Handle = %d\n  TotalBytesRead = %d\n  %s\n", static_cast<int>(rc),
           H(p->hPPort), static_cast<int>(cbRead), p->szMisc1);
    Report(p, "  OutputFileOpen (0 = OK) = %d\n", static_cast<int>(rcOut));
    if (strcmp(p->szMisc2, kCompleted) == 0 && p->fEdit == 1) {
        // E.EXE in the system folder of the boot drive.
        ULONG ulBoot = 3;
        DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &ulBoot, sizeof ulBoot);
        char szEditor[] = "C:\\CALYX\\E.EXE";
        // Drives count from 1, so 3 gives 'C'; only the first letter of the path changes.
        szEditor[0] = static_cast<char>('A' + ulBoot - 1);
        STARTDATA sd;
        // Fields not set below must be zero, and Length tells the system how much of the structure
        // is present.
        memset(&sd, 0, sizeof sd);
        sd.Length = sizeof sd;
        sd.Related = SSF_RELATED_INDEPENDENT;
        sd.FgBg = SSF_FGBG_FORE;
        sd.TraceOpt = SSF_TRACEOPT_NONE;
        sd.PgmName = szEditor;
        // The output file name is the editor's command line, so the new dump is what it opens.
        sd.PgmInputs = reinterpret_cast<PBYTE>(p->szMisc1);
        sd.InheritOpt = SSF_INHERTOPT_SHELL;
        sd.SessionType = SSF_TYPE_DEFAULT;
        sd.PgmControl = SSF_CONTROL_VISIBLE;
        ULONG idSession = 0;
        PID pid = 0;
        DosStartSession(&sd, &idSession, &pid);
    }
    Finish(p);
}

VOID APIENTRY PPSetmodeThread(ULONG_PTR arg) {
    PPPORTDATA p = reinterpret_cast<PPPORTDATA>(arg);
    IoctlParm parm;
    // The call gets a copy, so the report shows the requested mode even if the driver writes to
    // its data buffer.
    USHORT usMode = p->usComMode;
    ULONG cbData = sizeof usMode;
    APIRET rc = DosDevIOCtl(p->hPPort, IOCTL_PRINTER, PRT_SETCOMMMODE, &parm.bCommand, 1, &parm.cbParm, &usMode,
                            sizeof usMode, &cbData);
    NewReport(p);
    Report(p, "SetCommMode   rc = %d :   Handle = %d\n   RequestedMode = %d (entered %s) ", static_cast<int>(rc),
           H(p->hPPort), static_cast<int>(p->usComMode), p->szMisc1);
    Finish(p);
}

VOID APIENTRY PPQuerymodeThread(ULONG_PTR arg) {
    PPPORTDATA p = reinterpret_cast<PPPORTDATA>(arg);
    IoctlParm parm;
    // Starts at 0, so a call that returns nothing is reported as 0x0 and not as a stray value.
    USHORT usMode = 0;
    ULONG cbData = sizeof usMode;
    APIRET rc = DosDevIOCtl(p->hPPort, IOCTL_PRINTER, PRT_QUERYCOMMMODE, &parm.bCommand, 1, &parm.cbParm, &usMode,
                            sizeof usMode, &cbData);
    NewReport(p);
    Report(p, "QueryCommMode   rc = %d :   Handle = %d\n   ReturnedMode = 0x%x\n", static_cast<int>(rc),
           H(p->hPPort), static_cast<unsigned>(usMode));
    Finish(p);
}

VOID APIENTRY PPSetRdTOThread(ULONG_PTR arg) {
    PPPORTDATA p = reinterpret_cast<PPPORTDATA>(arg);
    IoctlParm parm;
    ULONG cbData = sizeof p->TimeoutChannel;
    // The packet inside the record is passed directly, so the report below prints it as it stands
    // after the call.
    APIRET rc = DosDevIOCtl(p->hPPort, IOCTL_PRINTER, PRT_SETIDLETIMEOUT, &parm.bCommand, 1, &parm.cbParm,
                            &p->TimeoutChannel, sizeof p->TimeoutChannel, &cbData);
    NewReport(p);
    Report(p, "SetTransferModeTimeout rc = %d Handle = %d\n  IdleTimeout=%d RequestTimeout=%d LogicalChannel=%d\n",
           static_cast<int>(rc), H(p->hPPort), static_cast<int>(p->TimeoutChannel.ulIdleTimeOut),
           static_cast<int>(p->TimeoutChannel.ulReqTimeOut), static_cast<int>(p->TimeoutChannel.ulLogChannel));
    Finish(p);
}

VOID APIENTRY PPQueryRdTOThread(ULONG_PTR arg) {
    PPPORTDATA p = reinterpret_cast<PPPORTDATA>(arg);
    IoctlParm parm;
    PPTIMEOUTCHANNEL tc;
    // Zeroed so that the report prints zeros, not leftover stack contents, when the call fails
    // without filling it.
    memset(&tc, 0, sizeof tc);
    ULONG cbData = sizeof tc;
    APIRET rc = DosDevIOCtl(p->hPPort, IOCTL_PRINTER, PRT_QUERYIDLETIMEOUT, &parm.bCommand, 1, &parm.cbParm, &tc,
                            sizeof tc, &cbData);
    NewReport(p);
    Report(p,
           "QueryTransferModeTimeout rc = %d Handle = %d\n  IdleTimeout=%d RequestTimeout=%d LogicalChannel=%d\n",
           static_cast<int>(rc), H(p->hPPort), static_cast<int>(tc.ulIdleTimeOut), static_cast<int>(tc.ulReqTimeOut),
           static_cast<int>(tc.ulLogChannel));
    Finish(p);
}

VOID APIENTRY PPQueryDevIDThread(ULONG_PTR arg) {
    PPPORTDATA p = reinterpret_cast<PPPORTDATA>(arg);
    IoctlParm parm;
    BYTE abId[1024];
    memset(abId, 0, sizeof abId);
    ULONG cbData = 0;
    // The call is offered 1023 of the 1024 bytes, leaving the last one free for the terminator
    // that FormatDeviceIdReport sets.
    APIRET rc = DosDevIOCtl(p->hPPort, IOCTL_PRINTER, PRT_QUERYDEVICEID, &parm.bCommand, 1, &parm.cbParm, abId, 1023,
                            &cbData);
    // Writes from the start of the display buffer, so neither NewReport nor Report is needed here.
    FormatDeviceIdReport(p->szDisplayBuffer, sizeof p->szDisplayBuffer, rc, p->hPPort, abId);
    Finish(p);
}
