// DPPRTMRI, the printer-object message module: the meaning of each port
// status number, as its string table.  A port status is what
// BIDI_Q_PORTSTATUS answers and BIDI_SET_PORTSTATUS sets; the string id is
// the status number itself.  Status 0 (nothing to report) has no text.
#include <calyx/res.h>

namespace {

const STRINGRESOURCE kPortStatusTexts[] = {
    {1, "The printer is printing."},
    {2, "The printer is off line."},
    {3, "The printer is out of paper."},
    {4, "The paper is jammed in the printer."},
    {5, "The printer is busy."},
    {6, "The output bin is full."},
    {7, "A cover of the printer is open."},
    {8, "The toner or ink is low."},
    {9, "The toner or ink is used up."},
    {10, "The printer waits for paper to be fed by hand."},
    {11, "The printer does not respond."},
    {12, "No printer is connected to the port."},
    {13, "The printer reports an error that needs attention."},
    {14, "The printer is warming up."},
    {15, "The printer is waiting for data."},
    {16, "The printer is in power-saving mode."},
};

const CALYXRESOURCES kResources = {
    nullptr, 0, nullptr, 0, kPortStatusTexts, sizeof(kPortStatusTexts) / sizeof(kPortStatusTexts[0]),
};

} // namespace

CALYX_EXTERN_C CALYX_EXPORT const CALYXRESOURCES *APIENTRY CalyxResources(void) { return &kResources; }
