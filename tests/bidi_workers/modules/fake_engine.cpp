// A stand-in graphics engine (VXGRE) for the worker tests: Gre32Entry4
// remembering its arguments, and the record by ordinal FAKE_ORD_RECORD.
#include <calyx/module.h>
#include <calyx/splpriv.h>

#include "fake_record.h"

#include <cstring>
#include <mutex>

namespace {

// Guards g_record, which workers may write from several threads while a test copies it.
std::mutex g_lock;
FAKEGRERECORD g_record;

// Records one call and answers 2166 for the driver "NOSUCH", otherwise 0. A null driver leaves an
// empty name and so also answers 0.
LONG APIENTRY Entry4(PVOID pArg1, PVOID pArg2, PVOID pArg3, ULONG ulFunction) {
    std::lock_guard<std::mutex> g(g_lock);
    ++g_record.cCalls;
    g_record.fDriverNull = pArg1 == nullptr;
    // Clearing the whole buffer removes the previous name and, as at most FAKE_NAME_CHARS - 1
    // characters are copied, guarantees the ending zero.
    memset(g_record.szDriver, 0, sizeof g_record.szDriver);
    if (pArg1 != nullptr)
        strncpy(g_record.szDriver, static_cast<const char *>(pArg1), FAKE_NAME_CHARS - 1);
    g_record.ulArg2Value = pArg2 != nullptr ? *static_cast<const ULONG *>(pArg2) : 0;
    g_record.pArg3 = reinterpret_cast<uintptr_t>(pArg3);
    g_record.ulFunction = ulFunction;
    g_record.result = strcmp(g_record.szDriver, "NOSUCH") == 0 ? 2166 : 0;
    return g_record.result;
}

// Copies under the lock, so a test does not see a half-written call. A null target is ignored.
VOID APIENTRY CopyRecord(FAKEGRERECORD *pCopy) {
    std::lock_guard<std::mutex> g(g_lock);
    if (pCopy != nullptr)
        *pCopy = g_record;
}

const CALYXEXPORT kFakeEngineExports[] = {
    CALYX_EXPORT_ENTRY(VXGRE_ORD_GRE32ENTRY4, "GRE32ENTRY4", Entry4),
    CALYX_EXPORT_ENTRY(FAKE_ORD_RECORD, "FAKERECORD", CopyRecord),
};

} // namespace

CALYX_EXPORT_TABLE(kFakeEngineExports);
