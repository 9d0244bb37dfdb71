// RECCNV.CNV: a stand-in converter that records what it is handed and
// answers what the test sets.
#include "recorder.h"

#include <calyx/module.h>

#include <cstdint>
#include <cstring>
#include <thread>

namespace {

// The one record that links the test and the entries below: they store what they were handed and
// read back what the test set through the pointer from Record. Only gate and inside are atomic, so
// the other fields are settled only once the call has returned.
CNVRECORD g_record;

ULONG APIENTRY SendCmd(PSZ pszPortName, ULONG ulType, ULONG ulCommand, PFN pfnPdSendCmd, PFN pfnBaseProtSendCmd,
                       PVOID pInData, ULONG cbInData, PVOID pOutData, PULONG pcbOutData) {
    CNVRECORD &r = g_record;
    r.inside = 1;
    // inside is raised before this wait, so a test that sees it at 1 knows the call has entered.
    // Nothing else is recorded until gate is 0 again.
    while (r.gate.load() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ++r.cSend;
    // The cap of 263 leaves room for the terminator in szPort; a null name is recorded as "".
    size_t len = pszPortName ? strnlen(pszPortName, sizeof r.szPort - 1) : 0;
    memcpy(r.szPort, pszPortName ? pszPortName : "", len);
    r.szPort[len] = 0;
    r.ulType = ulType;
    r.ulCommand = ulCommand;
    r.fPdSendCmd = pfnPdSendCmd != nullptr;
    r.fBaseNull = pfnBaseProtSendCmd == nullptr;
    r.cbIn = cbInData;
    r.fInNull = pInData == nullptr;
    // At most 512 bytes are kept, while cbIn holds the full size.
    if (pInData)
        memcpy(r.in, pInData, cbInData < RECCNV_BYTES ? cbInData : RECCNV_BYTES);
    r.fOutNull = pOutData == nullptr;
    r.fcbOutNull = pcbOutData == nullptr;
    // 0xFFFFFFFF marks a missing size pointer, which keeps it apart from a size of 0.
    r.cbOutOnEntry = pcbOutData ? *pcbOutData : 0xFFFFFFFF;
    char *out = static_cast<char *>(pOutData);
    // (The area starts at the 4-byte boundary after the terminator.)
    uintptr_t afterName = reinterpret_cast<uintptr_t>(pszPortName + len + 1);
    // With "LPT1" at 0x1000 the terminator ends at 0x1005, so the area must start at 0x1008, the
    // size at 0x1108 and the input at 0x110C.
    r.fBlockLayout = pszPortName && reinterpret_cast<uintptr_t>(out) == ((afterName + 3) & ~uintptr_t(3)) &&
                     reinterpret_cast<char *>(pcbOutData) == out + 256 &&
                     static_cast<char *>(pInData) == reinterpret_cast<char *>(pcbOutData) + 4;
    auto pfnSend = reinterpret_cast<PFNSPLPDSENDCMD>(reinterpret_cast<void (*)(void)>(pfnPdSendCmd));
    for (ULONG i = 0; i < r.cCallbacks && pfnSend; ++i)
        pfnSend(pszPortName, ulType, ulCommand, pInData, cbInData);
    if (pOutData && pcbOutData) {
        // The copy is clipped to the caller's area, but cbReport goes back as set, so an answer
        // can claim more than was written. The area's size must be read before that store.
        ULONG n = r.cbWrite < *pcbOutData ? r.cbWrite : *pcbOutData;
        memcpy(pOutData, r.answer, n);
        *pcbOutData = r.cbReport;
    }
    r.inside = 0;
    return r.rc;
}

#ifndef RECCNV_SEND_ONLY
// Left out of a build with RECCNV_SEND_ONLY, which gives a module without the translate entry.
// Unlike SendCmd it ignores gate.
ULONG APIENTRY XlateCmd(PSZ pszPortName, ULONG ulType, PVOID pInData, ULONG cbInData, PPDALERTINFO pAlertInfo,
                        PVOID pOutData, PULONG pcbOutData) {
    (void)pszPortName;
    CNVRECORD &r = g_record;
    ++r.cXlate;
    r.ulXlateType = ulType;
    r.cbXlateIn = cbInData;
    if (pInData)
        memcpy(r.xin, pInData, cbInData < RECCNV_BYTES ? cbInData : RECCNV_BYTES);
    if (pAlertInfo)
        r.alertOnEntry = *pAlertInfo;
    r.cbXlateOutOnEntry = pcbOutData ? *pcbOutData : 0xFFFFFFFF;
    if (pOutData && pcbOutData) {
        ULONG n = r.cbWrite < *pcbOutData ? r.cbWrite : *pcbOutData;
        memcpy(pOutData, r.answer, n);
        *pcbOutData = r.cbReport;
    }
    return r.rc;
}

#endif

CNVRECORD *APIENTRY Record() { return &g_record; }

const CALYXEXPORT kEntries[] = {
    CALYX_EXPORT_ENTRY(CNV_ORD_SPLPROTSENDCMD, "SPLPROTSENDCMD", SendCmd),
#ifndef RECCNV_SEND_ONLY
    CALYX_EXPORT_ENTRY(CNV_ORD_SPLPROTXLATECMD, "SPLPROTXLATECMD", XlateCmd),
#endif
    CALYX_EXPORT_ENTRY(RECCNV_ORD_RECORD, "CNVRECORD", Record),
};

} // namespace

CALYX_EXPORT_TABLE(kEntries);
