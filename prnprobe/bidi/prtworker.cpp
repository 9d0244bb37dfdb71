// Prt worker threads and the Prt utility calls.
//
// A worker lives for one call.  StartPrtThread builds its argument block on
// the window thread and starts it; from then on the worker alone owns the
// block.  The set worker shows its own message box; the query worker posts
// its result block to the main window and never touches it again.
#include "bidi/prtworker.h"

#include "privspl/binding.h"
#include "shell/prnprobe.h"

#include <calyx/splpriv.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

// PrtOpen is linked at load time from the spooler library; a build without
// the spooler leaves it unresolved and the open answers ERROR_NOT_SUPPORTED.
CALYX_EXTERN_C APIRET APIENTRY PrtOpen(PSZ pszDeviceName, PHFILE phDevice, PULONG pulDeviceFlags, ULONG cbFileSize,
                                       ULONG ulFileAttribute, ULONG ulOpenFlag, ULONG ulOpenMode, PVOID pPrtOpenStruct)
    __attribute__((weak));

namespace prtthreads {
TID tidThreadID[PRT_THREAD_SLOTS];
long index = 0;
long killindex = 0;
} // namespace prtthreads

namespace {

constexpr ULONG kAllocFlags = PAG_COMMIT | PAG_READ | PAG_WRITE;

// ---------------------------------------------------------------------------
// Hand-over of a block to its thread.
//
// The thread argument of DosCreateThread is 32 bits wide and cannot carry
// the block's address on this host, so the window thread parks the block
// (with the worker to run and the window to report to) in a slot of this
// table and passes the slot's number.  The new thread takes what the slot
// holds and empties it; the window thread only fills empty slots.  The
// acquire/release pair on pBlock is the hand-over itself: everything is
// written before the block is published and read before the slot is
// emptied.
struct HandOver {
    std::atomic<PPRTSETS> pBlock{nullptr};
    PFNPRTWORKER pfnWorker = nullptr;
    HWND hwndOwner = NULLHANDLE;
};

HandOver g_handOver[PRT_THREAD_SLOTS];
ULONG g_nextHandOver = 0; // window thread only

// The main window as it was when the worker's command was given: the owner
// of the worker's message boxes and the receiver of its result.
thread_local HWND t_hwndOwner = NULLHANDLE;

HWND OwnerWindow() { return t_hwndOwner != NULLHANDLE ? t_hwndOwner : vhwnd; }

VOID APIENTRY PrtThreadStart(ULONG_PTR ulSlot) {
    if (ulSlot < PRT_THREAD_SLOTS) {
        HandOver &h = g_handOver[ulSlot];
        PPRTSETS pBlock = h.pBlock.load(std::memory_order_acquire);
        PFNPRTWORKER pfnWorker = h.pfnWorker;
        t_hwndOwner = h.hwndOwner;
        h.pBlock.store(nullptr, std::memory_order_release);
        if (pBlock != nullptr && pfnWorker != nullptr)
            pfnWorker(pBlock);
    }
    DosExit(EXIT_THREAD, 0);
}

// ---------------------------------------------------------------------------
// Texts.

// Appends printf-style text to a fixed buffer; what does not fit is cut and
// the text stays terminated.
struct TextBuffer {
    PSZ psz;
    size_t cb;
    size_t len;

    TextBuffer(PSZ p, size_t size) : psz(p), cb(size), len(0) {
        if (psz != nullptr && cb != 0)
            psz[0] = '\0';
    }

    void add(const char *fmt, ...) __attribute__((format(printf, 2, 3))) {
        if (psz == nullptr || len + 1 >= cb)
            return;
        va_list ap;
        va_start(ap, fmt);
        int n = vsnprintf(psz + len, cb - len, fmt, ap);
        va_end(ap);
        if (n < 0)
            return;
        len = len + static_cast<size_t>(n) < cb ? len + static_cast<size_t>(n) : cb - 1;
    }
};

struct CodeLine {
    ULONG code;
    PCSZ line;
};

const CodeLine kSetErrors[] = {
    {1, "{ERROR_INVALID_FUNCTION(not supported).}\n"},
    {2, "{ERROR_FILE_NOT_FOUND(port name not valid).}\n"},
    {5, "{ERROR_ACCESS_DENIED}\n"},
    {8, "{ERROR_NOT_ENOUGH_MEMORY}\n"},
    {29, "{ERROR_WRITE_FAULT}\n"},
    {50, "{ERROR_NOT_SUPPORTED}\n"},
    {8230, "{VXERR_DRIVER_NOT_FOUND}\n"},
    {53, "{ERROR_BAD_NETPATH}\n"},
    {67, "{ERROR_BAD_NET_NAME}\n"},
    {87, "{ERROR_INVALID_PARAMETER}\n"},
    {182, "{ERROR_INVALID_ORDINAL (VXSPL.DLL does not export this API)}\n"},
    {211, "{ERROR_INFO_NOT_AVAIL}\n"},
    {640, "{ERROR_TIMEOUT}\n"},
    {683, "{ERROR_BIDI_NO_SUPPORT}\n"},
    {5697, "{VXERR_FUNCTION_NOT_SUPPORTED}\n"},
    {2152, "{The Print Device can not be found.}\n"},
    {16389, "{VXERR_SPL_INV_HSPL(invalid alert session ID).}\n"},
    {16393, "{VXERR_SPL_SPOOLER_NOT_INSTALLED}\n"},
    {16401, "{VXERR_SPL_INV_JOB_ID}\n"},
};

// The set commands with a name line; the others the dialogs send (the
// software protocol, the port settings, the port-driver, converter and
// panel additions and removals) get none.
const CodeLine kSetCommands[] = {
    {BIDI_SEND_PASSTHRU, "{BIDI_SEND_PASSTHRU}\n"},
    {BIDI_STARTJOB, "{BIDI_STARTJOB}\n"},
    {BIDI_ENDJOB, "{BIDI_ENDJOB}\n"},
    {BIDI_HOLDJOB, "{BIDI_HOLDJOB}\n"},
    {BIDI_RELEASEJOB, "{BIDI_RELEASEJOB}\n"},
    {BIDI_CANCELJOB, "{BIDI_CANCELJOB}\n"},
    {BIDI_SETALERT_LEVEL, "{BIDI_SETALERT_LEVEL}\n"},
    {BIDI_INIT_PORTDRV, "{BIDI_INIT_PORTDRV}\n"},
    {BIDI_RESET, "{BIDI_RESET}\n"},
    {BIDI_SHUTDOWN, "{BIDI_SHUTDOWN}\n"},
    {BIDI_INIT, "{BIDI_INIT}\n"},
    {BIDI_TERM, "{BIDI_TERM}\n"},
    {BIDI_RESPONSE_FMT, "{BIDI_RESPONSE_FMT}\n"},
    {BIDI_PACKET_SIZE, "{BIDI_PACKET_SIZE}\n"},
    {BIDI_SET_PORTDRV, "{BIDI_SET_PORTDRV}\n"},
    {BIDI_START_PASSTHRU, "{BIDI_START_PASSTHRU}\n"},
    {BIDI_END_PASSTHRU, "{BIDI_END_PASSTHRU}\n"},
    {BIDI_NOTIFY_ENDJOBCONNECT, "{BIDI_NOTIFY_ENDJOBCONNECT}\n"},
    {BIDI_NOTIFY_PORT_SELECTED, "{BIDI_NOTIFY_PORT_SELECTED}\n"},
    {BIDI_NOTIFY_PORT_RELEASED, "{BIDI_NOTIFY_PORT_RELEASED}\n"},
    {BIDI_SET_DEVICE_ID, "{BIDI_SET_DEVICE_ID}\n"},
    {BIDI_ENABLE_ALERT, "{BIDI_ENABLE_ALERT}\n"},
    {BIDI_DISABLE_ALERT, "{BIDI_DISABLE_ALERT}\n"},
    {BIDI_ADD_VIRTUAL_PORT, "{BIDI_ADD_VIRTUAL_PORT}\n"},
    {BIDI_DEL_VIRTUAL_PORT, "{BIDI_DEL_VIRTUAL_PORT}\n"},
    {BIDI_DEL_PORT, "{BIDI_DEL_PORT}\n"},
    {BIDI_SET_PORTSTATUS, "{BIDI_SET_PORTSTATUS}\n"},
    {BIDI_SET_IPC_TIMEOUT, "{BIDI_SET_IPC_TIMEOUT}\n"},
    {BIDI_SET_DEST_Q, "{BIDI_SET_DEST_Q}\n"},
    {BIDI_SET_SEPTRAY_SUPPORT, "{BIDI_SET_SEPTRAY_SUPPORT}\n"},
    {BIDI_SET_DRVSYNC_TIME, "{BIDI_SET_DRVSYNC_TIME}\n"},
    {BIDI_UNLOAD_PRINTDRIVER, "{BIDI_UNLOAD_PRINTDRIVER}\n"},
    {SPLR_CREATE_QUEUE, "{SPLR_CREATE_QUEUE}\n"},
    {SPLR_ADD_PRINT_DRIVER, "{SPLR_ADD_PRINT_DRIVER}\n"},
    {SPLR_ADD_PORT, "{SPLR_ADD_PORT}\n"},
    {SPLR_DELETE_PORT_DRIVER, "{SPLR_DELETE_PORT_DRIVER}\n"},
    {SPLR_DELETE_PRINT_DRIVER, "{SPLR_DELETE_PRINT_DRIVER}\n"},
    {SPLR_DELETE_PORT, "{SPLR_DELETE_PORT}\n"},
};

template <size_t N> PCSZ FindLine(const CodeLine (&table)[N], ULONG code) {
    for (const CodeLine &row : table)
        if (row.code == code)
            return row.line;
    return nullptr;
}

PSZ NullIfEmpty(PSZ psz) { return psz != nullptr && psz[0] == '\0' ? nullptr : psz; }

// A copy of a name in an allocation of its own, length + 1 bytes.
APIRET CopyName(PCSZ pszName, PSZ *ppszCopy) {
    size_t cch = pszName != nullptr ? strlen(pszName) : 0;
    PVOID pv = nullptr;
    APIRET rc = DosAllocMem(&pv, static_cast<ULONG>(cch + 1), kAllocFlags);
    if (rc != NO_ERROR)
        return rc;
    if (cch != 0)
        memcpy(pv, pszName, cch);
    static_cast<PSZ>(pv)[cch] = '\0';
    *ppszCopy = static_cast<PSZ>(pv);
    return NO_ERROR;
}

} // namespace

// ---------------------------------------------------------------------------
// Utility calls

APIRET PrtUtilQuery(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand, PVOID pInData,
                    ULONG cbInData) {
    APIRET rc = StartPrtThread(NullIfEmpty(pszComputerName), NullIfEmpty(pszDeviceName), ulType, ulCommand,
                               pInData, cbInData, PrtQueryThread);
    nlines = numlines;
    return rc;
}

APIRET PrtUtilSet(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand, PVOID pInData,
                  ULONG cbInData) {
    return StartPrtThread(NullIfEmpty(pszComputerName), NullIfEmpty(pszDeviceName), ulType, ulCommand, pInData,
                          cbInData, PrtSetThread);
}

APIRET BuildPrtArgBlock(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand, PVOID pInData,
                        ULONG cbInData, PPRTSETS *ppBlock, PULONG pcbBlock) {
    if (ppBlock == nullptr)
        return ERROR_INVALID_PARAMETER;
    *ppBlock = nullptr;
    if (pInData == nullptr && cbInData != 0)
        return ERROR_INVALID_PARAMETER;

    size_t cchComputer = pszComputerName != nullptr ? strlen(pszComputerName) : 0;
    size_t cchDevice = pszDeviceName != nullptr ? strlen(pszDeviceName) : 0;
    uint64_t cbBlock = uint64_t{sizeof(PRTSETS)} + cbInData + cchComputer + cchDevice + 2;
    if (cbBlock > UINT32_MAX)
        return ERROR_NOT_ENOUGH_MEMORY;

    PVOID pv = nullptr;
    APIRET rc = DosAllocMem(&pv, static_cast<ULONG>(cbBlock), kAllocFlags);
    if (rc != NO_ERROR)
        return rc;
    memset(pv, 0, static_cast<size_t>(cbBlock));

    PPRTSETS pBlock = static_cast<PPRTSETS>(pv);
    PCHAR pchInput = static_cast<PCHAR>(pv) + sizeof(PRTSETS);
    if (cbInData != 0)
        memcpy(pchInput, pInData, cbInData);
    pBlock->pInData = pchInput;
    pBlock->cbInData = cbInData;
    pBlock->pszComputerName = pchInput + cbInData;
    if (cchComputer != 0)
        memcpy(pBlock->pszComputerName, pszComputerName, cchComputer);
    pBlock->pszDeviceName = pBlock->pszComputerName + cchComputer + 1;
    if (cchDevice != 0)
        memcpy(pBlock->pszDeviceName, pszDeviceName, cchDevice);
    pBlock->ulType = ulType;
    pBlock->ulCommand = ulCommand;

    *ppBlock = pBlock;
    if (pcbBlock != nullptr)
        *pcbBlock = static_cast<ULONG>(cbBlock);
    return NO_ERROR;
}

APIRET StartPrtThread(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand, PVOID pInData,
                      ULONG cbInData, PFNPRTWORKER pfnPrtThread) {
    if (pfnPrtThread == nullptr)
        return ERROR_INVALID_PARAMETER;
    PPRTSETS pBlock = nullptr;
    APIRET rc = BuildPrtArgBlock(pszComputerName, pszDeviceName, ulType, ulCommand, pInData, cbInData, &pBlock,
                                 nullptr);
    if (rc != NO_ERROR)
        return rc;

    // A free hand-over slot; all of them taken means 256 threads created
    // that have not begun to run.
    ULONG ulSlot = PRT_THREAD_SLOTS;
    for (ULONG i = 0; i < PRT_THREAD_SLOTS; ++i) {
        ULONG s = (g_nextHandOver + i) % PRT_THREAD_SLOTS;
        if (g_handOver[s].pBlock.load(std::memory_order_acquire) == nullptr) {
            ulSlot = s;
            break;
        }
    }
    if (ulSlot == PRT_THREAD_SLOTS) {
        DosFreeMem(pBlock);
        return 164; // ERROR_MAX_THRDS_REACHED
    }
    g_nextHandOver = (ulSlot + 1) % PRT_THREAD_SLOTS;
    HandOver &h = g_handOver[ulSlot];
    h.pfnWorker = pfnPrtThread;
    h.hwndOwner = vhwnd;
    h.pBlock.store(pBlock, std::memory_order_release);

    prtthreads::index = (prtthreads::index + 1) % PRT_THREAD_SLOTS;
    rc = DosCreateThread(&prtthreads::tidThreadID[prtthreads::index], PrtThreadStart, ulSlot, 0, PRT_THREAD_STACK);
    if (rc != NO_ERROR) {
        // No thread will take the block: it goes back here.
        h.pBlock.store(nullptr, std::memory_order_release);
        DosFreeMem(pBlock);
    }
    prtthreads::killindex = prtthreads::index;
    return rc;
}

// ---------------------------------------------------------------------------
// Workers

PCSZ PrtSetErrorLine(ULONG rc) {
    PCSZ line = FindLine(kSetErrors, rc);
    return line != nullptr ? line : "{OTHER_ERRORS}\n";
}

PCSZ PrtSetCommandLine(ULONG ulCommand) { return FindLine(kSetCommands, ulCommand); }

ULONG FormatPrtSetResult(PSZ pszBuf, ULONG cbBuf, ULONG rc, PCSZ pszComputerName, PCSZ pszDeviceName, ULONG ulType,
                         ULONG ulCommand, ULONG cbInData) {
    TextBuffer t(pszBuf, cbBuf);
    t.add("PrtSet rc=%d(decimal) %X(hex)\n", static_cast<int>(rc), static_cast<unsigned>(rc));
    if (rc != NO_ERROR)
        t.add("%s", PrtSetErrorLine(rc));
    t.add("ComputerName=%s\n", pszComputerName != nullptr ? pszComputerName : "");
    t.add("DeviceName=%s\n", pszDeviceName != nullptr ? pszDeviceName : "");
    t.add("ulType=%ld\n", static_cast<long>(static_cast<LONG>(ulType)));
    switch (ulType) {
    case TYPE_SHORT_WAIT:
        t.add("{TYPE_SHORT_WAIT}\n");
        break;
    case TYPE_LONG_WAIT:
        t.add("{TYPE_LONG_WAIT}\n");
        break;
    case TYPE_WITHOUT_WRAPPER:
        t.add("{TYPE_WITHOUT_WRAPPER}\n");
        break;
    default:
        break;
    }
    t.add("ulCommand=%lX H\n", static_cast<unsigned long>(ulCommand));
    if (PCSZ line = PrtSetCommandLine(ulCommand))
        t.add("%s", line);
    t.add("cbInData=%ld\n", static_cast<long>(static_cast<LONG>(cbInData)));
    return static_cast<ULONG>(t.len);
}

ULONG DisplayPrtResults(PSZ pszMsg, ULONG cbMsg) {
    (void)cbMsg;
    return WinMessageBox(HWND_DESKTOP, OwnerWindow(), pszMsg, "PrtSet/Query Results", 0, MB_OK | MB_MOVEABLE);
}

VOID DisplayPrtUnLoadResults(PSZ pszMsg, ULONG cbMsg, PSZ pszDriverName) {
    static const char kQuestion[] = "Should driver be unloaded globaly?";
    // The question goes after the text; both fit the worker's text buffer.
    char szText[PRT_TEXT_CHARS + sizeof kQuestion];
    size_t cchMsg = pszMsg != nullptr ? strnlen(pszMsg, cbMsg < PRT_TEXT_CHARS ? cbMsg : PRT_TEXT_CHARS) : 0;
    memcpy(szText, pszMsg != nullptr ? pszMsg : "", cchMsg);
    memcpy(szText + cchMsg, kQuestion, sizeof kQuestion);

    ULONG answer =
        WinMessageBox(HWND_DESKTOP, OwnerWindow(), szText, kQuestion, 0, MB_YESNO | MB_MOVEABLE);
    if (answer != MBID_YES)
        return;

    ULONG ulFlags = 1;
    LONG rc = MyGre32Entry4(pszDriverName, &ulFlags, nullptr, GREF_UNLOADDRIVER);
    TextBuffer t(szText, sizeof szText);
    t.add("rc from global unload is =%ld %lXHEX\ndriver=%s\n", static_cast<long>(rc),
          static_cast<unsigned long>(static_cast<ULONG>(rc)), pszDriverName != nullptr ? pszDriverName : "");
    DisplayPrtResults(szText, static_cast<ULONG>(t.len));
}

VOID PrtSetThread(PPRTSETS p) {
    // The call comes first, before anything else the worker does.
    APIRET rc = MyPrtSet(p->pszComputerName, p->pszDeviceName, p->ulType, p->ulCommand, p->pInData, p->cbInData);

    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinCancelShutdown(hmq, TRUE);

    PVOID pvText = nullptr;
    char szShort[512]; // when the text buffer cannot be had: the same text, cut shorter
    PSZ pszText = szShort;
    ULONG cbText = sizeof szShort;
    if (DosAllocMem(&pvText, PRT_TEXT_CHARS, kAllocFlags) == NO_ERROR) {
        pszText = static_cast<PSZ>(pvText);
        cbText = PRT_TEXT_CHARS;
    }
    ULONG cchText =
        FormatPrtSetResult(pszText, cbText, rc, p->pszComputerName, p->pszDeviceName, p->ulType, p->ulCommand,
                           p->cbInData);
    if (p->ulCommand == BIDI_UNLOAD_PRINTDRIVER && rc == NO_ERROR)
        DisplayPrtUnLoadResults(pszText, cchText, static_cast<PSZ>(p->pInData));
    else
        DisplayPrtResults(pszText, cchText);

    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    if (pvText != nullptr)
        DosFreeMem(pvText);
    DosFreeMem(p);
}

VOID PrtQueryThread(PPRTSETS p) {
    PVOID pv = nullptr;
    APIRET rc = DosAllocMem(&pv, sizeof(PRTSETSTEMP), kAllocFlags);
    PPRTSETSTEMP pResult = rc == NO_ERROR ? static_cast<PPRTSETSTEMP>(pv) : nullptr;
    if (pResult != nullptr) {
        pResult->cbOutData = PRT_OUT_BUFFER_SIZE;
        rc = CopyName(p->pszComputerName, &pResult->pszComputerName);
        if (rc == NO_ERROR)
            rc = CopyName(p->pszDeviceName, &pResult->pszDeviceName);
        pResult->ulType = p->ulType;
        pResult->ulCommand = p->ulCommand;
        pResult->pInData = p->pInData;
        pResult->cbInData = p->cbInData;
        if (rc == NO_ERROR)
            rc = DosAllocMem(&pResult->pOutData, PRT_OUT_BUFFER_SIZE, kAllocFlags);
    }
    if (rc != NO_ERROR) {
        char szMsg[48];
        snprintf(szMsg, sizeof szMsg, "DosAllocMem rc = %d", static_cast<int>(rc));
        DisplayPrtResults(szMsg, static_cast<ULONG>(strlen(szMsg)));
        FreePrtQueryResult(pResult);
        DosFreeMem(p);
        return;
    }

    pResult->rc = MyPrtQuery(pResult->pszComputerName, pResult->pszDeviceName, pResult->ulType, pResult->ulCommand,
                             pResult->pInData, pResult->cbInData, pResult->pOutData, &pResult->cbOutData);

    // From the post on the block belongs to the window thread; a post that
    // does not arrive leaves it with nobody, so it goes back here.
    if (!WinPostMsg(OwnerWindow(), UM_PRTQUERY_RESULT, MPFROMP(pResult), MPVOID))
        FreePrtQueryResult(pResult);
    DosFreeMem(p);
}

// ---------------------------------------------------------------------------
// Job-stream calls

APIRET PrtUtilOpen(PSZ pszDeviceName, ULONG ulFileAttrib, ULONG ulOpenFlag, ULONG ulOpenMode,
                   PPRTOPENSTRUCT0 pPrtOpenStruct) {
    PSZ pszName = NullIfEmpty(pszDeviceName);
    HFILE hDevice = NULLHANDLE;
    ULONG ulDeviceFlags = 0;
    APIRET rc = ERROR_NOT_SUPPORTED;
    if (PrtOpen != nullptr)
        // The file size stays 0; the open structure goes in the last
        // argument, which hands it on to the port driver's SplPdOpen.
        rc = PrtOpen(pszName, &hDevice, &ulDeviceFlags, 0, ulFileAttrib, ulOpenFlag, ulOpenMode, pPrtOpenStruct);
    LogPrintf("PrtOpen rc=%d :   DeviceName=%s  hDevice=%d, DeviceFlags=%d", static_cast<int>(rc),
              pszName != nullptr ? pszName : "NULL", static_cast<int>(hDevice), static_cast<int>(ulDeviceFlags));
    LogPrintf("                FileAttrib=%d, OpenFlag=%d,  OpenMode=%d", static_cast<int>(ulFileAttrib),
              static_cast<int>(ulOpenFlag), static_cast<int>(ulOpenMode));
    return rc;
}

APIRET PrtUtilAbortDoc(HFILE hFile, PVOID pchData, ULONG cbData) {
    APIRET rc = MyPrtAbortDoc(hFile, pchData, cbData, 0);
    LogPrintf("PrtAbortDoc rc=%d : Device=%d, cbData=%d", static_cast<int>(rc), static_cast<int>(hFile),
              static_cast<int>(cbData));
    return rc;
}

APIRET PrtUtilNewPage(HFILE hFile, ULONG ulPageNumber) {
    APIRET rc = MyPrtNewPage(hFile, ulPageNumber);
    LogPrintf("PrtNewPage rc=%d: Device=%d,PageNumber=%d ", static_cast<int>(rc), static_cast<int>(hFile),
              static_cast<int>(ulPageNumber));
    return rc;
}
