// Test module VXBARE: no export table and no resources of its own, but it
// imports a library that has both.
#include <calyx/types.h>

extern "C" LONG VxTablesMarker(void);
extern "C" CALYX_EXPORT LONG VxBareUse(void) { return VxTablesMarker(); }
