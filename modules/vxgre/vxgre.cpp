// VXGRE, the graphics engine: its four-argument entry Gre32Entry4.  The
// one engine function served is GREF_UNLOADDRIVER (0x26E), the unload of a
// printer driver from every process.  The host maps a printer driver only
// for the length of a call, so once the driver is known to be installed
// there is nothing left mapped to release and the unload succeeds.
#include <calyx/kernel.h>
#include <calyx/module.h>
#include <calyx/spl.h>
#include <calyx/splpriv.h>

#include <strings.h>

#include <cstring>

#ifndef NERR_DriverNotFound
#define NERR_DriverNotFound 2166
#endif

namespace {

constexpr size_t kMaxDriverName = 260;

// The driver part of "DRIVER" or "DRIVER.DEVICE".
bool driverPart(const char *pszName, char (&out)[kMaxDriverName]) {
    size_t n = strnlen(pszName, kMaxDriverName);
    if (n == 0 || n >= kMaxDriverName)
        return false;
    const char *dot = static_cast<const char *>(memchr(pszName, '.', n));
    if (dot != nullptr)
        n = static_cast<size_t>(dot - pszName);
    if (n == 0)
        return false;
    memcpy(out, pszName, n);
    out[n] = '\0';
    return true;
}

// 0 when the spooler has the driver installed, else the code to answer.
APIRET knownDriver(const char *pszDriver) {
    // Level 0 of the driver enumeration: one name record of DRIVNLEN + 1
    // characters each.
    constexpr ULONG kNameRecord = DRIVNLEN + 1;
    ULONG cReturned = 0, cTotal = 0, cbNeeded = 0;
    APIRET rc = SplEnumDriver(nullptr, 0, nullptr, 0, &cReturned, &cTotal, &cbNeeded, nullptr);
    if (rc != NO_ERROR && rc != ERROR_MORE_DATA && rc != NERR_BufTooSmall)
        return rc;
    if (cbNeeded == 0)
        return NERR_DriverNotFound;
    ULONG cbBuf = cbNeeded;
    PVOID pBuf = nullptr;
    rc = DosAllocMem(&pBuf, cbBuf, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc != NO_ERROR)
        return rc;
    rc = SplEnumDriver(nullptr, 0, pBuf, cbBuf, &cReturned, &cTotal, &cbNeeded, nullptr);
    APIRET answer = rc == NO_ERROR ? NERR_DriverNotFound : rc;
    if (rc == NO_ERROR) {
        const char *names = static_cast<const char *>(pBuf);
        ULONG fit = cbBuf / kNameRecord;
        for (ULONG i = 0; i < cReturned && i < fit; ++i) {
            const char *name = names + i * kNameRecord;
            if (strnlen(name, kNameRecord) < kNameRecord && strcasecmp(name, pszDriver) == 0) {
                answer = NO_ERROR;
                break;
            }
        }
    }
    DosFreeMem(pBuf);
    return answer;
}

LONG APIENTRY Entry4(PVOID pArg1, PVOID pArg2, PVOID pArg3, ULONG ulFunction) {
    if (ulFunction != GREF_UNLOADDRIVER)
        return ERROR_INVALID_FUNCTION;
    if (pArg1 == nullptr || pArg2 == nullptr)
        return ERROR_INVALID_PARAMETER;
    char szDriver[kMaxDriverName];
    if (!driverPart(static_cast<const char *>(pArg1), szDriver))
        return ERROR_INVALID_PARAMETER;
    return static_cast<LONG>(knownDriver(szDriver));
}

const CALYXEXPORT kEngineExports[] = {
    CALYX_EXPORT_ENTRY(VXGRE_ORD_GRE32ENTRY4, "GRE32ENTRY4", Entry4),
};

} // namespace

CALYX_EXPORT_TABLE(kEngineExports);
