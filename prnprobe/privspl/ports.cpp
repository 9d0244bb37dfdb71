// Port administration tests: create a port (on a thread of its own),
// delete a port, query the path of a remote queue, query a port, set one
// port parameter and list the ports behind a queue.  Each calls its entry
// point through the run-time binding and shows one report box.
#include "privspl/binding.h"
#include "privspl/privspl.h"
#include "privspl/privspl_ids.h"

#include <calyx/spl.h>
#include <calyx/splpriv.h>

#include <cstring>

namespace {

constexpr ULONG kAllocFlags = PAG_COMMIT | PAG_READ | PAG_WRITE;
// Stack size in bytes for the creation thread. SplCreatePortProc and what it calls must fit,
// including the 512-byte scratch line in AddLine.
constexpr ULONG kCreateThreadStack = 16384;

// The fields read only for one test.
char szLevel[NAME_CHARS];
char szParmNum[NAME_CHARS];
// Kept as typed, because whether it is a number or a text depends on the parameter number, which
// SetPort looks at only after all rows are read.
char szValue[NAME_CHARS];

const char kOrdinalLine[] = "ERROR_INVALID_ORDINAL (VXSPL.DLL does not export this API)\n";

// A 32-bit value as "%ld" shows it: signed (a level typed as -1 reads -1).
long L(ULONG v) { return static_cast<long>(static_cast<LONG>(v)); }
// Widens to the type that "%lX" expects; used for flag words, which are printed in hexadecimal and
// so need no sign.
unsigned long U(ULONG v) { return v; }

// ---------------------------------------------------------------------------
// Create

const PRIVFIELD kCreateFields[] = {
    {DID_CP_COMPUTER, vszComputerName, PRIVSPL_NAME_READ, FALSE},
    {DID_CP_PORTNAME, vszPortName, PRIVSPL_NAME_READ, FALSE},
    {DID_CP_PORTDRIVER, vszPortDriverName, PRIVSPL_NAME_READ, FALSE},
    {DID_CP_VERSION, vszversionName, PRIVSPL_NAME_READ, FALSE},
};

// Runs on the creation thread. It touches only the caller's string and constants, so it needs no
// locking against the window thread.
void AddCreateCodeLine(std::string &r, ULONG rc) {
    switch (rc) {
    case ERROR_FILE_NOT_FOUND:
        r += "ERROR_FILE_NOT_FOUND (Port Drivername is not valid).\n";
        break;
    case ERROR_NOT_ENOUGH_MEMORY:
        r += "ERROR_NOT_ENOUGH_MEMORY (Not enough memory to satisfy request).\n";
        break;
    case ERROR_NOT_SUPPORTED:
        r += "ERROR_NOT_SUPPORTED (pszComputerName is not supported, or the port driver does not support the "
             "virtual port).\n";
        break;
    case ERROR_INVALID_PARAMETER:
        r += "ERROR_INVALID PARAMETER (Invalid buffer given).\n";
        break;
    case ERROR_DEVICE_IN_USE:
        r += "ERROR_DEVICE_IN_USE (Port name is already defined).\n";
        break;
    case VXERR_SPL_SPOOLER_NOT_INSTALLED:
        r += "VXERR_SPL_SPOOLER_NOT_INSTALLED (Spooler not enabled, and virtual ports require the spooler to be "
             "enabled).\n";
        break;
    case ERROR_INVALID_ORDINAL:
        r += kOrdinalLine;
        break;
    default:
        AddLine(r, "rc = %ld {INVALID RETURN CODE}\n", L(rc));
        break;
    }
}

} // namespace

// The thread of one port creation: it owns the request block, calls the
// entry point, hands the report text to the main window with message 4901
// (the window releases the text once it has shown it) and releases the
// block.
VOID APIENTRY SplCreatePortProc(ULONG_PTR ulArg) {
    // The argument is the block built by StartSplCreatePortThread, and this thread is now its only
    // owner. Inputs are taken from the block and not from the shared name buffers, which another
    // dialog may overwrite while the call is running.
    PSPLCREATES pReq = reinterpret_cast<PSPLCREATES>(ulArg);
    ULONG rc = MySplCreatePort(pReq->pszComputerName, pReq->pszPortName, pReq->pszPortDriver, pReq->ulVersion,
                               pReq->pBuf, pReq->cbBuf);
    std::string r;
    r += rc == NO_ERROR ? "Port Created Successfully\n" : "CALL UNSUCCESSFULL\n";
    AddLine(r, "pszComputerName = %s\n", pReq->pszComputerName);
    AddLine(r, "pszPortName = %s\n", pReq->pszPortName);
    AddLine(r, "pszPortDriver = %s\n", pReq->pszPortDriver);
    AddLine(r, "ulVersion = %ld\n", L(pReq->ulVersion));
    AddLine(r, "cbBuf = %ld\n", L(pReq->cbBuf));
    if (rc != NO_ERROR)
        AddCreateCodeLine(r, rc);
    // The names and the buffer lie inside the same block, so this one call releases everything. It
    // has to come after the last line that prints a pReq field; the report already holds copies.
    DosFreeMem(pReq);

    PVOID pText = nullptr;
    // The text needs a block of its own because r is destroyed when this function returns,
    // possibly before the window handles the message. If the allocation fails, no report is
    // posted.
    if (DosAllocMem(&pText, static_cast<ULONG>(r.size() + 1), kAllocFlags) != NO_ERROR)
        return;
    // The extra byte is the terminator; the window gets only a pointer and no length.
    memcpy(pText, r.c_str(), r.size() + 1);
    // A successful post hands the text over to the window, so it must not be touched afterwards.
    // If the post fails, nobody else knows the pointer and it is freed here.
    if (!WinPostMsg(vhwnd, UM_CREATEPORT_RESULT, MPFROMP(pText), MPVOID))
        DosFreeMem(pText);
}

// Copies the request into one block (the record, the buffer's bytes, the
// three names) and starts pfnThread on it.  Answers the allocation's or the
// thread creation's code.
APIRET StartSplCreatePortThread(PCSZ pszComputerName, PCSZ pszPortName, PCSZ pszPortDriver, ULONG ulVersion,
                                PVOID pBuf, ULONG cbBuf, PFNTHREAD pfnThread) {
    // Null names become empty strings, so the strlen calls below are valid and the thread always
    // finds a terminated name.
    PCSZ names[3] = {pszComputerName ? pszComputerName : "", pszPortName ? pszPortName : "",
                     pszPortDriver ? pszPortDriver : ""};
    // Forces the length to 0 when there is no buffer, so the size sum and the copy below agree and
    // nothing is read through a null pointer.
    if (pBuf == nullptr)
        cbBuf = 0;
    // Adds up the record, the buffer bytes and each name with its terminator. With an empty buffer
    // and the names "", "LPT1" and "DRV", the part behind the record is 1 + 5 + 4 = 10 bytes.
    ULONG cb = sizeof(SPLCREATES) + cbBuf;
    for (PCSZ n : names)
        cb += static_cast<ULONG>(strlen(n) + 1);
    PVOID pBlock = nullptr;
    APIRET rc = DosAllocMem(&pBlock, cb, kAllocFlags);
    if (rc != NO_ERROR)
        return rc;
    memset(pBlock, 0, cb);
    PSPLCREATES pReq = static_cast<PSPLCREATES>(pBlock);
    // The first byte behind the record. From here p moves over the buffer bytes and then the
    // names, in the same order in which cb was added up.
    char *p = reinterpret_cast<char *>(pReq + 1);
    if (cbBuf > 0)
        memcpy(p, pBuf, cbBuf);
    // Set even for an empty buffer, so the call gets a non-null pointer with length 0. In that
    // case it is the same address as the first name.
    pReq->pBuf = p;
    pReq->cbBuf = cbBuf;
    p += cbBuf;
    // Addresses of the three name pointers, in the same order as names[]. Both lists must change
    // together, or a name ends up in the wrong field.
    PSZ *fields[3] = {&pReq->pszComputerName, &pReq->pszPortName, &pReq->pszPortDriver};
    for (int i = 0; i < 3; ++i) {
        size_t n = strlen(names[i]) + 1;
        // n counts the terminator, so each copy is complete and the next name starts directly
        // behind it.
        memcpy(p, names[i], n);
        *fields[i] = p;
        p += n;
    }
    pReq->ulVersion = ulVersion;
    TID tid = 0;
    // With CREATE_READY the thread may run, and even free the block, before this call returns.
    // Every field must therefore be set beforehand, and pReq must not be used after a successful
    // start.
    rc = DosCreateThread(&tid, pfnThread, reinterpret_cast<ULONG_PTR>(pReq), CREATE_READY, kCreateThreadStack);
    // Only when no thread was started does the block still belong to this function.
    if (rc != NO_ERROR)
        DosFreeMem(pBlock);
    return rc;
}

MRESULT EXPENTRY SplCreatePort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        // All rows of this dialog are marked FALSE, so nothing is preset, even if the shared name
        // buffers still hold text from another test.
        FillFields(hwnd, FIELD_ROWS(kCreateFields));
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_CP_OK) {
            ReadFields(hwnd, FIELD_ROWS(kCreateFields));
            // Gives the request a non-null buffer pointer with a length of 0, so no bytes are
            // copied from it.
            static char szEmpty[1] = "";
            // The names are copied into the thread's block before this returns, so the dialog can
            // close and the buffers can be reused while the port is still being created. The
            // result arrives later through UM_CREATEPORT_RESULT.
            StartSplCreatePortThread(vszComputerName, vszPortName, vszPortDriverName,
                                     static_cast<ULONG>(ReadNumber(vszversionName)), szEmpty, 0,
                                     SplCreatePortProc);
            WinDismissDlg(hwnd, 1);
            return 0;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// Delete

namespace {

const PRIVFIELD kDeleteFields[] = {
    {DID_DP_COMPUTER, vszComputerName, PRIVSPL_NAME_READ, TRUE},
    {DID_DP_PORTNAME, vszPortName, PRIVSPL_NAME_READ, TRUE},
};

// Needs no buffer and makes a single call on the window thread, unlike port creation. The names in
// the report are those ReadFields has just stored.
void DeletePort() {
    ULONG rc = MySplDeletePort(vszComputerName, vszPortName);
    std::string r;
    r += rc == NO_ERROR ? "Port Deleted Successfuly\n" : "CALL UNSUCCESSFUL\n";
    AddLine(r, "pszComputerName = %s\n", vszComputerName);
    AddLine(r, "pszPortName = %s\n", vszPortName);
    if (rc != NO_ERROR) {
        // These texts are kept apart from the creation ones because the same code is explained
        // differently: ERROR_DEVICE_IN_USE here means that a queue uses the port, there that the
        // name is already defined.
        switch (rc) {
        case ERROR_NOT_SUPPORTED:
            r += "ERROR_NOT_SUPPORTED (pszComputerName is not supported).\n";
            break;
        case ERROR_INVALID_PARAMETER:
            r += "ERROR_INVALID_PARAMETER (Invalid buffer given).\n";
            break;
        case ERROR_DEVICE_IN_USE:
            r += "ERROR_DEVICE_IN_USE (Port name is connected to a print queue).\n";
            break;
        case ERROR_INVALID_ORDINAL:
            r += kOrdinalLine;
            break;
        default:
            AddLine(r, "rc = %ld {INVALID RETURN CODE}\n", L(rc));
            break;
        }
    }
    ShowReport(r, "SplDeletePort results");
}

} // namespace

MRESULT EXPENTRY SplDeletePort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        FillFields(hwnd, FIELD_ROWS(kDeleteFields));
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_DP_OK) {
            // Must come before DeletePort, which takes its names from the shared buffers. The new
            // names also stay there and are preset in the next dialog that shows them.
            ReadFields(hwnd, FIELD_ROWS(kDeleteFields));
            DeletePort();
            WinDismissDlg(hwnd, 1);
            return 0;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// Query path

namespace {

const PRIVFIELD kQueryPathFields[] = {
    {DID_QPA_COMPUTER, vszComputerName, PRIVSPL_NAME_READ, TRUE},
    {DID_QPA_REMOTEQUEUE, vszRemoteQueueName, PRIVSPL_NAME_READ, TRUE},
    {DID_QPA_LEVEL, szLevel, PRIVSPL_LEVEL_READ, FALSE},
};

void AddPathCodeLine(std::string &r, ULONG rc, BOOL fOthers) {
    // With fOthers FALSE, only the first two codes add a line. That keeps the final report free of
    // an extra line for NO_ERROR, since QueryPath calls this after success as well.
    switch (rc) {
    case ERROR_NOT_SUPPORTED:
        r += "ERROR_NOT_SUPPORTED (a path to printer drivers cannot be found).\n";
        break;
    case NERR_BufTooSmall:
        r += "NERR_BufTooSmall (must call again with a bigger buffer).\n";
        break;
    case ERROR_INVALID_ORDINAL:
        if (fOthers)
            r += kOrdinalLine;
        break;
    default:
        if (fOthers)
            AddLine(r, "rc = %ld {INVALID RETURN CODE}\n", L(rc));
        break;
    }
}

// Asks for the size with an empty buffer, allocates that much and asks again. The code of the
// first call is not tested before the allocation; it is reported only if the allocation fails.
void QueryPath() {
    ULONG ulLevel = static_cast<ULONG>(ReadNumber(szLevel));
    ULONG cbNeeded = 0;
    ULONG rc = MySplQueryPath(vszComputerName, vszRemoteQueueName, ulLevel, nullptr, 0, &cbNeeded);
    PVOID pBuf = nullptr;
    APIRET rcMem = DosAllocMem(&pBuf, cbNeeded, kAllocFlags);
    std::string r;
    // cbNeeded comes from the first call, so the report puts that call's code next to the
    // allocation's code to show where the failure began.
    if (rcMem != NO_ERROR) {
        r += "DosAllocMem/SplQueryPath unsuccessful\n";
        AddLine(r, "SplQueryPath rc = %ld\n", L(rc));
        AddPathCodeLine(r, rc, TRUE);
        AddLine(r, "pszComputerName = %s\n", vszComputerName);
        AddLine(r, "pszRemoteQueueName = %s\n", vszRemoteQueueName);
        AddLine(r, "ulLevel = %ld\n", L(ulLevel));
        AddLine(r, "cbNeeded = %ld\n", L(cbNeeded));
        r += "\n\n";
        AddLine(r, "DosAllocMem rc = %ld\n", L(rcMem));
        ShowReport(r, "DosAllocMem Error");
        return;
    }
    // Remembers the allocated size, because the next call may store a new value in cbNeeded. The
    // report prints both.
    ULONG cbBuf = cbNeeded;
    rc = MySplQueryPath(vszComputerName, vszRemoteQueueName, ulLevel, pBuf, cbBuf, &cbNeeded);
    // The path as text, never read past the buffer.
    std::string path(static_cast<const char *>(pBuf), strnlen(static_cast<const char *>(pBuf), cbBuf));
    // Success and failure share these lines; rc itself tells them apart, and the path line is
    // printed either way.
    AddLine(r, "SplQueryPath rc = %ld\n", L(rc));
    AddLine(r, "pszComputerName = %s\n", vszComputerName);
    AddLine(r, "pszRemoteQueueName = %s\n", vszRemoteQueueName);
    AddLine(r, "path = %s\n", path.c_str());
    AddLine(r, "ulLevel = %ld\n", L(ulLevel));
    AddLine(r, "cbBuf = %ld\n", L(cbBuf));
    AddLine(r, "cbNeeded = %ld\n", L(cbNeeded));
    AddPathCodeLine(r, rc, FALSE);
    // path is a separate copy, so the buffer is no longer needed when the report is shown.
    DosFreeMem(pBuf);
    ShowReport(r, "SplQueryPath results");
}

} // namespace

MRESULT EXPENTRY SplQueryPath_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        FillFields(hwnd, FIELD_ROWS(kQueryPathFields));
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_QPA_OK) {
            ReadFields(hwnd, FIELD_ROWS(kQueryPathFields));
            QueryPath();
            WinDismissDlg(hwnd, 1);
            return 0;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// Query port

namespace {

const PRIVFIELD kQueryPortFields[] = {
    {DID_QPO_COMPUTER, vszComputerName, PRIVSPL_NAME_READ, TRUE},
    {DID_QPO_PORTNAME, vszPortName, PRIVSPL_NAME_READ, TRUE},
    {DID_QPO_LEVEL, szLevel, PRIVSPL_NAME_READ, FALSE},
};

// The line of a query-port code; the first call and the second word some
// codes differently.
void AddQueryPortCodeLine(std::string &r, ULONG rc, BOOL fSecond) {
    // The codes in this switch are worded alike for both calls and return at once. What falls
    // through to the code below depends on fSecond.
    switch (rc) {
    case ERROR_NOT_SUPPORTED:
        r += "ERROR_NOT_SUPPORTED (command not supported on pszComputerName).\n";
        return;
    case ERROR_INVALID_PARAMETER:
        r += "ERROR_INVALID_PARAMETER (An invalid parameter was specified, most likely an invalid pBuf).\n";
        return;
    case ERROR_INVALID_LEVEL:
        r += "ERROR_INVALID_LEVEL (ulLevel is not 2).\n";
        return;
    case NERR_DestNotFound:
        r += "NERR_DestNotFound (the port name does not exist).\n";
        return;
    default:
        break;
    }
    if (!fSecond) {
        // No number is needed here because QueryPort has already put rc on the line of the first
        // call.
        r += rc == ERROR_INVALID_ORDINAL ? kOrdinalLine : "{INVALID RETURN CODE}\n";
        return;
    }
    // These two codes can only come from the second call. After the first one they count as a
    // normal size answer, and QueryPort goes on without calling this function.
    if (rc == ERROR_MORE_DATA)
        r += "ERROR_MORE_DATA (Not all data could fit in pBuf).\n";
    else if (rc == NERR_BufTooSmall)
        r += "NERR_BufTooSmall (no data could fit in pBuf).\n";
    else
        AddLine(r, "rc = %ld {INVALID RETURN CODE}\n", L(rc));
}

// Other values add no line; the caller prints the number itself just before, so an unknown mode
// still shows in the report.
void AddModeLine(std::string &r, ULONG ulMode) {
    switch (ulMode) {
    case 1:
        r += "Auto detect mode. The port driver will tell the spooler if the printer is bidi capable\n";
        break;
    case 2:
        r += "Bidi disabled. The spooler will not use the printer in bidi mode\n";
        break;
    case 3:
        r += "Bidi enabled. This is only set when  an application knows a printer is capable of using a protocol "
             "converter, but the port driver does not know which converter to use\n";
        break;
    default:
        break;
    }
}

// Works in two steps like the panel list: the first call gives the size, the second fills the
// buffer. The level typed is passed on unchanged, but a successful answer is always read as a
// PRPORTINFO2.
void QueryPort() {
    ULONG ulLevel = static_cast<ULONG>(ReadNumber(szLevel));
    ULONG cbNeeded = 0;
    ULONG rc = MySplQueryPort(vszComputerName, vszPortName, ulLevel, nullptr, 0, &cbNeeded);
    std::string r;
    AddLine(r, "SplQueryPort FirstCall rc=%ld cbNeeded=%d\n", L(rc), static_cast<int>(cbNeeded));
    // ERROR_MORE_DATA and NERR_BufTooSmall are expected when no buffer is given, so they continue
    // like success. Any other code is explained, and the test ends before the allocation.
    if (rc != NO_ERROR && rc != ERROR_MORE_DATA && rc != NERR_BufTooSmall) {
        AddQueryPortCodeLine(r, rc, FALSE);
        AddLine(r, "pszComputerName = %s\n", vszComputerName);
        AddLine(r, "pszPortName = %s\n", vszPortName);
        AddLine(r, "ulLevel = %ld\n", L(ulLevel));
        ShowReport(r, "SplQueryPort results");
        return;
    }
    PVOID pBuf = nullptr;
    APIRET rcMem = DosAllocMem(&pBuf, cbNeeded, kAllocFlags);
    if (rcMem != NO_ERROR) {
        AddLine(r, "DosAllocMem failed rc=%d\n", static_cast<int>(rcMem));
        ShowReport(r, "SplQueryPort results");
        return;
    }
    // This is the bound for everything read from pBuf below. cbNeeded cannot serve for that, since
    // the second call may change it.
    ULONG cbBuf = cbNeeded;
    rc = MySplQueryPort(vszComputerName, vszPortName, ulLevel, pBuf, cbBuf, &cbNeeded);
    AddLine(r, "SplQueryPort 2ndCall rc=%ld cbNeeded=%d\n", L(rc), static_cast<int>(cbNeeded));
    if (rc == NO_ERROR) {
        // The answer is read as a level-2 record, within the bytes the
        // buffer holds; what lies past them reads as zero.
        PRPORTINFO2 info;
        // Clearing first gives null pointers and zero numbers for fields a short answer does not
        // reach. They then print as "(Null)", "No port driver" or 0.
        memset(&info, 0, sizeof info);
        // Copies the smaller of the two sizes: if the buffer has 8 bytes and the record is larger,
        // 8 bytes are copied and the rest stays zero.
        memcpy(&info, pBuf, cbBuf < sizeof info ? cbBuf : sizeof info);
        // The copied record still points into pBuf, not into info. The check is therefore made
        // against pBuf, and pBuf must live until these texts have been added to the report.
        PCSZ pszName = AnswerText(info.pszPortName, pBuf, cbBuf);
        PCSZ pszDriver = AnswerText(info.pszPortDriver, pBuf, cbBuf);
        PCSZ pszConverter = AnswerText(info.pszProtocolConverter, pBuf, cbBuf);
        AddLine(r, "pszComputerName = %s\n", vszComputerName);
        AddLine(r, "pszPortName = %s\n", vszPortName);
        r += "'PPRPORTINFO2=' ";
        AddLine(r, "pszPortName = %s\n", pszName ? pszName : "(Null)");
        // The substitute text appears for a null pointer and also for one that leaves the buffer
        // or has no terminator in it; the report does not tell these cases apart.
        AddLine(r, "pszPortDriver = %s\n", pszDriver ? pszDriver : "No port driver");
        AddLine(r, "pszProtocolConverter = %s\n", pszConverter ? pszConverter : "No protocol converter");
        AddLine(r, "ulReserved = %ld\n", L(info.ulReserved));
        AddLine(r, "ulMode = %ld\n", L(info.ulMode));
        AddModeLine(r, info.ulMode);
        AddLine(r, "ulPriority = %ld\n", L(info.ulPriority));
    } else {
        r += "CALL UNSUCCESSFUL\n";
        AddLine(r, "SplQueryPort rc = %ld\n", L(rc));
        AddLine(r, "pszComputerName = %s\n", vszComputerName);
        AddLine(r, "pszPortName = %s\n", vszPortName);
        AddLine(r, "ulLevel = %ld\n", L(ulLevel));
        AddLine(r, "cbBuf = %ld\n", L(cbBuf));
        AddLine(r, "cbNeeded = %ld\n", L(cbNeeded));
        AddQueryPortCodeLine(r, rc, TRUE);
    }
    // Freed only now because the name pointers used above refer to this block. Both outcomes of
    // the second call pass through here.
    DosFreeMem(pBuf);
    ShowReport(r, "SplQueryPort results");
}

} // namespace

MRESULT EXPENTRY SplQueryPort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        FillFields(hwnd, FIELD_ROWS(kQueryPortFields));
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_QPO_OK) {
            ReadFields(hwnd, FIELD_ROWS(kQueryPortFields));
            QueryPort();
            WinDismissDlg(hwnd, 1);
            return 0;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// Set port

namespace {

const PRIVFIELD kSetPortFields[] = {
    {DID_SP_COMPUTER, vszComputerName, PRIVSPL_NAME_READ, TRUE},
    {DID_SP_PORTNAME, vszPortName, PRIVSPL_NAME_READ, TRUE},
    {DID_SP_LEVEL, szLevel, PRIVSPL_NAME_READ, FALSE},
    {DID_SP_PARMNUM, szParmNum, PRIVSPL_NAME_READ, FALSE},
    {DID_SP_VALUE, szValue, PRIVSPL_VALUE_READ, FALSE},
};

// Sends one parameter of the port. The parameter number decides how the typed value is passed, and
// the same number goes to the call so that it can read the buffer accordingly.
void SetPort() {
    ULONG ulLevel = static_cast<ULONG>(ReadNumber(szLevel));
    ULONG ulParmNum = static_cast<ULONG>(ReadNumber(szParmNum));
    // Mode and priority are numbers; the other parameters are texts.
    ULONG ulNumber = 0;
    PVOID pBuf;
    ULONG cbBuf;
    // The parameter number picks the form of the buffer. For mode or priority, "2" is sent as a
    // ULONG holding 2; for the others, "ABC" is sent as 4 bytes including its terminator.
    if (ulParmNum == PRPO_MODE || ulParmNum == PRPO_PRIORITY) {
        ulNumber = static_cast<ULONG>(ReadNumber(szValue));
        // Points at a local variable, which is why ulNumber is declared outside this block: it
        // must still exist when MySplSetPort reads it.
        pBuf = &ulNumber;
        cbBuf = sizeof ulNumber;
    } else {
        pBuf = szValue;
        cbBuf = static_cast<ULONG>(strlen(szValue) + 1);
    }
    ULONG rc = MySplSetPort(vszComputerName, vszPortName, ulLevel, pBuf, cbBuf, ulParmNum);
    std::string r;
    if (rc == NO_ERROR) {
        r += "CALL SUCCESSFUL\n";
    } else {
        r += "CALL UNSUCCESSFUL\n";
        AddLine(r, "SplSetPort rc = %ld\n", L(rc));
        switch (rc) {
        case ERROR_NOT_SUPPORTED:
            r += "ERROR_NOT_SUPPORTED (command not supported on pszComputerName).\n";
            break;
        case ERROR_INVALID_PARAMETER:
            r += "ERROR_INVALID_PARAMETER (An invalid parameter was specified, most likely an invalid pBuf or "
                 "invalid ulParamNum).\n";
            break;
        case NERR_DestNotFound:
            r += "NERR_DestNotFound (the port name does not exist).\n";
            break;
        case ERROR_INVALID_ORDINAL:
            r += kOrdinalLine;
            break;
        default:
            AddLine(r, "rc = %ld {INVALID RETURN CODE}\n", L(rc));
            break;
        }
    }
    // The inputs are listed after the result in both cases, so a failed call can be compared with
    // what was entered.
    AddLine(r, "pszComputerName = %s\n", vszComputerName);
    AddLine(r, "pszPortName = %s\n", vszPortName);
    AddLine(r, "ulLevel = %ld\n", L(ulLevel));
    AddLine(r, "ulParamNum = %ld\n", L(ulParmNum));
    // Prints the text as typed and not the converted number, so an input that ReadNumber reads
    // differently can be spotted.
    AddLine(r, "Value = %s\n", szValue);
    ShowReport(r, "SplSetPort results");
}

} // namespace

MRESULT EXPENTRY SplSetPort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        FillFields(hwnd, FIELD_ROWS(kSetPortFields));
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_SP_OK) {
            // SetPort converts level, parameter number and value from these buffers, so all five
            // rows have to be read first.
            ReadFields(hwnd, FIELD_ROWS(kSetPortFields));
            SetPort();
            WinDismissDlg(hwnd, 1);
            return 0;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// Ports of a queue

namespace {

const PRIVFIELD kPortFromQFields[] = {
    {DID_GPQ_COMPUTER, vszComputerName, PRIVSPL_NAME_READ, TRUE},
    {DID_GPQ_QUEUENAME, vszQueueName, PRIVSPL_NAME_READ, TRUE},
    {DID_GPQ_LEVEL, szLevel, PRIVSPL_NAME_READ, FALSE},
};

// Shared by the success and failure reports of the second call. cbBuf is passed in because it is
// the length handed to that call, not the size it asked for afterwards.
void AddQueueLines(std::string &r, ULONG ulLevel, ULONG cbBuf) {
    AddLine(r, "pszComputerName = %s\n", vszComputerName);
    AddLine(r, "pszQueueName = %s\n", vszQueueName);
    AddLine(r, "ulLevel = %ld\n", L(ulLevel));
    AddLine(r, "cbBuf = %ld\n", L(cbBuf));
}

// Gets the size, allocates and fetches the answer, which is a port count followed by an array of
// entries whose texts lie in the same buffer. The answer is copied out piece by piece, each piece
// checked against the buffer size.
void GetPortFromQ() {
    ULONG ulLevel = static_cast<ULONG>(ReadNumber(szLevel));
    ULONG cbNeeded = 0;
    ULONG rc = MySplGetPortFromQ(vszComputerName, vszQueueName, ulLevel, nullptr, 0, &cbNeeded);
    std::string r;
    PVOID pBuf = nullptr;
    APIRET rcMem = DosAllocMem(&pBuf, cbNeeded, kAllocFlags);
    if (rcMem != NO_ERROR) {
        // Makes sure the pointer is null whatever the failed allocation left in it; the later
        // checks and the final release depend on that.
        pBuf = nullptr;
        r += "DosAllocMem/SplGetPortFromQ unsuccessful\n";
        AddLine(r, "SplGetPortFromQ rc = %ld\n", L(rc));
        AddLine(r, "pszComputerName = %s\n", vszComputerName);
        AddLine(r, "pszQueueName = %s\n", vszQueueName);
        AddLine(r, "ulLevel = %ld\n", L(ulLevel));
        AddLine(r, "cbNeeded = %ld\n", L(cbNeeded));
        r += "\n\n";
        AddLine(r, "DosAllocMem rc = %ld\n", L(rcMem));
        ShowReport(r, "DosAllocMem Error");
    }
    // After a failed allocation the call goes on with no buffer behind the
    // length asked for.
    ULONG cbBuf = cbNeeded;
    // rc and cbNeeded of the first call are replaced here. From this point the report describes
    // the second call only.
    rc = MySplGetPortFromQ(vszComputerName, vszQueueName, ulLevel, pBuf, cbBuf, &cbNeeded);
    if (rc == NO_ERROR) {
        r += "CALL SUCCESSFULL\n";
        AddQueueLines(r, ulLevel, cbBuf);
        r += "'GETPORTFROMQ'=\n";
        // Stays 0 when there is no buffer or it is too small to hold the count; the loop below
        // then does not run.
        ULONG ulPorts = 0;
        if (pBuf != nullptr && cbBuf >= sizeof(ULONG))
            memcpy(&ulPorts, pBuf, sizeof ulPorts);
        AddLine(r, "ulPorts = %ld\n", L(ulPorts));
        // Entries are read while they lie inside the buffer.
        for (ULONG i = 0; i < ulPorts; ++i) {
            // Offset of entry i from the start of the buffer: for i = 2 it is the start of aPorts
            // plus two whole entries. It is computed in size_t, so the multiplication is done in
            // that width.
            size_t at = offsetof(GETPORTFROMQ, aPorts) + static_cast<size_t>(i) * sizeof(PORTFROMQ);
            // Tests the end of the entry, not its start, so an entry that is cut off is not read.
            // A count larger than the buffer can hold ends the list here.
            if (pBuf == nullptr || at + sizeof(PORTFROMQ) > cbBuf)
                break;
            PORTFROMQ e;
            // Works on a local copy, so reading the fields does not depend on how the entry is
            // aligned in the buffer.
            memcpy(&e, static_cast<const char *>(pBuf) + at, sizeof e);
            // The pointers in the copy still refer to the answer buffer, so each is checked
            // against pBuf and cbBuf before "%s" follows it.
            PCSZ pszComputer = AnswerText(e.pszComputer, pBuf, cbBuf);
            PCSZ pszPort = AnswerText(e.pszPort, pBuf, cbBuf);
            PCSZ pszDeviceID = AnswerText(e.pszDeviceID, pBuf, cbBuf);
            // The number is the index in the array and starts at 0, so the last of three ports is
            // shown as 2.
            AddLine(r, "PortNumber = %ld  ", L(i));
            AddLine(r, "pszComputerName=%s\n", pszComputer ? pszComputer : "NULL");
            AddLine(r, " pszPortName = %s\n", pszPort ? pszPort : "(Null)");
            AddLine(r, " pszDeviceID = %s\n", pszDeviceID ? pszDeviceID : "NULL");
            AddLine(r, " flBidiCapabilities=%lX", U(e.flBidiCapabilities));
            AddLine(r, "  flJobs=%lX\n", U(e.flJobs));
        }
    } else {
        r += "CALL UNSUCCESSFULL\n";
        AddQueueLines(r, ulLevel, cbBuf);
        if (rc == ERROR_INVALID_ORDINAL)
            r += kOrdinalLine;
        else
            AddLine(r, "rc = %ld {INVALID RETURN CODE}\n", L(rc));
    }
    // pBuf is null after a failed allocation, and then there is nothing to release.
    if (pBuf != nullptr)
        DosFreeMem(pBuf);
    ShowReport(r, "SplGetPortFromQ results");
}

} // namespace

MRESULT EXPENTRY SplGetPortFromQ_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        FillFields(hwnd, FIELD_ROWS(kPortFromQFields));
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_GPQ_OK) {
            ReadFields(hwnd, FIELD_ROWS(kPortFromQFields));
            // Runs after the rows are read and before the dialog is dismissed. If the allocation
            // fails, it shows two boxes in turn, one for the allocation and one for the call.
            GetPortFromQ();
            WinDismissDlg(hwnd, 1);
            return 0;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
