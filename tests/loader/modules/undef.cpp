// Test module VXUNDEF: imports an entry that no loaded object provides.
#include <calyx/module.h>

CALYX_EXTERN_C int vxNoSuchEntry(void);

namespace {
LONG APIENTRY UndefOne() { return vxNoSuchEntry(); }
const CALYXEXPORT kUndefExports[] = {CALYX_EXPORT_ENTRY(1, "UNDEFONE", UndefOne)};
} // namespace

CALYX_EXPORT_TABLE(kUndefExports);
