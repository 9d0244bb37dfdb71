// Test module VXBADVER: an export table of a format the loader does not know.
#include <calyx/module.h>

namespace {
LONG APIENTRY BadOne() { return 1; }
const CALYXEXPORT kBadExports[] = {CALYX_EXPORT_ENTRY(1, "BADONE", BadOne)};
} // namespace

CALYX_EXTERN_C CALYX_EXPORT const CALYXEXPORTTABLE CalyxExports;
const CALYXEXPORTTABLE CalyxExports = {CALYX_EXPORTS_VERSION + 98, 1, kBadExports};
