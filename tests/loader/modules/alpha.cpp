// Test module VXALPHA: three exported entries, a string table.
#include <calyx/module.h>

namespace {

// Provides entries that return fixed numbers, so a test can tell from the value which entry ran,
// with a table mapping ordinals and names to them.
LONG APIENTRY AlphaOne() { return 101; }
LONG APIENTRY AlphaTwo(LONG l) { return 200 + l; }
LONG APIENTRY AlphaSeven() { return 707; }

const CALYXEXPORT kAlphaExports[] = {
    CALYX_EXPORT_ENTRY(1, "ALPHAONE", AlphaOne),
    CALYX_EXPORT_ENTRY(2, "ALPHATWO", AlphaTwo),
    CALYX_EXPORT_ENTRY(7, "ALPHASEVEN", AlphaSeven),
    CALYX_EXPORT_ENTRY(9, nullptr, AlphaSeven), // by ordinal only
};

const STRINGRESOURCE kAlphaStrings[] = {{5, "Alpha string five"}};
// The last 1 is the number of strings in kAlphaStrings.
const CALYXRESOURCES kAlphaResources = {nullptr, 0, nullptr, 0, kAlphaStrings, 1};

} // namespace

CALYX_EXPORT_TABLE(kAlphaExports);

CALYX_EXTERN_C CALYX_EXPORT const CALYXRESOURCES *APIENTRY CalyxResources(void) { return &kAlphaResources; }
