// Test module VXBARE: no export table and no resources of its own, but it
// imports a library that has both.
#include <calyx/types.h>

CALYX_EXTERN_C LONG VxTablesMarker(void);
CALYX_EXTERN_C CALYX_EXPORT LONG VxBareUse(void) { return VxTablesMarker(); }
