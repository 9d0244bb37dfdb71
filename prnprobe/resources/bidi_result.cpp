// BIDI query result window: dialog 10001, a list of result lines and OK.
#include "resources/resources.h"

#include "bidi/bidi_ids.h"

#include <calyx/win.h>

namespace {

const DLGCONTROL kPrtQueryResult[] = {
    {CTL_LISTBOX, IDL_PRTQUERY_RESULT, nullptr, 0, CTLS_WIDE},
    {CTL_PUSHBUTTON, DID_OK, "OK", 0, CTLS_DEFAULT},
};

const DLGRESOURCE kBidiResultDialogs[] = {
    {IDD_PRTQUERY_RESULT, "PrtQuery", 320, 220, CONTROLS(kPrtQueryResult)},
};

} // namespace

PRNPROBE_DIALOG_FAMILY(kBidiResultDialogs);
