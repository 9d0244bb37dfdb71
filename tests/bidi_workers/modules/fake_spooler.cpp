// A stand-in spooler (VXSPL) for the worker tests: PrtQuery, PrtSet,
// PrtAbortDoc and PrtNewPage, each remembering what it was handed, and the
// record by ordinal FAKE_ORD_RECORD.  See fake_record.h for its answers.
#include <calyx/module.h>
#include <calyx/splpriv.h>

#include "fake_record.h"

#include <sys/uio.h>
#include <errno.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

std::mutex g_lock;
FAKESPLRECORD g_record;

// The number after tag in the name, or dflt.
ULONG NumberAfter(PCSZ pszName, PCSZ pszTag, ULONG dflt) {
    if (pszName == nullptr)
        return dflt;
    const char *p = strstr(pszName, pszTag);
    return p != nullptr ? static_cast<ULONG>(strtoul(p + strlen(pszTag), nullptr, 10)) : dflt;
}

// Copies n bytes from an address that may be anyone's: through the kernel,
// which refuses an address that is not mapped instead of faulting; where
// process_vm_readv is not allowed, through a pipe, which refuses it too.
bool CheckedCopy(void *dst, const void *src, size_t n) {
    struct iovec local = {dst, n};
    struct iovec remote = {const_cast<void *>(src), n};
    ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (got == static_cast<ssize_t>(n))
        return true;
    if (got < 0 && errno == EFAULT)
        return false;
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    bool ok = write(fds[1], src, n) == static_cast<ssize_t>(n) && read(fds[0], dst, n) == static_cast<ssize_t>(n);
    close(fds[0]);
    close(fds[1]);
    return ok;
}

void Remember(ULONG ordinal, PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand, PVOID pInData,
              ULONG cbInData, PVOID pOutData, PULONG pcbOutData, ULONG rc) {
    FAKESPLCALL &c = g_record.last;
    memset(&c, 0, sizeof c);
    c.ordinal = ordinal;
    c.fComputerNull = pszComputerName == nullptr;
    c.fDeviceNull = pszDeviceName == nullptr;
    if (pszComputerName != nullptr)
        strncpy(c.szComputerName, pszComputerName, FAKE_NAME_CHARS - 1);
    if (pszDeviceName != nullptr)
        strncpy(c.szDeviceName, pszDeviceName, FAKE_NAME_CHARS - 1);
    c.pComputerName = reinterpret_cast<uintptr_t>(pszComputerName);
    c.pDeviceName = reinterpret_cast<uintptr_t>(pszDeviceName);
    c.ulType = ulType;
    c.ulCommand = ulCommand;
    c.pInData = reinterpret_cast<uintptr_t>(pInData);
    c.cbInData = cbInData;
    // The input may be any address a bad-parameter check typed: it is
    // copied through the kernel, so one that is not mapped copies nothing.
    if (pInData != nullptr && cbInData != 0) {
        size_t n = cbInData < FAKE_INPUT_BYTES ? cbInData : FAKE_INPUT_BYTES;
        if (!CheckedCopy(c.abInData, pInData, n))
            memset(c.abInData, 0, sizeof c.abInData);
    }
    c.pOutData = reinterpret_cast<uintptr_t>(pOutData);
    c.cbOutOnEntry = pcbOutData != nullptr ? *pcbOutData : 0;
    c.rc = rc;
}

// (The reduced stand-in exports neither of the next two.)
[[maybe_unused]] APIRET APIENTRY Query(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand,
                                       PVOID pInData, ULONG cbInData, PVOID pOutData, PULONG pcbOutData) {
    ULONG rc = NumberAfter(pszDeviceName, "RC=", 0);
    std::lock_guard<std::mutex> g(g_lock);
    ++g_record.cQuery;
    Remember(VXSPL_ORD_PRTQUERY, pszComputerName, pszDeviceName, ulType, ulCommand, pInData, cbInData, pOutData,
             pcbOutData, rc);
    if (pOutData == nullptr || pcbOutData == nullptr)
        return ERROR_INVALID_PARAMETER;
    ULONG need = NumberAfter(pszDeviceName, "NEED=", 0);
    if (need != 0) {
        *pcbOutData = need;
        return rc;
    }
    if (ulCommand == BIDI_Q_JOBID && *pcbOutData >= sizeof(PRTJOB)) {
        PRTJOB job = {FAKE_JOB_INTERPRETER, FAKE_JOB_ID};
        memcpy(pOutData, &job, sizeof job);
        *pcbOutData = sizeof job;
    } else {
        *pcbOutData = 0;
    }
    return rc;
}

[[maybe_unused]] APIRET APIENTRY Set(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand,
                                     PVOID pInData, ULONG cbInData) {
    ULONG rc = NumberAfter(pszDeviceName, "RC=", 0);
    std::lock_guard<std::mutex> g(g_lock);
    ++g_record.cSet;
    Remember(VXSPL_ORD_PRTSET, pszComputerName, pszDeviceName, ulType, ulCommand, pInData, cbInData, nullptr,
             nullptr, rc);
    return rc;
}

// A file handle of 0 is no handle; any other is taken.
APIRET APIENTRY AbortDoc(HFILE hFile, PVOID pchData, ULONG cbData, ULONG ulFlags) {
    std::lock_guard<std::mutex> g(g_lock);
    ++g_record.cAbortDoc;
    g_record.hFile = hFile;
    g_record.pchData = reinterpret_cast<uintptr_t>(pchData);
    g_record.cbData = cbData;
    g_record.ulFlags = ulFlags;
    return hFile == 0 ? ERROR_INVALID_HANDLE : NO_ERROR;
}

APIRET APIENTRY NewPage(HFILE hFile, ULONG ulPageNumber) {
    std::lock_guard<std::mutex> g(g_lock);
    ++g_record.cNewPage;
    g_record.hFile = hFile;
    g_record.ulPageNumber = ulPageNumber;
    return hFile == 0 ? ERROR_INVALID_HANDLE : NO_ERROR;
}

VOID APIENTRY CopyRecord(FAKESPLRECORD *pCopy) {
    std::lock_guard<std::mutex> g(g_lock);
    if (pCopy != nullptr)
        *pCopy = g_record;
}

const CALYXEXPORT kFakeSpoolerExports[] = {
    CALYX_EXPORT_ENTRY(VXSPL_ORD_PRTABORTDOC, "PRTABORTDOC", AbortDoc),
    CALYX_EXPORT_ENTRY(VXSPL_ORD_PRTNEWPAGE, "PRTNEWPAGE", NewPage),
#ifndef FAKE_REDUCED // the reduced stand-in lacks the two BIDI calls
    CALYX_EXPORT_ENTRY(VXSPL_ORD_PRTQUERY, "PRTQUERY", Query),
    CALYX_EXPORT_ENTRY(VXSPL_ORD_PRTSET, "PRTSET", Set),
#endif
    CALYX_EXPORT_ENTRY(FAKE_ORD_RECORD, "FAKERECORD", CopyRecord),
};

} // namespace

CALYX_EXPORT_TABLE(kFakeSpoolerExports);
