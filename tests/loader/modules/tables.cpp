// A library (not laid out as a module) with an export table and resources
// of its own; VXBARE imports it and must not appear to export its entries.
#include <calyx/module.h>

namespace {
LONG APIENTRY TablesOne() { return 1; }
const CALYXEXPORT kTablesExports[] = {CALYX_EXPORT_ENTRY(1, "TABLESONE", TablesOne)};
const STRINGRESOURCE kTablesStrings[] = {{5, "Not the module's string"}};
const CALYXRESOURCES kTablesResources = {nullptr, 0, nullptr, 0, kTablesStrings, 1};
} // namespace

CALYX_EXPORT_TABLE(kTablesExports);

CALYX_EXTERN_C CALYX_EXPORT const CALYXRESOURCES *APIENTRY CalyxResources(void) { return &kTablesResources; }
CALYX_EXTERN_C CALYX_EXPORT LONG VxTablesMarker(void) { return 1; }
