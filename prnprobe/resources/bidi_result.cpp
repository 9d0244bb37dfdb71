// BIDI query result window: dialog 10001, a list of result lines and OK.
#include "resources/resources.h"

namespace {

const DLGCONTROL kPrtQueryResult[] = {
    {CTL_LISTBOX, 10002, nullptr, 0, CTLS_WIDE},
    {CTL_PUSHBUTTON, 1, "OK", 0, CTLS_DEFAULT},
};

const DLGRESOURCE kBidiResultDialogs[] = {
    {10001, "PrtQuery", 320, 220, CONTROLS(kPrtQueryResult)},
};

} // namespace

PRNPROBE_DIALOG_FAMILY(kBidiResultDialogs);
