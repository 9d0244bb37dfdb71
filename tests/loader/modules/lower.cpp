// Test module laid out under a lower-case file name (vxlower.dll).
#include <calyx/module.h>

namespace {
LONG APIENTRY LowerOne() { return 7; }
const CALYXEXPORT kLowerExports[] = {CALYX_EXPORT_ENTRY(1, "LOWERONE", LowerOne)};
} // namespace

CALYX_EXPORT_TABLE(kLowerExports);
