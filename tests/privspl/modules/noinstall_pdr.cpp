// A port driver that takes no ports beyond its own: it has the job stream
// and the BIDI query, and no SPLPDINSTALLPORT.
#include <calyx/module.h>
#include <calyx/portdrv.h>

namespace {

ULONG APIENTRY Open(PSZ, PHFILE, PULONG, PVOID) { return ERROR_NOT_SUPPORTED; }
ULONG APIENTRY Close(HFILE) { return NO_ERROR; }
ULONG APIENTRY Write(HFILE, PVOID, ULONG, PULONG) { return ERROR_NOT_SUPPORTED; }
ULONG APIENTRY Query(PSZ, ULONG, ULONG, PVOID, ULONG, PVOID, PULONG) { return ERROR_NOT_SUPPORTED; }

const CALYXEXPORT kExports[] = {
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDOPEN, "SPLPDOPEN", Open),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDCLOSE, "SPLPDCLOSE", Close),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDWRITE, "SPLPDWRITE", Write),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDQUERY, "SPLPDQUERY", Query),
};

} // namespace

CALYX_EXPORT_TABLE(kExports);
