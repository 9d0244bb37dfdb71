// Test module VXNEEDS: imports libvxgone.so, which is not on any search path.
#include <calyx/module.h>

CALYX_EXTERN_C int VxGoneMarker(void);

namespace {
LONG APIENTRY NeedsOne() { return VxGoneMarker(); }
const CALYXEXPORT kNeedsExports[] = {CALYX_EXPORT_ENTRY(1, "NEEDSONE", NeedsOne)};
} // namespace

CALYX_EXPORT_TABLE(kNeedsExports);
