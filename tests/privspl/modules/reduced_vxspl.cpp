// A reduced VXSPL for the binding tests: it exports PrtQuery, PrtSet,
// SplQmNewPage and SplEnable only, each recording its arguments, and the
// record itself by ordinal VXTEST_ORD_RECORD.
#include <calyx/module.h>
#include <calyx/splpriv.h>

#include <mutex>

#include "recorder.h"

namespace {

// Gives the binding four entries that do no spooling: each passes its ordinal and arguments to one
// shared record and answers the result that the test has put there. The test gets the record's
// address through a fifth export and then reads and writes it without the lock, so it must do that
// while no call is running.
VXTESTRECORD g_record = {0, 0, 0, {0}, 0};
std::mutex g_recordLock; // the wrappers may call from several threads at once

// Casts pointers and numbers alike to uintptr_t so that one array can hold them. The count comes
// from the parameter pack; args has nine slots, and Query passes the most with eight.
template <typename... A> ULONG record(ULONG ordinal, A... a) {
    uintptr_t widened[] = {(uintptr_t)a...};
    std::lock_guard<std::mutex> g(g_recordLock);
    g_record.cCalls++;
    g_record.ordinal = ordinal;
    g_record.cArgs = sizeof...(A);
    for (ULONG i = 0; i < sizeof...(A); ++i)
        g_record.args[i] = widened[i];
    return g_record.result;
}

APIRET APIENTRY Query(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand, PVOID pInData,
                      ULONG cbInData, PVOID pOutData, PULONG pcbOutData) {
    return record(VXSPL_ORD_PRTQUERY, pszComputerName, pszDeviceName, ulType, ulCommand, pInData, cbInData,
                  pOutData, pcbOutData);
}

APIRET APIENTRY Set(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand, PVOID pInData,
                    ULONG cbInData) {
    return record(VXSPL_ORD_PRTSET, pszComputerName, pszDeviceName, ulType, ulCommand, pInData, cbInData);
}

// The recorded result comes back as a BOOL, so a test puts TRUE or FALSE there.
BOOL APIENTRY NewPage(HSPL hspl, ULONG ulPageNumber) { return record(VXSPL_ORD_SPLQMNEWPAGE, hspl, ulPageNumber); }

APIRET APIENTRY Enable(PCSZ pszComputerName, PCSZ pszDirectory, PVOID pReserved) {
    return record(VXSPL_ORD_SPLENABLE, pszComputerName, pszDirectory, pReserved);
}

VXTESTRECORD *APIENTRY Record() { return &g_record; }

const CALYXEXPORT kReducedExports[] = {
    CALYX_EXPORT_ENTRY(VXSPL_ORD_PRTQUERY, "PRTQUERY", Query),
    CALYX_EXPORT_ENTRY(VXSPL_ORD_PRTSET, "PRTSET", Set),
    CALYX_EXPORT_ENTRY(VXSPL_ORD_SPLQMNEWPAGE, "SPLQMNEWPAGE", NewPage),
    CALYX_EXPORT_ENTRY(VXSPL_ORD_SPLENABLE, "SPLENABLE", Enable),
    CALYX_EXPORT_ENTRY(VXTEST_ORD_RECORD, "VXTESTRECORD", Record),
};

} // namespace

CALYX_EXPORT_TABLE(kReducedExports);
