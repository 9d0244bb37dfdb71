// The result box, the capture callback and the wait thread of the
// protocol-converter tests.
#include "converter/converter.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

constexpr ULONG kAllocFlags = PAG_COMMIT | PAG_READ | PAG_WRITE; // 0x13
constexpr size_t kResultChars = 512;
constexpr size_t kFileChars = 255;
constexpr size_t kCaptureBlock = 512;
// The longest port name whose capture file name ("C:\" name ".DAT") fits
// the file-name buffer with its terminator.
constexpr size_t kMaxCapturePort = kFileChars - 8;

std::atomic<ULONG> g_waitThreads{0};

// What the wait thread holds besides the converter's arguments: its own
// reference on the converter module and that module's entry point.  It
// lies after the input copy, so the block keeps its layout in front.
struct CnvWaitHold {
    HMODULE hmod;
    PFNSPLPROTSENDCMD pfnSendCmd;
};

// A port name the capture file can be named after: 1 to 247 characters,
// none of them a path separator, a drive colon or a control character, and
// not "." or "..".
bool CapturePortName(PCSZ psz, size_t &len) {
    if (psz == nullptr)
        return false;
    len = strnlen(psz, kMaxCapturePort + 1);
    if (len == 0 || len > kMaxCapturePort)
        return false;
    if (strcmp(psz, ".") == 0 || strcmp(psz, "..") == 0)
        return false;
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(psz[i]);
        if (c < 0x20 || c == '\\' || c == '/' || c == ':')
            return false;
    }
    return true;
}

// Where the hold lies in the block: after the input, aligned.
size_t HoldOffset(size_t atIn, ULONG cbInData) {
    return (atIn + cbInData + alignof(CnvWaitHold) - 1) & ~(alignof(CnvWaitHold) - 1);
}

VOID APIENTRY CnvWaitThread(ULONG_PTR ulBlock) {
    PCNVWAIT pWait = reinterpret_cast<PCNVWAIT>(ulBlock);
    size_t atIn = static_cast<size_t>(static_cast<char *>(pWait->pInData) - reinterpret_cast<char *>(pWait));
    CnvWaitHold hold;
    memcpy(&hold, reinterpret_cast<char *>(pWait) + HoldOffset(atIn, pWait->cbInData), sizeof hold);
    const CnvWaitHold *pHold = &hold;
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinCancelShutdown(hmq, TRUE);

    // The entry point of the module this thread holds: the converter may
    // have been unloaded, or another one loaded, since the request was made.
    ULONG rc = pHold->pfnSendCmd(pWait->pszPortName, pWait->ulType, pWait->ulCommand, pWait->pfnPdSendCmd,
                                 pWait->pfnBaseProtSendCmd, pWait->pInData, pWait->cbInData, pWait->pOutData,
                                 pWait->pcbOutData);
    DisplayCnvResults(rc, pWait->pOutData, *pWait->pcbOutData);

    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    // The converter's code is no longer running on this thread: its
    // module may go now, if nothing else holds it.
    DosFreeModule(pHold->hmod);
    DosFreeMem(pWait);
    g_waitThreads.fetch_sub(1);
    DosExit(EXIT_THREAD, 0);
}

} // namespace

VOID DisplayCnvResults(ULONG rc, PVOID pAnswer, ULONG cbAnswer) {
    char szText[kResultChars];
    int n = snprintf(szText, sizeof szText, "rc = %d ", static_cast<int>(rc));
    size_t len = n > 0 ? static_cast<size_t>(n) : 0;
    if (pAnswer != nullptr) {
        const char *p = static_cast<const char *>(pAnswer);
        size_t limit = cbAnswer < CNV_OUT_CHARS ? cbAnswer : CNV_OUT_CHARS;
        for (size_t i = 0; i < limit && p[i] != '\0' && len + 1 < sizeof szText; ++i)
            szText[len++] = p[i];
    }
    szText[len] = '\0';
    WinMessageBox(HWND_DESKTOP, vhwnd, szText, "Protocol Converter Results", 0, MB_MOVEABLE);
}

ULONG APIENTRY CnvPdSendCmd(PSZ pszPortName, ULONG ulValue, ULONG ulCommand, PVOID pInData, ULONG cbInData) {
    ULONG ulDrive = 0;
    if (DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &ulDrive, sizeof ulDrive) != NO_ERROR || ulDrive < 1 ||
        ulDrive > 26)
        return 0;
    size_t len = 0;
    if (!CapturePortName(pszPortName, len))
        return 0; // no file can be named after it: nothing is recorded
    char szFile[kFileChars];
    snprintf(szFile, sizeof szFile, "%c:\\%.*s.DAT", static_cast<char>('A' + ulDrive - 1), static_cast<int>(len),
             pszPortName);

    HFILE hFile = 0;
    ULONG ulAction = 0;
    if (DosOpen(szFile, &hFile, &ulAction, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_SHARE_DENYREADWRITE | OPEN_ACCESS_READWRITE, nullptr) != NO_ERROR)
        return 0;
    // To the end of the file: read it through.
    char block[kCaptureBlock];
    ULONG cbRead = 0;
    do {
        if (DosRead(hFile, block, sizeof block, &cbRead) != NO_ERROR) {
            DosClose(hFile); // never write a record anywhere but at the end
            return 0;
        }
    } while (cbRead != 0);
    ULONG cbWritten = 0;
    DosWrite(hFile, &ulValue, sizeof ulValue, &cbWritten);
    DosWrite(hFile, &ulCommand, sizeof ulCommand, &cbWritten);
    if (cbInData != 0 && pInData != nullptr)
        DosWrite(hFile, pInData, cbInData, &cbWritten);
    DosClose(hFile);
    return 0;
}

ULONG CreateCnvWaitThread(PSZ pszPortName, ULONG ulType, ULONG ulCommand, PFN pfnPdSendCmd, PVOID pInData,
                          ULONG cbInData) {
    size_t cchPort = pszPortName != nullptr ? strnlen(pszPortName, NAME_CHARS - 1) : 0;
    if (pInData == nullptr)
        cbInData = 0;
    // Block: the record, the port name, the answer area, the answer size,
    // the input, then (aligned) what the thread holds.
    size_t atName = sizeof(CNVWAIT);
    // The answer area follows the name's terminator, from the next 4-byte
    // boundary, so that the answer size after it is a ULONG where a ULONG
    // may lie.
    size_t atOut = (atName + cchPort + 1 + alignof(ULONG) - 1) & ~(alignof(ULONG) - 1);
    size_t atSize = atOut + CNV_OUT_CHARS;
    size_t atIn = atSize + sizeof(ULONG);
    size_t atHold = HoldOffset(atIn, cbInData);
    if (cbInData > CNVWAIT_BLOCK_SIZE || atHold + sizeof(CnvWaitHold) > CNVWAIT_BLOCK_SIZE)
        return ERROR_BUFFER_OVERFLOW;
    if (hModCnv == 0 || pfnSplProtSendCmd == nullptr)
        return ERROR_INVALID_HANDLE;

    PVOID pv = nullptr;
    APIRET rc = DosAllocMem(&pv, CNVWAIT_BLOCK_SIZE, kAllocFlags);
    if (rc != NO_ERROR)
        return rc;
    char *p = static_cast<char *>(pv);
    PCNVWAIT pWait = reinterpret_cast<PCNVWAIT>(p);
    memcpy(p + atName, pszPortName != nullptr ? pszPortName : "", cchPort);
    p[atName + cchPort] = '\0';
    ULONG cbOut = CNV_OUT_CHARS;
    memcpy(p + atSize, &cbOut, sizeof cbOut);
    if (cbInData != 0)
        memcpy(p + atIn, pInData, cbInData);
    pWait->pszPortName = p + atName;
    pWait->ulType = ulType;
    pWait->ulCommand = ulCommand;
    pWait->pfnPdSendCmd = pfnPdSendCmd;
    pWait->pfnBaseProtSendCmd = nullptr;
    pWait->pInData = p + atIn;
    pWait->cbInData = cbInData;
    pWait->pOutData = p + atOut;
    pWait->pcbOutData = reinterpret_cast<PULONG>(p + atSize);

    // The thread takes a reference of its own on the converter, so that an
    // unload while it is inside the converter does not take the code away
    // under it; the thread drops it when it is done.
    CHAR szModule[NAME_CHARS];
    CHAR szFail[100];
    CnvWaitHold hold = {0, pfnSplProtSendCmd};
    rc = DosQueryModuleName(hModCnv, sizeof szModule, szModule);
    if (rc == NO_ERROR)
        rc = DosLoadModule(szFail, sizeof szFail, szModule, &hold.hmod);
    if (rc == NO_ERROR && hold.hmod != hModCnv) {
        // The file on disk is no longer the module in use: do not call it.
        DosFreeModule(hold.hmod);
        rc = ERROR_INVALID_HANDLE;
    }
    if (rc != NO_ERROR) {
        DosFreeMem(pv);
        return rc;
    }
    memcpy(p + atHold, &hold, sizeof hold);

    g_waitThreads.fetch_add(1);
    TID tid = 0;
    rc = DosCreateThread(&tid, CnvWaitThread, reinterpret_cast<ULONG_PTR>(pv), CREATE_READY, CNVWAIT_STACK_SIZE);
    if (rc != NO_ERROR) {
        g_waitThreads.fetch_sub(1);
        DosFreeModule(hold.hmod);
        DosFreeMem(pv);
    }
    return rc;
}

ULONG CnvWaitThreadsRunning(VOID) { return g_waitThreads.load(); }
